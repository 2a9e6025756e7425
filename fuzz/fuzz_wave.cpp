// Fuzzes the RIFF WAVE reader: whatever it accepts must lie inside the image.
#include <cstddef>
#include <cstdint>

#include "engine/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveFormat w;
  if (ParseWave(ByteSpan(data, size), w)) {
    if (w.length < 0 || w.data < data || w.data + w.length > data + size) __builtin_trap();
    uint32_t sum = 0;
    for (int32_t i = 0; i < w.length; ++i) sum += w.data[i];
    volatile uint32_t keep = sum;
    (void)keep;
  }
  return 0;
}
