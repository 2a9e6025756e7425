// The goal window: the victory and defeat texts an event set, the event
// waiting until the window has closed, the window's frames, the line
// spacing put back, and how a key and a click close it.
#include "commands/battle_window_support.h"
#include "dialogue/message.h"
#include "engine/font.h"

namespace {

using bwt::BattleWindows;

class GoalView : public BattleWindows {
 protected:
  void SetUp() override {
    BattleWindows::SetUp();
    Place({"a 0 0"}, {bt::Unit('a', 1)});
    NoUnitEvents();
  }
  // Event 9 of the map's file runs the script's lines.
  void RunEvent(const std::string& lines) {
    w.Put("Scene", "Eve01.dat", fx::AssembleEvents("event 1\nend\nevent 9\n" + lines + "end\n"));
    gSceEve.ReadEve(1, mapFile);
    ASSERT_TRUE(gSceEve.Creat(9, &gScene, 0, -1, -1));
  }
};

TEST_F(GoalView, AnEventsTextsShowAndItsNextLineRunsAfterTheClose) {
  const std::string text = "守住城門 EN\n全軍覆沒 EN\n";
  ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes(text.begin(), text.end())));
  RunEvent(" wintext 0\n goal\n losetext 1\n");
  ASSERT_LE(w.h.RunUntil([] { return Current() == &gGoalView; }, 10), 10);
  EXPECT_EQ(gGoalView.GetPrevious(), &gSceEve);
  EXPECT_STREQ(gScene.GetWinText(), "守住城門");
  // The event waits while the window is up.
  w.h.RunFrames(6);
  EXPECT_STREQ(gScene.GetLoseText(), "");
  EXPECT_EQ(Current(), &gGoalView);
  w.h.Press(65);
  ASSERT_LE(w.h.RunUntil([] { return Current() != &gGoalView; }, 10), 4);
  EXPECT_EQ(Current(), &gSceEve);
  ASSERT_LE(w.h.RunUntil([] { return Current() == &gScene; }, 10), 10);
  EXPECT_STREQ(gScene.GetLoseText(), "全軍覆沒");
  EXPECT_EQ(GetLogLine(0), "");
}

// Window frames 176-179 at (48, 48); from opening frame 2 the texts with a
// line spacing of 36, the spacing before put back afterwards.
TEST_F(GoalView, OpensOverFourFramesAndPutsTheSpacingBack) {
  gScene.SetWinText("甲");
  gFontSettings.lineAdvance = 17;
  gGoalView.Open();
  for (int32_t k = 0; k < 4; ++k) {
    w.h.RunFrames(1);
    EXPECT_EQ(bwt::WindowAt(48 + 8, 48 + 8), 176 + k) << k;
    EXPECT_EQ(gFontSettings.lineAdvance, 17) << k;
  }
  bool drawn = false;
  for (const auto& e : w.h.DrawList()) drawn = drawn || (e.object == &gGoalView && e.depth == 10000000);
  EXPECT_TRUE(drawn);
}

struct CloseCase {
  const char* name;
  int how;  // 0 key, 1 left click, 2 right click
  std::vector<int32_t> sounds;
};
class GoalViewClose : public GoalView, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(GoalViewClose, KeysCloseSilentlyAndClicksWithASound) {
  gGoalView.Open();
  w.h.RunFrames(4);
  cmt::Sounds().clear();
  if (GetParam().how == 0) {
    w.h.Press(65);
  } else if (GetParam().how == 1) {
    w.h.Click(300, 300);
  } else {
    w.h.RClick(300, 300);
  }
  EXPECT_FALSE(gGoalView.IsOpen());
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);
  EXPECT_EQ(w.h.RunUntil([] { return Current() == &gScene; }, 10), 4);
  EXPECT_EQ(cmt::Sounds(), GetParam().sounds);
}

INSTANTIATE_TEST_SUITE_P(GoalView, GoalViewClose,
                         ::testing::Values(CloseCase{"Key", 0, {}}, CloseCase{"LeftClick", 1, {14}},
                                           CloseCase{"RightClick", 2, {14}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
