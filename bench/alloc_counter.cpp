#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of the benchmark program is counted: operator new
// and, outside the sanitizer builds (whose runtime owns malloc), malloc,
// calloc and realloc, which then go on to the C library's own allocator.
namespace {
std::atomic<size_t> gAllocations{0};
void Count() { gAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

namespace bench {
size_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace bench

#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
#define QIR_COUNT_NEW_ONLY 1
#endif

#ifndef QIR_COUNT_NEW_ONLY
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace {
void* Allocate(size_t n) {
#ifdef QIR_COUNT_NEW_ONLY
  Count();
#endif
  // Counted by malloc itself otherwise.
  return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
