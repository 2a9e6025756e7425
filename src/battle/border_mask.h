// Blanks an 8-pixel strip at the left and the right edge of the battle view.
#pragma once
#include "engine/process.h"

class clBorderMask : public clProcess {
 public:
  static constexpr int32_t kDepth = 40000;
  static constexpr int32_t kStrip = 8;
  void Draw() override;
};

extern clBorderMask gBorderMask;
