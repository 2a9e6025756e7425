// Results of skills and items on one target: the same rolled record as an
// attack, with values, hit chance and effects from the skill or item table.
#include "battle/rules_internal.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

using rules::Clamp32;
using rules::MulDiv;

// A resistance of 30 turns a table chance of 50 into 70 * 50 / 100 = 35, and one of 100 leaves no
// chance at all.
int32_t Resisted(const clCharData& t, int32_t resistance, int32_t p) {
  return MulDiv(100 - int64_t{t.GetData(resistance)}, p, 100);
}

// Variation of a skill value: up to a tenth off (toward zero for a heal).
int32_t Vary(int32_t v) {
  // For 57, r is 5 and the roll takes off 0 to 4, giving 53 to 57; for -57 the result lies between
  // -57 and -53. Values between -9 and 9 make r zero, so they come back unchanged and draw no
  // random number, which also keeps the modulo from dividing by zero.
  const int32_t r = v / 10;
  if (r > 0) return v - Random() % r;
  if (r < 0) return v + Random() % -r;
  return v;
}

}  // namespace

// Fills r for skill used by unit a on unit t. The support bonuses of both units are refreshed
// before any attribute is read, and r is reset before the index checks, so a bad unit or skill
// number is logged and leaves only the reset record. Raw values must exist before ClampHits can
// fit them to the target's maximum and current HP or MP.
void clScene::CalcSkillDamage(int32_t skill, int32_t a, int32_t t, AttackResultRecord& r) {
  SetSupportBonus(a);
  SetSupportBonus(t);
  rules::ResetResult(r, t);
  const clCharData* ca = rules::CharOf(*this, a);
  const clCharData* ct = rules::CharOf(*this, t);
  if (ca == nullptr || ct == nullptr) {
    AddLogLinef(-1, "欲計算特技傷害的角色編號超出範圍: %d %d(Max:%d)", a, t, GetIconCount());
    return;
  }
  if (skill < 0 || skill >= SkillData.GetCount()) {
    AddLogLinef(-1, "欲計算特技傷害的特技編號超出範圍: %d", skill);
    return;
  }
  auto cmd = [&](int32_t c, int32_t entry = 0) { return SkillData.GetData(skill, c, entry); };

  r.drain = cmd(skillcmd::kDrain);
  const int32_t type = cmd(skillcmd::kType);
  const int32_t hpKind = cmd(skillcmd::kHPKind);
  const int32_t hpValue = cmd(skillcmd::kHPPower);
  // For kind 3 the power entry is a number of hits, not a percentage.
  if (hpKind == 3) {
    r.hits = hpValue;
    if (r.hits > kMaxHits) {
      AddLogLinef(-1, "多段攻擊超出5次: %d", hpValue);
      r.hits = kMaxHits;
    }
    // At least one hit, so that hit 0 (which carries the cost) is played.
    if (r.hits < 1) r.hits = 1;
  }

  // The raw hpValue is passed, not r.hits, because CalcMultiHitDamage applies the same cap itself.
  // With a count of 0 its loop writes nothing and hit 0 keeps its reset values.
  CalcMultiHitDamage(a, t, hpKind, hpValue, type, r.rawHP);
  ClampHits(ct->GetData(attr::kMaxHP), ct->GetData(attr::kHP), r.rawHP, r.clampedHP);
  CalcMultiHitDamage(a, t, cmd(skillcmd::kMPKind), cmd(skillcmd::kMPValue), type, r.rawMP);
  ClampHits(ct->GetData(attr::kMaxMP), ct->GetData(attr::kMP), r.rawMP, r.clampedMP);

  const int32_t hit = rules::HitChance(*this, a, t);
  r.hitChance = hit;
  // Multi-hit skills keep the plain attack's hit chance. Others start from the table's chance, and
  // a type other than 0 also loses what the attack lacks to 100: table 90 with an attack chance of
  // 80 gives 90 + 80 - 100 = 70. Type 0 ignores the attack chance.
  if (hpKind != 3) {
    int64_t h = cmd(skillcmd::kHitChance);
    if (type != 0) h += int64_t{hit} - 100;
    r.hitChance = static_cast<int32_t>(std::clamp<int64_t>(h, 0, 100));
  }

  for (int32_t k = 0; k < kEffectSlots; ++k) {
    const int32_t code = cmd(skillcmd::kEffect, k);
    const int32_t p = cmd(skillcmd::kEffectChance, k);
    auto status = [&](int32_t no) { return ct->GetData(no) != 0; };
    auto v = [&](int32_t no) { return ct->GetData(no); };
    int32_t chance = p;
    switch (code) {
      case 1: case 2: case 3: case 4: chance = Resisted(*ct, attr::kResistDrain, p); break;
      // Code 5 is no effect to apply but the chance of the special outcome, so the slot is emptied
      // with -1. The critical chance gives way first and normal takes the rest: critical 30 with p
      // 80 becomes critical 20, normal 0. The target's special resistance is not applied here; for
      // single hits it lowers the value in out[0][2] instead.
      case 5:
        r.effectCode[k] = -1;
        r.effectChance[k] = 0;
        r.specialChance = p;
        if (int64_t{r.criticalChance} + p > 100) r.criticalChance = 100 - p;
        r.normalChance = Clamp32(std::max<int64_t>(0, int64_t{100} - r.criticalChance - p));
        continue;
      // Code 32 sets the critical chance in the same manner: special 20 and p 30 leave 50 for
      // normal.
      case 32:
        r.effectCode[k] = -1;
        r.effectChance[k] = 0;
        r.criticalChance = p;
        r.normalChance = Clamp32(std::max<int64_t>(0, int64_t{100} - r.specialChance - p));
        continue;
      // A status the target already has gets chance 0, otherwise its own resistance cuts the
      // chance. Codes 13 to 15 check the status but know no resistance.
      case 9: chance = status(attr::kStatus69) ? 0 : Resisted(*ct, attr::kResist60, p); break;
      case 10: chance = status(attr::kStatus70) ? 0 : Resisted(*ct, attr::kResist61, p); break;
      case 11: chance = status(attr::kStatus74) ? 0 : Resisted(*ct, attr::kResist65, p); break;
      case 12: chance = status(attr::kStatus75) ? 0 : Resisted(*ct, attr::kResist66, p); break;
      case 13: chance = status(attr::kStatus76) ? 0 : p; break;
      case 14: chance = status(attr::kStatus77) ? 0 : p; break;
      case 15: chance = status(attr::kStatus78) ? 0 : p; break;
      // Codes 17 to 20 get no chance when the value is already raised, 21 to 25 when it is already
      // lowered. A factor of exactly 100, or a bonus of 0, blocks neither direction.
      case 17: chance = v(attr::kAttackFactor) > 100 ? 0 : p; break;
      case 18: chance = v(attr::kMagicFactor) > 100 ? 0 : p; break;
      case 19: chance = v(attr::kDefenceFactor) > 100 ? 0 : p; break;
      case 20: chance = v(attr::kHitBonus) > 0 ? 0 : p; break;
      case 21: chance = v(attr::kMoveBonus) < 0 ? 0 : p; break;
      case 22: chance = v(attr::kAttackFactor) < 100 ? 0 : p; break;
      case 23: chance = v(attr::kMagicFactor) < 100 ? 0 : p; break;
      case 24: chance = v(attr::kDefenceFactor) < 100 ? 0 : p; break;
      case 25: chance = v(attr::kHitBonus) < 0 ? 0 : p; break;
      // Codes 26 to 29 are the reverse of 9 to 12: they have a chance only while the status is
      // set.
      case 26: chance = status(attr::kStatus69) ? p : 0; break;
      case 27: chance = status(attr::kStatus70) ? p : 0; break;
      case 28: chance = status(attr::kStatus74) ? p : 0; break;
      case 29: chance = status(attr::kStatus75) ? p : 0; break;
      case 40: chance = status(attr::kStatus72) ? 0 : Resisted(*ct, attr::kResist63, p); break;
      case 41: chance = status(attr::kStatus73) ? 0 : Resisted(*ct, attr::kResist64, p); break;
      case 42: chance = status(attr::kStatus71) ? 0 : Resisted(*ct, attr::kResist62, p); break;
      default: break;
    }
    r.effectCode[k] = code;
    r.effectChance[k] = chance;
  }

  FinishHits(r);
}

// Writes normal, critical and special values to out[hit][0], [1] and [2]. Kind 3 fills one row for
// each hit, the other kinds only row 0. Negative values are heals. A bad unit index leaves out
// untouched.
void clScene::CalcMultiHitDamage(int32_t a, int32_t t, int32_t kind, int32_t value, int32_t type, HitValues& out) {
  const clCharData* ca = rules::CharOf(*this, a);
  const clCharData* ct = rules::CharOf(*this, t);
  if (ca == nullptr || ct == nullptr) {
    AddLogLinef(-1, "欲計算傷害的角色編號超出範圍: %d %d(Max:%d)", a, t, GetIconCount());
    return;
  }
  // Attack and defence only for the kinds that use them (reading them
  // draws nothing).
  int32_t normal = 0, critical = out[0][1];
  switch (kind) {
    case 1: {
      // Terrain counts as a percentage on top of the unit's power: terrain 20 and power 150 give
      // 180.
      const int32_t attack = MulDiv(100 + GetTerrainAttack(a, -1, -1), ca->GetData(attr::kAttackPower), 100);
      const int32_t defence = MulDiv(100 + GetTerrainDefence(t, -1, -1), ct->GetData(attr::kDefencePower), 100);
      // With attack 180, defence 100 and value 150, normal is 80 * 150 / 100 = 120; a critical hit
      // halves the defence and gives 130 * 150 / 100 = 195. The floor of 0 keeps a strong defence
      // from turning damage into a heal.
      normal = Clamp32(std::max<int64_t>(0, (int64_t{attack} - defence) * value / 100));
      critical = Clamp32(std::max<int64_t>(0, (int64_t{attack} - defence / 2) * value / 100));
      break;
    }
    case 2:
      // Magic ignores defence and has no stronger critical; a negative value heals, so power 200
      // with value -50 gives -100.
      normal = critical = value != 0 ? MulDiv(ca->GetData(attr::kMagicPower), value, 100) : 0;
      break;
    case 3: {
      int32_t n = value;
      if (n > kMaxHits) {
        AddLogLinef(-1, "多段攻擊的次數超過5: %d", value);
        n = kMaxHits;
      }
      // The base is worked out once, but each hit rolls its own variation. The special value is
      // the target's whole current HP, and the return skips the reductions and Vary below.
      const rules::DamageBase base = rules::AttackDamageBase(*this, a, t);
      for (int32_t i = 0; i < n; ++i) {
        out[i][0] = rules::VaryAttack(base.normal);
        out[i][1] = rules::VaryAttack(base.critical);
        out[i][2] = ct->GetData(attr::kHP);
      }
      return;
    }
    default:
      normal = 0;
      break;
  }
  // Heals skip this block, so reductions and the damage-taken factor never weaken them. Normal 200
  // with a reduction of 25 and damage taken 80 becomes 150, then 120.
  if (normal > 0) {
    if (type == 0 || type == 1) {
      const int32_t reduce = ct->GetData(type == 0 ? attr::kReduceType0 : attr::kReduceType1);
      normal = MulDiv(normal, 100 - int64_t{reduce}, 100);
      critical = MulDiv(critical, 100 - int64_t{reduce}, 100);
    }
    normal = MulDiv(normal, ct->GetData(attr::kDamageTaken), 100);
    critical = MulDiv(critical, ct->GetData(attr::kDamageTaken), 100);
  }
  normal = Vary(normal);
  critical = Vary(critical);
  out[0][0] = normal;
  out[0][1] = critical;
  // The special value is a share of the target's current HP: resistance 20, HP 500 and value 50
  // give 80 * 500 * 50 / 10000 = 200.
  out[0][2] = Clamp32((100 - int64_t{ct->GetData(attr::kResistSpecial)}) * ct->GetData(attr::kHP) * value / 10000);
}

// Follows the order of CalcSkillDamage, but the values come from the item table alone: unit a
// matters only for its support refresh and the index check.
void clScene::CalcItemDamage(int32_t item, int32_t a, int32_t t, AttackResultRecord& r) {
  SetSupportBonus(a);
  SetSupportBonus(t);
  rules::ResetResult(r, t);
  const clCharData* ca = rules::CharOf(*this, a);
  const clCharData* ct = rules::CharOf(*this, t);
  if (ca == nullptr || ct == nullptr) {
    AddLogLinef(-1, "欲計算道具傷害的角色編號超出範圍: %d %d(Max:%d)", a, t, GetIconCount());
    return;
  }
  if (item < 0 || item >= ItemData.GetCount()) {
    AddLogLinef(-1, "欲計算道具傷害的道具編號超出範圍: %d", item);
    return;
  }
  auto cmd = [&](int32_t c, int32_t entry = 0) { return ItemData.GetData(item, c, entry); };

  r.drain = cmd(itemcmd::kDrain);
  int32_t hp = cmd(itemcmd::kUseHP);
  // Only damage is scaled: 40 at damage taken 150 becomes 60, while a heal of -40 stays as it is.
  if (hp > 0) hp = MulDiv(ct->GetData(attr::kDamageTaken), hp, 100);
  RandomizeDamage(hp, r.rawHP[0]);
  ClampHits(ct->GetData(attr::kMaxHP), ct->GetData(attr::kHP), r.rawHP, r.clampedHP);
  int32_t mp = cmd(itemcmd::kUseMP);
  if (mp > 0) mp = MulDiv(ct->GetData(attr::kDamageTaken), mp, 100);
  RandomizeDamage(mp, r.rawMP[0]);
  ClampHits(ct->GetData(attr::kMaxMP), ct->GetData(attr::kMP), r.rawMP, r.clampedMP);
  r.hitChance = cmd(itemcmd::kUseHitChance);

  // Unlike for skills, the target's present statuses and factors are not looked at; codes without
  // a case keep the table's chance.
  for (int32_t k = 0; k < kEffectSlots; ++k) {
    const int32_t code = cmd(itemcmd::kUseEffect, k);
    const int32_t p = cmd(itemcmd::kUseEffectChance, k);
    int32_t chance = p;
    switch (code) {
      case 1: case 2: case 3: case 4: chance = Resisted(*ct, attr::kResistDrain, p); break;
      case 5:
        r.effectCode[k] = -1;
        r.effectChance[k] = 0;
        // Here resistance cuts the chance itself: resistance 40 and p 50 give 30, so a critical
        // chance of 80 drops to 70 and normal to 0.
        r.specialChance = Resisted(*ct, attr::kResistSpecial, p);
        if (int64_t{r.specialChance} + r.criticalChance > 100) r.criticalChance = 100 - r.specialChance;
        r.normalChance = Clamp32(std::max<int64_t>(0, int64_t{100} - r.specialChance - r.criticalChance));
        continue;
      case 32:
        r.effectCode[k] = -1;
        r.effectChance[k] = 0;
        r.criticalChance = p;
        r.normalChance = Clamp32(std::max<int64_t>(0, int64_t{100} - r.specialChance - p));
        continue;
      case 9: chance = Resisted(*ct, attr::kResist60, p); break;
      case 10: chance = Resisted(*ct, attr::kResist61, p); break;
      case 11: chance = Resisted(*ct, attr::kResist65, p); break;
      case 12: chance = Resisted(*ct, attr::kResist66, p); break;
      default: break;
    }
    r.effectCode[k] = code;
    r.effectChance[k] = chance;
  }

  FinishHits(r);
}
