/*
 * Runs one record's short animation as the current process while the battle scene goes on beneath
 * it. Open loads the bank and takes over; Update, EnterDrawList and PostUpdate then pass each
 * frame on to gScene before doing their own work. Draw picks the places by the record's kind. When
 * the bank's Step reports the end, PostUpdate applies the hits and hands control to the record's
 * return screen. A null record_ means idle, and both Draw and PostUpdate then leave the bank
 * alone.
 */
#include "combat/easyani.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "battle/cursor.h"
#include "battle/damage_numbers.h"
#include "battle/scene.h"
#include "data/icon.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

clEasyAni gEasyAni;

namespace {
// Plain negation of INT32_MIN would overflow, so that one value becomes INT32_MAX.
int32_t Negated(int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; }
int32_t TargetCount(const CombatRecord& r) { return std::clamp(r.targetCount, 0, CombatRecord::kMaxTargets); }
}  // namespace

bool clEasyAni::Open(CombatRecord* record) {
  if (record == nullptr) {
    AddLogLine("無效戰鬥資料", -1);
    return false;
  }
  // Ends the name inside its array, so that the %s below cannot read past it.
  record->quickName[CombatRecord::kNameBytes - 1] = 0;
  char file[CombatRecord::kNameBytes + 8];
  std::snprintf(file, sizeof file, "%s.sf2", record->quickName.data());
  std::optional<Bytes> image = LoadDataFile("EasyAni", file);
  if (!image) {
    AddLogLinef(-1, "找不到圖檔:%s\\%s", "EasyAni", file);
    return false;
  }
  // A bank the loader refuses cannot play: nothing starts, as for a missing one.
  if (!bank_.Attach(std::make_shared<const Bytes>(std::move(*image)), false)) return false;
  // Set only after the bank is attached, so a failed Open leaves the record and the current
  // process as they were.
  record_ = record;
  gEngine.SetProcess(this);
  return true;
}

void clEasyAni::Update() {
  gCursor.Show(0);
  gScene.LockInput();
  gScene.Update();
}

void clEasyAni::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clEasyAni::Draw() {
  if (record_ == nullptr || !bank_.HasFile()) return;
  // With a tile width of 64 and a view at x 100, a unit at x 500 is drawn at 500 + 64 - 100 - 274
  // = 190.
  const int64_t left = int64_t{gSettings.tileWidth} - gScene.GetViewX() - kShiftX;
  const int64_t top = int64_t{gSettings.tileHeight} - gScene.GetViewY() - kShiftY;
  auto at = [&](int32_t mx, int32_t my, bool sound) {
    const int64_t x = mx + left, y = my + top;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
    bank_.DrawFrame(&gScreen, static_cast<int32_t>(x), static_cast<int32_t>(y), -1, EffectParams{}, 0, sound);
  };
  switch (record_->kind) {
    case 2:
    case 4:
      bank_.DrawFrame(&gScreen, gSettings.tileWidth, gSettings.tileHeight, -1, EffectParams{}, 0, true);
      return;
    case 5:
    case 7:
      at(gCursor.GetX(), gCursor.GetY(), true);
      return;
    case 6:
      if (record_->actor >= 0 && record_->actor < gScene.GetIconCount()) {
        if (const clIcon* actor = gScene.GetIcon(record_->actor)) at(actor->GetX(), actor->GetY(), true);
      }
      return;
    default: {
      // Only the first target drawn asks for sound; a skipped target does not use it up.
      bool first = true;
      for (int32_t t = 0; t < TargetCount(*record_); ++t) {
        const int32_t unit = record_->results[static_cast<size_t>(t)].target;
        if (unit < 0 || unit >= gScene.GetIconCount()) continue;
        const clIcon* icon = gScene.GetIcon(unit);
        if (icon == nullptr) continue;
        at(icon->GetX(), icon->GetY(), first);
        first = false;
      }
      return;
    }
  }
}

void clEasyAni::PostUpdate() {
  gScene.PostUpdate();
  if (record_ == nullptr) return;
  if (!bank_.Step(0, 1)) return;
  // Kept locally because record_ is cleared before the return screen is read.
  CombatRecord* record = record_;
  for (int32_t t = 0; t < TargetCount(*record); ++t) {
    const AttackResultRecord& r = record->results[static_cast<size_t>(t)];
    gScene.SetDamage(record->actor, r, 0);
    // Damage of 25 rises as -25, a negative damage as a positive number; zero shows nothing.
    const int32_t hp = clScene::GetHitHpDamage(r, 0), mp = clScene::GetHitMpDamage(r, 0);
    if (hp != 0) gDamageNumbers.Add(r.target, 1, Negated(hp));
    if (mp != 0) gDamageNumbers.Add(r.target, 1, Negated(mp));
  }
  bank_.Free();
  record_ = nullptr;
  gEngine.SetProcess(record->returnScreen);
}

void clEasyAni::Reset() {
  bank_.Free();
  record_ = nullptr;
}
