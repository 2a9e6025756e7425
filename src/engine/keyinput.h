// Keyboard and mouse-button state: which keys are held, a ring of pressed keys
// that screens read one at a time, the per-frame auto-repeat of the held key,
// the eight-way direction poll of the battle map and the right mouse button.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

class clKeyInput {
 public:
  // Key codes the input speaks (virtual-key codes of the window system).
  static constexpr int32_t kShift = 16, kControl = 17, kEscape = 27, kSpace = 32, kEnd = 35;
  static constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDelete = 46;
  static constexpr int32_t kPad1 = 97, kPad2 = 98, kPad3 = 99, kPad4 = 100, kPad6 = 102;
  static constexpr int32_t kPad7 = 103, kPad8 = 104, kPad9 = 105;
  static constexpr int32_t kNone = 255;  // GetKey/Repeat: nothing waiting
  static constexpr int32_t kRingSize = 16;  // holds at most 15 keys
  static constexpr int32_t kRepeatFrames = 6;

  // A key press (also the system's own typematic repeats).
  void KeyDown(int32_t key);
  // A key release: its flag clears and the held key becomes 0, whichever key it was.
  // A key released before a frame has ended or a direction poll has read the
  // flags since its press (a tap inside one frame) keeps its flag until then,
  // so the tap is seen once, as a short hold.
  void KeyUp(int32_t key);
  // After every frame: the releases held back for it take effect.
  void EndFrame();
  // Once before every frame: repeats the held key into the ring from the sixth
  // frame on; returns the key at the ring head (left in the ring) or 255.
  int32_t Repeat();
  // Takes the oldest key from the ring, mapped: arrows and numeric-pad 8/4/2/6
  // to 1 up, 2 left, 3 down, 4 right; End to 32; Delete to 27; 255 when empty.
  int32_t GetKey();
  // The held direction: 1 up, 2 left, 3 down, 4 right, 5 up-left, 6 down-left,
  // 7 down-right, 8 up-right, +20 with Shift or Ctrl; 0 for none. After a new
  // key press the next `delay` polls answer 0.
  int32_t GetDirection();
  // Forgets held keys, the ring and the direction repeat (held key and buttons stay).
  void Clear();

  void RButtonDown() { rightButton_ = 1; }
  void RButtonUp() { rightButton_ = 0; }
  void SetRightButton(int32_t down) { rightButton_ = down != 0 ? 1 : 0; }
  bool IsRButtonDown() const { return rightButton_ != 0; }

  // Polls answering 0 after a new key press (taken from the scroll-speed setting at start).
  void SetDirectionDelay(int32_t polls) { directionDelay_ = polls; }
  int32_t GetDirectionDelay() const { return directionDelay_; }

  bool IsKeyHeld(int32_t key) const { return InRange(key) && keyDown_[static_cast<size_t>(key)] != 0; }
  int32_t GetHeldKey() const { return heldKey_; }
  int32_t GetQueuedCount() const { return (tail_ - head_ + kRingSize) % kRingSize; }

  // The state of program start.
  void Reset() { *this = clKeyInput(); }

 private:
  // One flag per key code 0-255, so codes above 127 never share a flag with a lower key.
  static bool InRange(int32_t key) { return key >= 0 && key < 256; }
  bool RingFull() const { return tail_ == (head_ + kRingSize - 1) % kRingSize; }
  void Push(int32_t key);
  // Every key held now has been seen: held-back releases take effect.
  void KeysSeen();

  std::array<uint8_t, 256> keyDown_{};
  // Pressed since the last frame ended; released before that frame ended.
  std::array<uint8_t, 256> pressedThisFrame_{};
  std::array<uint8_t, 256> releaseAfterFrame_{};
  std::array<int32_t, kRingSize> ring_{};
  int32_t head_ = 0;
  int32_t tail_ = 0;
  int32_t directionCounter_ = 0;
  int32_t heldKey_ = 0;
  uint8_t rightButton_ = 0;
  int32_t directionDelay_ = 1;
  int32_t lastRepeatKey_ = 0;
  int32_t repeatCountdown_ = kRepeatFrames;
};

extern clKeyInput gKeyInput;
