// The equipment screen: holders, items, equipping and the preview.
#include "town/equip_screen.h"

#include <algorithm>
#include <array>

#include "data/chardata.h"
#include "data/equip_preview.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "town/city.h"

// One object serves each opening, so its state outlives a closing: Open resets focus, holder
// cursor and window step, while itemCursor_ keeps its value until it is reset or clamped. focus_
// is 0 while a holder is chosen and 1 while an item is chosen. Cancelling at focus 0 only sets
// state_ to 0; Draw then plays the window out and hands over to return_.
clEquip gEquip;

namespace {

constexpr int32_t kSoundRefused = 8, kSoundCancel = 10, kSoundConfirm = 11, kSoundBack = 12, kSoundOn = 13;
constexpr int32_t kTextColour = 30546, kSelectedColour = 32767;
constexpr int32_t kEquippedMark = 18, kBarBefore = 29, kBarAfter = 41, kMarker = 84;
// Drawing coordinates are 48 greater than mouse coordinates: the grid is drawn from (425, 158) and
// hit from (377, 110), and row 0 is drawn at y 93 but counted from y 45. A change here has to be
// matched in GridIndex and OnMouseMove.
constexpr int32_t kHoldersX = 425, kHoldersY = 158, kMarkerX = 107;
constexpr int32_t kNameCentre = 471, kNameY = 267;
constexpr int32_t kRowY = 93, kRowHeight = 25, kIconX = 170, kNameX = 196, kBarBeforeX = 154, kBarAfterX = 318;

void Sound(int32_t frame) { gIntFace.PlayFrameSound(frame); }

// The holder grid of a click (377 < x < 470, 110 < y < 205) and of a mouse
// move (377 <= x < 471, 110 <= y < 206); -1 outside.
int32_t GridIndex(int32_t x, int32_t y, bool click) {
  const bool inside = click ? (x > 377 && x < 470 && y > 110 && y < 205) : (x >= 377 && x < 471 && y >= 110 && y < 206);
  if (!inside) return -1;
  // Cells are 32 pixels square, three to a row: (410, 150) gives row 40 / 32 = 1 and column 33 /
  // 32 = 1, so index 4. The bounds allow 0 to 8, and callers must still compare with holderCount_;
  // holders past the ninth are reached by key.
  return ((y - 110) / 32) * 3 + (x - 377) / 32;
}

}  // namespace

int32_t clEquip::GetHolder(int32_t k) const {
  if (k < 0 || k >= holderCount_) return party_screens::kBag;
  return holders_[static_cast<size_t>(k)];
}

void clEquip::Open() {
  holderCount_ = party_screens::BuildHolders(holders_, false);
  windowStep_ = 0;
  state_ = 1;
  focus_ = 0;
  holderCursor_ = 0;
  // Taken before SetProcess, or the screen would record itself as the one to return to.
  return_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
}

void clEquip::SetCursors(int32_t holder, int32_t item, int32_t focus) {
  holderCursor_ = holder;
  itemCursor_ = item;
  focus_ = focus;
}

clIcon* clEquip::Member() const {
  if (holderCursor_ < 0 || holderCursor_ >= holderCount_) return nullptr;
  return gCity.GetIcon(holders_[static_cast<size_t>(holderCursor_)]);
}

int32_t clEquip::Listed() const {
  const clIcon* m = Member();
  // Slot 0 is left out of the list, so listed item j is slot j + 1 and a count of four gives three
  // rows.
  return m != nullptr ? std::max(m->GetItemCount() - 1, 0) : 0;
}

// Item focus; a cursor kept from an earlier opening past this member's list
// points at its last item.
void clEquip::EnterItems() {
  focus_ = 1;
  // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a low bound
  // no greater than the high one.
  itemCursor_ = std::clamp(itemCursor_, 0, std::max(Listed() - 1, 0));
}

void clEquip::EnterDrawList() {
  gCity.EnterDrawList();
  gEngine.AddDraw(this, party_screens::kDepth);
}

void clEquip::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (key == 27) {
    // Handled ahead of the holder test so that Escape still closes a screen that has no holders.
    OnRButtonDown(0, 0, 0);
    return;
  }
  if (holderCount_ <= 0) return;
  if (key == 13 || key == 32) {
    // (0, 0) lies outside the holder grid, so the click handler goes on to act on the current
    // cursor.
    OnLButtonDown(0, 0, 0);
  } else if (key >= 1 && key <= 4 && focus_ == 0) {
    if (key == 1 && holderCursor_ > 2) {
      holderCursor_ -= 3;
      Sound(kSoundBack);
    } else if (key == 2 && holderCursor_ > 0) {
      holderCursor_ -= 1;
      Sound(kSoundBack);
    } else if (key == 3 && holderCursor_ < holderCount_ - 3) {
      holderCursor_ += 3;
      Sound(kSoundOn);
    } else if (key == 4 && holderCursor_ < holderCount_ - 1) {
      holderCursor_ += 1;
      Sound(kSoundOn);
    }
    itemCursor_ = 0;
  } else if ((key == 1 || key == 3) && focus_ == 1) {
    const int32_t n = Listed();
    if (n < 1) return;
    if (key == 1) {
      // n is added because % keeps the sign of its left operand: with n = 4, going up from 0 gives
      // 3 % 4 = 3, where -1 % 4 would give -1.
      itemCursor_ = (itemCursor_ - 1 + n) % n;
      Sound(kSoundBack);
    } else {
      itemCursor_ = (itemCursor_ + 1) % n;
      Sound(kSoundOn);
    }
  }
}

void clEquip::OnLButtonDown(int32_t x, int32_t y, int32_t) {
  if (holderCount_ <= 0) return;
  const int32_t index = GridIndex(x, y, true);
  if (index >= 0 && index < holderCount_) {
    holderCursor_ = index;
    focus_ = 1;
    itemCursor_ = 0;
    Sound(kSoundConfirm);
    return;
  }
  clIcon* member = Member();
  if (member == nullptr) return;
  if (focus_ == 0) {
    if (member->GetItemCount() > 1) {
      EnterItems();
      Sound(kSoundConfirm);
    }
    return;
  }
  // A grid click sets focus_ to 1 even for a member with nothing listed; slot 1 then fails the
  // count test and only the refusal sound plays.
  const int32_t slot = itemCursor_ + 1;
  if (slot < member->GetItemCount() && member->CanEquip(slot)) {
    member->Equip(slot);
    Sound(kSoundConfirm);
  } else {
    Sound(kSoundRefused);
  }
}

void clEquip::OnRButtonDown(int32_t, int32_t, int32_t) {
  Sound(kSoundCancel);
  if (focus_ == 1) {
    focus_ = 0;
  } else {
    state_ = 0;
  }
}

void clEquip::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (holderCount_ <= 0) return;
  if (focus_ == 1) {
    if (x < 115 || x >= 276) return;
    // Because of the truncation row 0 also covers y 21 to 44: y = 21 gives -24 / 25 = 0, while y =
    // 20 gives -1 and is rejected.
    const int32_t row = (y - 45) / kRowHeight;  // truncated toward zero
    if (row < 0 || row >= Listed() || row == itemCursor_) return;
    Sound(row > itemCursor_ ? kSoundOn : kSoundBack);
    itemCursor_ = row;
    return;
  }
  const int32_t index = GridIndex(x, y, false);
  if (index < 0 || index >= holderCount_ || index == holderCursor_) return;
  Sound(index > holderCursor_ ? kSoundOn : kSoundBack);
  holderCursor_ = index;
  itemCursor_ = 0;
}

void clEquip::Draw() {
  if (!party_screens::StepWindow(windowStep_, state_, return_)) return;
  const EffectParams none{};
  gComAni.DrawFrame(&gScreen, 48, 48, kWindowFrame + windowStep_, none, 0, false);
  clIcon* member = Member();
  if (member == nullptr) return;
  const int32_t c = gFrameCount;
  for (int32_t k = 0; k < holderCount_; ++k) {
    party_screens::DrawHolderPortrait(holders_[static_cast<size_t>(k)], kHoldersX + 32 * (k % 3),
                                      kHoldersY + 32 * (k / 3));
  }
  if (focus_ == 0) {
    gWbar[2].DrawFrame(&gScreen, kMarkerX + 32 * (holderCursor_ % 3), kHoldersY + 32 * (holderCursor_ / 3) - 225,
                       kMarker + c % 7, none, 0, false);
  }
  party_screens::DrawHolderName(holders_[static_cast<size_t>(holderCursor_)], kNameCentre, kNameCentre, kNameY);
  const int32_t n = Listed();
  for (int32_t j = 0; j < n; ++j) {
    const int32_t slot = j + 1, y = kRowY + kRowHeight * j;
    const int32_t item = member->GetRecord().items[static_cast<size_t>(slot)];
    gWbar[2].DrawFrame(&gScreen, kIconX, y, ItemData.GetData(item, itemcmd::kIcon, 0) + 2, none, 0, false);
    if (member->IsEquipped(slot)) gWbar[2].DrawFrame(&gScreen, kIconX, y, kEquippedMark, none, 0, false);
    const bool selected = focus_ == 1 && j == itemCursor_;
    party_screens::TextStyle(selected ? kSelectedColour : kTextColour);
    DrawText(&gScreen, kNameX, y, ItemData.GetName(item));
    if (selected) {
      gWbar[2].DrawFrame(&gScreen, kBarBeforeX, y + 4, kBarBefore + c % 12, none, 0, false);
      gWbar[2].DrawFrame(&gScreen, kBarAfterX, y + 4, kBarAfter + c % 12, none, 0, false);
    }
  }
  const clCharData* then = nullptr;
  // Stays null unless the item under the cursor can be equipped, so equip_values::Draw gets a
  // second set of figures only for such an item.
  if (focus_ == 1 && itemCursor_ >= 0 && itemCursor_ < n && member->CanEquip(itemCursor_ + 1))
    then = gEquipPreview.Make(*member, member->GetRecord().items[static_cast<size_t>(itemCursor_ + 1)]).GetCharData();
  equip_values::Draw(equip_values::kScreenRows, *member->GetCharData(), then);
}
