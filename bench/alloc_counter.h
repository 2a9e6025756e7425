// Counts heap allocations in the benchmark program (operator new with or
// without an alignment, malloc, calloc, realloc, aligned_alloc,
// posix_memalign and memalign), so a benchmark can show that its steady
// state allocates nothing.
#pragma once
#include <cstddef>

namespace bench {
size_t AllocationCount();
}  // namespace bench
