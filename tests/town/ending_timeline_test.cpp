// The ending's timeline: captions fading in, figures leaving, the two jumps,
// the variants by flag and by town, and the hand-back to the town.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/flagmap.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "ending_test_support.h"

namespace {

using et::EndingTest;
using Texts = std::vector<std::string>;
using Figures = std::vector<int>;

constexpr int kBlack = 0, kDim = 14761, kFull = 30546;
const Figures kOpening{3, 7, 11, 43, 19, 23, 39};

TEST_F(EndingTest, OpensWithTrackOneTheFirstPictureAndNoText) {
  ASSERT_TRUE(OpenIn(1));
  EXPECT_EQ(GetMusicTrack(), 1);
  EXPECT_EQ(gEnding.GetLineCount(), 63);
  EXPECT_EQ(gEnding.GetBackground(), 0);
  EXPECT_EQ(CurrentFigures(), kOpening);
  EXPECT_EQ(CurrentTexts(), (Texts{"", "", ""}));
  EXPECT_EQ(gEnding.GetTextColour(), kBlack);
  EXPECT_TRUE(h_->Log().front().empty());
}

// (counter whose event runs -> texts, colour, figures, next counter), flags
// clear, town 1, the events before each run in order.
struct StepCase {
  int at;
  Texts texts;
  int colour;
  Figures figures;
  int next;
};

TEST_F(EndingTest, StepsOfTheTimeline) {
  const std::vector<StepCase> cases = {
      {127, {"", "L37", ""}, kDim, kOpening, 128},
      {129, {"", "L37", ""}, kFull, kOpening, 130},
      {250, {"L38", "L39", "L40"}, kBlack, kOpening, 251},
      {500, {"L38", "L39", "L40"}, kFull, {-1, 7, 11, 43, 19, 23, 39}, 501},
      {504, {"L38", "L39", "L40"}, kDim, {3, 7, 11, 43, 19, 23, 39}, 505},
      {508, {"", "", ""}, kDim, {-1, 7, 11, 43, 19, 23, 39}, 509},
      {1200, {"", "L22", "L41"}, kBlack, {-1, 7, 11, 43, -1, 23, 39}, 1201},
      {1600, {"L23", "L24", "L25"}, kFull, {-1, 7, 11, 43, -1, -1, 39}, 1601},
      {1604, {"L23", "L24", "L25"}, kDim, {-1, 7, 11, 43, -1, 23, 39}, 1605},
      {1608, {"", "", ""}, kDim, {-1, 7, 11, 43, -1, -1, 39}, 1759},
      {1900, {"", "L26", ""}, kBlack, {-1, 7, 11, 43, -1, -1, 39}, 1901},
      {4200, {"", "", ""}, kDim, {27, 31, 35, -1, -1, -1, -1}, 4301},
      {4450, {"", "L42", ""}, kBlack, {27, 31, 35, -1, -1, -1, -1}, 4451},
  };
  ASSERT_TRUE(OpenIn(1));
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.at);
    ASSERT_TRUE(RunStepAt(c.at));
    EXPECT_EQ(CurrentTexts(), c.texts);
    EXPECT_EQ(gEnding.GetTextColour(), c.colour);
    EXPECT_EQ(CurrentFigures(), c.figures);
    EXPECT_EQ(gEnding.GetCounter(), c.next);
  }
}

TEST_F(EndingTest, TheFirstCaptionLeavesTheColour) {
  ASSERT_TRUE(OpenIn(1));
  ASSERT_TRUE(StepTo(125));
  gEnding.SetTextColour(12345);
  gEnding.Update();
  EXPECT_EQ(CurrentTexts(), (Texts{"", "L37", ""}));
  EXPECT_EQ(gEnding.GetTextColour(), 12345);
  // A later caption blacks it out.
  ASSERT_TRUE(StepTo(250));
  gEnding.SetTextColour(12345);
  gEnding.Update();
  EXPECT_EQ(gEnding.GetTextColour(), kBlack);
}

TEST_F(EndingTest, TheLastStepHandsBackAfter6001Updates) {
  ASSERT_TRUE(OpenIn(1));
  int updates = 0;
  while (gEngine.GetProcess() == &gEnding && updates < 7000) {
    gEnding.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 6001);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  // The picture set by the last step, never drawn.
  EXPECT_EQ(gEnding.GetBackground(), 2);
  EXPECT_EQ(CurrentFigures(), (Figures{27, -1, -1, -1, -1, -1, -1}));
  EXPECT_FALSE(gEnding.HasPicture());
  EXPECT_EQ(gEnding.GetLineCount(), 0);
  EXPECT_EQ(gShowCursor, 1);
  // The town's next line: its message.
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gMessage; }, 5));
  EXPECT_EQ(GetMusicTrack(), 1);
}

TEST_F(EndingTest, CursorHiddenWhilePlayingAndTheFramesDrawn) {
  ASSERT_TRUE(OpenIn(1));
  h_->RunFrames(1);
  EXPECT_EQ(gShowCursor, 0);
  const int step = static_cast<int>((static_cast<unsigned>(gFrameCount) / 3) % 4);
  EXPECT_EQ(gScreen.GetPixel(48 + 5, 48 + 5), fx::EndingFrameColour(0));
  for (const int base : kOpening) {
    SCOPED_TRACE(base);
    EXPECT_EQ(gScreen.GetPixel(48 + fx::EndingSetX(base) + 8, 48 + fx::kEndingSetY + 8),
              fx::EndingFrameColour(base + step));
  }
  // Figure 4's other set (15-18) is not drawn.
  for (int f = 15; f <= 18; ++f)
    EXPECT_NE(gScreen.GetPixel(48 + fx::EndingSetX(15) + 8, 48 + fx::kEndingSetY + 8), fx::EndingFrameColour(f));
  // Keys and clicks do nothing.
  const int counter = gEnding.GetCounter();
  h_->Press(0x1B);
  h_->Click(100, 100);
  h_->RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &gEnding);
  EXPECT_EQ(gEnding.GetCounter(), counter + 1);
  // The new picture at 4200 is drawn from the next frame on.
  ASSERT_TRUE(StepTo(4200));
  h_->RunFrames(1);
  EXPECT_EQ(gScreen.GetPixel(48 + 5, 48 + 5), fx::EndingFrameColour(1));
}

// Variants: (flag "皇帝", flag "男女旗標", town, counter whose event runs -> texts).
struct VariantCase {
  bool emperor, gender;
  int town;
  int at;
  Texts texts;
};

TEST_F(EndingTest, CaptionVariantsByFlagAndTown) {
  const std::vector<VariantCase> cases = {
      {false, false, 1, 725, {"L31", "L32", "L33"}},   {true, false, 1, 725, {"L34", "L35", "L36"}},
      {false, false, 1, 5250, {"L50", "L51", "L52"}},  {true, false, 1, 5250, {"L53", "L54", "L55"}},
      {false, false, 1, 2400, {"", "L18", ""}},        {false, true, 1, 2400, {"", "L14", ""}},
      {false, false, 1, 2550, {"L19", "L20", "L21"}},  {false, true, 1, 2550, {"L15", "L16", "L17"}},
      {false, false, 1, 3050, {"L01", "L02", "L03"}},  {false, false, 33, 3050, {"L04", "L05", "L06"}},
      {false, false, 1, 3600, {"L08", "L09", "L10"}},  {false, false, 33, 3600, {"L11", "L12", "L13"}},
      {false, false, 1, 4600, {"L43", "L44", "L45"}},  {false, false, 33, 4600, {"L46", "L47", "L48"}},
      {false, false, 1, 5800, {"L57", "L58", "L59"}},  {false, false, 33, 5800, {"L60", "L61", "L62"}},
      // Town 33 changes none of the flag captions, the flags none of the town's.
      {false, false, 33, 725, {"L31", "L32", "L33"}},  {true, true, 1, 3050, {"L01", "L02", "L03"}},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " town " + std::to_string(c.town) + (c.emperor ? " emperor" : "") +
                 (c.gender ? " gender" : ""));
    Restart();
    ASSERT_TRUE(OpenIn(c.town));
    // The flags are read when their step runs, not when the ending opens.
    gFlagMap.SetFlag("皇帝", c.emperor);
    gFlagMap.SetFlag("男女旗標", c.gender);
    ASSERT_TRUE(RunStepAt(c.at));
    EXPECT_EQ(CurrentTexts(), c.texts);
    EXPECT_TRUE(h_->Log().front().empty());
  }
}

TEST_F(EndingTest, FigureFourFollowsTheGenderFlag) {
  // Set when the ending opens: frames 15-18 from the start and in its exit.
  gFlagMap.SetFlag("男女旗標", true);
  ASSERT_TRUE(OpenIn(1));
  EXPECT_EQ(gEnding.GetFigure(4), 15);
  ASSERT_TRUE(RunStepAt(2804));
  EXPECT_EQ(gEnding.GetFigure(4), 15);
  // Cleared meanwhile: the exit reads the flag when it runs.
  Restart();
  gFlagMap.SetFlag("男女旗標", true);
  ASSERT_TRUE(OpenIn(1));
  gFlagMap.SetFlag("男女旗標", false);
  ASSERT_TRUE(RunStepAt(2800));
  EXPECT_EQ(gEnding.GetFigure(4), -1);
  ASSERT_TRUE(RunStepAt(2804));
  EXPECT_EQ(gEnding.GetFigure(4), 43);
  ASSERT_TRUE(RunStepAt(2808));
  EXPECT_EQ(gEnding.GetFigure(4), -1);
}

class EndingWithoutFlags : public EndingTest {
 protected:
  void ChangeTables(fx::TableFiles&) override {}
};

TEST_F(EndingWithoutFlags, AnUndefinedFlagLogsWhenItsStepRuns) {
  ASSERT_TRUE(OpenIn(1));
  // Opening reads "男女旗標".
  EXPECT_TRUE(h_->LogContains("試圖讀取沒定義的BITMAP: 男女旗標"));
  ClearLog();
  ASSERT_TRUE(StepTo(725));
  EXPECT_TRUE(h_->Log().front().empty());
  gEnding.Update();
  EXPECT_TRUE(h_->LogContains("試圖讀取沒定義的BITMAP: 皇帝"));
  EXPECT_EQ(CurrentTexts(), (Texts{"L31", "L32", "L33"}));
}

}  // namespace
