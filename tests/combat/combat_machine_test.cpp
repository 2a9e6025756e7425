// The command machine: list building, the scheduler's control codes, the
// register arithmetic, and frame-by-frame traces of the running commands.
#include <gtest/gtest.h>

#include <climits>

#include "combat/command_table.h"
#include "combat_support.h"
#include "engine/ani.h"
#include "engine/random.h"

namespace {

using ct::SceneLayer;
using ct::SceneWorld;

class CommandList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.started); }
  // The list layer 0 gives for its first frame.
  std::vector<int32_t> ListOf(const std::vector<int32_t>& stream, const std::vector<fx::CaiMacro>& macros = {{}}) {
    EXPECT_TRUE(w.Load({SceneWorld::Stream(stream)}, macros));
    ClearLog();
    int32_t list[clCombat::kListMax];
    const int32_t n = gCombat.BuildCommandList(0, list, clCombat::kListMax);
    return std::vector<int32_t>(list, list + n);
  }
  SceneWorld w;
};

std::vector<int32_t> Repeat(std::vector<int32_t> unit, int n) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

TEST_F(CommandList, ContinuationFramesSkipTheirFirstValue) {
  // Twelve values in frame 0, then values 1-11 of frame 1; its value 0 (99) is never read.
  fx::FrameIdSpec b;
  b.frames = 3;
  b.codes = {{47, 5, 47, 6, 47, 7, 47, 8, 47, 9, 47, 10}, {99, 47, 11, 0, 47, 12}};
  SceneLayer l;
  l.bank = b;
  ASSERT_TRUE(w.Load({l}));
  int32_t list[120];
  const int32_t n = gCombat.BuildCommandList(0, list, 120);
  EXPECT_EQ(std::vector<int32_t>(list, list + n),
            (std::vector<int32_t>{47, 5, 47, 6, 47, 7, 47, 8, 47, 9, 47, 10, 47, 11}));
  // Read once per entry of the frame.
  EXPECT_EQ(gCombat.BuildCommandList(0, list, 120), 0);
}

TEST_F(CommandList, ParametersAreNotInterpreted) {
  // A parameter may be 0 or negative; it never ends the list or calls a macro.
  EXPECT_EQ(ListOf({3, 0, -1, 5, 47, 2}), (std::vector<int32_t>{3, 0, -1, 5, 47, 2}));
}

TEST_F(CommandList, MacrosAndBadValues) {
  const std::vector<fx::CaiMacro> macros = {{{"播放音效", {4}}}, {{"比較參一", {0, 1}}, {"命令結束", {}}}};
  EXPECT_EQ(ListOf({-2, -1}, macros), (std::vector<int32_t>{11, 0, 1, 0, 47, 4}));
  // A missing macro or a code of 110 ends the list; what was gathered stays.
  EXPECT_EQ(ListOf({47, 1, -3, 47, 2}, macros), (std::vector<int32_t>{47, 1}));
  EXPECT_EQ(GetLogLine(0), "Macro代碼超出範圍 -> -3");
  EXPECT_EQ(ListOf({47, 1, 110, 47, 2}), (std::vector<int32_t>{47, 1}));
  EXPECT_EQ(GetLogLine(0), "命令代碼超出範圍 -> 110");
  EXPECT_EQ(ListOf({47, 1, INT_MIN}), (std::vector<int32_t>{47, 1}));
  EXPECT_EQ(GetLogLine(0), "Macro代碼超出範圍 -> -2147483648");
}

TEST_F(CommandList, TheTwoLimitsOf120) {
  // Codes may fill all 120 values.
  EXPECT_EQ(ListOf(Repeat({47, 0}, 60)).size(), 120u);
  EXPECT_EQ(GetLogLine(0), "");
  // A code that finds 120 values held drops the whole list.
  EXPECT_TRUE(ListOf(Repeat({47, 0}, 61)).empty());
  EXPECT_EQ(GetLogLine(0), "命令總數超出長度");
  // A macro that brings the list to 120 drops it too.
  const std::vector<fx::CaiMacro> macros = {fx::CaiMacro(59, fx::CaiCommand{"播放音效", {0}})};
  EXPECT_EQ(ListOf({-1}, macros).size(), 118u);
  EXPECT_TRUE(ListOf({47, 0, -1}, macros).empty());
  EXPECT_EQ(GetLogLine(0), "命令總數超出長度");
  // Codes fill all 120, then a macro comes: its first value has no room, the list is dropped.
  std::vector<int32_t> full = Repeat({47, 0}, 60);
  full.push_back(-1);
  EXPECT_TRUE(ListOf(full, macros).empty());
  EXPECT_EQ(GetLogLine(0), "命令總數超出長度");
}

TEST_F(CommandList, HiddenLayersGiveNothing) {
  SceneLayer l = SceneWorld::Stream({47, 0});
  l.start = "移入";
  ASSERT_TRUE(w.Load({l}));
  int32_t list[120];
  EXPECT_EQ(gCombat.BuildCommandList(0, list, 120), 0);
  EXPECT_EQ(gCombat.BuildCommandList(5, list, 120), 0);
}

class Scheduler : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.started); }
  // Schedules one frame of layer 0 with the given registers; returns what was launched.
  std::string Run(const std::vector<int32_t>& stream, std::vector<std::pair<int, int>> regs,
                  const std::vector<fx::CaiMacro>& macros = {{}}) {
    EXPECT_TRUE(w.Load({SceneWorld::Stream(stream)}, macros));
    for (int r = 0; r < 10; ++r) gCombat.SetParam(r, 0);
    for (auto [r, v] : regs) gCombat.SetParam(r, v);
    gCombat.ScheduleCommands();
    return log.Take();
  }
  SceneWorld w;
  ct::LaunchLog log;
};

TEST_F(Scheduler, ConditionsElseClearAndStop) {
  struct Row {
    const char* name;
    std::vector<int32_t> stream;
    std::vector<std::pair<int, int>> regs;
    std::string launched;
  };
  const std::vector<Row> rows = {
      {"P3 > 5 holds", {13, 2, 5, 47, 1}, {{3, 6}}, "47(1)"},
      {"P3 > 5 fails", {13, 2, 5, 47, 1}, {{3, 5}}, ""},
      {"== != >= < <=", {10, 0, 4, 11, 1, 3, 12, 3, 7, 13, 4, 1, 14, 5, -2, 47, 1}, {{0, 4}, {2, 7}, {4, -2}}, "47(1)"},
      {"an unknown comparison holds", {10, 9, 4, 47, 1}, {}, "47(1)"},
      {"and: both hold", {13, 2, 5, 14, 0, 1, 47, 1}, {{3, 6}, {4, 1}}, "47(1)"},
      {"and: the second fails", {13, 2, 5, 14, 0, 1, 47, 1}, {{3, 6}, {4, 2}}, ""},
      {"ELSE after a false comparison", {13, 2, 5, 47, 1, 25, 47, 2}, {}, "47(2)"},
      {"ELSE after a true comparison", {13, 2, 5, 47, 1, 25, 47, 2}, {{3, 6}}, "47(1)"},
      {"CLEAR runs what follows", {13, 2, 5, 47, 1, 46, 47, 2}, {}, "47(2)"},
      {"parameters are stepped over", {13, 0, 47, 47, 1}, {{3, 47}}, "47(1)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Run(r.stream, r.regs), r.launched);
  }
}

TEST_F(Scheduler, CodeZeroStopsOnlyUnderASetCondition) {
  const std::vector<fx::CaiMacro> macros = {
      {{"播放音效", {1}}, {"命令結束", {}}, {"播放音效", {2}}, {"參常運算", {7, 0, 5}}},
      {{"比較參三", {0, 99}}, {"命令結束", {}}, {"CLEAR", {}}, {"播放音效", {3}}},
  };
  EXPECT_EQ(Run({-1}, {}, macros), "47(1)");
  EXPECT_EQ(gCombat.GetParam(7), 0);  // stopped: no arithmetic either
  EXPECT_EQ(Run({-2}, {}, macros), "47(3)");
}

TEST_F(Scheduler, ArithmeticIgnoresTheCondition) {
  EXPECT_EQ(Run({13, 0, 99, 22, 7, 0, 5, 23, 8, 5, 7, 47, 1}, {{8, 2}}), "");
  EXPECT_EQ(gCombat.GetParam(7), 5);
  EXPECT_EQ(gCombat.GetParam(8), 5);
}

TEST_F(Scheduler, RandomNumbersWithinTheBounds) {
  ScriptRandom({7, 100});
  Run({54, 8, 5, 2, 54, 9, 4, 4}, {});
  EXPECT_EQ(gCombat.GetParam(8), 2 + 7 % 4);
  EXPECT_EQ(gCombat.GetParam(9), 4);
  // Not under a false condition, and not into a register outside 0-9.
  ScriptRandom({1});
  Run({54, 10, 1, 3, 13, 0, 1, 54, 8, 5, 6}, {{8, 9}});
  EXPECT_EQ(gCombat.GetParam(8), 9);
}

TEST(CalcParam, SixOperationsAndTheirRefusals) {
  struct Row {
    const char* name;
    int32_t code;
    std::array<int32_t, 3> p;
    int32_t before;   // P1
    int32_t source;   // P2
    int32_t p0;       // P0
    int32_t after;
  };
  const Row rows[] = {
      {"add", 22, {1, 0, 5}, 10, 0, 0, 15},
      {"subtract", 22, {1, 1, 5}, 10, 0, 0, 5},
      {"multiply", 22, {1, 2, -3}, 10, 0, 0, -30},
      {"divide truncates", 22, {1, 3, 4}, -10, 0, 0, -2},
      {"remainder keeps the dividend's sign", 22, {1, 4, 3}, -10, 0, 0, -1},
      {"assign", 22, {1, 5, 42}, 10, 0, 0, 42},
      {"register operand", 23, {1, 0, 2}, 10, 7, 0, 17},
      {"divide by 0", 22, {1, 3, 0}, 10, 0, 0, 10},
      {"register holding 0", 23, {1, 4, 2}, 10, 0, 0, 10},
      {"P0 never divides", 23, {1, 3, 0}, 10, 0, 5, 10},
      {"P0 adds", 23, {1, 0, 0}, 10, 0, 5, 15},
      {"operand register outside", 23, {1, 5, 10}, 10, 0, 0, 10},
      {"operation outside", 22, {1, 6, 1}, 10, 0, 0, 10},
      {"INT_MIN / -1", 22, {1, 3, -1}, INT_MIN, 0, 0, INT_MIN},
      {"INT_MIN % -1", 22, {1, 4, -1}, INT_MIN, 0, 0, 0},
      {"wraps like 32 bits", 22, {1, 2, 2}, INT_MAX, 0, 0, -2},
  };
  qt::ResetAllForTests();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    gCombat.SetParam(0, r.p0);
    gCombat.SetParam(1, r.before);
    gCombat.SetParam(2, r.source);
    gCombat.CalcParam(r.code, r.p.data());
    EXPECT_EQ(gCombat.GetParam(1), r.after);
  }
  // A target register outside 0-9 does nothing.
  const std::array<int32_t, 3> bad{10, 5, 1};
  gCombat.SetParam(1, 3);
  gCombat.CalcParam(22, bad.data());
  EXPECT_EQ(gCombat.GetParam(1), 3);
  qt::ResetAllForTests();
}

// --- Frame traces through the engine's frames. ---

class Trace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.started); }
  SceneWorld w;
  ct::LaunchLog log;
};

TEST_F(Trace, JumpRunsBeforeTheSchedulerAndItsFrameIsReadAtOnce) {
  // Frame 0 jumps to frame n - 1 = 2 (delay 1); frame 2 plays sound 0.
  SceneLayer l;
  l.bank.frames = 4;
  l.bank.codes = {ct::Codes({2, 3}), ct::Codes({47, 9}), ct::Codes({47, 0})};
  ASSERT_TRUE(w.Play({l}));
  w.h.RunFrames(1);
  EXPECT_EQ(log.Take(), "2(3)");
  EXPECT_EQ(gCombat.GetLayerAni(0)->GetFrame(), 1);  // stepped on as usual
  w.h.RunFrames(1);
  // The jump landed on frame 2 before the scheduler, which read frame 2 in the same frame.
  EXPECT_EQ(log.Take(), "47(0)");
  w.h.RunFrames(1);
  EXPECT_EQ(log.Take(), "");
}

TEST_F(Trace, EndWaitsTheFrameDelay) {
  for (int32_t d : {0, 1, 3}) {
    SCOPED_TRACE(d);
    SceneLayer l;
    l.bank.frames = 2;
    l.bank.delays = {d};
    l.bank.codes = {ct::Codes({1})};
    ASSERT_TRUE(w.Play({l}));
    const int32_t frames = std::max(d, 1);
    w.h.RunFrames(frames - 1);
    EXPECT_EQ(gEngine.GetProcess(), &gCombat);
    w.h.RunFrames(1);
    EXPECT_EQ(gEngine.GetProcess(), &w.back);
    EXPECT_EQ(gCombat.GetLayerCount(), 0);
  }
}

TEST_F(Trace, TheHundredAndFirstCommandIsLost) {
  // 25 slow camera moves per layer, four layers: 100 slots; a fifth layer's move is dropped.
  std::vector<SceneLayer> layers;
  for (int k = 0; k < 4; ++k) layers.push_back(SceneWorld::Stream(Repeat({3, 0, 0, 1000}, 25)));
  layers.push_back(SceneWorld::Stream({3, 5, 5, 1000}));
  ASSERT_TRUE(w.Play(layers));
  w.h.RunFrames(1);
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 100);
  EXPECT_EQ(log.launched.size(), 100u);
  EXPECT_EQ(log.launched.back(), "3(0,0,1000)");
}

TEST_F(Trace, CameraMoves) {
  struct Row {
    int32_t n;
    std::vector<int32_t> xs;
  };
  for (const Row& r : {Row{3, {33, 66, 100, 100}}, Row{-3, {33, 77, 100, 100}}}) {
    SCOPED_TRACE(r.n);
    ASSERT_TRUE(w.Play({SceneWorld::Stream({3, 100, -50, r.n})}));
    gCombat.SetCamera(0, 0);
    for (int32_t x : r.xs) {
      w.h.RunFrames(1);
      EXPECT_EQ(gCombat.GetCameraX(), x);
    }
    EXPECT_EQ(gCombat.GetCameraY(), -50);
    EXPECT_EQ(gCombat.GetActiveSlotCount(), 0);
  }
}

TEST_F(Trace, ShiftsAndTargetMotions) {
  // Shift the camera by (30, -9) over 3 frames; move layer 0 to (10, 20) in 2; shift the own panel by 7.
  ASSERT_TRUE(w.Play({SceneWorld::Stream({4, 30, -9, 3, 5, 10, 20, 0, 2, 6, 7, 0, 101, 1})}));
  gCombat.SetCamera(100, 100);
  w.h.RunFrames(1);
  EXPECT_EQ(gCombat.GetCameraX(), 110);
  EXPECT_EQ(gCombat.GetLayer(0)->GetOffsetX(), 5);
  EXPECT_EQ(gCombat.GetPanel(101)->GetOffsetX(), 7);
  w.h.RunFrames(2);
  EXPECT_EQ(gCombat.GetCameraX(), 130);
  EXPECT_EQ(gCombat.GetCameraY(), 91);
  EXPECT_EQ(gCombat.GetLayer(0)->GetOffsetX(), 10);
  EXPECT_EQ(gCombat.GetLayer(0)->GetOffsetY(), 20);
  // A background piece is not a target of a motion: the command ends at once.
  ASSERT_TRUE(w.Play({SceneWorld::Stream({5, 10, 20, -1, 50})}));
  w.h.RunFrames(1);
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 0);
}

TEST_F(Trace, SoundMinusOneMutesTheLayerForOneFrame) {
  std::vector<int32_t> played;
  static std::vector<int32_t>* sink;
  sink = &played;
  SetFrameSoundPlayer([](int32_t, int32_t, int32_t, const uint8_t*, int32_t) { sink->push_back(gFrameCount); });
  SceneLayer l;
  l.bank.frames = 3;
  l.bank.codes = {ct::Codes({47, -1})};
  l.bank.sounds = {0, 0, 0};
  fx::Sf2Sound s;
  s.pcm = fx::Bytes(64, 128);
  l.bank.bankSounds = {s};
  ASSERT_TRUE(w.Play({l}));
  const int32_t first = gFrameCount + 1;
  w.h.RunFrames(3);
  EXPECT_EQ(played, (std::vector<int32_t>{first + 1, first + 2}));
  SetFrameSoundPlayer(nullptr);
}

TEST_F(Trace, FramesEnteredByCommandsAreReadOnce) {
  // Layer 0 plays hidden layer 1 from frame 0 after the scheduler has run;
  // layer 1's frame 0 (delay 1) adds 1 to P7 and must not be stepped past unread.
  SceneLayer hidden = SceneWorld::Stream({22, 7, 0, 1});
  hidden.start = "移入";
  ASSERT_TRUE(w.Play({SceneWorld::Stream({7, 1, 0}), hidden}));
  gCombat.SetParam(7, 0);
  w.h.RunFrames(6);
  EXPECT_EQ(gCombat.GetParam(7), 1);
}

TEST_F(Trace, AStayLayerOnItsLastFrameDoesNotReadItAgain) {
  SceneLayer l;
  l.bank.frames = 2;
  l.bank.delays = {1, 2};
  l.bank.codes = {ct::Codes({}), ct::Codes({22, 7, 0, 1})};
  ASSERT_TRUE(w.Play({l}));
  gCombat.SetParam(7, 0);
  w.h.RunFrames(12);
  EXPECT_EQ(gCombat.GetParam(7), 1);
  // A looping layer reads its frames again at every pass.
  l.end = "循環";
  ASSERT_TRUE(w.Play({l}));
  gCombat.SetParam(7, 0);
  w.h.RunFrames(12);
  EXPECT_EQ(gCombat.GetParam(7), 4);
}

TEST_F(Trace, NamelessCodesFreeTheirSlotEffectsRunTheirFrames) {
  ASSERT_TRUE(w.Play({SceneWorld::Stream({60, 109, 20, 1, 1, 5, 1, 10, 26, 0, 0, 4, 10})}));
  w.h.RunFrames(1);
  EXPECT_EQ(log.Take(), "60() 109() 20(1,1,5,1,10) 26(0,0,4,10)");
  // The shake and the colour cycle keep their slots: the shake frees its
  // slot at its tenth step, the cycle puts its mode back at an eleventh.
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 2);
  w.h.RunFrames(8);
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 2);
  w.h.RunFrames(1);
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 1);
  w.h.RunFrames(1);
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 0);
}

TEST_F(Trace, PlayCloseAndPriority) {
  SceneLayer target;
  target.start = "移入";
  target.bank.frames = 4;
  target.bank.groups[0] = 3;
  ASSERT_TRUE(w.Play({SceneWorld::Stream({7, 1, 1, 9, 1, 7, 8, -1, 7, 100, 0, 8, 101}), target}));
  w.h.RunFrames(1);
  // Animation 1: the frame one less than group 0's size.
  EXPECT_TRUE(gCombat.GetLayer(1)->IsShown());
  EXPECT_EQ(gCombat.GetLayerAni(1)->GetFrame(), 2);
  EXPECT_EQ(gCombat.GetLayer(1)->GetDepth(), 700);
  EXPECT_FALSE(gCombat.GetPiece(0)->IsVisible());
  EXPECT_TRUE(gCombat.GetPanel(100)->IsShown());
  EXPECT_FALSE(gCombat.GetPanel(101)->IsShown());
}

}  // namespace
