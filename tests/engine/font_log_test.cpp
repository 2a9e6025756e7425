// The message log as the running engine draws it with the font file of its
// data folder: each line at its place, white with an outline in colour 1.
#include <gtest/gtest.h>

#include "engine/font.h"
#include "engine/log.h"
#include "fixtures/font_builder.h"
#include "harness.h"

namespace {

TEST(FontLog, LogLinesAreDrawnWithTheDataFont) {
  fx::FontBuilder font;
  font.SetIdentityAll();
  qt::HarnessOptions options;
  options.writeData = false;
  qt::Harness h(options);
  qt::WriteStartupData(h.DataDir(), {}, {{"Data", "Word.fnt", font.Take()}});
  h.Start();
  ASSERT_TRUE(IsFontReady());
  // A screen left other settings behind; the draw pass puts the log's style back.
  gFontSettings.smoothing = 1;
  gFontSettings.textColour = 0x03E0;
  gFontSettings.backColour = 0x7C00;

  AddLogLine("A\xA4\x40", 5);
  AddLogLine("Z", 19);
  h.RunFrames(1);

  const clImage& screen = h.Screen();
  const uint16_t* px = screen.GetPixels();
  const int pitch = screen.GetWidth();
  // Line k starts at x = 48 + 10 and y = 576 - (k + 1) x 24 - 48 - 1.
  EXPECT_EQ(fx::ReadGlyphIdentity(px, pitch, 58, 383, 0x7FFF), 'A');
  EXPECT_EQ(fx::ReadGlyphIdentity(px, pitch, 58 + 14, 383, 0x7FFF), 256);
  EXPECT_EQ(fx::ReadGlyphIdentity(px, pitch, 58, 47, 0x7FFF), 'Z');
  // The pattern's "#.#": the gap and the pixels above and left are outline.
  EXPECT_EQ(screen.GetPixel(59, 383), 1);
  EXPECT_EQ(screen.GetPixel(58, 382), 1);
  EXPECT_EQ(screen.GetPixel(57, 383), 1);
  EXPECT_EQ(gFontSettings.outline, 1);
  EXPECT_EQ(gFontSettings.smoothing, 0);
  EXPECT_EQ(gFontSettings.backColour, 0);
  EXPECT_EQ(gFontSettings.textColour, 0x7FFF);
  EXPECT_EQ(gFontSettings.shadowColour, 1);
}

}  // namespace
