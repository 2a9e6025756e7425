// The battle scene: the loaded map and the campaign record that outlives
// battles (money, counters, condition texts, script variables, rating, the
// item bag). One program-wide object, gScene.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/campaign.h"
#include "battle/combat_record.h"
#include "battle/scene_event.h"
#include "engine/process.h"
#include "engine/types.h"

class clIcon;
class clChest;
class clCharData;
class PartyList;
class SavedGameHost;
struct RangeData;

class clScene : public clProcess {
 public:
  clScene();
  ~clScene() override;
  clScene(const clScene&) = delete;
  clScene& operator=(const clScene&) = delete;

  // Tests: back to the state of program start (no map, empty campaign record).
  void Reset();
  // The campaign record as the program's start leaves it: money, rating,
  // phase counters, condition texts, script variables, menu frame flag and
  // item bag all empty or 0, map number 0. The map's pieces are not touched.
  void StartCampaign();

  int32_t OnTargetChosen(const RangeData& range) override;

  // Overlays lock the scene's own input for the frame; the scene's
  // PostUpdate clears the lock. Locking also stops a key scroll, a cursor
  // glide and an edge scroll in progress.
  void LockInput();
  bool IsInputLocked() const { return inputLock_ != 0; }

  // --- Map loading (battle/map_load.cpp). ---
  // Releases the current map and builds map n: pages, tiles, chests, the
  // party slots filled from the party's roster, the map's own units; makes the
  // scene the current screen. False (with a log line) on a failure.
  bool LoadMap(int32_t n, PartyList& party);
  // Takes the map down: event runner, draw list, tiles, cursor, pages,
  // chests, units, bank cache, view and scroll counters; the map number turns
  // negative.
  void Release() override;

  // --- The frame (battle/scene_frame.cpp). ---
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  // The unit information panel of the unit under the cursor (depth 50000).
  void Draw() override;
  // While frozen, pages, chests, units, cursor and pools neither advance nor
  // draw. Lasts one frame, like the input lock.
  void Freeze() { freeze_ = 1; }
  void Unfreeze() { freeze_ = 0; }
  bool IsFrozen() const { return freeze_ != 0; }
  // Frames drawn since the map loaded, counting up to 2; the first two draw
  // no map and keep the input locked.
  int32_t GetSettleCount() const { return settle_; }

  // --- Keys and clicks (battle/scene_input.cpp). ---
  // Space or Enter act as a click on the cursor's tile; Esc hops to the next
  // own unit that can act; digits save and the letter row loads the quick
  // battle slots.
  void OnKeyDown(int32_t key) override;
  // A click acts on the cursor's tile, never on the pointer's.
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  // Program-wide: the unit Esc focused last (-1 at start) and the panel's top.
  int32_t GetEscFocus() const { return escFocus_; }
  int32_t GetPanelY() const { return panelY_; }

  // --- View scrolling and cursor movement (battle/view.cpp). ---
  // Cursor speed in pixels per frame (8, 12, 16, 24, 48) from gCursorSpeed,
  // which is first forced into 0-4 and stored back.
  static int32_t CursorSpeed();
  // Places the cursor (kept on the map) and scrolls the view to keep it shown.
  void SetCursor(int32_t x, int32_t y);
  // One frame of arrow-key steering: 1 up, 2 left, 3 down, 4 right, 5 up-left,
  // 6 down-left, 7 down-right, 8 up-right; 21-28 move the view as well. A
  // started step runs to the next tile whatever the later directions.
  void ScrollByKey(int32_t direction);
  // Scrolls while the pointer touches a view edge; true while it moves the view.
  bool EdgeScroll();
  // Starts a glide of the cursor to (x, y) at twice the cursor speed.
  void GlideCursorTo(int32_t x, int32_t y);
  void GlideCursorStep();
  bool IsGliding() const { return glideDone_ != glideTotal_; }
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  int32_t GetKeyScrollFrames() const { return keyScrollFrames_; }
  int32_t GetGlideFrames() const { return glideTotal_; }
  int32_t GetGlideFramesDone() const { return glideDone_; }
  int32_t GetEdgeScrollFrames() const { return edgeFrames_; }

  // --- Counters. Money and rating never go below 0 and never wrap. ---
  void ClearMoney();
  void AddMoney(int32_t v);
  int32_t GetMoney() const;
  void SetMoney(int32_t v);
  void ClearRating();
  void AddRating(int32_t v);
  int32_t GetRating() const;
  void SetRating(int32_t v);
  // Phase counter: turn = counter / 3 + 1, side = counter mod 3.
  void SetPhase(int32_t v);
  int32_t GetPhase() const;
  void NextPhase();
  // Turn-event phase: the side whose turn events were raised last.
  void SetEventCounter(int32_t v);
  int32_t GetEventCounter() const;
  void IncEventCounter();

  // Number of the loaded map (negative once released).
  int32_t GetMapNumber() const { return campaign_.mapNumber; }
  void SetMapNumber(int32_t n) { campaign_.mapNumber = n; }

  // --- Script variables 0-47 (0-15 local to a map). ---
  int32_t* GetVerPtr(int32_t n);
  int32_t GetVer(int32_t n);
  int32_t GetLocalVar(int32_t n);
  void ClearLocalVars();

  // --- Victory and defeat texts (at most 40 bytes each). ---
  const char* GetWinText() const { return campaign_.winText.data(); }
  const char* GetLoseText() const { return campaign_.loseText.data(); }
  void SetWinText(const char* text);
  void SetLoseText(const char* text);

  // --- The shared item bag (128 entries). ---
  int32_t AddBagItem(int32_t item);
  void RemoveBagItem(int32_t n);
  int32_t GetBagCount() const { return campaign_.bagCount; }
  // Entry n (0 .. count - 1), or -1.
  int32_t GetBagItem(int32_t n) const;
  void SetItemBagCount(int32_t n);
  bool GiveItem(int32_t unit, int32_t item);

  uint8_t GetMenuFrameFlag() const { return campaign_.menuFrame; }
  void SetMenuFrameFlag(uint8_t flag) { campaign_.menuFrame = flag; }

  // The whole record, for the saved game.
  const CampaignRecord& GetCampaign() const { return campaign_; }
  void SetCampaign(const CampaignRecord& record);
  void SaveCampaign(Bytes& out, size_t offset) const { WriteCampaignRecord(campaign_, out, offset); }
  bool LoadCampaign(ByteSpan in);

  // --- Units (index = place in the unit list, fixed for the whole map). ---
  clIcon* GetIcon(int32_t n) const;
  int32_t GetIconCount() const { return static_cast<int32_t>(icons_.size()); }
  int32_t GetIconNum(int32_t n) const;
  int32_t FindIconByChar(int32_t id) const;
  bool CheckDead(int32_t n) const;
  void SetIconEnd(int32_t n, uint8_t flag);
  void ClearIconEnds();
  bool AllPlayersActed() const;
  // Copies every own-side (camp 1) map unit back into the party member with
  // its person id; later units overwrite earlier ones with the same id.
  void ReturnUnitsToParty(PartyList& party) const;
  // Index of a present unit on the tile holding map pixel (x, y), or -1.
  int32_t GetIconAt(int32_t x, int32_t y) const;
  // Appends a unit (map loading and tests); returns its index.
  int32_t AddIcon(std::unique_ptr<clIcon> icon);

  // --- Chests. ---
  clChest* GetChest(int32_t n) const;
  int32_t GetChestCount() const { return static_cast<int32_t>(chests_.size()); }
  int32_t AddChest(std::unique_ptr<clChest> chest);

  // ===== Battle rules: sides, targets, hits, damage, results, experience. =====
  // Integer arithmetic over the units' attributes and the shared random
  // generator; nothing here changes a unit but SetSupportBonus (attributes
  // 0-2), SetDamage and the facing of TurnIconToward.

  // --- Sides (camps 1 and 2 against 3; camp 0 belongs to nobody). ---
  bool AreOpponents(int32_t a, int32_t b) const;
  bool AreSameSide(int32_t a, int32_t b) const;
  bool IsPlayerIcon(int32_t n) const;
  // Tiles to the nearest opponent, 10000 for none.
  int32_t NearestOpponentDistance(int32_t n) const;
  // Units that an action aimed at tile (aimX, aimY) hits: their indices into
  // range.path, their number into range.pathLength (only when aimed within
  // the reach; otherwise 0 and range is left alone).
  int32_t CollectTargets(int32_t actor, int32_t aimX, int32_t aimY, RangeData& range);
  // Whether the target of a skill used from tile (x, y) strikes back.
  bool CheckSkillCounter(int32_t skill, int32_t x, int32_t y, int32_t target);
  // Whether unit n strikes back at an attack from tile (x, y).
  bool CanCounter(int32_t x, int32_t y, int32_t n);
  // --- Support (attributes 0-2, read by the character formulas). ---
  bool IsNearLeader(int32_t n) const;
  bool CountSupport(int32_t n, int32_t flag) const;
  void SetSupportBonus(int32_t n);

  // --- Hits and damage of normal attacks. ---
  // Terrain modifier in percent of tile (x, y), or of the unit's own tile for (-1, -1).
  int8_t GetTerrainAttack(int32_t n, int32_t x, int32_t y) const;
  int8_t GetTerrainDefence(int32_t n, int32_t x, int32_t y) const;
  int32_t CalcHit(int32_t a, int32_t t);
  int32_t CalcAttackDamage(int32_t a, int32_t t, uint8_t critical);
  void ResolveAttack(int32_t a, int32_t t, AttackResultRecord& r);
  void RollStatusEffect(AttackResultRecord& r, const clCharData& target, int32_t code, int32_t resistance);
  void FinishHits(AttackResultRecord& r);
  static void ClampHits(int32_t maximum, int32_t current, const HitValues& raw, HitValues& clamped);
  static void RandomizeDamage(int32_t v, std::array<int32_t, kOutcomes>& out);
  // The change hit n makes to the target: 0 for a hit outside 0-4 or a miss.
  static int32_t GetHitHpDamage(const AttackResultRecord& r, int32_t hit);
  static int32_t GetHitMpDamage(const AttackResultRecord& r, int32_t hit);

  // --- Skill and item results. ---
  void CalcSkillDamage(int32_t skill, int32_t a, int32_t t, AttackResultRecord& r);
  void CalcMultiHitDamage(int32_t a, int32_t t, int32_t kind, int32_t value, int32_t type, HitValues& out);
  void CalcItemDamage(int32_t item, int32_t a, int32_t t, AttackResultRecord& r);

  // --- The combat record and experience. ---
  // Builds the whole description of one action; every hit is rolled here.
  void GetCombatData(const ActionRequestRecord& request, CombatRecord& record);
  int32_t CalcExp(int32_t u, const AttackResultRecord& r);
  void TurnIconToward(int32_t n, int32_t px, int32_t py);
  clChest* GetChestAt(int32_t tx, int32_t ty) const;

  // --- Applying one rolled hit to the actor and the target. ---
  void SetDamage(int32_t actor, const AttackResultRecord& r, int32_t hit);
  // ===== End of the battle rules. =====

  // --- Sprite banks of units and chests ("Icon" folder), loaded once per map. ---
  // The image of "<name>.sf2"; null (with a log line) for a name over 10
  // bytes or a missing file.
  std::shared_ptr<const Bytes> GetIconSprite(const char* name);
  // The bank of a character's base record ("Icon%03d"); null for none.
  std::shared_ptr<const Bytes> LoadIconSprite(const clCharData* character);

  // --- Layer pages. ---
  int32_t GetLayerCount() const { return static_cast<int32_t>(layers_.size()); }
  int32_t GetLayerOffX(int32_t page) const;
  int32_t GetLayerOffY(int32_t page) const;
  int32_t AddLayer(std::unique_ptr<clProcess> layer);

  // --- View origin. Units, chests and pages read these through pointers. ---
  int32_t GetViewX() const { return viewX_; }
  int32_t GetViewY() const { return viewY_; }
  void SetViewPos(int32_t x, int32_t y) { viewX_ = x; viewY_ = y; }
  const int32_t* GetViewXPtr() const { return &viewX_; }
  const int32_t* GetViewYPtr() const { return &viewY_; }

  // --- The tile grid: four data layers per tile. ---
  // Map size in pixels.
  int32_t GetMapWidth() const;
  int32_t GetMapHeight() const;
  // Map size in tiles.
  int32_t GetMapColumns() const { return mapColumns_; }
  int32_t GetMapRows() const { return mapRows_; }
  uint32_t GetLayerData(int32_t layer, int32_t x, int32_t y) const;
  // The tile grid from a map's tile file image; false when it is too short
  // for its own size fields.
  bool SetTileData(Bytes image);
  // Tests: an empty map of the given size in tiles.
  void SetMapForTests(int32_t columns, int32_t rows);
  void SetLayerDataForTests(int32_t layer, int32_t x, int32_t y, uint8_t v);

  // The same as Release.
  void ReleaseMap() { Release(); }

  // --- Battle saves (battle/battle_save.cpp): "VEK<slot>.SAV" in the base
  // data directory, slot "" the suspended battle, "00"-"09" the quick slots.
  // The host's saved game, then every unit's and every chest's image.
  // False (with a log line) when the file could not be written.
  bool SaveBattle(const char* slot, SavedGameHost& host);
  // Restores the battle, loading its map first when another map (or none) is
  // shown. The whole file is checked first; false with nothing changed for a
  // missing or unsound file (the latter logged) or a map that fails to load.
  bool LoadBattle(const char* slot, SavedGameHost& host);
  // The checks of LoadBattle alone: false for a missing file and (logged) for
  // an unsound one.
  bool CheckBattleSave(const char* slot);
  // Whether a map's tiles are in memory.
  bool HasMap() const { return !tiles_.empty(); }

  // --- Scene events: 64 slots, every active one stepped once per frame. ---
  static constexpr int32_t kSceneEventSlots = 64;
  // Copies the record into the lowest free slot (active, counter 0) and
  // returns the slot; -1 (with a log line) when all are in use.
  int32_t AddSceneEvent(const SceneEventRecord& record);
  // Each active slot once, in slot order.
  void RunSceneEvents();
  bool IsSceneEventActive(int32_t slot) const;
  void ClearSceneEvents();
  // The slot's record, or null outside 0-63.
  const SceneEventRecord* GetSceneEvent(int32_t slot) const;
  // Posters: a glide of the cursor that holds the event runner, and a walk
  // of a unit along a searched path. Each returns the slot or -1.
  int32_t MoveCursorTo(int32_t x, int32_t y, int32_t show);
  int32_t MoveCursorToIcon(int32_t unit, int32_t show);
  int32_t MoveIconAlongRoute(int32_t unit, const RangeData& route);

 private:
  static constexpr size_t kTileHeader = 34;

  // Frees tiles, pages, chests, units and the bank cache; view and scroll
  // counters back to 0; the map number turns negative.
  void ReleasePieces();

  CampaignRecord campaign_;
  Bytes tiles_;  // the tile file image: 34-byte header, then 4 bytes per cell
  std::vector<std::unique_ptr<clProcess>> layers_;
  std::vector<std::pair<std::string, std::shared_ptr<const Bytes>>> spriteCache_;
  std::vector<std::unique_ptr<clChest>> chests_;
  std::vector<std::unique_ptr<clIcon>> icons_;
  int32_t viewX_ = 0, viewY_ = 0;
  uint8_t inputLock_ = 0;
  uint8_t freeze_ = 0;
  int32_t settle_ = 0;
  std::array<SceneEventRecord, kSceneEventSlots> sceneEvents_{};
  int32_t escFocus_ = -1;
  int32_t panelY_ = 48;
  int32_t mapColumns_ = 0, mapRows_ = 0;
  // View scrolling: the key step, the cursor glide and the edge scroll.
  int32_t keyScrollFrames_ = 0;
  int32_t glideX0_ = 0, glideY0_ = 0, glideX_ = 0, glideY_ = 0, glideDone_ = 0, glideTotal_ = 0;
  int32_t edgeStepX_ = 0, edgeStepY_ = 0, edgeFrames_ = 0;
};

extern clScene gScene;
