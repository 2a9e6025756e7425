// The combat scene: one action of the battle (a CombatRecord) played as a
// full-screen scene of animated layers over a grid of background pieces, with
// two status panels, all seen from one camera point. What moves, when sounds
// play and when the hits are applied is decided by the command codes in the
// layers' frames and by the macros of the scene's description file (".CAI"
// in "ComTxt"), run by the command machine. Kinds without a scene go to the
// quick map animation instead.
#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/combat_record.h"
#include "combat/companel.h"
#include "engine/ani.h"
#include "engine/numtemplate.h"
#include "engine/process.h"
#include "engine/sprite.h"

class clColorBox;

// One animated layer of a scene: a sprite with its start and end behaviour.
class clComLayer : public clProcess {
 public:
  // Start modes: shown from the start, or hidden until a command plays it.
  static constexpr uint8_t kStartShown = 6, kStartMoveIn = 7, kStartNone = 9;
  // End modes: stay on the last frame, disappear at the end, loop.
  static constexpr uint8_t kEndStay = 3, kEndVanish = 4, kEndLoop = 5;

  bool Init(SpriteRecord record, uint8_t startMode, uint8_t endMode);
  void Reset();
  // n = 0: frame 0; n = -1: the frame stays; n = 1-32: the frame whose index
  // is one less than the size of frame group n - 1. Each shows the layer;
  // other n do nothing.
  void Play(int32_t n);
  void Hide() { shown_ = 0; }
  bool IsShown() const { return shown_ != 0; }
  uint8_t GetStartMode() const { return startMode_; }
  uint8_t GetEndMode() const { return endMode_; }

  void Release() override { sprite_.Release(); }
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;

  clAni* GetAni() { return &sprite_.GetAni(); }
  clSprite& GetSprite() { return sprite_; }
  // Frame current, tick 0; a frame outside the bank gives its last frame.
  void SetFrame(int32_t frame);
  // Another copy of the layer's file; the animation starts again.
  void AttachImage(std::shared_ptr<const Bytes> image);
  int32_t GetOffsetX() const { return sprite_.GetOffsetX(); }
  int32_t GetOffsetY() const { return sprite_.GetOffsetY(); }
  void SetOffsetX(int32_t v) { sprite_.SetOffsetX(v); }
  void SetOffsetY(int32_t v) { sprite_.SetOffsetY(v); }
  int32_t GetDepth() const { return sprite_.GetDepth(); }
  void SetDepth(int32_t depth) { sprite_.SetDepth(depth); }
  void SetSoundOn(bool on) { sprite_.SetSoundOn(on); }

  // The codes of a frame are read once each time the frame is entered. A
  // frame entered and not yet read is held (not stepped) until it is read.
  bool HasUnreadCodes() const { return unread_; }
  void MarkCodesRead() { unread_ = false; }

 private:
  bool Finished() const { return endMode_ == kEndVanish && ranOut_; }

  clSprite sprite_;
  uint8_t startMode_ = kStartShown;
  uint8_t endMode_ = kEndStay;
  uint8_t shown_ = 0;
  bool unread_ = false;
  // The animation stepped past its last frame since it was last played.
  bool ranOut_ = false;
};

// A running command of the scene.
struct CommandSlot {
  static constexpr int32_t kParams = 16;
  uint8_t active = 0;
  int32_t code = 0;
  int32_t layer = 0;
  std::array<int32_t, kParams> params{};
  int32_t count = 0;  // frames run so far
  int32_t wait = 0;   // frames the end and jump commands wait
};

// A macro of the description file: its values as they are appended.
struct CombatMacro {
  static constexpr int32_t kMaxValues = 256;
  int32_t count = 0;
  std::array<int32_t, kMaxValues> values{};
};

class clCombat : public clProcess {
 public:
  static constexpr int32_t kSlots = 100;
  static constexpr int32_t kListMax = 120;
  static constexpr int32_t kRegisters = 10;
  static constexpr int32_t kNameValues = clNumTemplate::kValues;
  // Panels and registers are set up for the first 32 targets only.
  static constexpr int32_t kSetupTargets = 32;
  static constexpr int32_t kOpponentPanel = 100, kOwnPanel = 101;
  // Grids larger than this are refused like memory that runs out.
  static constexpr int64_t kMaxPieces = 10000;

  clCombat() = default;
  clCombat(const clCombat&) = delete;
  clCombat& operator=(const clCombat&) = delete;

  // Plays an action: a combat scene, or the quick map animation for kinds
  // 1, 2 and 7. The record's return screen becomes current at the end.
  void Start(const CombatRecord* record);

  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;

  // Reads "ComTxt\<name>.CAI" with every bank and sound it names; true when
  // the whole file was read. A failure logs its line and leaves nothing loaded.
  bool LoadCAI(const char* name);
  // Copy n of every animation file into the file's bank / into every layer
  // showing such a file. A bad copy number logs and releases the scene.
  bool GetAni(int32_t n);
  bool RestoreAni(int32_t n);
  void ResetPlay();
  // Binds the panels to hit h of target t and sets the hit registers.
  void SetupHit(int32_t t, int32_t h);

  // The sprite of a layer (id >= 0) or background piece (-1, -2, ...).
  clSprite* GetTarget(int32_t id);
  void SetPriority(int32_t id, int32_t depth);
  clAni* GetLayerAni(int32_t n);
  clComLayer* GetLayer(int32_t n);
  clComPanel* GetPanel(int32_t id);  // 100 or 101

  // --- Command machine. ---
  int32_t BuildCommandList(int32_t layer, int32_t* list, int32_t max);
  void ScheduleCommands();
  void LaunchCommand(int32_t layer, int32_t code, const int32_t* params);
  void ExecCommand(int32_t slot);
  // Register arithmetic of codes 22 (constant operand) and 23 (register operand).
  void CalcParam(int32_t code, const int32_t* params);
  const CombatMacro* GetMacro(int32_t n) const;

  // --- State. ---
  int32_t GetParam(int32_t r) const { return r >= 0 && r < kRegisters ? params_[static_cast<size_t>(r)] : 0; }
  void SetParam(int32_t r, int32_t v) {
    if (r >= 0 && r < kRegisters) params_[static_cast<size_t>(r)] = v;
  }
  int32_t GetCameraX() const { return cameraX_; }
  int32_t GetCameraY() const { return cameraY_; }
  void SetCamera(int32_t x, int32_t y) { cameraX_ = x; cameraY_ = y; }
  int32_t GetStartCameraX() const { return startCameraX_; }
  int32_t GetStartCameraY() const { return startCameraY_; }
  bool IsFinished() const { return finished_ != 0; }
  void SetFinished() { finished_ = 1; }
  int32_t GetHitIndex() const { return hit_; }
  int32_t GetTargetIndex() const { return target_; }
  const CommandSlot& GetSlot(int32_t i) const { return slots_[static_cast<size_t>(i)]; }
  int32_t GetActiveSlotCount() const;
  // The record being played; tests and the loader read its targets.
  CombatRecord& GetRecord() { return record_; }
  int32_t GetNameValue(int32_t i) const { return i >= 0 && i < kNameValues ? names_[static_cast<size_t>(i)] : 0; }
  const char* GetOwnBackName() const { return ownBack_.data(); }
  const char* GetEnemyBackName() const { return enemyBack_.data(); }
  // The transition the last start asked the engine for ("" for none).
  const char* GetTransitionName() const { return transition_; }

  int32_t GetFileCount() const { return static_cast<int32_t>(files_.size()); }
  int32_t GetCopyCount() const { return copies_; }
  // Copy n of file i (null when not loaded) and the file's bank.
  const Bytes* GetFileCopy(int32_t i, int32_t n) const;
  clAni* GetFileBank(int32_t i);
  const std::string& GetFileName(int32_t i, int32_t n) const;
  int32_t GetLayerCount() const { return static_cast<int32_t>(layers_.size()); }
  int32_t GetLayerFile(int32_t n) const;
  int32_t GetSoundCount() const { return static_cast<int32_t>(sounds_.size()); }
  int32_t GetBackBankCount() const { return static_cast<int32_t>(backBanks_.size()); }
  int32_t GetGridWidth() const { return gridW_; }
  int32_t GetGridHeight() const { return gridH_; }
  clSprite* GetPiece(int32_t i);
  int32_t GetMacroCount() const { return static_cast<int32_t>(macros_.size()); }

  // Tests: every launch is reported here (layer, code, its parameters).
  using LaunchObserver = void (*)(void* context, int32_t layer, int32_t code, const int32_t* params, int32_t count);
  void SetLaunchObserver(LaunchObserver observer, void* context) {
    observer_ = observer;
    observerContext_ = context;
  }

  // Program-start state, for tests (registers 0, nothing loaded).
  void Reset();

 private:
  struct AniFile {
    clNumTemplate name;
    bool plural = false;
    clAni bank;
    std::vector<std::shared_ptr<const Bytes>> copies;  // one per target; null where not loaded
    std::vector<std::string> names;                    // file names of the loaded copies
  };
  class Reader;

  bool ParseCAI(Reader& in);
  bool FailLoad();
  void ClearSlots();
  void EndScene();
  void ApplyCurrentHit();
  // Name values 1 and 2 from the record's actor.
  void SetActorNames();
  int32_t WeaponKind(const clCharData* chr) const;
  const AttackResultRecord* Result(int32_t t) const;
  clComLayer* OwnerLayer(const CommandSlot& s);
  void ExecMotion(CommandSlot& s, bool camera, bool relative);

  // --- Effect commands (files effects_*.cpp). ---
  // The target of an effect command, looked up by id at every step: a panel,
  // or a layer's or background piece's sprite.
  struct EffectTarget {
    clComLayer* layer = nullptr;
    clSprite* sprite = nullptr;
    clComPanel* panel = nullptr;
    bool Found() const { return sprite != nullptr || panel != nullptr; }
  };
  EffectTarget FindEffectTarget(int32_t id);
  void SetTargetEffect(const EffectTarget& t, int32_t index, intptr_t value, int32_t mode);
  // True when the slot's code is an effect command (run one step).
  bool ExecEffect(CommandSlot& s);
  void ExecShake(CommandSlot& s, bool camera);
  void ExecColourEffect(CommandSlot& s);
  void ExecShapeEffect(CommandSlot& s);
  void ExecAfterimage(CommandSlot& s);
  void ExecScreenEffect(CommandSlot& s);
  // A box over the visible area at depth p0 x 100, shown `living` frames;
  // its pool number (kept in the slot), -1 when none is free.
  int32_t AddScreenBox(CommandSlot& s, int32_t colour, int32_t drawMode, int32_t living,
                       std::initializer_list<int32_t> params);
  // The slot's own box while it lasts, else null.
  clColorBox* OwnBox(const CommandSlot& s);

  CombatRecord record_{};
  int32_t cameraX_ = 0, cameraY_ = 0;
  int32_t startCameraX_ = 0, startCameraY_ = 0;
  int32_t copies_ = 0;
  std::vector<AniFile> files_;
  std::vector<clAni> backBanks_;
  int32_t gridW_ = 0, gridH_ = 0;
  std::unique_ptr<clSprite[]> pieces_;
  std::vector<int32_t> layerFiles_;
  std::vector<std::unique_ptr<clComLayer>> layers_;
  std::vector<Bytes> sounds_;
  std::vector<CombatMacro> macros_;
  uint8_t finished_ = 0;
  clComPanel opponent_;
  clComPanel own_;
  std::array<CommandSlot, kSlots> slots_{};
  int32_t hit_ = 0, target_ = 0;
  std::array<char, CombatRecord::kNameBytes> ownBack_{};
  std::array<char, CombatRecord::kNameBytes> enemyBack_{};
  std::array<int32_t, kRegisters> params_{};
  std::array<int32_t, kNameValues> names_{};
  const char* transition_ = "";
  LaunchObserver observer_ = nullptr;
  void* observerContext_ = nullptr;
};

extern clCombat gCombat;
