// The item sub-menu: use, exchange, equip, discard. One program-wide object,
// gItemMenu.
#pragma once
#include <cstdint>

#include "commands/battle_window.h"
#include "commands/target_select.h"

class clItemMenu : public clBattleWindow {
 public:
  static constexpr int32_t kUse = 0, kExchange = 1, kEquip = 2, kDiscard = 3, kRows = 4;
  static constexpr int32_t kBase = 110, kKeyBackdrop = 118, kBackdrop = 121;
  static constexpr int32_t kHighlightX = 535, kRowY = 201, kRowHeight = 30;
  static constexpr int32_t kMouseLeft = 520, kMouseRight = 590, kMouseTop = 150;

  // Not for a unit whose base record (attribute 5) has a type other than 0.
  bool Open(int32_t unit, uint8_t moved);
  // Runs the chosen row after the closing animation.
  void Execute();

  void Update() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  uint8_t GetMoved() const { return moved_; }
  bool IsCancelled() const { return cancel_ != 0; }
  bool IsKeyChoice() const { return keyChoice_ != 0; }
  int32_t GetHighlightFrame() const { return highlightFrame_; }
  const TargetRequest& GetExchangeRequest() const { return request_; }

  // Tests: back to the state of program start.
  void Reset() { *this = clItemMenu(); }

 private:
  void Select(int32_t row);

  uint8_t moved_ = 0;
  uint8_t cancel_ = 0;
  uint8_t keyChoice_ = 0;
  int32_t highlightFrame_ = 0;
  TargetRequest request_;
};

extern clItemMenu gItemMenu;
