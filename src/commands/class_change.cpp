// The class change screen.
#include "commands/class_change.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/namedata.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "engine/log.h"

// Shows the base records a unit may change into and applies the one picked. Open gathers the
// candidates and their pictures and takes over as current process, while the battle scene goes on
// running beneath with its input locked. Keys and mouse only move selected_; a click or confirm
// key rewrites the unit's character data, frees the pictures and makes the process given to Open
// current. candidates_ and pictures_ share one index, and only their first count_ entries are in
// use.
clClassChange gClassChange;

namespace {
constexpr int32_t kRowTop = 184, kRowHeight = 100;
constexpr int32_t kMouseLeft = 200, kMouseRight = 470, kMouseTop = 80;
// Relative to the row's y: row 0 at 184 draws its picture at -40, row 1 at 284 draws it at 60.
constexpr int32_t kPictureTop = -224;
constexpr int32_t kTextX = 360;
constexpr int32_t kLeftMarkX = 250, kRightMarkX = 470;
constexpr int32_t kLeftMarkFrame = 29, kRightMarkFrame = 41, kMarkFrames = 12;
constexpr int32_t kPictureGroup = 4;
}  // namespace

void clClassChange::FreePictures() {
  for (clAni& a : pictures_) a.Free();
}

void clClassChange::Open(int32_t unit, clProcess* r) {
  unit_ = unit;
  return_ = r;
  selected_ = 0;
  count_ = 0;
  // A candidate without a picture of its own must not show an earlier one.
  FreePictures();
  const clIcon* icon = gScene.GetIcon(unit);
  if (icon != nullptr) {
    for (const int16_t c : gBaseData.GetCCData(icon->GetCharData()->GetData(attr::kBaseId))) {
      // Negative entries are skipped without leaving a gap: 12, -1, 7 becomes the candidates 12
      // and 7 with count_ 2.
      if (c < 0) continue;
      const auto i = static_cast<size_t>(count_++);
      candidates_[i] = c;
      char name[24];
      std::snprintf(name, sizeof name, "Icon%03d.sf2", c);
      // A file that cannot be loaded leaves the picture empty, but the candidate is still listed
      // and can be chosen. Record 7 looks for Icon007.sf2.
      std::optional<Bytes> file = LoadDataFile("Icon", name);
      if (file) pictures_[i].Attach(std::make_shared<const Bytes>(std::move(*file)), false);
    }
  }
  if (count_ > 0) {
    gEngine.SetProcess(this);
    return;
  }
  AddLogLinef(-1, "Icon:%d 無轉職資料", unit);
  gEngine.SetProcess(r);
}

void clClassChange::Update() {
  gScene.LockInput();
  gCursor.Show(0);
  gScene.Update();
}

void clClassChange::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clClassChange::PostUpdate() {
  // The pictures advance here, once per frame, because Draw itself only paints them.
  for (int32_t i = 0; i < count_; ++i) pictures_[static_cast<size_t>(i)].StepInGroup(kPictureGroup, 1);
  gScene.PostUpdate();
}

void clClassChange::Draw() {
  gComAni.DrawFrame(&gScreen, 48, 48, kFrame, EffectParams{}, 0, false);
  const clIcon* icon = gScene.GetIcon(unit_);
  // Without an icon this is -1, which matches no candidate, since negative ones were left out in
  // Open.
  const int32_t current = icon != nullptr ? icon->GetCharData()->GetData(attr::kBaseId) : -1;
  for (int32_t i = 0; i < count_; ++i) {
    const auto k = static_cast<size_t>(i);
    const int32_t y = kRowTop + kRowHeight * i;
    pictures_[k].DrawFrame(&gScreen, 0, y + kPictureTop, -1, EffectParams{}, 0, true);
    if (i == selected_) {
      gFontSettings.textColour = kSelectedColour;
      const int32_t phase = gFrameCount % kMarkFrames;
      gWbar[2].DrawFrame(&gScreen, kLeftMarkX, y, kLeftMarkFrame + phase, EffectParams{}, 0, false);
      gWbar[2].DrawFrame(&gScreen, kRightMarkX, y, kRightMarkFrame + phase, EffectParams{}, 0, false);
    } else {
      gFontSettings.textColour = kTextColour;
    }
    // A candidate equal to the unit's present record is labelled as no change. Picking it closes
    // the screen and leaves the unit as it is, the one way to decline.
    const char* text = candidates_[k] == current ? "不改變" : gNameData.GetName(candidates_[k]);
    DrawText(&gScreen, kTextX, y - 4, text);
  }
}

void clClassChange::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (count_ < 1) return;
  if (key == 1 || key == 2) {
    // Up from row 0 wraps to the last one: with 3 candidates (0 + 3 - 1) % 3 = 2.
    selected_ = (selected_ + count_ - 1) % count_;
  } else if (key == 3 || key == 4) {
    selected_ = (selected_ + 1) % count_;
  } else if (key == 13 || key == 32) {
    OnLButtonDown(0, 0, key);
  }
}

void clClassChange::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (x < kMouseLeft || x > kMouseRight) return;
  // Row 0 covers y from 80 to 179, and through the truncation also from -19 to 79; y = 180 starts
  // row 1.
  const int32_t row = (y - kMouseTop) / kRowHeight;  // truncated toward zero
  if (row >= 0 && row < count_) selected_ = row;
}

void clClassChange::OnLButtonDown(int32_t, int32_t, int32_t) {
  // A selection outside the list does nothing and keeps the screen open.
  if (selected_ < 0 || selected_ >= count_) return;
  clIcon* icon = gScene.GetIcon(unit_);
  const int32_t chosen = candidates_[static_cast<size_t>(selected_)];
  if (icon != nullptr && chosen != icon->GetCharData()->GetData(attr::kBaseId)) {
    clCharData* c = icon->GetCharData();
    // The new base record goes in first, so the sprite lookup and the later steps work on
    // character data that already names it.
    c->SetData(attr::kBaseId, chosen);
    // If no sprite comes back, the icon keeps the one it has.
    if (std::shared_ptr<const Bytes> sprite = gScene.LoadIconSprite(c)) icon->SetSprite(sprite);
    c->SetData(attr::kClass, gBaseData.GetClass(chosen));
    // The old states are cleared before the new record's properties are added; the other way round
    // would wipe those too. Negative property entries are unused places.
    c->ClearStates();
    for (const int8_t p : gBaseData.GetProperty(chosen))
      if (p >= 0) c->AddState(p);
    // The maxima are read only after the record, class and states have changed, and the unit
    // leaves the screen with full HP and MP.
    c->SetData(attr::kHP, c->GetData(attr::kMaxHP));
    c->SetData(attr::kMP, c->GetData(attr::kMaxMP));
    gBaseData.GetSkill(chosen, *c);
    // The learned list is rebuilt from below the current level; what the new
    // record teaches at exactly this level is learned too (no later level-up
    // would teach it).
    gBaseData.AddSkillsAtLevel(chosen, c->GetData(attr::kLevel), *c);
  }
  // Reached for an unchanged choice as well, so closing does not depend on whether anything was
  // applied.
  FreePictures();
  gEngine.SetProcess(return_);
}
