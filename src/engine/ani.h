// Sprite banks ("SF2" files): tiles, sprites, frames, groups and sounds.
// Placeholder declaration until the sprite-bank Part is built.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/image.h"
#include "engine/types.h"

class clAni {
 public:
  // Takes the file image (shared: layers and sprites may use one image).
  // False for a bad magic or a malformed bank; the bank then stays empty.
  bool Attach(std::shared_ptr<const Bytes> image, bool randomStart);
  void Free();
  void Restart();
  bool HasFile() const { return image_ != nullptr; }
  int32_t GetFrameCount() const;
  // Steps one tick; true when the frame changed past an end (see the Part).
  bool Step(int32_t loop, int32_t delta);
  // Draws frame (or -1 for the current one) at (x, y).
  void DrawFrame(clImage* dst, int32_t x, int32_t y, int32_t frame, const EffectParams& params, int32_t mode,
                 bool playSound, const int32_t* rowOffsets = nullptr);

 private:
  std::shared_ptr<const Bytes> image_;
};
