// 16-bit RGB555 software pictures (8-bit for a few special uses) and the
// colour tables of the translucent and light effects.
#pragma once
#include <cstdint>

#include "engine/types.h"

class clImage {
 public:
  clImage() = default;
  ~clImage() { Release(); }
  clImage(const clImage&) = delete;
  clImage& operator=(const clImage&) = delete;

  // Releases the old pixels first. With foreign pixels the image wraps them
  // (borrowed, pitch = width); otherwise allocates zeroed pixels.
  bool Create(int32_t width, int32_t height, int32_t bytesPerPixel, void* foreignPixels = nullptr,
              const uint16_t* translation = nullptr);
  void Release();

  uint16_t* GetPixels() const { return static_cast<uint16_t*>(pixels_); }
  uint8_t* GetBytes() const { return static_cast<uint8_t*>(pixels_); }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetBytesPerPixel() const { return bpp_; }
  const uint16_t* GetTranslation() const { return translation_; }
  void SetTranslation(const uint16_t* table) { translation_ = table; }
  bool IsBorrowed() const { return borrowed_; }

  // Two-image operations clip first against the source, then against this
  // image; with nothing left they draw nothing and answer true. They answer
  // false (and draw nothing) without pixels on either side or when the two
  // depths differ. Only Blit also copies 1-byte images.
  //
  // Copies the rectangle, through the translation table when there is one
  // (indexed by the low 15 bits of each source pixel).
  bool Blit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
  bool BlitAll(const clImage* src, int32_t dx, int32_t dy);
  // Nearest-pixel scaling; each clipped part of one side removes its share of
  // the other. Sizes below 1 are refused (false).
  bool StretchBlit(const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
                   int32_t dw, int32_t dh);
  // Copies the source pixels that are not 0. The shape must have the
  // source's size (else false); its pixels are not used.
  bool KeyBlit(const clImage* shape, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
               int32_t dy);
  // Clipped fill: the colour with 2 bytes per pixel, its low byte with 1.
  void FillRect(uint16_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
  void Clear(uint16_t colour);
  void XorRect(uint16_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
  // mask < 0 or > 32767: grey ((r + g + b) / 3 + addend) mod 32 in all three
  // channels; else each channel (c + addend) AND the mask's bits of that
  // channel. The addend counts modulo 32, negative ones too.
  void GreyRect(int32_t addend, int32_t mask, int32_t x, int32_t y, int32_t w, int32_t h);
  // The destination keeps (level mod 17) sixteenths per channel; a negative
  // level counts modulo 17 as well (-1 is 16). False before BuildMixTables.
  bool AlphaBlit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                 int32_t level);
  bool AlphaBlitAll(const clImage* src, int32_t dx, int32_t dy, int32_t level);
  // Per channel min(31, (d * dstWeight + s * srcWeight) / 16); a negative
  // weight counts as 0.
  bool BlendBlit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                 int32_t srcWeight, int32_t dstWeight);
  bool BlendBlitAll(const clImage* src, int32_t dx, int32_t dy, int32_t srcWeight, int32_t dstWeight);
  // Blocks from the clipped destination's corner, each one source pixel: the
  // middle one of a full block, the first of a partial last one. Block sizes
  // below 1 count as 1; 1 x 1 is Blit.
  bool Mosaic(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
              int32_t blockW, int32_t blockH);
  bool MosaicAll(const clImage* src, int32_t dx, int32_t dy, int32_t blockW, int32_t blockH);
  // One pixel when inside (w = h = 1), else FillRect.
  void PutPixel(int32_t x, int32_t y, uint16_t colour, int32_t w = 1, int32_t h = 1);
  void PutPixelRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t w = 1, int32_t h = 1);
  // Coordinates are clamped into the image; 0 without pixels.
  uint16_t GetPixel(int32_t x, int32_t y) const;
  // Maps the source rectangle onto the quadrilateral whose corners are the
  // images of its top-left, top-right, bottom-left and bottom-right corners;
  // source pixels 0 are transparent.
  void DrawQuad(const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, const int32_t cornerX[4],
                const int32_t cornerY[4]);
  // Dots walked in from both ends, the colour running from the first colour
  // to the second; each dot is PutPixelRGB with the dot size.
  void DrawLine(int32_t x1, int32_t y1, int32_t r1, int32_t g1, int32_t b1, int32_t x2, int32_t y2, int32_t r2,
                int32_t g2, int32_t b2, int32_t dotW, int32_t dotH);
  // Paints frame `frame` of a screen-transition file with its top-left corner
  // at (x, y), taking pixels from the pool by their pixel number. Pixels that
  // fall outside this image and numbers outside the pool are not drawn.
  void DrawRle(const clImage* pool, int32_t x, int32_t y, ByteSpan file, int32_t frame);

 private:
  void* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bpp_ = 0;
  bool borrowed_ = false;
  const uint16_t* translation_ = nullptr;
};

// Colour tables, built once at start (a second build does nothing and succeeds).
constexpr int kAlphaLevels = 17;  // blocks of gAlphaTable
constexpr int kBrightRows = 33;   // rows of gBrightTable
extern const uint8_t* gAlphaTable;        // 17 blocks of 1024: block L, entry 32x+y = (x*L + y*(16-L)) >> 4
extern const uint8_t* gBrightTable;       // 33 rows of 32: min(31, j*k/16)
extern const uint8_t* gAddTable;          // 1024: min(31, x+y)
extern const uint16_t* gMaxChannelTable;  // 32768: largest channel
extern const uint16_t* gDarkTable;        // 32 rows of 32: j*(31-k)/31
bool BuildMixTables();
void FreeMixTables();

// The plain per-pixel loops that the fast operations of the same name
// replace; they give the same pixels and are kept to measure them against.
namespace imageref {
bool KeyBlit(clImage* dst, const clImage* shape, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
             int32_t dx, int32_t dy);
void Translate(const uint16_t* table, const uint16_t* src, uint16_t* dst, int32_t w);
void GreyRect(clImage* dst, int32_t addend, int32_t mask, int32_t x, int32_t y, int32_t w, int32_t h);
bool AlphaBlit(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
               int32_t dy, int32_t level);
bool BlendBlit(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
               int32_t dy, int32_t srcWeight, int32_t dstWeight);
void DrawQuad(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
              const int32_t cornerX[4], const int32_t cornerY[4]);
bool StretchBlit(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx,
                 int32_t dy, int32_t dw, int32_t dh);
bool Mosaic(clImage* dst, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
            int32_t blockW, int32_t blockH);
void DrawRle(clImage* dst, const clImage* pool, int32_t x, int32_t y, ByteSpan file, int32_t frame);
void DrawLine(clImage* dst, int32_t x1, int32_t y1, int32_t r1, int32_t g1, int32_t b1, int32_t x2, int32_t y2,
              int32_t r2, int32_t g2, int32_t b2, int32_t dotW, int32_t dotH);
}  // namespace imageref

// Marks a translation table as the RGB555 -> RGB565 widening (entry of r, g, b
// = r * 2048 + g * 64 + b). Copies through it are then computed instead of
// looked up, with the same result. Null clears the mark.
void MarkRgb565Table(const uint16_t* table);
