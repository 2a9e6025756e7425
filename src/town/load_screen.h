// The load screen: the slot list of the save screen; a chosen slot's saved
// game replaces the town (or the title) and the play goes on at the town
// scene where it was saved. Cancelled, it returns to the screen it covered.
#pragma once
#include "town/save_screen.h"

class clLoad : public clSlotList {
 public:
  // Remembers `from` as the screen to return to when cancelled.
  void Open(clProcess* from);
  void Draw() override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  clProcess* GetReturnScreen() const { return returnScreen_; }
  void Reset() { *this = clLoad(); }

 protected:
  clProcess* ReturnScreen() override { return returnScreen_; }

 private:
  clProcess* returnScreen_ = nullptr;
};

extern clLoad gLoad;
