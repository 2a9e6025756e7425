// The equipment screen (town command 15): the members that carry items in a
// grid, the chosen member's items, equipping and taking them off, with the
// member's figures and a preview of the item under the cursor. One
// program-wide object, gEquip.
#pragma once
#include <cstdint>

#include "engine/process.h"
#include "town/item_transfer.h"

class clIcon;

class clEquip : public clProcess {
 public:
  static constexpr int32_t kWindowFrame = 196;

  // Holders built (members that carry items), window step 0, opening, focus
  // 0, holder cursor 0; remembers the current screen and becomes current.
  // The item cursor keeps its value.
  void Open();

  void Update() override {}
  void PostUpdate() override {}
  void EnterDrawList() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetHolderCursor() const { return holderCursor_; }
  int32_t GetItemCursor() const { return itemCursor_; }
  int32_t GetFocus() const { return focus_; }
  int32_t GetHolderCount() const { return holderCount_; }
  int32_t GetHolder(int32_t k) const;
  int32_t GetWindowStep() const { return windowStep_; }
  uint8_t GetState() const { return state_; }
  clProcess* GetReturnScreen() const { return return_; }

  // Benchmarks and tests: set the cursors and focus directly.
  void SetCursors(int32_t holder, int32_t item, int32_t focus);
  // Tests: back to the state of program start.
  void Reset() { *this = clEquip(); }

 private:
  // The member under the holder cursor (null without holders).
  clIcon* Member() const;
  int32_t Listed() const;
  void EnterItems();

  int32_t holderCursor_ = 0;
  int32_t itemCursor_ = 0;
  int32_t focus_ = 0;
  int32_t holderCount_ = 0;
  party_screens::HolderList holders_{};
  clProcess* return_ = nullptr;
  int32_t windowStep_ = 0;
  uint8_t state_ = 0;
};

extern clEquip gEquip;
