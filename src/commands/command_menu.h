// The command menu of an own unit after its move: attack, the two skill
// lists, items, status and wait. One program-wide object, gCommandMenu.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

class clCommandMenu : public clProcess {
 public:
  // Entry ids.
  static constexpr int32_t kStatus = 0, kOtherSkills = 1, kItems = 2, kAttack = 3, kPlainSkills = 4, kWait = 5;
  static constexpr int32_t kRows = 6;
  static constexpr int32_t kDepth = 10000000;
  static constexpr int32_t kX = 48, kY = 48;
  static constexpr int32_t kHighlightX = 534, kHighlightY = 199, kRowHeight = 30;
  static constexpr int32_t kMouseLeft = 520, kMouseRight = 590, kMouseTop = 150;
  static constexpr int32_t kBackdrop = 118, kItemBackdrop = 121;

  // Opens the menu for the unit after its move (moved: 1 when it walked).
  void Open(int32_t unit, uint8_t moved);
  // Runs the chosen entry once the closing animation has ended.
  void Execute();

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetRow() const { return row_; }
  int32_t GetEntry(int32_t row) const { return row >= 0 && row < kRows ? entries_[static_cast<size_t>(row)] : -1; }
  int32_t GetChosen() const { return chosen_; }
  int32_t GetUnit() const { return unit_; }
  uint8_t GetMoved() const { return moved_; }
  bool IsOpening() const { return opening_ != 0; }
  bool IsItemEntry() const { return itemEntry_ != 0; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  int32_t GetPictureBase() const { return pictureBase_; }
  int32_t GetFlashCount() const { return flashCount_; }
  int32_t GetFlashRow() const { return flashRow_; }
  int32_t GetHighlightFrame() const { return highlightFrame_; }
  clProcess* GetPrevious() const { return previous_; }

  // Tests: back to the state of program start.
  void Reset();

 private:
  void Select(int32_t row);
  void Wait();

  clProcess* previous_ = nullptr;
  int32_t row_ = 0;
  std::array<int32_t, kRows> entries_{};
  int32_t count_ = 0;
  int32_t chosen_ = -1;
  int32_t unit_ = -1;
  uint8_t moved_ = 0;
  uint8_t opening_ = 0;
  uint8_t itemEntry_ = 0;
  int32_t openingFrame_ = 0;
  int32_t pictureBase_ = 102;
  int32_t flashCount_ = 0, flashRow_ = 0;
  int32_t highlightFrame_ = 0;
};

extern clCommandMenu gCommandMenu;
