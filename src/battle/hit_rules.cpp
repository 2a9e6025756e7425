// Hit and damage rules of normal attacks and the shared rolling steps: the
// terrain modifiers, the hit chance and damage, the rolled result of an
// attack, status effects of the attacker's properties, and landing, outcome
// and effect rolls of every hit.
#include <cstdlib>

#include "battle/rules_internal.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings.h"

namespace rules {

// The range test comes before GetIcon's result is dereferenced. Callers must handle null, which
// stands for a unit index outside the scene.
clCharData* CharOf(const clScene& scene, int32_t n) {
  if (n < 0 || n >= scene.GetIconCount()) return nullptr;
  return scene.GetIcon(n)->GetCharData();
}

// Reads the attributes as they stand; CalcHit and ResolveAttack refresh the support bonuses first.
int32_t HitChance(const clScene& scene, int32_t a, int32_t t) {
  const clCharData* ca = CharOf(scene, a);
  const clCharData* ct = CharOf(scene, t);
  if (ca == nullptr || ct == nullptr) {
    AddLogLinef(-1, "欲計算攻擊命中的角色編號超出範圍: %d %d(Max:%d)", a, t, scene.GetIconCount());
    return 0;
  }
  // A hit rate of 90 against an evasion of 25 gives 65; 130 against 20 gives 110, which is clamped
  // to 100.
  const int64_t h = int64_t{ca->GetData(attr::kHitRate)} - ct->GetData(attr::kEvasion);
  // Any one of these three states on the target makes the hit certain, even where evasion exceeds
  // the hit rate.
  if (ct->GetData(attr::kStatus71) != 0 || ct->GetData(attr::kStatus70) != 0 || ct->GetData(attr::kStatus73) != 0)
    return 100;
  return static_cast<int32_t>(std::clamp<int64_t>(h, 0, 100));
}

// Damage before its random variation. With attack power 50 on +10 terrain, defence power 30 on +0
// terrain and 100 percent damage taken, attack is 55 and defence 30: normal is 25, and critical is
// 55 - 15 = 40. An unknown unit leaves ok unset, which callers must test.
DamageBase AttackDamageBase(const clScene& scene, int32_t a, int32_t t) {
  DamageBase base;
  const clCharData* ca = CharOf(scene, a);
  const clCharData* ct = CharOf(scene, t);
  if (ca == nullptr || ct == nullptr) return base;
  const int32_t attack = MulDiv(100 + scene.GetTerrainAttack(a, -1, -1), ca->GetData(attr::kAttackPower), 100);
  const int32_t defence = MulDiv(100 + scene.GetTerrainDefence(t, -1, -1), ct->GetData(attr::kDefencePower), 100);
  const int32_t taken = ct->GetData(attr::kDamageTaken);
  auto finish = [&](int32_t def) {
    // Defence above attack counts as no damage, so the difference never turns into healing before
    // the damage-taken percentage is applied.
    const int32_t d = Clamp32(std::max<int64_t>(0, int64_t{attack} - def));
    return MulDiv(d, taken, 100);
  };
  base.ok = true;
  base.normal = finish(defence);
  // A critical hit halves the defence instead of multiplying the damage, so it gains more against
  // a well-defended target.
  base.critical = finish(defence / 2);
  return base;
}

// Takes off less than a tenth: 57 gives r = 5 and loses at most 4. Below 10, r is 0 and the damage
// stays as it is, which also avoids a remainder by zero.
int32_t VaryAttack(int32_t d) {
  const int32_t r = d / 10;
  if (r > 0) d -= Random() % r;
  return d;
}

int32_t AttackDamage(clScene& scene, int32_t a, int32_t t, uint8_t critical) {
  const DamageBase base = AttackDamageBase(scene, a, t);
  if (!base.ok) {
    AddLogLinef(-1, "欲計算攻擊傷害的角色編號超出範圍: %d %d(Max:%d)", a, t, scene.GetIconCount());
    return 0;
  }
  // Only the value 1 selects the critical damage; any other value counts as normal.
  return VaryAttack(critical == 1 ? base.critical : base.normal);
}

void ResetResult(AttackResultRecord& r, int32_t target) {
  r = AttackResultRecord();
  r.target = target;
  // -1 marks a free effect slot, which is what RollStatusEffect searches for.
  r.effectCode.fill(-1);
  // With no critical or special share, every landed hit gets outcome 0.
  r.normalChance = 100;
  r.hits = 1;
}

}  // namespace rules

namespace {

using rules::CharOf;
using rules::MulDiv;

// The terrain modifier of tile (x, y) for unit n, or of its own tile for (-1, -1).
int32_t TerrainModifier(const clScene& scene, int32_t n, int32_t x, int32_t y, bool attack) {
  const clCharData* c = CharOf(scene, n);
  if (c == nullptr) {
    if (attack)
      AddLogLinef(-1, "欲讀取地形攻擊力角色編號超出範圍: %d(Max:%d)", n, scene.GetIconCount());
    else
      AddLogLinef(-1, "欲讀取地形防禦力角色編號超出範圍: %d(Max:%d)", n, scene.GetIconCount());
    return 0;
  }
  // Only the pair (-1, -1) means the unit's own tile. A single -1 falls through to the range test,
  // is logged and gives 0.
  if (x == -1 && y == -1) {
    const clIcon& icon = *scene.GetIcon(n);
    // Units keep map pixels: with tiles 32 pixels wide, x = 130 is column 4.
    x = icon.GetX() / gSettings.tileWidth;
    y = icon.GetY() / gSettings.tileHeight;
  }
  if (x < 0 || y < 0 || x >= scene.GetMapColumns() || y >= scene.GetMapRows()) {
    if (attack)
      AddLogLinef(-1, "欲讀取地形攻擊力座標編號超出範圍: %d,%d", x, y);
    else
      AddLogLinef(-1, "欲讀取地形防禦力座標編號超出範圍: %d,%d", x, y);
    return 0;
  }
  // Units of a class with this value get neither the bonus nor the penalty of the terrain.
  if (gClassData.GetData(c->GetData(attr::kClass), clClassData::kFlying) == 2) return 0;
  // Layer 0 of the tile grid holds the terrain type that indexes the map effect table.
  const int32_t type = static_cast<int32_t>(scene.GetLayerData(0, x, y));
  return attack ? gMapEffData.GetAttack(type) : gMapEffData.GetDefence(type);
}

// Whether the target's state keeps effect code from taking hold.
bool Blocked(const clScene& scene, int32_t target, const clCharData& t, int32_t code) {
  // Codes 6-15 are blocked while their counter is non-zero, 17-20 while the buff is already
  // positive and 21-25 while it is already negative. Codes 26-29 work the other way round and are
  // blocked when the counter is zero.
  auto v = [&](int32_t no) { return t.GetData(no); };
  switch (code) {
    case 6: return v(attr::kAttackBoost) != 0;
    case 7: return v(attr::kDefenceBoost) != 0;
    case 8: return v(attr::kHitBoost) != 0;
    case 9: return v(attr::kCounter69) != 0;
    case 10: return v(attr::kCounter70) != 0;
    case 11: return v(attr::kCounter74) != 0;
    case 12: return v(attr::kCounter75) != 0;
    case 13: return v(attr::kCounter76) != 0;
    case 14: return v(attr::kCounter77) != 0;
    case 15: return v(attr::kCounter78) != 0;
    // Shares its counter with code 15, but a negative value blocks only code 15.
    case 16: return v(attr::kCounter78) > 0;
    case 17: return v(attr::kAttackBuff) > 0;
    case 18: return v(attr::kMagicBuff) > 0;
    case 19: return v(attr::kDefenceBuff) > 0;
    case 20: return v(attr::kHitBuff) > 0;
    case 21: return v(attr::kMoveBuff) < 0;
    case 22: return v(attr::kAttackBuff) < 0;
    case 23: return v(attr::kMagicBuff) < 0;
    case 24: return v(attr::kDefenceBuff) < 0;
    case 25: return v(attr::kHitBuff) < 0;
    case 26: return v(attr::kCounter69) == 0;
    case 27: return v(attr::kCounter70) == 0;
    case 28: return v(attr::kCounter74) == 0;
    case 29: return v(attr::kCounter75) == 0;
    case 30: return scene.GetIcon(target)->IsEnd() == 0;
    // Codes without a case, the drains 1-4 among them, are never blocked.
    default: return false;
  }
}

}  // namespace

// The result is narrowed to eight bits, so table values have to stay within -128 to 127.
int8_t clScene::GetTerrainAttack(int32_t n, int32_t x, int32_t y) const {
  return static_cast<int8_t>(TerrainModifier(*this, n, x, y, true));
}

int8_t clScene::GetTerrainDefence(int32_t n, int32_t x, int32_t y) const {
  return static_cast<int8_t>(TerrainModifier(*this, n, x, y, false));
}

// Both bonuses are refreshed before the rule reads either unit, since the rule itself does not do
// it.
int32_t clScene::CalcHit(int32_t a, int32_t t) {
  SetSupportBonus(a);
  SetSupportBonus(t);
  return rules::HitChance(*this, a, t);
}

int32_t clScene::CalcAttackDamage(int32_t a, int32_t t, uint8_t critical) {
  SetSupportBonus(a);
  SetSupportBonus(t);
  return rules::AttackDamage(*this, a, t, critical);
}

// Fills r in dependent steps: chances, raw damage of each hit, clamped damage, the weapon's effect
// in slot 0, state flag effects in the slots still free, and last the rolls in FinishHits. Every
// step draws from the same random source, so reordering them changes the results of a given random
// sequence.
void clScene::ResolveAttack(int32_t a, int32_t t, AttackResultRecord& r) {
  // Support is refreshed once: nothing below moves a unit.
  SetSupportBonus(a);
  SetSupportBonus(t);
  // Raw and clamped HP, landed flags and outcomes keep what they held.
  r.target = t;
  r.effectCode.fill(-1);
  r.effectChance.fill(0);
  for (auto& h : r.happened) h.fill(0);
  r.actorHP.fill(0);
  r.actorMP.fill(0);
  r.rawMP = HitValues{};
  r.clampedMP = HitValues{};
  r.specialChance = 0;
  r.drain = 0;

  const clCharData* ca = CharOf(*this, a);
  const clCharData* ct = CharOf(*this, t);
  // A missing unit reads as 0 in every attribute, so the steps below need no null test for plain
  // reads.
  auto attrA = [&](int32_t no) { return ca ? ca->GetData(no) : 0; };
  auto attrT = [&](int32_t no) { return ct ? ct->GetData(no) : 0; };

  r.hitChance = rules::HitChance(*this, a, t);
  r.hits = 1;
  // A double rate of 30 gives a second hit for remainders 0-29.
  if (Random() % 100 < attrA(attr::kDoubleRate)) r.hits = 2;
  r.criticalChance = attrA(attr::kCriticalRate);
  r.normalChance = rules::Clamp32(int64_t{100} - r.criticalChance);

  // The units stand still while the hits are rolled: the damage before its
  // variation is worked out once.
  const rules::DamageBase base = rules::AttackDamageBase(*this, a, t);
  for (int32_t i = 0; i < r.hits; ++i) {
    // Each hit varies its damage separately. Without a valid base, AttackDamage logs the bad index
    // and gives 0.
    r.rawHP[i][0] = base.ok ? rules::VaryAttack(base.normal) : rules::AttackDamage(*this, a, t, 0);
    r.rawHP[i][1] = base.ok ? rules::VaryAttack(base.critical) : rules::AttackDamage(*this, a, t, 1);
    // Outcome 2, the special hit, takes all the HP the target has.
    r.rawHP[i][2] = attrT(attr::kHP);
  }
  // Each hit is clamped against the HP held before the attack, not against what an earlier hit
  // leaves: with 30 HP, two hits of 20 both stay 20.
  ClampHits(attrT(attr::kMaxHP), attrT(attr::kHP), r.rawHP, r.clampedHP);

  const int32_t weapon = attrA(attr::kWeapon);
  if (ca != nullptr && weapon != -1) {
    r.drain = ItemData.GetData(weapon, itemcmd::kDrain);
    const int32_t kind = ItemData.GetData(weapon, itemcmd::kWeaponEffectKind);
    const int32_t c = ItemData.GetData(weapon, itemcmd::kWeaponEffectChance);
    // Resistance scales the weapon's chance: 25 resistance against a chance of 40 gives 75 * 40 /
    // 100 = 30.
    auto resisted = [&](int32_t resistance) { return MulDiv(100 - int64_t{attrT(resistance)}, c, 100); };
    switch (kind) {
      case 1: r.effectCode[0] = 1; r.effectChance[0] = resisted(attr::kResistDrain); break;
      case 2: r.effectCode[0] = 2; r.effectChance[0] = resisted(attr::kResistDrain); break;
      case 3: r.effectCode[0] = 9; r.effectChance[0] = resisted(attr::kResist60); break;
      case 4: r.effectCode[0] = 10; r.effectChance[0] = resisted(attr::kResist61); break;
      case 5: r.effectCode[0] = 11; r.effectChance[0] = resisted(attr::kResist65); break;
      case 6: r.effectCode[0] = 12; r.effectChance[0] = resisted(attr::kResist66); break;
      case 7: case 8: case 9: case 10: case 11:
        // Kinds 7-11 map to codes 21-25 in order, and the weapon's chance applies without any
        // resistance.
        r.effectCode[0] = 21 + (kind - 7);
        r.effectChance[0] = c;
        break;
      case 12:
        // The special hit takes its share first. With special 30 and critical 80, critical is cut
        // to 70 and normal becomes 0, so the three shares fill 100.
        r.specialChance = resisted(attr::kResistSpecial);
        if (int64_t{r.specialChance} + r.criticalChance > 100) r.criticalChance = 100 - r.specialChance;
        r.normalChance = rules::Clamp32(std::max<int64_t>(0, int64_t{100} - r.specialChance - r.criticalChance));
        break;
      default: break;
    }
  }

  if (ca != nullptr && ct != nullptr) {
    struct FlagEffect {
      int32_t flag, code, resistance;
    };
    // The table order decides which effects get the free slots first. An effect the weapon already
    // placed may be entered again, and each slot is then rolled separately.
    static constexpr FlagEffect kFlagEffects[] = {
        {2, 9, attr::kResist60}, {3, 10, attr::kResist61}, {4, 42, attr::kResist62}, {6, 40, attr::kResist63},
        {5, 41, attr::kResist64}, {8, 1, attr::kResistDrain}, {9, 2, attr::kResistDrain},
    };
    for (const FlagEffect& f : kFlagEffects)
      if (ca->HasStateFlag(f.flag)) RollStatusEffect(r, *ct, f.code, f.resistance);
  }

  FinishHits(r);
}

void clScene::RollStatusEffect(AttackResultRecord& r, const clCharData& target, int32_t code, int32_t resistance) {
  // State flag effects start from a 15 percent chance: 20 resistance leaves 80 * 15 / 100 = 12.
  // The drains start from 100.
  int32_t factor = 15;
  if (code == 1 || code == 2) {
    factor = 100;
    // Without a drain percentage from the weapon, half of the damage is drained.
    if (r.drain < 1) r.drain = 50;
  }
  // Takes the first free slot; when all slots are in use the effect is dropped.
  for (int32_t k = 0; k < kEffectSlots; ++k) {
    if (r.effectCode[k] != -1) continue;
    r.effectCode[k] = code;
    r.effectChance[k] = MulDiv(100 - int64_t{target.GetData(resistance)}, factor, 100);
    return;
  }
}

// Rolls landing, then outcome, then effects, because drained amounts depend on the first two. It
// does not clear the happened flags or the actor's gains, so the caller must have done that.
void clScene::FinishHits(AttackResultRecord& r) {
  const clCharData* ct = CharOf(*this, r.target);
  if (ct == nullptr || r.hits <= 0) return;
  const int32_t hits = std::min(r.hits, kMaxHits);
  for (int32_t i = 0; i < hits; ++i) {
    r.landed[i] = 0;
    r.outcome[i] = 0;
    // A miss ends the hit here, with no outcome or effect rolls.
    if (Random() % 100 >= r.hitChance) continue;
    r.landed[i] = 1;
    // With normal 70 and critical 20, rolls 0-69 are normal, 70-89 critical and 90-99 special.
    const int32_t roll = Random() % 100;
    if (roll < r.normalChance)
      r.outcome[i] = 0;
    else if (int64_t{roll} < int64_t{r.normalChance} + r.criticalChance)
      r.outcome[i] = 1;
    else
      r.outcome[i] = 2;
    for (int32_t k = 0; k < kEffectSlots; ++k) {
      // A free slot has chance 0 and never passes, though it still uses up a random number.
      if (Random() % 100 >= r.effectChance[k]) continue;
      const int32_t code = r.effectCode[k];
      r.happened[i][k] = Blocked(*this, r.target, *ct, code) ? 0 : 1;
      switch (code) {
        // Drain uses the clamped damage of the rolled outcome: 40 damage at 50 percent gives 20. A
        // second slot with the same code overwrites the amount and does not add to it.
        case 1: r.actorHP[i] = MulDiv(GetHitHpDamage(r, i), r.drain, 100); break;
        case 2: r.actorMP[i] = MulDiv(GetHitHpDamage(r, i), r.drain, 100); break;
        case 3: r.actorHP[i] = MulDiv(GetHitMpDamage(r, i), r.drain, 100); break;
        case 4: r.actorMP[i] = MulDiv(GetHitMpDamage(r, i), r.drain, 100); break;
        default: break;
      }
    }
  }
}

// Positive values are damage and negative ones healing. With 30 of 50 HP, damage 45 becomes 30 and
// healing -35 becomes -20.
void clScene::ClampHits(int32_t maximum, int32_t current, const HitValues& raw, HitValues& clamped) {
  // A target above its maximum has nothing to heal (never a negative room).
  const int64_t room = std::max<int64_t>(0, int64_t{maximum} - current);
  for (int32_t i = 0; i < kMaxHits; ++i) {
    for (int32_t k = 0; k < 2; ++k) {
      const int64_t v = raw[i][k];
      if (v > 0 && v > current)
        clamped[i][k] = current;
      else if (-v > 0 && -v > room)
        clamped[i][k] = rules::Clamp32(-room);
      else
        clamped[i][k] = static_cast<int32_t>(v);
    }
    // The special outcome is copied unclamped.
    clamped[i][2] = raw[i][2];
  }
}

// Varies healing as well as damage, both towards zero: -57 gives r = -5 and ends between -57 and
// -53. All outcomes share the one rolled value.
void clScene::RandomizeDamage(int32_t v, std::array<int32_t, kOutcomes>& out) {
  const int32_t r = v / 10;
  if (r > 0)
    v -= Random() % r;
  else if (r < 0)
    v += Random() % -r;
  out.fill(v);
}

// Gives 0 for a miss or an index out of range, otherwise the clamped value of the rolled outcome.
// It is meaningful only once landed and outcome are set for that hit.
int32_t clScene::GetHitHpDamage(const AttackResultRecord& r, int32_t hit) {
  if (hit < 0 || hit >= kMaxHits || r.landed[hit] == 0) return 0;
  const int32_t o = r.outcome[hit];
  if (o < 0 || o >= kOutcomes) return 0;
  return r.clampedHP[hit][o];
}

int32_t clScene::GetHitMpDamage(const AttackResultRecord& r, int32_t hit) {
  if (hit < 0 || hit >= kMaxHits || r.landed[hit] == 0) return 0;
  const int32_t o = r.outcome[hit];
  if (o < 0 || o >= kOutcomes) return 0;
  return r.clampedMP[hit][o];
}
