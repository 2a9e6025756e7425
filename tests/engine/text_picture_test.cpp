// Prepared pictures of text (the message log's lines) against drawing the
// text directly: over random texts, settings, positions and image sizes, the
// first draw, the copies that follow and every change of text, setting or
// place give the pixels and the settings of DrawString.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "fixtures/font_builder.h"

namespace {

fx::Bytes StrokeFont() {
  fx::FontBuilder font;
  for (int g = 0; g < font.GlyphCount(); ++g)
    font.SetFromFunction(g, [g](int col, int row) { return (col * 7 + row * 3 + g) % 5 == 0 || row == g % 24; });
  return font.Take();
}

std::string RandomText(std::mt19937& rng) {
  std::string t;
  const int n = static_cast<int>(rng() % 40);
  for (int i = 0; i < n; ++i) {
    switch (rng() % 8) {
      case 0: t += static_cast<char>(0xA4 + rng() % 80); t += static_cast<char>(0x40 + rng() % 0x3F); break;
      case 1: t += static_cast<char>(0xA1 + rng() % 3); t += static_cast<char>(0xA1 + rng() % 90); break;
      case 2: t += rng() % 2 ? '\n' : '\r'; break;
      case 3: t += static_cast<char>(0x81 + rng() % 0x7E); t += static_cast<char>(1 + rng() % 255); break;
      default: t += static_cast<char>(' ' + rng() % 95); break;
    }
  }
  return t;
}

void RandomSettings(std::mt19937& rng) {
  FontSettings& s = gFontSettings;
  const int32_t colours[] = {0, 1, 0x7FFF, 0x1CE7, 0x10000, 0x12345, -1};
  s.textColour = colours[rng() % std::size(colours)];
  s.backColour = rng() % 3 ? 0 : colours[rng() % std::size(colours)];
  s.shadowColour = colours[rng() % std::size(colours)];
  s.shadowX = static_cast<int32_t>(rng() % 7) - 3;
  s.shadowY = static_cast<int32_t>(rng() % 7) - 3;
  s.outline = rng() % 2;
  s.smoothing = rng() % 6 == 0;
  s.halfWidth = rng() % 4 ? 14 : 9;
  s.lineAdvance = rng() % 5 ? 24 : -30;
  s.glyphWidth = static_cast<int32_t>(rng() % 30);
}

struct Screen {
  std::vector<uint16_t> px;
  int32_t w, h;
  Screen(int32_t width, int32_t height, uint32_t seed) : px(static_cast<size_t>(width) * height), w(width), h(height) {
    std::mt19937 rng(seed);
    for (auto& p : px) p = static_cast<uint16_t>(rng());
  }
};

TEST(TextPicture, EveryDrawMatchesDrawingTheTextDirectly) {
  ASSERT_TRUE(InitFont(StrokeFont(), 24, 14, 24));
  const FontSettings start = gFontSettings;
  std::mt19937 rng(21);
  TextPicture picture;
  for (int t = 0; t < 150; ++t) {
    gFontSettings = start;
    RandomSettings(rng);
    const int32_t w = 30 + static_cast<int32_t>(rng() % 300), h = 30 + static_cast<int32_t>(rng() % 120);
    const int32_t x = static_cast<int32_t>(rng() % (w + 20)) - 10, y = static_cast<int32_t>(rng() % (h + 20)) - 10;
    const std::string text = RandomText(rng);
    // The same draw three times (prepared, then copied twice onto other
    // pictures), then with one thing changed.
    for (int round = 0; round < 4; ++round) {
      int32_t dx = x, dy = y;
      std::string dtext = text;
      if (round == 3) {
        switch (rng() % 4) {
          case 0: dx += 1; break;
          case 1: dy -= 2; break;
          case 2: dtext += "A"; break;
          default: gFontSettings.shadowColour ^= 2; break;
        }
      }
      Screen direct(w, h, 100 + round), cached(w, h, 100 + round);
      const FontSettings before = gFontSettings;
      DrawString(direct.px.data(), w, dx, dy, dtext.c_str(), h);
      const int32_t glyphWidthDirect = gFontSettings.glyphWidth;
      gFontSettings = before;
      picture.Draw(cached.px.data(), w, dx, dy, dtext.c_str(), h);
      ASSERT_EQ(gFontSettings.glyphWidth, glyphWidthDirect) << "trial " << t << " round " << round;
      if (direct.px != cached.px) {
        for (size_t i = 0; i < direct.px.size(); ++i)
          if (direct.px[i] != cached.px[i]) {
            ADD_FAILURE() << "at " << i % w << "," << i / w << " direct " << direct.px[i] << " cached " << cached.px[i]
                          << " w " << w << " h " << h << " x " << dx << " y " << dy << " sh " << gFontSettings.shadowX
                          << "," << gFontSettings.shadowY << " out " << int(gFontSettings.outline) << " smooth "
                          << int(gFontSettings.smoothing) << " cols " << gFontSettings.textColour << ","
                          << gFontSettings.backColour << "," << gFontSettings.shadowColour << " la "
                          << gFontSettings.lineAdvance;
            break;
          }
      }
      ASSERT_TRUE(direct.px == cached.px) << "trial " << t << " round " << round << " text '" << dtext << "'";
    }
  }
  FreeFont();
}

// The prepared runs against the plain masked copy of the text's picture
// (DrawString onto a blank image, then every written pixel over the image):
// glyphs whose rows hold runs of every length from 1 to 24, long runs of a
// filled background across glyphs, and cells clipped at every edge. With the
// outline a cell needs one pixel of room on each side, the right and bottom
// ends strictly inside; a glyph that does not fit is not drawn at all.
TEST(TextPicture, RunsCopyWhatTheMaskedCopyOfThePictureCopies) {
  fx::FontBuilder font;
  for (int g = 0; g < font.GlyphCount(); ++g)
    font.SetFromFunction(g, [g](int col, int row) { return (col * 7 + row * 3 + g) % 5 == 0 || row == g % 24; });
  // Row r of the full-width glyph A4 40 is a run of r + 1 pixels from the
  // left; the single-byte 'R' alternates runs of 1, 2, 3 and 4 pixels.
  font.SetFromFunction(fx::Big5FontGlyph(0xA4, 0x40), [](int col, int row) { return col <= row; });
  font.SetArt('R', {"#.##.###.####", ".#.##.###.####", "##.#.###", "#"});
  ASSERT_TRUE(InitFont(font.Take(), 24, 14, 24));
  const FontSettings start = gFontSettings;

  enum Style { kLog, kBody, kShadow, kBackground };
  struct Case {
    const char* name;
    std::string text;
    int32_t w, h, x, y;
    Style style;
    bool drawn;  // whether any pixel is written
  };
  const std::string ramp = "\xA4\x40";
  const std::string mixed = "\xA4\x40R\xA5\xA1" "AbR\xA3\xA1 z\xB0\x7E";
  const Case cases[] = {
      {"log line", mixed + mixed + mixed, 736, 576, 58, 503, kLog, true},
      {"runs of 1 to 24, body only", ramp + "RR" + ramp, 120, 40, 3, 4, kBody, true},
      {"runs of 1 to 24 with a shadow up and left", ramp + "R" + ramp, 120, 40, 5, 6, kShadow, true},
      {"background across glyphs", mixed, 300, 40, 2, 3, kBackground, true},
      {"outline at the left edge", ramp, 60, 40, 0, 5, kLog, false},
      {"outline one pixel in from the left", ramp, 60, 40, 1, 5, kLog, true},
      {"outline at the top edge", ramp, 60, 40, 5, 0, kLog, false},
      {"outline one pixel down from the top", ramp, 60, 40, 5, 1, kLog, true},
      {"outline touching the last row", ramp, 60, 40, 5, 15, kLog, false},
      {"outline one row above the last", ramp, 60, 40, 5, 14, kLog, true},
      {"outline touching the last column", ramp, 40, 40, 15, 5, kLog, false},
      {"outline one column before the last", ramp, 40, 40, 14, 5, kLog, true},
      {"a line cut at the right", mixed + mixed, 150, 40, 10, 8, kLog, true},
      {"lines going up past the top", "R\n\xA4\x40\r\nAR\n" + ramp, 200, 90, 4, 30, kShadow, true},
      {"an image one outlined cell wide", ramp, 27, 27, 1, 1, kLog, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gFontSettings = start;
    switch (c.style) {
      case kLog: SetLogFontStyle(); break;
      case kBody: gFontSettings.shadowColour = 0; break;
      case kShadow: gFontSettings.shadowX = -2; gFontSettings.shadowY = -3; gFontSettings.lineAdvance = -26; break;
      case kBackground: gFontSettings.backColour = 0x0421; gFontSettings.shadowColour = 0; break;
    }
    const FontSettings style = gFontSettings;
    std::vector<uint16_t> canvas(static_cast<size_t>(c.w) * c.h, 0);
    DrawString(canvas.data(), c.w, c.x, c.y, c.text.c_str(), c.h);
    const Screen background(c.w, c.h, 7);
    std::vector<uint16_t> expected = background.px;
    for (size_t i = 0; i < canvas.size(); ++i)
      if (canvas[i] != 0) expected[i] = canvas[i];
    EXPECT_EQ(c.drawn, expected != background.px);
    TextPicture picture;
    for (int draw = 0; draw < 3; ++draw) {  // prepared, then copied from the runs
      gFontSettings = style;
      Screen image(c.w, c.h, 7);
      picture.Draw(image.px.data(), c.w, c.x, c.y, c.text.c_str(), c.h);
      ASSERT_TRUE(image.px == expected) << "draw " << draw;
    }
  }
  FreeFont();
}

TEST(TextPicture, AReloadedFontIsDrawnAfresh) {
  fx::FontBuilder a, b;
  a.SetSolid('A');
  b.SetArt('A', {"#"});
  ASSERT_TRUE(InitFont(a.Take(), 24, 14, 24));
  SetLogFontStyle();
  TextPicture picture;
  Screen first(100, 40, 1), second(100, 40, 1);
  picture.Draw(first.px.data(), 100, 10, 8, "A", 40);
  ASSERT_TRUE(InitFont(b.Take(), 24, 14, 24));
  SetLogFontStyle();
  picture.Draw(second.px.data(), 100, 10, 8, "A", 40);
  EXPECT_EQ(first.px[100 * 20 + 20], 0x7FFF);   // inside the solid glyph
  EXPECT_NE(second.px[100 * 20 + 20], 0x7FFF);  // the one-dot glyph leaves it
  EXPECT_EQ(second.px[100 * 8 + 10], 0x7FFF);
  FreeFont();
}

TEST(TextPicture, LogLinesDrawAsTheirText) {
  ASSERT_TRUE(InitFont(StrokeFont(), 24, 14, 24));
  ClearLog();
  clImage a, b;
  ASSERT_TRUE(a.Create(736, 576, 2));
  ASSERT_TRUE(b.Create(736, 576, 2));
  std::mt19937 rng(5);
  for (int frame = 0; frame < 12; ++frame) {
    if (frame % 3 == 0) AddLogLine(RandomText(rng).c_str(), -1);
    if (frame % 4 == 1) AddLogLine(RandomText(rng).c_str(), static_cast<int>(rng() % 20));
    for (int32_t i = 0; i < 736 * 576; ++i) a.GetPixels()[i] = b.GetPixels()[i] = static_cast<uint16_t>(i * 7);
    SetLogFontStyle();
    for (int k = 0; k < kLogLines; ++k) {
      const int32_t y = 576 - (k + 1) * 24 - 48 - 1;
      DrawText(&a, 58, y, gLogLines[k].data());
      DrawLogLine(&b, k, 58, y);
    }
    ASSERT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), 736 * 576 * 2)) << "frame " << frame;
  }
  ClearLog();
  FreeFont();
}

}  // namespace
