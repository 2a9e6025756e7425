// The town's tint: one whole-view colour box that darkens or brightens the
// view from one level to another (16 leaves it unchanged, 0 black, 32 twice
// as bright) over a number of frames, while the town stands still beneath.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

class clCityFade : public clProcess {
 public:
  static constexpr int32_t kMaxLevel = 32;

  // From the tint line's bytes: u8 from level at 4, u8 to level at 5, u32
  // depth at 6, u16 frames at 10 (size bytes, at least 12).
  void Open(const uint8_t* line, size_t size);

  int32_t GetFrom() const { return from_; }
  int32_t GetTo() const { return to_; }
  int32_t GetStep() const { return step_; }
  int32_t GetFrames() const { return frames_; }
  int32_t GetBox() const { return box_; }

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;

  void Reset() { *this = clCityFade(); }

 private:
  void HandBack();
  int32_t from_ = 0, to_ = 0, step_ = 0, frames_ = 0, box_ = -1;
};

extern clCityFade gCityFade;
