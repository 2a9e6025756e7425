// Copies a rectangle between two images at a chosen depth of the draw pass
// (the combat animation takes its copy of the screen this way).
#pragma once
#include <cstdint>

#include "engine/image.h"
#include "engine/process.h"

class clBlitRequest : public clProcess {
 public:
  // With both images given: remembers the rectangle (x, y, width x height)
  // and registers itself at the depth. The two values in the middle are kept
  // for callers that pass them and are not used.
  void Queue(clImage* src, int32_t x, int32_t y, clImage* dst, int32_t unused1, int32_t unused2, int32_t width,
             int32_t height, int32_t depth);
  // Copies the rectangle from the source to the same place in the destination.
  void Draw() override;
  // Program-start state, for tests.
  void Reset() { *this = clBlitRequest(); }

 private:
  clImage* src_ = nullptr;
  clImage* dst_ = nullptr;
  int32_t x_ = 0, y_ = 0;
  int32_t width_ = 0, height_ = 0;
};

extern clBlitRequest gBlitRequest;
