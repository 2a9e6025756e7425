// "Word.fnt": the Big5 bitmap font, rasterised from the system's CJK outline
// font. 24 x 24 glyphs, one bit per pixel: the printable single bytes, then
// every character of the lead bytes A4-F9 and A1-A3 that converts to Unicode.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fixtures/font_builder.h"
#include "../sample_set.h"

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr int kFaceTraditional = 2;  // the collection's Traditional Chinese (Taiwan) face
constexpr int kHalfWidth = 14;       // the columns a single-byte glyph shows
// The face is rasterised a little smaller than the cell: its ideographs then
// take rows 1-21 and leave the cell's last two rows free, so that lists drawn
// 22 pixels apart (the skill window's) keep their rows' ink apart.
constexpr int kPixelSize = 21;

// Unicode of a Big5 character (one or two bytes); 0 when it has none.
class Big5ToUnicode {
 public:
  Big5ToUnicode() : big5_(iconv_open("UTF-32LE", "BIG5")), cp950_(iconv_open("UTF-32LE", "CP950")) {}
  ~Big5ToUnicode() {
    if (big5_ != reinterpret_cast<iconv_t>(-1)) iconv_close(big5_);
    if (cp950_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cp950_);
  }
  uint32_t Convert(uint8_t lead, uint8_t trail) {
    const uint32_t u = Through(big5_, lead, trail);
    return u != 0 ? u : Through(cp950_, lead, trail);
  }

 private:
  static uint32_t Through(iconv_t cd, uint8_t lead, uint8_t trail) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 2, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4) {
      return 0;
    }
    return static_cast<uint32_t>(out[0]) | (static_cast<uint32_t>(out[1]) << 8) |
           (static_cast<uint32_t>(out[2]) << 16) | (static_cast<uint32_t>(out[3]) << 24);
  }
  iconv_t big5_;
  iconv_t cp950_;
};

class Rasteriser {
 public:
  bool Open() {
    if (FT_Init_FreeType(&lib_) != 0) return false;
    if (FT_New_Face(lib_, kFontPath, kFaceTraditional, &face_) != 0 &&
        FT_New_Face(lib_, kFontPath, 0, &face_) != 0) {
      return false;
    }
    if (FT_Set_Pixel_Sizes(face_, 0, kPixelSize) != 0) return false;
    // The baseline sits where the face's ascent and descent share the 24 rows.
    const long asc = face_->size->metrics.ascender;
    const long desc = -face_->size->metrics.descender;
    baseline_ = asc + desc > 0 ? static_cast<int>((asc * fx::kGlyphRows + (asc + desc) / 2) / (asc + desc)) : 20;
    return true;
  }
  ~Rasteriser() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }

  // Renders the character into the glyph, centred in `cellWidth` columns.
  bool Render(fx::FontBuilder& font, int glyph, uint32_t codepoint, int cellWidth) {
    const FT_UInt index = FT_Get_Char_Index(face_, codepoint);
    if (index == 0) return false;
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0) return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int advance = static_cast<int>(slot->advance.x >> 6);
    int left = slot->bitmap_left + (cellWidth - advance) / 2;
    const int width = static_cast<int>(bm.width);
    // Keep the whole picture inside the cell when it is a little too wide.
    if (left + width > cellWidth) left = cellWidth - width;
    if (left < 0) left = 0;
    const int top = baseline_ - slot->bitmap_top;
    for (int r = 0; r < static_cast<int>(bm.rows); ++r) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      for (int c = 0; c < width; ++c) {
        if (row[c >> 3] & (0x80 >> (c & 7))) {
          const int x = left + c, y = top + r;
          if (x >= 0 && x < cellWidth && y >= 0 && y < fx::kGlyphRows) font.SetInk(glyph, x, y);
        }
      }
    }
    return true;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  int baseline_ = 20;
};

void BuildFont(sample::SampleSet& s) {
  Rasteriser raster;
  if (!raster.Open()) {
    std::fprintf(stderr, "Word.fnt: cannot open %s; the sample has no font\n", kFontPath);
    return;
  }
  fx::FontBuilder font(fx::kBig5FontGlyphs);
  for (int b = 0x21; b <= 0x7E; ++b) raster.Render(font, b, static_cast<uint32_t>(b), kHalfWidth);
  Big5ToUnicode conv;
  int missing = 0;
  for (int lead = 0xA1; lead <= 0xF9; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const uint32_t u = conv.Convert(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      if (u == 0 || !raster.Render(font, fx::Big5FontGlyph(lead, trail), u, fx::kGlyphCell)) ++missing;
    }
  }
  if (missing > 0) std::fprintf(stderr, "Word.fnt: %d Big5 codes have no glyph (left blank)\n", missing);
  s.Add("Data", "Word.fnt", font.Take());
}

sample::Register reg("10_font", BuildFont);

}  // namespace
