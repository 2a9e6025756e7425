// Fuzzes the screen-transition painter: the input is a transition file whose
// first frames are painted into a work image from a snapshot pool.
#include <cstddef>
#include <cstdint>

#include "engine/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static clImage pool, work;
  static const bool made = pool.Create(640, 480, 2) && work.Create(736, 576, 2);
  if (!made) return 0;
  const ByteSpan file(data, size);
  for (int32_t frame = -1; frame < 4; ++frame) work.DrawRle(&pool, 48, 48, file, frame);
  work.DrawRle(&pool, -100, 500, file, 0);
  return 0;
}
