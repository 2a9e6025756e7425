/*
 * Checks coloured rectangles that are filled from four corner colours or from given pixels, the
 * pool that ages and queues them, and a queued rectangle copy. A record describes a box, Create
 * turns it into an image, and Draw applies it to a 64 x 64 destination whose pixels are then
 * compared. The pool tests run a frame as Update, EnterDrawList and PostUpdate and look at the
 * engine's draw list. Pool and draw list are global, so the fixture empties both before and after
 * a test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/blitrequest.h"
#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/image.h"

namespace {

// Pixels hold five bits per channel: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4. The
// top bit is not part of the colour.
constexpr uint16_t kRed = 0x7C00, kBlue = 0x001F, kWhite = 0x7FFF;

class ColorBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildMixTables());
    dst.Create(64, 64, 2);
    gColorBoxPool.Reset();
    gEngine.ClearDraw();
  }
  // The records point at dst, which dies with the fixture, so the global pool must let go of its
  // boxes before then.
  void TearDown() override {
    gColorBoxPool.Reset();
    gEngine.ClearDraw();
  }
  ColorBoxRecord Box(int x, int y, int w, int h, uint16_t colour, int mode = 0) {
    ColorBoxRecord r;
    r.dst = &dst;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.corners = {colour, colour, colour, colour};
    r.drawMode = mode;
    return r;
  }
  uint16_t At(int x, int y) const { return dst.GetPixels()[y * dst.GetWidth() + x]; }
  // A pattern where every pixel differs: blue = x % 32, green = y % 32.
  void Pattern() {
    for (int y = 0; y < dst.GetHeight(); ++y)
      for (int x = 0; x < dst.GetWidth(); ++x) dst.GetPixels()[y * 64 + x] = Pat(x, y);
  }
  // Both parts wrap after 32 pixels, so Pat(36, 4) equals Pat(4, 4). Positions that a test must
  // tell apart need different remainders.
  static uint16_t Pat(int x, int y) { return static_cast<uint16_t>((x % 32) | ((y % 32) << 5)); }
  // One frame of a pool user; returns whether the box was drawn.
  int Frame() {
    gEngine.ClearDraw();
    gColorBoxPool.Update();
    gColorBoxPool.EnterDrawList();
    const int drawn = gEngine.GetDrawCount();
    gColorBoxPool.PostUpdate();
    return drawn;
  }
  clImage dst;
};

TEST_F(ColorBoxTest, CreateNeedsADestinationAndTwoByTwo) {
  const struct {
    bool dst;
    int w, h;
    bool ok;
  } cases[] = {{true, 2, 2, true}, {true, 1, 5, false}, {true, 5, 1, false}, {false, 4, 4, false}, {true, 0, 0, false}};
  for (const auto& c : cases) {
    ColorBoxRecord r = Box(0, 0, c.w, c.h, kBlue);
    if (!c.dst) r.dst = nullptr;
    clColorBox box;
    EXPECT_EQ(box.Create(r), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(box.IsCreated(), c.ok);
    gColorBoxPool.Reset();
    EXPECT_EQ(gColorBoxPool.Add(r), c.ok ? 0 : -1);
  }
}

TEST_F(ColorBoxTest, EqualCornersFillOneColourWithTheTopBitCleared) {
  clColorBox box;
  ASSERT_TRUE(box.Create(Box(2, 3, 4, 5, 0x8000 | kBlue)));
  EXPECT_EQ(box.GetImage().GetPixel(3, 4), kBlue);
  box.Draw();
  EXPECT_EQ(At(2, 3), kBlue);
  EXPECT_EQ(At(5, 7), kBlue);
  EXPECT_EQ(At(6, 7), 0);
  EXPECT_EQ(At(5, 8), 0);
  EXPECT_EQ(At(1, 3), 0);
}

TEST_F(ColorBoxTest, GradientRunsDownTheLeftAndRightEdges) {
  ColorBoxRecord r = Box(0, 0, 8, 5, 0);
  r.corners = {kRed, kBlue, kRed, kBlue};  // top-left, bottom-left, top-right, bottom-right
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  // Red falls 31 -> 0 and blue rises 0 -> 31 over 4 steps, truncated:
  // row r: red 31 - r * 31 / 4, blue r * 31 / 4.
  const uint16_t rows[] = {0x7C00, (24 << 10) | 7, (16 << 10) | 15, (8 << 10) | 23, 0x001F};
  // For row 2 the step is 2 * 31 / 4 = 15 in integers, giving blue 15 and red 31 - 15 = 16. Left
  // and right corners match, so both edge columns carry the same values.
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(box.GetImage().GetPixel(0, y), rows[y]) << y;
    EXPECT_EQ(box.GetImage().GetPixel(7, y), rows[y]) << y;
  }
}

TEST_F(ColorBoxTest, GradientRunsAcrossFromTheLeftToTheRightColour) {
  ColorBoxRecord r = Box(0, 0, 4, 2, 0);
  r.corners = {kRed, kRed, kBlue, kBlue};
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  EXPECT_EQ(box.GetImage().GetPixel(0, 0), kRed);
  EXPECT_EQ(box.GetImage().GetPixel(3, 0), kBlue);
  EXPECT_EQ(box.GetImage().GetPixel(0, 1), kRed);
  EXPECT_EQ(box.GetImage().GetPixel(3, 1), kBlue);
}

TEST_F(ColorBoxTest, GivenPixelsAreCopiedIn) {
  std::vector<uint16_t> px = {1, 2, 3, 4, 5, 6};
  ColorBoxRecord r = Box(10, 10, 3, 2, 0);
  r.corners = {1, 2, 3, 4};
  r.pixels = px.data();
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  box.Draw();
  EXPECT_EQ(At(10, 10), 1);
  EXPECT_EQ(At(12, 10), 3);
  EXPECT_EQ(At(10, 11), 4);
  EXPECT_EQ(At(12, 11), 6);
}

TEST_F(ColorBoxTest, GivenPixelsShowInModeZeroWhateverTheCorners) {
  // Corners left at their defaults (all 0) must not turn the box into a
  // black fill.
  std::vector<uint16_t> px = {kRed, kBlue, kWhite, 0x0421};
  dst.Clear(0x4210);
  ColorBoxRecord r = Box(10, 10, 2, 2, 0);
  r.pixels = px.data();
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  box.Draw();
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(11, 10), kBlue);
  EXPECT_EQ(At(10, 11), kWhite);
  EXPECT_EQ(At(11, 11), 0x0421);
  EXPECT_EQ(At(12, 11), 0x4210);
}

struct ModeCase {
  const char* name;
  int mode;
  int p0, p1;
  uint16_t boxColour, under;
  uint16_t inside;
};

// Expected values by channel: level 8 of white over black gives 31 * 8 / 16 = 15. The 16 + 16
// blend adds both at full weight, 2 + 4 = 6, and stops at 31. XOR takes the parameter as its mask
// and ignores the box colour: 0x4210 ^ 0x7FFF = 0x3DEF. Grey turns a red of 31 into 31 / 3 = 10 in
// each channel.
TEST_F(ColorBoxTest, DrawModesOverAPlainDestination) {
  const ModeCase cases[] = {
      {"0 fill", 0, 0, 0, kBlue, 0x4210, kBlue},
      {"1 translucent level 8", 1, 8, 0, kWhite, 0x0000, 0x3DEF},
      {"1 translucent level 16 keeps the destination", 1, 16, 0, kWhite, 0x1084, 0x1084},
      {"2 weighted blend 16 + 16", 2, 16, 16, 0x0842, 0x1084, 0x18C6},
      {"2 weighted blend clamps", 2, 16, 16, kWhite, kWhite, kWhite},
      {"3 XOR", 3, 0x7FFF, 0, kBlue, 0x4210, 0x3DEF},
      {"4 grey", 4, 0, -1, kBlue, kRed, 0x294A},
      {"7 draws nothing", 7, 0, 0, kBlue, 0x4210, 0x4210},
      {"-1 draws nothing", -1, 0, 0, kBlue, 0x4210, 0x4210},
  };
  for (const ModeCase& c : cases) {
    dst.Clear(c.under);
    ColorBoxRecord r = Box(4, 4, 4, 4, c.boxColour, c.mode);
    r.params = {c.p0, c.p1, 0, 0, 0};
    clColorBox box;
    ASSERT_TRUE(box.Create(r)) << c.name;
    box.Draw();
    EXPECT_EQ(At(4, 4), c.inside) << c.name;
    EXPECT_EQ(At(7, 7), c.inside) << c.name;
    EXPECT_EQ(At(8, 7), c.under) << c.name;
    EXPECT_EQ(At(3, 4), c.under) << c.name;
  }
}

TEST_F(ColorBoxTest, MosaicModeBlocksWhatLiesBeneath) {
  Pattern();
  ColorBoxRecord r = Box(4, 4, 4, 4, kBlue, 5);
  // The parameters are the block size. For x = 3 the source column is 4 + 3 / 2 * 2 + 1 = 7, as
  // the integer division finds the start of the block.
  r.params = {2, 2, 0, 0, 0};
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  box.Draw();
  // Each 2 x 2 block takes its pixel at (+1, +1).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(4 + x, 4 + y), Pat(4 + x / 2 * 2 + 1, 4 + y / 2 * 2 + 1)) << x << "," << y;
  EXPECT_EQ(At(8, 4), Pat(8, 4));
}

TEST_F(ColorBoxTest, ScaleModeStretchesWhatLiesBeneathOntoTheViewCorner) {
  Pattern();
  ColorBoxRecord r = Box(2, 2, 4, 4, kBlue, 6);
  // The first pair is the size taken, the second the size drawn. At x = 3 the source column is 2 +
  // 3 / 2 = 3.
  r.params = {2, 2, 4, 4, 0};  // the box's top-left 2 x 2 doubled at (48, 48)
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  box.Draw();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(48 + x, 48 + y), Pat(2 + x / 2, 2 + y / 2)) << x << "," << y;
  EXPECT_EQ(At(52, 48), Pat(52, 48));
}

TEST_F(ColorBoxTest, CameraMovesTheBox) {
  int32_t camX = 3, camY = -2;
  ColorBoxRecord r = Box(10, 10, 2, 2, kBlue);
  // The camera is subtracted from the position: 10 - 3 = 7 across and 10 - (-2) = 12 down. The
  // record holds pointers, so both variables must outlive their use by the box.
  r.cameraX = &camX;
  r.cameraY = &camY;
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  box.Draw();
  EXPECT_EQ(At(7, 12), kBlue);
  EXPECT_EQ(At(10, 10), 0);
}

TEST_F(ColorBoxTest, BoxLivesLifetimePlusOneFrames) {
  const struct {
    int lifetime, frames;
  } cases[] = {{0, 1}, {1, 2}, {5, 6}, {-1, 0}, {-30, 0}};
  for (const auto& c : cases) {
    gColorBoxPool.Reset();
    ColorBoxRecord r = Box(0, 0, 4, 4, kBlue);
    r.lifetime = c.lifetime;
    ASSERT_EQ(gColorBoxPool.Add(r), 0);
    int drawn = 0;
    // Twenty frames outlast the longest case. Lifetime 5 is queued in 6 frames; a negative one is
    // gone without being queued, though Add still accepts it.
    for (int i = 0; i < 20; ++i) drawn += Frame();
    EXPECT_EQ(drawn, c.frames) << c.lifetime;
    EXPECT_FALSE(gColorBoxPool.GetBox(0)->IsCreated()) << c.lifetime;
  }
}

TEST_F(ColorBoxTest, HideLastsUntilTheNextPostUpdate) {
  ColorBoxRecord r = Box(0, 0, 4, 4, kBlue);
  r.lifetime = 100;
  r.depth = 42;
  ASSERT_EQ(gColorBoxPool.Add(r), 0);
  clColorBox* box = gColorBoxPool.GetBox(0);
  box->Hide();
  gEngine.ClearDraw();
  gColorBoxPool.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  // PostUpdate takes the hidden state back, so the second EnterDrawList queues the box. The
  // lifetime of 100 keeps the box from expiring meanwhile.
  gColorBoxPool.PostUpdate();
  gColorBoxPool.EnterDrawList();
  ASSERT_EQ(gEngine.GetDrawCount(), 1);
  EXPECT_EQ(gEngine.GetDrawDepth(0), 42);
}

TEST_F(ColorBoxTest, PoolUsesEightBoxes) {
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gColorBoxPool.Add(Box(0, 0, 2, 2, kBlue)), i);
  EXPECT_EQ(gColorBoxPool.Add(Box(0, 0, 2, 2, kBlue)), -1);
  EXPECT_NE(gColorBoxPool.GetBox(7), nullptr);
  EXPECT_EQ(gColorBoxPool.GetBox(8), nullptr);
  EXPECT_EQ(gColorBoxPool.GetBox(-1), nullptr);
  // With all eight slots taken, this leaves number 3 as the one free slot, and Add reuses it.
  gColorBoxPool.GetBox(3)->Release();
  EXPECT_EQ(gColorBoxPool.Add(Box(0, 0, 2, 2, kBlue)), 3);
}

TEST_F(ColorBoxTest, SetParamChangesTheLevelOfLaterDraws) {
  dst.Clear(0);
  ColorBoxRecord r = Box(0, 0, 2, 2, kWhite, 1);
  r.params = {16, 0, 0, 0, 0};
  clColorBox box;
  ASSERT_TRUE(box.Create(r));
  box.Draw();
  EXPECT_EQ(At(0, 0), 0);
  // Level 16 kept the black beneath; level 0 shows the box colour in full. No second Create is
  // needed, since a draw goes by the current parameters. Valid indexes are 0 to 4, and others must
  // change nothing.
  box.SetParam(0, 0);
  box.SetParam(5, 99);  // no such parameter
  box.Draw();
  EXPECT_EQ(At(0, 0), kWhite);
}

TEST_F(ColorBoxTest, BlitRequestCopiesTheRectangleAtItsDepth) {
  clImage copy;
  copy.Create(64, 64, 2);
  Pattern();
  gBlitRequest.Reset();
  gBlitRequest.Queue(&dst, 4, 5, nullptr, 0, 0, 3, 2, 7);
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  // The first image is the source, the second the target; without a target nothing was queued
  // above. The 3 x 2 rectangle at (4, 5) covers x 4 to 6 and y 5 to 6 and lands at the same place.
  gBlitRequest.Queue(&dst, 4, 5, &copy, 0, 0, 3, 2, 7);
  ASSERT_EQ(gEngine.GetDrawCount(), 1);
  EXPECT_EQ(gEngine.GetDrawDepth(0), 7);
  gEngine.GetDrawObject(0)->Draw();
  EXPECT_EQ(copy.GetPixel(4, 5), Pat(4, 5));
  EXPECT_EQ(copy.GetPixel(6, 6), Pat(6, 6));
  EXPECT_EQ(copy.GetPixel(7, 6), 0);
  EXPECT_EQ(copy.GetPixel(4, 7), 0);
}

}  // namespace
