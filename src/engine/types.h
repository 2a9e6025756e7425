// Basic shared types: owned file images and drawing-mode parameters.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A whole data file in memory. It always knows its size; parsers check every
// offset and count against it.
using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

// Parameters of a drawing mode. Most are plain numbers; a few carry a table or
// an image, so each slot is pointer-sized.
struct EffectParams {
  std::array<intptr_t, 8> v{};
  intptr_t& operator[](size_t i) { return v[i]; }
  intptr_t operator[](size_t i) const { return v[i]; }
};

// Little-endian readers over a bounded span. Out-of-range reads yield 0 and
// set ok to false, so a parser can read a whole record and then check once.
struct LeReader {
  ByteSpan data;
  bool ok = true;
  bool Has(size_t off, size_t n) const { return off <= data.size() && n <= data.size() - off; }
  uint8_t U8(size_t off) { if (!Has(off, 1)) { ok = false; return 0; } return data[off]; }
  int8_t I8(size_t off) { return static_cast<int8_t>(U8(off)); }
  uint16_t U16(size_t off) {
    if (!Has(off, 2)) { ok = false; return 0; }
    return static_cast<uint16_t>(data[off] | (data[off + 1] << 8));
  }
  int16_t I16(size_t off) { return static_cast<int16_t>(U16(off)); }
  uint32_t U32(size_t off) {
    if (!Has(off, 4)) { ok = false; return 0; }
    return static_cast<uint32_t>(data[off]) | (static_cast<uint32_t>(data[off + 1]) << 8) |
           (static_cast<uint32_t>(data[off + 2]) << 16) | (static_cast<uint32_t>(data[off + 3]) << 24);
  }
  int32_t I32(size_t off) { return static_cast<int32_t>(U32(off)); }
};

// Little-endian writers into a byte vector at fixed offsets (grows as needed).
inline void PutU8(Bytes& b, size_t off, uint8_t v) { if (b.size() < off + 1) b.resize(off + 1); b[off] = v; }
inline void PutU16(Bytes& b, size_t off, uint16_t v) {
  if (b.size() < off + 2) b.resize(off + 2);
  b[off] = static_cast<uint8_t>(v); b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(Bytes& b, size_t off, uint32_t v) {
  if (b.size() < off + 4) b.resize(off + 4);
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(Bytes& b, size_t off, int32_t v) { PutU32(b, off, static_cast<uint32_t>(v)); }
