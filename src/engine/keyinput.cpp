/*
 * Turns key and button events into what a game loop polls. A press sets a held flag and queues the
 * key in a ring; Repeat adds further copies while the key stays held, and GetKey takes them out.
 * GetDirection skips the ring and reads the flags. Events arrive between polls, so KeyUp may hold
 * a release back until KeysSeen, run by EndFrame or an answering direction poll, applies it.
 */
#include "engine/keyinput.h"

clKeyInput gKeyInput;

// An equal head_ and tail_ mean empty, so one slot must stay free to tell a full ring apart.
void clKeyInput::Push(int32_t key) {
  if (RingFull()) return;  // a key pressed while the ring is full is lost
  ring_[static_cast<size_t>(tail_)] = key;
  tail_ = (tail_ + 1) % kRingSize;
}

void clKeyInput::KeyDown(int32_t key) {
  // Only a change of key rearms the direction pause; the system's repeats of the same key leave it
  // running.
  if (key != heldKey_) {
    directionCounter_ = -1;
    heldKey_ = key;
  }
  if (InRange(key)) {
    const size_t k = static_cast<size_t>(key);
    keyDown_[k] = 1;
    pressedThisFrame_[k] = 1;
    // A second press cancels the release held back from the first, or KeysSeen would drop a key
    // that is still down.
    releaseAfterFrame_[k] = 0;
  }
  Push(heldKey_);
}

void clKeyInput::KeyUp(int32_t key) {
  if (InRange(key)) {
    const size_t k = static_cast<size_t>(key);
    // A tap that no frame has seen yet: the flag stays up for that frame.
    if (pressedThisFrame_[k] != 0 && keyDown_[k] != 0) {
      releaseAfterFrame_[k] = 1;
    } else {
      keyDown_[k] = 0;
    }
  }
  heldKey_ = 0;
}

void clKeyInput::EndFrame() { KeysSeen(); }

void clKeyInput::KeysSeen() {
  for (size_t k = 0; k < keyDown_.size(); ++k) {
    if (releaseAfterFrame_[k] != 0) keyDown_[k] = 0;
  }
  releaseAfterFrame_.fill(0);
  pressedThisFrame_.fill(0);
}

// The call that notices a new key only loads the countdown. The sixth call after it reaches 0 and
// queues the key, and so does each later one.
int32_t clKeyInput::Repeat() {
  if (heldKey_ != lastRepeatKey_) {
    repeatCountdown_ = kRepeatFrames;
    lastRepeatKey_ = heldKey_;
  } else if (heldKey_ >= 1 && heldKey_ <= 127) {
    if (repeatCountdown_ > 0) --repeatCountdown_;
    if (repeatCountdown_ == 0) Push(heldKey_);
  }
  if (head_ == tail_) return kNone;
  return ring_[static_cast<size_t>(head_)];
}

int32_t clKeyInput::GetKey() {
  if (head_ == tail_) return kNone;
  const int32_t key = ring_[static_cast<size_t>(head_)];
  head_ = (head_ + 1) % kRingSize;
  switch (key) {
    case kEnd: return kSpace;
    case kDelete: return kEscape;
    case kUp: case kPad8: return 1;
    case kLeft: case kPad4: return 2;
    case kDown: case kPad2: return 3;
    case kRight: case kPad6: return 4;
    default: return key;
  }
}

int32_t clKeyInput::GetDirection() {
  // With a delay of 2, polls after a press answer the direction, 0, 0, then the direction at each
  // poll. A pausing poll leaves held-back taps alone.
  if (directionCounter_ >= 1) {
    --directionCounter_;
    return 0;
  }
  if (directionCounter_ == -1) directionCounter_ = directionDelay_;
  auto held = [this](int32_t k) { return keyDown_[static_cast<size_t>(k)] != 0; };
  const bool up = held(kUp) || held(kPad8);
  const bool down = held(kDown) || held(kPad2);
  const bool left = held(kLeft) || held(kPad4);
  const bool right = held(kRight) || held(kPad6);
  const int32_t modifier = (held(kShift) || held(kControl)) ? 20 : 0;
  int32_t direction = 0;
  // Diagonals go first, as a single-direction test would also match them. Left with Shift gives 2
  // + 20 = 22.
  if ((up && left) || held(kPad7)) direction = 5;
  else if ((up && right) || held(kPad9)) direction = 8;
  else if ((down && right) || held(kPad3)) direction = 7;
  else if ((down && left) || held(kPad1)) direction = 6;
  else if (up) direction = 1;
  else if (down) direction = 3;
  else if (left) direction = 2;
  else if (right) direction = 4;
  // The poll has seen the taps: their releases need wait no longer.
  KeysSeen();
  return direction == 0 ? 0 : direction + modifier;
}

void clKeyInput::Clear() {
  keyDown_.fill(0);
  releaseAfterFrame_.fill(0);
  head_ = 0;
  tail_ = 0;
  directionCounter_ = 0;
}
