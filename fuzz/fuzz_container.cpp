// Fuzzes the sectioned container accessors over arbitrary bytes: every
// answer must lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/datafile.h"

namespace {
void Touch(ByteSpan file, const std::optional<ByteSpan>& part) {
  if (!part) return;
  // A part is a tail of the file: it starts inside and ends at the end.
  if (part->empty() || part->data() < file.data() || part->data() + part->size() != file.data() + file.size())
    std::abort();
  volatile uint8_t first = (*part)[0];
  volatile uint8_t last = (*part)[part->size() - 1];
  (void)first;
  (void)last;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteSpan file(data, size);
  const int32_t n = GetSectionCount(file);
  for (int32_t s = -1; s < 8 && s <= n; ++s) {
    if (auto sec = GetSection(file, s)) {
      Touch(file, GetSectionData(file, s));
      for (int32_t j = -1; j < 8 && j <= sec->count; ++j) Touch(file, GetSectionRecord(file, s, j));
      // The last record of a long table.
      if (sec->count > 8) Touch(file, GetSectionRecord(file, s, sec->count - 1));
    }
  }
  // Sections far down a table that claims many.
  if (n > 8) (void)GetSection(file, n - 1);
  return 0;
}
