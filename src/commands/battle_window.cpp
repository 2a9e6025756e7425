// The shared frame calls, opening and row drawing of the battle's list windows.
#include "commands/battle_window.h"

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"

// Gives the battle's list windows their common life cycle, key handling and row drawing. Begin
// saves the running process and takes its place; each frame then runs the scene beneath with its
// input locked and draws the window on top. The derived window's Draw calls StepOpening, and once
// that answers true it calls ReturnToPrevious. Rows count from 0 while bag slots count from 1, so
// an icon with one item, like a null icon, yields 0 rows here.
int32_t ListedItemRows(const clIcon* icon) {
  if (icon == nullptr) return 0;
  return icon->GetItemCount() > 1 ? icon->GetItemCount() - 1 : 0;
}

// With 5 rows, down from row 2 gives 4, but from row 3 it stays at 3 because the last line has no
// right entry. Left from row 2 gives 1, the right end of the line above.
int32_t StepTwoColumnRow(int32_t row, int32_t count, int32_t key) {
  if (key == 1 && row > 1) return row - 2;
  if (key == 2 && row > 0) return row - 1;
  if (key == 3 && row < count - 2) return row + 2;
  if (key == 4 && row < count - 1) return row + 1;
  return row;
}

int32_t TwoColumnRowAt(int32_t x, int32_t y, int32_t left, int32_t right, int32_t split, int32_t top,
                       int32_t rowHeight, int32_t count) {
  if (x < left || x > right) return -1;
  // With top 35 and height 26, y = 10 still counts as the first line, as -25 / 26 is 0; y = 9
  // gives -1 and falls outside.
  const int32_t row = (y - top) / rowHeight * 2 + (x > split ? 1 : 0);  // truncated toward zero
  return row >= 0 && row < count ? row : -1;
}

void clBattleWindow::Update() {
  // The lock comes before the scene's frame so that the scene does not act on input meant for the
  // window; the cursor is hidden last, after anything the scene did to it.
  gScene.LockInput();
  gScene.Update();
  gCursor.Show(0);
}

void clBattleWindow::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clBattleWindow::PostUpdate() { gScene.PostUpdate(); }

clIcon* clBattleWindow::Icon() const { return gScene.GetIcon(unit_); }

void clBattleWindow::Begin(int32_t unit, int32_t count) {
  unit_ = unit;
  count_ = count;
  // This must be read before SetProcess, or the window would name itself as the screen to return
  // to.
  previous_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
  gCursor.Show(0);
  row_ = 0;
  openingFrame_ = 0;
  open_ = 1;
}

void clBattleWindow::DrawWindow(int32_t base) const {
  gComAni.DrawFrame(&gScreen, kX, kY, base + openingFrame_, EffectParams{}, 0, false);
}

// The frame runs from 0 to 3 while open. Closing from 3, three calls answer false and the fourth
// answers true.
bool clBattleWindow::StepOpening() {
  if (open_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
    return false;
  }
  if (openingFrame_ > 0) {
    --openingFrame_;
    return false;
  }
  return true;
}

void clBattleWindow::ReturnToPrevious() {
  if (const clIcon* icon = Icon()) gCursor.MoveTo(icon->GetX(), icon->GetY());
  gEngine.SetProcess(previous_);
}

bool clBattleWindow::ConfirmOrCancelKey(int32_t key) {
  // The handlers are virtual, so a key reaches the derived window's own click code, with the key
  // passed as the flags.
  if (key == 13 || key == 32) {
    OnLButtonDown(0, 0, key);
  } else if (key == 27) {
    OnRButtonDown(0, 0, key);
  } else {
    return false;
  }
  return true;
}

void clBattleWindow::WrappingListKey(int32_t key) {
  if (count_ <= 0) return;
  if (key == 1 || key == 2) {
    // Adding count_ first keeps the remainder from going negative: row 0 of 3 goes to 2. The check
    // for rows above also prevents a division by zero.
    row_ = (row_ + count_ - 1) % count_;
    gIntFace.PlayFrameSound(kSoundUp);
  } else if (key == 3 || key == 4) {
    row_ = (row_ + 1) % count_;
    gIntFace.PlayFrameSound(kSoundDown);
  } else {
    ConfirmOrCancelKey(key);
  }
}

void clBattleWindow::TwoColumnListKey(int32_t key) {
  if (count_ <= 0) return;
  if (key >= 1 && key <= 4) {
    const int32_t row = StepTwoColumnRow(row_, count_, key);
    if (row != row_) gIntFace.PlayFrameSound(row < row_ ? kSoundUp : kSoundDown);
    row_ = row;
  } else {
    ConfirmOrCancelKey(key);
  }
}

void clBattleWindow::DrawMarkers(int32_t beforeX, int32_t afterX, int32_t y) {
  const int32_t step = gFrameCount % kMarkerFrames;
  // A negative frame count leaves a negative remainder: -5 becomes 7, so the marker frames stay
  // within 29 to 40 and 41 to 52.
  const int32_t phase = step < 0 ? step + kMarkerFrames : step;
  gWbar[2].DrawFrame(&gScreen, beforeX, y, kMarkerBefore + phase, EffectParams{}, 0, false);
  gWbar[2].DrawFrame(&gScreen, afterX, y, kMarkerAfter + phase, EffectParams{}, 0, false);
}

void clBattleWindow::DrawTextIn(int32_t x, int32_t y, int32_t colour, const char* text) {
  if (text == nullptr) return;
  // The colour is a global font setting and stays in force for later text until something sets it
  // again.
  gFontSettings.textColour = colour;
  DrawText(&gScreen, x, y, text);
}

void clBattleWindow::DrawItemRow(const clIcon& icon, int32_t slot, int32_t iconX, int32_t nameX, int32_t y,
                                 int32_t colour) {
  if (slot < 0 || slot >= icon.GetItemCount()) return;
  const int32_t item = icon.GetRecord().items[static_cast<size_t>(slot)];
  gWbar[2].DrawFrame(&gScreen, iconX, y, ItemData.GetData(item, itemcmd::kIcon) + kIconBase, EffectParams{}, 0,
                     false);
  if (icon.IsEquipped(slot)) gWbar[2].DrawFrame(&gScreen, iconX, y, kEquippedMark, EffectParams{}, 0, false);
  DrawTextIn(nameX, y, colour, ItemData.GetName(item));
}
