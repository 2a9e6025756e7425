/*
 * Shows short-lived numbers above units. Add copies a unit's map position into a free slot once,
 * so a number does not follow a unit that moves afterwards; PostUpdate then raises and ages it,
 * and Draw turns map pixels into screen pixels with the current view origin.
 */
#include "battle/damage_numbers.h"

#include <climits>

#include "battle/scene.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/settings.h"

clDamageNumbers gDamageNumbers;

void clDamageNumbers::Add(int32_t unit, int32_t mode, int32_t value) {
  if (unit < 0 || unit >= gScene.GetIconCount()) return;
  const clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr) return;
  for (Slot& s : slots_) {
    if (s.active != 0) continue;
    s.x = static_cast<int32_t>(int64_t{icon->GetX()} + 10);
    s.y = static_cast<int32_t>(int64_t{icon->GetY()} - 20);
    s.mode = mode;
    s.value = value;
    s.age = 0;
    s.active = 1;
    return;
  }
}

int32_t clDamageNumbers::GetActiveCount() const {
  int32_t n = 0;
  for (const Slot& s : slots_) n += s.active != 0 ? 1 : 0;
  return n;
}

void clDamageNumbers::EnterDrawList() { gEngine.AddDraw(this, kDepth); }

void clDamageNumbers::PostUpdate() {
  for (Slot& s : slots_) {
    if (s.active == 0) continue;
    // The guard stops a subtraction of 2 from wrapping below INT32_MIN.
    s.y = s.y > INT32_MIN + 1 ? s.y - (s.mode == 0 ? 2 : 1) : s.y;
    ++s.age;
    // The age reaches 16 on the sixteenth call and frees the slot; a mode 0 number has risen 32
    // pixels by then.
    if (s.age > kLastAge) s.active = 0;
  }
}

void clDamageNumbers::Draw() {
  const int64_t left = int64_t{gSettings.tileWidth} - gScene.GetViewX() + 8;
  const int64_t top = int64_t{gSettings.tileHeight} - gScene.GetViewY();
  for (const Slot& s : slots_) {
    if (s.active == 0) continue;
    const int64_t x = s.x + left, y = s.y + top;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
    // A loss shows its magnitude in the second digit set.
    const int32_t shown = s.value >= 0 ? s.value : (s.value == INT32_MIN ? INT32_MAX : -s.value);
    DrawNumber(&gScreen, static_cast<int32_t>(x), static_cast<int32_t>(y), shown, s.value >= 0 ? 12 : 22, 9, "%d", 0,
               EffectParams{});
  }
}
