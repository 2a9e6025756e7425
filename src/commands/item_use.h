// The item-use window: lists the bag (slot 1 on) in two columns and aims the
// chosen item through the target selection. One program-wide object, gItemUse.
#pragma once
#include <cstdint>

#include "commands/battle_window.h"
#include "commands/target_select.h"

class clItemUse : public clBattleWindow {
 public:
  static constexpr int32_t kBase = 220;
  static constexpr int32_t kColumnX = 213, kColumnWidth = 165, kRowY = 146, kRowHeight = 26;
  static constexpr int32_t kMouseLeft = 165, kMouseRight = 480, kMouseTop = 98, kMouseSplit = 330;

  // Opens with at least two items in the bag.
  bool Open(int32_t unit, uint8_t moved);
  // The bag slot of the chosen row.
  int32_t GetSlot() const { return row_ + 1; }
  // Tests of the item requester: the row it reads.
  void SetRow(int32_t row) { row_ = row; }
  const TargetRequest& GetRequest() const { return request_; }

  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  // Tests: back to the state of program start.
  void Reset() { *this = clItemUse(); }

 private:
  uint8_t moved_ = 0;
  TargetRequest request_;
};

extern clItemUse gItemUse;
