/*
 * Holds a character's attributes and derives battle values from them. Writes pass through SetData,
 * which encodes stored numbers and drops the others; reads pass through GetData, which decodes
 * stored numbers and sends the rest to Compute. Compute combines stored values with the item,
 * property and class tables at the moment of the read, so a change of equipment or status takes
 * effect without any update call. Save and Load move the encoded words together with their key,
 * since one is unreadable without the other. AddSkill and AddState check ids against their tables,
 * so those must be filled beforehand.
 */
#include "data/chardata.h"

#include <algorithm>
#include <cstring>

#include "data/classdata.h"
#include "data/itemdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/random.h"

namespace {
// Decides for SetData, GetData, Save and Load alike what is stored. A further stored number also
// needs its own place in ImageOffset: 43 would fall on 68 + 34 * 4 = 204, where the skills begin.
bool IsStored(int32_t no) { return (no >= 0 && no <= attr::kSkillCount) || no == attr::kBaseFlag || no == attr::kLeader; }

// Start values stored by Reset; every stored number not listed starts at 0.
struct StartValue {
  int32_t no;
  int32_t value;
};
// Reset applies these after its zero pass, so they replace the zeros.
constexpr StartValue kStartValues[] = {
    {attr::kPersonId, -1}, {attr::kBaseId, -1}, {attr::kLevel, 1},      {attr::kHP, 1},
    {attr::kBaseMaxHP, 1}, {attr::kWeapon, -1}, {attr::kArmour, -1},   {attr::kAccessory, -1},
    {attr::kLeader, -1},
};

// Byte offset of a stored attribute in the 272-byte image.
size_t ImageOffset(int32_t no) {
  // The image does not follow the numbering: 79 and 80 sit between 2 and 3, and the property slots
  // between 8 and 9. For example kHP, number 17, lies at 68 + 8 * 4 = 100. Changing any offset
  // makes existing images unreadable.
  if (no <= 2) return static_cast<size_t>(no) * 4;
  if (no == attr::kBaseFlag) return 12;
  if (no == attr::kLeader) return 16;
  if (no <= 8) return 20 + static_cast<size_t>(no - 3) * 4;
  return 68 + static_cast<size_t>(no - 9) * 4;
}
// The blocks join without gaps: six slots fill 44-67, sixteen skills fill 204-267, and the key
// ends the image at 272.
constexpr size_t kStatesOffset = 44;
constexpr size_t kSkillsOffset = 204;
constexpr size_t kKeyOffset = 268;

// Results are 32-bit: a sum or a quotient past the range wraps around.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(v); }

// value * num / den, truncating toward zero: the product is exact in 64 bits,
// only the quotient wraps to 32 bits.
int32_t Scale(int32_t value, int32_t num, int32_t den) {
  // den must not be 0. Scale(7, 3, 4) is 21 / 4 = 5 and Scale(-7, 3, 4) is -5.
  return Wrap(static_cast<int64_t>(value) * num / den);
}

// Rows of the resistance and status tables; -1 = none.
struct ResistRow {
  int32_t status;  // status in force gives 100
  int32_t classField;
  int32_t equipCode;
  int32_t flagCode;
};
// Indexed by attribute number minus kResist60, so the rows must stay in the order 60-68. The first
// column holds attribute numbers of statuses, the third equipment effect codes and the fourth
// property flag codes.
constexpr ResistRow kResist[9] = {
    {69, clClassData::kResist69, 18, 2},       {70, clClassData::kResist70, 19, 3},
    {71, clClassData::kResist71, 23, 4},       {72, clClassData::kResist72, 25, 6},
    {73, clClassData::kResist73, 24, 5},       {74, clClassData::kResist74, 20, -1},
    {75, clClassData::kResist75, 21, -1},      {-1, clClassData::kResistSpecial, 22, -1},
    {-1, clClassData::kResistDrain, -1, 7},
};
struct StatusRow {
  int32_t counter;
  int32_t equipCode;
  int32_t flagCode;
};
// Indexed by status number minus kStatus69. The counters are listed because they are not
// consecutive: those of 77 and 78 are attributes 37 and 38, after the boosts.
constexpr StatusRow kStatus[10] = {
    {attr::kCounter69, 1, -1},  {attr::kCounter70, 2, -1}, {attr::kCounter71, 26, -1},
    {attr::kCounter72, -1, -1}, {attr::kCounter73, -1, -1}, {attr::kCounter74, 3, -1},
    {attr::kCounter75, 4, -1},  {attr::kCounter76, 5, -1}, {attr::kCounter77, 6, 0},
    {attr::kCounter78, 7, 1},
};
}  // namespace

clCharData::clCharData() { Reset(); }

// The key must be drawn before the first SetData, because words encoded with an older key would
// decode to other values. Old skill words may remain: the count of 0 hides them from GetSkill.
void clCharData::Reset() {
  key_ = static_cast<uint32_t>(Random());
  for (int32_t no = 0; no < attr::kCount; ++no)
    if (IsStored(no)) SetData(no, 0);
  for (const StartValue& s : kStartValues) SetData(s.no, s.value);
  states_.fill(-1);
}

void clCharData::SetData(int32_t no, int32_t value) {
  if (!IsStored(no)) return;
  // Exclusive-or undoes itself, so Stored gets back the exact value, negative ones included: 5
  // under key 0xF0 is held as 0xF5.
  held_[static_cast<size_t>(no)] = static_cast<uint32_t>(value) ^ key_;
}

int32_t clCharData::GetData(int32_t no) const {
  if (no < 0 || no >= attr::kCount) return 0;
  if (IsStored(no)) return Stored(no);
  return Compute(no);
}

// The unsigned addition wraps instead of overflowing. Nothing is clamped, so HP raised this way
// can pass its maximum; SubHP with a negative amount cannot.
int32_t clCharData::AddData(int32_t no, int32_t delta) {
  const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(GetData(no)) + static_cast<uint32_t>(delta));
  SetData(no, sum);
  return sum;
}

// Relies on the battle-only attributes being numbered without a gap from kAttackBuff to
// kCounter78.
void clCharData::ClearBattleStatus() {
  for (int32_t no = attr::kAttackBuff; no <= attr::kCounter78; ++no) SetData(no, 0);
}

void clCharData::Copy(const clCharData* other) {
  if (other && other != this) *this = *other;
}

// Bytes are written lowest first whatever the machine's own order. Stored attributes go out still
// encoded, while property slots and skills go out plain. The caller must provide 272 writable
// bytes.
void clCharData::Save(uint8_t* out) const {
  auto put = [out](size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[off + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  for (int32_t no = 0; no < attr::kCount; ++no)
    if (IsStored(no)) put(ImageOffset(no), held_[static_cast<size_t>(no)]);
  for (int i = 0; i < kStateSlots; ++i) put(kStatesOffset + 4 * i, static_cast<uint32_t>(states_[i]));
  for (int i = 0; i < kMaxSkills; ++i) put(kSkillsOffset + 4 * i, static_cast<uint32_t>(skills_[i]));
  put(kKeyOffset, key_);
}

// The pointer is taken after the resize, which may move the buffer.
void clCharData::Save(Bytes& out, size_t offset) const {
  if (out.size() < offset + kSaveSize) out.resize(offset + kSaveSize);
  Save(out.data() + offset);
}

// The words go straight into held_, since SetData would encode them a second time with the old
// key. Values are not checked, so a loaded record can hold any number; the skill methods clamp the
// count for this reason.
void clCharData::Load(const uint8_t* in) {
  LeReader r{ByteSpan(in, kSaveSize)};
  for (int32_t no = 0; no < attr::kCount; ++no)
    if (IsStored(no)) held_[static_cast<size_t>(no)] = r.U32(ImageOffset(no));
  for (int i = 0; i < kStateSlots; ++i) states_[i] = r.I32(kStatesOffset + 4 * i);
  for (int i = 0; i < kMaxSkills; ++i) skills_[i] = r.I32(kSkillsOffset + 4 * i);
  key_ = r.U32(kKeyOffset);
}

bool clCharData::Load(ByteSpan in) {
  // A longer span is accepted, and only its first 272 bytes are read.
  if (in.size() < kSaveSize) return false;
  Load(in.data());
  return true;
}

// ---- skills

namespace {
// The learned-skill count as an index into the 16-entry list.
int32_t ClampSkillCount(int32_t n) { return std::clamp(n, 0, clCharData::kMaxSkills); }
}  // namespace

// Clamping keeps the index inside the list even when a loaded count is, say, -3 or 500. Fails when
// 16 skills are held or the id is not in the skill table; a skill already known is added again.
bool clCharData::AddSkill(int32_t skillId) {
  const int32_t n = ClampSkillCount(Stored(attr::kSkillCount));
  if (n >= kMaxSkills) return false;
  if (skillId < 0 || skillId >= SkillData.GetCount()) return false;
  skills_[static_cast<size_t>(n)] = skillId;
  SetData(attr::kSkillCount, n + 1);
  return true;
}

int32_t clCharData::GetSkill(int32_t pos) const {
  if (pos < 0 || pos >= ClampSkillCount(Stored(attr::kSkillCount))) return -1;
  return skills_[static_cast<size_t>(pos)];
}

// pos is a place in the learned list, not a skill id. Nothing is paid here, only checked.
bool clCharData::CanUseSkill(int32_t pos, int32_t moved) const {
  const int32_t id = GetSkill(pos);
  if (id < 0) return false;
  const int32_t cost = SkillData.GetData(id, skillcmd::kCost);
  if (SkillData.GetData(id, skillcmd::kCostKind) != 0) {
    // MP may be spent down to 0, but HP must stay above it: a cost of 10 passes with 10 MP and
    // fails with 10 HP.
    if (GetData(attr::kMP) < cost) return false;
  } else {
    if (GetData(attr::kHP) <= cost) return false;
  }
  if (moved == 1 && SkillData.GetData(id, skillcmd::kAfterMove) == 0) return false;
  // The blocking status is a computed one, so equipment can block skills as well as a running
  // counter.
  const int32_t blocker = SkillData.GetData(id, skillcmd::kType) == 0 ? attr::kStatus74 : attr::kStatus75;
  return GetData(blocker) == 0;
}

// ---- HP and MP

namespace {
// The 64-bit difference cannot overflow. Healing 50 at 30 of 60 gives 80, cut to 60. A value
// already above the maximum comes down to it even when amount is 0.
int32_t SubClamped(int32_t value, int32_t amount, int32_t maximum) {
  const int64_t v = static_cast<int64_t>(value) - amount;
  if (v < 0) return 0;
  if (v > maximum) return maximum;
  return static_cast<int32_t>(v);
}
}  // namespace

// The limit is kMaxHP, with equipment and properties counted, not the stored base.
void clCharData::SubHP(int32_t amount) { SetData(attr::kHP, SubClamped(GetData(attr::kHP), amount, GetData(attr::kMaxHP))); }
void clCharData::SubMP(int32_t amount) { SetData(attr::kMP, SubClamped(GetData(attr::kMP), amount, GetData(attr::kMaxMP))); }

// ---- property slots

bool clCharData::AddStateIn(int32_t propertyId, int first, int last) {
  // Duplicates are looked for in all six slots although only first to last may be filled, so a
  // property held as innate cannot be gained again.
  if (propertyId < 0 || propertyId >= gProperty.GetCount()) return false;
  for (int32_t s : states_)
    if (s == propertyId) return false;
  for (int i = first; i <= last; ++i) {
    if (states_[i] < 0) {
      states_[i] = propertyId;
      return true;
    }
  }
  return false;
}

bool clCharData::AddState(int32_t propertyId) { return AddStateIn(propertyId, 0, kInnateSlots - 1); }
bool clCharData::AddExtraState(int32_t propertyId) { return AddStateIn(propertyId, kInnateSlots, kStateSlots - 1); }

void clCharData::ClearStates() {
  for (int i = 0; i < kInnateSlots; ++i) states_[i] = -1;
}

// Innate and gained slots count alike.
bool clCharData::HasStateFlag(int32_t code) const {
  for (int32_t s : states_) {
    if (s < 0) continue;
    for (int8_t f : gProperty.GetFlag(s))
      if (f == code) return true;
  }
  return false;
}

// ---- computed attributes

namespace {
// The equipped items (weapon, armour, accessory), -1 skipped.
struct Equipped {
  // Only the first n ids are valid; the rest stay 0, which is an item number too.
  std::array<int32_t, 3> id{};
  int n = 0;
};
}  // namespace

// Calls itself for factors and statuses. This ends because those cases read only stored values and
// tables; a new case must not lead back to its caller.
int32_t clCharData::Compute(int32_t no) const {
  Equipped items;
  // Needs the three equipment attributes to be numbered in a row.
  for (int32_t slot = attr::kWeapon; slot <= attr::kAccessory; ++slot) {
    const int32_t id = Stored(slot);
    if (id != -1) items.id[items.n++] = id;
  }
  auto itemSum = [&](int32_t cmd) {
    int32_t sum = 0;
    for (int i = 0; i < items.n; ++i) sum += ItemData.GetData(items.id[i], cmd);
    return sum;
  };
  auto anyEffect = [&](int32_t code) {
    for (int i = 0; i < items.n; ++i)
      for (int e = 0; e < 3; ++e)
        if (ItemData.GetData(items.id[i], itemcmd::kEquipEffect, e) == code) return true;
    return false;
  };
  // Applies every effect code of every item in order through f(code).
  auto eachEffect = [&](auto&& f) {
    for (int i = 0; i < items.n; ++i)
      for (int e = 0; e < 3; ++e) f(ItemData.GetData(items.id[i], itemcmd::kEquipEffect, e));
  };
  auto eachProperty = [&](auto&& f) {
    for (int32_t s : states_)
      if (s >= 0) f(s);
  };
  // v scaled by every item's percent change and every property's factor, in turn.
  auto percentChain = [&](int32_t v, int32_t itemCmd, int32_t field) {
    // Items hold a change, where 0 is neutral, and properties a whole factor, where 100 is
    // neutral. Each step truncates, so order matters: 55 with an item of +10 gives 60, then a
    // property of 90 gives 54.
    for (int i = 0; i < items.n; ++i) v = Scale(v, 100 + ItemData.GetData(items.id[i], itemCmd), 100);
    eachProperty([&](int32_t s) { v = Scale(v, gProperty.GetData(s, field), 100); });
    return v;
  };
  // Each value is quartered before it is added, so two properties of 7 give 1 + 1 = 2, not 14 / 4
  // = 3.
  auto propertyQuarter = [&]() {
    int32_t sum = 0;
    eachProperty([&](int32_t s) { sum += gProperty.GetData(s, clProperty::kHitEvasion) / 4; });
    return sum;
  };
  const int32_t cls = Stored(attr::kClass);

  switch (no) {
    // The clamp comes last, so raises do not pile up: code 9 gives 125 and a raising buff 150,
    // which is cut to 120. With the boost the start and the ceiling are both 150, so only lowering
    // effects show.
    case attr::kAttackFactor: {
      const bool boost = Stored(attr::kAttackBoost) != 0;
      int32_t v = boost ? 150 : 100;
      eachEffect([&](int32_t c) {
        if (c == 9) v = Scale(v, 5, 4);
        else if (c == 14) v = Scale(v, 3, 4);
      });
      const int32_t buff = Stored(attr::kAttackBuff);
      if (buff > 0) v = Scale(v, 12, 10);
      else if (buff < 0) v = Scale(v, 8, 10);
      return std::clamp(v, 50, boost ? 150 : 120);
    }
    // Same scheme as the attack factor with a ceiling of 130, which a raising buff alone already
    // reaches.
    case attr::kDefenceFactor: {
      const bool boost = Stored(attr::kDefenceBoost) != 0;
      int32_t v = boost ? 150 : 100;
      eachEffect([&](int32_t c) {
        if (c == 11) v = Scale(v, 5, 4);
        else if (c == 16) v = Scale(v, 3, 4);
      });
      const int32_t buff = Stored(attr::kDefenceBuff);
      if (buff > 0) v = Scale(v, 13, 10);
      else if (buff < 0) v = Scale(v, 8, 10);
      return std::clamp(v, 50, boost ? 150 : 130);
    }
    // The boost starts at 100 but the ceiling is 60, so it absorbs the first 40 points of
    // lowering: one loss of 30 leaves 70, still 60, and a second leaves 40.
    case attr::kHitBonus: {
      const bool boost = Stored(attr::kHitBoost) != 0;
      int32_t v = boost ? 100 : 0;
      eachEffect([&](int32_t c) {
        if (c == 12) v += 30;
        else if (c == 17) v -= 30;
      });
      const int32_t buff = Stored(attr::kHitBuff);
      if (buff > 0) v += 30;
      else if (buff < 0) v -= 30;
      return std::clamp(v, -30, boost ? 60 : 30);
    }
    case attr::kMagicFactor: {
      int32_t v = 100;
      eachEffect([&](int32_t c) {
        if (c == 10) v = Scale(v, 14, 10);
        else if (c == 15) v = Scale(v, 3, 4);
      });
      const int32_t buff = Stored(attr::kMagicBuff);
      if (buff > 0) v = Scale(v, 13, 10);
      else if (buff < 0) v = Scale(v, 3, 4);
      return std::clamp(v, 50, 140);
    }
    // Effects cancel before the clamp: codes 8 and 13 together give 0, while two of code 8 give 6,
    // cut to 3.
    case attr::kMoveBonus: {
      int32_t v = 0;
      eachEffect([&](int32_t c) {
        if (c == 8) v += 3;
        else if (c == 13) v -= 3;
      });
      const int32_t buff = Stored(attr::kMoveBuff);
      if (buff > 0) v += 3;
      else if (buff < 0) v -= 3;
      return std::clamp(v, -3, 3);
    }
    // Strength 100 without equipment or properties, leader near and status 72 in force: 110, then
    // 99. A raising buff makes the factor 120, and 99 * 120 / 100 gives 118.
    case attr::kAttackPower: {
      int32_t v = percentChain(Stored(attr::kStrength), itemcmd::kAttack, clProperty::kAttack);
      if (Stored(attr::kLeaderNear) != 0) v = Scale(v, 11, 10);
      if (Stored(attr::kFoeFlag10Near) != 0) v = Scale(v, 9, 10);
      if (Compute(attr::kStatus72) != 0) v = Scale(v, 9, 10);
      return Scale(Compute(attr::kAttackFactor), v, 100);
    }
    // Stamina is halved first and loses its odd point: 45 starts as 22. A near leader does not
    // help here.
    case attr::kDefencePower: {
      int32_t v = percentChain(Stored(attr::kStamina) / 2, itemcmd::kDefence, clProperty::kDefence);
      if (Stored(attr::kFoeFlag10Near) != 0) v = Scale(v, 9, 10);
      if (Compute(attr::kStatus72) != 0) v = Scale(v, 9, 10);
      return Scale(Compute(attr::kDefenceFactor), v, 100);
    }
    // Only agility is quartered; the hit bonus counts in full. Agility 42 with a bonus of 30 gives
    // 10 + 30 = 40. The result is not clamped and can be negative.
    case attr::kHitRate: {
      int64_t v = int64_t{Stored(attr::kAgility) / 4} + Compute(attr::kHitBonus) + itemSum(itemcmd::kHit) + propertyQuarter();
      if (Stored(attr::kLeaderNear) != 0) v += 10;
      if (Stored(attr::kFoeFlag11Near) != 0) v -= 20;
      return Wrap(v);
    }
    case attr::kDoubleRate: return itemSum(itemcmd::kDoubleRate);
    case attr::kCriticalRate: return gClassData.GetData(cls, clClassData::kCritical) + itemSum(itemcmd::kCriticalRate);
    // The hit bonus goes in before the division, unlike in the hit rate: agility 42 with a bonus
    // of 30 gives 72 / 4 = 18.
    case attr::kEvasion: {
      int64_t v = int64_t{Wrap(int64_t{Stored(attr::kAgility)} + Compute(attr::kHitBonus)) / 4} + itemSum(itemcmd::kEvasion) +
                  propertyQuarter();
      if (Stored(attr::kLeaderNear) != 0) v += 10;
      if (Stored(attr::kFoeFlag11Near) != 0) v -= 15;
      return Wrap(v);
    }
    case attr::kMagicPower: {
      int32_t v = percentChain(Stored(attr::kMagic), itemcmd::kMagic, clProperty::kMagic);
      if (Stored(attr::kLeaderNear) != 0) v = Scale(v, 11, 10);
      return Scale(Compute(attr::kMagicFactor), v, 100);
    }
    // The limits apply to the total, so a loss beyond the base leaves 0 and not a negative reach.
    case attr::kMovement: {
      int64_t v = int64_t{Stored(attr::kBaseMove)} + itemSum(itemcmd::kMove) + Compute(attr::kMoveBonus);
      eachProperty([&](int32_t s) { v += gProperty.GetData(s, clProperty::kMove); });
      return std::clamp(Wrap(v), 0, 16);
    }
    case attr::kMaxHP: return percentChain(Stored(attr::kBaseMaxHP), itemcmd::kMaxHP, clProperty::kMaxHP);
    case attr::kMaxMP: return percentChain(Stored(attr::kBaseMaxMP), itemcmd::kMaxMP, clProperty::kMaxMP);
    case attr::kReduceType0:
      return std::max(0, gClassData.GetData(cls, clClassData::kReduceType0) + itemSum(itemcmd::kReduceType0));
    case attr::kReduceType1: return gClassData.GetData(cls, clClassData::kReduceType1) + itemSum(itemcmd::kReduceType1);
    case attr::kDamageTaken: return HasStateFlag(12) ? 80 : 100;
    default: break;
  }
  if (no >= attr::kResist60 && no <= attr::kResistDrain) {
    const ResistRow& r = kResist[no - attr::kResist60];
    // A status already in force gives full resistance to itself. The class value counts only when
    // neither this nor equipment or a property flag grants 100.
    if (r.status >= 0 && Compute(r.status) != 0) return 100;
    const int32_t v = gClassData.GetData(cls, r.classField);
    if (r.equipCode >= 0 && anyEffect(r.equipCode)) return 100;
    if (r.flagCode >= 0 && HasStateFlag(r.flagCode)) return 100;
    return v;
  }
  if (no >= attr::kStatus69 && no <= attr::kStatus78) {
    const StatusRow& r = kStatus[no - attr::kStatus69];
    // Any non-zero counter puts the status in force, whatever its sign. Equipment and property
    // flags keep it in force without a counter.
    if (Stored(r.counter) != 0) return 1;
    if (r.equipCode >= 0 && anyEffect(r.equipCode)) return 1;
    if (r.flagCode >= 0) return HasStateFlag(r.flagCode) ? 1 : 0;
    return 0;
  }
  return 0;
}
