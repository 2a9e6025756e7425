// Pixel vectors for the drawing loops: sixteen RGB555 pixels at a time as a
// compiler vector (SSE2 on every x86-64, AVX2 where the processor has it),
// with the channel helpers the loops share.
//
// A loop written with these types is compiled once per target by
// QIR_PIXEL_CLONES; the processor's best version is chosen when the program
// starts. Every helper is exact integer arithmetic, so each target gives the
// same pixels as the plain per-pixel loop it replaces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QIR_PIXEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QIR_PIXEL_CLONES
#endif

// Vectors are only passed between inline helpers and never across a
// boundary where their passing convention would matter; the note about it
// is off in every file that draws with them.
#pragma GCC diagnostic ignored "-Wpsabi"

// On a loop whose short fills must stay plain stores: g++ would otherwise turn
// them into calls of the library's fill. Other compilers have no such
// switch per function and go without it.
#if defined(__GNUC__) && !defined(__clang__)
#define QIR_PLAIN_FILLS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define QIR_PLAIN_FILLS
#endif

// On the lambdas that a cloned loop applies per block, so that they are
// compiled into each clone rather than called.
#define QIR_PIXEL_INLINE __attribute__((always_inline))

namespace px {

constexpr int kLanes = 16;
typedef uint16_t U16x16 __attribute__((vector_size(32)));

typedef int8_t I8x16 __attribute__((vector_size(16)));
typedef int16_t I16x16 __attribute__((vector_size(32)));

inline U16x16 Load(const uint16_t* p) {
  U16x16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(uint16_t* p, const U16x16& v) { std::memcpy(p, &v, sizeof v); }
inline U16x16 Splat(uint16_t v) { return U16x16{v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v}; }

// Sixteen byte masks (0 or 0xFF) widened to pixel masks (0 or 0xFFFF).
inline U16x16 LoadMask(const uint8_t* p) {
  I8x16 b;
  std::memcpy(&b, p, sizeof b);
  return reinterpret_cast<U16x16>(__builtin_convertvector(b, I16x16));
}

inline U16x16 Red(const U16x16& p) { return (p >> 10) & 31; }
inline U16x16 Green(const U16x16& p) { return (p >> 5) & 31; }
inline U16x16 Blue(const U16x16& p) { return p & 31; }
inline U16x16 Make(const U16x16& r, const U16x16& g, const U16x16& b) { return (r << 10) | (g << 5) | b; }

// All-ones lanes where the condition holds, as pixel values.
inline U16x16 Mask(const U16x16& a) { return reinterpret_cast<U16x16>(a != 0); }
inline U16x16 Select(const U16x16& mask, const U16x16& yes, const U16x16& no) { return (yes & mask) | (no & ~mask); }
// Whether any lane of a, b, c or d is 0 (one test for four blocks).
inline bool AnyZero(const U16x16& a, const U16x16& b, const U16x16& c, const U16x16& d) {
  typedef uint64_t U64x4 __attribute__((vector_size(32)));
  const U64x4 z = reinterpret_cast<U64x4>((a == 0) | (b == 0) | (c == 0) | (d == 0));
  return (z[0] | z[1] | z[2] | z[3]) != 0;
}
inline U16x16 Min(const U16x16& a, const U16x16& b) { return Select(reinterpret_cast<U16x16>(a < b), a, b); }
inline U16x16 Max(const U16x16& a, const U16x16& b) { return Select(reinterpret_cast<U16x16>(a > b), a, b); }

// Exact quotients of the small products the loops make, by multiply and shift.
constexpr uint16_t Div3(uint16_t v) { return static_cast<uint16_t>((v * 171u) >> 9); }      // v <= 93
constexpr uint16_t Div31(uint16_t v) { return static_cast<uint16_t>(((v + 1u) * 33u) >> 10); }  // v <= 961
inline U16x16 Div3(const U16x16& v) { return (v * 171) >> 9; }
inline U16x16 Div31(const U16x16& v) { return ((v + 1) * 33) >> 10; }

constexpr bool DivisionsAreExact() {
  for (uint16_t v = 0; v <= 93; ++v)
    if (Div3(v) != v / 3) return false;
  for (uint16_t v = 0; v <= 961; ++v)
    if (Div31(v) != v / 31) return false;
  return true;
}
static_assert(DivisionsAreExact());

// Applies op (a function of a block of kLanes pixels at d and s) over n
// pixels. The last partial block goes through a small buffer so that nothing
// outside the n pixels is read or written. Always inlined, so that each
// target's clone of a loop gets its own copy rather than a call of the
// default one.
template <class Op>
[[gnu::always_inline]] inline void ForRow(uint16_t* d, const uint16_t* s, int32_t n, Op op) {
  int32_t i = 0;
  for (; i + kLanes <= n; i += kLanes) op(d + i, s + i);
  if (i < n) {
    uint16_t bd[kLanes] = {}, bs[kLanes] = {};
    const size_t bytes = static_cast<size_t>(n - i) * 2;
    std::memcpy(bd, d + i, bytes);
    if (s) std::memcpy(bs, s + i, bytes);
    op(bd, bs);
    std::memcpy(d + i, bd, bytes);
  }
}

}  // namespace px
