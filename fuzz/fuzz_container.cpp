// Fuzzes the sectioned container accessors over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "engine/datafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteSpan file(data, size);
  const int32_t n = GetSectionCount(file);
  for (int32_t s = -1; s < 8 && s <= n; ++s) {
    if (auto sec = GetSection(file, s)) {
      if (auto d = GetSectionData(file, s)) (void)d->size();
      for (int32_t j = -1; j < 8 && j <= sec->count; ++j) {
        if (auto r = GetSectionRecord(file, s, j)) {
          volatile uint8_t first = (*r)[0];
          (void)first;
        }
      }
    }
  }
  return 0;
}
