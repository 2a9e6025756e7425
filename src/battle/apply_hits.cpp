// Applying one rolled hit: the actor's own changes, the target's loss and
// the effects that took hold with the hit.
#include "battle/rules_internal.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

// Puts one effect code into the target's record; d is the hit's duration draw (3-5).
void ApplyEffect(clScene& scene, int32_t target, clCharData& t, int32_t code, int32_t d) {
  // SetData cases replace the old value, so a repeat restarts it; AddData cases build on what is
  // there.
  switch (code) {
    case -1:
    case 1: case 2: case 3: case 4:  // drains: paid through the actor's changes
    case 5: case 32:                 // outcome chances only
      return;
    case 6: t.SetData(attr::kAttackBoost, 1); return;
    case 7: t.SetData(attr::kDefenceBoost, 1); return;
    // With d from 3 to 5 this stores 5 to 7.
    case 8: t.SetData(attr::kHitBoost, d + 2); return;
    case 9: t.SetData(attr::kCounter69, d); return;
    case 10: t.SetData(attr::kCounter70, d); return;
    case 11: t.SetData(attr::kCounter74, d); return;
    case 12: t.SetData(attr::kCounter75, d); return;
    case 13: t.SetData(attr::kCounter76, d + 2); return;
    case 14: t.SetData(attr::kCounter77, d + 2); return;
    case 15: t.SetData(attr::kCounter78, d + 2); return;
    // Adds to the counter that code 15 overwrites.
    case 16: t.AddData(attr::kCounter78, d); return;
    case 17: t.AddData(attr::kAttackBuff, d); return;
    case 18: t.AddData(attr::kMagicBuff, d); return;
    case 19: t.AddData(attr::kDefenceBuff, d); return;
    case 20: t.AddData(attr::kHitBuff, d); return;
    // Codes 21 to 25 pass -d, lowering the same fields that buffs raise.
    case 21: t.AddData(attr::kMoveBuff, -d); return;
    case 22: t.AddData(attr::kAttackBuff, -d); return;
    case 23: t.AddData(attr::kMagicBuff, -d); return;
    case 24: t.AddData(attr::kDefenceBuff, -d); return;
    case 25: t.AddData(attr::kHitBuff, -d); return;
    // Codes 26 to 29 zero the counters that codes 9 to 12 set.
    case 26: t.SetData(attr::kCounter69, 0); return;
    case 27: t.SetData(attr::kCounter70, 0); return;
    case 28: t.SetData(attr::kCounter74, 0); return;
    case 29: t.SetData(attr::kCounter75, 0); return;
    // Goes through the scene by unit index, the one effect that does not write to t.
    case 30: scene.SetIconEnd(target, 0); return;
    case 33: t.AddData(attr::kStrength, 7); return;
    case 34: t.AddData(attr::kMagic, 7); return;
    case 35: t.AddData(attr::kAgility, 7); return;
    case 36: t.AddData(attr::kStamina, 7); return;
    case 37: t.AddData(attr::kBaseMove, 1); return;
    case 38: t.AddData(attr::kBaseMaxHP, 15); return;
    case 39: t.AddData(attr::kBaseMaxMP, 15); return;
    case 40: t.AddData(attr::kCounter72, d); return;
    case 41: t.AddData(attr::kCounter73, d); return;
    case 42: t.AddData(attr::kCounter71, d); return;
    case 43:
      t.SetData(attr::kCounter69, 0);
      t.SetData(attr::kCounter70, 0);
      t.SetData(attr::kCounter71, 0);
      t.SetData(attr::kCounter73, 0);
      t.SetData(attr::kCounter72, 0);
      return;
    // Code 44 gives state 10 and code 50 gives state 16.
    case 44: case 45: case 46: case 47: case 48: case 49: case 50:
      t.AddExtraState(10 + (code - 44));
      return;
    case 51: t.AddExtraState(1); return;
    case 52: t.AddData(attr::kCounter71, 0); return;
    // Codes without a case, such as 0 and 31, are logged and change nothing.
    default:
      AddLogLine("clScene::SetDamage未定義的效果", -1);
      return;
  }
}

}  // namespace

void clScene::SetDamage(int32_t actor, const AttackResultRecord& r, int32_t hit) {
  // Must come first, since hit indexes the record's per-hit arrays below.
  if (hit < 0 || hit >= r.hits || hit >= kMaxHits) return;
  clCharData* ca = rules::CharOf(*this, actor);
  if (ca == nullptr) return;
  // The actor's own changes (drains gained, costs paid) come even with a miss.
  ca->SubHP(rules::Clamp32(-int64_t{r.actorHP[hit]}));
  // A positive entry is a gain, so it is negated for SubMP: 12 becomes -12. Negating in 64 bits
  // keeps the lowest int32 value from overflowing.
  ca->SubMP(rules::Clamp32(-int64_t{r.actorMP[hit]}));

  clCharData* ct = rules::CharOf(*this, r.target);
  // A missing target ends the hit here, with the actor's changes already made.
  if (ct == nullptr) return;
  const int32_t hp = GetHitHpDamage(r, hit);
  const int32_t mp = GetHitMpDamage(r, hit);
  ct->SubHP(hp);
  ct->SubMP(mp);
  // A hit that takes neither HP nor MP leaves both counters alone.
  if (hp > 0 || mp > 0) {
    // Cleared before the effects run, so code 42 or 41 landing with this same hit adds to zero and
    // is not wiped.
    ct->SetData(attr::kCounter71, 0);
    ct->SetData(attr::kCounter73, 0);
  }
  for (int32_t k = 0; k < kEffectSlots; ++k) {
    // Drawn for every slot, even one whose effect failed, so the number of random draws per hit
    // stays fixed. Moving it under the condition would shift all later rolls.
    const int32_t d = Random() % 3 + 3;
    if (r.happened[hit][k] == 1) ApplyEffect(*this, r.target, *ct, r.effectCode[k], d);
  }
}
