/*
 * Draws into images of 8 or 16 bits per pixel: copies, scaling, colour-keyed and weighted blends,
 * grey and tint, mosaics, textured quadrilaterals, lines and run-length frames. A drawing method
 * checks its images, clips in 64-bit arithmetic and then walks the rows itself or hands them to
 * the wide loops in pixelrows. Where source and destination share memory, the keyed, alpha, blend
 * and quadrilateral methods go to imageref instead, because there the pixel order decides the
 * result. The imageref loops also define what the fast ones must produce, so a change to clipping
 * or rounding belongs in both. Create has to succeed before drawing has an effect.
 */
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "engine/rgb555.h"
#include "engine/simd.h"

// The fast row loops: branch-free, sixteen pixels per step, compiled for
// each processor target. Each gives exactly the pixels of the plain loop of
// the same name in namespace imageref.
namespace pixelrows {

using px::U16x16;

// RGB555 -> RGB565: red and green move up one bit, blue stays.
QIR_PIXEL_CLONES void Widen565(uint16_t* d, const uint16_t* s, int32_t n) {
  // The mask 0x7FE0 holds red and green without bit 15, so a stray top bit in the source is
  // dropped. Green gains a low bit that stays 0: white 0x7FFF becomes 0xFFC0 | 0x1F = 0xFFDF,
  // green 31 turning into 62.
  px::ForRow(d, s, n, [](uint16_t* dd, const uint16_t* ss) QIR_PIXEL_INLINE {
    const U16x16 p = px::Load(ss);
    px::Store(dd, ((p & 0x7FE0) << 1) | (p & 0x1F));
  });
}

// Per channel (d * l + s * (16 - l)) >> 4.
QIR_PIXEL_CLONES void AlphaRows(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t w,
                                int32_t h, uint16_t l) {
  // l is the share of the destination in sixteenths and must not exceed 16, or 16 - l would wrap
  // in 16 bits. With l = 4, a destination channel of 31 over a source channel of 0 gives 124 >> 4
  // = 7; with l = 0 the source replaces the destination.
  const U16x16 kd = px::Splat(l), ks = px::Splat(static_cast<uint16_t>(16 - l));
  for (int32_t j = 0; j < h; ++j)
    px::ForRow(d + j * dPitch, s + j * sPitch, w, [&](uint16_t* dd, const uint16_t* ss) QIR_PIXEL_INLINE {
      const U16x16 a = px::Load(dd), b = px::Load(ss);
      px::Store(dd, px::Make((px::Red(a) * kd + px::Red(b) * ks) >> 4, (px::Green(a) * kd + px::Green(b) * ks) >> 4,
                             (px::Blue(a) * kd + px::Blue(b) * ks) >> 4));
    });
}

// Per channel min(31, (d * wd + s * ws) >> 4), weights 0-512 (a larger
// weight gives the same results: any channel above 0 reaches 31 either way).
QIR_PIXEL_CLONES void BlendRows(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t w,
                                int32_t h, uint16_t ws, uint16_t wd) {
  // The weight limit keeps the sum inside a 16-bit lane: 31 * 512 + 31 * 512 = 31744. At weight
  // 512 a channel of 1 already gives 512 >> 4 = 32, which the minimum turns into 31.
  const U16x16 kd = px::Splat(wd), ks = px::Splat(ws), top = px::Splat(31);
  for (int32_t j = 0; j < h; ++j)
    px::ForRow(d + j * dPitch, s + j * sPitch, w, [&](uint16_t* dd, const uint16_t* ss) QIR_PIXEL_INLINE {
      const U16x16 a = px::Load(dd), b = px::Load(ss);
      px::Store(dd, px::Make(px::Min(top, (px::Red(a) * kd + px::Red(b) * ks) >> 4),
                             px::Min(top, (px::Green(a) * kd + px::Green(b) * ks) >> 4),
                             px::Min(top, (px::Blue(a) * kd + px::Blue(b) * ks) >> 4)));
    });
}

// Grey ((r + g + b) / 3 + add) & 31 in all three channels.
QIR_PIXEL_CLONES void GreyRows(uint16_t* d, ptrdiff_t pitch, int32_t w, int32_t h, uint16_t add) {
  for (int32_t j = 0; j < h; ++j)
    px::ForRow(d + j * pitch, nullptr, w, [&](uint16_t* dd, const uint16_t*) QIR_PIXEL_INLINE {
      const U16x16 p = px::Load(dd);
      // The sum of three channels is at most 93, so the average is at most 31. The mask makes the
      // addend wrap round instead of saturating: an average of 31 plus 1 becomes 0.
      const U16x16 g = (px::Div3(px::Red(p) + px::Green(p) + px::Blue(p)) + add) & 31;
      px::Store(dd, px::Make(g, g, g));
    });
}

// Each channel (c + add) AND its mask.
QIR_PIXEL_CLONES void TintRows(uint16_t* d, ptrdiff_t pitch, int32_t w, int32_t h, uint16_t add, uint16_t mr,
                               uint16_t mg, uint16_t mb) {
  for (int32_t j = 0; j < h; ++j)
    px::ForRow(d + j * pitch, nullptr, w, [&](uint16_t* dd, const uint16_t*) QIR_PIXEL_INLINE {
      const U16x16 p = px::Load(dd);
      // The masks select bits and are not upper limits: 31 keeps the whole channel, 16 keeps just
      // its top bit and 0 clears it. As they are at most 31, a sum above 31 wraps before it is
      // packed again.
      px::Store(dd, px::Make((px::Red(p) + add) & mr, (px::Green(p) + add) & mg, (px::Blue(p) + add) & mb));
    });
}

// The source's pixels that are not 0. Sixty-four opaque pixels in a row
// (the usual case) are stored as they are, without reading what they cover;
// a group with a transparent pixel is merged block by block.
QIR_PIXEL_CLONES void KeyRows(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t w,
                              int32_t h) {
  // A group is four vectors of sixteen pixels; the offsets 16, 32 and 48 below rely on that lane
  // count and have to change together with it.
  constexpr int32_t kGroup = 4 * px::kLanes;
  auto merge = [](uint16_t* dd, const U16x16& p) QIR_PIXEL_INLINE {
    // Where the source pixel is 0 the destination's own pixel is loaded and stored back, so a
    // merge writes all sixteen positions even if only some change.
    px::Store(dd, px::Select(px::Mask(p), p, px::Load(dd)));
  };
  for (int32_t j = 0; j < h; ++j) {
    uint16_t* dr = d + j * dPitch;
    const uint16_t* sr = s + j * sPitch;
    int32_t i = 0;
    for (; i + kGroup <= w; i += kGroup) {
      const U16x16 p0 = px::Load(sr + i), p1 = px::Load(sr + i + 16), p2 = px::Load(sr + i + 32),
                   p3 = px::Load(sr + i + 48);
      if (!px::AnyZero(p0, p1, p2, p3)) {
        px::Store(dr + i, p0);
        px::Store(dr + i + 16, p1);
        px::Store(dr + i + 32, p2);
        px::Store(dr + i + 48, p3);
      } else {
        merge(dr + i, p0);
        merge(dr + i + 16, p1);
        merge(dr + i + 32, p2);
        merge(dr + i + 48, p3);
      }
    }
    // What is left of a row after the groups of 64 goes in single vectors and then pixel by pixel.
    // A row of 100 pixels takes one group, two vectors (64-95) and four single pixels, so nothing
    // beyond w is read or written.
    for (; i + px::kLanes <= w; i += px::kLanes) merge(dr + i, px::Load(sr + i));
    for (; i < w; ++i) dr[i] = sr[i] != 0 ? sr[i] : dr[i];
  }
}

// One row of a quadrilateral: pixels px0 to px1 - 1 take the source pixel at
// the interpolated position (clamped into the source), unless it is 0. The
// positions are worked out in blocks first (the same double arithmetic as the
// plain loop), then the pixels are fetched.
QIR_PIXEL_CLONES void QuadSpan(uint16_t* line, int32_t px0, int32_t px1, const uint16_t* src, int32_t srcW,
                               double lx, double lu, double lv, double du, double dv, double maxU, double maxV) {
  // Positions are kept on the stack in batches of 64. They are 32-bit, which is why
  // clImage::DrawQuad sends sources with more than INT32_MAX pixels to the plain loop.
  constexpr int32_t kBlock = 64;
  int32_t at[kBlock];
  for (int32_t p = px0; p < px1; p += kBlock) {
    const int32_t n = std::min(kBlock, px1 - p);
    for (int32_t k = 0; k < n; ++k) {
      // The distance runs from the exact left edge lx to the centre of the pixel. It depends on p
      // and not on where the span starts, so cutting px0 at the image border does not shift the
      // picture.
      const double off = static_cast<double>(p + k) + 0.5 - lx;
      const double u = lu + du * off, v = lv + dv * off;
      // Clamping happens before the conversion to int, so both the truncated column and row are
      // valid source positions even when rounding carries u or v slightly outside.
      const double cu = u > 0 ? (u < maxU ? u : maxU) : 0.0;
      const double cv = v > 0 ? (v < maxV ? v : maxV) : 0.0;
      at[k] = static_cast<int32_t>(cv) * srcW + static_cast<int32_t>(cu);
    }
    uint16_t* out = line + p;
    for (int32_t k = 0; k < n; ++k) {
      const uint16_t c = src[at[k]];
      // Writing the old pixel back for a transparent source keeps the loop free of branches, with
      // the same picture as skipping the pixel.
      out[k] = c != 0 ? c : out[k];
    }
  }
}

}  // namespace pixelrows

namespace {

// A clipped two-image rectangle: source corner, destination corner and size.
struct Rect2 {
  int32_t sx, sy, w, h, dx, dy;
};

// Clips (sx, sy, w, h) -> (dx, dy) first against the source, then against the
// destination. False when nothing is left to draw.
bool ClipCommon(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH, int64_t sx, int64_t sy, int64_t w,
                int64_t h, int64_t dx, int64_t dy, Rect2* out) {
  // Cutting one side moves the matching corner of the other image by the same amount, so pixels
  // stay paired. With sx = -3, w = 10, dx = -5 the source cut gives w = 7, dx = -2, sx = 0, and
  // the destination cut then gives w = 5, sx = 2, dx = 0. The sums are 64-bit, so coordinates near
  // the 32-bit limits do not overflow.
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  if (sx + w > srcW) w = srcW - sx;
  if (sy + h > srcH) h = srcH - sy;
  if (sx >= srcW || sy >= srcH) return false;
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  if (dx + w > dstW) w = dstW - dx;
  if (dy + h > dstH) h = dstH - dy;
  // Width and height may have become zero or negative in the steps above and are judged only here.
  // The rectangle is written on success alone, so callers must not read it after false.
  if (w < 1 || h < 1 || dx >= dstW || dy >= dstH) return false;
  *out = Rect2{static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(w),
               static_cast<int32_t>(h), static_cast<int32_t>(dx), static_cast<int32_t>(dy)};
  return true;
}

// Clips a one-image rectangle to the image. False when nothing is left.
bool ClipRect(int32_t imgW, int32_t imgH, int64_t x, int64_t y, int64_t w, int64_t h, int32_t* ox, int32_t* oy,
              int32_t* ow, int32_t* oh) {
  // A rectangle starting beyond the right or bottom edge needs no test of its own: x = 330 in an
  // image 320 wide makes w = -10, which counts as nothing left.
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (x + w > imgW) w = imgW - x;
  if (y + h > imgH) h = imgH - y;
  if (w < 1 || h < 1) return false;
  *ox = static_cast<int32_t>(x);
  *oy = static_cast<int32_t>(y);
  *ow = static_cast<int32_t>(w);
  *oh = static_cast<int32_t>(h);
  return true;
}

using rgb555::Blue;
using rgb555::Green;
using rgb555::Red;
constexpr auto Rgb = rgb555::Make;

// C++ division truncates towards zero, so -1 % 32 is -1; adding m brings it to 31. The result lies
// in 0 to m - 1 for a positive m.
inline int32_t FloorMod(int32_t v, int32_t m) {
  int32_t r = v % m;
  return r < 0 ? r + m : r;
}

// Every pixel through a 32768-entry table (bit 15 is not part of a colour);
// eight independent lookups per step keep the loads in flight.
const uint16_t* gMarkedRgb565 = nullptr;

void Translate(const uint16_t* table, const uint16_t* s, uint16_t* d, int32_t w) {
  // The marked table is recognised by its address and its entries are not read. Any other table,
  // even one with equal contents, takes the lookups below.
  if (table == gMarkedRgb565) {
    pixelrows::Widen565(d, s, w);
    return;
  }
  int32_t i = 0;
  for (; i + 8 <= w; i += 8) {
    // The eight results are gathered in a local array first, so all eight source pixels are read
    // before any of the group is written.
    uint16_t v[8];
    for (int k = 0; k < 8; ++k) v[k] = table[s[i + k] & 0x7FFF];
    std::memcpy(d + i, v, sizeof v);
  }
  for (; i < w; ++i) d[i] = table[s[i] & 0x7FFF];
}

// Whether two images' pixel blocks overlap in memory.
bool SharePixels(const clImage* a, const clImage* b) {
  // Both blocks are half-open byte ranges, so images that merely touch do not count as shared.
  // std::less is used because it orders pointers into unrelated blocks, which the built-in < does
  // not promise. It also finds two images that borrow parts of one buffer.
  const auto* pa = a->GetBytes();
  const auto* pb = b->GetBytes();
  const size_t na = static_cast<size_t>(a->GetWidth()) * a->GetHeight() * a->GetBytesPerPixel();
  const size_t nb = static_cast<size_t>(b->GetWidth()) * b->GetHeight() * b->GetBytesPerPixel();
  return std::less<const uint8_t*>()(pa, pb + nb) && std::less<const uint8_t*>()(pb, pa + na);
}

// Rows follow each other without padding, so the row step is the width in pixels. The product is
// taken as ptrdiff_t to avoid 32-bit overflow in large images.
template <class Pixel>
Pixel* Row(void* pixels, int32_t width, int32_t y) {
  return static_cast<Pixel*>(pixels) + static_cast<ptrdiff_t>(y) * width;
}

}  // namespace

// Gives the image a new pixel block, or lets it use the caller's. Borrowed pixels must cover width
// x height x bytesPerPixel and outlive their use here, since Release does not free them. The
// translation table is kept as a pointer too and must live as long. After a false return the image
// is empty, because the old contents are released before the arguments are checked.
bool clImage::Create(int32_t width, int32_t height, int32_t bytesPerPixel, void* foreignPixels,
                     const uint16_t* translation) {
  Release();
  if (width <= 0 || height <= 0 || (bytesPerPixel != 1 && bytesPerPixel != 2)) return false;
  if (foreignPixels) {
    pixels_ = foreignPixels;
    borrowed_ = true;
  } else {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel);
    // calloc clears the block, so a new image is all 0, the value that the keyed copies treat as
    // transparent.
    pixels_ = std::calloc(bytes, 1);
    if (!pixels_) return false;
    borrowed_ = false;
  }
  width_ = width;
  height_ = height;
  bpp_ = bytesPerPixel;
  translation_ = translation;
  return true;
}

// Frees the block only if the image allocated it, then returns every field to the empty state. The
// cleared pointer makes a second call free nothing, and the drawing methods take it as the sign
// that there is no image.
void clImage::Release() {
  if (pixels_ && !borrowed_) std::free(pixels_);
  pixels_ = nullptr;
  width_ = height_ = bpp_ = 0;
  borrowed_ = false;
  translation_ = nullptr;
}

// Returns false only for a missing image or differing pixel sizes; a rectangle clipped away
// completely is still a success. KeyBlit, StretchBlit and the blends answer the same way, so true
// does not mean that a pixel was written.
bool clImage::Blit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
  if (!pixels_ || !src || !src->pixels_) return false;
  if (src->bpp_ != bpp_) return false;
  Rect2 r;
  if (!ClipCommon(src->width_, src->height_, width_, height_, sx, sy, w, h, dx, dy, &r)) return true;
  // The translation belongs to the destination and applies to 16-bit pixels only; an 8-bit image
  // copies its bytes unchanged even if it was created with a table.
  if (bpp_ == 2 && translation_) {
    const uint16_t* table = translation_;
    for (int32_t j = 0; j < r.h; ++j) {
      const uint16_t* s = Row<const uint16_t>(src->pixels_, src->width_, r.sy + j) + r.sx;
      uint16_t* d = Row<uint16_t>(pixels_, width_, r.dy + j) + r.dx;
      Translate(table, s, d, r.w);
    }
    return true;
  }
  const size_t rowBytes = static_cast<size_t>(r.w) * bpp_;
  for (int32_t j = 0; j < r.h; ++j) {
    const uint8_t* s = static_cast<const uint8_t*>(src->pixels_) +
                       (static_cast<size_t>(r.sy + j) * src->width_ + r.sx) * bpp_;
    uint8_t* d = static_cast<uint8_t*>(pixels_) + (static_cast<size_t>(r.dy + j) * width_ + r.dx) * bpp_;
    // memmove rather than memcpy, because src may be this image and the two parts of a row may
    // then overlap.
    std::memmove(d, s, rowBytes);
  }
  return true;
}

bool clImage::BlitAll(const clImage* src, int32_t dx, int32_t dy) {
  // The null test is needed before the call, since the source's size is read to build the
  // arguments. The other whole-image variants do the same.
  if (!src) return false;
  return Blit(src, 0, 0, src->width_, src->height_, dx, dy);
}

bool clImage::StretchBlit(const clImage* src, int32_t sx0, int32_t sy0, int32_t sw0, int32_t sh0, int32_t dx0,
                          int32_t dy0, int32_t dw0, int32_t dh0) {
  if (!pixels_ || !src || !src->pixels_) return false;
  if (src->bpp_ != bpp_ || bpp_ != 2) return false;
  // A scale of or to nothing has no meaning.
  if (sw0 < 1 || sh0 < 1 || dw0 < 1 || dh0 < 1) return false;
  // Everything is widened to 64 bits because the clipping multiplies a cut by a size. With sx0 =
  // -2, sw0 = 10 and dw0 = 20, two source columns are cut, which removes 2 * 20 / 10 = 4
  // destination columns: sw = 8, dw = 16 and dx moves right by 4. Shares are truncated to whole
  // pixels.
  int64_t sx = sx0, sy = sy0, sw = sw0, sh = sh0, dx = dx0, dy = dy0, dw = dw0, dh = dh0;
  // Against the source; each cut removes the matching share of the destination.
  if (sx < 0) { const int64_t a = -sx, p = a * dw / sw; sw -= a; dw -= p; dx += p; sx = 0; }
  if (sy < 0) { const int64_t a = -sy, p = a * dh / sh; sh -= a; dh -= p; dy += p; sy = 0; }
  // The share is computed from the old sw, so dw has to be reduced before sw. The sw > 0 guard
  // matters because the left cut may have used up the whole width, which would leave a zero
  // divisor.
  if (sw > 0 && sx + sw > src->width_) { const int64_t a = sx + sw - src->width_; dw -= a * dw / sw; sw -= a; }
  if (sh > 0 && sy + sh > src->height_) { const int64_t a = sy + sh - src->height_; dh -= a * dh / sh; sh -= a; }
  // This test has to come before the destination cuts: they divide by dw and dh, which are at
  // least 1 from here on.
  if (sx >= src->width_ || sy >= src->height_ || sw < 1 || sh < 1 || dw < 1 || dh < 1) return true;
  // Against the destination; each cut removes the matching share of the source.
  if (dx < 0) { const int64_t a = -dx, p = a * sw / dw; dw -= a; sw -= p; sx += p; dx = 0; }
  if (dy < 0) { const int64_t a = -dy, p = a * sh / dh; dh -= a; sh -= p; sy += p; dy = 0; }
  // Here the roles are swapped: sw loses its share while dw still has its old value. The guard
  // again covers a dw that the left cut brought to zero or below.
  if (dw > 0 && dx + dw > width_) { const int64_t a = dx + dw - width_; sw -= a * sw / dw; dw -= a; }
  if (dh > 0 && dy + dh > height_) { const int64_t a = dy + dh - height_; sh -= a * sh / dh; dh -= a; }
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1 || dx >= width_ || dy >= height_) return true;
  const uint16_t* table = translation_;
  // Destination pixel i reads source column sx + i * sw / dw, the same for
  // every row: the columns are worked out once (stepping the quotient and
  // remainder rather than dividing) into a table that only grows, and a row
  // that reads the same source row as the one before is copied.
  thread_local std::vector<uint32_t> columns;
  // Entries beyond dw may be left over from a wider call, so only the first dw are filled and
  // read.
  if (columns.size() < static_cast<size_t>(dw)) columns.resize(static_cast<size_t>(dw));
  {
    // q and r together hold sx + i * sw / dw exactly. For sw = 5 and dw = 3 the steps are 1 and 2,
    // and the columns come out as 0, 1, 3, just as 0/3, 5/3 and 10/3 truncate. Since r and stepR
    // are both below dw, one subtraction per step is enough.
    const int64_t stepQ = sw / dw, stepR = sw % dw;
    int64_t q = sx, r = 0;
    for (int64_t i = 0; i < dw; ++i) {
      columns[static_cast<size_t>(i)] = static_cast<uint32_t>(q);
      q += stepQ;
      r += stepR;
      if (r >= dw) {
        r -= dw;
        ++q;
      }
    }
  }
  const uint32_t* col = columns.data();
  const uint16_t* lastSource = nullptr;
  const uint16_t* lastRow = nullptr;
  for (int64_t j = 0; j < dh; ++j) {
    const uint16_t* s = Row<const uint16_t>(src->pixels_, src->width_, static_cast<int32_t>(sy + j * sh / dh));
    uint16_t* d = Row<uint16_t>(pixels_, width_, static_cast<int32_t>(dy + j)) + dx;
    // When enlarging, several rows read one source row, and the finished row is copied with its
    // translation already applied. This is left out when the image is its own source, because
    // writing a row may have changed the source row in the meantime.
    if (s == lastSource && lastRow != nullptr && src != this) {
      std::memcpy(d, lastRow, static_cast<size_t>(dw) * 2);
      lastRow = d;
      continue;
    }
    if (table) {
      for (int64_t i = 0; i < dw; ++i) d[i] = table[s[col[i]] & 0x7FFF];
    } else {
      for (int64_t i = 0; i < dw; ++i) d[i] = s[col[i]];
    }
    lastSource = s;
    lastRow = d;
  }
  return true;
}

// Copies the source's pixels that are not 0. The shape must exist and match the source in size,
// but its pixels are not read: transparency comes from the source itself.
bool clImage::KeyBlit(const clImage* shape, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      int32_t dx, int32_t dy) {
  if (!pixels_ || !src || !src->pixels_ || !shape) return false;
  if (src->bpp_ != bpp_ || bpp_ != 2) return false;
  if (shape->width_ != src->width_ || shape->height_ != src->height_) return false;
  Rect2 r;
  // The clipped rectangle is for the wide loop only; imageref::KeyBlit gets the original arguments
  // and clips them again itself.
  if (!ClipCommon(src->width_, src->height_, width_, height_, sx, sy, w, h, dx, dy, &r)) return true;
  // Within one picture a row may read pixels it has just written: those
  // copies keep the plain pixel order.
  if (SharePixels(src, this)) return imageref::KeyBlit(this, shape, src, sx, sy, w, h, dx, dy);
  pixelrows::KeyRows(Row<uint16_t>(pixels_, width_, r.dy) + r.dx, width_,
                     Row<const uint16_t>(src->pixels_, src->width_, r.sy) + r.sx, src->width_, r.w, r.h);
  return true;
}

void clImage::FillRect(uint16_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!pixels_) return;
  int32_t cx, cy, cw, ch;
  if (!ClipRect(width_, height_, x, y, w, h, &cx, &cy, &cw, &ch)) return;
  if (bpp_ == 2) {
    // Two pixels per 32-bit store; the compiler widens this further.
    const uint32_t pair = static_cast<uint32_t>(colour) * 0x10001u;
    for (int32_t j = 0; j < ch; ++j) {
      uint16_t* d = Row<uint16_t>(pixels_, width_, cy + j) + cx;
      int32_t n = cw;
      // If the row starts in the middle of a 4-byte word, one single pixel brings it to a word
      // boundary. For six pixels starting there, that leaves n = 5: two pairs, and then the last
      // pixel at d[4].
      if ((reinterpret_cast<uintptr_t>(d) & 2) && n > 0) { *d++ = colour; --n; }
      uint32_t* d2 = reinterpret_cast<uint32_t*>(d);
      for (int32_t i = 0; i < n / 2; ++i) std::memcpy(d2 + i, &pair, 4);
      if (n & 1) d[n - 1] = colour;
    }
  } else if (bpp_ == 1) {
    // An 8-bit image takes the low byte of the colour only.
    for (int32_t j = 0; j < ch; ++j) std::memset(Row<uint8_t>(pixels_, width_, cy + j) + cx, colour & 0xFF, cw);
  }
}

void clImage::Clear(uint16_t colour) { FillRect(colour, 0, 0, width_, height_); }

// Flips the colour's set bits in the rectangle, so a second call with the same arguments restores
// the picture. Only 16-bit images are changed.
void clImage::XorRect(uint16_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!pixels_ || bpp_ != 2) return;
  int32_t cx, cy, cw, ch;
  if (!ClipRect(width_, height_, x, y, w, h, &cx, &cy, &cw, &ch)) return;
  for (int32_t j = 0; j < ch; ++j) {
    uint16_t* d = Row<uint16_t>(pixels_, width_, cy + j) + cx;
    for (int32_t i = 0; i < cw; ++i) d[i] ^= colour;
  }
}

void clImage::GreyRect(int32_t addend, int32_t mask, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!pixels_ || bpp_ != 2) return;
  int32_t cx, cy, cw, ch;
  if (!ClipRect(width_, height_, x, y, w, h, &cx, &cy, &cw, &ch)) return;
  // The addend works modulo 32, so negative values darken until they wrap: -1 becomes 31, and a
  // channel of 5 gives (5 + 31) & 31 = 4.
  const uint16_t add = static_cast<uint16_t>(FloorMod(addend, 32));
  uint16_t* d = Row<uint16_t>(pixels_, width_, cy) + cx;
  // A mask outside 0-32767 is not a colour and selects grey. A mask inside that range is split
  // into three 5-bit channel masks, so 0 turns the rectangle black rather than leaving it alone.
  if (mask < 0 || mask > 32767) {
    pixelrows::GreyRows(d, width_, cw, ch, add);
  } else {
    pixelrows::TintRows(d, width_, cw, ch, add, static_cast<uint16_t>((mask >> 10) & 31),
                        static_cast<uint16_t>((mask >> 5) & 31), static_cast<uint16_t>(mask & 31));
  }
}

bool clImage::AlphaBlit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                        int32_t level) {
  if (!pixels_ || !src || !src->pixels_) return false;
  if (src->bpp_ != bpp_ || bpp_ != 2) return false;
  // The table serves only as a sign that alpha drawing is set up: the rows below compute their
  // values, but without the table nothing is drawn and the call fails.
  if (!gAlphaTable) return false;
  // Pixels shared with the source are read and written in the plain order.
  if (SharePixels(this, src)) return imageref::AlphaBlit(this, src, sx, sy, w, h, dx, dy, level);
  Rect2 r;
  if (!ClipCommon(src->width_, src->height_, width_, height_, sx, sy, w, h, dx, dy, &r)) return true;
  // The level is brought into 0 to kAlphaLevels - 1 by wrapping, not by clamping, so a level of
  // kAlphaLevels behaves like 0, where the source covers the destination.
  pixelrows::AlphaRows(Row<uint16_t>(pixels_, width_, r.dy) + r.dx, width_,
                       Row<const uint16_t>(src->pixels_, src->width_, r.sy) + r.sx, src->width_, r.w, r.h,
                       static_cast<uint16_t>(FloorMod(level, kAlphaLevels)));
  return true;
}

bool clImage::AlphaBlitAll(const clImage* src, int32_t dx, int32_t dy, int32_t level) {
  if (!src) return false;
  return AlphaBlit(src, 0, 0, src->width_, src->height_, dx, dy, level);
}

// Adds the weighted images channel by channel, with 16 standing for full strength. The weights
// need not add up to 16: with both at 16, two channels of 20 give 640 >> 4 = 40, which is held at
// 31.
bool clImage::BlendBlit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                        int32_t srcWeight, int32_t dstWeight) {
  if (!pixels_ || !src || !src->pixels_) return false;
  if (src->bpp_ != bpp_ || bpp_ != 2) return false;
  if (SharePixels(this, src)) return imageref::BlendBlit(this, src, sx, sy, w, h, dx, dy, srcWeight, dstWeight);
  Rect2 r;
  if (!ClipCommon(src->width_, src->height_, width_, height_, sx, sy, w, h, dx, dy, &r)) return true;
  // A negative weight takes nothing from its image.
  auto weight = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 512)); };
  pixelrows::BlendRows(Row<uint16_t>(pixels_, width_, r.dy) + r.dx, width_,
                       Row<const uint16_t>(src->pixels_, src->width_, r.sy) + r.sx, src->width_, r.w, r.h,
                       weight(srcWeight), weight(dstWeight));
  return true;
}

bool clImage::BlendBlitAll(const clImage* src, int32_t dx, int32_t dy, int32_t srcWeight, int32_t dstWeight) {
  if (!src) return false;
  return BlendBlit(src, 0, 0, src->width_, src->height_, dx, dy, srcWeight, dstWeight);
}

bool clImage::Mosaic(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                     int32_t blockW, int32_t blockH) {
  // Block sizes below 1 count as 1, which also guarantees that the loops below advance. Blocks of
  // one pixel are an ordinary copy; that path goes through Blit, so it also accepts 8-bit images
  // and applies the translation table, which the block loops do not.
  blockW = std::max(blockW, 1);
  blockH = std::max(blockH, 1);
  if (blockW == 1 && blockH == 1) return Blit(src, sx, sy, w, h, dx, dy);
  if (!pixels_ || !src || !src->pixels_) return false;
  if (src->bpp_ != bpp_ || bpp_ != 2) return false;
  Rect2 r;
  if (!ClipCommon(src->width_, src->height_, width_, height_, sx, sy, w, h, dx, dy, &r)) return true;
  // The first row of each band of blocks is filled block by block; the
  // band's other rows are copies of it. The picked pixels are read first,
  // so the source may be this image.
  for (int32_t by = 0; by < r.h; by += blockH) {
    const int32_t bh = std::min(blockH, r.h - by);
    // A full block takes its colour from its middle, a cut one at the edge from its first pixel,
    // because the middle could lie outside the rectangle. With blocks of 8 over a width of 20, the
    // picks are columns 4, 12 and 16. The same rule holds for rows. Blocks are counted from the
    // clipped corner.
    const int32_t pickY = r.sy + by + (bh == blockH ? blockH / 2 : 0);
    const uint16_t* s = Row<const uint16_t>(src->pixels_, src->width_, pickY);
    uint16_t* first = Row<uint16_t>(pixels_, width_, r.dy + by) + r.dx;
    const bool overlaps = src == this;
    if (overlaps) {
      // Blocks picked from the band being written: write each block's column
      // of rows at once, as the picks come.
      for (int32_t bx = 0; bx < r.w; bx += blockW) {
        const int32_t bw = std::min(blockW, r.w - bx);
        const uint16_t c = s[r.sx + bx + (bw == blockW ? blockW / 2 : 0)];
        for (int32_t j = 0; j < bh; ++j) {
          uint16_t* d = Row<uint16_t>(pixels_, width_, r.dy + by + j) + r.dx + bx;
          std::fill(d, d + bw, c);
        }
      }
      continue;
    }
    for (int32_t bx = 0; bx < r.w; bx += blockW) {
      const int32_t bw = std::min(blockW, r.w - bx);
      std::fill(first + bx, first + bx + bw, s[r.sx + bx + (bw == blockW ? blockW / 2 : 0)]);
    }
    for (int32_t j = 1; j < bh; ++j)
      std::memcpy(Row<uint16_t>(pixels_, width_, r.dy + by + j) + r.dx, first, static_cast<size_t>(r.w) * 2);
  }
  return true;
}

bool clImage::MosaicAll(const clImage* src, int32_t dx, int32_t dy, int32_t blockW, int32_t blockH) {
  if (!src) return false;
  return Mosaic(src, 0, 0, src->width_, src->height_, dx, dy, blockW, blockH);
}

void clImage::PutPixel(int32_t x, int32_t y, uint16_t colour, int32_t w, int32_t h) {
  if (!pixels_) return;
  // Single dots are tested against the borders directly; larger ones leave the clipping to
  // FillRect. A dot extends right and down from (x, y).
  if (w == 1 && h == 1) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (bpp_ == 2) Row<uint16_t>(pixels_, width_, y)[x] = colour;
    else Row<uint8_t>(pixels_, width_, y)[x] = static_cast<uint8_t>(colour);
    return;
  }
  FillRect(colour, x, y, w, h);
}

void clImage::PutPixelRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t w, int32_t h) {
  // Channels are added, not clamped or masked: a green of 32 raises red by 1. Callers that want a
  // clean colour must keep each channel in 0-31.
  PutPixel(x, y, static_cast<uint16_t>(r * 1024 + g * 32 + b), w, h);
}

uint16_t clImage::GetPixel(int32_t x, int32_t y) const {
  if (!pixels_) return 0;
  // A position outside the image gives the nearest border pixel. The bounds are valid because an
  // image with pixels is at least one pixel wide and high.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  if (bpp_ == 2) return Row<const uint16_t>(pixels_, width_, y)[x];
  return Row<const uint8_t>(pixels_, width_, y)[x];
}

// Maps the source rectangle onto four free corners, row by row: both outlines are cut at the row's
// centre line, and the source position is interpolated linearly between the two cuts. Pixels of
// value 0 are transparent. The corner arrays are ordered top-left, top-right, bottom-left,
// bottom-right, as the bits of the index tell: bit 0 means right, bit 1 means bottom.
void clImage::DrawQuad(const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, const int32_t cornerX[4],
                       const int32_t cornerY[4]) {
  if (!pixels_ || !src || !src->pixels_ || bpp_ != 2 || src->bpp_ != 2) return;
  // Positions are fetched ahead of the writes, so a source that shares
  // pixels with this image (or one too large for 32-bit positions) takes the
  // plain loop.
  if (SharePixels(this, src) || static_cast<int64_t>(src->width_) * src->height_ > INT32_MAX)
    return imageref::DrawQuad(this, src, sx, sy, sw, sh, cornerX, cornerY);
  // Corners in the order of a walk round the quadrilateral: top-left,
  // top-right, bottom-right, bottom-left of the source rectangle.
  static constexpr int kRing[4] = {0, 1, 3, 2};
  // A point on the outline: its place in the destination (x, y) and the source position (u, v)
  // that belongs there.
  struct Corner {
    double x, y, u, v;
  };
  Corner ring[4];
  for (int k = 0; k < 4; ++k) {
    const int c = kRing[k];
    ring[k] = Corner{static_cast<double>(cornerX[c]), static_cast<double>(cornerY[c]),
                     static_cast<double>(sx) + ((c & 1) ? sw : 0), static_cast<double>(sy) + ((c & 2) ? sh : 0)};
  }
  // The walk starts at the highest corner; of several equally high ones the first in ring order
  // wins.
  int top = 0;
  double bottomY = ring[0].y;
  for (int k = 1; k < 4; ++k) {
    if (ring[k].y < ring[top].y) top = k;
    bottomY = std::max(bottomY, ring[k].y);
  }
  // The two chains of edges that leave the top corner, one each way round.
  const Corner* chainA[3] = {&ring[top], &ring[(top + 1) & 3], &ring[(top + 2) & 3]};
  // Adding 3 and masking with 3 is one step backwards round the ring. Both chains end at the
  // corner opposite the top one.
  const Corner* chainB[3] = {&ring[top], &ring[(top + 3) & 3], &ring[(top + 2) & 3]};
  // The point of a chain on the row's centre line; false when no edge of the
  // chain crosses it.
  auto edgePoint = [](const Corner* const* chain, double yc, Corner* out) {
    for (int e = 0; e < 2; ++e) {
      const Corner& a = *chain[e];
      const Corner& b = *chain[e + 1];
      // Edges that are level or lead upwards are passed over, which also keeps the division below
      // from meeting zero. Row centres lie at halves and corners at whole numbers, so a centre
      // does not fall exactly on a corner.
      if (b.y <= a.y || yc < a.y || yc >= b.y) continue;
      const double t = (yc - a.y) / (b.y - a.y);
      *out = Corner{a.x + (b.x - a.x) * t, yc, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
      return true;
    }
    return false;
  };
  const double maxU = src->width_ - 1, maxV = src->height_ - 1;
  const double firstRow = std::max(ring[top].y, 0.0);
  const double endRow = std::min(bottomY, static_cast<double>(height_));
  for (double row = firstRow; row < endRow; row += 1.0) {
    const double yc = row + 0.5;
    Corner l, r;
    // A row needs a crossing on both chains; otherwise it has no span and is skipped. The chains
    // are not sorted by side, hence the swap, which moves u and v along with x.
    if (!edgePoint(chainA, yc, &l) || !edgePoint(chainB, yc, &r)) continue;
    if (l.x > r.x) std::swap(l, r);
    const double span = r.x - l.x;
    if (span <= 0) continue;
    const double du = (r.u - l.u) / span, dv = (r.v - l.v) / span;
    // A pixel belongs to the span if its centre lies in [l.x, r.x). From 2.3 to 5.5 that gives
    // ceil(1.8) = 2 and ceil(5.0) = 5, so pixels 2, 3 and 4. A neighbour starting at 5.5 begins
    // with pixel 5, so a common edge is neither drawn twice nor left open.
    double px0 = std::ceil(l.x - 0.5), px1 = std::ceil(r.x - 0.5);
    px0 = std::max(px0, 0.0);
    px1 = std::min(px1, static_cast<double>(width_));
    // Truncated, then held inside the source as GetPixel does.
    pixelrows::QuadSpan(Row<uint16_t>(pixels_, width_, static_cast<int32_t>(row)), static_cast<int32_t>(px0),
                        static_cast<int32_t>(px1), static_cast<const uint16_t*>(src->pixels_), src->width_, l.x, l.u,
                        l.v, du, dv, maxU, maxV);
  }
}

void clImage::DrawLine(int32_t x1, int32_t y1, int32_t r1, int32_t g1, int32_t b1, int32_t x2, int32_t y2, int32_t r2,
                       int32_t g2, int32_t b2, int32_t dotW, int32_t dotH) {
  if (!pixels_) return;
  // Only level lines of single dots in 16-bit images take the short way. Excluding x1 == x2 also
  // guarantees that n, the divisor below, is at least 1.
  if (y1 != y2 || x1 == x2 || dotW != 1 || dotH != 1 || bpp_ != 2) {
    imageref::DrawLine(this, x1, y1, r1, g1, b1, x2, y2, r2, g2, b2, dotW, dotH);
    return;
  }
  // A row of single dots, as gradient boxes are made of: the walk's dots are
  // written straight into the row, only those inside it. The first end's
  // dots go first, so where the two ends meet the second end's colour stays,
  // as in the walk.
  if (y1 < 0 || y1 >= height_) return;
  uint16_t* row = Row<uint16_t>(pixels_, width_, y1);
  const int64_t n = std::llabs(static_cast<int64_t>(x2) - x1);
  // The colour step per dot in 16.16 fixed point. From red 0 at x = 0 to red 8 at x = 4, the step
  // is 8 * 65536 / 4 = 2.0: the first half writes 0, 2, 4 at x = 0, 1, 2, and the second writes 8,
  // 6, 4 at x = 4, 3, 2.
  const int64_t dr = (static_cast<int64_t>(r2) - r1) * 65536 / n;
  const int64_t dg = (static_cast<int64_t>(g2) - g1) * 65536 / n;
  const int64_t db = (static_cast<int64_t>(b2) - b1) * 65536 / n;
  // From `from` towards `to`, n / 2 + 1 dots, the colour stepping by `sign`
  // times the step after each.
  auto half = [&](int64_t from, int64_t to, int64_t r, int64_t g, int64_t b, int64_t sign) {
    const int64_t step = to > from ? 1 : -1;
    // The dots k = first..last fall inside the row.
    const int64_t first = step > 0 ? std::max<int64_t>(0, -from) : std::max<int64_t>(0, from - (width_ - 1));
    // k is limited so that from + k * step stays within 0 to width_ - 1. The dots before the
    // border are skipped, not recoloured, because the colour is computed from k.
    const int64_t last = std::min<int64_t>(n / 2, step > 0 ? width_ - 1 - from : from);
    for (int64_t k = first; k <= last; ++k) {
      // k times the step equals adding the step k times in integers, so the values match the
      // running sums in imageref::DrawLine. Packing in unsigned arithmetic and cutting to 16 bits
      // gives the same carries as PutPixelRGB.
      const auto ch = [&](int64_t base, int64_t d) { return static_cast<uint32_t>(((base << 16) + sign * k * d) >> 16); };
      row[from + k * step] = static_cast<uint16_t>(ch(r, dr) * 1024u + ch(g, dg) * 32u + ch(b, db));
    }
  };
  half(x1, x2, r1, g1, b1, 1);
  half(x2, x1, r2, g2, b2, -1);
}

// Draws one frame whose commands refer to pixels of the pool by index. The file starts with a
// frame count, followed by 16 bytes per frame, of which width, row count and the start of the
// commands within the file are used. If the data ends early, drawing stops and the rows written so
// far stay.
void clImage::DrawRle(const clImage* pool, int32_t x, int32_t y, ByteSpan file, int32_t frame) {
  if (!pixels_ || bpp_ != 2 || !pool || !pool->pixels_ || pool->bpp_ != 2) return;
  LeReader r{file};
  const uint32_t count = r.U32(0);
  if (!r.ok || frame < 0 || static_cast<uint32_t>(frame) >= count) return;
  // Frame 2 has its entry at 4 + 16 * 2 = 36, so its width is read at 36, its rows at 40 and its
  // start at 48.
  const size_t entry = 4 + 16 * static_cast<size_t>(frame);
  const uint32_t width = r.U32(entry), rows = r.U32(entry + 4), start = r.U32(entry + 12);
  if (!r.ok || width == 0) return;
  const uint16_t* from = static_cast<const uint16_t*>(pool->pixels_);
  const uint64_t poolSize = static_cast<uint64_t>(pool->width_) * static_cast<uint64_t>(pool->height_);
  size_t p = start;
  for (uint32_t row = 0; row < rows; ++row) {
    const int64_t dy = static_cast<int64_t>(y) + row;
    // A row above or below the image still has to be decoded, since the next row's commands begin
    // where this one's end; a null line merely suppresses the writing.
    uint16_t* line = (dy >= 0 && dy < height_) ? Row<uint16_t>(pixels_, width_, static_cast<int32_t>(dy)) : nullptr;
    auto put = [&](uint32_t col, uint32_t index) {
      const int64_t dx = static_cast<int64_t>(x) + col;
      if (line && dx >= 0 && dx < width_ && index < poolSize) line[dx] = from[index];
    };
    // Runs are taken as they are: one may run past the frame's width.
    uint32_t col = 0;
    while (col < width) {
      if (p >= file.size()) return;
      const uint8_t b = file[p];
      // The low six bits hold the length minus one, so a run covers 1 to 64 pixels; the top two
      // bits give the kind. The byte 0x85 is kind 2 with n = 6 and takes 1 + 4 * 6 = 25 bytes in
      // all.
      const uint32_t n = (b & 63u) + 1;
      switch (b >> 6) {
        case 0: {
          const uint32_t index = r.U32(p + 1);
          if (!r.ok) return;
          // Consecutive pool pixels starting at one index. The block copy is used only if index +
          // n - 1 fits in 32 bits; otherwise the index wraps round during the run, and the
          // single-pixel loop handles that.
          if (line && uint64_t{index} + n - 1 <= UINT32_MAX) {
            // The run's pixels inside this row and inside the pool, copied at once.
            const int64_t d0 = static_cast<int64_t>(x) + col;
            const int64_t lo = std::max<int64_t>(0, -d0);
            const int64_t inPool = poolSize > index ? static_cast<int64_t>(poolSize - index) : 0;
            // The end is the smallest of the run's length, the space up to the right border and
            // what the pool still holds. With x = -3, col = 0 and n = 10 in a wide image, lo is 3
            // and hi is 10, so seven pixels are copied to column 0 from index + 3.
            const int64_t hi = std::min<int64_t>({static_cast<int64_t>(n), width_ - d0, inPool});
            if (lo < hi) std::memmove(line + d0 + lo, from + index + lo, static_cast<size_t>(hi - lo) * 2);
          } else {
            for (uint32_t k = 0; k < n; ++k) put(col + k, index + k);
          }
          p += 5;
          break;
        }
        // A gap: the destination keeps its pixels and only the column moves on.
        case 1:
          p += 1;
          break;
        case 2:
          // One index per pixel. Each is read even when the row is not visible, so that data
          // ending too early is noticed here as well.
          for (uint32_t k = 0; k < n; ++k) {
            const uint32_t index = r.U32(p + 1 + 4 * k);
            if (!r.ok) return;
            put(col + k, index);
          }
          p += 1 + 4 * static_cast<size_t>(n);
          break;
        // Kind 3 repeats a single pool pixel over the whole run, so one test of the index is
        // enough.
        default: {
          const uint32_t index = r.U32(p + 1);
          if (!r.ok) return;
          if (line && index < poolSize) {
            const int64_t d0 = static_cast<int64_t>(x) + col;
            const int64_t lo = std::max<int64_t>(0, -d0);
            const int64_t hi = std::min<int64_t>(static_cast<int64_t>(n), width_ - d0);
            if (lo < hi) std::fill(line + d0 + lo, line + d0 + hi, from[index]);
          }
          p += 5;
          break;
        }
      }
      col += n;
    }
  }
}

// Tells Translate which table stands for the plain RGB555 to RGB565 conversion. The table must
// hold exactly the values Widen565 computes, since its entries are then bypassed. Passing null
// turns the shortcut off.
void MarkRgb565Table(const uint16_t* table) { gMarkedRgb565 = table; }

// The plain per-pixel loops, kept as the measure of the fast ones.
namespace imageref {

// Each pixel is read immediately before its place is written, left to right and top to bottom.
// With overlapping images a later read can therefore see an earlier write; clImage::KeyBlit relies
// on this order for such copies.
bool KeyBlit(clImage* dst, const clImage* shape, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
             int32_t dx, int32_t dy) {
  if (!dst->GetPixels() || !src || !src->GetPixels() || !shape) return false;
  if (src->GetBytesPerPixel() != dst->GetBytesPerPixel() || dst->GetBytesPerPixel() != 2) return false;
  if (shape->GetWidth() != src->GetWidth() || shape->GetHeight() != src->GetHeight()) return false;
  Rect2 r;
  if (!ClipCommon(src->GetWidth(), src->GetHeight(), dst->GetWidth(), dst->GetHeight(), sx, sy, w, h, dx, dy, &r))
    return true;
  for (int32_t j = 0; j < r.h; ++j) {
    const uint16_t* s = Row<const uint16_t>(src->GetPixels(), src->GetWidth(), r.sy + j) + r.sx;
    uint16_t* d = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), r.dy + j) + r.dx;
    for (int32_t i = 0; i < r.w; ++i) {
      if (s[i] != 0) d[i] = s[i];
    }
  }
  return true;
}

// Does the same clipping in the same order as clImage::StretchBlit, including the truncated
// shares. If one of them changes alone, the two results differ at the borders.
bool StretchBlit(clImage* dst, const clImage* src, int32_t sx0, int32_t sy0, int32_t sw0, int32_t sh0, int32_t dx0,
                 int32_t dy0, int32_t dw0, int32_t dh0) {
  if (!dst->GetPixels() || !src || !src->GetPixels()) return false;
  if (src->GetBytesPerPixel() != dst->GetBytesPerPixel() || dst->GetBytesPerPixel() != 2) return false;
  if (sw0 < 1 || sh0 < 1 || dw0 < 1 || dh0 < 1) return false;
  const int64_t srcW = src->GetWidth(), srcH = src->GetHeight(), dstW = dst->GetWidth(), dstH = dst->GetHeight();
  int64_t sx = sx0, sy = sy0, sw = sw0, sh = sh0, dx = dx0, dy = dy0, dw = dw0, dh = dh0;
  if (sx < 0) { const int64_t a = -sx, p = a * dw / sw; sw -= a; dw -= p; dx += p; sx = 0; }
  if (sy < 0) { const int64_t a = -sy, p = a * dh / sh; sh -= a; dh -= p; dy += p; sy = 0; }
  if (sw > 0 && sx + sw > srcW) { const int64_t a = sx + sw - srcW; dw -= a * dw / sw; sw -= a; }
  if (sh > 0 && sy + sh > srcH) { const int64_t a = sy + sh - srcH; dh -= a * dh / sh; sh -= a; }
  if (sx >= srcW || sy >= srcH || sw < 1 || sh < 1 || dw < 1 || dh < 1) return true;
  if (dx < 0) { const int64_t a = -dx, p = a * sw / dw; dw -= a; sw -= p; sx += p; dx = 0; }
  if (dy < 0) { const int64_t a = -dy, p = a * sh / dh; dh -= a; sh -= p; sy += p; dy = 0; }
  if (dw > 0 && dx + dw > dstW) { const int64_t a = dx + dw - dstW; sw -= a * sw / dw; dw -= a; }
  if (dh > 0 && dy + dh > dstH) { const int64_t a = dy + dh - dstH; sh -= a * sh / dh; dh -= a; }
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1 || dx >= dstW || dy >= dstH) return true;
  const uint16_t* table = dst->GetTranslation();
  for (int64_t j = 0; j < dh; ++j) {
    const uint16_t* s = Row<const uint16_t>(src->GetPixels(), src->GetWidth(), static_cast<int32_t>(sy + j * sh / dh));
    uint16_t* d = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), static_cast<int32_t>(dy + j)) + dx;
    for (int64_t i = 0; i < dw; ++i) {
      // i * sw / dw is worked out first and truncated, then sx is added. The stepped column table
      // of the fast version has to reproduce exactly these values.
      const uint16_t c = s[sx + i * sw / dw];
      d[i] = table ? table[c & 0x7FFF] : c;
    }
  }
  return true;
}

// Picks colours by the same rule as clImage::Mosaic, but fills each block completely before the
// next pick, without copying finished rows.
bool Mosaic(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
            int32_t blockW, int32_t blockH) {
  blockW = std::max(blockW, 1);
  blockH = std::max(blockH, 1);
  if (blockW == 1 && blockH == 1) return dst->Blit(src, sx, sy, w, h, dx, dy);
  if (!dst->GetPixels() || !src || !src->GetPixels()) return false;
  if (src->GetBytesPerPixel() != dst->GetBytesPerPixel() || dst->GetBytesPerPixel() != 2) return false;
  Rect2 r;
  if (!ClipCommon(src->GetWidth(), src->GetHeight(), dst->GetWidth(), dst->GetHeight(), sx, sy, w, h, dx, dy, &r))
    return true;
  for (int32_t by = 0; by < r.h; by += blockH) {
    const int32_t bh = std::min(blockH, r.h - by);
    const int32_t pickY = r.sy + by + (bh == blockH ? blockH / 2 : 0);
    const uint16_t* s = Row<const uint16_t>(src->GetPixels(), src->GetWidth(), pickY);
    for (int32_t bx = 0; bx < r.w; bx += blockW) {
      const int32_t bw = std::min(blockW, r.w - bx);
      const uint16_t c = s[r.sx + bx + (bw == blockW ? blockW / 2 : 0)];
      for (int32_t j = 0; j < bh; ++j) {
        uint16_t* d = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), r.dy + by + j) + r.dx + bx;
        std::fill(d, d + bw, c);
      }
    }
  }
  return true;
}

// Decodes the same commands as clImage::DrawRle, but sends every pixel through put, where row,
// column and pool index are tested one at a time. The fast version's block copies and fills must
// come to the same pixels.
void DrawRle(clImage* dst, const clImage* pool, int32_t x, int32_t y, ByteSpan file, int32_t frame) {
  if (!dst->GetPixels() || dst->GetBytesPerPixel() != 2 || !pool || !pool->GetPixels() ||
      pool->GetBytesPerPixel() != 2)
    return;
  LeReader r{file};
  const uint32_t count = r.U32(0);
  if (!r.ok || frame < 0 || static_cast<uint32_t>(frame) >= count) return;
  const size_t entry = 4 + 16 * static_cast<size_t>(frame);
  const uint32_t width = r.U32(entry), rows = r.U32(entry + 4), start = r.U32(entry + 12);
  if (!r.ok || width == 0) return;
  const uint16_t* from = pool->GetPixels();
  const uint64_t poolSize = static_cast<uint64_t>(pool->GetWidth()) * static_cast<uint64_t>(pool->GetHeight());
  size_t p = start;
  for (uint32_t row = 0; row < rows; ++row) {
    const int64_t dy = static_cast<int64_t>(y) + row;
    uint16_t* line = (dy >= 0 && dy < dst->GetHeight())
                         ? Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), static_cast<int32_t>(dy))
                         : nullptr;
    auto put = [&](uint32_t col, uint32_t index) {
      const int64_t dx = static_cast<int64_t>(x) + col;
      if (line && dx >= 0 && dx < dst->GetWidth() && index < poolSize) line[dx] = from[index];
    };
    uint32_t col = 0;
    while (col < width) {
      if (p >= file.size()) return;
      const uint8_t b = file[p];
      const uint32_t n = (b & 63u) + 1;
      switch (b >> 6) {
        case 0: {
          const uint32_t index = r.U32(p + 1);
          if (!r.ok) return;
          for (uint32_t k = 0; k < n; ++k) put(col + k, index + k);
          p += 5;
          break;
        }
        case 1: p += 1; break;
        case 2:
          for (uint32_t k = 0; k < n; ++k) {
            const uint32_t index = r.U32(p + 1 + 4 * k);
            if (!r.ok) return;
            put(col + k, index);
          }
          p += 1 + 4 * static_cast<size_t>(n);
          break;
        default: {
          const uint32_t index = r.U32(p + 1);
          if (!r.ok) return;
          for (uint32_t k = 0; k < n; ++k) put(col + k, index);
          p += 5;
          break;
        }
      }
      col += n;
    }
  }
}

// Looks up every pixel, even for the marked table, and so shows whether Widen565 agrees with that
// table.
void Translate(const uint16_t* table, const uint16_t* s, uint16_t* d, int32_t w) {
  for (int32_t i = 0; i < w; ++i) d[i] = table[s[i] & 0x7FFF];
}

void GreyRect(clImage* dst, int32_t addend, int32_t mask, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!dst->GetPixels() || dst->GetBytesPerPixel() != 2) return;
  int32_t cx, cy, cw, ch;
  if (!ClipRect(dst->GetWidth(), dst->GetHeight(), x, y, w, h, &cx, &cy, &cw, &ch)) return;
  const bool grey = mask < 0 || mask > 32767;
  const int32_t mr = (mask >> 10) & 31, mg = (mask >> 5) & 31, mb = mask & 31;
  const int32_t add = FloorMod(addend, 32);
  for (int32_t j = 0; j < ch; ++j) {
    uint16_t* d = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), cy + j) + cx;
    for (int32_t i = 0; i < cw; ++i) {
      const uint16_t p = d[i];
      if (grey) {
        const int32_t g = ((Red(p) + Green(p) + Blue(p)) / 3 + add) & 31;
        // 1057 is 1024 + 32 + 1, so the product places the same 5-bit value in red, green and
        // blue.
        d[i] = static_cast<uint16_t>(g * 1057);
      } else {
        d[i] = Rgb((Red(p) + add) & mr, (Green(p) + add) & mg, (Blue(p) + add) & mb);
      }
    }
  }
}

bool AlphaBlit(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                        int32_t level) {
  if (!dst->GetPixels() || !src || !src->GetPixels()) return false;
  if (src->GetBytesPerPixel() != dst->GetBytesPerPixel() || dst->GetBytesPerPixel() != 2) return false;
  // The table is required here as well, so that both versions succeed and fail under the same
  // conditions.
  if (!gAlphaTable) return false;
  Rect2 r;
  if (!ClipCommon(src->GetWidth(), src->GetHeight(), dst->GetWidth(), dst->GetHeight(), sx, sy, w, h, dx, dy, &r)) return true;
  // The table's values, worked out for all three channels at once.
  const int32_t l = FloorMod(level, kAlphaLevels);
  for (int32_t j = 0; j < r.h; ++j) {
    const uint16_t* s = Row<const uint16_t>(src->GetPixels(), src->GetWidth(), r.sy + j) + r.sx;
    uint16_t* d = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), r.dy + j) + r.dx;
    for (int32_t i = 0; i < r.w; ++i) d[i] = rgb555::Alpha(l, d[i], s[i]);
  }
  return true;
}

bool BlendBlit(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                        int32_t srcWeight, int32_t dstWeight) {
  if (!dst->GetPixels() || !src || !src->GetPixels()) return false;
  if (src->GetBytesPerPixel() != dst->GetBytesPerPixel() || dst->GetBytesPerPixel() != 2) return false;
  Rect2 r;
  if (!ClipCommon(src->GetWidth(), src->GetHeight(), dst->GetWidth(), dst->GetHeight(), sx, sy, w, h, dx, dy, &r)) return true;
  // A negative weight takes nothing from its image. Channel values are
  // looked up: one weighted table per image, summed and clamped.
  const int64_t ws = std::max<int32_t>(srcWeight, 0), wd = std::max<int32_t>(dstWeight, 0);
  // With weights adding up to 33 at most, a channel sum is at most 31 * 33 = 1023 and fits in ten
  // bits, so the spread channels cannot run into each other.
  if (ws + wd <= 33) {
    // Sums stay below 1024 per channel: all three at once, saturated at 31.
    for (int32_t j = 0; j < r.h; ++j) {
      const uint16_t* s = Row<const uint16_t>(src->GetPixels(), src->GetWidth(), r.sy + j) + r.sx;
      uint16_t* d = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), r.dy + j) + r.dx;
      for (int32_t i = 0; i < r.w; ++i) {
        const uint32_t v = (rgb555::Spread(d[i]) * static_cast<uint32_t>(wd) +
                            rgb555::Spread(s[i]) * static_cast<uint32_t>(ws)) >> 4;
        // After the shift a channel is at most 63, so its bit 5 is set exactly when it exceeds 31.
        // That bit is moved to the channel's lowest place and multiplied by 31, which sets all
        // five bits: 40 is binary 101000, and OR with 31 leaves 31 in the low five.
        const uint32_t over = (v >> 5) & 0x00200401u;
        d[i] = rgb555::Fold(v | (over * 31));
      }
    }
    return true;
  }
  uint8_t mix[32][32];
  // Larger weights go through a table of all 32 x 32 channel pairs, indexed by destination first
  // and source second. The products are 64-bit, so weights up to the 32-bit limit do not overflow,
  // and the minimum makes each result fit in a byte.
  for (int32_t a = 0; a < 32; ++a)
    for (int32_t b = 0; b < 32; ++b) mix[a][b] = static_cast<uint8_t>(std::min<int64_t>(31, (a * wd + b * ws) / 16));
  for (int32_t j = 0; j < r.h; ++j) {
    const uint16_t* s = Row<const uint16_t>(src->GetPixels(), src->GetWidth(), r.sy + j) + r.sx;
    uint16_t* d = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), r.dy + j) + r.dx;
    for (int32_t i = 0; i < r.w; ++i) {
      const uint16_t a = d[i], b = s[i];
      d[i] = Rgb(mix[Red(a)][Red(b)], mix[Green(a)][Green(b)], mix[Blue(a)][Blue(b)]);
    }
  }
  return true;
}

// Uses the same corners, chains and span limits as clImage::DrawQuad, but fetches and writes one
// pixel at a time. When source and destination share memory, a fetch can therefore see pixels
// written before it.
void DrawQuad(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, const int32_t cornerX[4],
                       const int32_t cornerY[4]) {
  if (!dst->GetPixels() || !src || !src->GetPixels() || dst->GetBytesPerPixel() != 2 || src->GetBytesPerPixel() != 2) return;
  // Corners in the order of a walk round the quadrilateral: top-left,
  // top-right, bottom-right, bottom-left of the source rectangle.
  static constexpr int kRing[4] = {0, 1, 3, 2};
  struct Corner {
    double x, y, u, v;
  };
  Corner ring[4];
  for (int k = 0; k < 4; ++k) {
    const int c = kRing[k];
    ring[k] = Corner{static_cast<double>(cornerX[c]), static_cast<double>(cornerY[c]),
                     static_cast<double>(sx) + ((c & 1) ? sw : 0), static_cast<double>(sy) + ((c & 2) ? sh : 0)};
  }
  int top = 0;
  double bottomY = ring[0].y;
  for (int k = 1; k < 4; ++k) {
    if (ring[k].y < ring[top].y) top = k;
    bottomY = std::max(bottomY, ring[k].y);
  }
  // The two chains of edges that leave the top corner, one each way round.
  const Corner* chainA[3] = {&ring[top], &ring[(top + 1) & 3], &ring[(top + 2) & 3]};
  const Corner* chainB[3] = {&ring[top], &ring[(top + 3) & 3], &ring[(top + 2) & 3]};
  // The point of a chain on the row's centre line; false when no edge of the
  // chain crosses it.
  auto edgePoint = [](const Corner* const* chain, double yc, Corner* out) {
    for (int e = 0; e < 2; ++e) {
      const Corner& a = *chain[e];
      const Corner& b = *chain[e + 1];
      if (b.y <= a.y || yc < a.y || yc >= b.y) continue;
      const double t = (yc - a.y) / (b.y - a.y);
      *out = Corner{a.x + (b.x - a.x) * t, yc, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
      return true;
    }
    return false;
  };
  const double maxU = src->GetWidth() - 1, maxV = src->GetHeight() - 1;
  const double firstRow = std::max(ring[top].y, 0.0);
  const double endRow = std::min(bottomY, static_cast<double>(dst->GetHeight()));
  for (double row = firstRow; row < endRow; row += 1.0) {
    const double yc = row + 0.5;
    Corner l, r;
    if (!edgePoint(chainA, yc, &l) || !edgePoint(chainB, yc, &r)) continue;
    if (l.x > r.x) std::swap(l, r);
    const double span = r.x - l.x;
    if (span <= 0) continue;
    const double du = (r.u - l.u) / span, dv = (r.v - l.v) / span;
    double px0 = std::ceil(l.x - 0.5), px1 = std::ceil(r.x - 0.5);
    px0 = std::max(px0, 0.0);
    px1 = std::min(px1, static_cast<double>(dst->GetWidth()));
    uint16_t* line = Row<uint16_t>(dst->GetPixels(), dst->GetWidth(), static_cast<int32_t>(row));
    for (int32_t px = static_cast<int32_t>(px0); px < static_cast<int32_t>(px1); ++px) {
      const double off = px + 0.5 - l.x;
      // Truncated, then held inside the source as GetPixel does.
      const double u = l.u + du * off, v = l.v + dv * off;
      // From maxU on, the last column is taken directly, and u at or below 0 gives column 0; only
      // values in between are truncated. QuadSpan gets the same column by clamping first.
      const int32_t iu = u > 0 ? (u < maxU ? static_cast<int32_t>(u) : src->GetWidth() - 1) : 0;
      const int32_t iv = v > 0 ? (v < maxV ? static_cast<int32_t>(v) : src->GetHeight() - 1) : 0;
      const uint16_t c = Row<const uint16_t>(src->GetPixels(), src->GetWidth(), iv)[iu];
      if (c != 0) line[px] = c;
    }
  }
}

// Draws the line from both ends at once towards the middle, n / 2 + 1 steps on each side. For an
// even n both sides reach the middle dot, and the second end's colour stays because it is drawn
// later in each step.
void DrawLine(clImage* dst, int32_t x1, int32_t y1, int32_t r1, int32_t g1, int32_t b1, int32_t x2, int32_t y2,
              int32_t r2, int32_t g2, int32_t b2, int32_t dotW, int32_t dotH) {
  if (!dst->GetPixels()) return;
  // A line of no length is a single dot in the first colour; without this case n would be 0 and
  // the colour steps would divide by it.
  if (x1 == x2 && y1 == y2) {
    dst->PutPixelRGB(x1, y1, r1, g1, b1, dotW, dotH);
    return;
  }
  const int64_t adx = std::llabs(static_cast<int64_t>(x2) - x1), ady = std::llabs(static_cast<int64_t>(y2) - y1);
  const bool horizontal = adx > ady;
  const int64_t n = std::max(adx, ady), minor = std::min(adx, ady);
  const int32_t stepX = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  const int32_t stepY = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  // 16.16 colours: the start side climbs towards the second colour, the end
  // side towards the first.
  const int64_t dr = (static_cast<int64_t>(r2) - r1) * 65536 / n;
  const int64_t dg = (static_cast<int64_t>(g2) - g1) * 65536 / n;
  const int64_t db = (static_cast<int64_t>(b2) - b1) * 65536 / n;
  int64_t ar = static_cast<int64_t>(r1) << 16, ag = static_cast<int64_t>(g1) << 16, ab = static_cast<int64_t>(b1) << 16;
  int64_t er = static_cast<int64_t>(r2) << 16, eg = static_cast<int64_t>(g2) << 16, eb = static_cast<int64_t>(b2) << 16;
  int64_t ax = x1, ay = y1, ex = x2, ey = y2;
  int64_t error = n / 2;
  auto stepColours = [&] {
    ar += dr; ag += dg; ab += db;
    er -= dr; eg -= dg; eb -= db;
  };
  for (int64_t k = 0; k <= n / 2; ++k) {
    // Steep and exactly diagonal lines advance the colour before a dot, flat ones after it. So a
    // flat line begins with its exact end colours, while a steep one begins one step further in:
    // from red 0 to 8 over 4 rows, its first dots are 2 and 6.
    if (!horizontal) stepColours();
    dst->PutPixelRGB(static_cast<int32_t>(ax), static_cast<int32_t>(ay), static_cast<int32_t>(ar >> 16),
                static_cast<int32_t>(ag >> 16), static_cast<int32_t>(ab >> 16), dotW, dotH);
    dst->PutPixelRGB(static_cast<int32_t>(ex), static_cast<int32_t>(ey), static_cast<int32_t>(er >> 16),
                static_cast<int32_t>(eg >> 16), static_cast<int32_t>(eb >> 16), dotW, dotH);
    if (horizontal) stepColours();
    // One pixel along the longer axis; along the shorter one when the error
    // term runs out. Both ends move alike, mirrored.
    error -= minor;
    const bool side = error < 0;
    if (side) error += n;
    if (horizontal) {
      ax += stepX; ex -= stepX;
      if (side) { ay += stepY; ey -= stepY; }
    } else {
      ay += stepY; ey -= stepY;
      if (side) { ax += stepX; ex -= stepX; }
    }
  }
}

}  // namespace imageref
