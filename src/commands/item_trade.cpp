// The item exchange: its opening from the target selection, the two lists,
// the keys and the mouse, the move of an item and the end of the exchange.
#include "commands/item_trade.h"

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/target_select.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/namedata.h"
#include "engine/engine.h"
#include "engine/keyinput.h"

// Moves items between two units, in either direction. OnTargetChosen takes both units from the
// finished target selection and fills sides_, which keeps row, count and unit for each. active_
// names the side that gives; the window's own row_ and count_ mirror that side and must be updated
// together with it. Closing runs through Draw into Finish, where changed_ decides whether the
// first unit's action is used up.
clItemTrade gItemTrade;

namespace {
constexpr int32_t kListFrom = 2;
constexpr int32_t kMarkerDX = 32, kMarkerAfterDX = 194, kIconDX = 48, kNameDX = 72, kNameDY = 4;
}  // namespace

int32_t clItemTrade::OnTargetChosen(const RangeData& range) {
  const TargetRequest& request = TargetRequest::From(range);
  const int32_t giver = request.actor;
  const int32_t receiver = request.pathLength > 0 ? request.path[0] : -1;
  const clIcon* g = gScene.GetIcon(giver);
  const clIcon* r = receiver >= 0 ? gScene.GetIcon(receiver) : nullptr;
  if (g == nullptr || r == nullptr) return 0;
  // Filled locally and copied to sides_ only after the checks, so a refused exchange leaves the
  // earlier state alone.
  std::array<SideState, 2> sides{};
  sides[0] = SideState{0, ListedItemRows(g), giver};
  sides[1] = SideState{0, ListedItemRows(r), receiver};
  // A giver with an empty bag can still take: with 0 and 2 rows the receiver's side starts active.
  // Only two empty bags are refused.
  const int32_t active = sides[0].count > 0 ? kGiver : kReceiver;
  if (sides[Side(active)].count == 0) return 0;
  sides_ = sides;
  active_ = active;
  changed_ = 0;
  Begin(giver, sides_[Side(active_)].count);
  return 0;
}

void clItemTrade::Draw() {
  DrawWindow(kBase);
  for (int32_t side = 0; side < 2; ++side) {
    const SideState& s = sides_[Side(side)];
    const clIcon* icon = gScene.GetIcon(s.unit);
    if (icon == nullptr) continue;
    const size_t k = Side(side);
    DrawTextIn(kNameX[k], kNameY, kUsableColour, gNameData.GetName(icon->GetCharData()->GetData(attr::kBaseId)));
    if (openingFrame_ < kListFrom) continue;
    for (int32_t r = 0; r < s.count; ++r) {
      const int32_t y = kRowY + kRowHeight * r;
      const bool active = side == active_;
      const int32_t colour = active ? (r == s.row ? kSelectedColour : kUsableColour) : kUnusableColour;
      DrawItemRow(*icon, r + 1, kListX[k] + kIconDX, kListX[k] + kNameDX, y + kNameDY, colour);
      if (active && r == s.row) DrawMarkers(kListX[k] + kMarkerDX, kListX[k] + kMarkerAfterDX, y);
    }
  }
  if (StepOpening()) Finish();
}

void clItemTrade::Finish() {
  // changed_ is never taken back, so moving an item there and back still ends the unit's action.
  // Without a move, the cursor goes to the active side's unit and the previous screen returns.
  if (changed_ != 0) {
    gScene.SetIconEnd(sides_[0].unit, 1);
    gEngine.SetProcess(&gScene);
    return;
  }
  if (const clIcon* icon = gScene.GetIcon(sides_[Side(active_)].unit)) gCursor.MoveTo(icon->GetX(), icon->GetY());
  gEngine.SetProcess(previous_);
}

void clItemTrade::Activate(int32_t side) {
  // A side without rows cannot become active. Otherwise the row remembered for that side is
  // restored.
  if (side == active_ || sides_[Side(side)].count <= 0) return;
  active_ = side;
  row_ = sides_[Side(side)].row;
  count_ = sides_[Side(side)].count;
  gIntFace.PlayFrameSound(kSoundRefused);
}

void clItemTrade::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  SideState& s = sides_[Side(active_)];
  if (key == 1 || key == 3) {
    // Guards the remainder below against division by zero. With three rows, key 1 on row 0 gives
    // (0 + 3 - 1) % 3 = 2.
    if (s.count <= 0) return;
    s.row = key == 1 ? (s.row + s.count - 1) % s.count : (s.row + 1) % s.count;
    row_ = s.row;
    gIntFace.PlayFrameSound(key == 1 ? kSoundUp : kSoundDown);
  } else if (key == 2) {
    Activate(kGiver);
  } else if (key == 4) {
    Activate(kReceiver);
  } else {
    ConfirmOrCancelKey(key);
  }
}

void clItemTrade::OnMouseMove(int32_t x, int32_t y, int32_t) {
  for (int32_t side = 0; side < 2; ++side) {
    const size_t k = Side(side);
    if (x < kMouseLeft[k] || x > kMouseRight[k]) continue;
    Activate(side);
    // Activate refuses an empty side, and then the pointer must not change its row.
    if (side != active_) return;
    SideState& s = sides_[k];
    const int32_t row = (y - kMouseTop) / kRowHeight;  // truncated toward zero
    if (row >= 0 && row < s.count) {
      s.row = row;
      row_ = row;
    }
    return;
  }
}

void clItemTrade::OnLButtonDown(int32_t, int32_t, int32_t) {
  SideState& from = sides_[Side(active_)];
  SideState& to = sides_[Side(1 - active_)];
  clIcon* a = gScene.GetIcon(from.unit);
  clIcon* b = gScene.GetIcon(to.unit);
  if (a == nullptr || b == nullptr || from.count <= 0 || from.row < 0 || from.row >= from.count) return;
  // A full receiving bag stops the move before anything is removed, so the item is not lost.
  if (b->GetItemCount() >= kBagLimit) return;
  // The item must be read before RemoveItem, while its slot still holds it.
  const int32_t item = a->GetItem(from.row + 1);
  a->RemoveItem(from.row + 1);
  b->AddItem(item);
  from.count = ListedItemRows(a);
  to.count = ListedItemRows(b);
  if (from.row >= from.count) from.row = from.count > 0 ? from.count - 1 : 0;
  // An emptied side passes the selection to the side that just received the item. from and to stay
  // bound to their sides, so row_ and count_ are reloaded through active_.
  if (from.count == 0) active_ = 1 - active_;
  row_ = sides_[Side(active_)].row;
  count_ = sides_[Side(active_)].count;
  changed_ = 1;
  gIntFace.PlayFrameSound(kSoundConfirm);
}

void clItemTrade::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  // Only starts the closing; items already moved stay moved.
  open_ = 0;
}
