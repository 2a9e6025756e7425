// The discard window: the list, the yes/no box, the keys and the mouse of both.
#include "commands/item_drop.h"

#include "battle/scene.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"

// Lets the player pick a bag row, asks yes or no, and removes the item on yes. The handlers work
// in two modes: confirm_ at 0 means the list, otherwise the box. boxOpen_ tells whether the box is
// sliding out or back, and input is ignored while it slides back. Drawing drives the state:
// DrawBox hands control back to the list, and Draw leaves the window once StepOpening returns
// true.
clItemDrop gItemDrop;

namespace {
constexpr int32_t kListFrom = 2;
constexpr int32_t kNameDY = 4;
constexpr int32_t kBoxX = 398, kBoxY = 278, kYesX = 385, kYesY = 308, kNoX = 386, kNoY = 372, kBoxStep = 18;
}  // namespace

// A unit with no listed rows is refused before Begin, so the window's state stays as it was.
bool clItemDrop::Open(int32_t unit) {
  const int32_t rows = ListedItemRows(gScene.GetIcon(unit));
  if (rows == 0) return false;
  Begin(unit, rows);
  confirm_ = 0;
  boxOpen_ = 0;
  boxFrame_ = 0;
  choice_ = kNo;
  highlight_ = 0;
  return true;
}

void clItemDrop::Draw() {
  DrawWindow(kBase);
  const clIcon* icon = Icon();
  if (icon != nullptr && openingFrame_ >= kListFrom) {
    for (int32_t r = 0; r < count_; ++r) {
      const int32_t y = kRowY + kRowHeight * r;
      DrawItemRow(*icon, r + 1, kIconX, kNameX, y + kNameDY, r == row_ ? kSelectedColour : kUsableColour);
      if (r == row_) DrawMarkers(kMarkerX, kMarkerAfterX, y);
    }
  }
  if (confirm_ != 0) DrawBox();
  if (StepOpening()) ReturnToPrevious();
}

void clItemDrop::DrawBox() {
  const EffectParams none{};
  gComAni.DrawFrame(&gScreen, kBoxX - kBoxStep * boxFrame_, kBoxY, kBoxBase + boxFrame_, none, 0, false);
  if (choice_ == kYes) {
    gComAni.DrawFrame(&gScreen, kYesX - kBoxStep * boxFrame_, kYesY, kYesHighlight + highlight_, none, 0, false);
  } else {
    gComAni.DrawFrame(&gScreen, kNoX - kBoxStep * boxFrame_, kNoY, kNoHighlight + highlight_, none, 0, false);
  }
  // Stepping after drawing means frame 0 is shown too. Fully out, boxFrame_ is 3 and the box
  // stands at 398 - 18 * 3 = 344; closing from there takes four draws, the last of which clears
  // confirm_.
  if (highlight_ < 3) ++highlight_;
  if (boxOpen_ != 0) {
    if (boxFrame_ < 3) ++boxFrame_;
  } else if (boxFrame_ > 0) {
    --boxFrame_;
  } else {
    confirm_ = 0;  // back to list mode
  }
}

void clItemDrop::Choose(int32_t choice) {
  // Without this, each mouse move inside the same button would restart the highlight and repeat
  // the sound.
  if (choice == choice_) return;
  choice_ = choice;
  highlight_ = 0;
  gIntFace.PlayFrameSound(kSoundRefused);
}

void clItemDrop::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (confirm_ != 0) {
    if (boxOpen_ == 0) return;
    if (key == 1 || key == 2) {
      Choose(kYes);
    } else if (key == 3 || key == 4) {
      Choose(kNo);
    } else {
      ConfirmOrCancelKey(key);
    }
    return;
  }
  WrappingListKey(key);
}

void clItemDrop::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (confirm_ != 0) {
    if (boxOpen_ == 0 || x < kBoxLeft || x > kBoxRight) return;
    if (y >= kYesTop && y <= kYesBottom) {
      Choose(kYes);
    } else if (y >= kNoTop && y <= kNoBottom) {
      Choose(kNo);
    }
    return;
  }
  if (x < kMouseLeft || x > kMouseRight) return;
  // Truncation also gives row 0 to the 24 pixels above the list: y = 17 yields -24 / 25 = 0, y =
  // 16 yields -1.
  const int32_t row = (y - kMouseTop) / kRowHeight;  // truncated toward zero
  if (row >= 0 && row < count_) row_ = row;
}

void clItemDrop::OnLButtonDown(int32_t, int32_t, int32_t) {
  if (confirm_ != 0) {
    if (boxOpen_ == 0) return;
    gIntFace.PlayFrameSound(kSoundConfirm);
    clIcon* icon = Icon();
    if (choice_ == kYes && icon != nullptr && row_ >= 0 && row_ < count_) {
      // Bag slots count from 1, rows from 0.
      icon->RemoveItem(row_ + 1);
      count_ = ListedItemRows(icon);
      // Removing the last of three rows leaves count_ 2, so row_ goes from 2 to 1.
      if (row_ >= count_ && count_ > 0) row_ = count_ - 1;
      if (count_ == 0) open_ = 0;
    }
    boxOpen_ = 0;
    return;
  }
  if (count_ <= 0) return;
  gIntFace.PlayFrameSound(kSoundConfirm);
  confirm_ = 1;
  boxOpen_ = 1;
  boxFrame_ = 0;
  // The box starts on no, so confirming twice in a row discards nothing.
  choice_ = kNo;
  highlight_ = 0;
}

void clItemDrop::OnRButtonDown(int32_t, int32_t, int32_t) {
  if (confirm_ != 0) {
    if (boxOpen_ == 0) return;
    gIntFace.PlayFrameSound(kSoundCancel);
    boxOpen_ = 0;
    return;
  }
  gIntFace.PlayFrameSound(kSoundCancel);
  open_ = 0;
}
