#include "engine/tiledraw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "engine/rgb555.h"
#include "engine/simd.h"

namespace {

const uint8_t* gTileBright = nullptr;
const uint8_t* gTileAdd = nullptr;

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
using rgb555::Blue;
using rgb555::Green;
using rgb555::Red;
constexpr auto Rgb = rgb555::Make;

// Grey of modes 3 and 8: g in all three channels.
inline uint16_t Grey(uint16_t s, int32_t addend) {
  const int32_t g = ((Red(s) >> 1) + (Green(s) >> 2) + (Blue(s) >> 2) + addend) & 31;
  return static_cast<uint16_t>(g * 1057);
}

inline int32_t Clamp(intptr_t v, int32_t lo, int32_t hi) {
  return static_cast<int32_t>(std::clamp<intptr_t>(v, lo, hi));
}

// Walks the runs of one tile. Op receives each run already clipped to its
// row: Clear (transparent), Literal (pixel data) or Repeat (one colour).
// Stops when the data ends, drawing the whole literal pixels that are there.
template <class Op>
void WalkTile(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch, Op& op) {
  const uint8_t* p = tile.data();
  const uint8_t* const end = p + tile.size();
  for (int32_t row = 0; row < th; ++row) {
    uint16_t* d = origin + row * pitch;
    if constexpr (requires { op.BeginRow(row, d); }) op.BeginRow(row, d);
    int32_t col = 0;
    while (col < tw) {
      if (p == end) return;
      const uint8_t b = *p++;
      const int32_t n = (b & 63) + 1;
      const int32_t m = std::min(n, tw - col);
      switch (b >> 6) {
        case 0:
        case 1:
          op.Clear(d + col, m);
          break;
        case 2: {
          const size_t avail = static_cast<size_t>(end - p) / 2;
          if (avail < static_cast<size_t>(n)) {
            op.Literal(d + col, p, std::min(m, static_cast<int32_t>(avail)));
            return;
          }
          op.Literal(d + col, p, m);
          p += 2 * n;
          break;
        }
        default:
          if (end - p < 2) return;
          op.Repeat(d + col, m, Load16(p));
          p += 2;
          break;
      }
      col += n;
    }
  }
}

// Short copies and fills written inline: runs are mostly a few pixels long,
// where a library call costs more than the pixels.
// Runs longer than a chunk end with one chunk that overlaps the previous
// one, so no pixel outside the run is touched and no tail loop is needed.
inline void CopyPixels(uint16_t* d, const uint8_t* p, int32_t m) {
  if (m >= 8) {
    for (int32_t i = 0; i + 8 <= m; i += 8) std::memcpy(d + i, p + 2 * i, 16);
    std::memcpy(d + m - 8, p + 2 * (m - 8), 16);
  } else if (m >= 4) {
    std::memcpy(d, p, 8);
    std::memcpy(d + m - 4, p + 2 * (m - 4), 8);
  } else if (m >= 2) {
    std::memcpy(d, p, 4);
    std::memcpy(d + m - 2, p + 2 * (m - 2), 4);
  } else if (m == 1) {
    std::memcpy(d, p, 2);
  }
}
inline void FillPixels(uint16_t* d, int32_t m, uint16_t s) {
  const uint64_t four = static_cast<uint64_t>(s) * 0x0001000100010001ull;
  if (m >= 4) {
    for (int32_t i = 0; i + 4 <= m; i += 4) std::memcpy(d + i, &four, 8);
    std::memcpy(d + m - 4, &four, 8);
  } else {
    for (int32_t i = 0; i < m; ++i) d[i] = s;
  }
}

// Mode 0: literal runs are copied, repeat runs filled.
struct CopyOp {
  void Clear(uint16_t*, int32_t) {}
  void Literal(uint16_t* d, const uint8_t* p, int32_t m) {
    if constexpr (std::endian::native == std::endian::little) {
      CopyPixels(d, p, m);
    } else {
      for (int32_t i = 0; i < m; ++i) d[i] = Load16(p + 2 * i);
    }
  }
  void Repeat(uint16_t* d, int32_t m, uint16_t s) { FillPixels(d, m, s); }
};

// Modes whose result is a function F of (destination pixel, source colour).
// When F::kIndependent the destination is not read and a repeat run's colour
// is worked out once.
template <class F>
struct PixelOp {
  F f;
  void Clear(uint16_t*, int32_t) {}
  void Literal(uint16_t* d, const uint8_t* p, int32_t m) {
    for (int32_t i = 0; i < m; ++i) f.Put(d + i, Load16(p + 2 * i));
  }
  void Repeat(uint16_t* d, int32_t m, uint16_t s) {
    if constexpr (F::kIndependent) {
      std::fill(d, d + m, f.Of(s));
    } else {
      for (int32_t i = 0; i < m; ++i) f.Put(d + i, s);
    }
  }
};

// Result independent of the destination.
template <class G>
struct Source {
  static constexpr bool kIndependent = true;
  G g;
  uint16_t Of(uint16_t s) const { return g(s); }
  void Put(uint16_t* d, uint16_t s) const { *d = g(s); }
};
template <class G>
Source(G) -> Source<G>;

// Result depends on the destination.
template <class G>
struct WithDest {
  static constexpr bool kIndependent = false;
  G g;
  void Put(uint16_t* d, uint16_t s) const { *d = g(*d, s); }
};
template <class G>
WithDest(G) -> WithDest<G>;

template <class F>
void Run(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch, F f) {
  PixelOp<F> op{f};
  WalkTile(tile, tw, th, origin, pitch, op);
}

// Blending through a translucency table given as a parameter: block l at
// (a, b) per channel. When the table is gAlphaTable its values are worked
// out directly, all three channels at once.
struct TableMixer {
  const uint8_t* table;
  uint16_t operator()(int32_t l, uint16_t a, uint16_t b) const { return rgb555::MixTable(table + l * 1024, a, b); }
};
struct AlphaMixer {
  uint16_t operator()(int32_t l, uint16_t a, uint16_t b) const { return rgb555::Alpha(l, a, b); }
};

// Mode 4: opaque pixels blend the colour with the source; with the flag the
// transparent ones blend it with the destination.
template <class M>
struct TintBoxOp {
  M mix;
  int32_t level;
  uint16_t colour;
  bool wholeBox;
  void Clear(uint16_t* d, int32_t m) {
    if (!wholeBox) return;
    for (int32_t i = 0; i < m; ++i) d[i] = mix(level, colour, d[i]);
  }
  void Literal(uint16_t* d, const uint8_t* p, int32_t m) {
    for (int32_t i = 0; i < m; ++i) d[i] = mix(level, colour, Load16(p + 2 * i));
  }
  void Repeat(uint16_t* d, int32_t m, uint16_t s) { std::fill(d, d + m, mix(level, colour, s)); }
};

// Mode 17: the pixel of another image at the same position.
struct PictureOp {
  const uint16_t* dstOrigin;
  int32_t dstWidth;
  const clImage* picture;
  void Clear(uint16_t*, int32_t) {}
  void Copy(uint16_t* d, int32_t m) {
    const ptrdiff_t at = d - dstOrigin;
    const int32_t px = static_cast<int32_t>(at % dstWidth), py = static_cast<int32_t>(at / dstWidth);
    const uint16_t* s = picture->GetPixels() + static_cast<ptrdiff_t>(py) * picture->GetWidth() + px;
    std::memcpy(d, s, static_cast<size_t>(m) * 2);
  }
  void Literal(uint16_t* d, const uint8_t*, int32_t m) { Copy(d, m); }
  void Repeat(uint16_t* d, int32_t m, uint16_t) { Copy(d, m); }
};

// Modes 21 and 22: in place, so neighbours to the left and above are
// already averaged when read.
template <bool kDiagonal>
struct BlurOp {
  ptrdiff_t pitch;
  void One(uint16_t* d) const {
    uint16_t a, b, c, e;
    if constexpr (kDiagonal) {
      a = d[-pitch - 1]; b = d[-pitch + 1]; c = d[pitch - 1]; e = d[pitch + 1];
    } else {
      a = d[-pitch]; b = d[-1]; c = d[1]; e = d[pitch];
    }
    // Each channel's sum stays below 128, inside its spread field.
    using rgb555::Spread;
    *d = rgb555::Fold((Spread(a) + Spread(b) + Spread(c) + Spread(e)) >> 2);
  }
  void Clear(uint16_t*, int32_t) {}
  void Literal(uint16_t* d, const uint8_t*, int32_t m) { for (int32_t i = 0; i < m; ++i) One(d + i); }
  void Repeat(uint16_t* d, int32_t m, uint16_t) { for (int32_t i = 0; i < m; ++i) One(d + i); }
};

// Decodes a tile into a tileW x tileH buffer with an opacity mask, for the
// modes that move pixels (scaled, mirrored). The buffers are reused.
struct DecodeOp {
  uint16_t* pixels;
  uint8_t* opaque;
  void Clear(uint16_t*, int32_t) {}
  void Literal(uint16_t* d, const uint8_t* p, int32_t m) {
    CopyOp{}.Literal(d, p, m);
    std::memset(opaque + (d - pixels), 1, static_cast<size_t>(m));
  }
  void Repeat(uint16_t* d, int32_t m, uint16_t s) {
    std::fill(d, d + m, s);
    std::memset(opaque + (d - pixels), 1, static_cast<size_t>(m));
  }
};

struct Decoded {
  std::vector<uint16_t> pixels;
  std::vector<uint8_t> opaque;
};

Decoded& Decode(ByteSpan tile, int32_t tw, int32_t th) {
  thread_local Decoded buf;
  const size_t n = static_cast<size_t>(tw) * static_cast<size_t>(th);
  if (buf.pixels.size() < n) {
    buf.pixels.resize(n);
    buf.opaque.resize(n);
  }
  std::memset(buf.opaque.data(), 0, n);
  DecodeOp op{buf.pixels.data(), buf.opaque.data()};
  WalkTile(tile, tw, th, buf.pixels.data(), tw, op);
  return buf;
}

// True when the box [x0, x1) x [y0, y1) lies inside the image.
bool Inside(const clImage* img, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return x0 >= 0 && y0 >= 0 && x1 <= img->GetWidth() && y1 <= img->GetHeight();
}

void DrawScaled(ByteSpan tile, int32_t tw, int32_t th, clImage* dst, int32_t x, int32_t y, const EffectParams& prm) {
  const int32_t ws = static_cast<int16_t>(prm[0]), hs = static_cast<int16_t>(prm[1]);
  if (ws < 1 || hs < 1 || !Inside(dst, x, y, static_cast<int64_t>(x) + ws, static_cast<int64_t>(y) + hs)) return;
  const Decoded& t = Decode(tile, tw, th);
  // Source column of every destination column, worked out once.
  thread_local std::vector<int32_t> columns;
  if (columns.size() < static_cast<size_t>(ws)) columns.resize(static_cast<size_t>(ws));
  for (int32_t i = 0; i < ws; ++i) columns[i] = static_cast<int32_t>(((static_cast<int64_t>(i) + 1) * tw - 1) / ws);
  uint16_t* base = dst->GetPixels();
  for (int32_t j = 0; j < hs; ++j) {
    const size_t srcRow = static_cast<size_t>(static_cast<int64_t>(j) * th / hs) * static_cast<size_t>(tw);
    const uint16_t* s = t.pixels.data() + srcRow;
    const uint8_t* o = t.opaque.data() + srcRow;
    uint16_t* d = base + static_cast<ptrdiff_t>(y + j) * dst->GetWidth() + x;
    for (int32_t i = 0; i < ws; ++i) {
      if (o[columns[i]]) d[i] = s[columns[i]];
    }
  }
}

// Mode 5: runs decoded straight into their mirrored places. A mirrored
// column k lands on x + tileW - k, a mirrored row r on y + tileH - r.
struct MirrorOp {
  uint16_t* origin;
  ptrdiff_t pitch;
  int32_t tw, th;
  bool flipX, flipY;
  const uint16_t* rowStart = nullptr;  // where the walk's row begins
  uint16_t* out = nullptr;             // the row it lands on
  void BeginRow(int32_t row, uint16_t* start) {
    rowStart = start;
    out = origin + (flipY ? th - row : row) * pitch;
  }
  void Clear(uint16_t*, int32_t) {}
  void Literal(uint16_t* d, const uint8_t* p, int32_t m) {
    const int32_t col = static_cast<int32_t>(d - rowStart);
    if (!flipX) return CopyOp{}.Literal(out + col, p, m);
    uint16_t* to = out + tw - col;
    for (int32_t i = 0; i < m; ++i) to[-i] = Load16(p + 2 * i);
  }
  void Repeat(uint16_t* d, int32_t m, uint16_t s) {
    const int32_t col = static_cast<int32_t>(d - rowStart);
    FillPixels(flipX ? out + tw - col - m + 1 : out + col, m, s);
  }
};

void DrawMirrored(ByteSpan tile, int32_t tw, int32_t th, clImage* dst, int32_t x, int32_t y, intptr_t kind) {
  const bool flipX = kind != 1, flipY = kind != 0;
  // Mirrored columns land one pixel to the right, mirrored rows one lower.
  const int64_t x0 = flipX ? x + 1 : x, y0 = flipY ? y + 1 : y;
  if (!Inside(dst, x0, y0, x0 + tw, y0 + th)) return;
  const ptrdiff_t pitch = dst->GetWidth();
  uint16_t* origin = dst->GetPixels() + static_cast<ptrdiff_t>(y) * pitch + x;
  MirrorOp op{origin, pitch, tw, th, flipX, flipY};
  WalkTile(tile, tw, th, origin, pitch, op);
}

// The modes that blend through the translucency table (1, 4, 7, 8, 13).
template <class M>
void DrawBlend(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch, int32_t mode,
               const EffectParams& prm, M mix) {
  const int32_t l = Clamp(prm[1], 0, kAlphaLevels - 1);
  switch (mode) {
    case 1:
      Run(tile, tw, th, origin, pitch, WithDest{[=](uint16_t d, uint16_t s) { return mix(l, d, s); }});
      break;
    case 4: {
      const uint16_t c = static_cast<uint16_t>(prm[2]);
      TintBoxOp<M> op{mix, l, static_cast<uint16_t>(c & 0x7FFF), (c & 0x8000) != 0};
      WalkTile(tile, tw, th, origin, pitch, op);
      break;
    }
    case 7: {
      const uint16_t v = static_cast<uint16_t>(prm[2]);
      Run(tile, tw, th, origin, pitch,
          WithDest{[=](uint16_t d, uint16_t s) { return mix(l, d, static_cast<uint16_t>(s ^ v)); }});
      break;
    }
    case 8: {
      const intptr_t m = prm[2], c = prm[3];
      if (m & 0x8000) {
        const int32_t add = static_cast<int32_t>(c & 31);
        Run(tile, tw, th, origin, pitch, WithDest{[=](uint16_t d, uint16_t s) { return mix(l, d, Grey(s, add)); }});
      } else {
        const uint16_t mask = static_cast<uint16_t>(m), add = static_cast<uint16_t>(c * 1057);
        Run(tile, tw, th, origin, pitch, WithDest{[=](uint16_t d, uint16_t s) {
              return mix(l, d, static_cast<uint16_t>((s + add) & mask));
            }});
      }
      break;
    }
    case 13: {
      // The level comes from the source's brightest channel.
      const uint16_t* maxc = reinterpret_cast<const uint16_t*>(prm[1]);
      if (!maxc) return;
      Run(tile, tw, th, origin, pitch, WithDest{[=](uint16_t d, uint16_t s) {
            return mix(std::min<int32_t>(maxc[s & 0x7FFF] >> 1, kAlphaLevels - 1), d, s);
          }});
      break;
    }
    default:
      break;
  }
}

}  // namespace

void SetTileMixTables(const uint8_t* bright, const uint8_t* add) {
  gTileBright = bright;
  gTileAdd = add;
}

namespace tileref {

void DrawTileRle(ByteSpan tile, int32_t tw, int32_t th, clImage* dst, int32_t x, int32_t y, int32_t mode,
                 const EffectParams& prm) {
  if (!dst || !dst->GetPixels() || dst->GetBytesPerPixel() != 2 || tw < 1 || th < 1 || tile.empty()) return;
  if (mode == 2) return DrawScaled(tile, tw, th, dst, x, y, prm);
  if (mode == 5) return DrawMirrored(tile, tw, th, dst, x, y, prm[0]);
  const int64_t x1 = static_cast<int64_t>(x) + tw, y1 = static_cast<int64_t>(y) + th;
  // The blurs read one pixel round the tile's box.
  if (mode == 21 || mode == 22) {
    if (!Inside(dst, static_cast<int64_t>(x) - 1, static_cast<int64_t>(y) - 1, x1 + 1, y1 + 1)) return;
  } else if (!Inside(dst, x, y, x1, y1)) {
    return;
  }
  const ptrdiff_t pitch = dst->GetWidth();
  uint16_t* origin = dst->GetPixels() + static_cast<ptrdiff_t>(y) * pitch + x;
  auto table8 = [&](size_t i) { return reinterpret_cast<const uint8_t*>(prm[i]); };
  auto table16 = [&](size_t i) { return reinterpret_cast<const uint16_t*>(prm[i]); };
  auto bright = [&](size_t i) { return gTileBright + Clamp(prm[i], 0, kBrightRows - 1) * 32; };

  switch (mode) {
    case 1:
    case 4:
    case 7:
    case 8:
    case 13: {
      const uint8_t* table = table8(0);
      if (!table) return;
      if (table == gAlphaTable) {
        DrawBlend(tile, tw, th, origin, pitch, mode, prm, AlphaMixer{});
      } else {
        DrawBlend(tile, tw, th, origin, pitch, mode, prm, TableMixer{table});
      }
      break;
    }
    case 0: {
      CopyOp op;
      WalkTile(tile, tw, th, origin, pitch, op);
      break;
    }
    case 3: {
      const intptr_t m = prm[0];
      const int32_t c = static_cast<int32_t>(prm[1] & 31);
      if (m & 0x8000) {
        Run(tile, tw, th, origin, pitch, Source{[c](uint16_t s) { return Grey(s, c); }});
      } else {
        const uint16_t mask = static_cast<uint16_t>(m);
        Run(tile, tw, th, origin, pitch, Source{[c, mask](uint16_t s) {
              return static_cast<uint16_t>(Rgb((Red(s) + c) & 31, (Green(s) + c) & 31, (Blue(s) + c) & 31) & mask);
            }});
      }
      break;
    }
    case 6: {
      const uint16_t v = static_cast<uint16_t>(prm[0]);
      Run(tile, tw, th, origin, pitch, Source{[v](uint16_t s) { return static_cast<uint16_t>(s ^ v); }});
      break;
    }
    case 9: {
      const uint16_t v = static_cast<uint16_t>(prm[0]);
      Run(tile, tw, th, origin, pitch, WithDest{[v](uint16_t d, uint16_t) { return static_cast<uint16_t>(d ^ v); }});
      break;
    }
    case 10:
    case 11:
    case 12: {
      // Light: per channel min(31, B[k1][a] + B[k2][b]) with a and b the
      // source, destination or colour as the mode says.
      if (!gTileBright || !gTileAdd) return;
      const uint8_t *b1 = bright(0), *b2 = bright(1), *add = gTileAdd;
      auto light = [=](uint16_t a, uint16_t b) {
        return Rgb(add[(b1[Red(a)] << 5) | b2[Red(b)]], add[(b1[Green(a)] << 5) | b2[Green(b)]],
                   add[(b1[Blue(a)] << 5) | b2[Blue(b)]]);
      };
      const uint16_t c = static_cast<uint16_t>(prm[2]);
      if (mode == 10) {
        Run(tile, tw, th, origin, pitch, WithDest{[=](uint16_t d, uint16_t s) { return light(s, d); }});
      } else if (mode == 11) {
        Run(tile, tw, th, origin, pitch, Source{[=](uint16_t s) { return light(s, c); }});
      } else {
        Run(tile, tw, th, origin, pitch, WithDest{[=](uint16_t d, uint16_t) { return light(d, c); }});
      }
      break;
    }
    case 14: {
      const uint16_t* dark = table16(0);
      const uint16_t* maxc = table16(1);
      if (!dark || !maxc) return;
      Run(tile, tw, th, origin, pitch, WithDest{[dark, maxc](uint16_t d, uint16_t s) {
            const uint16_t* row = dark + (maxc[s & 0x7FFF] & 31) * 32;
            return Rgb((row[Red(d)] + Red(s)) & 31, (row[Green(d)] + Green(s)) & 31, (row[Blue(d)] + Blue(s)) & 31);
          }});
      break;
    }
    case 17: {
      const clImage* pic = reinterpret_cast<const clImage*>(prm[0]);
      if (!pic || !pic->GetPixels() || pic->GetBytesPerPixel() != 2 || !Inside(pic, x, y, x1, y1)) return;
      PictureOp op{dst->GetPixels(), dst->GetWidth(), pic};
      WalkTile(tile, tw, th, origin, pitch, op);
      break;
    }
    case 21: {
      BlurOp<false> op{pitch};
      WalkTile(tile, tw, th, origin, pitch, op);
      break;
    }
    case 22: {
      BlurOp<true> op{pitch};
      WalkTile(tile, tw, th, origin, pitch, op);
      break;
    }
    default:
      break;
  }
}

}  // namespace tileref

// The fast drawer: each row of runs is decoded into a row of source pixels
// and a row of opacity masks, and the mode's rule is then applied to the
// whole row at once, sixteen pixels per step without branches (the mask
// chooses between the result and the pixel that was there). The plain
// per-run drawer above (namespace tileref) gives the same pixels and takes
// the modes and tables that have no fast rows.
namespace tilerows {

using px::U16x16;

// Tiles up to this size take the fast drawer; larger ones the plain one.
constexpr int32_t kMaxSide = 256;

// A tile decoded whole before any pixel is drawn (so that the blocks read
// back are not waiting for the small writes of the runs): its pixels row
// after row, an opacity mask per pixel (0xFFFF opaque) and each row's covered
// width (the pixels its runs reached before the data ended; 0 for the rows
// after). Past a row's covered width both hold whatever was there.
struct Decoded {
  uint16_t s[kMaxSide * kMaxSide + px::kLanes];
  uint16_t o[kMaxSide * kMaxSide + px::kLanes];
  int32_t covered[kMaxSide];
};

inline void Fill(uint16_t* d, int32_t m, uint16_t v) {
  const uint64_t four = static_cast<uint64_t>(v) * 0x0001000100010001ull;
  if (m >= 4) {
    for (int32_t i = 0; i + 4 <= m; i += 4) std::memcpy(d + i, &four, 8);
    std::memcpy(d + m - 4, &four, 8);
  } else {
    for (int32_t i = 0; i < m; ++i) d[i] = v;
  }
}

// Decodes every row; stops where the data ends, keeping the whole literal
// pixels that are there. Runs are a few pixels long: their fills stay plain
// stores rather than becoming calls of the library's fill.
QIR_PLAIN_FILLS Decoded& Decode(ByteSpan tile, int32_t tw, int32_t th) {
  static Decoded t;  // all drawing runs on the window thread
  const uint8_t* p = tile.data();
  const uint8_t* const end = p + tile.size();
  bool ended = false;
  for (int32_t r = 0; r < th; ++r) {
    uint16_t* s = t.s + static_cast<ptrdiff_t>(r) * tw;
    uint16_t* o = t.o + static_cast<ptrdiff_t>(r) * tw;
    // Every mask starts clear; the opaque runs set theirs.
    for (int32_t i = 0; i < tw; i += px::kLanes) px::Store(o + i, U16x16{});
    int32_t col = 0;
    while (!ended && col < tw) {
      if (p == end) {
        ended = true;
        break;
      }
      const uint8_t b = *p++;
      const int32_t n = (b & 63) + 1;
      const int32_t m = std::min(n, tw - col);
      switch (b >> 6) {
        case 0:
        case 1:
          break;
        case 2: {
          const size_t avail = static_cast<size_t>(end - p) / 2;
          if (avail < static_cast<size_t>(n)) {
            const int32_t k = std::min(m, static_cast<int32_t>(avail));
            for (int32_t i = 0; i < k; ++i) s[col + i] = Load16(p + 2 * i);
            Fill(o + col, k, 0xFFFF);
            col += k;
            ended = true;
            continue;
          }
          if constexpr (std::endian::native == std::endian::little) {
            CopyPixels(s + col, p, m);
          } else {
            for (int32_t i = 0; i < m; ++i) s[col + i] = Load16(p + 2 * i);
          }
          Fill(o + col, m, 0xFFFF);
          p += 2 * n;
          break;
        }
        default:
          if (end - p < 2) {
            ended = true;
            continue;
          }
          Fill(s + col, m, Load16(p));
          Fill(o + col, m, 0xFFFF);
          p += 2;
          break;
      }
      col = std::min(col + n, tw);
    }
    t.covered[r] = std::min(col, tw);
  }
  return t;
}

// Every covered pixel of every row through op(d, s, opaque) -> new d, in
// blocks; a row's last partial block goes through a small buffer.
template <class Op>
[[gnu::always_inline]] inline void DrawRows(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch,
                                             Op op) {
  const Decoded& t = Decode(tile, tw, th);
  for (int32_t r = 0; r < th; ++r) {
    const int32_t n = t.covered[r];
    uint16_t* d = origin + r * pitch;
    const uint16_t* s = t.s + static_cast<ptrdiff_t>(r) * tw;
    const uint16_t* o = t.o + static_cast<ptrdiff_t>(r) * tw;
    int32_t i = 0;
    for (; i + px::kLanes <= n; i += px::kLanes)
      px::Store(d + i, op(px::Load(d + i), px::Load(s + i), px::Load(o + i)));
    if (i < n) {
      uint16_t b[px::kLanes];
      const size_t bytes = static_cast<size_t>(n - i) * 2;
      std::memcpy(b, d + i, bytes);
      px::Store(b, op(px::Load(b), px::Load(s + i), px::Load(o + i)));
      std::memcpy(d + i, b, bytes);
    }
  }
}

inline U16x16 Alpha(const U16x16& a, const U16x16& b, const U16x16& ka, const U16x16& kb) {
  return px::Make((px::Red(a) * ka + px::Red(b) * kb) >> 4, (px::Green(a) * ka + px::Green(b) * kb) >> 4,
                  (px::Blue(a) * ka + px::Blue(b) * kb) >> 4);
}

// Mode 1: the destination keeps l sixteenths.
QIR_PIXEL_CLONES void Translucent(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch,
                                  uint16_t l) {
  const U16x16 kd = px::Splat(l), ks = px::Splat(static_cast<uint16_t>(16 - l));
  DrawRows(tile, tw, th, origin, pitch, [&](const U16x16& d, const U16x16& s, const U16x16& o) QIR_PIXEL_INLINE {
    return px::Select(o, Alpha(d, s, kd, ks), d);
  });
}

// Mode 3: each channel plus the addend, wrapped, then masked; or the grey.
QIR_PIXEL_CLONES void Tint(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch, uint16_t mask,
                           uint16_t add, bool grey) {
  if (grey) {
    DrawRows(tile, tw, th, origin, pitch, [&](const U16x16& d, const U16x16& s, const U16x16& o) QIR_PIXEL_INLINE {
      const U16x16 g = ((px::Red(s) >> 1) + (px::Green(s) >> 2) + (px::Blue(s) >> 2) + add) & 31;
      return px::Select(o, px::Make(g, g, g), d);
    });
  } else {
    DrawRows(tile, tw, th, origin, pitch, [&](const U16x16& d, const U16x16& s, const U16x16& o) QIR_PIXEL_INLINE {
      const U16x16 t = px::Make((px::Red(s) + add) & 31, (px::Green(s) + add) & 31, (px::Blue(s) + add) & 31) & mask;
      return px::Select(o, t, d);
    });
  }
}

// Mode 4: the colour keeps l sixteenths against the source; with wholeBox the
// transparent pixels blend it with the destination instead.
QIR_PIXEL_CLONES void TintBox(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch, uint16_t l,
                              uint16_t colour, bool wholeBox) {
  const U16x16 kc = px::Splat(l), ks = px::Splat(static_cast<uint16_t>(16 - l)), c = px::Splat(colour);
  const U16x16 all = px::Splat(wholeBox ? 0xFFFF : 0);
  DrawRows(tile, tw, th, origin, pitch, [&](const U16x16& d, const U16x16& s, const U16x16& o) QIR_PIXEL_INLINE {
    return px::Select(o | all, Alpha(c, px::Select(o, s, d), kc, ks), d);
  });
}

// Mode 14 with the standard tables: per channel d * (31 - M) / 31 + s, with M
// the source's brightest channel, wrapped to five bits.
QIR_PIXEL_CLONES void Darken(ByteSpan tile, int32_t tw, int32_t th, uint16_t* origin, ptrdiff_t pitch) {
  DrawRows(tile, tw, th, origin, pitch, [&](const U16x16& d, const U16x16& s, const U16x16& o) QIR_PIXEL_INLINE {
    const U16x16 sr = px::Red(s), sg = px::Green(s), sb = px::Blue(s);
    const U16x16 keep = 31 - px::Max(px::Max(sr, sg), sb);
    const U16x16 t = px::Make((px::Div31(px::Red(d) * keep) + sr) & 31, (px::Div31(px::Green(d) * keep) + sg) & 31,
                              (px::Div31(px::Blue(d) * keep) + sb) & 31);
    return px::Select(o, t, d);
  });
}

// Mode 2: every destination pixel takes its source pixel through the column
// and row tables, the opacity mask choosing (none past the covered width).
void Scaled(ByteSpan tile, int32_t tw, int32_t th, clImage* dst, int32_t x, int32_t y, int32_t ws, int32_t hs) {
  const Decoded& t = Decode(tile, tw, th);
  static int32_t cols[32768];  // ws is a 16-bit value
  for (int32_t i = 0; i < ws; ++i) cols[i] = static_cast<int32_t>(((static_cast<int64_t>(i) + 1) * tw - 1) / ws);
  uint16_t* base = dst->GetPixels();
  for (int32_t j = 0; j < hs; ++j) {
    const int32_t r = static_cast<int32_t>(static_cast<int64_t>(j) * th / hs);
    const uint16_t* s = t.s + static_cast<ptrdiff_t>(r) * tw;
    const uint16_t* o = t.o + static_cast<ptrdiff_t>(r) * tw;
    const int32_t covered = t.covered[r];
    uint16_t* d = base + static_cast<ptrdiff_t>(y + j) * dst->GetWidth() + x;
    for (int32_t i = 0; i < ws; ++i) {
      const int32_t c = cols[i];
      const uint16_t m = static_cast<uint16_t>(o[c] * (c < covered));
      d[i] = static_cast<uint16_t>((s[c] & m) | (d[i] & ~m));
    }
  }
}

}  // namespace tilerows

void DrawTileRle(ByteSpan tile, int32_t tw, int32_t th, clImage* dst, int32_t x, int32_t y, int32_t mode,
                 const EffectParams& prm) {
  const bool fast = (mode >= 1 && mode <= 4) || mode == 14;
  if (!fast || tw > tilerows::kMaxSide || th > tilerows::kMaxSide) return tileref::DrawTileRle(tile, tw, th, dst, x, y, mode, prm);
  if (!dst || !dst->GetPixels() || dst->GetBytesPerPixel() != 2 || tw < 1 || th < 1 || tile.empty()) return;
  if (mode == 2) {
    const int32_t ws = static_cast<int16_t>(prm[0]), hs = static_cast<int16_t>(prm[1]);
    if (ws < 1 || hs < 1 || !Inside(dst, x, y, static_cast<int64_t>(x) + ws, static_cast<int64_t>(y) + hs)) return;
    return tilerows::Scaled(tile, tw, th, dst, x, y, ws, hs);
  }
  if (!Inside(dst, x, y, static_cast<int64_t>(x) + tw, static_cast<int64_t>(y) + th)) return;
  const ptrdiff_t pitch = dst->GetWidth();
  uint16_t* origin = dst->GetPixels() + static_cast<ptrdiff_t>(y) * pitch + x;
  switch (mode) {
    case 1:
    case 4: {
      const uint8_t* table = reinterpret_cast<const uint8_t*>(prm[0]);
      if (!table) return;
      // Another translucency table than the program's is looked up as it is.
      if (table != gAlphaTable) return tileref::DrawTileRle(tile, tw, th, dst, x, y, mode, prm);
      const uint16_t l = static_cast<uint16_t>(Clamp(prm[1], 0, kAlphaLevels - 1));
      if (mode == 1) return tilerows::Translucent(tile, tw, th, origin, pitch, l);
      const uint16_t c = static_cast<uint16_t>(prm[2]);
      return tilerows::TintBox(tile, tw, th, origin, pitch, l, static_cast<uint16_t>(c & 0x7FFF), (c & 0x8000) != 0);
    }
    case 3:
      return tilerows::Tint(tile, tw, th, origin, pitch, static_cast<uint16_t>(prm[0]),
                            static_cast<uint16_t>(prm[1] & 31), (prm[0] & 0x8000) != 0);
    case 14: {
      const uint16_t* dark = reinterpret_cast<const uint16_t*>(prm[0]);
      const uint16_t* maxc = reinterpret_cast<const uint16_t*>(prm[1]);
      if (dark != gDarkTable || maxc != gMaxChannelTable || !dark)
        return tileref::DrawTileRle(tile, tw, th, dst, x, y, mode, prm);
      return tilerows::Darken(tile, tw, th, origin, pitch);
    }
    default:
      return;
  }
}

size_t TileRleSize(ByteSpan tile, int32_t tw, int32_t th) {
  if (tw < 1 || th < 1) return 0;
  size_t p = 0;
  for (int32_t row = 0; row < th; ++row) {
    int32_t col = 0;
    while (col < tw) {
      if (p >= tile.size()) return 0;
      const uint8_t b = tile[p++];
      const int32_t n = (b & 63) + 1;
      const size_t data = (b >> 6) == 2 ? 2 * static_cast<size_t>(n) : (b >> 6) == 3 ? 2 : 0;
      if (tile.size() - p < data) return 0;
      p += data;
      col += n;
    }
  }
  return p;
}

// The span drawer: the mode's rule over each span of opaque pixels, sixteen
// pixels per step. A span of sixteen or more ends with a block that overlaps
// the one before it, worked out from the pixels as they were before the span
// was drawn; a shorter one goes through a small buffer.
namespace tilespans {

using px::U16x16;

// Copies n pixels (no overlap between d and s) in a few fixed-size moves.
inline void CopySpan(uint16_t* d, const uint16_t* s, int32_t n) {
  if (n >= 16) {
    for (int32_t i = 0; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 32);
    std::memcpy(d + n - 16, s + n - 16, 32);
  } else if (n >= 8) {
    std::memcpy(d, s, 16);
    std::memcpy(d + n - 8, s + n - 8, 16);
  } else if (n >= 4) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 4, s + n - 4, 8);
  } else if (n >= 2) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 2, s + n - 2, 4);
  } else if (n == 1) {
    *d = *s;
  }
}

// d[0..n) = op(d, s) for each pixel; s may be null when op does not read it.
template <class Op>
[[gnu::always_inline]] inline void SpanOp(uint16_t* d, const uint16_t* s, int32_t n, Op op) {
  static const uint16_t kNone[px::kLanes] = {};
  if (n >= px::kLanes) {
    const int32_t last = n - px::kLanes;
    const U16x16 end = op(px::Load(d + last), px::Load(s ? s + last : kNone));
    for (int32_t i = 0; i < last; i += px::kLanes) px::Store(d + i, op(px::Load(d + i), px::Load(s ? s + i : kNone)));
    px::Store(d + last, end);
  } else {
    uint16_t bd[px::kLanes] = {}, bs[px::kLanes] = {};
    CopySpan(bd, d, n);
    if (s) CopySpan(bs, s, n);
    px::Store(bd, op(px::Load(bd), px::Load(bs)));
    CopySpan(d, bd, n);
  }
}

struct Tile {
  const void* spans;  // clTileSpans::Span
  size_t count;
  const uint16_t* pixels;
  uint16_t* origin;
  ptrdiff_t pitch;
};

// Every span of the tile through op(d, s) -> new d.
template <class SpanT, class Op>
[[gnu::always_inline]] inline void Spans(const Tile& t, Op op) {
  const SpanT* sp = static_cast<const SpanT*>(t.spans);
  for (size_t k = 0; k < t.count; ++k, ++sp)
    SpanOp(t.origin + sp->row * t.pitch + sp->col, t.pixels + sp->at, sp->len, op);
}

inline U16x16 Alpha(const U16x16& a, const U16x16& b, const U16x16& ka, const U16x16& kb) {
  return px::Make((px::Red(a) * ka + px::Red(b) * kb) >> 4, (px::Green(a) * ka + px::Green(b) * kb) >> 4,
                  (px::Blue(a) * ka + px::Blue(b) * kb) >> 4);
}

template <class SpanT>
void Copy(const Tile& t) {
  const SpanT* sp = static_cast<const SpanT*>(t.spans);
  for (size_t k = 0; k < t.count; ++k, ++sp) CopySpan(t.origin + sp->row * t.pitch + sp->col, t.pixels + sp->at, sp->len);
}

// Mode 1: the destination keeps l sixteenths; mode 7 the same against the
// source XOR x.
template <class SpanT>
QIR_PIXEL_CLONES void Translucent(const Tile& t, uint16_t l, uint16_t x) {
  const U16x16 kd = px::Splat(l), ks = px::Splat(static_cast<uint16_t>(16 - l));
  Spans<SpanT>(t, [&](const U16x16& d, const U16x16& s) QIR_PIXEL_INLINE { return Alpha(d, s ^ x, kd, ks); });
}

// Mode 3: each channel plus the addend, wrapped, then masked; or the grey.
template <class SpanT>
QIR_PIXEL_CLONES void Tint(const Tile& t, uint16_t mask, uint16_t add, bool grey) {
  if (grey) {
    Spans<SpanT>(t, [&](const U16x16&, const U16x16& s) QIR_PIXEL_INLINE {
      const U16x16 g = ((px::Red(s) >> 1) + (px::Green(s) >> 2) + (px::Blue(s) >> 2) + add) & 31;
      return px::Make(g, g, g);
    });
  } else {
    Spans<SpanT>(t, [&](const U16x16&, const U16x16& s) QIR_PIXEL_INLINE {
      return px::Make((px::Red(s) + add) & 31, (px::Green(s) + add) & 31, (px::Blue(s) + add) & 31) & mask;
    });
  }
}

// Mode 4: the colour keeps l sixteenths against the source. With wholeBox
// the pixels the runs reach blend it with the destination first, and the
// opaque ones are then drawn over them.
template <class SpanT>
QIR_PIXEL_CLONES void TintBox(const Tile& t, uint16_t l, uint16_t colour, const uint16_t* covered, int32_t rows) {
  const U16x16 kc = px::Splat(l), ks = px::Splat(static_cast<uint16_t>(16 - l)), c = px::Splat(colour);
  auto op = [&](const U16x16&, const U16x16& s) QIR_PIXEL_INLINE { return Alpha(c, s, kc, ks); };
  if (covered) {
    for (int32_t r = 0; r < rows; ++r)
      SpanOp(t.origin + r * t.pitch, nullptr, covered[r], [&](const U16x16& d, const U16x16&) QIR_PIXEL_INLINE {
        return Alpha(c, d, kc, ks);
      });
  }
  Spans<SpanT>(t, op);
}

// Mode 6: the source XOR x.
template <class SpanT>
QIR_PIXEL_CLONES void Xor(const Tile& t, uint16_t x) {
  Spans<SpanT>(t, [&](const U16x16&, const U16x16& s) QIR_PIXEL_INLINE { return s ^ x; });
}

// Modes 10 and 11 with the standard tables: per channel
// min(31, min(31, a * k1 / 16) + min(31, b * k2 / 16)), a the source and b
// the destination (10) or the colour (11). Both terms are at least 0, so
// the inner limits change nothing: min(31, a * k1 / 16 + b * k2 / 16).
inline U16x16 Light(const U16x16& a, const U16x16& b, const U16x16& k1, const U16x16& k2) {
  const U16x16 top = px::Splat(31);
  return px::Make(px::Min(top, ((px::Red(a) * k1) >> 4) + ((px::Red(b) * k2) >> 4)),
                  px::Min(top, ((px::Green(a) * k1) >> 4) + ((px::Green(b) * k2) >> 4)),
                  px::Min(top, ((px::Blue(a) * k1) >> 4) + ((px::Blue(b) * k2) >> 4)));
}
template <class SpanT>
QIR_PIXEL_CLONES void Light(const Tile& t, uint16_t k1, uint16_t k2, bool withColour, uint16_t colour) {
  const U16x16 a = px::Splat(k1), b = px::Splat(k2), c = px::Splat(colour);
  if (withColour) {
    Spans<SpanT>(t, [&](const U16x16&, const U16x16& s) QIR_PIXEL_INLINE { return Light(s, c, a, b); });
  } else {
    Spans<SpanT>(t, [&](const U16x16& d, const U16x16& s) QIR_PIXEL_INLINE { return Light(s, d, a, b); });
  }
}

// Mode 14 with the standard tables (see tilerows::Darken).
template <class SpanT>
QIR_PIXEL_CLONES void Darken(const Tile& t) {
  Spans<SpanT>(t, [&](const U16x16& d, const U16x16& s) QIR_PIXEL_INLINE {
    const U16x16 sr = px::Red(s), sg = px::Green(s), sb = px::Blue(s);
    const U16x16 keep = 31 - px::Max(px::Max(sr, sg), sb);
    return px::Make((px::Div31(px::Red(d) * keep) + sr) & 31, (px::Div31(px::Green(d) * keep) + sg) & 31,
                    (px::Div31(px::Blue(d) * keep) + sb) & 31);
  });
}

// Mode 2: destination pixel (i, j) takes source pixel (cols[i], j * th / hs)
// when that one is opaque. The columns are non-decreasing, so the columns
// that take a span's pixels are one range, from the first column reaching
// the span's start to the first reaching its end.
template <class SpanT>
void Scaled(const SpanT* sp, size_t count, const uint16_t* pixels, int32_t tw, int32_t th, uint16_t* origin,
            ptrdiff_t pitch, int32_t ws, int32_t hs) {
  static int32_t cols[32768];  // ws is a 16-bit value
  static int32_t firstCol[clTileSpans::kMaxSide + 1];
  for (int32_t i = 0; i < ws; ++i) cols[i] = static_cast<int32_t>(((static_cast<int64_t>(i) + 1) * tw - 1) / ws);
  for (int32_t c = 0, i = 0; c <= tw; ++c) {
    while (i < ws && cols[i] < c) ++i;
    firstCol[c] = i;
  }
  const SpanT* const end = sp + count;
  for (int32_t j = 0; j < hs; ++j) {
    const int32_t r = static_cast<int32_t>(static_cast<int64_t>(j) * th / hs);
    while (sp != end && sp->row < r) ++sp;
    uint16_t* d = origin + j * pitch;
    for (const SpanT* q = sp; q != end && q->row == r; ++q) {
      const uint16_t* s = pixels + q->at;
      const int32_t c0 = q->col;
      for (int32_t i = firstCol[c0], i1 = firstCol[c0 + q->len]; i < i1; ++i) d[i] = s[cols[i] - c0];
    }
  }
}

// Records a tile's runs as spans: pixels of neighbouring opaque runs of a
// row join one span. The walk goes over one row of scratch pixels (pitch 0),
// so a run's column is its place in that row.
template <class SpanT>
struct PrepareOp {
  const uint16_t* row0;
  std::vector<SpanT>& spans;
  std::vector<uint16_t>& pixels;
  uint16_t* covered;
  size_t firstSpan;
  int32_t row = 0;
  void BeginRow(int32_t r, uint16_t*) { row = r; }
  void Reach(int32_t end) { covered[row] = static_cast<uint16_t>(std::max<int32_t>(covered[row], end)); }
  void Open(int32_t col, int32_t m) {
    if (spans.size() > firstSpan) {
      SpanT& last = spans.back();
      if (last.row == row && last.col + last.len == col) {
        last.len = static_cast<uint16_t>(last.len + m);
        return;
      }
    }
    spans.push_back(SpanT{static_cast<uint16_t>(row), static_cast<uint16_t>(col), static_cast<uint16_t>(m),
                          static_cast<uint32_t>(pixels.size())});
  }
  void Clear(uint16_t* d, int32_t m) { Reach(static_cast<int32_t>(d - row0) + m); }
  void Literal(uint16_t* d, const uint8_t* p, int32_t m) {
    const int32_t col = static_cast<int32_t>(d - row0);
    Open(col, m);
    const size_t at = pixels.size();
    pixels.resize(at + static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) pixels[at + static_cast<size_t>(i)] = Load16(p + 2 * i);
    Reach(col + m);
  }
  void Repeat(uint16_t* d, int32_t m, uint16_t s) {
    const int32_t col = static_cast<int32_t>(d - row0);
    Open(col, m);
    pixels.insert(pixels.end(), static_cast<size_t>(m), s);
    Reach(col + m);
  }
};

}  // namespace tilespans

bool clTileSpans::Prepare(const std::vector<ByteSpan>& tiles, int32_t tileW, int32_t tileH) {
  Clear();
  try {
    encoded_ = tiles;
    tileW_ = tileW;
    tileH_ = tileH;
    const bool fits = tileW >= 1 && tileH >= 1 && tileW <= kMaxSide && tileH <= kMaxSide;
    ready_.assign(tiles.size(), fits ? kNotYet : kFromData);
    first_.assign(tiles.size(), 0);
    count_.assign(tiles.size(), 0);
    rowsAt_.assign(tiles.size(), 0);
    if (fits) row_.assign(static_cast<size_t>(tileW), 0);
    budget_ = kMaxPixels;
  } catch (const std::bad_alloc&) {
    const std::vector<ByteSpan> keep = std::move(encoded_);
    Clear();
    encoded_ = keep;
    ready_.assign(encoded_.size(), kFromData);
    return false;
  }
  return true;
}

bool clTileSpans::PrepareTile(size_t k) const {
  if (ready_[k] != kNotYet) return ready_[k] == kPrepared;
  const size_t box = static_cast<size_t>(tileW_) * static_cast<size_t>(tileH_);
  if (box > budget_ || encoded_[k].empty()) {
    ready_[k] = kFromData;
    return false;
  }
  const size_t spans0 = spans_.size(), pixels0 = pixels_.size(), covered0 = covered_.size();
  try {
    covered_.resize(covered0 + static_cast<size_t>(tileH_), 0);
    tilespans::PrepareOp<Span> op{row_.data(), spans_, pixels_, covered_.data() + covered0, spans0};
    WalkTile(encoded_[k], tileW_, tileH_, row_.data(), 0, op);
  } catch (const std::bad_alloc&) {
    spans_.resize(spans0);
    pixels_.resize(pixels0);
    covered_.resize(covered0);
    ready_[k] = kFromData;
    return false;
  }
  budget_ -= box;
  rowsAt_[k] = static_cast<uint32_t>(covered0);
  first_[k] = static_cast<uint32_t>(spans0);
  count_[k] = static_cast<uint32_t>(spans_.size() - spans0);
  ready_[k] = kPrepared;
  return true;
}

void clTileSpans::Clear() {
  encoded_.clear();
  ready_.clear();
  first_.clear();
  count_.clear();
  spans_.clear();
  pixels_.clear();
  rowsAt_.clear();
  covered_.clear();
  row_.clear();
  budget_ = 0;
  tileW_ = tileH_ = 0;
}

void clTileSpans::Draw(int32_t i, clImage* dst, int32_t x, int32_t y, int32_t mode, const EffectParams& prm) const {
  if (i < 0 || i >= GetCount()) return;
  const size_t k = static_cast<size_t>(i);
  auto plain = [&] { DrawTileRle(encoded_[k], tileW_, tileH_, dst, x, y, mode, prm); };
  if (!PrepareTile(k)) return plain();
  if (!dst || !dst->GetPixels() || dst->GetBytesPerPixel() != 2) return;
  const int32_t tw = tileW_, th = tileH_;
  const ptrdiff_t pitch = dst->GetWidth();
  const bool inside = Inside(dst, x, y, static_cast<int64_t>(x) + tw, static_cast<int64_t>(y) + th);
  tilespans::Tile t{spans_.data() + first_[k], count_[k], pixels_.data(), nullptr, pitch};
  if (inside) t.origin = dst->GetPixels() + static_cast<ptrdiff_t>(y) * pitch + x;
  switch (mode) {
    case 0:
      if (inside) tilespans::Copy<Span>(t);
      return;
    case 1:
    case 4:
    case 7: {
      const uint8_t* table = reinterpret_cast<const uint8_t*>(prm[0]);
      if (!table) return;
      if (table != gAlphaTable) return plain();
      if (!inside) return;
      const uint16_t l = static_cast<uint16_t>(Clamp(prm[1], 0, kAlphaLevels - 1));
      if (mode == 1) return tilespans::Translucent<Span>(t, l, 0);
      if (mode == 7) return tilespans::Translucent<Span>(t, l, static_cast<uint16_t>(prm[2]));
      const uint16_t c = static_cast<uint16_t>(prm[2]);
      return tilespans::TintBox<Span>(t, l, static_cast<uint16_t>(c & 0x7FFF),
                                      (c & 0x8000) ? covered_.data() + rowsAt_[k] : nullptr, th);
    }
    case 2: {
      const int32_t ws = static_cast<int16_t>(prm[0]), hs = static_cast<int16_t>(prm[1]);
      if (ws < 1 || hs < 1 || !Inside(dst, x, y, static_cast<int64_t>(x) + ws, static_cast<int64_t>(y) + hs)) return;
      return tilespans::Scaled(spans_.data() + first_[k], count_[k], pixels_.data(), tw, th,
                               dst->GetPixels() + static_cast<ptrdiff_t>(y) * pitch + x, pitch, ws, hs);
    }
    case 3:
      if (inside)
        tilespans::Tint<Span>(t, static_cast<uint16_t>(prm[0]), static_cast<uint16_t>(prm[1] & 31),
                              (prm[0] & 0x8000) != 0);
      return;
    case 6:
      if (inside) tilespans::Xor<Span>(t, static_cast<uint16_t>(prm[0]));
      return;
    case 10:
    case 11:
      if (!gTileBright || !gTileAdd) return;
      if (gTileBright != gBrightTable || gTileAdd != gAddTable) return plain();
      if (inside)
        tilespans::Light<Span>(t, static_cast<uint16_t>(Clamp(prm[0], 0, kBrightRows - 1)),
                               static_cast<uint16_t>(Clamp(prm[1], 0, kBrightRows - 1)), mode == 11,
                               static_cast<uint16_t>(prm[2]));
      return;
    case 14: {
      const uint16_t* dark = reinterpret_cast<const uint16_t*>(prm[0]);
      const uint16_t* maxc = reinterpret_cast<const uint16_t*>(prm[1]);
      if (!dark || !maxc) return;
      if (dark != gDarkTable || maxc != gMaxChannelTable) return plain();
      if (inside) tilespans::Darken<Span>(t);
      return;
    }
    default:
      return plain();
  }
}
