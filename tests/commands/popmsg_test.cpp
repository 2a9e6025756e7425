// The popup: its own copies of the lines, the box opening over four frames,
// closing on a key or a click, and the screen it covers coming back.
#include <cstring>

#include "commands/command_test_support.h"

namespace {

using cmt::CommandWorld;

class PopMsg : public CommandWorld {
 protected:
  void SetUp() override {
    CommandWorld::SetUp();
    Place({"0 0 0", "0 a 0"}, {bt::Unit('a', 1)});
  }
};

TEST_F(PopMsg, KeepsItsOwnCopiesOfTheLines) {
  char first[32], second[32];
  std::strcpy(first, "得到:12G");
  std::strcpy(second, "再見");
  gPopMsg.Show(first, second);
  std::strcpy(first, "xx");
  std::strcpy(second, "yy");
  EXPECT_EQ(std::string(gPopMsg.GetFirst()), "得到:12G");
  EXPECT_EQ(std::string(gPopMsg.GetSecond()), "再見");
  EXPECT_EQ(gPopMsg.GetPrevious(), &gScene);
  EXPECT_EQ(Current(), &gPopMsg);
}

TEST_F(PopMsg, ALineLongerThanTheCopyIsCut) {
  const std::string longLine(300, 'a');
  gPopMsg.Show(longLine.c_str(), nullptr);
  EXPECT_EQ(std::string(gPopMsg.GetFirst()), std::string(clPopMsg::kLineBytes - 1, 'a'));
  EXPECT_EQ(std::string(gPopMsg.GetSecond()), "");
}

struct PopMsgCloseCase {
  const char* name;
  int how;  // 0 key, 1 left click, 2 right click
};
class PopMsgClose : public PopMsg, public ::testing::WithParamInterface<PopMsgCloseCase> {};

TEST_P(PopMsgClose, OpensOverFourFramesAndClosesBackToTheCoveredScreen) {
  gPopMsg.Show("得到:藥", "");
  // Box frames 228, 229, 230, 231, then it stays open.
  for (int32_t k = 0; k < 4; ++k) {
    w.h.RunFrames(1);
    EXPECT_EQ(gScreen.GetPixel(48, 48), cmt::WindowColour(228 + k)) << k;
  }
  w.h.RunFrames(3);
  EXPECT_EQ(gPopMsg.GetOpeningFrame(), 3);
  EXPECT_EQ(Current(), &gPopMsg);
  cmt::Sounds().clear();
  if (GetParam().how == 0) {
    w.h.Press(65);
  } else if (GetParam().how == 1) {
    w.h.Click(300, 300);
  } else {
    w.h.RClick(300, 300);
  }
  EXPECT_FALSE(gPopMsg.IsOpen());
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);
  // Closing: 3, 2, 1, 0, then the frame at 0 hands back.
  w.h.RunFrames(3);
  EXPECT_EQ(Current(), &gPopMsg);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &gScene);
  EXPECT_TRUE(cmt::Sounds().empty());
}

INSTANTIATE_TEST_SUITE_P(PopMsg, PopMsgClose,
                         ::testing::Values(PopMsgCloseCase{"Key", 0}, PopMsgCloseCase{"LeftClick", 1}, PopMsgCloseCase{"RightClick", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
