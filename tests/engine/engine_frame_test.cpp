// One engine frame: the order of the screen's calls, screen switching inside
// a frame, the draw list's order and its 512-entry limit, the counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/scene.h"
#include "engine/app.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

using Journal = std::vector<std::string>;

// The item is registered second but has the lower depth, so it draws first; PostUpdate follows the
// whole draw pass.
TEST(EngineFrame, CallsTheCurrentScreenInOrder) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  qt::RecordingProcess item("Item", &j);
  a.onEnterDrawList = [&] {
    gEngine.AddDraw(&a, 10);
    gEngine.AddDraw(&item, 5);
  };
  gEngine.SetProcess(&a);
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"A.Update", "A.EnterDrawList", "Item.Draw", "A.Draw", "A.PostUpdate"}));
}

// The current screen is looked up again for each step of the frame. A therefore gets no further
// call after its Update, and B joins at EnterDrawList without an Update of its own until the next
// frame.
TEST(EngineFrame, ScreenSwitchingInUpdateHandsOverWithinTheFrame) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  qt::RecordingProcess b("B", &j);
  a.onUpdate = [&] { gEngine.SetProcess(&b); };
  a.onEnterDrawList = [&] { gEngine.AddDraw(&a, 0); };
  b.onEnterDrawList = [&] { gEngine.AddDraw(&b, 0); };
  gEngine.SetProcess(&a);
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"A.Update", "B.EnterDrawList", "B.Draw", "B.PostUpdate"}));
  j.clear();
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"B.Update", "B.EnterDrawList", "B.Draw", "B.PostUpdate"}));
}

TEST(EngineFrame, ScreenSwitchingInEnterDrawListGivesPostUpdateToTheNewScreen) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  qt::RecordingProcess b("B", &j);
  // A switches without registering anything and B's EnterDrawList is not called in this frame, so
  // the journal holds no Draw at all.
  a.onEnterDrawList = [&] { gEngine.SetProcess(&b); };
  gEngine.SetProcess(&a);
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"A.Update", "A.EnterDrawList", "B.PostUpdate"}));
}

TEST(EngineFrame, WithoutAScreenTheFrameStillRunsAndPresents) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  ASSERT_EQ(gEngine.GetProcess(), nullptr);  // the tables are missing: no title screen
  h.RunFrames(3);
  EXPECT_EQ(gFrameCount, 3);
  EXPECT_EQ(h.Display().presentCount, 3);
}

// Each frame raises the scene's rating by one and takes one value from the random sequence, even
// with no screen set. Code that relies on a seeded sequence must count that value in.
TEST(EngineFrame, CountersAndTheDroppedRandomValue) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  const int32_t rating = gScene.GetRating();
  SeedRandom(1);
  h.RunFrames(4);
  EXPECT_EQ(gFrameCount, 4);
  EXPECT_EQ(gScene.GetRating(), rating + 4);
  EXPECT_EQ(RandomDrawCount(), 4u);
  // The fifth value of the sequence is the next one drawn.
  SeedRandom(1);
  // Skips four values by hand to learn the fifth; four frames from the same seed must leave the
  // generator at that same place.
  for (int i = 0; i < 4; ++i) Random();
  const int32_t fifth = Random();
  SeedRandom(1);
  h.RunFrames(4);
  EXPECT_EQ(Random(), fifth);
}

TEST(EngineFrame, FrameWithOwedFramesRunsLogicButSkipsTheDrawPass) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  a.onEnterDrawList = [&] { gEngine.AddDraw(&a, 0); };
  gEngine.SetProcess(&a);
  // One owed frame with skipping on costs one draw pass: the frame calls the screen's logic as
  // usual, lowers framesOwed from 1 to 0, and the following frame draws again.
  gFrameSkip = 1;
  gFrameTimer.framesOwed = 1;
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"A.Update", "A.EnterDrawList", "A.PostUpdate"}));
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 0);
  j.clear();
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"A.Update", "A.EnterDrawList", "A.Draw", "A.PostUpdate"}));
  // Owed frames are only paid back with skipping on.
  gFrameSkip = 0;
  gFrameTimer.framesOwed = 1;
  j.clear();
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"A.Update", "A.EnterDrawList", "A.Draw", "A.PostUpdate"}));
  // With skipping off the debt is neither used nor reduced, so it still reads 1 after a fully
  // drawn frame.
  EXPECT_EQ(gFrameTimer.framesOwed.load(), 1);
}

// The quit request is handled inside a frame: the window is destroyed, the timer stopped and the
// pointer shown again, yet the screen still gets its calls and the picture is presented once more.
// Screens must therefore cope with running after the window is gone.
TEST(EngineFrame, QuitRequestDestroysTheWindowAndTheFrameGoesOn) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  gEngine.SetProcess(&a);
  h.RunFrames(1);
  EXPECT_EQ(h.Window().destroyCount, 0);
  gEngine.SetQuitRequest(1);
  j.clear();
  const int presents = h.Display().presentCount;
  h.RunFrames(1);
  EXPECT_EQ(h.Window().destroyCount, 1);
  EXPECT_FALSE(h.Window().IsCreated());
  EXPECT_FALSE(h.Timer().IsRunning());
  EXPECT_TRUE(h.Window().pointerVisible);
  EXPECT_TRUE(h.Window().quitPosted);
  EXPECT_EQ(h.Window().quitCode, 0);
  EXPECT_EQ(j, (Journal{"A.Update", "A.EnterDrawList", "A.PostUpdate"}));
  EXPECT_EQ(h.Display().presentCount, presents + 1);
}

// Draw list -------------------------------------------------------------------

TEST(DrawList, AscendingDepthWithRegistrationOrderForEqualDepths) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  // The screen gets no journal, so the list compared below holds just the draws of the six items.
  qt::RecordingProcess screen("S", nullptr);
  qt::RecordingProcess p0("a0", &j), p1("b-5", &j), p2("c0", &j), p3("d3", &j), p4("e-5", &j), p5("f-2147483648", &j);
  screen.onEnterDrawList = [&] {
    gEngine.AddDraw(&p0, 0);
    gEngine.AddDraw(&p1, -5);
    gEngine.AddDraw(&p2, 0);
    gEngine.AddDraw(&p3, 3);
    gEngine.AddDraw(&p4, -5);
    // The lowest possible depth catches a sort that compares by subtraction: 0 - INT32_MIN
    // overflows and would put this entry in the wrong place.
    gEngine.AddDraw(&p5, INT32_MIN);
  };
  gEngine.SetProcess(&screen);
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"f-2147483648.Draw", "b-5.Draw", "e-5.Draw", "a0.Draw", "c0.Draw", "d3.Draw"}));
  // The list keeps its entries after the frame has ended; it is emptied when the next one starts.
  EXPECT_EQ(gEngine.GetDrawCount(), 6);
}

TEST(DrawList, EntryAddedDuringThePassIsDrawnLastWithoutSorting) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess screen("S", nullptr);
  qt::RecordingProcess first("first", &j), late("late", &j), last("last", &j);
  // Depth -100 would come first in a sorted list. Sorting is over once drawing starts, so the
  // entry stays at the end, but the running pass still reaches it in the same frame.
  first.onDraw = [&] { gEngine.AddDraw(&late, -100); };
  screen.onEnterDrawList = [&] {
    gEngine.AddDraw(&first, 1);
    gEngine.AddDraw(&last, 2);
  };
  gEngine.SetProcess(&screen);
  h.RunFrames(1);
  EXPECT_EQ(j, (Journal{"first.Draw", "last.Draw", "late.Draw"}));
}

// One row of the limit test: how many entries are offered, how many must be taken, and whether the
// log must hold the message afterwards.
struct LimitCase {
  int registrations;
  int accepted;
  bool logged;
};

class DrawListLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DrawListLimit, RefusesPast512AndLogsOnLineZero) {
  const LimitCase& c = GetParam();
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  AddLogLine("older line", -1);
  int draws = 0, accepted = 0;
  std::vector<bool> results;
  qt::RecordingProcess screen("S", nullptr);
  qt::RecordingProcess item("I", nullptr);
  qt::RecordingProcess refused("R", nullptr);
  item.onDraw = [&] { ++draws; };
  bool refusedDrawn = false;
  refused.onDraw = [&] { refusedDrawn = true; };
  screen.onEnterDrawList = [&] {
    for (int i = 0; i < c.registrations; ++i) {
      // Registrations from index 512 on use a separate object, so drawing a refused entry would
      // show up by itself and not just as a wrong count.
      const bool ok = gEngine.AddDraw(i < 512 ? &item : &refused, 0);
      accepted += ok;
      // Keeps the results from index 510 on; with 513 registrations these are the last two
      // accepted and the first refused.
      if (i >= 510) results.push_back(ok);
    }
  };
  gEngine.SetProcess(&screen);
  h.RunFrames(1);
  EXPECT_EQ(accepted, c.accepted);
  EXPECT_EQ(draws, c.accepted);
  EXPECT_FALSE(refusedDrawn);
  if (c.logged) {
    EXPECT_EQ(GetLogLine(0), "無法註冊顯示圖檔");
  } else {
    EXPECT_EQ(GetLogLine(0), "older line");
  }
  if (c.registrations == 513) {
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
  }
}

// The message already appears with 512 registrations, where every one is accepted: filling the
// last place is enough to log it, without any refusal.
INSTANTIATE_TEST_SUITE_P(DrawList, DrawListLimit,
                         ::testing::Values(LimitCase{511, 511, false}, LimitCase{512, 512, true},
                                           LimitCase{513, 512, true}, LimitCase{600, 512, true}));

TEST(DrawList, IsEmptiedAtTheStartOfEveryFrame) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  qt::RecordingProcess screen("S", nullptr);
  int frame = 0;
  screen.onEnterDrawList = [&] {
    // Registers in the first frame only, so entries found after the second frame could only be
    // left over from the first.
    if (++frame == 1)
      for (int i = 0; i < 3; ++i) gEngine.AddDraw(&screen, i);
  };
  gEngine.SetProcess(&screen);
  h.RunFrames(1);
  EXPECT_EQ(h.DrawList().size(), 3u);
  h.RunFrames(1);
  EXPECT_TRUE(h.DrawList().empty());
}

// A second Init returns false and must not touch the display, which the unchanged number of
// recorded calls shows.
TEST(Engine, InitRunsOnce) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  const size_t calls = h.Display().calls.size();
  EXPECT_FALSE(gEngine.Init(&h.Window()));
  EXPECT_EQ(h.Display().calls.size(), calls);
}

}  // namespace
