/*
 * Shows the town's option texts as a menu and reports the chosen row. Open keeps the caller's
 * result pointer and becomes the current process; keys and mouse move the cursor. A choice or a
 * cancel goes through Choose, which writes the row or -1 and returns control to the town.
 */
#include "town/city_option.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "town/city.h"

clCityOption gCityOption;

namespace {
constexpr int32_t kSoundUp = 12, kSoundDown = 13, kSoundConfirm = 11, kSoundCancel = 10;
constexpr int32_t kTextColour = 30546, kCursorColour = 32767;
}  // namespace

// The pointer is written only when the player chooses, so its target must outlive the menu. The
// cursor keeps its row from the previous menu unless that row is past the new end.
void clCityOption::Open(int32_t* result) {
  if (result == nullptr) return;
  result_ = result;
  rowCount_ = gCity.GetOptionCount();
  left_ = 60;
  top_ = 80;
  rowHeight_ = 30;
  if (cursor_ >= rowCount_) cursor_ = 0;
  gEngine.SetProcess(this);
}

void clCityOption::Update() { gCity.Update(); }

void clCityOption::EnterDrawList() {
  gCity.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clCityOption::PostUpdate() { gCity.GetBackground().PostUpdate(); }

void clCityOption::Draw() {
  const EffectParams none;
  gComAni.DrawFrame(&gScreen, 90, 104, 156, none, 0, false);
  // Up to four rows need no middle piece. Six rows draw two, at 194 and 224, and the bottom piece
  // follows at 254.
  for (int32_t k = 0; k <= rowCount_ - 5; ++k) gComAni.DrawFrame(&gScreen, 95, 194 + 30 * k, 157, none, 0, false);
  gComAni.DrawFrame(&gScreen, 90, 194 + 30 * std::max(0, rowCount_ - 4), 158, none, 0, false);
  gFontSettings.shadowColour = 1;
  gFontSettings.outline = 0;
  for (int32_t i = 0; i < rowCount_; ++i) {
    gFontSettings.textColour = i == cursor_ ? kCursorColour : kTextColour;
    DrawText(&gScreen, left_ + gSettings.tileWidth, top_ + gSettings.tileHeight + 10 + i * rowHeight_,
             gCity.GetOptionText(i));
  }
}

// The script is set running and the result stored before the switch, so the town finds both when
// it next updates.
void clCityOption::Choose(int32_t value, int32_t sound) {
  gIntFace.PlayFrameSound(sound);
  gCity.SetRunning(1);
  *result_ = value;
  gEngine.SetProcess(&gCity);
}

void clCityOption::OnKeyDown(int32_t) {
  // Without rows the modulo below would divide by zero.
  if (rowCount_ <= 0) return;
  switch (gKeyInput.GetKey()) {
    case 1:
    case 2:
      gIntFace.PlayFrameSound(kSoundUp);
      // Adding rowCount_ - 1 steps back without going negative: with 4 rows, 0 becomes 3.
      cursor_ = (cursor_ + rowCount_ - 1) % rowCount_;
      break;
    case 3:
    case 4:
      gIntFace.PlayFrameSound(kSoundDown);
      cursor_ = (cursor_ + 1) % rowCount_;
      break;
    case 13:
    case 32: OnLButtonDown(0, 0, 0); break;
    case 27: OnRButtonDown(0, 0, 0); break;
    default: break;
  }
}

void clCityOption::OnLButtonDown(int32_t, int32_t, int32_t) {
  if (result_ != nullptr) Choose(cursor_, kSoundConfirm);
}

void clCityOption::OnRButtonDown(int32_t, int32_t, int32_t) {
  if (result_ != nullptr) Choose(-1, kSoundCancel);
}

void clCityOption::OnMouseMove(int32_t x, int32_t y, int32_t) {
  const int32_t viewY = y - (gSettings.displayHeight - gSettings.viewHeight) / 2;
  const int32_t row = (viewY - top_) / rowHeight_;
  // Leaving when the row is unchanged keeps the sound to real cursor moves.
  if (row < 0 || row >= rowCount_ || x < left_ || x >= left_ + 128 || row == cursor_) return;
  gIntFace.PlayFrameSound(row > cursor_ ? kSoundDown : kSoundUp);
  cursor_ = row;
}
