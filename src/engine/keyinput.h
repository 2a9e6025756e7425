// Keyboard and mouse-button state (placeholder until the input Part is built).
#pragma once
#include <cstdint>

class clKeyInput {
 public:
  void KeyDown(int32_t key) {}
  void KeyUp(int32_t key) {}
  // The key to send again this frame, or 255.
  int32_t Repeat() { return 255; }
  int32_t GetKey() { return 255; }
  void SetRightButton(int32_t down) { rightButton_ = down; }
  void SetDirectionDelay(int32_t frames) {}
  void Reset() { *this = clKeyInput(); }

 private:
  int32_t rightButton_ = 0;
};

extern clKeyInput gKeyInput;
