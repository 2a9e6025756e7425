// The sell shop: the holder grid, the list of a holder's items with their
// half prices, selling, and the pages of the shared item bag.
#include "town/shop_sell.h"

#include <algorithm>

#include "battle/scene.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/shop_buy.h"

clShopSell gShopSell;

namespace {

constexpr int32_t kSoundCancel = 10, kSoundConfirm = 11, kSoundUp = 12, kSoundDown = 13;
constexpr int32_t kPlainColour = 30546, kCursorColour = 32767;
constexpr int32_t kWindowFrame = 192;
constexpr int32_t kSameDigits = 76, kPriceDigits = 96, kPriceMark = 120;
constexpr int32_t kMarkerFrame = 84, kMarkerFrames = 7;
constexpr int32_t kPageBackFrame = 297, kPageOnFrame = 296;
// Rows count from 0, so the list shows thirteen at once.
constexpr int32_t kLastRow = 12;

// The holder grid: three columns of 32 pixels from x 377, rows of 32 from y 110.
int32_t GridIndex(int32_t x, int32_t y) { return ((y - 110) / 32) * 3 + (x - 377) / 32; }
// Items are drawn 4 pixels above this, so row 0 starts at 83, or 35 in view pixels, the value from
// which OnMouseMove counts its rows of 25.
int32_t RowY(int32_t row) { return 87 + 25 * row; }

}  // namespace

// For the bag this is the number of entries on all pages together. For a member slot 0 is left
// out, and the lower bound of 0 covers a member with no slots at all.
int32_t clShopSell::ListedCount() const {
  const int32_t holder = Holder();
  if (holder < 0) return gScene.GetBagCount();
  return std::max(0, gCity.GetIcon(holder)->GetItemCount() - 1);
}

// Only the bag has pages. A member's list starts at 0 even if pageTop_ still holds a page from the
// bag.
int32_t clShopSell::ListTop() const { return Holder() < 0 ? pageTop_ : 0; }

void clShopSell::KeepCursorInList() {
  // itemCursor_ is a row on the page and not an entry of the list, so the page top is taken off
  // first. With 30 entries and pageTop_ 26, row 12 becomes 3; an empty list gives 0.
  itemCursor_ = std::max(0, std::min(itemCursor_, ListedCount() - ListTop() - 1));
}

void clShopSell::Open() {
  holderCount_ = FillShopHolders(holders_);
  holderCursor_ = itemCursor_ = pageTop_ = 0;
  focus_ = 0;
  windowStep_ = 0;
  state_ = 1;
  // Remembered before this screen becomes current, for the way out in OnRButtonDown.
  return_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
}

void clShopSell::EnterDrawList() {
  gCity.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clShopSell::Draw() {
  windowStep_ = std::min(windowStep_ + 1, 3);
  const EffectParams none{};
  gFontSettings.shadowColour = 1;
  gFontSettings.outline = 0;
  gComAni.DrawFrame(&gScreen, 48, 48, kWindowFrame + windowStep_, none, 0, false);
  for (int32_t k = 0; k < holderCount_; ++k) {
    const int32_t frame = shop::PortraitFrame(holders_[static_cast<size_t>(k)]);
    // Less the offset of 48 this is the grid of GridIndex, from (377, 110) with three columns of
    // 32 pixels. Holder 4 stands in column 1 of row 1, at (457, 190).
    if (frame >= 0) gWbar[2].DrawFrame(&gScreen, 425 + 32 * (k % 3), 158 + 32 * (k / 3), frame, none, 0, false);
  }
  if (focus_ == 0) {
    gWbar[2].DrawFrame(&gScreen, 107 + 32 * (holderCursor_ % 3), 158 + 32 * (holderCursor_ / 3) - 225,
                       kMarkerFrame + gFrameCount % kMarkerFrames, none, 0, false);
  }
  DrawNumber(&gScreen, 575, 443, gScene.GetMoney(), kSameDigits, 8, "%08d", 0, none);
  const int32_t holder = Holder();
  shop::DrawHolderName(holder, 435, 471, 267);
  const int32_t n = ListedCount();
  const int32_t top = ListTop();
  // The bag shows at most thirteen entries, fewer on its last page, while a member's items are all
  // shown.
  const int32_t rows = holder < 0 ? std::min(kLastRow + 1, n - top) : n;
  for (int32_t j = 0; j < rows; ++j) {
    const int32_t y = RowY(j);
    // Row j is slot j + 1 for a member, because slot 0 is not listed; for the bag it counts from
    // the page top.
    const int32_t item = holder < 0 ? gScene.GetBagItem(top + j) : gCity.GetIcon(holder)->GetItem(j + 1);
    shop::DrawItem(item, 107, 133, y - 4, focus_ == 1 && j == itemCursor_ ? kCursorColour : kPlainColour);
    if (holder >= 0 && gCity.GetIcon(holder)->IsEquipped(j + 1)) shop::DrawEquippedMark(107, y - 4);
    // Whole-number halving drops the odd unit, so a price of 25 shows 12. Sell pays by the same
    // expression, and the two have to stay equal.
    DrawNumber(&gScreen, 260, y, shop::Price(item) / 2, kPriceDigits, 10, "%05d", 0, none);
    gWbar[0].DrawFrame(&gScreen, 311, y + 2, kPriceMark, none, 0, false);
  }
  if (focus_ == 1 && rows > 0) shop::DrawRowMarkers(91, 322, RowY(itemCursor_));
  // The page arrows blink: they are hidden for 3 of every 15 frames. Each appears only while there
  // is a page in its direction.
  if (holder < 0 && (gFrameCount / 3) % 5 != 0) {
    if (pageTop_ > 0) gComAni.DrawFrame(&gScreen, 64, 70, kPageBackFrame, none, 0, false);
    if (pageTop_ + kPageRows < n) gComAni.DrawFrame(&gScreen, -280, 70, kPageOnFrame, none, 0, false);
  }
}

void clShopSell::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (key == 13 || key == 32) {
    // Position (0, 0) lies outside both the grid and the page arrows, so the keys always act on
    // the cursor.
    OnLButtonDown(0, 0, 0);
  } else if (key == 27) {
    OnRButtonDown(0, 0, 0);
  } else if (key >= 1 && key <= 4) {
    if (focus_ == 0) HolderKey(key);
    else ItemKey(key);
  }
}

void clShopSell::HolderKey(int32_t key) {
  if (holderCount_ <= 0) return;
  // Indexed by the key code 1-4 (up, left, down, right); entry 0 is only a filler. Up and down
  // move by a whole grid row of three.
  static constexpr int32_t kStep[5] = {0, -3, -1, 3, 1};
  static constexpr int32_t kSound[5] = {0, kSoundUp, kSoundConfirm, kSoundDown, kSoundDown};
  const int32_t to = holderCursor_ + kStep[key];
  // There is no wrapping. With five holders, down from 1 reaches 4, while up from 1 would give -2
  // and is refused.
  if (to >= 0 && to < holderCount_) {
    holderCursor_ = to;
    gIntFace.PlayFrameSound(kSound[key]);
  }
  itemCursor_ = 0;
}

void clShopSell::ItemKey(int32_t key) {
  const int32_t n = ListedCount();
  switch (key) {
    case 1:
      if (itemCursor_ > 0) {
        --itemCursor_;
        gIntFace.PlayFrameSound(kSoundUp);
      }
      break;
    case 3:
      // The step is limited by the page here and by the list in KeepCursorInList: with three
      // items, row 2 goes to 3 and is brought back to 2.
      if (itemCursor_ < kLastRow) {
        ++itemCursor_;
        gIntFace.PlayFrameSound(kSoundDown);
      }
      KeepCursorInList();
      break;
    case 2:
      if (pageTop_ >= kPageRows) {
        // Going back needs no correction of the cursor, since the same row on an earlier page is a
        // lower entry and therefore still exists.
        pageTop_ -= kPageRows;
        gIntFace.PlayFrameSound(kSoundUp);
      }
      break;
    case 4:
      if (pageTop_ + kPageRows < n) {
        gIntFace.PlayFrameSound(kSoundDown);
        pageTop_ += kPageRows;
        // The next page may be shorter than the row the cursor stands on.
        KeepCursorInList();
      }
      break;
    default: break;
  }
}

void clShopSell::OnLButtonDown(int32_t x, int32_t y, int32_t) {
  if (x >= 378 && x < 470 && y >= 111 && y < 205) {
    // Position (410, 145) gives 1 * 3 + 1 = 4. An index past the last holder is an empty cell and
    // falls through to the handling below.
    const int32_t index = GridIndex(x, y);
    if (index < holderCount_) {
      holderCursor_ = index;
      focus_ = 1;
      itemCursor_ = 0;
      gIntFace.PlayFrameSound(kSoundConfirm);
      return;
    }
  }
  const int32_t n = ListedCount();
  if (focus_ == 0) {
    // From the grid, the focus moves to the list only if there is something to sell.
    if (n > 0) {
      focus_ = 1;
      gIntFace.PlayFrameSound(kSoundConfirm);
    }
    return;
  }
  // Choosing a holder in the grid sets the focus even when it has no items, so an empty list has
  // to be turned away here.
  if (n <= 0) return;
  gIntFace.PlayFrameSound(kSoundConfirm);
  if (Holder() < 0) {
    // The arrows are tested before selling, and both return even when there is no page to turn to,
    // so a click on an arrow never sells an item.
    const bool arrowRow = y >= 181 && y < 205;
    if (arrowRow && x >= 21 && x < 50) {
      if (pageTop_ >= kPageRows) pageTop_ -= kPageRows;
      return;
    }
    if (arrowRow && x >= 281 && x < 310) {
      if (pageTop_ + kPageRows < n) {
        pageTop_ += kPageRows;
        KeepCursorInList();
      }
      return;
    }
  }
  Sell();
}

void clShopSell::Sell() {
  const int32_t holder = Holder();
  if (holder < 0) {
    const int32_t entry = pageTop_ + itemCursor_;
    if (entry < 0 || entry >= gScene.GetBagCount()) return;
    // Read before the removal, after which this position no longer holds the sold item.
    const int32_t item = gScene.GetBagItem(entry);
    gScene.RemoveBagItem(entry);
    gScene.AddMoney(shop::Price(item) / 2);
    const int32_t count = gScene.GetBagCount();
    // If the sale emptied the page, the page before it is shown. This has to come before the
    // cursor is corrected, because that bound depends on pageTop_.
    if (pageTop_ >= count && pageTop_ >= kPageRows) pageTop_ -= kPageRows;
    if (pageTop_ + itemCursor_ >= count) itemCursor_ = std::max(0, count - pageTop_ - 1);
    // With nothing left to sell, the focus goes back to the holder grid.
    if (count == 0) focus_ = 0;
    return;
  }
  clIcon* member = gCity.GetIcon(holder);
  const int32_t slot = itemCursor_ + 1;
  if (slot < 1 || slot >= member->GetItemCount()) return;
  const int32_t item = member->GetItem(slot);
  member->RemoveItem(slot);
  gScene.AddMoney(shop::Price(item) / 2);
  const int32_t left = member->GetItemCount() - 1;
  // After the last row is sold the cursor moves up one: selling row 2 of three items leaves two,
  // and the cursor goes to 1.
  if (itemCursor_ >= left && itemCursor_ > 0) --itemCursor_;
  if (left <= 0) focus_ = 0;
}

void clShopSell::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  // The first press leaves the item list for the grid, the second leaves the shop at once, without
  // a closing animation.
  if (focus_ == 1) {
    focus_ = 0;
    return;
  }
  gEngine.SetProcess(return_);
}

void clShopSell::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (focus_ == 0) {
    if (x < 377 || x >= 471 || y < 110 || y >= 206) return;
    const int32_t index = GridIndex(x, y);
    if (index >= holderCount_ || index == holderCursor_) return;
    gIntFace.PlayFrameSound(index > holderCursor_ ? kSoundDown : kSoundUp);
    holderCursor_ = index;
    // The row belonged to the former holder's list, which may have been longer.
    itemCursor_ = 0;
    return;
  }
  if (x < 55 || x > 290) return;
  const int32_t row = (y - 35) / 25;
  const int32_t n = ListedCount();
  if (row < 0) return;
  // In the bag the row must lie on the page and its entry within the whole list; a member's list
  // has no pages, so its length alone decides.
  if (Holder() < 0 ? (row > kLastRow || pageTop_ + row >= n) : row >= n) return;
  if (row == itemCursor_) return;
  gIntFace.PlayFrameSound(row > itemCursor_ ? kSoundDown : kSoundUp);
  itemCursor_ = row;
}
