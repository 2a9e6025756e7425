// The item transfer screen (town command 14): two panes, each showing one
// holder (a member that carries items, or the shared bag "軍備庫") and its
// items; the chosen item of the active pane moves to the other pane's holder.
// One program-wide object, gItemTransfer. The holder list and the holder
// portraits are shared with the equipment screen.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

// Holder lists of the party screens: member indices, -1 for the shared bag.
namespace party_screens {
constexpr int32_t kMaxHolders = 32;
constexpr int32_t kBag = -1;
constexpr int32_t kDepth = 10000000;
using HolderList = std::array<int32_t, kMaxHolders>;
// The members whose base record's type is 0, in party order, then the shared
// bag when withBag; never more than the list holds (31 members before the bag).
int32_t BuildHolders(HolderList& out, bool withBag);
// The holder's small portrait (third interface bank) at (x, y): the shared
// bag's frame, or the member's by its base record (records 0-9 only).
void DrawHolderPortrait(int32_t holder, int32_t x, int32_t y);
// Listed items of a holder: bag slots 1 onward of a member, or the shared
// bag's entries.
int32_t ListedCount(int32_t holder);
// The name of a member's base record, or "軍備庫", centred on x (names) or at
// bagX (the bag).
void DrawHolderName(int32_t holder, int32_t centreX, int32_t bagX, int32_t y);
// Text in `colour` with the party screens' plain shadow.
void TextStyle(int32_t colour);
// Draws the window animation step: opening raises it to 3, closing lowers
// it and hands the play to `back` at 0 (false then: nothing more to draw).
bool StepWindow(int32_t& step, uint8_t state, clProcess* back);
}  // namespace party_screens

class clItemTransfer : public clProcess {
 public:
  static constexpr int32_t kWindowFrame = 200;
  static constexpr int32_t kBagRows = 12;  // bag entries shown from the scroll top
  static constexpr int32_t kBagLimit = 128;
  static constexpr int32_t kMemberLimit = 11;  // listed items a member may hold

  // Holders built, scroll top, mode and both holder cursors 0, opening;
  // remembers the current screen and becomes current. The item cursors keep
  // their values.
  void Open();
  // Moves the chosen item of the active pane to the other pane's holder
  // (only while an item is being chosen).
  void MoveItem();
  // Removes and returns the item under the pane's item cursor.
  int32_t PickItem(int32_t pane);

  void Update() override {}
  void PostUpdate() override {}
  void EnterDrawList() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetHolderCursor(int32_t pane) const { return holderCursor_[Pane(pane)]; }
  int32_t GetItemCursor(int32_t pane) const { return itemCursor_[Pane(pane)]; }
  int32_t GetMode() const { return mode_; }
  int32_t GetHolderCount() const { return holderCount_; }
  int32_t GetHolder(int32_t k) const;
  // The holder shown in a pane.
  int32_t PaneHolder(int32_t pane) const { return GetHolder(holderCursor_[Pane(pane)]); }
  int32_t GetWindowStep() const { return windowStep_; }
  int32_t GetScrollTop() const { return scrollTop_; }
  uint8_t GetState() const { return state_; }
  clProcess* GetReturnScreen() const { return return_; }

  // Tests and benchmarks: set the cursors and mode directly.
  void SetCursors(int32_t holder0, int32_t item0, int32_t holder1, int32_t item1, int32_t mode);
  void SetScrollTop(int32_t top) { scrollTop_ = top; }
  // Tests: back to the state of program start.
  void Reset() { *this = clItemTransfer(); }

 private:
  static size_t Pane(int32_t pane) { return static_cast<size_t>(pane & 1); }
  int32_t PaneListed(int32_t pane) const;
  void HolderKey(int32_t pane, int32_t key);
  void ItemKey(int32_t pane, int32_t key);
  void FollowScroll();
  void ClickHolderGrid(int32_t pane, int32_t index);
  void ClickScroll(int32_t pane, bool back);
  void PointItem(int32_t pane, int32_t index);
  void DrawPane(int32_t pane);

  std::array<int32_t, 2> holderCursor_{};
  std::array<int32_t, 2> itemCursor_{};
  int32_t mode_ = 0;
  int32_t holderCount_ = 0;
  party_screens::HolderList holders_{};
  clProcess* return_ = nullptr;
  int32_t windowStep_ = 0;
  int32_t scrollTop_ = 0;
  uint8_t state_ = 0;
};

extern clItemTransfer gItemTransfer;
