#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/font.h"
#include "fixtures/font_builder.h"

namespace {

constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kShadow = 0x1CE7;  // the shadow colour after InitFont
constexpr uint16_t kRed = 0x7C00;
constexpr uint16_t kBlue = 0x001F;

// A plain 16-bit picture with the pitch equal to its width.
struct Canvas {
  int w, h;
  std::vector<uint16_t> px;
  Canvas(int width, int height, uint16_t fill = 0) : w(width), h(height), px(static_cast<size_t>(width * height), fill) {}
  uint16_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
  void Draw(int x, int y, const char* text) { DrawString(px.data(), w, x, y, text, h); }
  int Identity(int x, int y, uint16_t colour = kWhite) const { return fx::ReadGlyphIdentity(px.data(), w, x, y, colour); }
  int CountNot(uint16_t colour) const {
    int n = 0;
    for (uint16_t v : px) n += v != colour;
    return n;
  }
};

class FontTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeFont(); }
  // The standard 24 x 24 font with a 14-pixel half-width advance.
  void Load(fx::FontBuilder& font) { ASSERT_TRUE(InitFont(font.Take(), 24, 14, 24)); }
  static void Style(int32_t shadow, int32_t sx, int32_t sy, uint8_t outline, uint8_t smoothing) {
    gFontSettings.shadowColour = shadow;
    gFontSettings.shadowX = sx;
    gFontSettings.shadowY = sy;
    gFontSettings.outline = outline;
    gFontSettings.smoothing = smoothing;
  }
  // Plain drawing: white body, no shadow, no outline.
  void Plain() {
    gFontSettings.shadowColour = 0;
    gFontSettings.outline = 0;
    gFontSettings.smoothing = 0;
  }
};

TEST_F(FontTest, InitFontSetsTheStartSettings) {
  fx::FontBuilder font(1);
  ASSERT_TRUE(InitFont(font.Take(), 24, 14, 24));
  const FontSettings& s = gFontSettings;
  EXPECT_EQ(s.ready, 1);
  EXPECT_EQ(s.fullWidth, 24);
  EXPECT_EQ(s.halfWidth, 14);
  EXPECT_EQ(s.glyphHeight, 24);
  EXPECT_EQ(s.fullAdvance, 24);
  EXPECT_EQ(s.halfAdvance, 14);
  EXPECT_EQ(s.lineAdvance, 24);
  EXPECT_EQ(s.textColour, 0x7FFF);
  EXPECT_EQ(s.backColour, 0);
  EXPECT_EQ(s.shadowColour, 0x1CE7);
  EXPECT_EQ(s.shadowX, 1);
  EXPECT_EQ(s.shadowY, 0);
  EXPECT_EQ(s.outline, 0);
  EXPECT_EQ(s.smoothing, 0);
}

struct GlyphCase {
  uint8_t lead, trail;
  int glyph;  // -1: no glyph
};

// Glyphs 0-255 single bytes, then 157 per lead byte from A4 to F9, then A1-A3.
const GlyphCase kGlyphCases[] = {
    {0xA4, 0x40, 256},   {0xA4, 0x7E, 318},   {0xA4, 0xA1, 319},   {0xA4, 0xFE, 412},
    {0xA5, 0x40, 413},   {0xF9, 0xFE, 13757}, {0xF9, 0x40, 13601}, {0xA1, 0x40, 13758},
    {0xA1, 0xFE, 13914}, {0xA2, 0xA1, 13978}, {0xA3, 0xFE, 14228}, {0xB5, 0x4C, 2937},
    {0xA0, 0x40, -1},    {0xFA, 0x40, -1},    {0x80, 0x40, -1},    {0xFF, 0xFE, -1},
    {0xA4, 0x3F, -1},    {0xA4, 0x7F, -1},    {0xA4, 0x80, -1},    {0xA4, 0xA0, -1},
    {0xA4, 0xFF, -1},    {0xA1, 0x01, -1},
};

TEST_F(FontTest, GlyphNumbersOfDoubleByteCharacters) {
  for (const GlyphCase& c : kGlyphCases) {
    EXPECT_EQ(Big5GlyphNumber(c.lead, c.trail), c.glyph) << std::hex << int(c.lead) << " " << int(c.trail);
  }
}

TEST_F(FontTest, DrawnGlyphOfEachCharacter) {
  fx::FontBuilder font;
  font.SetIdentityAll();
  Load(font);
  Plain();
  for (const GlyphCase& c : kGlyphCases) {
    Canvas canvas(40, 40);
    const char text[] = {static_cast<char>(c.lead), static_cast<char>(c.trail), 0};
    canvas.Draw(4, 4, text);
    if (c.glyph >= 0) {
      EXPECT_EQ(canvas.Identity(4, 4), c.glyph) << std::hex << int(c.lead) << " " << int(c.trail);
    } else {
      EXPECT_EQ(canvas.CountNot(0), 0) << std::hex << int(c.lead) << " " << int(c.trail);
    }
  }
}

TEST_F(FontTest, SingleBytesDrawTheirOwnGlyph) {
  fx::FontBuilder font;
  font.SetIdentityAll();
  Load(font);
  Plain();
  const struct {
    const char* text;
    int glyph;
  } cases[] = {{"A", 65}, {"0", 48}, {" ", 32}, {"~", 126}, {"\x01", 1}, {"\x7F", 127}, {"\t", 9}};
  for (const auto& c : cases) {
    Canvas canvas(40, 40);
    canvas.Draw(3, 5, c.text);
    EXPECT_EQ(canvas.Identity(3, 5), c.glyph) << c.glyph;
  }
}

TEST_F(FontTest, PenMovesByTheAdvances) {
  fx::FontBuilder font;
  font.SetIdentityAll();
  Load(font);
  Plain();
  struct Placed {
    int x, y, glyph;
  };
  const struct {
    const char* text;
    std::vector<Placed> placed;  // relative to the start at (2, 2)
  } cases[] = {
      {"AB", {{0, 0, 65}, {14, 0, 66}}},
      {"A\r\nB", {{0, 0, 65}, {0, 24, 66}}},
      {"A\nB", {{0, 0, 65}, {14, 24, 66}}},
      {"AB\r\n\nC", {{0, 0, 65}, {14, 0, 66}, {0, 48, 67}}},
      {"A\n\rB", {{0, 0, 65}, {0, 24, 66}}},
      {"\xA4\x40" "A", {{0, 0, 256}, {24, 0, 65}}},
      {"A\xA4\x40" "B", {{0, 0, 65}, {14, 0, 256}, {38, 0, 66}}},
      {"\xA0\x40" "A", {{24, 0, 65}}},  // not Big5: nothing drawn, the pen still moves
  };
  for (const auto& c : cases) {
    Canvas canvas(100, 80);
    canvas.Draw(2, 2, c.text);
    for (const Placed& p : c.placed) EXPECT_EQ(canvas.Identity(2 + p.x, 2 + p.y), p.glyph) << c.text;
  }
}

TEST_F(FontTest, HalfWidthGlyphsShowTheirFirst14Columns) {
  fx::FontBuilder font(300);
  font.SetSolid('M');
  font.SetSolid(256);
  Load(font);
  Plain();
  const struct {
    const char* text;
    int drawnWidth;
  } cases[] = {{"M", 14}, {"\xA4\x40", 24}};
  for (const auto& c : cases) {
    Canvas canvas(60, 40);
    canvas.Draw(5, 6, c.text);
    for (int x = 0; x < 60; ++x) {
      const bool inside = x >= 5 && x < 5 + c.drawnWidth;
      EXPECT_EQ(canvas.at(x, 6), inside ? kWhite : 0) << c.text << " x " << x;
      EXPECT_EQ(canvas.at(x, 29), inside ? kWhite : 0) << c.text << " x " << x;
    }
    EXPECT_EQ(canvas.at(5, 5), 0);
    EXPECT_EQ(canvas.at(5, 30), 0);
    EXPECT_EQ(canvas.CountNot(0), c.drawnWidth * 24) << c.text;
  }
}

TEST_F(FontTest, ChangedWidthsAndAdvancesAreUsed) {
  fx::FontBuilder font(300);
  font.SetSolid('M');
  Load(font);
  Plain();
  gFontSettings.halfWidth = 8;
  gFontSettings.halfAdvance = 10;
  gFontSettings.glyphHeight = 5;
  Canvas canvas(60, 40);
  canvas.Draw(1, 1, "MM");
  EXPECT_EQ(canvas.CountNot(0), 2 * 8 * 5);
  EXPECT_EQ(canvas.at(8, 1), kWhite);
  EXPECT_EQ(canvas.at(9, 1), 0);
  EXPECT_EQ(canvas.at(11, 5), kWhite);
  EXPECT_EQ(canvas.at(11, 6), 0);
}

TEST_F(FontTest, WidthsBeyondTheStoredGlyphDrawOnlyItsColumns) {
  // A glyph has 24 stored columns and 24 rows; wider or taller settings
  // do not read the next glyph's bytes.
  fx::FontBuilder font(2);
  font.SetArt(0, {"#"}, 23, 23);
  font.SetSolid(1);
  Load(font);
  Plain();
  gFontSettings.halfWidth = 30;
  gFontSettings.glyphHeight = 30;
  Canvas canvas(60, 60);
  canvas.Draw(2, 2, "\x00");  // the empty text draws nothing
  EXPECT_EQ(canvas.CountNot(0), 0);
  DrawHalfGlyph(canvas.px.data(), canvas.w, 2, 2, 0, canvas.h);
  EXPECT_EQ(canvas.CountNot(0), 1);
  EXPECT_EQ(canvas.at(25, 25), kWhite);
}

TEST_F(FontTest, GlyphsBeyondTheFileDrawNothing) {
  // 300 whole glyphs and the first 10 bytes of glyph 300.
  fx::FontBuilder builder(301);
  builder.SetIdentityAll();
  fx::Bytes file = builder.Take();
  file.resize(300 * 72 + 10);
  ASSERT_TRUE(InitFont(std::move(file), 24, 14, 24));
  Plain();
  const struct {
    const char* text;
    int glyph;
  } cases[] = {{"\xA4\x40", 256}, {"\xA4\x6B", 299}, {"\xA4\x6C", -1}, {"\xA4\x6D", -1}, {"\xF9\xFE", -1},
               {"\xA1\x40", -1}, {"A", 65}};
  for (const auto& c : cases) {
    Canvas canvas(40, 40);
    canvas.Draw(4, 4, c.text);
    if (c.glyph >= 0) {
      EXPECT_EQ(canvas.Identity(4, 4), c.glyph) << c.glyph;
    } else {
      EXPECT_EQ(canvas.CountNot(0), 0);
    }
  }
}

TEST_F(FontTest, EmptyFontFileDrawsNothing) {
  ASSERT_TRUE(InitFont(fx::Bytes{}, 24, 14, 24));
  Canvas canvas(60, 40);
  canvas.Draw(4, 4, "AB\xA4\x40");
  EXPECT_EQ(canvas.CountNot(0), 0);
}

TEST_F(FontTest, LeadByteBeforeTheTerminatorEndsTheText) {
  fx::FontBuilder font;
  font.SetIdentityAll();
  Load(font);
  Plain();
  // The text sits at the very end of its own allocation, so reading past the
  // terminator would be caught.
  const char bytes[] = {'A', static_cast<char>(0xA4)};
  auto text = std::make_unique<char[]>(3);
  text[0] = bytes[0];
  text[1] = bytes[1];
  text[2] = 0;
  Canvas canvas(80, 40);
  canvas.Draw(2, 2, text.get());
  EXPECT_EQ(canvas.Identity(2, 2), 65);
  // Only A: two marker pixels and, of each of its 14 bit pairs, one pixel.
  EXPECT_EQ(canvas.CountNot(0), 2 + 14);
}

TEST_F(FontTest, NothingIsDrawnWithoutAFont) {
  Canvas canvas(60, 40);
  canvas.Draw(4, 4, "AB");
  DrawHalfGlyph(canvas.px.data(), canvas.w, 4, 4, 'A', canvas.h);
  BlitGlyph(canvas.px.data(), canvas.w, 4, 4, 65, canvas.h);
  EXPECT_EQ(canvas.CountNot(0), 0);

  fx::FontBuilder font(300);
  font.SetSolid('A');
  Load(font);
  FreeFont();
  EXPECT_FALSE(IsFontReady());
  canvas.Draw(4, 4, "A");
  EXPECT_EQ(canvas.CountNot(0), 0);
}

TEST_F(FontTest, RejectsAnEmptyCell) {
  EXPECT_FALSE(InitFont(fx::Bytes(72, 0xFF), 0, 14, 24));
  EXPECT_FALSE(IsFontReady());
  EXPECT_FALSE(InitFont(fx::Bytes(72, 0xFF), 24, 14, 0));
  EXPECT_FALSE(IsFontReady());
}

// One ink pixel at glyph position (5, 5) of glyph 'A', drawn at (10, 10).
class OnePixelFont : public FontTest {
 protected:
  void SetUp() override {
    fx::FontBuilder font(128);
    font.SetArt('A', {"#"}, 5, 5);
    font.SetArt('B', {"##"}, 5, 5);
    Load(font);
  }
};

struct Pixel {
  int x, y;
  uint16_t colour;
};

void ExpectPixels(const Canvas& canvas, const std::vector<Pixel>& expected, const char* what) {
  int coloured = 0;
  for (const Pixel& p : expected) {
    EXPECT_EQ(canvas.at(p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
    coloured += p.colour != 0;
  }
  EXPECT_EQ(canvas.CountNot(0), coloured) << what;
}

TEST_F(OnePixelFont, ShadowAndOutlinePixels) {
  const struct {
    const char* what;
    int32_t text, shadow, sx, sy;
    uint8_t outline;
    const char* glyph;
    std::vector<Pixel> expected;
  } cases[] = {
      {"default shadow right", kWhite, kShadow, 1, 0, 0, "A", {{15, 15, kWhite}, {16, 15, kShadow}}},
      {"shadow down-left", kWhite, kRed, -1, 2, 0, "A", {{15, 15, kWhite}, {14, 17, kRed}}},
      {"shadow under the body", kWhite, kRed, 0, 0, 0, "A", {{15, 15, kWhite}}},
      {"no shadow", kWhite, 0, 1, 0, 0, "A", {{15, 15, kWhite}}},
      {"shadow alone", 0, kRed, 1, 1, 0, "A", {{15, 15, 0}, {16, 16, kRed}}},
      {"outline",
       kWhite, kRed, 1, 0, 1, "A",
       {{15, 15, kWhite}, {15, 16, kRed}, {14, 15, kRed}, {15, 14, kRed}, {16, 15, kRed}, {14, 14, 0}, {16, 16, 0}}},
      {"outline without body",
       0, kBlue, 1, 0, 1, "A",
       {{15, 15, 0}, {15, 16, kBlue}, {14, 15, kBlue}, {15, 14, kBlue}, {16, 15, kBlue}}},
      // The body is drawn after the outline, so a stroke keeps its colour where
      // the outline of its neighbour falls on it.
      {"outline of two pixels",
       kWhite, kRed, 1, 0, 1, "B",
       {{15, 15, kWhite}, {16, 15, kWhite}, {14, 15, kRed}, {17, 15, kRed}, {15, 14, kRed}, {16, 14, kRed},
        {15, 16, kRed}, {16, 16, kRed}}},
      // Outline colour 0 draws black pixels, which on a black canvas show nothing.
      {"outline colour 0 means no outline", kWhite, 0, 1, 0, 1, "A", {{15, 15, kWhite}}},
  };
  for (const auto& c : cases) {
    gFontSettings.textColour = c.text;
    Style(c.shadow, c.sx, c.sy, c.outline, 0);
    Canvas canvas(40, 40);
    canvas.Draw(10, 10, c.glyph);
    ExpectPixels(canvas, c.expected, c.what);
  }
}

TEST_F(OnePixelFont, BackgroundFillsTheCellFirst) {
  gFontSettings.backColour = kBlue;
  gFontSettings.shadowColour = kRed;  // shadow one pixel right, inside the cell
  Canvas canvas(40, 40);
  canvas.Draw(10, 10, "A");
  EXPECT_EQ(canvas.CountNot(0), 14 * 24);
  EXPECT_EQ(canvas.at(10, 10), kBlue);
  EXPECT_EQ(canvas.at(23, 33), kBlue);
  EXPECT_EQ(canvas.at(24, 10), 0);
  EXPECT_EQ(canvas.at(10, 34), 0);
  EXPECT_EQ(canvas.at(15, 15), kWhite);
  EXPECT_EQ(canvas.at(16, 15), kRed);
}

TEST_F(OnePixelFont, LogStyleIsWhiteWithAnOutlineInColourOne) {
  gFontSettings.textColour = kRed;
  gFontSettings.backColour = kBlue;
  gFontSettings.smoothing = 1;
  SetLogFontStyle();
  Canvas canvas(40, 40);
  canvas.Draw(10, 10, "A");
  ExpectPixels(canvas, {{15, 15, kWhite}, {15, 16, 1}, {14, 15, 1}, {15, 14, 1}, {16, 15, 1}}, "log style");
}

// Whether a solid half-width glyph (14 x 24) at x, y was drawn on a 40 x 40 canvas.
struct ClipCase {
  const char* what;
  uint8_t outline, smoothing;
  int32_t shadow, sx, sy;
  int x, y;
  bool drawn;
};

TEST_F(FontTest, GlyphIsDrawnOnlyWhenItFitsWithWhatSurroundsIt) {
  const ClipCase cases[] = {
      // The cell alone: x + 14 and y + 24 must stay strictly below 40.
      {"plain at origin", 0, 0, 0, 0, 0, 0, 0, true},
      {"plain left edge", 0, 0, 0, 0, 0, -1, 5, false},
      {"plain top edge", 0, 0, 0, 0, 0, 5, -1, false},
      {"plain right end inside", 0, 0, 0, 0, 0, 25, 5, true},
      {"plain touching the last column", 0, 0, 0, 0, 0, 26, 5, false},
      {"plain bottom end inside", 0, 0, 0, 0, 0, 5, 15, true},
      {"plain touching the last row", 0, 0, 0, 0, 0, 5, 16, false},
      // Outline: one pixel more on every side.
      {"outline at 1,1", 1, 0, kRed, 1, 0, 1, 1, true},
      {"outline at 0,1", 1, 0, kRed, 1, 0, 0, 1, false},
      {"outline at 1,0", 1, 0, kRed, 1, 0, 1, 0, false},
      {"outline right end inside", 1, 0, kRed, 1, 0, 24, 5, true},
      {"outline would touch the last column", 1, 0, kRed, 1, 0, 25, 5, false},
      {"outline bottom end inside", 1, 0, kRed, 1, 0, 5, 14, true},
      {"outline bottom too far", 1, 0, kRed, 1, 0, 5, 15, false},
      // Smoothing: two pixels more on every side.
      {"smoothing at 2,2", 0, 1, kRed, 1, 0, 2, 2, true},
      {"smoothing at 1,2", 0, 1, kRed, 1, 0, 1, 2, false},
      {"smoothing at 2,1", 0, 1, kRed, 1, 0, 2, 1, false},
      {"smoothing right end inside", 0, 1, kRed, 1, 0, 23, 13, true},
      {"smoothing right too far", 0, 1, kRed, 1, 0, 24, 13, false},
      {"smoothing bottom too far", 0, 1, kRed, 1, 0, 23, 14, false},
      // Outline and smoothing together keep the smoothing's wider margin.
      {"outline and smoothing at 1,1", 1, 1, kRed, 1, 0, 1, 1, false},
      {"outline and smoothing at 2,2", 1, 1, kRed, 1, 0, 2, 2, true},
      {"outline and smoothing at 23,13", 1, 1, kRed, 1, 0, 23, 13, true},
      {"outline and smoothing at 24,13", 1, 1, kRed, 1, 0, 24, 13, false},
      // Shadow: the cell and the cell moved by the offset.
      {"shadow right at the origin", 0, 0, kRed, 1, 0, 0, 0, true},
      {"shadow right, end inside", 0, 0, kRed, 1, 0, 24, 0, true},
      {"shadow right, end too far", 0, 0, kRed, 1, 0, 25, 0, false},
      {"shadow up-left at 1,1", 0, 0, kRed, -1, -1, 1, 1, true},
      {"shadow up-left at 0,1", 0, 0, kRed, -1, -1, 0, 1, false},
      {"shadow down at 5,14", 0, 0, kRed, 0, 1, 5, 14, true},
      {"shadow down at 5,15", 0, 0, kRed, 0, 1, 5, 15, false},
      {"far outside", 0, 0, 0, 0, 0, 2000000000, 5, false},
      {"far outside left", 1, 0, kRed, 0, 0, -2000000000, 5, false},
  };
  fx::FontBuilder font(128);
  font.SetSolid('M');
  Load(font);
  for (const ClipCase& c : cases) {
    Style(c.shadow, c.sx, c.sy, c.outline, c.smoothing);
    Canvas canvas(40, 40);
    DrawHalfGlyph(canvas.px.data(), canvas.w, c.x, c.y, 'M', canvas.h);
    EXPECT_EQ(canvas.CountNot(0) > 0, c.drawn) << c.what;
  }
}

// Smoothing: the positions around the strokes become the average of their
// four neighbours, channel by channel, row by row from the top, in place.
// On a black canvas a soft pixel next to one white pixel is 31/4 = 7 per channel.
constexpr uint16_t kSoft7 = (7 << 10) | (7 << 5) | 7;
constexpr uint16_t kSoft9 = (9 << 10) | (9 << 5) | 9;  // (31 + 7) / 4

struct SmoothCase {
  const char* what;
  std::vector<std::string> art;  // placed at glyph position (left, top)
  int left, top;
  std::vector<Pixel> expected;  // positions relative to the glyph's origin
};

TEST_F(FontTest, SmoothingSoftensAroundTheStrokes) {
  const SmoothCase cases[] = {
      {"one pixel", {"#"}, 5, 5,
       {{5, 5, kWhite}, {5, 4, kSoft7}, {4, 5, kSoft7}, {6, 5, kSoft7}, {5, 6, kSoft7}}},
      // The second soft pixel of a row sees the first one already softened.
      {"two pixels", {"##"}, 5, 5,
       {{5, 5, kWhite}, {6, 5, kWhite}, {5, 4, kSoft7}, {6, 4, kSoft9}, {4, 5, kSoft7}, {7, 5, kSoft7},
        {5, 6, kSoft7}, {6, 6, kSoft9}}},
      // At the top-left corner the pixel above and the pixel left of the cell
      // soften, but not those below row 0 or right of column 0 (they need r >= 2
      // and c >= 2).
      {"top-left corner", {"#"}, 0, 0, {{0, 0, kWhite}, {0, -1, kSoft7}, {-1, 0, kSoft7}}},
      {"second row and column", {"#"}, 1, 1,
       {{1, 1, kWhite}, {1, 0, kSoft7}, {0, 1, kSoft7}, {2, 1, kSoft7}, {1, 2, kSoft7}}},
      // At the bottom-right corner of a half-width cell (13, 23) every side softens.
      {"bottom-right corner", {"#"}, 13, 23,
       {{13, 23, kWhite}, {13, 22, kSoft7}, {12, 23, kSoft7}, {14, 23, kSoft7}, {13, 24, kSoft7}}},
  };
  for (const SmoothCase& c : cases) {
    fx::FontBuilder font(128);
    font.SetArt('A', c.art, c.left, c.top);
    Load(font);
    gFontSettings.smoothing = 1;
    gFontSettings.outline = 0;
    gFontSettings.shadowColour = kRed;  // not drawn while smoothing
    Canvas canvas(40, 40);
    canvas.Draw(10, 10, "A");
    std::vector<Pixel> shifted;
    for (const Pixel& p : c.expected) shifted.push_back({p.x + 10, p.y + 10, p.colour});
    ExpectPixels(canvas, shifted, c.what);
    FreeFont();
  }
}

TEST_F(FontTest, SmoothingWithoutABodySoftensNothing) {
  fx::FontBuilder font(128);
  font.SetArt('A', {"#"}, 5, 5);
  Load(font);
  gFontSettings.smoothing = 1;
  gFontSettings.textColour = 0;
  gFontSettings.shadowColour = kRed;
  Canvas canvas(40, 40, kBlue);
  canvas.px[static_cast<size_t>(14 * 40 + 15)] = kWhite;  // would change (15, 14)'s neighbours
  canvas.Draw(10, 10, "A");
  EXPECT_EQ(canvas.CountNot(kBlue), 1);
  EXPECT_EQ(canvas.at(15, 14), kWhite);
}

TEST_F(FontTest, SmoothingAveragesEachChannelOfTheImage) {
  fx::FontBuilder font(128);
  font.SetArt('A', {"#"}, 5, 5);
  Load(font);
  gFontSettings.smoothing = 1;
  gFontSettings.textColour = (8 << 10) | (16 << 5) | 4;
  // Canvas: red 20 above the glyph's top soft pixel, green 12 left of it.
  Canvas canvas(40, 40);
  canvas.px[static_cast<size_t>(13 * 40 + 15)] = 20 << 10;  // (15, 13), above (15, 14)
  canvas.px[static_cast<size_t>(14 * 40 + 14)] = 12 << 5;   // (14, 14), left of (15, 14)
  canvas.Draw(10, 10, "A");
  // (15, 14): above red 20, below the body (8, 16, 4), left green 12, right 0.
  EXPECT_EQ(canvas.at(15, 14), ((28 >> 2) << 10) | ((28 >> 2) << 5) | (4 >> 2));
}

TEST_F(FontTest, SmoothingWithWideSettingsStaysInItsWorkCell) {
  // A glyph wider and taller than the stored cell: the smoothing pass asks
  // positions outside its work cell, which count as blank.
  fx::FontBuilder font(128);
  font.SetSolid('A');
  Load(font);
  gFontSettings.smoothing = 1;
  gFontSettings.halfWidth = 28;
  gFontSettings.glyphHeight = 28;
  Canvas canvas(60, 60);
  canvas.Draw(10, 10, "A");
  // The 24 x 24 body is there; the column right of it softens from the top,
  // each pixel taking in the one above it: 31/4 = 7, (7+31)/4 = 9, (9+31)/4 = 10.
  EXPECT_EQ(canvas.at(10, 10), kWhite);
  EXPECT_EQ(canvas.at(33, 33), kWhite);
  EXPECT_EQ(canvas.at(34, 10), kSoft7);
  EXPECT_EQ(canvas.at(34, 11), kSoft9);
  EXPECT_EQ(canvas.at(34, 20), (10 << 10) | (10 << 5) | 10);
  EXPECT_EQ(canvas.at(35, 20), 0);
  EXPECT_NE(canvas.at(20, 34), 0);  // the row under the last stored row softens
  EXPECT_EQ(canvas.at(20, 35), 0);  // further rows have no ink next to them
  EXPECT_EQ(canvas.at(20, 38), 0);
}

}  // namespace

namespace {

TEST_F(FontTest, DrawTextWritesIntoTheImage) {
  fx::FontBuilder font;
  font.SetIdentityAll();
  Load(font);
  Plain();
  clImage image;
  ASSERT_TRUE(image.Create(80, 60, 2));
  DrawText(&image, 3, 4, "A\xA4\xA1");
  EXPECT_EQ(fx::ReadGlyphIdentity(image.GetPixels(), 80, 3, 4, kWhite), 65);
  EXPECT_EQ(fx::ReadGlyphIdentity(image.GetPixels(), 80, 17, 4, kWhite), 319);
}

TEST_F(FontTest, DrawTextLeavesOtherImagesAlone) {
  fx::FontBuilder font(128);
  font.SetSolid('A');
  Load(font);
  clImage bytes;
  ASSERT_TRUE(bytes.Create(40, 40, 1));  // 8-bit pictures hold no text
  DrawText(&bytes, 2, 2, "A");
  for (int i = 0; i < 40 * 40; ++i) ASSERT_EQ(bytes.GetBytes()[i], 0) << i;
  clImage empty;
  DrawText(&empty, 2, 2, "A");
  DrawText(nullptr, 2, 2, "A");
  clImage image;
  ASSERT_TRUE(image.Create(40, 40, 2));
  DrawText(&image, 2, 2, nullptr);
  for (int i = 0; i < 40 * 40; ++i) ASSERT_EQ(image.GetPixels()[i], 0) << i;
}

}  // namespace
