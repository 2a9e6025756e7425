/*
 * Keeps the state behind gScene: the campaign record that outlives a map, and the current map's
 * tiles, pages, units, chests and sprite images. Money, rating and the two phase counters lie in
 * campaign_ with a bias taken off, so they must be read and written through the helpers at the
 * top, not as raw fields. Units, chests and pages are owned by lists and addressed by index. The
 * tile image and its column and row counts form one state: lookups check against the counts and
 * then index the image directly.
 */
#include "battle/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "battle/party.h"
#include "data/chest.h"
#include "data/icon.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

clScene gScene;

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Real value of a kept counter that may never drop below 0 (money, rating).
int32_t RealFromKept(int32_t kept, int32_t bias) {
  // The sum is formed in 64 bits because kept and bias together may leave the 32-bit range.
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(kept) + bias, 0, kInt32Max));
}

// Adds v to a kept counter in 64 bits; the real value stays within 0 .. 2^31 - 1.
void AddKept(int32_t& kept, int32_t bias, int32_t v) {
  // Starting from the clamped real value also repairs a kept value that was out of range. With a
  // real value of 100 and v = -250 the sum is -150, which becomes 0.
  const int64_t real = std::clamp<int64_t>(static_cast<int64_t>(RealFromKept(kept, bias)) + v, 0, kInt32Max);
  kept = static_cast<int32_t>(real - bias);
}

// The phase counters may hold any 32-bit value; their kept form is the real
// value minus the bias, taken modulo 2^32 so that every value round-trips.
int32_t KeepPhase(int32_t real) {
  // Unsigned subtraction wraps by definition, while an overflowing int32_t subtraction would be
  // undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(real) - static_cast<uint32_t>(kPhaseBias));
}
int32_t RealPhase(int32_t kept) {
  return static_cast<int32_t>(static_cast<uint32_t>(kept) + static_cast<uint32_t>(kPhaseBias));
}
void IncPhase(int32_t& kept) {
  const int32_t real = RealPhase(kept);
  // At 2^31 - 1 the counter stays put, since real + 1 would overflow.
  if (real < std::numeric_limits<int32_t>::max()) kept = KeepPhase(real + 1);
}

}  // namespace

// Constructor and destructor are defined here because scene.h only forward-declares clIcon and
// clChest, and the unique_ptr lists need the complete types to delete their elements.
clScene::clScene() = default;
clScene::~clScene() = default;

void clScene::Reset() {
  // The map's own pieces only: the engine, the cursor and the event runner
  // have resets of their own.
  ReleasePieces();
  // Replaces the whole record after ReleasePieces has changed its map number, so the number ends
  // as in a fresh record.
  StartCampaign();
  inputLock_ = 0;
  freeze_ = 0;
  settle_ = 0;
  escFocus_ = -1;
  panelY_ = 48;
}

void clScene::StartCampaign() { campaign_ = CampaignRecord(); }

void clScene::LockInput() {
  inputLock_ = 1;
  keyScrollFrames_ = 0;
  // IsGliding compares these two, so equal values end a glide. The cursor is not moved on to the
  // glide's target.
  glideDone_ = glideTotal_ = 0;
  edgeFrames_ = 0;
}

// The chosen range is ignored; the scene only takes over as the current process.
int32_t clScene::OnTargetChosen(const RangeData&) {
  gEngine.SetProcess(this);
  return 0;
}

// --- Counters ---

void clScene::ClearMoney() { campaign_.money = -kMoneyBias; }
void clScene::AddMoney(int32_t v) { AddKept(campaign_.money, kMoneyBias, v); }
int32_t clScene::GetMoney() const { return RealFromKept(campaign_.money, kMoneyBias); }
// Clearing first makes the real value 0, so AddMoney's clamp applies to v itself and a negative v
// gives 0.
void clScene::SetMoney(int32_t v) {
  ClearMoney();
  AddMoney(v);
}

void clScene::ClearRating() { campaign_.rating = -kMoneyBias; }
void clScene::AddRating(int32_t v) { AddKept(campaign_.rating, kMoneyBias, v); }
int32_t clScene::GetRating() const { return RealFromKept(campaign_.rating, kMoneyBias); }
void clScene::SetRating(int32_t v) {
  ClearRating();
  AddRating(v);
}

void clScene::SetPhase(int32_t v) { campaign_.phase = KeepPhase(v); }
int32_t clScene::GetPhase() const { return RealPhase(campaign_.phase); }
// By the header's formula, counter 5 is turn 2, side 2; the next value, 6, is turn 3, side 0.
void clScene::NextPhase() { IncPhase(campaign_.phase); }
void clScene::SetEventCounter(int32_t v) { campaign_.eventPhase = KeepPhase(v); }
int32_t clScene::GetEventCounter() const { return RealPhase(campaign_.eventPhase); }
void clScene::IncEventCounter() { IncPhase(campaign_.eventPhase); }

// --- Script variables ---

int32_t* clScene::GetVerPtr(int32_t n) {
  // A bad index yields variable 0 instead of null, so the result can be dereferenced untested, but
  // a write through it then changes variable 0.
  if (n < 0 || n >= CampaignRecord::kVariables) {
    AddLogLinef(-1, "clScene::GetVerPtr: 參數錯誤%d", n);
    return &campaign_.variables[0];
  }
  return &campaign_.variables[n];
}

int32_t clScene::GetVer(int32_t n) { return *GetVerPtr(n); }

int32_t clScene::GetLocalVar(int32_t n) {
  if (n < 0 || n >= CampaignRecord::kLocalVariables) {
    AddLogLine("欲讀取的區域變數編號超過範圍", -1);
    return 0;
  }
  return campaign_.variables[n];
}

void clScene::ClearLocalVars() {
  std::fill(campaign_.variables.begin(), campaign_.variables.begin() + CampaignRecord::kLocalVariables, 0);
}

// --- Texts ---

void clScene::SetWinText(const char* text) { CopyConditionText(campaign_.winText, text); }
void clScene::SetLoseText(const char* text) { CopyConditionText(campaign_.loseText, text); }

// --- Item bag ---

int32_t clScene::AddBagItem(int32_t item) {
  // A full bag refuses the item and stays as it is. The item number itself is not checked here.
  if (campaign_.bagCount >= CampaignRecord::kBagSize) return -1;
  const int32_t n = campaign_.bagCount++;
  campaign_.bag[n] = item;
  return n;
}

void clScene::RemoveBagItem(int32_t n) {
  if (n < 0 || n >= campaign_.bagCount) return;
  // Closes the gap and keeps the order: removing entry 1 from 5, 7, 9 leaves 5, 9 and zeroes the
  // third place. Indices held for later entries are then one too high.
  std::copy(campaign_.bag.begin() + n + 1, campaign_.bag.begin() + campaign_.bagCount, campaign_.bag.begin() + n);
  --campaign_.bagCount;
  campaign_.bag[campaign_.bagCount] = 0;
}

int32_t clScene::GetBagItem(int32_t n) const {
  if (n < 0 || n >= campaign_.bagCount) return -1;
  return campaign_.bag[n];
}

// Only the count changes; the entries themselves are not written.
void clScene::SetItemBagCount(int32_t n) { campaign_.bagCount = std::clamp(n, 0, CampaignRecord::kBagSize); }

bool clScene::GiveItem(int32_t unit, int32_t item) {
  clIcon* icon = GetIcon(unit);
  if (icon == nullptr) return false;
  // Only a type 0 unit with a free slot takes the item itself. If its bag refuses the item, the
  // shared bag is not tried and the answer is false.
  if (icon->GetCharData()->GetData(attr::kType) == 0 && icon->GetItemCount() < UnitRecord::kBagSlots) {
    // The unit's bag may still refuse the item (a number outside the table).
    return icon->AddItem(item) >= 0;
  }
  // Reached by units of other types and by a type 0 unit whose own bag is full.
  return AddBagItem(item) >= 0;
}

void clScene::SetCampaign(const CampaignRecord& record) {
  campaign_ = record;
  // The count later bounds indexing into the bag, and the texts are handed out as C strings, so a
  // record from outside gets a count in range and a closing zero in each text.
  campaign_.bagCount = std::clamp(campaign_.bagCount, 0, CampaignRecord::kBagSize);
  campaign_.winText.back() = 0;
  campaign_.loseText.back() = 0;
}

bool clScene::LoadCampaign(ByteSpan in) { return ReadCampaignRecord(in, campaign_); }

// --- Units ---

clIcon* clScene::GetIcon(int32_t n) const {
  // The returned pointer is borrowed, as icons_ keeps ownership, and callers must be ready for
  // null.
  if (n < 0 || n >= GetIconCount()) {
    AddLogLinef(-1, "嘗試讀取範圍外的人物:%d(0-%d)", n, GetIconCount());
    return nullptr;
  }
  return icons_[n].get();
}

int32_t clScene::GetIconNum(int32_t n) const {
  if (n < 0 || n >= GetIconCount()) {
    AddLogLinef(-1, "clScene::GetIconNum: 角色編號出出範圍: %d", n);
    return 0;
  }
  return icons_[n]->GetCharData()->GetData(attr::kBaseId);
}

// Presence is not checked, so a unit that has left the map can be found too. With duplicate ids
// the lowest index wins.
int32_t clScene::FindIconByChar(int32_t id) const {
  for (int32_t i = 0; i < GetIconCount(); ++i) {
    if (icons_[i]->GetCharData()->GetData(attr::kPersonId) == id) return i;
  }
  return -1;
}

bool clScene::CheckDead(int32_t n) const {
  if (n < 0 || n >= GetIconCount()) {
    AddLogLinef(-1, "clScene::CheckDead參數超出範圍: %d", n);
    return false;
  }
  const clCharData* c = icons_[n]->GetCharData();
  // A unit that is not present does not count as dead, even with no HP left.
  return c->GetData(attr::kPresent) != 0 && c->GetData(attr::kHP) < 1;
}

void clScene::SetIconEnd(int32_t n, uint8_t flag) {
  if (n < 0 || n >= GetIconCount()) {
    AddLogLinef(-1, "嘗試設定範圍外的人物的結束旗標:%d(0-%d)", n, GetIconCount());
    return;
  }
  icons_[n]->SetEnd(flag);
}

void clScene::ClearIconEnds() {
  for (auto& icon : icons_) icon->SetEnd(0);
}

// True when there is nobody left to wait for, which includes a map without present camp 1 units.
bool clScene::AllPlayersActed() const {
  for (const auto& icon : icons_) {
    const clCharData* c = icon->GetCharData();
    if (c->GetData(attr::kCamp) != 1 || c->GetData(attr::kPresent) == 0) continue;
    // A nonzero value in one of these statuses excuses the unit, so it cannot hold up the answer.
    if (c->GetData(attr::kStatus70) != 0 || c->GetData(attr::kStatus71) != 0 || c->GetData(attr::kStatus73) != 0) {
      continue;
    }
    if (icon->IsEnd() == 0) return false;
  }
  return true;
}

void clScene::ReturnUnitsToParty(PartyList& party) const {
  for (const auto& icon : icons_) {
    const clCharData* c = icon->GetCharData();
    // An enemy built from a member's base record carries the member's person
    // id but is somebody else: it never replaces that member. A member that a
    // script handed to the computer (camp 2) is still the member and comes
    // back with what it gained on the map.
    if (c->GetData(attr::kCamp) == 3) continue;
    clIcon* member = party.FindIcon(c->GetData(attr::kPersonId));
    // Units without a party member of their id are passed over, and a unit that is itself the
    // party's object is not copied onto itself.
    if (member == nullptr || member == icon.get()) continue;
    member->CopyFrom(*icon);
  }
}

int32_t clScene::GetIconAt(int32_t x, int32_t y) const {
  // A position left of or above the map is on no tile (division would round
  // it onto column or row 0).
  if (x < 0 || y < 0) return -1;
  // Both tile sizes must be nonzero. With 48-pixel tiles, x = 100 and a unit at x = 96 both give
  // column 2, so they match without equal pixels.
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  const int32_t col = x / tw, row = y / th;
  for (int32_t i = 0; i < GetIconCount(); ++i) {
    const clIcon& icon = *icons_[i];
    if (icon.GetCharData()->GetData(attr::kPresent) == 0) continue;
    if (icon.GetX() / tw == col && icon.GetY() / th == row) return i;
  }
  return -1;
}

// Appending leaves earlier indices unchanged. MoveIconAlongRoute refuses indices above 255, so
// units added beyond that cannot be walked by it.
int32_t clScene::AddIcon(std::unique_ptr<clIcon> icon) {
  icons_.push_back(std::move(icon));
  return GetIconCount() - 1;
}

// --- Chests ---

clChest* clScene::GetChest(int32_t n) const {
  // Unlike GetIcon, a bad index gives null without a log line.
  if (n < 0 || n >= GetChestCount()) return nullptr;
  return chests_[n].get();
}

int32_t clScene::AddChest(std::unique_ptr<clChest> chest) {
  chests_.push_back(std::move(chest));
  return GetChestCount() - 1;
}

// --- Sprite cache ---

std::shared_ptr<const Bytes> clScene::GetIconSprite(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strlen(name) > 10) {
    AddLogLinef(-1, "到扁扁人圖檔名稱過長(5中文MAX):%s", name);
    return nullptr;
  }
  for (const auto& entry : spriteCache_) {
    if (entry.first == name) return entry.second;
  }
  const std::string file = std::string(name) + ".sf2";
  std::optional<Bytes> image = LoadDataFile("Icon", file);
  // A failed load is not cached, so the next request for the name tries the file and logs again.
  if (!image) {
    AddLogLinef(-1, "找不到扁扁人或寶箱圖檔:%s\\%s", "Icon", file.c_str());
    return nullptr;
  }
  // Ownership is shared with the callers, so an image stays alive for its holders after the cache
  // drops it.
  auto shared = std::make_shared<const Bytes>(std::move(*image));
  spriteCache_.emplace_back(name, shared);
  return shared;
}

std::shared_ptr<const Bytes> clScene::LoadIconSprite(const clCharData* character) {
  if (character == nullptr) return nullptr;
  const int32_t base = character->GetData(attr::kBaseId);
  if (base < 0) return nullptr;
  char name[16];
  // Base 7 gives "Icon007". The width is a minimum: 1234 gives "Icon1234", and even a ten-digit
  // number fits the buffer, though GetIconSprite refuses names that long.
  std::snprintf(name, sizeof name, "Icon%03d", static_cast<int>(base));
  return GetIconSprite(name);
}

// --- Layer pages ---

int32_t clScene::GetLayerOffX(int32_t page) const {
  if (page < 0 || page >= GetLayerCount()) {
    AddLogLine("clScene::GetLayerOffX 參數超出範圍", -1);
    return 0;
  }
  const int32_t* info = layers_[page]->GetLayerInfo(nullptr);
  // Element 1 is the horizontal offset and element 2, used by GetLayerOffY, the vertical one. A
  // page without info counts as not offset.
  return info != nullptr ? info[1] : 0;
}

int32_t clScene::GetLayerOffY(int32_t page) const {
  if (page < 0 || page >= GetLayerCount()) {
    AddLogLine("clScene::GetLayerOffY 參數超出範圍", -1);
    return 0;
  }
  const int32_t* info = layers_[page]->GetLayerInfo(nullptr);
  return info != nullptr ? info[2] : 0;
}

int32_t clScene::AddLayer(std::unique_ptr<clProcess> layer) {
  layers_.push_back(std::move(layer));
  return GetLayerCount() - 1;
}

// --- Tile grid ---

int32_t clScene::GetMapWidth() const { return mapColumns_ * gSettings.tileWidth; }
int32_t clScene::GetMapHeight() const { return mapRows_ * gSettings.tileHeight; }

uint32_t clScene::GetLayerData(int32_t layer, int32_t x, int32_t y) const {
  if (layer < 0 || layer > 3) {
    AddLogLinef(-1, "嘗試讀取範圍外的資料層: %d(0-3)", layer);
    return 0;
  }
  if (x < 0 || x >= mapColumns_) {
    AddLogLinef(-1, "嘗試讀取範圍外的資料層水平座標: %d(0-%d)", x, mapColumns_);
    return 0;
  }
  if (y < 0 || y >= mapRows_) {
    AddLogLinef(-1, "嘗試讀取範圍外的資料層垂直座標: %d(0-%d)", y, mapRows_);
    return 0;
  }
  // Cells lie row by row with their four layer bytes together. On a map 10 columns wide, layer 1
  // of tile (3, 2) is at 34 + 4 * 23 + 1 = 127.
  return tiles_[kTileHeader + 4 * (static_cast<size_t>(y) * mapColumns_ + x) + layer];
}

bool clScene::SetTileData(Bytes image) {
  LeReader rd{image};
  const int32_t columns = rd.I16(7), rows = rd.I16(9);
  // The header length is tested before the subtraction, which would otherwise wrap for a short
  // image. A 20 by 15 map needs 300 cells, so at least 1234 bytes; extra bytes are accepted.
  if (!rd.ok || image.size() < kTileHeader || columns < 0 || rows < 0 ||
      (image.size() - kTileHeader) / 4 < static_cast<size_t>(columns) * rows) {
    return false;
  }
  // Nothing is changed before this point, so a refused image leaves the previous grid in use.
  tiles_ = std::move(image);
  mapColumns_ = columns;
  mapRows_ = rows;
  return true;
}

void clScene::SetMapForTests(int32_t columns, int32_t rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  Bytes image(kTileHeader + 4 * static_cast<size_t>(columns) * rows, 0);
  // The sizes go where SetTileData reads them, so the test image has the layout of a real one.
  PutU16(image, 7, static_cast<uint16_t>(columns));
  PutU16(image, 9, static_cast<uint16_t>(rows));
  tiles_ = std::move(image);
  mapColumns_ = columns;
  mapRows_ = rows;
}

void clScene::SetLayerDataForTests(int32_t layer, int32_t x, int32_t y, uint8_t v) {
  // Positions outside the grid are ignored without a log line; the test keeps the write inside
  // tiles_.
  if (layer < 0 || layer > 3 || x < 0 || x >= mapColumns_ || y < 0 || y >= mapRows_) return;
  tiles_[kTileHeader + 4 * (static_cast<size_t>(y) * mapColumns_ + x) + layer] = v;
}
