/*
 * Holds one unit's battle record with its sprite and shadow, and works out what it can carry,
 * wear, reach and show. Equip keeps the worn slots and the character data in step, and RemoveItem
 * relies on it to renumber slots. The range methods turn position, class, weapon, skill or item
 * into a RangeData for the caller. For drawing, Move sets a walking mark, EnterDrawList turns it
 * into an animation group, and PostUpdate steps that group and clears the mark. Load needs the
 * scroll pointers from its caller, since the saved image holds none.
 */
#include "data/icon.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "data/basedata.h"
#include "data/classdata.h"
#include "data/field.h"
#include "data/itemdata.h"
#include "data/rangedata.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings.h"

namespace uo = unit_offset;

namespace {

// Positions may be any pixel (events place units anywhere): sums with them are
// made in 64 bits and saturated where they are kept.
int32_t Clamp32(int64_t v) {
  // A unit at x = 2147483647 moved by 10 stays there instead of wrapping to the far left.
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A screen position as the drawing takes it: one far outside the image (it
// draws nothing there) is kept where the drawing's own sums cannot overflow.
int32_t ScreenPos(int64_t v) {
  // At 2^30 there is still as much room again below the 32-bit limit for adding frame offsets.
  constexpr int64_t kFar = int64_t{1} << 30;
  return static_cast<int32_t>(std::clamp(v, -kFar, kFar));
}

// The body's frame origin lies this far up and left of the tile corner.
constexpr int32_t kBodyOffsetX = 274, kBodyOffsetY = 231;
// The shadow's frame origin relative to the unit's map position.
constexpr int32_t kShadowOffsetX = 285, kShadowOffsetY = 185;
// Bodies sort at y + 11, so even a unit at y = 0 gets 11, one above its shadow.
constexpr int32_t kShadowDepth = 10;
// Fliers over free tiles sort above every unit on the ground.
constexpr int32_t kFlierDepth = 30000;

// Height of the status-71 mark above the body, by shadow kind.
constexpr std::array<int32_t, 5> kStatus71Rise = {-20, -50, -80, -80, -100};

// Statuses whose icons circle the unit, in drawing order, and their banks.
constexpr std::array<int32_t, 4> kCircleStatus = {attr::kStatus72, attr::kStatus73, attr::kStatus69,
                                                 attr::kStatus75};
// Entry i belongs to entry i of kCircleStatus, so the two lists must be changed together. Bank 3
// is left out because Draw uses it for the status-71 mark.
constexpr std::array<int32_t, 4> kCircleBank = {0, 1, 4, 2};
// Phase spacing on the 32-step circle for 1-4 icons.
constexpr std::array<uint32_t, 4> kCircleSpacing = {0, 16, 11, 8};
// Steps 0 to 15 run left to right along the upper half, which is drawn behind the body; steps 16
// to 31 come back along the lower half in front of it.
constexpr std::array<int32_t, 32> kCircleX = {-22, -18, -15, -12, -9, -6, -3, 0,  3,  6,  9,  12, 15, 18, 22, 24,
                                              21,  18,  15,  12,  9,  6,  3,  0, -3, -6, -9, -12, -15, -18, -21, -24};
constexpr std::array<int32_t, 32> kCircleY = {0, 0, -2, -4, -6, -7, -7, -8, -8, -8, -7, -7, -6, -4, -2, 0,
                                              0, 2, 4,  6,  7,  7,  8,  8,  8,  7,  7,  6,  4,  2,  0,  0};

// Positions are divided by the tile size, so an unset size must not reach the callers as 0.
int32_t TileW() { return gSettings.tileWidth > 0 ? gSettings.tileWidth : 48; }
int32_t TileH() { return gSettings.tileHeight > 0 ? gSettings.tileHeight : 48; }

// Record index of the equipped slot / attribute for item equip kinds 1-3.
int32_t EquipIndex(int32_t kind) { return (kind >= 1 && kind <= 3) ? kind - 1 : -1; }

// Camps 1 and 2 stand together against camp 3; a camp with another number opposes nobody.
bool Opposed(int32_t campA, int32_t campB) {
  return ((campA == 1 || campA == 2) && campB == 3) || (campA == 3 && (campB == 1 || campB == 2));
}

}  // namespace

void WriteUnitRecord(const UnitRecord& r, Bytes& out, size_t offset) {
  if (out.size() < offset + UnitRecord::kSize) out.resize(offset + UnitRecord::kSize);
  PutI32(out, offset + uo::kX, r.x);
  PutI32(out, offset + uo::kY, r.y);
  PutU8(out, offset + uo::kFacing, r.facing);
  for (int i = 0; i < 3; ++i) PutU8(out, offset + uo::kEquipped + i, static_cast<uint8_t>(r.equipped[i]));
  PutU8(out, offset + uo::kItemCount, r.itemCount);
  for (int i = 0; i < UnitRecord::kBagSlots; ++i) {
    PutU16(out, offset + uo::kItems + 2 * i, static_cast<uint16_t>(r.items[i]));
  }
  PutU8(out, offset + uo::kAIMode, r.aiMode);
  for (int i = 0; i < UnitRecord::kAIParams; ++i) PutU8(out, offset + uo::kAIParams + i, static_cast<uint8_t>(r.aiParams[i]));
  // The scroll fields are addresses in the running program: never stored.
  PutU32(out, offset + uo::kScrollX, 0);
  // Writing zeros also keeps the record's layout, so the fields after the pointers stay at their
  // offsets.
  PutU32(out, offset + uo::kScrollY, 0);
  PutU8(out, offset + uo::kEnd, r.end);
  PutI32(out, offset + uo::kGroup, r.group);
  PutI32(out, offset + uo::kDropItem, r.dropItem);
  PutI32(out, offset + uo::kDropMoney, r.dropMoney);
  PutU8(out, offset + uo::kEventKind, r.eventKind);
  PutU16(out, offset + uo::kEventNum, static_cast<uint16_t>(r.eventNum));
  r.chr.Save(out, offset + uo::kChar);
}

bool ReadUnitRecord(ByteSpan in, UnitRecord& record, bool withChar) {
  if (in.size() < UnitRecord::kSize) return false;
  LeReader rd{in};
  // Starting from the caller's record keeps what the image does not supply: the scroll pointers
  // and, without withChar, the character data. It also leaves the caller's record untouched when
  // the read fails.
  UnitRecord r = record;
  r.x = rd.I32(uo::kX);
  r.y = rd.I32(uo::kY);
  r.facing = rd.U8(uo::kFacing);
  for (int i = 0; i < 3; ++i) r.equipped[i] = rd.I8(uo::kEquipped + i);
  // A bag never holds more than its 12 slots, whatever a file says.
  r.itemCount = std::min<uint8_t>(rd.U8(uo::kItemCount), UnitRecord::kBagSlots);
  for (int i = 0; i < UnitRecord::kBagSlots; ++i) r.items[i] = rd.I16(uo::kItems + 2 * i);
  r.aiMode = rd.U8(uo::kAIMode);
  for (int i = 0; i < UnitRecord::kAIParams; ++i) r.aiParams[i] = rd.I8(uo::kAIParams + i);
  r.end = rd.U8(uo::kEnd);
  r.group = rd.I32(uo::kGroup);
  r.dropItem = rd.I32(uo::kDropItem);
  r.dropMoney = rd.I32(uo::kDropMoney);
  r.eventKind = rd.U8(uo::kEventKind);
  r.eventNum = rd.I16(uo::kEventNum);
  if (!rd.ok) return false;
  if (withChar) r.chr.Load(in.data() + uo::kChar);
  record = r;
  return true;
}

// --- Construction and set-up ---

clIcon::clIcon() = default;

clIcon::~clIcon() {
  ani_.Free();
  shadow_.Release();
}

bool clIcon::Init(std::shared_ptr<const Bytes> sprite, const UnitRecord& record) {
  rec_ = record;
  rec_.chr.ClearBattleStatus();
  // A null sprite keeps the one already attached, whereas SetSprite with null leaves the unit
  // without one.
  if (sprite != nullptr) SetSprite(std::move(sprite));
  // This has to follow the record's assignment, because the shadow takes its kind and scroll
  // pointers from there.
  SetupShadow();
  rec_.end = 0;
  rec_.facing = 0;
  moving_ = 0;
  // Starting from a random number keeps units under status 70 from all shaking in step.
  jitter_ = static_cast<uint32_t>(Random());
  return true;
}

void clIcon::SetSprite(std::shared_ptr<const Bytes> sprite) {
  ani_.Free();
  if (sprite != nullptr) ani_.Attach(std::move(sprite), false);
}

// The shadow bank follows the base record's shadow kind, limited to the
// banks that exist.
void clIcon::SetupShadow() {
  // The kind picks an element of gShadow, so a kind past the last bank uses the last and a
  // negative one the first.
  const int32_t kind = std::clamp(gBaseData.GetShadowType(rec_.chr.GetData(attr::kBaseId)), 0,
                                  static_cast<int32_t>(gShadow.size()) - 1);
  SpriteRecord sr;
  sr.dst = &gScreen;
  sr.x = 0;
  sr.y = 0;
  sr.depth = kShadowDepth;
  sr.image = gShadow[kind].GetImage();
  sr.randomStart = 1;
  sr.loop = 1;
  sr.frameStep = 1;
  sr.mode = 0;
  sr.soundOn = 0;
  // The shadow is handed the unit's own scroll pointers, so it must be set up again when these
  // change, as Load does.
  sr.cameraX = rec_.scrollX;
  sr.cameraY = rec_.scrollY;
  shadow_.Init(sr);
}

// --- Position and facing ---

void clIcon::SetDir(int32_t d) {
  if (d >= 0 && d <= 3) rec_.facing = static_cast<uint8_t>(d);
}

void clIcon::Move(int32_t dx, int32_t dy) {
  // The larger distance decides the facing and a tie goes to the vertical: (-4, 1) gives 1, (3,
  // -5) gives 2, (5, 5) gives 0. With (0, 0) the facing stays, yet the unit still counts as
  // moving. The 64-bit values keep abs defined for the lowest 32-bit number.
  if (std::abs(static_cast<int64_t>(dx)) > std::abs(static_cast<int64_t>(dy))) {
    rec_.facing = dx < 1 ? 1 : 3;
  } else if (dy > 0) {
    rec_.facing = 0;
  } else if (dy < 0) {
    rec_.facing = 2;
  }
  moving_ = 1;
  rec_.x = Clamp32(int64_t{rec_.x} + dx);
  rec_.y = Clamp32(int64_t{rec_.y} + dy);
}

// --- Record fields ---

void clIcon::SetDropItem(int32_t item) {
  if (item < -1 || item >= ItemData.GetCount()) {
    AddLogLinef(-1, "欲改變的掉落道具超出範圍:%d(Max:%d)", item, ItemData.GetCount());
    return;
  }
  rec_.dropItem = item;
}

void clIcon::SetDropMoney(int32_t money) {
  if (money < 0) {
    AddLogLinef(-1, "欲改變的掉落金錢超出範圍:%d", money);
    return;
  }
  rec_.dropMoney = money;
}

void clIcon::SetAIParam(int32_t i, int32_t value) {
  if (i < 0 || i >= UnitRecord::kAIParams) {
    AddLogLinef(-1, "嘗試設定不正確的AI參數:%d", i);
    return;
  }
  // Parameters are kept as signed bytes, so only -128 to 127 read back unchanged.
  rec_.aiParams[i] = static_cast<int8_t>(value);
}

int8_t clIcon::GetAIParam(int32_t i) const {
  if (i < 0 || i >= UnitRecord::kAIParams) {
    AddLogLinef(-1, "嘗試讀取不正確的AI參數:%d", i);
    return -1;
  }
  return rec_.aiParams[i];
}

int32_t clIcon::GetEquippedSlot(int32_t kind) const {
  if (kind < 0 || kind > 2) return -1;
  return rec_.equipped[kind];
}

// --- Item bag ---

int32_t clIcon::AddItem(int32_t item) {
  if (item < 0 || item >= ItemData.GetCount()) {
    AddLogLinef(-1, "嘗試把不正確的道具編號加在角色身上:%d(0-%d)", item, ItemData.GetCount());
    return -1;
  }
  // A full bag is an ordinary refusal and is not logged, unlike a bad item number.
  if (rec_.itemCount >= UnitRecord::kBagSlots) return -1;
  // New items go at the end, so the slot numbers held in equipped stay right.
  const int32_t slot = rec_.itemCount++;
  rec_.items[slot] = static_cast<int16_t>(item);
  return slot;
}

int32_t clIcon::GetItem(int32_t slot) const {
  if (slot < 0 || slot >= rec_.itemCount) {
    AddLogLinef(-1, "讀取角色道具時不正確的參數:%d(道具數:%d)", slot, rec_.itemCount);
    return -1;
  }
  return rec_.items[slot];
}

int32_t clIcon::FindItem(int32_t item) const {
  for (int32_t i = 0; i < rec_.itemCount; ++i) {
    if (rec_.items[i] == item) return i;
  }
  return -1;
}

bool clIcon::IsEquipped(int32_t slot) const {
  // Unused entries of equipped hold -1, so without this test slot -1 would pass as worn.
  if (GetItem(slot) < 0) return false;
  return std::find(rec_.equipped.begin(), rec_.equipped.end(), slot) != rec_.equipped.end();
}

bool clIcon::Equip(int32_t slot) {
  if (slot < 0 || slot >= rec_.itemCount) {
    AddLogLinef(-1, "裝備時不正確的參數:%d(道具數:%d)", slot, rec_.itemCount);
    return false;
  }
  const int32_t item = rec_.items[slot];
  // Equip kinds 1 to 3 become indexes 0 to 2, used both for equipped and for the attributes
  // counted from kWeapon.
  const int32_t k = EquipIndex(ItemData.GetData(item, itemcmd::kEquipKind));
  if (k < 0) {
    AddLogLinef(-1, "嘗試裝備一件無法裝備的道具:%s", ItemData.GetName(item));
    return false;
  }
  // Equipping a worn slot takes it off. Otherwise the slot replaces the one worn for that kind,
  // whose item stays in the bag.
  if (rec_.equipped[k] == slot) {
    rec_.equipped[k] = -1;
    rec_.chr.SetData(attr::kWeapon + k, -1);
  } else {
    rec_.equipped[k] = static_cast<int8_t>(slot);
    // The record keeps the slot number, the character data the item number; both must change
    // together.
    rec_.chr.SetData(attr::kWeapon + k, item);
  }
  clCharData& c = rec_.chr;
  // The change may have lowered the maximum, so current HP and MP are cut down to it. They are not
  // raised when the maximum grows.
  c.SetData(attr::kHP, std::min(c.GetData(attr::kHP), c.GetData(attr::kMaxHP)));
  c.SetData(attr::kMP, std::min(c.GetData(attr::kMP), c.GetData(attr::kMaxMP)));
  return true;
}

void clIcon::RemoveItem(int32_t slot) {
  if (slot < 0 || slot >= rec_.itemCount) return;
  // Here the toggle takes the item off, so its number does not remain in the character data after
  // it has left the bag.
  if (IsEquipped(slot)) Equip(slot);
  for (int32_t i = slot + 1; i < rec_.itemCount; ++i) {
    // The worn state is read before the shift and the item moved before Equip, which looks up the
    // item in its new slot. With slots 1 and 2 worn and slot 0 removed, the entries go from 1 to 0
    // and from 2 to 1.
    const bool equipped = IsEquipped(i);
    rec_.items[i - 1] = rec_.items[i];
    if (equipped) Equip(i - 1);
  }
  // The count drops last, because IsEquipped and Equip check slots against it during the shift.
  --rec_.itemCount;
}

bool clIcon::CanEquip(int32_t slot) const {
  const int32_t item = GetItem(slot);
  if (item < 0 || item >= ItemData.GetCount()) return false;
  if (ItemData.GetData(item, itemcmd::kEquipKind) == 0) return false;
  // The category is narrowed to a signed byte to match the list it is compared with: 255 would
  // compare as -1.
  const int32_t category = static_cast<int8_t>(ItemData.GetData(item, itemcmd::kCategory));
  for (int8_t kind : gBaseData.GetEquipKind(rec_.chr.GetData(attr::kBaseId))) {
    if (kind == category) return true;
  }
  return false;
}

bool clIcon::CanUseItem(int32_t slot, int32_t moved) const {
  const int32_t item = GetItem(slot);
  if (item < 0 || item >= ItemData.GetCount()) return false;
  if (ItemData.GetData(item, itemcmd::kUseTarget) == 0) return false;
  if (moved == 1 && ItemData.GetData(item, itemcmd::kUseAfterMove) == 0) return false;
  // Something that can be worn may be used only while it is worn; other items work straight from
  // the bag.
  if (ItemData.GetData(item, itemcmd::kEquipKind) != 0 &&
      std::find(rec_.equipped.begin(), rec_.equipped.end(), slot) == rec_.equipped.end()) {
    return false;
  }
  // MP equal to the cost is enough.
  return rec_.chr.GetData(attr::kMP) >= ItemData.GetData(item, itemcmd::kUseMPCost);
}

// --- Skills and ranges ---

int32_t clIcon::CountSkills(int32_t kind) const {
  int32_t n = 0;
  // The learned count comes from data, so it is limited to the skill slots that exist.
  const int32_t learned = std::clamp(rec_.chr.GetData(attr::kSkillCount), 0, clCharData::kMaxSkills);
  for (int32_t i = 0; i < learned; ++i) {
    const bool typeZero = SkillData.GetData(rec_.chr.GetSkill(i), skillcmd::kType) == 0;
    // Kind 1 counts skills of type 0, while a different kind counts all the rest.
    if (typeZero == (kind == 1)) ++n;
  }
  return n;
}

void clIcon::FillCommonRange(RangeData& range) const {
  // Positions are pixels and ranges work in tiles: with 48-pixel tiles, x = 100 is column 2.
  range.startX = rec_.x / TileW();
  range.startY = rec_.y / TileH();
  range.width = field::MapColumns();
  range.height = field::MapRows();
  // These zeros are the fallback: a range method that returns early leaves a reach of nothing but
  // the unit's own tile.
  range.budget = 0;
  range.minimum = 0;
  range.halfWidth = 0;
  range.zoneOfControl = 0;
  range.blockerCount = 0;
  range.excludedCount = 0;
}

void clIcon::GetMoveRange(RangeData& range) const {
  range.mode = 0;
  range.startX = rec_.x / TileW();
  range.startY = rec_.y / TileH();
  range.width = field::MapColumns();
  range.height = field::MapRows();
  range.budget = rec_.chr.GetData(attr::kMovement);
  range.minimum = 0;
  range.lineFlag = 0;
  // A class outside the table gives a cost of 1 for each terrain type, so the search still gets
  // usable costs.
  range.entryCost = gClassData.GetMoveCost(rec_.chr.GetData(attr::kClass));
  // Status 76 lets the unit ignore zones of control.
  range.zoneOfControl = Status(attr::kStatus76) ? 0 : 1;

  // Opponents block; every other unit may be crossed but not stopped on.
  constexpr int32_t kListMax = 127;  // the counts are signed bytes
  int32_t blockers = 0, excluded = 0;
  const int32_t camp = rec_.chr.GetData(attr::kCamp);
  for (int32_t i = 0; i < field::UnitCount(); ++i) {
    const clIcon* other = field::Unit(i);
    // The unit itself must be skipped, or its own tile would be listed as one it may not stop on.
    if (other == this || !other->Present()) continue;
    const int8_t tx = static_cast<int8_t>(other->GetX() / TileW());
    const int8_t ty = static_cast<int8_t>(other->GetY() / TileH());
    if (Opposed(camp, other->GetCharData()->GetData(attr::kCamp))) {
      // Units beyond the 127th are left out of the list, because a count of 128 would turn
      // negative in a signed byte.
      if (blockers < kListMax) {
        range.blockerX[blockers] = tx;
        range.blockerY[blockers] = ty;
        ++blockers;
      }
    } else if (excluded < kListMax) {
      range.excludedX[excluded] = tx;
      range.excludedY[excluded] = ty;
      ++excluded;
    }
  }
  range.blockerCount = static_cast<int8_t>(blockers);
  range.excludedCount = static_cast<int8_t>(excluded);
}

void clIcon::GetAttackRange(RangeData& range) const {
  FillCommonRange(range);
  range.targetKind = 1;
  // Without a weapon the budget of 0 reaches the unit's own tile only.
  range.entryCost.fill(1);
  // The weapon is read from the character data, where Equip puts the item number, and not from the
  // bag.
  const int32_t weapon = rec_.chr.GetData(attr::kWeapon);
  if (weapon < 0) return;
  range.mode = ItemData.GetData(weapon, itemcmd::kAttackAreaKind) == 1 ? 1 : 0;
  range.budget = ItemData.GetData(weapon, itemcmd::kAttackMaxRange);
  range.minimum = ItemData.GetData(weapon, itemcmd::kAttackMinRange);
  range.halfWidth = ItemData.GetData(weapon, itemcmd::kAttackHalfWidth);
}

void clIcon::GetSkillRange(int32_t position, RangeData& range) const {
  FillCommonRange(range);
  range.mode = 0;
  range.targetKind = 0;
  range.entryCost.fill(1);
  const int32_t skill = rec_.chr.GetSkill(position);
  // The caller still gets a filled range here, with budget 0 and target kind 0.
  if (skill < 0) {
    AddLogLine("clIcon::GetSkillRange:嘗試讀取範圍外的特技", -1);
    return;
  }
  if (SkillData.GetData(skill, skillcmd::kHPKind) != 3) {
    range.budget = SkillData.GetData(skill, skillcmd::kMaxRange);
    range.minimum = SkillData.GetData(skill, skillcmd::kMinRange);
    range.halfWidth = SkillData.GetData(skill, skillcmd::kHalfWidth);
    if (SkillData.GetData(skill, skillcmd::kAreaKind) == 1) range.mode = 1;
    // The table's target kind is stored one higher, so kind 0 becomes 1, the value weapon attacks
    // use, and 0 is left for a range without a valid skill.
    range.targetKind = static_cast<uint8_t>(SkillData.GetData(skill, skillcmd::kTargetKind) + 1);
    return;
  }
  // A skill that strikes with the weapon reaches as far as the weapon does.
  const int32_t weapon = rec_.chr.GetData(attr::kWeapon);
  // Without a weapon such a skill keeps budget 0 and target kind 0.
  if (weapon < 0) return;
  range.budget = ItemData.GetData(weapon, itemcmd::kAttackMaxRange);
  range.minimum = ItemData.GetData(weapon, itemcmd::kAttackMinRange);
  range.halfWidth = ItemData.GetData(weapon, itemcmd::kAttackHalfWidth);
  range.mode = ItemData.GetData(weapon, itemcmd::kAttackAreaKind) == 1 ? 1 : 0;
  range.targetKind = 1;
}

void clIcon::GetItemRange(int32_t slot, RangeData& range) const {
  FillCommonRange(range);
  range.mode = 0;
  range.targetKind = 0;
  range.entryCost.fill(1);
  const int32_t item = GetItem(slot);
  if (item < 0) {
    AddLogLine("clIcon::GetItemRange:嘗試讀取範圍外的道具", -1);
    return;
  }
  range.budget = ItemData.GetData(item, itemcmd::kUseMaxRange);
  range.minimum = ItemData.GetData(item, itemcmd::kUseMinRange);
  range.halfWidth = ItemData.GetData(item, itemcmd::kUseHalfWidth);
  if (ItemData.GetData(item, itemcmd::kUseAreaKind) == 1) range.mode = 1;
  // An item's target kind is stored as it is, without the shift used for skills; CanUseItem
  // refuses items where it is 0.
  range.targetKind = static_cast<uint8_t>(ItemData.GetData(item, itemcmd::kUseTarget));
}

// --- Saving and copying ---

void clIcon::Save(Bytes& out, size_t offset) const {
  WriteUnitRecord(rec_, out, offset);
  // The character data is written twice, inside the unit record and again after it. Load takes
  // this second copy.
  rec_.chr.Save(out, offset + UnitRecord::kSize);
}

bool clIcon::Load(ByteSpan image, const int32_t* scrollX, const int32_t* scrollY) {
  if (image.size() < static_cast<size_t>(kSaveSize)) return false;
  // Passing false skips the copy inside the record, since the one behind it is loaded next.
  if (!ReadUnitRecord(image, rec_, false)) return false;
  rec_.chr.Load(image.data() + UnitRecord::kSize);
  rec_.scrollX = scrollX;
  rec_.scrollY = scrollY;
  // The shadow depends on the loaded base id and the new scroll pointers, so both must be in place
  // by now.
  SetupShadow();
  moving_ = 0;
  return true;
}

// Only the record is copied, without battle status; the sprite and the shadow remain this unit's
// own. Copying a unit onto itself still clears its battle status.
void clIcon::CopyFrom(const clIcon& other) {
  if (&other == this) {
    rec_.chr.ClearBattleStatus();
    return;
  }
  rec_ = other.rec_;
  rec_.chr.ClearBattleStatus();
}

void clIcon::CopyRecordFrom(const clIcon& other) {
  // Battle status is kept here, unlike in CopyFrom, so previewed figures include its effects.
  if (&other != this) rec_ = other.rec_;
}

void clIcon::CopyToRecord(UnitRecord& record) const {
  record = rec_;
  record.chr.ClearBattleStatus();
}

// --- Frame operations ---

void clIcon::Update() {
  if (Present()) shadow_.Update();
}

int32_t clIcon::GetDrawDepth() const {
  // Units further down the map get a larger depth and so overlap those above them.
  const int64_t depth = int64_t{rec_.y} + 11;
  if (gClassData.GetData(rec_.chr.GetData(attr::kClass), clClassData::kFlying) == 0) return Clamp32(depth);
  // A flier sorts above the ground units unless it hovers over a column of
  // units that ends with one on the ground.
  const int32_t rows = field::MapRows();
  // The walk goes down the column from the next row. A flier at y = 144 with a flier and then a
  // ground unit below it keeps 155; if the column reaches an empty tile or the map's edge first,
  // it gets 30155.
  for (int32_t row = rec_.y / TileH() + 1; row < rows; ++row) {
    const int32_t below = field::UnitAt(rec_.x, row * TileH());
    if (below < 0) break;
    const clIcon* unit = field::Unit(below);
    if (gClassData.GetData(unit->GetCharData()->GetData(attr::kClass), clClassData::kFlying) == 0) return Clamp32(depth);
  }
  return Clamp32(depth + kFlierDepth);
}

void clIcon::EnterDrawList() {
  if (!Present()) return;
  // Groups 0 to 3 are walking and 4 to 7 standing, one per facing: standing with facing 3 is group
  // 7. The number is kept for PostUpdate, which steps the same group.
  walkGroup_ = (moving_ != 0 ? 0 : 4) + rec_.facing;
  ani_.SetGroup(walkGroup_);
  gEngine.AddDraw(this, GetDrawDepth());
  shadow_.SetX(Clamp32(int64_t{rec_.x} - kShadowOffsetX));
  shadow_.SetY(Clamp32(int64_t{rec_.y} - kShadowOffsetY));
  shadow_.EnterDrawList();
}

void clIcon::PostUpdate() {
  if (!Present()) return;
  // Statuses 70, 71 and 73 freeze the body on its frame, while the shadow below keeps running.
  if (!Status(attr::kStatus70) && !Status(attr::kStatus71) && !Status(attr::kStatus73)) {
    ani_.StepInGroup(walkGroup_, 1);
  }
  // The mark lasts until here, so Move has to be called again for the walking group to be picked
  // next time.
  moving_ = 0;
  shadow_.PostUpdate();
}

void clIcon::DrawStatusIcons(int32_t sx, int32_t sy, bool front) {
  int32_t inForce = 0;
  for (int32_t status : kCircleStatus) inForce += Status(status) ? 1 : 0;
  if (inForce == 0) return;
  // Three statuses in force give spacing 11, so at count 0 the icons stand at steps 0, 11 and 22:
  // two behind the unit and one in front.
  const uint32_t spacing = kCircleSpacing[inForce - 1];
  uint32_t phase = 0;
  for (size_t i = 0; i < kCircleStatus.size(); ++i) {
    if (!Status(kCircleStatus[i])) continue;
    const uint32_t step = (drawCount_ + phase) % 32;
    // The phase advances before the front test, so both passes give an icon the same step and it
    // is drawn in just one of them.
    phase += spacing;
    if ((step >= 16) != front) continue;
    gSts[kCircleBank[i]].DrawFrame(&gScreen, sx + kCircleX[step], sy + kCircleY[step] - 10, -1, EffectParams{}, 0,
                                   true);
  }
}

void clIcon::Draw() {
  if (!Present()) return;
  int32_t sx = ScreenPos(int64_t{rec_.x} + TileW() - kBodyOffsetX - (rec_.scrollX != nullptr ? *rec_.scrollX : 0));
  const int32_t sy = ScreenPos(int64_t{rec_.y} + TileH() - kBodyOffsetY - (rec_.scrollY != nullptr ? *rec_.scrollY : 0));
  // The remainder minus 1 shifts the body by -1, 0 or 1 pixels in turn.
  if (Status(attr::kStatus70)) sx += static_cast<int32_t>(jitter_ % 3) - 1;

  // The far half of the circle goes first, so the body covers it; the near half follows after the
  // body.
  DrawStatusIcons(sx, sy, false);
  if (rec_.end != 0) {
    // A unit that has acted is drawn dimmed.
    EffectParams dim;
    dim[0] = 32768;
    dim[1] = 0;
    ani_.DrawFrame(&gScreen, sx, sy, -1, dim, 3, true);
  } else {
    ani_.DrawFrame(&gScreen, sx, sy, -1, EffectParams{}, 0, true);
  }
  if (Status(attr::kStatus71)) {
    // The kind is limited to the five heights of the table: kind 2 raises the mark by 80 pixels,
    // kind 9 counts as 4 and raises it by 100.
    const int32_t kind = std::clamp(gBaseData.GetShadowType(rec_.chr.GetData(attr::kBaseId)), 0,
                                    static_cast<int32_t>(kStatus71Rise.size()) - 1);
    gSts[3].DrawFrame(&gScreen, sx, sy + kStatus71Rise[kind], -1, EffectParams{}, 0, true);
  }
  DrawStatusIcons(sx, sy, true);
  // Both counters advance after the two icon passes, which must see the same drawCount_. They
  // stand still while the unit is not present.
  ++jitter_;
  ++drawCount_;
}
