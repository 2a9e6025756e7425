// Banks the frame benchmarks share.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/types.h"
#include "fixtures/sf2_builder.h"

namespace bench {

// A 48 x 48 figure in 8 walking groups of 2 frames, drawn at (274, 231).
inline Bytes UnitBank(uint16_t tint) {
  fx::Sf2Bank b;
  std::vector<uint16_t> pixels(48 * 48, 0);
  for (int y = 6; y < 46; ++y)
    for (int x = 10; x < 38; ++x) pixels[static_cast<size_t>(y) * 48 + x] = static_cast<uint16_t>(tint + x * 8 + y);
  const int32_t sprite = b.AddPicture(48, 48, pixels);
  for (int g = 0; g < 8; ++g) {
    b.AddSpriteFrame(sprite, 274, 231, 4);
    b.AddSpriteFrame(sprite, 275, 231, 4);
    b.groups[g] = 2;
  }
  return fx::BuildSf2(b);
}

}  // namespace bench
