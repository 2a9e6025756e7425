// Helpers shared by the combat scene's effect commands.
#pragma once
#include <algorithm>
#include <cstdint>

namespace fx_internal {

// Products of data values are worked out in 64 bits and clamped to 32.
inline int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a - (a - b) * c / m, truncated toward zero; m >= 1.
inline int32_t Lerp(int64_t a, int64_t b, int64_t c, int64_t m) {
  const __int128 step = static_cast<__int128>(a - b) * c / m;
  const __int128 v = a - step;
  return static_cast<int32_t>(std::clamp<__int128>(v, INT32_MIN, INT32_MAX));
}

// The colour words of the colour-cycle commands: 0 red, -1 green, -2 blue.
inline int32_t ColourWord(int32_t v, bool belowIsTopBit) {
  if (v == 0) return 0x7C00;
  if (v == -1) return 0x03E0;
  if (v == -2) return 0x001F;
  if (v < -2 && belowIsTopBit) return 0x8000;
  return v;
}

// A value holding two parts, high × 100 + low (29, 39), each clamped to 0-32.
inline int32_t HighPart(int32_t v) { return std::clamp(v / 100, 0, 32); }
inline int32_t LowPart(int32_t v) { return std::clamp(v % 100, 0, 32); }

}  // namespace fx_internal
