// The discard window: throws a bag item away after a yes/no question. One
// program-wide object, gItemDrop.
#pragma once
#include <cstdint>

#include "commands/battle_window.h"

class clItemDrop : public clBattleWindow {
 public:
  static constexpr int32_t kBase = 212;
  static constexpr int32_t kRowY = 89, kRowHeight = 25;
  static constexpr int32_t kMarkerX = 98, kMarkerAfterX = 257, kIconX = 113, kNameX = 137;
  static constexpr int32_t kMouseLeft = 55, kMouseRight = 220, kMouseTop = 41;
  // The yes/no box.
  static constexpr int32_t kBoxBase = 82, kYesHighlight = 40, kNoHighlight = 44;
  static constexpr int32_t kYes = 0, kNo = 1;
  static constexpr int32_t kBoxLeft = 306, kBoxRight = 384, kYesTop = 246, kYesBottom = 299, kNoTop = 316,
                           kNoBottom = 359;

  // Opens with at least two items in the bag, in list mode.
  bool Open(int32_t unit);

  bool IsConfirming() const { return confirm_ != 0; }
  bool IsBoxOpen() const { return boxOpen_ != 0; }
  int32_t GetBoxFrame() const { return boxFrame_; }
  int32_t GetChoice() const { return choice_; }
  int32_t GetHighlightFrame() const { return highlight_; }

  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  // Tests: back to the state of program start.
  void Reset() { *this = clItemDrop(); }

 private:
  void Choose(int32_t choice);
  void DrawBox();

  uint8_t confirm_ = 0;
  uint8_t boxOpen_ = 0;
  int32_t boxFrame_ = 0;
  int32_t choice_ = kNo;
  int32_t highlight_ = 0;
};

extern clItemDrop gItemDrop;
