// Helpers shared by the battle rule files (not part of the scene's interface).
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "battle/combat_record.h"

class clScene;
class clCharData;

namespace rules {

// A 64-bit intermediate brought back into 32 bits (products of character
// values can leave the 32-bit range).
inline int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
// a * b / c in 64 bits, truncating toward zero.
inline int32_t MulDiv(int64_t a, int64_t b, int64_t c) { return Clamp32(a * b / c); }

// The character of unit n, or null for an index outside the units (no log line).
clCharData* CharOf(const clScene& scene, int32_t n);

// The damage of one normal attack without the support refresh (the callers
// refresh once for a whole result; the values and draws are the same).
int32_t AttackDamage(clScene& scene, int32_t a, int32_t t, uint8_t critical);
// The damage of one normal attack before its variation, for a normal and a
// critical outcome; ok is false (and nothing logged) for a bad index.
struct DamageBase {
  bool ok = false;
  int32_t normal = 0, critical = 0;
};
DamageBase AttackDamageBase(const clScene& scene, int32_t a, int32_t t);
// v less its variation: random mod (v / 10) when v is 10 or more.
int32_t VaryAttack(int32_t v);
// The hit chance without the support refresh.
int32_t HitChance(const clScene& scene, int32_t a, int32_t t);

// A skill's or item's result before anything is computed: one hit of zero
// values, normal chance 100, no effects.
void ResetResult(AttackResultRecord& r, int32_t target);

}  // namespace rules
