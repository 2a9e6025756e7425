// The battle event runner: the interpreter of a map's event scripts, its
// triggers and its queue. One program-wide object, gSceEve.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/process.h"
#include "engine/sprite.h"
#include "engine/types.h"

struct RangeData;

// A turn event of the map file (section 4, 6 bytes).
struct TurnEventRecord {
  static constexpr size_t kSize = 6;
  uint16_t firstTurn = 0;
  uint16_t lastTurn = 0;
  uint8_t side = 0;  // 0 own side, 1 allies, 2 enemies, 3 any side
  uint8_t event = 0;
};

// A map event of the map file (section 5, 3 bytes); data layer 3 of a tile
// names one by its index.
struct MapEventRecord {
  static constexpr size_t kSize = 3;
  static constexpr uint8_t kStop = 0, kCross = 1, kFixed = 2;
  uint8_t kind = 0;
  uint8_t side = 0;
  uint8_t event = 0;
};

// Why an event was started; scripts read it as a variable.
namespace trigger {
constexpr int32_t kDirect = 0, kBeforeAction = 1, kAfterAction = 2, kBeforeAttack = 3, kAfterAttack = 4,
                  kBeforeAttacked = 5, kAfterAttacked = 6, kDeath = 7, kAnyAction = 8, kInspect = 9, kStop = 10,
                  kCross = 11, kFixed = 12, kOwnTurn = 13, kAllyTurn = 14, kEnemyTurn = 15, kAnyTurn = 16,
                  kEnemiesGone = 17, kBeforeHealed = 18, kAfterHealed = 19, kBeforeHeal = 20, kAfterHeal = 21;
constexpr int32_t kKinds = 22;
}  // namespace trigger

class clSceEve : public clProcess {
 public:
  static constexpr int32_t kEvents = 32;       // event numbers 0-31
  static constexpr int32_t kQueueSlots = 16;   // at most 15 events wait
  static constexpr int32_t kAttackedRoom = 36;
  static constexpr int32_t kBankSlots = 16;
  static constexpr int32_t kEventSprites = 32;
  // The condition code of a unit's own event (1-12) that a trigger kind
  // answers to; 0 for a kind no unit event has.
  static int32_t ConditionForKind(int32_t kind);

  // Tests: back to the state of program start.
  void Reset();

  // Ends everything of the map's events: no event runs, the queue is empty,
  // script image and tables, event sprites and bank slots go. The return
  // screen, the attacker and the attacked list stay.
  void Release() override;
  // Loads map n's event scripts ("Eve%02d.dat" in "Scene") and copies the
  // turn-event and map-event tables out of the map file image. A missing
  // event file or table is logged; the map then has fewer or no events.
  void ReadEve(int32_t n, ByteSpan mapFile);
  // The reading of ReadEve over an event file image already in memory.
  void ReadEveFrom(Bytes eventFile, ByteSpan mapFile);
  bool HasEventFile() const { return hasFile_; }
  int32_t GetTurnEveCount() const { return static_cast<int32_t>(turnEvents_.size()); }
  const TurnEventRecord* GetTurnEve() const { return turnEvents_.empty() ? nullptr : turnEvents_.data(); }
  int32_t GetMapEveCount() const { return static_cast<int32_t>(mapEvents_.size()); }
  const MapEventRecord* GetMapEve() const { return mapEvents_.empty() ? nullptr : mapEvents_.data(); }

  // --- The queue and the frame (events/runner.cpp). ---
  // Queues event e (0-31) with its trigger kind, actor and partner units, and
  // makes the runner current; r becomes the screen handed back to. Nothing
  // without an event file; a bad number is logged. A full queue drops the
  // event silently but still takes r and makes the runner current. False
  // when nothing was done.
  bool Creat(int32_t e, clProcess* r, int32_t kind, int32_t actor, int32_t partner);
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  // Asks the runner to run no further script line in this frame. Called by
  // waiting commands, waited scene events and the message window.
  void Wait() { waiting_ = 1; }
  bool IsWaiting() const { return waiting_ != 0; }
  void ClearWait() { waiting_ = 0; }
  // Whether an event is running (its current line inside its lines).
  bool IsRunning() const { return curLine_ >= 0 && curLine_ < lineCount_; }
  int32_t GetQueueCount() const { return (queueTail_ - queueHead_ + kQueueSlots) % kQueueSlots; }
  // Queued entry n (0 runs next): event, trigger kind, actor, partner; false outside the queue.
  bool GetQueued(int32_t n, int32_t& event, int32_t& kind, int32_t& actor, int32_t& partner) const {
    if (n < 0 || n >= GetQueueCount()) return false;
    const auto i = static_cast<size_t>((queueHead_ + n) % kQueueSlots);
    event = queueEvent_[i];
    kind = queueKind_[i];
    actor = queueActor_[i];
    partner = queuePartner_[i];
    return true;
  }
  clProcess* GetReturnScreen() const { return returnScreen_; }
  // The running event: number, trigger kind, actor and partner units.
  int32_t GetRunEvent() const { return runEvent_; }
  int32_t GetRunKind() const { return runKind_; }
  int32_t GetRunActor() const { return runActor_; }
  int32_t GetRunPartner() const { return runPartner_; }
  int32_t GetCurLine() const { return curLine_; }
  int32_t GetLineCount() const { return lineCount_; }

  // --- Triggers (events/triggers.cpp). ---
  // Unit u's own event when its condition code answers kind k (1-7, 18-21).
  bool CheckIconEvent(int32_t u, int32_t kind, clProcess* r, int32_t partner);
  // The turn events of the current phase, once per phase value.
  void CheckTurnEvent(clProcess* r);
  // The map events of unit u's move along the range record's path.
  void CheckMoveEvent(int32_t u, const RangeData& range, clProcess* r);
  // Event 31 when no enemy is present.
  void CheckEnemyAll(clProcess* r);
  bool MatchMapEvent(int32_t camp, int32_t record) const;
  void SetAttacker(int32_t unit) { attacker_ = unit; }
  int32_t GetAttacker() const { return attacker_; }
  // Keeps the first 36 of the list; a count of 0 clears it.
  void SetAttacked(int32_t count, const int32_t* units);
  int32_t GetAttackedCount() const { return attackedCount_; }
  // Entry n of the attacked list; -1 outside it.
  int32_t GetAttacked(int32_t n) const;

  // Points the map cursor at map pixel (x, y); mode 1 also sets the scene's
  // cursor, mode 2 also brings the view so that the position is near the
  // middle.
  static void FocusTile(int32_t x, int32_t y, int32_t mode);

  // --- Event sprites (0-31), placed every frame by their scene events. ---
  // Sprite n; sprite 0 (with a log line) for n outside 0-31.
  clSprite* GetAniPtr(int32_t n);
  // The sprite's offsets; 0 (with a log line) for n outside 0-31.
  int32_t GetAniOffX(int32_t n);
  int32_t GetAniOffY(int32_t n);
  // Sets both offsets; n outside 0-31 logs and changes nothing.
  void SetAniCood(int32_t n, int32_t x, int32_t y);
  bool IsAniPaused(int32_t n) const { return n >= 0 && n < kEventSprites && paused_[n] != 0; }
  // Releases every event sprite (their offsets stay).
  void ReleaseEventSprites();
  // The image in bank slot n (null when empty or n outside 0-15).
  const std::shared_ptr<const Bytes>& GetBank(int32_t n) const;
  void FreeBanks();

  // --- Script lines (events/lines.cpp and the command files). ---
  // Starts the next queued event (current line 0, its line count); false
  // without an event file or with an empty queue.
  bool Initial();
  // Runs the running event's current line and moves on by one.
  void ExecLine();
  // Full record length of command id (0-16); 0 for id 3 and ids above 16.
  static size_t LineLength(uint32_t id);
  // Lines one frame runs at most: a script that loops back without waiting
  // goes on in the next frame instead of holding the game inside one.
  static constexpr int32_t kLineBudget = 100000;
  // A smaller budget for the fuzz target, whose inputs loop freely (Reset
  // brings back kLineBudget).
  void SetLineBudget(int32_t lines) { lineBudget_ = lines > 0 ? lines : 1; }

  // --- Unit parameters by number (events/cmd_var.cpp). ---
  // p 0 and 1 the tile, 2-24 attributes (see the table there); 0 for an
  // unknown unit or p 25 and above.
  static int32_t GetIconPara(int32_t unit, int32_t p);
  // p 0 and 1 move the unit to that column or row, 16-18 replace the equipped
  // item of that kind, 2-15 and 19 set the attribute; others change nothing.
  static void SetIconPara(int32_t unit, int32_t p, int32_t value);
  // Moves the unit to the nearest tile (row by row, left to right, ties keep
  // the first) that no other present unit holds and whose terrain it may enter.
  void PlaceFree(int32_t unit);

 private:
  // Writes "Eve:%d Line:%d <text>" (prefix before it) as the newest log line.
  void LineFault(const char* prefix, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void CmdSystem(const uint8_t* line);
  void CmdMessage(const uint8_t* line);
  void CmdFlag(const uint8_t* line);
  void CmdPlayAni(const uint8_t* line);
  void CmdLoadAni(const uint8_t* line);
  void CmdFreeAni(const uint8_t* line);
  void CmdAniCtrl(const uint8_t* line);
  void SetMTIcon(const uint8_t* line);
  void SetMCIcon(uint8_t* line);
  void CmdIcon(const uint8_t* line);
  void CmdSetPara(const uint8_t* line);
  void CmdReinforce(const uint8_t* line);
  void CmdCursor(const uint8_t* line);
  void CmdScreen(uint8_t* line);
  void CmdJump(const uint8_t* line);
  void CmdVar(const uint8_t* line);

  int32_t queueHead_ = 0, queueTail_ = 0;
  std::array<int32_t, kQueueSlots> queueEvent_{}, queueKind_{}, queueActor_{}, queuePartner_{};
  int32_t attackedCount_ = 0;
  std::array<int32_t, kAttackedRoom> attacked_{};
  bool hasFile_ = false;
  Bytes eventFile_;
  std::vector<TurnEventRecord> turnEvents_;
  std::vector<MapEventRecord> mapEvents_;
  uint8_t waiting_ = 0;
  clProcess* returnScreen_ = nullptr;
  int32_t runKind_ = 0, runEvent_ = 0;
  int32_t curLine_ = -1, lineCount_ = 0;
  std::array<std::shared_ptr<const Bytes>, kBankSlots> banks_{};
  std::array<clSprite, kEventSprites> eventSprites_;
  std::array<int32_t, kEventSprites> aniOffX_{};
  std::array<int32_t, kEventSprites> aniOffY_{};
  std::array<uint8_t, kEventSprites> paused_{};
  int32_t attacker_ = -1;
  int32_t runPartner_ = -1, runActor_ = -1;
  // Tiles held by other units while PlaceFree searches (kept to reuse its room).
  std::vector<uint8_t> taken_;
  int32_t lineBudget_ = kLineBudget;
};

extern clSceEve gSceEve;

// Brings the view and the cursor to the first present own-side unit (unit
// order) that has not acted and is in none of the statuses 70, 71 and 73;
// nothing when there is none.
void FocusFirstPlayerUnit();

// The units of the camp that are present with HP above 0, counted in index
// order up to the first missing unit piece.
int32_t CountCampIcon(int32_t camp);

// Installs the runner's entry points of the battle scene (the turn-event check).
void InstallEventEntries();
