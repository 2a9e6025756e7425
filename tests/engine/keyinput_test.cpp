#include <gtest/gtest.h>

#include <vector>

#include "engine/keyinput.h"

namespace {

// Virtual-key codes used below, written out so the tests do not lean on the
// class's own names.
constexpr int kShift = 16, kCtrl = 17, kEnd = 35, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDelete = 46;
constexpr int kPad1 = 97, kPad2 = 98, kPad3 = 99, kPad4 = 100, kPad5 = 101, kPad6 = 102, kPad7 = 103,
              kPad8 = 104, kPad9 = 105, kNumLock = 144;
constexpr int kA = 65, kB = 66;

class KeyInputTest : public ::testing::Test {
 protected:
  void SetUp() override { in.Reset(); }
  clKeyInput in;
};

struct MapCase {
  int key;
  int expected;
};

TEST_F(KeyInputTest, GetKeyMapsArrowsPadEndAndDelete) {
  const MapCase cases[] = {
      {kEnd, 32},   {kDelete, 27}, {kUp, 1},     {kPad8, 1},   {kLeft, 2},  {kPad4, 2},
      {kDown, 3},   {kPad2, 3},    {kRight, 4},  {kPad6, 4},   {kPad5, 101}, {13, 13},
      {27, 27},     {32, 32},      {kA, kA},     {kPad7, kPad7}, {kNumLock, kNumLock}, {1, 1},
  };
  for (const MapCase& c : cases) {
    in.Reset();
    in.KeyDown(c.key);
    EXPECT_EQ(in.GetKey(), c.expected) << "key " << c.key;
    EXPECT_EQ(in.GetKey(), 255) << "key " << c.key;
  }
}

TEST_F(KeyInputTest, EmptyRingReadsAs255) {
  EXPECT_EQ(in.GetKey(), 255);
  EXPECT_EQ(in.Repeat(), 255);
}

TEST_F(KeyInputTest, SixteenPressesKeepTheFirstFifteen) {
  for (int i = 0; i < 16; ++i) in.KeyDown(kA + i);  // A..P
  EXPECT_EQ(in.GetQueuedCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(in.GetKey(), kA + i) << i;
  EXPECT_EQ(in.GetKey(), 255);  // P was lost
}

TEST_F(KeyInputTest, SameKeyPressedAgainIsQueuedAgain) {
  // The system's typematic repeat sends the same key down again.
  for (int i = 0; i < 3; ++i) in.KeyDown(kB);
  EXPECT_EQ(in.GetKey(), kB);
  EXPECT_EQ(in.GetKey(), kB);
  EXPECT_EQ(in.GetKey(), kB);
  EXPECT_EQ(in.GetKey(), 255);
}

TEST_F(KeyInputTest, RingWrapsAroundItsSixteenSlots) {
  // 40 keys in groups of 7, each group read back in order.
  int next = 0;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 7; ++i) {
      in.KeyDown(48 + (next + i) % 40);
      in.KeyUp(48 + (next + i) % 40);
    }
    for (int i = 0; i < 7; ++i) EXPECT_EQ(in.GetKey(), 48 + (next + i) % 40);
    EXPECT_EQ(in.GetKey(), 255);
    next += 7;
  }
}

TEST_F(KeyInputTest, HeldKeyRepeatsFromTheSixthFrame) {
  // The screen reads every key the frame it arrives. Frame 0's Repeat first
  // sees the held key; the ring gets it again at frame 6 and every frame after.
  in.KeyDown(kA);
  EXPECT_EQ(in.GetKey(), kA);
  const int expected[] = {255, 255, 255, 255, 255, 255, kA, kA, kA, kA};
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(in.Repeat(), expected[frame]) << "frame " << frame;
    EXPECT_EQ(in.GetKey(), expected[frame]) << "frame " << frame;
  }
}

TEST_F(KeyInputTest, UnreadKeyIsHandedOutEveryFrameWithoutLeaving) {
  in.KeyDown(kA);
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(in.Repeat(), kA) << frame;
  EXPECT_EQ(in.GetQueuedCount(), 1);
}

TEST_F(KeyInputTest, KeyReleasedBeforeTheFrameIsReadButNotRepeated) {
  in.KeyDown(kA);
  in.KeyUp(kA);
  for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(in.Repeat(), kA) << frame;
  EXPECT_EQ(in.GetKey(), kA);
  EXPECT_EQ(in.GetKey(), 255);
  for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(in.Repeat(), 255) << frame;
}

TEST_F(KeyInputTest, ReleasingAnyKeyStopsTheRepeat) {
  in.KeyDown(kA);
  in.KeyDown(kB);  // B is now the held key; A stays down
  in.KeyUp(kA);    // held key becomes 0 although B is still down
  EXPECT_TRUE(in.IsKeyHeld(kB));
  EXPECT_EQ(in.GetKey(), kA);
  EXPECT_EQ(in.GetKey(), kB);
  for (int frame = 0; frame < 12; ++frame) EXPECT_EQ(in.Repeat(), 255) << frame;
}

TEST_F(KeyInputTest, SecondKeyRestartsTheRepeatCountdown) {
  in.KeyDown(kA);
  for (int frame = 0; frame < 4; ++frame) in.Repeat();  // countdown 6,5,4,3
  in.KeyDown(kB);
  EXPECT_EQ(in.GetKey(), kA);
  EXPECT_EQ(in.GetKey(), kB);
  // B is first seen by the next Repeat and comes again six frames later.
  const int expected[] = {255, 255, 255, 255, 255, 255, kB};
  for (int frame = 0; frame < 7; ++frame) {
    EXPECT_EQ(in.Repeat(), expected[frame]) << frame;
    in.GetKey();
  }
}

TEST_F(KeyInputTest, KeysAbove127AreNotRepeated) {
  in.KeyDown(kNumLock);
  in.GetKey();
  for (int frame = 0; frame < 12; ++frame) EXPECT_EQ(in.Repeat(), 255) << frame;
}

TEST_F(KeyInputTest, RepeatedKeyIsLostWhileTheRingIsFull) {
  in.KeyDown(kA);
  for (int i = 0; i < 14; ++i) in.KeyDown(kA);
  EXPECT_EQ(in.GetQueuedCount(), 15);
  for (int frame = 0; frame < 10; ++frame) in.Repeat();
  EXPECT_EQ(in.GetQueuedCount(), 15);
}

struct AliasCase {
  int high;  // a code of 128 or more
  int low;   // the code 128 lower
};

TEST_F(KeyInputTest, HighCodesDoNotShareFlagsWithLowerKeys) {
  const AliasCase cases[] = {{kNumLock, kShift}, {145, kCtrl}, {166, kUp}, {165, kLeft}, {226, kB}, {255, 127}};
  for (const AliasCase& c : cases) {
    in.Reset();
    in.KeyDown(c.high);
    EXPECT_TRUE(in.IsKeyHeld(c.high)) << c.high;
    EXPECT_FALSE(in.IsKeyHeld(c.low)) << c.high;
    in.KeyDown(c.low);
    in.KeyUp(c.high);
    EXPECT_TRUE(in.IsKeyHeld(c.low)) << c.high;
  }
}

TEST_F(KeyInputTest, NumLockDoesNotActAsShiftForTheDirection) {
  in.SetDirectionDelay(0);
  in.KeyDown(kUp);
  in.KeyDown(kNumLock);
  EXPECT_EQ(in.GetDirection(), 1);
}

TEST_F(KeyInputTest, OutOfRangeCodesAreQueuedButHoldNoFlag) {
  in.KeyDown(-5);
  in.KeyDown(300);
  EXPECT_FALSE(in.IsKeyHeld(-5));
  EXPECT_FALSE(in.IsKeyHeld(300));
  EXPECT_EQ(in.GetKey(), -5);
  EXPECT_EQ(in.GetKey(), 300);
  in.KeyUp(300);
  EXPECT_EQ(in.GetHeldKey(), 0);
}

struct DirectionCase {
  std::vector<int> held;
  int expected;
};

TEST_F(KeyInputTest, DirectionOfHeldKeys) {
  const DirectionCase cases[] = {
      {{}, 0},
      {{kUp}, 1},
      {{kPad8}, 1},
      {{kLeft}, 2},
      {{kPad4}, 2},
      {{kDown}, 3},
      {{kPad2}, 3},
      {{kRight}, 4},
      {{kPad6}, 4},
      {{kUp, kLeft}, 5},
      {{kPad8, kPad4}, 5},
      {{kPad7}, 5},
      {{kDown, kLeft}, 6},
      {{kPad1}, 6},
      {{kDown, kRight}, 7},
      {{kPad3}, 7},
      {{kUp, kRight}, 8},
      {{kPad9}, 8},
      {{kUp, kLeft, kShift}, 25},
      {{kRight, kCtrl}, 24},
      {{kPad1, kShift}, 26},
      {{kDown, kShift, kCtrl}, 23},
      {{kShift}, 0},  // no direction: the modifier is not added
      {{kCtrl}, 0},
      {{kUp, kDown}, 1},          // up is looked at first
      {{kLeft, kRight}, 2},       // then down, left, right
      {{kUp, kLeft, kRight}, 5},  // up-left before up-right
      {{kUp, kDown, kRight}, 8},  // up-right before down-right
      {{kDown, kLeft, kRight}, 7},  // down-right before down-left
      {{kRight, kPad1}, 6},
      {{kPad5}, 0},
  };
  for (const DirectionCase& c : cases) {
    in.Reset();
    in.SetDirectionDelay(0);
    for (int k : c.held) in.KeyDown(k);
    EXPECT_EQ(in.GetDirection(), c.expected) << "case with " << c.held.size() << " keys, first "
                                             << (c.held.empty() ? 0 : c.held[0]);
  }
}

struct DelayCase {
  int delay;
  std::vector<int> polls;  // GetDirection results after pressing Up
};

TEST_F(KeyInputTest, DirectionDelayAfterANewKey) {
  const DelayCase cases[] = {
      {0, {1, 1, 1, 1}},
      {1, {1, 0, 1, 1, 1}},
      {2, {1, 0, 0, 1, 1}},
      {4, {1, 0, 0, 0, 0, 1, 1}},
  };
  for (const DelayCase& c : cases) {
    in.Reset();
    in.SetDirectionDelay(c.delay);
    in.KeyDown(kUp);
    for (size_t i = 0; i < c.polls.size(); ++i) EXPECT_EQ(in.GetDirection(), c.polls[i]) << c.delay << "/" << i;
  }
}

TEST_F(KeyInputTest, DelayIsOneBeforeTheEngineSetsIt) {
  in.KeyDown(kLeft);
  EXPECT_EQ(in.GetDirection(), 2);
  EXPECT_EQ(in.GetDirection(), 0);
  EXPECT_EQ(in.GetDirection(), 2);
}

TEST_F(KeyInputTest, SecondKeyWhileHeldRestartsTheDirectionDelay) {
  in.SetDirectionDelay(2);
  in.KeyDown(kUp);
  const int first[] = {1, 0, 0, 1};
  for (int r : first) EXPECT_EQ(in.GetDirection(), r);
  in.KeyDown(kRight);  // Up still held
  const int second[] = {8, 0, 0, 8, 8};
  for (int r : second) EXPECT_EQ(in.GetDirection(), r);
  // The system repeating the held key does not restart it.
  in.KeyDown(kRight);
  EXPECT_EQ(in.GetDirection(), 8);
}

TEST_F(KeyInputTest, ReleasedDirectionReportsZeroAtOnce) {
  in.SetDirectionDelay(2);
  in.KeyDown(kDown);
  EXPECT_EQ(in.GetDirection(), 3);
  in.KeyUp(kDown);
  EXPECT_EQ(in.GetDirection(), 0);
  EXPECT_EQ(in.GetDirection(), 0);
  EXPECT_EQ(in.GetDirection(), 0);
}

TEST_F(KeyInputTest, ClearEmptiesFlagsAndRingButKeepsHeldKeyAndButton) {
  in.SetDirectionDelay(3);
  in.RButtonDown();
  in.KeyDown(kUp);
  in.KeyDown(kA);
  EXPECT_EQ(in.GetDirection(), 1);  // counter now 3
  in.Clear();
  EXPECT_EQ(in.GetKey(), 255);
  EXPECT_FALSE(in.IsKeyHeld(kUp));
  EXPECT_EQ(in.GetHeldKey(), kA);
  EXPECT_TRUE(in.IsRButtonDown());
  // The direction counter is 0 again: a fresh press of Up reports at once.
  in.KeyDown(kUp);
  EXPECT_EQ(in.GetDirection(), 1);
  // Clear leaves the delay as set.
  EXPECT_EQ(in.GetDirectionDelay(), 3);
}

TEST_F(KeyInputTest, ClearDoesNotRestartTheAutoRepeat) {
  in.KeyDown(kA);
  for (int frame = 0; frame < 3; ++frame) in.Repeat();
  in.Clear();
  // A is still the held key: its repeat keeps counting (frames 3, 4, 5, then 6).
  EXPECT_EQ(in.Repeat(), 255);
  EXPECT_EQ(in.Repeat(), 255);
  EXPECT_EQ(in.Repeat(), 255);
  EXPECT_EQ(in.Repeat(), kA);
}

TEST_F(KeyInputTest, RightButtonFlag) {
  EXPECT_FALSE(in.IsRButtonDown());
  in.RButtonDown();
  EXPECT_TRUE(in.IsRButtonDown());
  in.KeyUp(kA);  // key releases leave the button alone
  EXPECT_TRUE(in.IsRButtonDown());
  in.RButtonUp();
  EXPECT_FALSE(in.IsRButtonDown());
  in.SetRightButton(1);
  EXPECT_TRUE(in.IsRButtonDown());
  in.SetRightButton(0);
  EXPECT_FALSE(in.IsRButtonDown());
}

TEST_F(KeyInputTest, ResetRestoresProgramStart) {
  in.KeyDown(kUp);
  in.RButtonDown();
  in.SetDirectionDelay(4);
  in.Reset();
  EXPECT_EQ(in.GetKey(), 255);
  EXPECT_FALSE(in.IsKeyHeld(kUp));
  EXPECT_FALSE(in.IsRButtonDown());
  EXPECT_EQ(in.GetHeldKey(), 0);
  EXPECT_EQ(in.GetDirectionDelay(), 1);
}

// A press is seen once however short it is. Each case is a run of events on
// Right: 'D' pressed, 'U' released, 'F' one frame (the auto-repeat, the
// battle map's direction poll, the frame's end); no screen reads the ring.
// Written out by hand, with a direction delay of 2:
// - pressed and released inside one frame: that frame's poll steers once,
//   the ring holds the one press, nothing repeats;
// - pressed in one frame, released in the next: the same;
// - held for eight frames: the poll steers at once, waits two polls, then
//   steers every frame; the ring gets the key again at the sixth frame
//   after the first and every frame after (frames 7 and 8); released, the
//   next poll is 0;
// - two taps inside one frame: both presses are in the ring; the poll sees
//   the key held once;
// - a tap with no frame after it: the flag stays up for the frame to come;
//   a release after a frame has seen the key clears it at once.
struct TapCase {
  const char* events;
  std::vector<int> polls;  // the direction each frame's poll reports
  int queued;              // keys in the ring at the end
  bool heldAtEnd;          // Right's flag at the end
};

TEST_F(KeyInputTest, APressIsSeenOnceHoweverShort) {
  const TapCase cases[] = {
      {"DUFFFFFFFF", {4, 0, 0, 0, 0, 0, 0, 0}, 1, false},
      {"DFUFF", {4, 0, 0}, 1, false},
      {"DFFFFFFFFUF", {4, 0, 0, 4, 4, 4, 4, 4, 0}, 3, false},
      {"DUDUFF", {4, 0}, 2, false},
      {"DU", {}, 1, true},
      {"DFU", {4}, 1, false},
      {"DFUDUF", {4, 4}, 2, false},
  };
  for (const TapCase& c : cases) {
    in.Reset();
    in.SetDirectionDelay(2);
    std::vector<int> polls;
    for (const char* e = c.events; *e != 0; ++e) {
      if (*e == 'D') in.KeyDown(kRight);
      if (*e == 'U') in.KeyUp(kRight);
      if (*e == 'F') {
        in.Repeat();
        polls.push_back(in.GetDirection());
        in.EndFrame();
      }
    }
    EXPECT_EQ(polls, c.polls) << c.events;
    EXPECT_EQ(in.GetQueuedCount(), c.queued) << c.events;
    EXPECT_EQ(in.IsKeyHeld(kRight), c.heldAtEnd) << c.events;
  }
}

// A frame without a poll (a town screen) still ends a tap: the flag drops
// with the frame's end and a later poll sees nothing.
TEST_F(KeyInputTest, ATapEndsWithItsFrameWithoutAPoll) {
  in.SetDirectionDelay(2);
  in.KeyDown(kRight);
  in.KeyUp(kRight);
  EXPECT_TRUE(in.IsKeyHeld(kRight));
  in.EndFrame();
  EXPECT_FALSE(in.IsKeyHeld(kRight));
  EXPECT_EQ(in.GetDirection(), 0);
}

}  // namespace
