// Presentation: the inner view of the work image reaches the display,
// converted to RGB565 when the display asks for it, at the lock's pitch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

// A pixel to paint, given in view coordinates; Painter adds the margin of the work image.
struct Dot {
  int32_t x, y;  // view position
  uint16_t colour;
};

// A screen that paints dots into the view part of the work image each frame.
struct Painter {
  std::vector<Dot> dots;
  qt::RecordingProcess process{"P", nullptr};
  // Both callbacks capture this, so a copied Painter would go on registering and painting the
  // original. Keep it in one place while the engine uses it.
  Painter() {
    process.onEnterDrawList = [this] { gEngine.AddDraw(&process, 0); };
    process.onDraw = [this] {
      // The view starts one tile in from the top left of the work image: with 48-pixel tiles, dot
      // (5, 7) lands on pixel (53, 55). The dots are read at draw time, so a test may change them
      // between frames.
      for (const Dot& d : dots)
        gScreen.GetPixels()[(d.y + gSettings.tileHeight) * gScreen.GetWidth() + d.x + gSettings.tileWidth] = d.colour;
    };
  }
};

struct ConvCase {
  uint16_t in;
  uint16_t rgb555;
  uint16_t rgb565;
};

class PresentColour : public ::testing::TestWithParam<ConvCase> {};

TEST_P(PresentColour, ReachesTheDisplayInItsFormat) {
  const ConvCase& c = GetParam();
  for (bool rgb565 : {false, true}) {
    qt::HarnessOptions o;
    o.rgb565 = rgb565;
    qt::Harness h(o);
    ASSERT_TRUE(h.Start());
    // The conversion table exists only when the display wants RGB565; otherwise pixels pass
    // through unchanged, including the top bit.
    EXPECT_EQ(gRgb565Table != nullptr, rgb565);
    Painter p;
    p.dots = {{5, 7, c.in}};
    gEngine.SetProcess(&p.process);
    h.RunFrames(1);
    const auto* pic = h.LastPresented();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->At(5, 7), rgb565 ? c.rgb565 : c.rgb555) << "rgb565=" << rgb565;
  }
}

// Red moves up one bit, five-bit green is doubled into six bits, and blue stays. For 0x7FFF that
// is 0xF800 + 0x07C0 + 0x001F = 0xFFDF; for 0x0421 it is 0x0800 + 0x0040 + 0x0001 = 0x0841.
INSTANTIATE_TEST_SUITE_P(
    Present, PresentColour,
    ::testing::Values(ConvCase{0x7C00, 0x7C00, 0xF800},   // pure red
                      ConvCase{0x7FFF, 0x7FFF, 0xFFDF},   // white: the lowest green bit stays 0
                      ConvCase{0x03E0, 0x03E0, 0x07C0},   // pure green 31 -> 62
                      ConvCase{0x001F, 0x001F, 0x001F},   // pure blue
                      ConvCase{0x0421, 0x0421, 0x0841},   // 1,1,1
                      ConvCase{0x0000, 0x0000, 0x0000},
                      ConvCase{0xFC00, 0xFC00, 0xF800}));  // the top bit is not part of the colour

TEST(Present, InnerViewOnlyAndTheWholeViewArrives) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Painter p;
  // The four corners of the 640 x 480 view, each in its own colour, so a copy that is one row or
  // column off loses or swaps at least one.
  p.dots = {{0, 0, 0x1111}, {639, 0, 0x2222}, {0, 479, 0x3333}, {639, 479, 0x4444}};
  gEngine.SetProcess(&p.process);
  // The margin of the work image never reaches the display.
  p.process.onUpdate = [] { gScreen.GetPixels()[0] = 0x7FFF; };
  h.RunFrames(1);
  const auto* pic = h.LastPresented();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->At(0, 0), 0x1111);
  EXPECT_EQ(pic->At(639, 0), 0x2222);
  EXPECT_EQ(pic->At(0, 479), 0x3333);
  EXPECT_EQ(pic->At(639, 479), 0x4444);
  EXPECT_EQ(pic->At(1, 0), 0);
}

TEST(Present, OddPitchInPixelsKeepsRowsApart) {
  qt::HarnessOptions o;
  o.rgb565 = true;
  o.pitchBytes = 1282;  // 641 pixels a row
  qt::Harness h(o);
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(gEngine.GetDisplayPitch(), 641);
  Painter p;
  // The end of one row and the start of the next: index 641 + 639 = 1280, then the padding at
  // 1281, then row 2 at 1282. A copy that assumed 640 pixels a row would put both dots elsewhere.
  p.dots = {{639, 1, 0x7C00}, {0, 2, 0x001F}};
  gEngine.SetProcess(&p.process);
  h.RunFrames(1);
  const auto* pic = h.LastPresented();
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->pitchPixels, 641);
  EXPECT_EQ(pic->pixels[1 * 641 + 639], 0xF800);
  EXPECT_EQ(pic->pixels[2 * 641 + 0], 0x001F);
  EXPECT_EQ(pic->pixels[1 * 641 + 640], 0);  // the padding column is cleared, not drawn
}

TEST(Present, UsesThePitchTheLockReturns) {
  qt::Harness h;
  h.Display().pitchBytes = 1408;    // what each lock hands out (704 pixels)
  h.Display().reportedPitch = 1280;  // what the surface description said
  ASSERT_TRUE(h.Start());
  // The engine's stored pitch comes from the surface description, 1280 / 2 = 640, and differs from
  // what the locks hand out.
  EXPECT_EQ(gEngine.GetDisplayPitch(), 640);
  Painter p;
  p.dots = {{3, 1, 0x1234}};
  gEngine.SetProcess(&p.process);
  h.RunFrames(1);
  const auto* pic = h.LastPresented();
  ASSERT_NE(pic, nullptr);
  // Pixel (3, 1) belongs at index 707 with the lock's 704 pixels a row; the stored pitch would
  // have put it at 643.
  EXPECT_EQ(pic->pixels[1 * 704 + 3], 0x1234);
  EXPECT_EQ(pic->pixels[1 * 640 + 3], 0);
}

TEST(Present, FirstPresentedFrameClearsTheWholeSurfaceOnce) {
  qt::HarnessOptions o;
  o.pitchBytes = 1300;  // 650 pixels: ten pixels of padding per row
  qt::Harness h(o);
  ASSERT_TRUE(h.Start());
  auto& back = h.Display().back;
  // Fills the surface with a marker so that cleared pixels can be told from untouched ones; column
  // 645 lies in the padding, past the 640 of the view.
  std::fill(back.begin(), back.end(), 0x1234);
  h.RunFrames(1);
  ASSERT_NE(h.LastPresented(), nullptr);
  EXPECT_EQ(h.LastPresented()->At(645, 10), 0);
  std::fill(back.begin(), back.end(), 0x1234);
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(645, 10), 0x1234);  // only the view is copied now
  // The view itself is still overwritten in the second frame, with black, since no screen draws
  // anything.
  EXPECT_EQ(h.LastPresented()->At(5, 10), 0);
}

TEST(Present, ViewIsCentredInALargerDisplay) {
  qt::Harness h;
  // Window and settings are prepared by hand instead of through Start, so that the 800 x 600 size
  // is in place before Init reads it.
  h.Window().SetHandler(WndProc);
  h.Window().Create();
  SetDefaults();
  gSettings.displayWidth = 800;
  gSettings.displayHeight = 600;
  gProgramDir = h.DataDir();
  h.Display().pitchBytes = 1600;
  gEngine.Init(&h.Window());
  EXPECT_EQ(h.Display().width, 800);
  Painter p;
  p.dots = {{0, 0, 0x0A0A}};
  gEngine.SetProcess(&p.process);
  h.RunFrames(1);
  const auto* pic = h.LastPresented();
  ASSERT_NE(pic, nullptr);
  // Half of what is left over on each axis: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
  EXPECT_EQ(pic->At(80, 60), 0x0A0A);
  // The mouse position maps into the view the same way.
  h.MouseMove(80, 59);
  // The border is subtracted first and the result clamped: y 59 gives -1 and becomes 0, and
  // further down y 600 gives 540 and becomes 479.
  EXPECT_EQ(GetViewMouseX(), 0);
  EXPECT_EQ(GetViewMouseY(), 0);
  h.MouseMove(100, 600);
  EXPECT_EQ(GetViewMouseX(), 20);
  EXPECT_EQ(GetViewMouseY(), 479);
}

struct LockCase {
  int failures;
  bool presented;
};

class PresentLock : public ::testing::TestWithParam<LockCase> {};

// A frame makes at most 256 attempts. After 255 failures the last attempt succeeds; after 256 the
// frame ends without a picture, and the next frame starts counting afresh.
TEST_P(PresentLock, TriesTheLock256Times) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  h.Display().lockFailures = GetParam().failures;
  h.RunFrames(1);
  EXPECT_EQ(h.Display().presentCount, GetParam().presented ? 1 : 0);
  EXPECT_EQ(h.Display().lockAttempts, GetParam().failures < 256 ? GetParam().failures + 1 : 256);
  // The next frame tries again.
  h.Display().lockFailures = 0;
  h.RunFrames(1);
  EXPECT_EQ(h.Display().presentCount, GetParam().presented ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Present, PresentLock,
                         ::testing::Values(LockCase{0, true}, LockCase{255, true}, LockCase{256, false}));

TEST(Present, SkippedDrawPassPresentsThePreviousPictureAgain) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Painter p;
  p.dots = {{10, 10, 0x0011}};
  gEngine.SetProcess(&p.process);
  h.RunFrames(1);
  p.dots = {{10, 10, 0x0022}};
  // The second frame owes one, so its draw pass is skipped and the new dot is not painted. The
  // picture is presented all the same, with the old dot, and the third frame catches up.
  gFrameSkip = 1;
  gFrameTimer.framesOwed = 1;
  h.RunFrames(1);
  ASSERT_EQ(h.Display().presentCount, 2);
  EXPECT_EQ(h.LastPresented()->At(10, 10), 0x0011);
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(10, 10), 0x0022);
}

struct MouseCase {
  int32_t x, y;
  int32_t viewX, viewY;
};

class ViewMouse : public ::testing::TestWithParam<MouseCase> {};

TEST_P(ViewMouse, ClampedToTheView) {
  const MouseCase& c = GetParam();
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  h.MouseMove(c.x, c.y);
  EXPECT_EQ(gEngine.GetMouseX(), c.x);
  EXPECT_EQ(gEngine.GetMouseY(), c.y);
  EXPECT_EQ(GetViewMouseX(), c.viewX);
  EXPECT_EQ(GetViewMouseY(), c.viewY);
}

INSTANTIATE_TEST_SUITE_P(Engine, ViewMouse,
                         ::testing::Values(MouseCase{700, 100, 639, 100}, MouseCase{320, 240, 320, 240},
                                           MouseCase{-5, -1, 0, 0}, MouseCase{639, 479, 639, 479},
                                           MouseCase{640, 480, 639, 479}));

}  // namespace
