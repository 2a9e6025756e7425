// The item transfer screen and the holder helpers of the party screens.
#include "town/item_transfer.h"

#include <algorithm>
#include <cstring>

#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/namedata.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "town/city.h"

// mode_ holds two facts: its low bit is the active pane, and 2 or 3 means an item is being chosen
// there, 0 or 1 a holder. So adding or subtracting 2 enters or leaves item choice and ^ 1 switches
// panes. Each pane has its own cursors, but there is one scrollTop_, so two panes that both show
// the bag scroll together.
clItemTransfer gItemTransfer;

namespace party_screens {

namespace {
// Small portraits in the third interface bank, by base record 0-9.
constexpr std::array<int32_t, 10> kPortraitFrame{22, 21, 27, 26, 20, 28, 27, 27, 24, 23};
constexpr int32_t kBagPortrait = 25;
constexpr int32_t kTextColour = 30546;
}  // namespace

int32_t BuildHolders(HolderList& out, bool withBag) {
  // One place is held back for the bag, so it fits even when the party has more members than the
  // list can take.
  const int32_t room = withBag ? kMaxHolders - 1 : kMaxHolders;
  int32_t n = 0;
  for (int32_t m = 0; m < gCity.GetIconCount() && n < room; ++m) {
    if (gBaseData.GetType(gCity.GetIcon(m)->GetCharData()->GetData(attr::kBaseId)) == 0) out[static_cast<size_t>(n++)] = m;
  }
  // The bag is the last holder and is counted: five matching members give entries 0 to 4, the bag
  // at 5 and a result of 6. With the bag the result is at least 1.
  if (withBag) out[static_cast<size_t>(n++)] = kBag;
  for (int32_t k = n; k < kMaxHolders; ++k) out[static_cast<size_t>(k)] = kBag;
  return n;
}

void DrawHolderPortrait(int32_t holder, int32_t x, int32_t y) {
  int32_t frame = kBagPortrait;
  if (holder != kBag) {
    const int32_t base = gCity.GetIcon(holder)->GetCharData()->GetData(attr::kBaseId);
    if (base < 0 || base >= static_cast<int32_t>(kPortraitFrame.size())) return;
    frame = kPortraitFrame[static_cast<size_t>(base)];
  }
  gWbar[2].DrawFrame(&gScreen, x, y, frame, EffectParams{}, 0, false);
}

int32_t ListedCount(int32_t holder) {
  if (holder == kBag) return gScene.GetBagCount();
  return std::max(gCity.GetIcon(holder)->GetItemCount() - 1, 0);
}

void TextStyle(int32_t colour) {
  // gFontSettings keeps its values between calls, so text drawn after a highlighted row needs its
  // own call to get the plain colour back.
  gFontSettings.textColour = colour;
  gFontSettings.shadowColour = 1;
  gFontSettings.outline = 0;
}

void DrawHolderName(int32_t holder, int32_t centreX, int32_t bagX, int32_t y) {
  TextStyle(kTextColour);
  if (holder == kBag) {
    DrawText(&gScreen, bagX, y, "軍備庫");
    return;
  }
  const char* name = gNameData.GetName(gCity.GetIcon(holder)->GetCharData()->GetData(attr::kBaseId));
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  // Moves left by 12 for each pair of bytes in the name: 6 bytes start 36 before the centre, and
  // so do 7, as the odd byte is dropped.
  DrawText(&gScreen, centreX - (length / 2) * 12, y, name);
}

bool StepWindow(int32_t& step, uint8_t state, clProcess* back) {
  if (state == 1) {
    step = std::min(step + 1, 3);
    return true;
  }
  // Each Draw makes one step, so closing from step 3 shows steps 2 and 1 and hands over on the
  // third call. Step 0 is not drawn when opening either, since the step is raised first.
  step = std::max(step - 1, 0);
  if (step > 0) return true;
  gEngine.SetProcess(back);
  return false;
}

}  // namespace party_screens

namespace {

using party_screens::kBag;

constexpr int32_t kSoundRefused = 8, kSoundCancel = 10, kSoundConfirm = 11, kSoundBack = 12, kSoundOn = 13;
constexpr int32_t kTextColour = 30546, kSelectedColour = 32767;
constexpr int32_t kEquippedMark = 18, kBarBefore = 29, kBarAfter = 41, kMarker = 84;
constexpr int32_t kArrowUp = 65, kArrowDown = 53;

struct PaneLayout {
  int32_t holderX, holderY;      // holder k at (x + 32 (k mod 3), y + 32 (k div 3))
  int32_t nameCentre, bagNameX, nameY;
  int32_t itemsX, itemsY;        // listed item j from here
  int32_t arrowX, arrowUpY, arrowDownY;
};
constexpr std::array<PaneLayout, 2> kPanes{{{106, 97, 152, 116, 207, 197, 38, 418, 67, 252},
                                           {530, 337, 576, 540, 447, 82, 279, 294, 307, 492}}};

struct Area {
  int32_t left, top, right, bottom;  // left <= x < right, top <= y < bottom
  bool Holds(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};
// Holder grids: the cell origin is one pixel before the area.
constexpr std::array<Area, 2> kGrid{{{59, 50, 150, 140}, {483, 288, 575, 380}}};
constexpr std::array<int32_t, 2> kGridX{58, 482}, kGridY{49, 287};
// Scroll arrows of a shared-bag pane.
constexpr std::array<Area, 2> kScrollBack{{{364, 13, 390, 30}, {241, 251, 270, 270}}};
constexpr std::array<Area, 2> kScrollOn{{{366, 206, 390, 225}, {241, 448, 270, 470}}};
// Item areas: the upper one includes its edges on the left and top, the lower one excludes them.
constexpr std::array<Area, 2> kItems{{{198, 39, 560, 198}, {83, 280, 432, 436}}};
constexpr std::array<int32_t, 2> kItemRowTop{38, 279}, kItemColumnSplit{368, 258};

void Sound(int32_t frame) { gIntFace.PlayFrameSound(frame); }

}  // namespace

int32_t clItemTransfer::GetHolder(int32_t k) const {
  if (k < 0 || k >= holderCount_) return kBag;
  return holders_[static_cast<size_t>(k)];
}

int32_t clItemTransfer::PaneListed(int32_t pane) const {
  // With no holders GetHolder answers kBag, and without this test the bag's own count would be
  // returned.
  if (holderCount_ <= 0) return 0;
  return party_screens::ListedCount(PaneHolder(pane));
}

void clItemTransfer::Open() {
  holderCount_ = party_screens::BuildHolders(holders_, true);
  scrollTop_ = 0;
  mode_ = 0;
  holderCursor_ = {0, 0};
  windowStep_ = 0;
  state_ = 1;
  return_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
}

void clItemTransfer::SetCursors(int32_t holder0, int32_t item0, int32_t holder1, int32_t item1, int32_t mode) {
  holderCursor_ = {holder0, holder1};
  itemCursor_ = {item0, item1};
  mode_ = mode;
}

// Listed item n is slot n + 1 of a member but entry n of the bag. The bag branch has no range
// check here and relies on the cursor MoveItem has clamped; the member branch answers -1 past the
// end and removes nothing.
int32_t clItemTransfer::PickItem(int32_t pane) {
  const int32_t holder = PaneHolder(pane);
  const int32_t n = itemCursor_[Pane(pane)];
  if (holder == kBag) {
    const int32_t item = gScene.GetBagItem(n);
    gScene.RemoveBagItem(n);
    return item;
  }
  clIcon* icon = gCity.GetIcon(holder);
  if (n + 1 >= icon->GetItemCount()) return -1;
  const int32_t item = icon->GetItem(n + 1);
  icon->RemoveItem(n + 1);
  return item;
}

void clItemTransfer::MoveItem() {
  if (mode_ < 2) return;
  const int32_t p = mode_ - 2, q = 1 - p;
  // Space can switch item choice to a pane that lists nothing; the clamp below would then get an
  // upper bound of -1.
  if (PaneListed(p) == 0) return;
  // A cursor left past the list (kept from an earlier opening) points at its last item.
  int32_t& cursor = itemCursor_[Pane(p)];
  cursor = std::clamp(cursor, 0, PaneListed(p) - 1);
  const int32_t to = PaneHolder(q);
  if (to == kBag) {
    // The limit is tested before PickItem, which takes the item out of its holder; a refusal after
    // that would lose it.
    if (gScene.GetBagCount() >= kBagLimit) return;
    gScene.AddBagItem(PickItem(p));
  } else {
    if (party_screens::ListedCount(to) >= kMemberLimit) return;
    gCity.GetIcon(to)->AddItem(PickItem(p));
  }
  const int32_t left = PaneListed(p);
  // An emptied source has nothing left to choose, so its pane goes back to choosing a holder.
  // Otherwise the mode stays for further moves: taking the last of 3 items leaves 2, and the
  // cursor goes from 2 to 1.
  if (left == 0) mode_ = p;
  // The source's cursor is pulled back into its shortened list.
  cursor = std::clamp(cursor, 0, std::max(left - 1, 0));
}

void clItemTransfer::EnterDrawList() {
  gCity.EnterDrawList();
  gEngine.AddDraw(this, party_screens::kDepth);
}

void clItemTransfer::HolderKey(int32_t pane, int32_t key) {
  int32_t& c = holderCursor_[Pane(pane)];
  if (key == 1 && c >= 3) {
    c -= 3;
    Sound(kSoundBack);
  } else if (key == 2 && c > 0) {
    c -= 1;
    Sound(kSoundBack);
  } else if (key == 3 && c < holderCount_ - 3) {
    c += 3;
    Sound(kSoundOn);
  } else if (key == 4 && c < holderCount_ - 1) {
    c += 1;
    Sound(kSoundOn);
  }
  itemCursor_[Pane(pane)] = 0;
}

void clItemTransfer::ItemKey(int32_t pane, int32_t key) {
  // Indexed by key code 1 to 4, entry 0 being filler. Items stand in two columns, so keys 1 and 3
  // move by a row of 2. A step off the list is ignored, not wrapped: with 5 items and the cursor
  // at 3, key 3 would reach 5 and does nothing.
  static constexpr std::array<int32_t, 5> kStep{0, -2, -1, 2, 1};
  static constexpr std::array<int32_t, 5> kSound{0, kSoundOn, kSoundBack, kSoundOn, kSoundOn};
  int32_t& c = itemCursor_[Pane(pane)];
  const int32_t next = c + kStep[static_cast<size_t>(key)];
  if (next < 0 || next >= PaneListed(pane)) return;
  c = next;
  Sound(kSound[static_cast<size_t>(key)]);
}

// An arrow key moves the item cursor by at most 2, so one row of scroll keeps up with it: from
// cursor 11 with top 0, key 3 gives 13, and top 2 shows entries 2 to 13. Steps of 2 keep each
// entry in its column.
void clItemTransfer::FollowScroll() {
  if (mode_ < 2 || PaneHolder(mode_ & 1) != kBag) return;
  const int32_t c = itemCursor_[Pane(mode_)];
  if (c < scrollTop_) {
    scrollTop_ -= 2;
  } else if (c >= scrollTop_ + kBagRows) {
    scrollTop_ += 2;
  }
}

void clItemTransfer::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (holderCount_ <= 0) {
    if (key == 27) OnRButtonDown(0, 0, 0);
    return;
  }
  const int32_t pane = mode_ & 1;
  if (key >= 1 && key <= 4) {
    if (mode_ < 2) {
      HolderKey(pane, key);
    } else {
      ItemKey(pane, key);
    }
  } else if (key == 13) {
    Sound(kSoundConfirm);
    if (mode_ >= 2) {
      MoveItem();
    } else if (PaneListed(pane) > 0) {
      mode_ += 2;
    } else {
      MoveItem();
    }
  } else if (key == 32) {
    mode_ ^= 1;
    Sound(kSoundConfirm);
  } else if (key == 27) {
    OnRButtonDown(0, 0, 0);
  }
  FollowScroll();
}

void clItemTransfer::ClickHolderGrid(int32_t pane, int32_t index) {
  if (index >= holderCount_) return;
  holderCursor_[Pane(pane)] = index;
  itemCursor_[Pane(pane)] = 0;
  mode_ = pane;
  Sound(kSoundConfirm);
}

void clItemTransfer::ClickScroll(int32_t pane, bool back) {
  const int32_t length = PaneListed(pane);
  int32_t& c = itemCursor_[Pane(pane)];
  if (back) {
    if (scrollTop_ < 2) return;
    Sound(kSoundRefused);
    scrollTop_ -= 2;
    if (c >= 2) c -= 2;
  } else {
    // Scrolling stops once the last entry is shown: with 15 entries top 2 may go to 4, as 14 < 15,
    // but 4 stays, as 16 is not below 15.
    if (scrollTop_ + kBagRows >= length) return;
    Sound(kSoundRefused);
    scrollTop_ += 2;
    if (c < length - 2) c += 2;
  }
}

void clItemTransfer::OnLButtonDown(int32_t x, int32_t y, int32_t) {
  if (holderCount_ <= 0) return;
  for (int32_t pane = 0; pane < 2; ++pane) {
    const size_t p = Pane(pane);
    if (kGrid[p].Holds(x, y)) {
      ClickHolderGrid(pane, ((y - kGridY[p]) / 32) * 3 + (x - kGridX[p]) / 32);
      return;
    }
  }
  for (int32_t pane = 0; pane < 2; ++pane) {
    if (PaneHolder(pane) != kBag) continue;
    const size_t p = Pane(pane);
    if (kScrollBack[p].Holds(x, y)) {
      ClickScroll(pane, true);
      return;
    }
    if (kScrollOn[p].Holds(x, y)) {
      ClickScroll(pane, false);
      return;
    }
  }
  // The click position selects nothing: the item moved is the one the pointer or the keys chose
  // before, whichever item area was hit.
  if (kItems[0].Holds(x, y) || kItems[1].Holds(x, y)) {
    Sound(kSoundConfirm);
    MoveItem();
  }
}

void clItemTransfer::OnRButtonDown(int32_t, int32_t, int32_t) {
  Sound(kSoundCancel);
  if (mode_ >= 2) {
    mode_ -= 2;
  } else {
    state_ = 0;
  }
}

void clItemTransfer::PointItem(int32_t pane, int32_t index) {
  // The pointer gives a place among the shown entries; with scrollTop_ at 4, place 5 is bag entry
  // 9.
  if (PaneHolder(pane) == kBag) index += scrollTop_;
  if (index < 0 || index >= PaneListed(pane)) return;
  // Set before the comparison so that pointing at the other pane's current item still makes that
  // pane active.
  mode_ = 2 + pane;
  int32_t& c = itemCursor_[Pane(pane)];
  if (index == c) return;
  Sound(index > c ? kSoundOn : kSoundBack);
  c = index;
}

void clItemTransfer::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (holderCount_ <= 0) return;
  for (int32_t pane = 0; pane < 2; ++pane) {
    const size_t p = Pane(pane);
    if (!kItems[p].Holds(x, y)) continue;
    // Rows are 27 high: in the upper area (400, 100) gives row 62 / 27 = 2 and column 1, so index
    // 5. Each area spans six rows of two, which matches kBagRows.
    PointItem(pane, ((y - kItemRowTop[p]) / 27) * 2 + (x > kItemColumnSplit[p] ? 1 : 0));
    return;
  }
}

void clItemTransfer::Draw() {
  if (!party_screens::StepWindow(windowStep_, state_, return_)) return;
  gComAni.DrawFrame(&gScreen, 48, 48, kWindowFrame + windowStep_, EffectParams{}, 0, false);
  if (holderCount_ <= 0) return;
  DrawPane(0);
  DrawPane(1);
}

void clItemTransfer::DrawPane(int32_t pane) {
  const PaneLayout& at = kPanes[Pane(pane)];
  const EffectParams none{};
  const int32_t c = gFrameCount;
  for (int32_t k = 0; k < holderCount_; ++k) {
    party_screens::DrawHolderPortrait(holders_[static_cast<size_t>(k)], at.holderX + 32 * (k % 3),
                                      at.holderY + 32 * (k / 3));
  }
  const int32_t cursor = holderCursor_[Pane(pane)];
  if (mode_ == pane) {
    const int32_t x = at.holderX + 32 * (cursor % 3), y = at.holderY + 32 * (cursor / 3);
    gWbar[2].DrawFrame(&gScreen, x - 318, y - 225, kMarker + c % 7, none, 0, false);
  }
  const int32_t holder = PaneHolder(pane);
  party_screens::DrawHolderName(holder, at.nameCentre, at.bagNameX, at.nameY);
  const bool choosing = mode_ == pane + 2;
  const int32_t length = party_screens::ListedCount(holder);
  const int32_t first = holder == kBag ? scrollTop_ : 0;
  const int32_t shown = holder == kBag ? std::min(kBagRows, length - first) : length;
  const clIcon* icon = holder == kBag ? nullptr : gCity.GetIcon(holder);
  for (int32_t j = 0; j < shown; ++j) {
    const int32_t index = first + j;
    const int32_t item = icon != nullptr ? icon->GetRecord().items[static_cast<size_t>(index + 1)] : gScene.GetBagItem(index);
    // The 48 turns mouse coordinates into drawing ones, which is why itemsY equals kItemRowTop. In
    // pane 0, j = 3 stands at x 197 + 185 + 48 = 430 and y 38 + 27 + 48 = 113.
    const int32_t x = at.itemsX + 185 * (j % 2) + 48, y = at.itemsY + 27 * (j / 2) + 48;
    gWbar[2].DrawFrame(&gScreen, x, y, ItemData.GetData(item, itemcmd::kIcon, 0) + 2, none, 0, false);
    if (icon != nullptr && icon->IsEquipped(index + 1)) gWbar[2].DrawFrame(&gScreen, x, y, kEquippedMark, none, 0, false);
    const bool selected = choosing && index == itemCursor_[Pane(pane)];
    party_screens::TextStyle(selected ? kSelectedColour : kTextColour);
    DrawText(&gScreen, x + 26, y, ItemData.GetName(item));
    if (selected && icon != nullptr) {
      gWbar[2].DrawFrame(&gScreen, x - 16, y + 4, kBarBefore + c % 12, none, 0, false);
      gWbar[2].DrawFrame(&gScreen, x + 148, y + 4, kBarAfter + c % 12, none, 0, false);
    }
  }
  if (holder == kBag) {
    if (scrollTop_ > 0) gWbar[2].DrawFrame(&gScreen, at.arrowX, at.arrowUpY, kArrowUp + c % 12, none, 0, false);
    // The same test as in ClickScroll, so this arrow shows only while a click on it would scroll.
    if (scrollTop_ + kBagRows < length)
      gWbar[2].DrawFrame(&gScreen, at.arrowX, at.arrowDownY, kArrowDown + c % 12, none, 0, false);
  }
}
