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

  bool Blit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
  bool BlitAll(const clImage* src, int32_t dx, int32_t dy);
  bool StretchBlit(const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
                   int32_t dw, int32_t dh);
  bool KeyBlit(const clImage* shape, const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
               int32_t dy);
  void FillRect(uint16_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
  void Clear(uint16_t colour);
  void XorRect(uint16_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
  void GreyRect(int32_t addend, int32_t mask, int32_t x, int32_t y, int32_t w, int32_t h);
  bool AlphaBlit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                 int32_t level);
  bool AlphaBlitAll(const clImage* src, int32_t dx, int32_t dy, int32_t level);
  bool BlendBlit(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                 int32_t srcWeight, int32_t dstWeight);
  bool BlendBlitAll(const clImage* src, int32_t dx, int32_t dy, int32_t srcWeight, int32_t dstWeight);
  bool Mosaic(const clImage* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
              int32_t blockW, int32_t blockH);
  bool MosaicAll(const clImage* src, int32_t dx, int32_t dy, int32_t blockW, int32_t blockH);
  void PutPixel(int32_t x, int32_t y, uint16_t colour, int32_t w = 1, int32_t h = 1);
  void PutPixelRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t w = 1, int32_t h = 1);
  uint16_t GetPixel(int32_t x, int32_t y) const;
  void DrawQuad(const clImage* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, const int32_t cornerX[4],
                const int32_t cornerY[4]);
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
