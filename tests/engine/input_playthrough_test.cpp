// Keys and the right button through the running engine: the window's key
// events feed the key state, the frame hands the repeated key to the current
// screen, and the start takes the direction delay from the scroll speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

TEST(InputPlaythrough, DirectionDelayComesFromTheScrollSpeed) {
  const int expected[] = {0, 0, 1, 2, 4};  // speeds 0-4
  for (int speed = 0; speed < 5; ++speed) {
    qt::Harness h;
    gCursorSpeed = speed;
    h.Start();
    EXPECT_EQ(gKeyInput.GetDirectionDelay(), expected[speed]) << "speed " << speed;
  }
}

TEST(InputPlaythrough, HeldArrowSteersAfterTheDefaultDelay) {
  qt::Harness h;
  h.Start();  // default speed 3: two quiet polls after a new key
  h.KeyDown(38);
  const int polls[] = {1, 0, 0, 1, 1};
  for (int p : polls) EXPECT_EQ(gKeyInput.GetDirection(), p);
  h.KeyDown(16);  // Shift: a new key, so the delay starts again
  const int shifted[] = {21, 0, 0, 21};
  for (int p : shifted) EXPECT_EQ(gKeyInput.GetDirection(), p);
  h.KeyUp(38);
  EXPECT_EQ(gKeyInput.GetDirection(), 0);
}

TEST(InputPlaythrough, HeldKeyReachesTheScreenAgainOnTheSeventhFrame) {
  qt::Harness h;
  h.Start();
  std::vector<std::string> journal;
  qt::RecordingProcess screen("s", &journal);
  std::vector<int> read;
  screen.onUpdate = [&read] {
    for (int k = gKeyInput.GetKey(); k != 255; k = gKeyInput.GetKey()) read.push_back(k);
  };
  gEngine.SetProcess(&screen);
  h.KeyDown(65);
  // Frame 1 first sees the held key (and hands the unread A over once more);
  // frames 2-6 count down; frame 7 puts A into the ring again.
  h.RunFrames(6);
  EXPECT_EQ(read, std::vector<int>({65}));
  h.RunFrames(1);
  EXPECT_EQ(read, std::vector<int>({65, 65}));
  int keyDowns = 0;
  for (const std::string& call : journal) keyDowns += call == "s.OnKeyDown(65)";
  EXPECT_EQ(keyDowns, 3);  // the key message, frame 1 and frame 7
  h.KeyUp(65);
  h.RunFrames(10);
  EXPECT_EQ(read.size(), 2u);
  gEngine.SetProcess(nullptr);
}

TEST(InputPlaythrough, RightButtonFlagFollowsTheMouse) {
  qt::Harness h;
  h.Start();
  h.RButtonDown(10, 10);
  EXPECT_TRUE(gKeyInput.IsRButtonDown());
  h.RButtonUp(10, 10);
  EXPECT_FALSE(gKeyInput.IsRButtonDown());
}

}  // namespace
