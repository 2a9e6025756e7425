// The battle equip screen: the bag in two columns, the value table with its
// preview, the keys and the mouse.
#include "commands/battle_equip.h"

#include <array>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/item_use.h"
#include "data/chardata.h"
#include "data/equip_preview.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"

// Lists the bag in two columns beside a table of the unit's values, and equips the selected item
// on a click or confirm key. List row r stands for bag slot r + 1, so every access to the icon
// adds one. Open starts the shared window through Begin; Draw then paints and also advances the
// opening or closing. A cancel only clears open_, and Draw hands control back once the closing has
// run out.
clBattleEquip gBattleEquip;

namespace {
// Rows and item texts appear from opening frame 2 on, and vanish again when the closing falls
// below it.
constexpr int32_t kListFrom = 2;
// Inside the row's mouse cell (offsets 1-150 from the row's x in the right column).
constexpr int32_t kMarkerDX = 1, kIconDX = 22, kNameDX = 40, kNameDY = 4, kMarkerAfterDX = 126;
constexpr int32_t kTextX = 98, kText1Y = 308, kText2Y = 344;

}  // namespace

const clBattleEquip::ValueRow& clBattleEquip::GetValueRow(int32_t n) {
  return equip_values::kScreenRows[static_cast<size_t>(n)];
}

bool clBattleEquip::Open(int32_t unit) {
  // A unit without an icon also counts as 0 rows, so Open answers false and the current process
  // stays as it was.
  const int32_t rows = ListedItemRows(gScene.GetIcon(unit));
  if (rows == 0) return false;
  Begin(unit, rows);
  return true;
}

void clBattleEquip::Draw() {
  DrawWindow(kBase);
  const clIcon* icon = Icon();
  if (icon != nullptr) {
    if (openingFrame_ >= kListFrom) {
      for (int32_t r = 0; r < count_; ++r) {
        // Rows fill from left to right: row 3 lies at x = 213 + 165 = 378 and y = 86 + 26 = 112.
        const int32_t x = kColumnX + kColumnWidth * (r % 2), y = kRowY + kRowHeight * (r / 2);
        const int32_t colour =
            r == row_ ? kSelectedColour : icon->CanEquip(r + 1) ? kUsableColour : kUnusableColour;
        DrawItemRow(*icon, r + 1, x + kIconDX, x + kNameDX, y + kNameDY, colour);
        if (r == row_) DrawMarkers(x + kMarkerDX, x + kMarkerAfterDX, y);
      }
      if (row_ >= 0 && row_ < count_) {
        const int32_t item = icon->GetRecord().items[static_cast<size_t>(row_ + 1)];
        DrawTextIn(kTextX, kText1Y, kUsableColour, ItemData.GetText1(item));
        DrawTextIn(kTextX, kText2Y, kUsableColour, ItemData.GetText2(item));
      }
    }
    // then stays null when the selected item cannot be equipped, so the table gets the current
    // values alone.
    const clCharData* then = nullptr;
    if (row_ >= 0 && row_ < count_ && icon->CanEquip(row_ + 1))
      then = gEquipPreview.Make(*icon, icon->GetRecord().items[static_cast<size_t>(row_ + 1)]).GetCharData();
    equip_values::Draw(equip_values::kScreenRows, *icon->GetCharData(), then);
  }
  // After a cancel at frame 3, three draws step down to 0 and the fourth makes the previous screen
  // current.
  if (StepOpening()) ReturnToPrevious();
}

void clBattleEquip::OnKeyDown(int32_t) {
  TwoColumnListKey(gKeyInput.GetKey());
}

void clBattleEquip::OnMouseMove(int32_t x, int32_t y, int32_t) {
  // A point (400, 90) gives (90 - 35) / 26 = 2 full lines, so row 2 * 2 + 1 = 5, provided the list
  // has at least 6 rows.
  const int32_t row = TwoColumnRowAt(x, y, kMouseLeft, kMouseRight, kMouseSplit, kMouseTop, kRowHeight, count_);
  if (row >= 0) row_ = row;
}

// The window stays open after equipping, so further items can be changed before it is cancelled.
void clBattleEquip::OnLButtonDown(int32_t, int32_t, int32_t) {
  clIcon* icon = Icon();
  if (icon == nullptr || count_ <= 0) return;
  if (icon->CanEquip(row_ + 1)) {
    gIntFace.PlayFrameSound(kSoundConfirm);
    icon->Equip(row_ + 1);
  } else {
    gIntFace.PlayFrameSound(kSoundRefused);
  }
}

void clBattleEquip::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  if (const clIcon* icon = Icon()) gCursor.MoveTo(icon->GetX(), icon->GetY());
  open_ = 0;
}
