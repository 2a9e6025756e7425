// The battle scene: the loaded map and the campaign record that outlives
// battles (money, counters, condition texts, script variables, rating, the
// item bag). One program-wide object, gScene.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/campaign.h"
#include "engine/process.h"
#include "engine/types.h"

class clIcon;
class clChest;
class clCharData;
class PartyList;

class clScene : public clProcess {
 public:
  clScene();
  ~clScene() override;
  clScene(const clScene&) = delete;
  clScene& operator=(const clScene&) = delete;

  // Tests: back to the state of program start (no map, empty campaign record).
  void Reset();

  int32_t OnTargetChosen(const RangeData& range) override;

  // Overlays lock the scene's own input for the frame; the scene's
  // PostUpdate clears the lock.
  void LockInput();
  bool IsInputLocked() const { return inputLock_ != 0; }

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

  // Frees the map's units, chests, pages and tiles; the map number turns negative.
  void ReleaseMap();

 private:
  static constexpr size_t kTileHeader = 34;

  CampaignRecord campaign_;
  Bytes tiles_;  // the tile file image: 34-byte header, then 4 bytes per cell
  std::vector<std::unique_ptr<clProcess>> layers_;
  std::vector<std::pair<std::string, std::shared_ptr<const Bytes>>> spriteCache_;
  std::vector<std::unique_ptr<clChest>> chests_;
  std::vector<std::unique_ptr<clIcon>> icons_;
  int32_t viewX_ = 0, viewY_ = 0;
  uint8_t inputLock_ = 0;
  int32_t mapColumns_ = 0, mapRows_ = 0;
};

extern clScene gScene;
