// Counts heap allocations in the benchmark program (operator new, malloc,
// calloc and realloc), so a benchmark can show that its steady state
// allocates nothing.
#pragma once
#include <cstddef>

namespace bench {
size_t AllocationCount();
}  // namespace bench
