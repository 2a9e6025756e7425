// The frame timer: when ticks post frames, frames owed with frame skipping,
// the end of a second, and the tick period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

struct TimerCase {
  const char* name;
  uint8_t frameSkip;
  // One letter per tick: 'T' tick only (the posted frame stays pending),
  // 'P' tick, then run whatever frame message is queued.
  std::string ticks;
  std::vector<int> postTicks;  // ticks (1-based) that posted a frame
  int owedAtEnd;
  int skippedDraws;  // frames that ran without a draw pass
};

class TimerScenario : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerScenario, PostsAndOwesAsExpected) {
  const TimerCase& c = GetParam();
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  gFrameSkip = c.frameSkip;
  std::vector<std::string> journal;
  qt::RecordingProcess screen("S", &journal);
  qt::RecordingProcess drawable("D", &journal);
  screen.onEnterDrawList = [&] { gEngine.AddDraw(&drawable, 0); };
  gEngine.SetProcess(&screen);

  std::vector<int> posts;
  for (size_t i = 0; i < c.ticks.size(); ++i) {
    const int before = h.Window().framePosts;
    h.Timer().Fire(1);
    if (h.Window().framePosts != before) posts.push_back(static_cast<int>(i) + 1);
    if (c.ticks[i] == 'P') h.Pump();
  }
  EXPECT_EQ(posts, c.postTicks);
  EXPECT_EQ(gFrameTimer.framesOwed.load(), c.owedAtEnd);
  int updates = 0, draws = 0;
  for (const std::string& j : journal) {
    updates += j == "S.Update";
    draws += j == "D.Draw";
  }
  EXPECT_EQ(updates - draws, c.skippedDraws);
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

INSTANTIATE_TEST_SUITE_P(
    FrameTimer, TimerScenario,
    ::testing::Values(
        // The first tick posts; the first period is three ticks, then one frame every four.
        TimerCase{"FirstTickPosts", 0, "P", {1}, 0, 0},
        TimerCase{"PromptFramesSkipOff", 0, Repeat('P', 12), {1, 4, 8, 12}, 0, 0},
        TimerCase{"PromptFramesSkipOn", 1, Repeat('P', 12), {1, 4, 8, 12}, 0, 0},
        // A frame still pending when a period ends: the next one waits for the
        // first tick after it, and nothing is owed without skipping.
        TimerCase{"LateFrameSkipOff", 0, "TTTTPPPP", {1, 6, 8}, 0, 0},
        TimerCase{"LateFrameSkipOnOwes", 1, "TTTT", {1}, 1, 0},
        // Two periods end while pending: two owed. The late frame pays one back
        // (no draw pass), the owed one is posted at once on the next tick and
        // pays the other, then normal posting resumes in the same period.
        TimerCase{"OwedFramesPostedOnNextTicks", 1, "TTTTTTTTPPP", {1, 10, 11}, 0, 2},
        // Owed frames are forgotten when the second (100 ticks at 25 fps) ends.
        TimerCase{"OwedBeforeSecondEnd", 1, Repeat('T', 99), {1}, 24, 0},
        TimerCase{"SecondEndClearsOwed", 1, Repeat('T', 100), {1}, 0, 0}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

// The realistic case: the period ends while the frame is still running (the
// ticks arrive during its PostUpdate). The frame after it skips its draw pass.
TEST(FrameTimer, FrameOutlastingItsPeriodMakesTheNextFrameSkipItsDraw) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  gFrameSkip = 1;
  std::vector<std::string> journal;
  qt::RecordingProcess screen("S", &journal);
  qt::RecordingProcess drawable("D", &journal);
  screen.onEnterDrawList = [&] { gEngine.AddDraw(&drawable, 0); };
  int frames = 0;
  screen.onPostUpdate = [&] {
    if (++frames == 1) h.Timer().Fire(3);  // ticks 2, 3, 4 while frame 1 runs
  };
  gEngine.SetProcess(&screen);

  h.Timer().Fire(1);  // tick 1 posts frame 1
  h.Pump();
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 1);
  EXPECT_EQ(h.Window().framePosts, 1);
  h.Timer().Fire(1);  // tick 5: owed, nothing pending -> posted at once
  EXPECT_EQ(h.Window().framePosts, 2);
  journal.clear();
  h.Pump();
  EXPECT_EQ(journal, (std::vector<std::string>{"S.Update", "S.EnterDrawList", "S.PostUpdate"}));
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 0);
}

TEST(FrameTimer, OwedCountNeverDropsBelowZero) {
  gFrameTimer.Reset();
  EXPECT_FALSE(TakeOwedFrame());
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 0);
  gFrameTimer.framesOwed = 2;
  EXPECT_TRUE(TakeOwedFrame());
  EXPECT_TRUE(TakeOwedFrame());
  EXPECT_FALSE(TakeOwedFrame());
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 0);
}

struct RateCase {
  int32_t fps;
  int32_t storedFps;
  int32_t tickPeriod;
};

class FrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRate, ClampedStoredAndTimerDelayIsTheTickPeriod) {
  const RateCase& c = GetParam();
  qt::Harness h;
  h.Timer().minResolution = 2;  // the delay does not depend on the resolution
  gSettings.framesPerSecond = c.fps;
  StartFrameTimer();
  EXPECT_EQ(gSettings.framesPerSecond, c.storedFps);
  EXPECT_EQ(gFrameTimer.tickPeriod.load(), c.tickPeriod);
  EXPECT_TRUE(h.Timer().IsRunning());
  EXPECT_EQ(h.Timer().GetDelay(), c.tickPeriod);
  EXPECT_NE(gFrameTimer.timerId.load(), 0u);
  StopFrameTimer();
  EXPECT_FALSE(h.Timer().IsRunning());
  EXPECT_EQ(gFrameTimer.timerId.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FrameTimer, FrameRate,
                         ::testing::Values(RateCase{25, 25, 10}, RateCase{0, 1, 250}, RateCase{-7, 1, 250},
                                           RateCase{1, 1, 250}, RateCase{30, 30, 8}, RateCase{100, 100, 2},
                                           RateCase{250, 250, 1}, RateCase{251, 250, 1},
                                           RateCase{100000, 250, 1}));

TEST(FrameTimer, SecondLengthFollowsTheTickPeriod) {
  // At 100 frames per second the tick period is 2 ms and a second is 500 ticks.
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  gSettings.framesPerSecond = 100;
  StopFrameTimer();
  gFrameTimer.Reset();
  StartFrameTimer();
  gFrameSkip = 1;
  h.Timer().Fire(499);  // frame 1 stays pending: every period end owes one
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 124);
  h.Timer().Fire(1);
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 0);
  EXPECT_EQ(gFrameTimer.tickCount.load(), 0);
}

}  // namespace

// A frame message the queue refuses never runs, so it must not hold the
// pending flag: the next tick of the next period posts again.
TEST(FrameTimer, RefusedFrameMessageDoesNotStopTheFrames) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  h.Window().failPostFrame = true;
  h.Timer().Fire(1);  // first tick: tries to post, refused
  EXPECT_EQ(h.Window().framePosts, 0);
  EXPECT_EQ(gFrameTimer.framePending.load(), 0);
  h.Window().failPostFrame = false;
  h.Timer().Fire(2);  // ticks 2 and 3 are in the same period: nothing
  EXPECT_EQ(h.Window().framePosts, 0);
  h.Timer().Fire(1);  // tick 4 ends the period and posts
  EXPECT_EQ(h.Window().framePosts, 1);
  EXPECT_EQ(gFrameTimer.framePending.load(), 1);
}
