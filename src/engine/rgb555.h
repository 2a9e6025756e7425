// RGB555 channel helpers shared by the image operations and the tile drawer.
#pragma once
#include <cstdint>

namespace rgb555 {

inline int32_t Red(uint16_t c) { return (c >> 10) & 31; }
inline int32_t Green(uint16_t c) { return (c >> 5) & 31; }
inline int32_t Blue(uint16_t c) { return c & 31; }
inline uint16_t Make(int32_t r, int32_t g, int32_t b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// Per channel t[32 * a + b] of a 32 x 32 table.
inline uint16_t MixTable(const uint8_t* t, uint16_t a, uint16_t b) {
  return Make(t[(Red(a) << 5) | Red(b)], t[(Green(a) << 5) | Green(b)], t[(Blue(a) << 5) | Blue(b)]);
}

// The three channels spread over 32 bits with room above each (green at
// 21-25, red at 10-14, blue at 0-4), so one multiply weighs all three.
constexpr uint32_t kSpreadMask = 0x03E07C1Fu;
inline uint32_t Spread(uint16_t c) { return (c | (static_cast<uint32_t>(c) << 16)) & kSpreadMask; }
inline uint16_t Fold(uint32_t v) {
  v &= kSpreadMask;
  return static_cast<uint16_t>(v | (v >> 16));
}
// The translucency rule per channel: (a * l + b * (16 - l)) >> 4, a keeping
// l sixteenths (l in 0-16). The same values as block l of gAlphaTable.
inline uint16_t Alpha(int32_t l, uint16_t a, uint16_t b) {
  return Fold((Spread(a) * static_cast<uint32_t>(l) + Spread(b) * static_cast<uint32_t>(16 - l)) >> 4);
}

}  // namespace rgb555
