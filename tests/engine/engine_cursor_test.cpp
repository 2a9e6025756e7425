// The mouse cursor of the draw pass and DrawNumber, with real sprite banks.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/settings.h"
#include "fixtures/sf2_builder.h"
#include "harness.h"

namespace {

// A bank whose frame k shows a solid 48x48 tile of colour colours[k].
Bytes SolidFrames(const std::vector<uint16_t>& colours) {
  fx::Sf2Bank bank;
  for (uint16_t c : colours) {
    const int32_t tile = bank.AddSolidTile(c);
    const int32_t sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(tile)});
    bank.AddSpriteFrame(sprite);
  }
  return fx::BuildSf2(bank);
}

TEST(MouseCursor, DrawnAtTheMousePlus48AndSteppedEveryFrameEvenWhenHidden) {
  qt::HarnessOptions o;
  o.writeData = false;
  qt::Harness h(o);
  qt::DataSetOptions d;
  d.omit = {"Mouse.sf2"};
  // Frame 0 red, frame 1 blue, frame 2 green.
  qt::WriteStartupData(h.DataDir(), d, {{"Data", "Mouse.sf2", SolidFrames({0x7C00, 0x001F, 0x03E0})}});
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(gEngine.GetMouseBank().HasFile());
  h.MouseMove(100, 50);

  h.RunFrames(1);  // draws frame 0, then steps to frame 1
  EXPECT_EQ(gScreen.GetPixel(148, 98), 0x7C00);
  EXPECT_EQ(gScreen.GetPixel(148 + 47, 98 + 47), 0x7C00);
  EXPECT_EQ(gScreen.GetPixel(147, 98), 0);
  ASSERT_NE(h.LastPresented(), nullptr);
  EXPECT_EQ(h.LastPresented()->At(100, 50), 0x7C00);  // the view shows it at the mouse

  gShowCursor = 0;
  h.RunFrames(1);  // hidden: frame 1 not drawn, but stepped to frame 2
  EXPECT_EQ(gScreen.GetPixel(148, 98), 0x7C00);
  gShowCursor = 1;
  h.RunFrames(1);  // frame 2
  EXPECT_EQ(gScreen.GetPixel(148, 98), 0x03E0);
  h.RunFrames(1);  // loops back to frame 0
  EXPECT_EQ(gScreen.GetPixel(148, 98), 0x7C00);
}

TEST(DrawNumber, DrawsDigitFramesOfTheFirstBattleBankAndSkipsBlanks) {
  qt::Harness h;
  ASSERT_TRUE(gScreen.Create(736, 576, 2));
  // Frame k is a solid tile of colour k + 1.
  std::vector<uint16_t> colours;
  for (uint16_t k = 0; k < 12; ++k) colours.push_back(static_cast<uint16_t>(k + 1));
  ASSERT_TRUE(gWbar[0].Attach(std::make_shared<const Bytes>(SolidFrames(colours)), false));

  // " 305" with the digits from frame 2 on: '3' -> frame 5, '0' -> 2, '5' -> 7.
  DrawNumber(&gScreen, 100, 200, 305, 2, 50, "%4d", 0, EffectParams{});
  EXPECT_EQ(gScreen.GetPixel(100, 200), 0);  // the blank only advances
  EXPECT_EQ(gScreen.GetPixel(149, 200), 0);
  EXPECT_EQ(gScreen.GetPixel(150, 200), 6);
  EXPECT_EQ(gScreen.GetPixel(200, 200), 3);
  EXPECT_EQ(gScreen.GetPixel(250, 200), 8);
  EXPECT_EQ(gScreen.GetPixel(250 + 47, 200 + 47), 8);

  // At most 19 characters are drawn.
  gScreen.Clear(0);
  DrawNumber(&gScreen, 10, 100, 7, 0, 10, "%025d", 0, EffectParams{});
  // Nineteen '0's (frame 0, colour 1) at x = 10, 20, ..., 190; the last
  // tile ends at 237 and the '7' of the full text is never drawn.
  EXPECT_EQ(gScreen.GetPixel(237, 100), 1);
  EXPECT_EQ(gScreen.GetPixel(238, 100), 0);
}

}  // namespace
