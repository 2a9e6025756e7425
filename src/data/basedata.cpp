/*
 * Decodes the fixed-size character records and answers questions about them by record id.
 * ParseBase reads the bytes while the table is filled; the getters then go through Find, and an id
 * without a record gives a neutral value instead of a failure. InitChar builds a character at a
 * level from mean growth, whereas GetLevUpData rolls one level with random growth, so both ways
 * can end in different values for the same level. Lookups find nothing until the table has been
 * filled.
 */
#include "data/basedata.h"

#include <algorithm>
#include <limits>

#include "data/chardata.h"
#include "data/tablefile.h"
#include "engine/log.h"
#include "engine/random.h"

clBaseData gBaseData;

namespace {
// Offsets are bytes within one record. Reading starts at 17, and the last word of ccList ends at
// 95 + 8 = 103, which is kRecordSize; a moved or widened field must keep inside that.
BaseRecord ParseBase(ByteSpan b) {
  LeReader r{b};
  BaseRecord x;
  x.cls = r.U8(17);
  x.type = r.U8(18);
  x.flag = r.U8(19);
  for (int k = 0; k < 4; ++k) x.property[k] = r.I8(20 + k);
  x.strength = r.U16(24);
  x.magic = r.U16(26);
  x.agility = r.U16(28);
  x.stamina = r.U16(30);
  x.move = r.U8(32);
  x.maxHP = r.U16(33);
  x.maxMP = r.U16(35);
  x.levelOffset = r.U8(37);
  for (int k = 0; k < 8; ++k) x.equipKind[k] = r.I8(38 + k);
  for (int k = 0; k < 6; ++k) x.growth[k] = {r.U8(46 + 2 * k), r.U8(47 + 2 * k)};
  x.expBase = r.U16(58);
  x.expPerLevel = r.U16(60);
  for (int k = 0; k < 10; ++k) x.learnLevel[k] = r.U8(62 + k);
  for (int k = 0; k < 10; ++k) x.skill[k] = r.I16(72 + 2 * k);
  x.shadow = r.I8(92);
  x.moveSpeed = r.U8(93);
  x.ccLevel = r.I8(94);
  for (int k = 0; k < 4; ++k) x.ccList[k] = r.I16(95 + 2 * k);
  return x;
}

// Growth per level when a character is built at a level: gain + spread / 2.
int32_t MeanGrowth(const std::array<uint8_t, 2>& g) { return g[0] + g[1] / 2; }
}  // namespace

bool clBaseData::Load() { return LoadNamed(*this, "BaseData.dat", "找不到基本資料檔:%s\\BaseData.dat"); }

bool clBaseData::LoadFrom(ByteSpan file) {
  return FillFixed(file, kRecordSize, "BaseData.dat", "無人物基本資料:%s\\BaseData.dat",
                   [](int32_t, ByteSpan b) { return ParseBase(b); });
}

// A null format makes a miss silent, which GetShadowType uses.
const BaseRecord* clBaseData::Find(int32_t id, const char* format) const {
  const BaseRecord* b = At(id);
  if (!b && format) AddLogLinef(-1, format, id);
  return b;
}

int32_t clBaseData::GetType(int32_t id) const {
  const BaseRecord* b = Find(id, "clBaseData::GetType超出範圍:%d");
  return b ? b->type : 0;
}

int32_t clBaseData::GetClass(int32_t id) const {
  const BaseRecord* b = Find(id, "clBaseData::GetClass超出範圍:%d");
  return b ? b->cls : 0;
}

// The fallback is -1 in every slot, so a caller that skips negative entries sees no properties.
std::array<int8_t, 4> clBaseData::GetProperty(int32_t id) const {
  const BaseRecord* b = Find(id, "clBaseData::GetProperty超出範圍:%d");
  return b ? b->property : std::array<int8_t, 4>{-1, -1, -1, -1};
}

std::array<int8_t, 8> clBaseData::GetEquipKind(int32_t id) const {
  const BaseRecord* b = Find(id, "嘗試讀取超出範圍的基本裝備表:%d");
  return b ? b->equipKind : std::array<int8_t, 8>{-1, -1, -1, -1, -1, -1, -1, -1};
}

int32_t clBaseData::GetShadowType(int32_t id) const {
  const BaseRecord* b = Find(id, nullptr);
  return b ? b->shadow : 0;
}

int32_t clBaseData::GetMoveSpeed(int32_t id) const {
  const BaseRecord* b = Find(id, "clBaseData::GetMoveSpeed超出範圍:%d");
  return b ? b->moveSpeed : 0;
}

int32_t clBaseData::GetCCLv(int32_t id) const {
  const BaseRecord* b = Find(id, "clBaseData::GetCCLv超出範圍:%d");
  return b ? b->ccLevel : 0;
}

std::array<int16_t, 4> clBaseData::GetCCData(int32_t id) const {
  // The message names GetCCLv here too; players' logs have always read so.
  const BaseRecord* b = Find(id, "clBaseData::GetCCLv超出範圍:%d");
  return b ? b->ccList : std::array<int16_t, 4>{-1, -1, -1, -1};
}

// Linear in the level: base 100 and 20 per level give 100 + 20 * 4 = 180 at level 5. The level is
// widened before 1 is taken off, so even the lowest 32-bit level cannot overflow.
int32_t clBaseData::GetExp(int32_t id, int32_t level) const {
  const BaseRecord* b = Find(id, "clBaseData::GetExp超出範圍:%d");
  if (!b) return 0;
  return static_cast<int32_t>(b->expBase + static_cast<int64_t>(b->expPerLevel) * (static_cast<int64_t>(level) - 1));
}

// An unknown id leaves rec untouched. The order of the pointers must match the Growth enum,
// because k indexes both.
void clBaseData::GetLevUpData(int32_t id, LevUpRecord& rec) const {
  const BaseRecord* b = Find(id, "clBaseData::GetLevUpData超出範圍:%d");
  if (!b) return;
  int32_t* gains[6] = {&rec.hp, &rec.mp, &rec.strength, &rec.magic, &rec.agility, &rec.stamina};
  for (int k = 0; k < 6; ++k) {
    const uint8_t gain = b->growth[k][0], spread = b->growth[k][1];
    *gains[k] = gain;
    // The test avoids a remainder by zero. The spread itself is not reached: gain 2 with spread 4
    // adds at most 2 + 3 = 5.
    if (spread > 0) *gains[k] += Random() % spread;
  }
  // A damaged save can hold any level: the next level stays within 32 bits.
  rec.level = static_cast<int32_t>(std::min<int64_t>(int64_t{rec.level} + 1, std::numeric_limits<int32_t>::max()));
  // rec.level is already the new level here. When several entries match it, the last one wins,
  // because the record holds a single skill.
  rec.skill = -1;
  for (int k = 0; k < 10; ++k)
    if (b->learnLevel[k] == rec.level) rec.skill = b->skill[k];
}

// Setting the count to 0 first makes AddSkill fill the list from its start again. The level comes
// from ch, so it must be set before the call.
void clBaseData::GetSkill(int32_t id, clCharData& ch) const {
  const BaseRecord* b = Find(id, "clBaseData::GetSkill超出範圍:%d");
  if (!b) return;
  ch.SetData(attr::kSkillCount, 0);
  const int32_t level = ch.GetData(attr::kLevel);
  for (int k = 0; k < 10; ++k)
    if (b->learnLevel[k] < level && static_cast<uint16_t>(b->skill[k]) != 0xFFFF) ch.AddSkill(b->skill[k]);
}

// Appends to the list as it stands. AddSkill accepts duplicates, so a second call for the same
// level adds the same skills again.
void clBaseData::AddSkillsAtLevel(int32_t id, int32_t level, clCharData& ch) const {
  const BaseRecord* b = Find(id, "clBaseData::GetSkill超出範圍:%d");
  if (!b) return;
  for (int k = 0; k < 10; ++k)
    if (b->learnLevel[k] == level && static_cast<uint16_t>(b->skill[k]) != 0xFFFF) ch.AddSkill(b->skill[k]);
}

// The three checks come before the first write, so a failed call leaves ch unchanged. Equipment
// and the skill count are not set here, which is why ch must come from a Reset.
bool clBaseData::InitChar(int32_t id, int32_t level, clCharData* ch) const {
  const BaseRecord* rec = At(id);
  if (!rec) {
    AddLogLinef(-1, "嘗試讀取範圍外的人物基本資料:%d(0-%d)", id, count_);
    return false;
  }
  if (level < 1 || level > 99) {
    AddLogLinef(-1, "錯誤人物基本資料等級參數:%d(1-99)", level);
    return false;
  }
  if (!ch) {
    AddLogLine("計算人物屬性時,空的屬性參數", -1);
    return false;
  }
  const BaseRecord& b = *rec;
  ch->SetData(attr::kBaseId, id);
  ch->SetData(attr::kPersonId, id);
  ch->SetData(attr::kClass, b.cls);
  ch->SetData(attr::kType, b.type);
  ch->SetData(attr::kLevel, level);
  ch->SetData(attr::kLevelOffset, b.levelOffset);
  ch->SetData(attr::kExp, 0);
  ch->SetData(attr::kBaseMove, b.move);
  ch->SetData(attr::kBaseFlag, b.flag != 0 ? 1 : 0);

  // Level 1 has no growth. Strength 10 with growth (2, 3) has a mean of 2 + 1 = 3, so level 5
  // gives 10 + 3 * 4 = 22.
  const int32_t L = level - 1;
  ch->SetData(attr::kStrength, b.strength + MeanGrowth(b.growth[kGrowStrength]) * L);
  ch->SetData(attr::kMagic, b.magic + MeanGrowth(b.growth[kGrowMagic]) * L);
  ch->SetData(attr::kAgility, b.agility + MeanGrowth(b.growth[kGrowAgility]) * L);
  ch->SetData(attr::kStamina, b.stamina + MeanGrowth(b.growth[kGrowStamina]) * L);
  int32_t maxHP = b.maxHP + MeanGrowth(b.growth[kGrowHP]) * L;
  if (maxHP == 1) maxHP = 60000;  // exactly 1 marks a character of fixed, huge HP
  ch->SetData(attr::kBaseMaxHP, maxHP);
  // kMaxHP is computed from kBaseMaxHP, so the base must be stored first; the same holds for MP
  // below.
  ch->SetData(attr::kHP, ch->GetData(attr::kMaxHP));
  ch->SetData(attr::kBaseMaxMP, b.maxMP + MeanGrowth(b.growth[kGrowMP]) * L);
  ch->SetData(attr::kMP, ch->GetData(attr::kMaxMP));

  // The level itself counts here, unlike in GetSkill, so a new character also knows what its
  // current level teaches.
  for (int k = 0; k < 10; ++k)
    if (level >= b.learnLevel[k] && b.skill[k] >= 0) ch->AddSkill(b.skill[k]);

  // Only the innate slots are emptied and refilled; the gained slots 4-5 stay as they are.
  ch->ClearStates();
  for (int8_t p : b.property)
    if (p >= 0) ch->AddState(p);
  return true;
}
