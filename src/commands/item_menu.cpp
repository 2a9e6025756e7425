// The item sub-menu: its pictures and highlight, the keys and the mouse, and
// the window each row opens.
#include "commands/item_menu.h"

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/battle_equip.h"
#include "commands/item_drop.h"
#include "commands/item_trade.h"
#include "commands/item_use.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"

// Shows a four-row menu and hands over to the window of the chosen row. Confirm and cancel only
// record the decision and clear open_; Draw then plays the closing frames and calls Execute at
// opening frame 0. Execute returns to the previous screen or opens the next window, so row_ and
// cancel_ must keep their values until then.
clItemMenu gItemMenu;

bool clItemMenu::Open(int32_t unit, uint8_t moved) {
  const clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr) return false;
  if (gBaseData.GetType(icon->GetCharData()->GetData(attr::kPersonId)) != 0) return false;
  moved_ = moved;
  Begin(unit, kRows);
  cancel_ = 0;
  keyChoice_ = 0;
  highlightFrame_ = 0;
  return true;
}

void clItemMenu::Update() {
  clBattleWindow::Update();
  gCursor.HideRange();
}

void clItemMenu::Draw() {
  const EffectParams none{};
  if (gScene.GetMenuFrameFlag() == 1) {
    // After a choice by key the backdrop follows the opening frame, from 121 down to 118 while
    // closing. At opening frame 3 both formulas give 121, so clearing keyChoice_ there causes no
    // jump.
    const int32_t frame = keyChoice_ != 0 ? kKeyBackdrop + openingFrame_ : kBackdrop;
    gComAni.DrawFrame(&gScreen, kX, kY, frame, none, 0, false);
  }
  DrawWindow(kBase);
  // Each row has four highlight frames, in descending blocks: row 0 uses 36 to 39, row 3 uses 24
  // to 27.
  gComAni.DrawFrame(&gScreen, kHighlightX, kRowY + kRowHeight * row_, (9 - row_) * 4 + highlightFrame_, none, 0,
                    false);
  if (open_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
    if (highlightFrame_ < 3) ++highlightFrame_;
    if (openingFrame_ == 3) keyChoice_ = 0;
  } else if (openingFrame_ > 0) {
    --openingFrame_;
    if (highlightFrame_ > 0) --highlightFrame_;
  } else {
    Execute();
  }
}

void clItemMenu::Select(int32_t row) {
  row_ = row;
  highlightFrame_ = 0;
}

void clItemMenu::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (key == 1 || key == 2) {
    // Adding kRows keeps the dividend from going negative: from row 0, (0 + 4 - 1) % 4 is 3.
    Select((row_ + kRows - 1) % kRows);
    gIntFace.PlayFrameSound(kSoundUp);
  } else if (key == 3 || key == 4) {
    Select((row_ + 1) % kRows);
    gIntFace.PlayFrameSound(kSoundDown);
  } else if (key == 13 || key == 32) {
    keyChoice_ = 1;
    OnLButtonDown(0, 0, key);
  } else if (key == 27) {
    OnRButtonDown(0, 0, key);
  }
}

void clItemMenu::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (x < kMouseLeft || x > kMouseRight) return;
  const int32_t row = (y - kMouseTop) / kRowHeight;  // truncated toward zero
  // Staying on the same row must not restart its highlight. Truncation makes y from 121 to 179 row
  // 0.
  if (row < 0 || row >= kRows || row == row_) return;
  Select(row);
}

void clItemMenu::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundConfirm);
  open_ = 0;
}

void clItemMenu::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  cancel_ = 1;
  open_ = 0;
}

void clItemMenu::Execute() {
  if (cancel_ != 0) {
    gEngine.SetProcess(previous_);
  } else {
    switch (row_) {
      case kUse:
        gItemUse.Open(unit_, moved_);
        break;
      case kExchange:
        // Starts from a fresh request so that no field of an earlier exchange survives. It is a
        // member because its address is handed on and must stay valid after Execute returns.
        request_ = TargetRequest();
        request_.mode = 0;
        request_.targetKind = 7;
        request_.halfWidth = 0;
        request_.budget = 1;
        request_.minimum = 1;
        request_.actor = unit_;
        request_.requester = &gItemTrade;
        gTargetSelect.Open(&request_);
        break;
      case kEquip:
        gBattleEquip.Open(unit_);
        break;
      case kDiscard:
        gItemDrop.Open(unit_);
        break;
      default:
        break;
    }
  }
  // Makes the menu unfold again when it is next drawn, also when the discard window refused to
  // open for lack of rows.
  open_ = 1;
}
