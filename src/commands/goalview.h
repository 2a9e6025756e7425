// The goal window: the map's victory and defeat texts over the battle map,
// opened from the system menu and by event scripts. One program-wide object,
// gGoalView. So far it only keeps what opening it asks; the window's
// drawing, input and closing come with the battle windows.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clGoalView : public clProcess {
 public:
  // Clears the key state, starts at opening frame 0 and remembers the
  // current screen as the one to return to.
  void Open();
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
