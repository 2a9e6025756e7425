// Counts heap allocations made through operator new in the benchmark
// program, so a benchmark can show that its steady state allocates nothing.
#pragma once
#include <cstddef>

namespace bench {
size_t AllocationCount();
}  // namespace bench
