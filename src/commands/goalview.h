// The goal window: the map's victory and defeat texts over the battle map,
// opened from the system menu and by event scripts. One program-wide object,
// gGoalView.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clGoalView : public clProcess {
 public:
  static constexpr int32_t kFrame = 176;
  static constexpr int32_t kDepth = 10000000;
  static constexpr uint16_t kTextColour = 30546;
  static constexpr int32_t kLineAdvance = 36;

  // Clears the key state, starts at opening frame 0, remembers the current
  // screen as the one to return to and becomes current.
  void Open();

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;

  bool IsOpen() const { return open_ != 0; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  clProcess* GetPrevious() const { return previous_; }
  int32_t GetOpenCount() const { return openCount_; }

  // Tests: back to the state of program start.
  void Reset() { *this = clGoalView(); }

 private:
  clProcess* previous_ = nullptr;
  int32_t openingFrame_ = 0;
  uint8_t open_ = 0;
  int32_t openCount_ = 0;
};

extern clGoalView gGoalView;
