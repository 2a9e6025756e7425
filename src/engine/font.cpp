#include "engine/font.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

FontSettings gFontSettings;

namespace {

struct FontData {
  Bytes file;
  int32_t cellWidth = 0;
  int32_t rows = 0;         // font height
  int32_t bytesPerRow = 0;  // ceil(cell width / 8)
  int32_t glyphBytes = 0;
  int64_t glyphsInFile = 0;
  // The smoothing pass asks this cell, not the file, which pixels are ink:
  // (cell width + 2) x (height + 2) with the glyph at (1, 1).
  std::vector<uint16_t> workCell;
  int32_t workWidth = 0;
  int32_t workHeight = 0;
};
FontData gFont;
uint64_t gFontLoads = 0;  // goes up at every load and release: prepared pictures of text then no longer hold

// Columns and rows of the glyph actually drawn: the current glyph width and
// height, never beyond the glyph stored in the file.
int32_t DrawnColumns() { return std::clamp(gFontSettings.glyphWidth, 0, gFont.cellWidth); }
int32_t DrawnRows() { return std::clamp(gFontSettings.glyphHeight, 0, gFont.rows); }

// Sets every ink pixel of the glyph to the colour; the caller has clipped.
void DrawGlyphBits(uint16_t* pixels, int32_t pitch, int32_t glyph, uint16_t colour) {
  const int32_t w = DrawnColumns();
  const int32_t h = DrawnRows();
  const uint8_t* bits = gFont.file.data() + static_cast<size_t>(glyph) * static_cast<size_t>(gFont.glyphBytes);
  for (int32_t r = 0; r < h; ++r) {
    const uint8_t* row = bits + static_cast<size_t>(r) * static_cast<size_t>(gFont.bytesPerRow);
    uint16_t* out = pixels + static_cast<ptrdiff_t>(r) * pitch;
    for (int32_t c0 = 0; c0 < w; c0 += 8) {
      const uint8_t bits8 = row[c0 >> 3];
      if (bits8 == 0) continue;
      const int32_t end = std::min(w, c0 + 8);
      for (int32_t c = c0; c < end; ++c) {
        if (bits8 & (0x80 >> (c - c0))) out[c] = colour;
      }
    }
  }
}

// Whether a position relative to the glyph is ink, asked of the work cell;
// positions outside the cell are not.
bool WorkInk(int32_t c, int32_t r) {
  const int32_t wc = c + 1;
  const int32_t wr = r + 1;
  if (wc < 0 || wr < 0 || wc >= gFont.workWidth || wr >= gFont.workHeight) return false;
  return gFont.workCell[static_cast<size_t>(wr) * static_cast<size_t>(gFont.workWidth) + static_cast<size_t>(wc)] !=
         0;
}

uint16_t AverageOfNeighbours(const uint16_t* p, int32_t pitch) {
  const uint16_t n[4] = {p[-pitch], p[pitch], p[-1], p[1]};
  int32_t r = 0, g = 0, b = 0;
  for (uint16_t v : n) {
    r += (v >> 10) & 31;
    g += (v >> 5) & 31;
    b += v & 31;
  }
  return static_cast<uint16_t>(((r >> 2) << 10) | ((g >> 2) << 5) | (b >> 2));
}

// Softens the non-ink pixels next to the glyph's strokes, row by row from the
// top and left to right, in place: each becomes the average of its four
// neighbours in the image. The caller has clipped two pixels around the cell.
void SmoothGlyph(uint16_t* pixels, int32_t pitch, int32_t glyph, uint16_t colour) {
  std::fill(gFont.workCell.begin(), gFont.workCell.end(), 0);
  // Drawn in the text colour: with colour 0 the cell stays blank and nothing softens.
  DrawGlyphBits(gFont.workCell.data() + gFont.workWidth + 1, gFont.workWidth, glyph, colour);
  const int32_t w = gFontSettings.glyphWidth;
  const int32_t h = gFontSettings.glyphHeight;
  for (int32_t r = -1; r <= h; ++r) {
    for (int32_t c = -1; c <= w; ++c) {
      if (WorkInk(c, r)) continue;
      // Each bound is tested before the cell is asked.
      const bool vertical = c >= 0 && c < w && ((r < h - 1 && WorkInk(c, r + 1)) || (r >= 2 && WorkInk(c, r - 1)));
      const bool horizontal =
          r >= 0 && r < h && ((c < w - 1 && WorkInk(c + 1, r)) || (c >= 2 && WorkInk(c - 1, r)));
      if (!vertical && !horizontal) continue;
      uint16_t* p = pixels + static_cast<ptrdiff_t>(r) * pitch + c;
      *p = AverageOfNeighbours(p, pitch);
    }
  }
}

// Whether [left, right) x [top, bottom) lies inside the image in the font's
// sense: left and top at least 0, right and bottom strictly below the size.
bool Inside(int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t width, int32_t height) {
  return left >= 0 && top >= 0 && right < width && bottom < height;
}

}  // namespace

bool InitFont(Bytes file, int32_t cellWidth, int32_t halfAdvance, int32_t height) {
  FreeFont();
  ++gFontLoads;
  if (cellWidth < 1 || height < 1) return false;
  gFont.file = std::move(file);
  gFont.cellWidth = cellWidth;
  gFont.rows = height;
  gFont.bytesPerRow = (cellWidth + 7) / 8;
  gFont.glyphBytes = gFont.bytesPerRow * height;
  gFont.glyphsInFile = static_cast<int64_t>(gFont.file.size() / static_cast<size_t>(gFont.glyphBytes));
  gFont.workWidth = cellWidth + 2;
  gFont.workHeight = height + 2;
  gFont.workCell.assign(static_cast<size_t>(gFont.workWidth) * static_cast<size_t>(gFont.workHeight), 0);

  FontSettings s;
  s.ready = 1;
  s.fullWidth = cellWidth;
  s.halfWidth = halfAdvance;
  s.glyphHeight = height;
  s.fullAdvance = cellWidth;
  s.halfAdvance = halfAdvance;
  s.lineAdvance = height;
  s.glyphWidth = cellWidth;
  gFontSettings = s;
  return true;
}

void FreeFont() {
  ++gFontLoads;
  Bytes().swap(gFont.file);
  std::vector<uint16_t>().swap(gFont.workCell);
  gFont = FontData();
  gFontSettings.ready = 0;
}

void ResetFont() {
  FreeFont();
  gFontSettings = FontSettings();
}

bool IsFontReady() { return gFontSettings.ready != 0; }

int32_t Big5GlyphNumber(uint8_t lead, uint8_t trail) {
  if (lead < 0xA1 || lead > 0xF9) return -1;
  int32_t trailIndex;
  if (trail >= 0x40 && trail <= 0x7E) {
    trailIndex = trail - 0x40;
  } else if (trail >= 0xA1 && trail <= 0xFE) {
    trailIndex = trail - 0x62;
  } else {
    return -1;
  }
  if (lead >= 0xA4) return kFontSingleGlyphs + (lead - 0xA4) * kFontTrailCount + trailIndex;
  return kFontSingleGlyphs + 86 * kFontTrailCount + (lead - 0xA1) * kFontTrailCount + trailIndex;
}

void BlitGlyph(uint16_t* pixels, int32_t width, int32_t x, int32_t y, int32_t glyph, int32_t height) {
  const FontSettings& s = gFontSettings;
  if (!s.ready || pixels == nullptr) return;
  if (glyph < 0 || glyph >= gFont.glyphsInFile) return;  // beyond the file: nothing
  const int64_t w = s.glyphWidth;
  const int64_t h = s.glyphHeight;
  const int64_t x0 = x, y0 = y;
  bool fits;
  // Smoothing reads two pixels around the cell, so its margin wins over the
  // outline's one pixel when both are on.
  if (s.smoothing) {
    fits = Inside(x0 - 2, y0 - 2, x0 + w + 2, y0 + h + 2, width, height);
  } else if (s.outline) {
    fits = Inside(x0 - 1, y0 - 1, x0 + w + 1, y0 + h + 1, width, height);
  } else if (s.shadowColour != 0) {
    fits = Inside(x0, y0, x0 + w, y0 + h, width, height) &&
           Inside(x0 + s.shadowX, y0 + s.shadowY, x0 + s.shadowX + w, y0 + s.shadowY + h, width, height);
  } else {
    fits = Inside(x0, y0, x0 + w, y0 + h, width, height);
  }
  if (!fits) return;

  auto at = [&](int32_t px, int32_t py) { return pixels + static_cast<ptrdiff_t>(py) * width + px; };
  if (s.backColour != 0) {
    for (int32_t r = 0; r < h; ++r) std::fill_n(at(x, y + r), std::max<int64_t>(w, 0), static_cast<uint16_t>(s.backColour));
  }
  const uint16_t shadow = static_cast<uint16_t>(s.shadowColour);
  if (!s.smoothing) {
    if (s.outline) {
      DrawGlyphBits(at(x, y + 1), width, glyph, shadow);
      DrawGlyphBits(at(x - 1, y), width, glyph, shadow);
      DrawGlyphBits(at(x, y - 1), width, glyph, shadow);
      DrawGlyphBits(at(x + 1, y), width, glyph, shadow);
    } else if (s.shadowColour != 0) {
      DrawGlyphBits(at(x + s.shadowX, y + s.shadowY), width, glyph, shadow);
    }
  }
  const uint16_t text = static_cast<uint16_t>(s.textColour);
  if (s.textColour != 0) DrawGlyphBits(at(x, y), width, glyph, text);
  if (s.smoothing) SmoothGlyph(at(x, y), width, glyph, text);
}

void DrawHalfGlyph(uint16_t* pixels, int32_t width, int32_t x, int32_t y, uint8_t byte, int32_t height) {
  gFontSettings.glyphWidth = gFontSettings.halfWidth;
  BlitGlyph(pixels, width, x, y, byte, height);
}

void DrawFullGlyph(uint16_t* pixels, int32_t width, int32_t x, int32_t y, int32_t code, int32_t height) {
  gFontSettings.glyphWidth = gFontSettings.fullWidth;
  const int32_t glyph = Big5GlyphNumber(static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>((code >> 8) & 0xFF));
  if (glyph < 0) return;  // not a Big5 character: nothing is drawn
  BlitGlyph(pixels, width, x, y, glyph, height);
}

void DrawString(uint16_t* pixels, int32_t width, int32_t x, int32_t y, const char* text, int32_t height) {
  if (!gFontSettings.ready || pixels == nullptr || text == nullptr) return;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int64_t penX = 0, penY = 0;
  auto clampPos = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  while (*p != 0) {
    const unsigned char b = *p;
    if (b >= 128) {
      if (p[1] == 0) break;  // a lead byte without its trail byte ends the text
      DrawFullGlyph(pixels, width, clampPos(x + penX), clampPos(y + penY), b + 256 * p[1], height);
      penX += gFontSettings.fullAdvance;
      p += 2;
    } else if (b == 13) {
      penX = 0;
      ++p;
    } else if (b == 10) {
      penY += gFontSettings.lineAdvance;
      ++p;
    } else {
      DrawHalfGlyph(pixels, width, clampPos(x + penX), clampPos(y + penY), b, height);
      penX += gFontSettings.halfAdvance;
      ++p;
    }
  }
}

void DrawText(clImage* dst, int32_t x, int32_t y, const char* text) {
  if (dst == nullptr || dst->GetBytesPerPixel() != 2) return;
  DrawString(dst->GetPixels(), dst->GetWidth(), x, y, text, dst->GetHeight());
}

void SetLogFontStyle() {
  gFontSettings.textColour = 0x7FFF;
  gFontSettings.backColour = 0;
  gFontSettings.shadowColour = 1;
  gFontSettings.outline = 1;
  gFontSettings.smoothing = 0;
}

namespace {

bool SameSettings(const FontSettings& a, const FontSettings& b) {
  return a.ready == b.ready && a.fullWidth == b.fullWidth && a.halfWidth == b.halfWidth &&
         a.glyphHeight == b.glyphHeight && a.fullAdvance == b.fullAdvance && a.halfAdvance == b.halfAdvance &&
         a.lineAdvance == b.lineAdvance && a.textColour == b.textColour && a.backColour == b.backColour &&
         a.shadowColour == b.shadowColour && a.shadowX == b.shadowX && a.shadowY == b.shadowY &&
         a.outline == b.outline && a.smoothing == b.smoothing;
}

// Whether drawing with these settings only writes colours other than 0
// (so 0 in a picture can mean "not written") and never reads the image.
bool Preparable(const FontSettings& s) {
  if (s.smoothing) return false;
  auto writes0 = [](int32_t colour) { return colour != 0 && static_cast<uint16_t>(colour) == 0; };
  // The outline is drawn in the shadow colour even when that is 0.
  if (s.outline && !s.smoothing && static_cast<uint16_t>(s.shadowColour) == 0) return false;
  return !writes0(s.textColour) && !writes0(s.backColour) && !writes0(s.shadowColour);
}

// Copies a run of n >= 1 pixels with at most two moves of a fixed size
// (overlapping in the middle), never touching a pixel outside the run.
inline void CopyRun(uint16_t* d, const uint16_t* s, size_t n) {
  auto move = [](uint16_t* to, const uint16_t* from, auto bytes) {
    decltype(bytes) v;
    std::memcpy(&v, from, sizeof v);
    std::memcpy(to, &v, sizeof v);
  };
  struct B16 {
    uint64_t a, b;
  };
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(d, s, n * 2);
    } else if (n > 8) {
      move(d, s, B16{});
      move(d + n - 8, s + n - 8, B16{});
    } else {
      move(d, s, B16{});
    }
  } else if (n >= 4) {
    move(d, s, uint64_t{});
    move(d + n - 4, s + n - 4, uint64_t{});
  } else if (n >= 2) {
    move(d, s, uint32_t{});
    move(d + n - 2, s + n - 2, uint32_t{});
  } else {
    *d = *s;
  }
}

// The image-sized canvas that pictures are prepared on (kept between uses).
std::vector<uint16_t> gCanvas;

}  // namespace

bool TextPicture::Matches(int32_t width, int32_t x, int32_t y, const char* text, int32_t height) const {
  return valid_ && font_ == gFontLoads && width == width_ && height == height_ && x == x_ && y == y_ &&
         SameSettings(settings_, gFontSettings) && std::strcmp(text, text_.data()) == 0;
}

void TextPicture::Prepare(int32_t width, int32_t x, int32_t y, const char* text, int32_t height) {
  valid_ = false;
  const FontSettings s = gFontSettings;
  // Rows the drawing can reach: every line of the text with its outline,
  // shadow and background around it, within the image.
  int64_t penY = 0, lowest = 0, highest = 0;
  setsGlyphWidth_ = false;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p >= 128) {
      if (p[1] == 0) break;
      setsGlyphWidth_ = true;
      ++p;
    } else if (*p != 10 && *p != 13) {
      setsGlyphWidth_ = true;
    } else if (*p == 10) {
      penY += s.lineAdvance;
      lowest = std::min(lowest, penY);
      highest = std::max(highest, penY);
    }
  }
  const int64_t top = std::max<int64_t>(0, static_cast<int64_t>(y) + lowest - 2 + std::min(0, s.shadowY));
  const int64_t bottom = std::min<int64_t>(
      height, static_cast<int64_t>(y) + highest + std::max(s.glyphHeight, 0) + 2 + std::max(0, s.shadowY));
  const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (gCanvas.size() < area) gCanvas.resize(area);
  const int32_t rows = static_cast<int32_t>(std::max<int64_t>(bottom - top, 0));
  uint16_t* first = gCanvas.data() + static_cast<ptrdiff_t>(top) * width;
  std::fill_n(first, static_cast<size_t>(rows) * width, 0);
  DrawString(gCanvas.data(), width, x, y, text, height);
  glyphWidthAfter_ = gFontSettings.glyphWidth;
  // Keep the runs of written pixels, row by row from the top.
  runCount_ = 0;
  size_t used = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const uint16_t* row = first + static_cast<ptrdiff_t>(r) * width;
    const size_t rowAt = static_cast<size_t>(top + r) * static_cast<size_t>(width);
    for (int32_t c = 0; c < width;) {
      if (row[c] == 0) {
        ++c;
        continue;
      }
      int32_t end = c + 1;
      while (end < width && row[end] != 0) ++end;
      if (runCount_ == runs_.size()) runs_.resize(std::max<size_t>(64, runs_.size() * 2));
      runs_[runCount_++] = Run{static_cast<uint32_t>(rowAt + static_cast<size_t>(c)), static_cast<uint32_t>(end - c)};
      const size_t n = static_cast<size_t>(end - c);
      if (pixels_.size() < used + n) pixels_.resize(std::max(used + n, pixels_.size() * 2));
      std::memcpy(pixels_.data() + used, row + c, n * 2);
      used += n;
      c = end;
    }
  }
  const size_t length = std::strlen(text) + 1;
  if (text_.size() < length) text_.resize(length);
  std::memcpy(text_.data(), text, length);
  font_ = gFontLoads;
  settings_ = s;
  width_ = width;
  height_ = height;
  x_ = x;
  y_ = y;
  valid_ = true;
}

void TextPicture::Draw(uint16_t* pixels, int32_t width, int32_t x, int32_t y, const char* text, int32_t height) {
  // Runs are placed by 32-bit offsets into the image.
  const bool placeable = width >= 1 && height >= 1 &&
                         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= UINT32_MAX;
  if (!gFontSettings.ready || pixels == nullptr || text == nullptr || !placeable || !Preparable(gFontSettings)) {
    valid_ = false;
    DrawString(pixels, width, x, y, text, height);
    return;
  }
  if (!Matches(width, x, y, text, height)) Prepare(width, x, y, text, height);
  const uint16_t* from = pixels_.data();
  for (size_t i = 0; i < runCount_; ++i) {
    const Run run = runs_[i];
    CopyRun(pixels + run.at, from, run.length);
    from += run.length;
  }
  if (setsGlyphWidth_) gFontSettings.glyphWidth = glyphWidthAfter_;
}
