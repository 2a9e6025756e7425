// The item-use window: its rows, the keys and the mouse, and the request it
// hands to the target selection.
#include "commands/item_use.h"

#include "battle/scene.h"
#include "commands/action_run.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/keyinput.h"

// Lists a unit's bag in two columns and turns a click on a usable item into a target request. Open
// refuses a unit without listed rows; Draw then plays the opening and paints the rows, while the
// mouse and the list keys move row_. Rows skip bag slot 0, so row r stands for slot r + 1
// throughout.
clItemUse gItemUse;

namespace {
constexpr int32_t kListFrom = 2;
// Inside the row's mouse cell (offsets 1-150 from the row's x in the right column).
constexpr int32_t kMarkerDX = 1, kIconDX = 22, kNameDX = 40, kNameDY = 4, kMarkerAfterDX = 126;
constexpr int32_t kTextX = 98, kText1Y = 428, kText2Y = 464;
}  // namespace

bool clItemUse::Open(int32_t unit, uint8_t moved) {
  const clIcon* icon = gScene.GetIcon(unit);
  const int32_t rows = ListedItemRows(icon);
  if (rows == 0) return false;
  moved_ = moved;
  Begin(unit, rows);
  return true;
}

void clItemUse::Draw() {
  DrawWindow(kBase);
  const clIcon* icon = Icon();
  if (icon != nullptr && openingFrame_ >= kListFrom) {
    for (int32_t r = 0; r < count_; ++r) {
      const int32_t x = kColumnX + kColumnWidth * (r % 2), y = kRowY + kRowHeight * (r / 2);
      const int32_t colour =
          r == row_ ? kSelectedColour : icon->CanUseItem(r + 1, moved_) ? kUsableColour : kUnusableColour;
      DrawItemRow(*icon, r + 1, x + kIconDX, x + kNameDX, y + kNameDY, colour);
      if (r == row_) DrawMarkers(x + kMarkerDX, x + kMarkerAfterDX, y);
    }
    if (row_ >= 0 && row_ < count_) {
      const int32_t item = icon->GetRecord().items[static_cast<size_t>(row_ + 1)];
      DrawTextIn(kTextX, kText1Y, kUsableColour, ItemData.GetText1(item));
      DrawTextIn(kTextX, kText2Y, kUsableColour, ItemData.GetText2(item));
    }
  }
  if (StepOpening()) ReturnToPrevious();
}

void clItemUse::OnKeyDown(int32_t) {
  TwoColumnListKey(gKeyInput.GetKey());
}

void clItemUse::OnMouseMove(int32_t x, int32_t y, int32_t) {
  const int32_t row = TwoColumnRowAt(x, y, kMouseLeft, kMouseRight, kMouseSplit, kMouseTop, kRowHeight, count_);
  // A negative row means the pointer is on no listed item; the last choice then stays.
  if (row >= 0) row_ = row;
}

void clItemUse::OnLButtonDown(int32_t, int32_t, int32_t) {
  const clIcon* icon = Icon();
  if (icon == nullptr || count_ <= 0) return;
  if (!icon->CanUseItem(row_ + 1, moved_)) {
    gIntFace.PlayFrameSound(kSoundRefused);
    return;
  }
  gIntFace.PlayFrameSound(kSoundConfirm);
  // Starting from a blank request keeps nothing of an earlier aim. It is a member, so the pointer
  // given to gTargetSelect outlives this call.
  request_ = TargetRequest();
  icon->GetItemRange(row_ + 1, request_);
  request_.actor = unit_;
  request_.requester = &gItemDone;
  gTargetSelect.Open(&request_);
}

void clItemUse::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  open_ = 0;
}
