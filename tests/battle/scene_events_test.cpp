// Scene events: the slot table and every type, frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/colorbox.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "events/sceeve.h"
#include "fixtures/scene_event_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "harness.h"
#include "battle/cursor_test_support.h"

namespace {

// Copies a built image byte for byte into a record, so a test decides the value at each offset,
// including ones a normal post would not carry. The image must be exactly kSize bytes long, since
// the copy runs to the end of the image.
SceneEventRecord FromImage(const fx::Bytes& image) {
  SceneEventRecord r;
  EXPECT_EQ(image.size(), SceneEventRecord::kSize);
  std::copy(image.begin(), image.end(), r.Image().begin());
  return r;
}

// Fixture for running scene events by hand. A test builds a record image, posts it with Post, and
// steps frames with Run, whose result tells whether an event asked the script to wait. Units,
// cursor, view, flags and log are globals shared by the tests, so Fresh rebuilds the scene for
// each test and again between the cases of some loops.
class SceneEvents : public bt::CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    gCursorTrail = 0;
    // The message window is global too; a finished state left by another test would end a
    // close-message event early.
    gMessage.SetFinished(0);
    Fresh();
  }
  // An empty 40 x 40 map with the cursor loaded and no events.
  void Fresh() {
    gScene.Release();
    gScene.SetMapForTests(40, 40);
    LoadCursor();
    ClearLog();
  }

  // A present unit at map pixel (x, y).
  static clIcon* Unit(int32_t x, int32_t y, int32_t camp = 1) {
    auto icon = std::make_unique<clIcon>();
    icon->SetPos(x, y);
    icon->GetCharData()->SetData(attr::kCamp, camp);
    icon->GetCharData()->SetData(attr::kPresent, 1);
    // The scene takes ownership below, so the raw pointer is good until the next Fresh or release
    // of the scene.
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }

  static int32_t Post(const fx::Bytes& image) { return gScene.AddSceneEvent(FromImage(image)); }

  // One frame of scene events; true when an event asked the runner to wait.
  static bool Run() {
    // Without this, a wait asked for in an earlier frame would still be set and be counted for
    // this one.
    gSceEve.ClearWait();
    gScene.RunSceneEvents();
    return gSceEve.IsWaiting();
  }
  // Frames until the slot frees (at most cap); the number of frames run.
  static int RunUntilFree(int32_t slot, int cap = 200) {
    int n = 0;
    // The cap ends the loop for events that would keep their slot. A result equal to cap can
    // therefore mean an unfinished event, which callers tell apart by the count or by
    // IsSceneEventActive.
    while (gScene.IsSceneEventActive(slot) && n < cap) {
      Run();
      ++n;
    }
    return n;
  }
  static void LoadFlags(const std::vector<fx::FlagSpec>& specs) {
    std::vector<fx::Bytes> recs;
    for (const auto& s : specs) recs.push_back(fx::FlagRecord(s));
    ASSERT_TRUE(gFlagMap.LoadFrom(fx::TableFile(recs)));
  }
};

// --- Slots ---

TEST_F(SceneEvents, SixtyFifthPostIsRefusedAndTheLowestFreeSlotIsReused) {
  // Slots are handed out from 0 upward, so 64 posts fill the table and the next one finds no room.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Post(fx::BuildPauseEvent({1, 100})), i);
  ClearLog();
  EXPECT_EQ(Post(fx::BuildPauseEvent({1, 100})), -1);
  EXPECT_EQ(GetLogLine(0), "場景事件過多,無法執行");
  // Free slots 5 and 9 by giving them a finished pause.
  gScene.ClearSceneEvents();
  // Slots 5 and 9 get a pause of one frame and the others 100, so a single run opens exactly two
  // gaps in a full table.
  for (int i = 0; i < 64; ++i) Post(fx::BuildPauseEvent({1, i == 5 || i == 9 ? 1 : 100}));
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(5));
  EXPECT_FALSE(gScene.IsSceneEventActive(9));
  // The lower gap is filled first, whatever the order in which the slots became free.
  EXPECT_EQ(Post(fx::BuildPauseEvent({1, 100})), 5);
  EXPECT_EQ(Post(fx::BuildPauseEvent({1, 100})), 9);
  // Numbers just outside 0-63 are answered as inactive.
  EXPECT_FALSE(gScene.IsSceneEventActive(-1));
  EXPECT_FALSE(gScene.IsSceneEventActive(64));
}

TEST_F(SceneEvents, PostingSetsActiveAndClearsTheFrameCounter) {
  fx::Bytes image = fx::BuildPauseEvent({1, 5});
  // The image says inactive, so the active state checked below can come only from posting.
  image[0] = 0;
  image[137] = 0x44;  // a counter left in the image is cleared
  const int32_t slot = Post(image);
  ASSERT_EQ(slot, 0);
  EXPECT_TRUE(gScene.IsSceneEventActive(0));
  EXPECT_EQ(gScene.GetSceneEvent(0)->GetCounter(), 0u);
  Run();
  EXPECT_EQ(gScene.GetSceneEvent(0)->GetCounter(), 1u);
  gScene.ClearSceneEvents();
  EXPECT_FALSE(gScene.IsSceneEventActive(0));
}

TEST_F(SceneEvents, AnUnknownTypeLogsEveryFrameAndStaysActive) {
  // Types run from 0 to 17, so 18 is the first unknown one.
  const int32_t slot = Post(fx::BuildRawEvent(18));
  for (int i = 0; i < 3; ++i) {
    ClearLog();
    EXPECT_FALSE(Run());
    EXPECT_EQ(GetLogLine(0), "無效場景事件編號: 18");
    EXPECT_TRUE(gScene.IsSceneEventActive(slot));
  }
  gScene.ClearSceneEvents();
  // The type byte is read as signed, so the line below shows -1 and not 255.
  Post(fx::BuildRawEvent(-1));
  Run();
  EXPECT_EQ(GetLogLine(0), "無效場景事件編號: -1");
}

TEST_F(SceneEvents, SlotsRunInSlotOrder) {
  clIcon* u = Unit(0, 0);
  // Slot 0 moves the unit right, slot 1 down: after one frame both moved.
  fx::CommandEventSpec right{0, 7, {{4, 1}}};
  fx::CommandEventSpec down{0, 7, {{2, 1}}};
  Post(fx::BuildCommandEvent(right));
  Post(fx::BuildCommandEvent(down));
  Run();
  EXPECT_EQ(u->GetX(), 48);
  EXPECT_EQ(u->GetY(), 48);
  EXPECT_EQ(u->GetDir(), 0);  // slot 1 ran last and faced down
}

// --- Type 0 ---

TEST_F(SceneEvents, WalkMovesOnTheFirstFrameOfEachStep) {
  struct Case {
    uint8_t framesPerStep;
    std::vector<int32_t> xs;  // unit x after each frame
  };
  // Steps are 16 pixels. With three frames a step the unit moves on frames 1 and 4 and stands
  // still on the frames between, which gives 16, 16, 16, 32, 32, 32.
  const Case cases[] = {
      {1, {16, 32, 48, 64}},
      {3, {16, 16, 16, 32, 32, 32}},
      {0, {16, 32, 48, 64}},  // 0 reads as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.framesPerStep));
    Fresh();
    clIcon* u = Unit(96, 96);
    fx::WalkEventSpec spec;
    spec.framesPerStep = c.framesPerStep;
    spec.pixels = 16;
    spec.route = "RR";
    spec.repeats = {static_cast<uint8_t>(c.framesPerStep == 3 ? 1 : 2), 0};  // 0 reads as 1
    // Two directions with 3 and 1 repeats make four steps, 64 pixels in all. The three-frame case
    // above makes two steps over six frames instead.
    if (c.framesPerStep != 3) spec.repeats = {3, 1};
    const int32_t slot = Post(fx::BuildWalkEvent(spec));
    for (size_t i = 0; i < c.xs.size(); ++i) {
      u->PostUpdate();
      gSceEve.ClearWait();
      gScene.RunSceneEvents();
      EXPECT_TRUE(gSceEve.IsWaiting()) << i;
      EXPECT_TRUE(gScene.IsInputLocked()) << i;
      EXPECT_EQ(u->GetX(), 96 + c.xs[i]) << i;
      EXPECT_EQ(u->GetY(), 96) << i;
      // Every frame of the walk shows the walking animation, moved or not.
      EXPECT_EQ(u->IsMoving(), 1) << i;
      EXPECT_EQ(u->GetDir(), 3) << i;
      // The cursor follows the unit and is hidden.
      EXPECT_EQ(gCursor.GetX(), u->GetX()) << i;
      EXPECT_FALSE(gCursor.IsVisible()) << i;
      // The slot is freed on the last frame of the last step. With three frames a step that is two
      // frames after the unit last moved, so the walk still holds the script through them.
      EXPECT_EQ(gScene.IsSceneEventActive(slot), i + 1 < c.xs.size()) << i;
    }
  }
}

TEST_F(SceneEvents, WalkDirectionsAndFaults) {
  clIcon* u = Unit(480, 480);
  fx::WalkEventSpec spec;
  spec.pixels = 48;
  spec.route = "DLUR";
  spec.repeats = {1, 1, 1, 1};
  Post(fx::BuildWalkEvent(spec));
  // Down, left, up and right by one tile each bring the unit back to its start, and the fourth
  // step also frees the slot.
  const int32_t expected[][2] = {{480, 528}, {432, 528}, {432, 480}, {480, 480}};
  for (const auto& e : expected) {
    Run();
    EXPECT_EQ(u->GetX(), e[0]);
    EXPECT_EQ(u->GetY(), e[1]);
  }
  EXPECT_FALSE(gScene.IsSceneEventActive(0));

  struct Fault {
    fx::WalkEventSpec spec;
    std::string line;
  };
  fx::WalkEventSpec badUnit = spec;
  badUnit.unit = 1;
  fx::WalkEventSpec none = spec;
  none.countOverride = 0;
  fx::WalkEventSpec tooMany = spec;
  // 49 is one more than the 48 directions a record holds; the override changes the stored count
  // without a longer route.
  tooMany.countOverride = 49;
  fx::WalkEventSpec badDirection = spec;
  badDirection.route = "RX";
  const Fault faults[] = {{badUnit, "欲移動的扁扁人編號超出範圍: 1"},
                          {none, "總移動步數超出範圍: 0"},
                          {tooMany, "總移動步數超出範圍: 49"},
                          {badDirection, " 不正確的移動方向:9"}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.line);
    ClearLog();
    // Puts the unit back so that the 528 checked after the loop is 480 plus the single good step
    // of the last fault.
    u->SetPos(480, 480);
    const int32_t slot = Post(fx::BuildWalkEvent(f.spec));
    // Faults end the event instead of leaving it to log again. Two runs are needed at most, since
    // the bad direction is met only after the step to the right.
    EXPECT_LE(RunUntilFree(slot, 5), 2);
    EXPECT_EQ(GetLogLine(0), f.line);
  }
  EXPECT_EQ(u->GetX(), 528);  // the bad direction came after one good step
}

// --- Type 1 ---

TEST_F(SceneEvents, GlideTruncatesTowardZeroAndHoldsTheScript) {
  gScene.SetCursor(0, 0);
  const int32_t slot = Post(fx::BuildGlideEvent({3, 100, 10, 0}));
  // x: 0 - (0 - 100) k / 3 = 33, 66, 100; y: -10 k / 3 truncates to -3, -6.
  const int32_t expected[][2] = {{33, 3}, {66, 6}, {100, 10}};
  for (const auto& e : expected) {
    // Shown again before each run, so finding it hidden proves that the event hides it in that
    // frame and not just once.
    gCursor.Show(1);
    EXPECT_TRUE(Run());
    EXPECT_EQ(gCursor.GetX(), e[0]);
    EXPECT_EQ(gCursor.GetY(), e[1]);
    EXPECT_TRUE(gScene.IsInputLocked());
    EXPECT_FALSE(gCursor.IsVisible());  // show 0 hides it every frame
  }
  // The third frame reaches the target but keeps the slot. A fourth run ends the event, and it
  // neither waits nor hides the cursor.
  EXPECT_TRUE(gScene.IsSceneEventActive(slot));
  gCursor.Show(1);
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  EXPECT_TRUE(gCursor.IsVisible());
}

// With no frames there is nothing to divide the distance by, so the event ends in its first run
// and the cursor keeps (96, 48) instead of jumping to the target.
TEST_F(SceneEvents, GlideOfNoFramesEndsAtOnceWithoutMoving) {
  gScene.SetCursor(96, 48);
  const int32_t slot = Post(fx::BuildGlideEvent({0, 480, 480, 1}));
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  EXPECT_EQ(gCursor.GetX(), 96);
  EXPECT_EQ(gCursor.GetY(), 48);
}

// --- Type 2 ---

TEST_F(SceneEvents, CommandListEndsAtCommandZero) {
  clIcon* u = Unit(480, 480);
  fx::CommandEventSpec spec{0, 4, {{4, 1}, {2, 1}, {0, 0}, {4, 1}}};
  const int32_t slot = Post(fx::BuildCommandEvent(spec));
  Run();
  // Speed 4 is a step of 12 pixels, so one command takes the unit from 480 to 492.
  EXPECT_EQ(u->GetX(), 492);
  EXPECT_EQ(u->GetDir(), 3);
  Run();
  EXPECT_EQ(u->GetY(), 492);
  EXPECT_EQ(u->GetDir(), 0);
  EXPECT_TRUE(gScene.IsSceneEventActive(slot));
  // The third run reads command 0 and frees the slot. The move right stored behind it is not
  // reached, which is why x stays at 492.
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  EXPECT_EQ(u->GetX(), 492);
  EXPECT_EQ(u->GetY(), 492);
}

// Commands 1-4 walk forward, 5-8 walk backward and 9-12 turn on the spot. 13-20 go backward
// without the walking animation, 21-24 slide with the facing kept, and 25 lies past the table.
// Command 5, for example, moves 12 pixels up while facing down.
TEST_F(SceneEvents, CommandTable) {
  struct Case {
    uint8_t command;
    int32_t dx, dy, facing;  // facing -1: unchanged
    bool walking;
  };
  // Step 12 (speed 4); the unit starts facing left (1).
  const Case cases[] = {
      {1, 0, -12, 2, true},  {2, 0, 12, 0, true},   {3, -12, 0, 1, true},  {4, 12, 0, 3, true},
      {5, 0, -12, 0, true},  {6, 0, 12, 2, true},   {7, -12, 0, 3, true},  {8, 12, 0, 1, true},
      {9, 0, 0, 2, false},   {10, 0, 0, 0, false},  {11, 0, 0, 1, false},  {12, 0, 0, 3, false},
      {13, 0, -12, 0, false}, {14, 0, 12, 2, false}, {15, -12, 0, 3, false}, {16, 12, 0, 1, false},
      {17, 0, -12, 0, false}, {18, 0, 12, 2, false}, {19, -12, 0, 3, false}, {20, 12, 0, 1, false},
      {21, 0, -12, -1, false}, {22, 0, 12, -1, false}, {23, -12, 0, -1, false}, {24, 12, 0, -1, false},
      {25, 0, 0, -1, false},
  };
  clIcon* u = Unit(480, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    gScene.ClearSceneEvents();
    u->SetPos(480, 480);
    // Facing left is the starting point for the commands that must leave the facing alone; they
    // are expected to read 1 afterwards.
    u->SetDir(1);
    u->PostUpdate();
    // Clears the animation state, so a 1 after the run can only come from the command.
    u->SetMoving(0);
    ClearLog();
    Post(fx::BuildCommandEvent({0, 4, {{c.command, 1}}}));
    Run();
    EXPECT_EQ(u->GetX(), 480 + c.dx);
    EXPECT_EQ(u->GetY(), 480 + c.dy);
    EXPECT_EQ(u->GetDir(), c.facing < 0 ? 1 : c.facing);
    EXPECT_EQ(u->IsMoving(), c.walking ? 1 : 0);
    if (c.command == 25) {
      EXPECT_EQ(GetLogLine(0), "移動扁扁人時不正確的命令");
    }
  }
}

TEST_F(SceneEvents, CommandRepeatsIntervalsAndFollow) {
  clIcon* u = Unit(480, 480);
  gScene.SetViewPos(100, 100);
  // Right twice with one frame between moves; follow mode 2 moves the view too.
  fx::CommandEventSpec spec{0, 7, {{4, 2}}, 1, 2, 1};
  const int32_t slot = Post(fx::BuildCommandEvent(spec));
  // Each move of 48 pixels is followed by one idle frame for the interval, so x holds 528 and 576
  // for two frames each. The script waits through the idle frames too.
  const int32_t xs[] = {528, 528, 576, 576};
  for (int32_t x : xs) {
    // A key is queued before each run so that the emptied ring below is the work of that run.
    gKeyInput.KeyDown(clKeyInput::kSpace);
    EXPECT_TRUE(Run());
    EXPECT_EQ(u->GetX(), x);
    EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);  // the wait empties the key ring
    EXPECT_TRUE(gScene.IsInputLocked());
    EXPECT_EQ(gCursor.GetX(), x);
  }
  // The view starts at 100 and goes along with both moves: 100 + 2 x 48 = 196.
  EXPECT_EQ(gScene.GetViewX(), 196);
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));  // next command is 0
}

TEST_F(SceneEvents, CommandListAfterSixteenCommandsEnds) {
  clIcon* u = Unit(0, 0);
  fx::CommandEventSpec spec{0, 0, {}};
  for (int i = 0; i < 16; ++i) spec.commands.push_back({4, 1});
  const int32_t slot = Post(fx::BuildCommandEvent(spec));
  // Sixteen commands fill the record, so the run of the last one also frees the slot. A shorter
  // list needs one more run to find command 0. Speed 0 is 2 pixels a step, which gives x = 32.
  EXPECT_EQ(RunUntilFree(slot), 16);
  EXPECT_EQ(u->GetX(), 32);
}

TEST_F(SceneEvents, CommandListWithoutItsUnitLogsEveryFrameAndNeverHoldsTheScript) {
  // Unit 3 does not exist and the wait field is set. The event keeps its slot until it is cleared,
  // so if it waited or locked input, nothing would let the script go on.
  const int32_t slot = Post(fx::BuildCommandEvent({3, 4, {{4, 1}}, 0, 1, 1}));
  for (int i = 0; i < 3; ++i) {
    ClearLog();
    EXPECT_FALSE(Run());
    EXPECT_EQ(GetLogLine(0), "clScene::ArrMoveIcon 不正確的扁扁人參數");
    EXPECT_TRUE(gScene.IsSceneEventActive(slot));
    EXPECT_FALSE(gScene.IsInputLocked());
  }
}

TEST_F(SceneEvents, SpeedBytesPastTheStepTableTakeItsLastStep) {
  clIcon* u = Unit(0, 0);
  // Speed 200 gives the same 48-pixel step as speed 7.
  Post(fx::BuildCommandEvent({0, 200, {{4, 1}}}));
  Run();
  EXPECT_EQ(u->GetX(), 48);
  fx::CoordEventSpec coords;
  coords.speed = 9;
  coords.commands = {{4, 480, 0}};
  Post(fx::BuildCoordEvent(coords));
  // The command event still has slot 0 in this run, but it finds command 0 and ends without moving
  // the unit. The second 48 pixels therefore come from the coordinate event and its speed 9.
  Run();
  EXPECT_EQ(u->GetX(), 96);
}

// --- Type 3 ---

TEST_F(SceneEvents, StraightMoveSharesTheMinorAxisOverTheStepsLeft) {
  clIcon* u = Unit(0, 0);
  fx::CoordEventSpec spec;
  spec.speed = 6;  // 24 pixels
  spec.commands = {{4, 96, 48}};
  const int32_t slot = Post(fx::BuildCoordEvent(spec));
  // The longer axis sets the number of steps: 96 / 24 = 4. The other axis shares its 48 pixels
  // over them, 12 a step, so both reach the target together.
  const int32_t expected[][2] = {{24, 12}, {48, 24}, {72, 36}, {96, 48}};
  for (const auto& e : expected) {
    Run();
    EXPECT_EQ(u->GetX(), e[0]);
    EXPECT_EQ(u->GetY(), e[1]);
    // Offset 133 holds the index of the current command. It moves on with arrival, not with the
    // step that lands on the target.
    EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(133), 0);  // no arrival yet
  }
  Run();  // the fifth step finds the unit on the target
  EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(133), 1);
  // Arrival stores the reached position, x at 113 and y at 109.
  EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(113), 96);
  EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(109), 48);
  // The index now points past the last command, but the slot is freed only by the next run, which
  // finds nothing left to do.
  EXPECT_TRUE(gScene.IsSceneEventActive(slot));
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
}

TEST_F(SceneEvents, StraightMoveShorterThanOneStepReachesTheTarget) {
  clIcon* u = Unit(0, 0);
  fx::CoordEventSpec spec;
  spec.speed = 6;
  spec.commands = {{4, 10, -5}};
  Post(fx::BuildCoordEvent(spec));
  // The step of 24 is longer than the way of 10, so the unit lands on the target instead of
  // passing it, and y is covered in the same step.
  Run();
  EXPECT_EQ(u->GetX(), 10);
  EXPECT_EQ(u->GetY(), -5);
}

// Commands 2, 5 and 8 clear x before y, and command 3 clears y before x. The facing checked is
// that of the last leg: 2 ends facing down, 5 faces against its motion and ends facing up, and 8
// keeps its facing and shows no walking animation.
TEST_F(SceneEvents, AxisFirstMovesAndArrival) {
  struct Case {
    uint8_t command;
    std::vector<std::pair<int32_t, int32_t>> steps;
    int32_t facing;
    bool walking;
  };
  // From (0, 0) to tile (1, 1) at 24 pixels a step; the step that brings the
  // second axis onto the target arrives.
  const Case cases[] = {
      {2, {{24, 0}, {48, 0}, {48, 24}, {48, 48}}, 0, true},
      {3, {{0, 24}, {0, 48}, {24, 48}, {48, 48}}, 3, true},
      {5, {{24, 0}, {48, 0}, {48, 24}, {48, 48}}, 2, true},
      {8, {{24, 0}, {48, 0}, {48, 24}, {48, 48}}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    Fresh();
    clIcon* u = Unit(0, 0);
    u->SetDir(1);
    fx::CoordEventSpec spec;
    spec.speed = 6;
    // With 0 here the coordinates count tiles, so (1, 1) is pixel (48, 48).
    spec.pixels = 0;  // tiles
    spec.commands = {{c.command, 1, 1}};
    const int32_t slot = Post(fx::BuildCoordEvent(spec));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // Cleared before each step, so the walking commands must set the animation again every time.
      u->SetMoving(0);
      Run();
      EXPECT_EQ(u->GetX(), c.steps[i].first) << i;
      EXPECT_EQ(u->GetY(), c.steps[i].second) << i;
      EXPECT_EQ(u->IsMoving(), c.walking ? 1 : 0) << i;
    }
    EXPECT_EQ(u->GetDir(), c.facing);
    // The index has already moved on in the fourth run, while a straight move would need a fifth
    // to notice that it has arrived.
    EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(133), 1);
  }
}

TEST_F(SceneEvents, AxisFirstOnTheTargetArrives) {
  Unit(48, 0);
  fx::CoordEventSpec spec;
  spec.commands = {{2, 48, 0}, {3, 48, 0}};
  // The unit already stands on both targets. Each run passes one command without moving, and the
  // slot stays taken until a further run finds the list at its end.
  const int32_t slot = Post(fx::BuildCoordEvent(spec));
  Run();
  EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(133), 1);
  Run();
  EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(133), 2);
  EXPECT_TRUE(gScene.IsSceneEventActive(slot));
}

TEST_F(SceneEvents, RelativeAndVariableTargets) {
  clIcon* u = Unit(96, 96);
  *gScene.GetVerPtr(20) = 5;
  *gScene.GetVerPtr(21) = 4;
  fx::CoordEventSpec spec;
  spec.speed = 7;
  spec.pixels = 0;
  // The last position is the base of relative targets; command 13 adds one tile to it and gets
  // (144, 96).
  spec.lastX = 96;
  spec.lastY = 96;
  // 13: straight to last + (1, 0) tiles; 16: straight to the tile in variables 20 and 21.
  spec.commands = {{13, 1, 0}, {16, 20, 21}};
  const int32_t slot = Post(fx::BuildCoordEvent(spec));
  // The first run reaches 144 and the second only notes the arrival. Variables 20 and 21 hold 5
  // and 4, so the next target is tile (5, 4), pixel (240, 192): two steps of 48 on both axes, then
  // one run for that arrival.
  const int32_t expected[][2] = {{144, 96}, {144, 96}, {192, 144}, {240, 192}, {240, 192}};
  for (const auto& e : expected) {
    Run();
    EXPECT_EQ(u->GetX(), e[0]);
    EXPECT_EQ(u->GetY(), e[1]);
  }
  EXPECT_EQ(gScene.GetSceneEvent(slot)->I32(133), 2);
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
}

TEST_F(SceneEvents, FlagGatedLoop) {
  LoadFlags({{"go", 1, 0}, {"stop", 0, 0}});
  struct Case {
    std::string flag;
    int16_t loops;
    int32_t endX;
    std::string line;
  };
  // The loop number counts passes in total, not extra ones: 2 ends at 96 and 3 at 144. With the
  // flag off the jump is not taken and one pass remains, and a count of 0 is logged and ignored
  // with the same result.
  const Case cases[] = {
      {"go", 2, 96, ""},
      {"go", 3, 144, ""},
      {"stop", 3, 48, ""},
      {"go", 0, 48, "移動扁扁人(座標), 無效循環數:0(忽略)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag + std::to_string(c.loops));
    Fresh();
    clIcon* u = Unit(0, 0);
    ClearLog();
    fx::CoordEventSpec spec;
    spec.speed = 7;
    spec.flag = c.flag;
    // Command 13 is relative to the last arrival, so each pass adds another 48 pixels. Command 1
    // then jumps back to command 0.
    spec.commands = {{13, 48, 0}, {1, 0, c.loops}};
    const int32_t slot = Post(fx::BuildCoordEvent(spec));
    RunUntilFree(slot, 40);
    EXPECT_FALSE(gScene.IsSceneEventActive(slot));
    EXPECT_EQ(u->GetX(), c.endX);
    if (!c.line.empty()) {
      EXPECT_EQ(GetLogLine(0), c.line);
    }
  }
}

TEST_F(SceneEvents, LoopFaults) {
  // This is the one flag loaded for the test. The cases named 無 have no entry in the table, and
  // their jumps are still taken.
  LoadFlags({{"ABCDEFGHIJKLMNOP", 1, 0}});
  struct Case {
    std::vector<fx::CoordCommand> commands;
    std::string flag;
    uint8_t wait;
    std::string line;
    bool ended;
  };
  const Case cases[] = {
      // Jumps to itself: the second jump in one run.
      {{{1, 0, -1}}, "無", 0, "移動扁扁人(座標), 轉移命令錯誤的參數", true},
      {{{1, 12, 1}}, "無", 0, "移動扁扁人(座標), 轉移命令錯誤的參數", true},
      {{{17, 0, 0}}, "無", 0, "移動扁扁人(座標), 錯誤命令:17", true},
      // An endless loop with the wait byte becomes a single pass.
      {{{4, 0, 0}, {1, 0, -1}}, "無", 1, "移動扁扁人, 無限循環+等待->系統鎖死(忽略)", true},
      // A 17-byte name without a terminator: its first 16 bytes name the flag.
      {{{1, 0, -1}}, "ABCDEFGHIJKLMNOPQ", 0, "移動扁扁人(座標), 轉移命令錯誤的參數", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Fresh();
    Unit(0, 0);
    ClearLog();
    fx::CoordEventSpec spec;
    spec.commands = c.commands;
    spec.flag = c.flag;
    spec.wait = c.wait;
    const int32_t slot = Post(fx::BuildCoordEvent(spec));
    Run();
    if (c.commands.size() > 1) Run();  // arrival, then the loop
    EXPECT_EQ(GetLogLine(0), c.line);
    // A faulty list gives up its slot, so its line is not written again in later frames.
    EXPECT_EQ(gScene.IsSceneEventActive(slot), !c.ended);
  }
}

TEST_F(SceneEvents, CoordsWithoutItsUnitEnd) {
  const int32_t slot = Post(fx::BuildCoordEvent({5, 6, {{4, 0, 0}}}));
  // Unlike a command list without its unit, this type ends in its first run.
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
}

// --- Types 4-6 ---

TEST_F(SceneEvents, BlinkUnits) {
  clIcon* a = Unit(0, 0);
  clIcon* b = Unit(48, 0);
  clIcon* c = Unit(96, 0);
  // Units 1 .. 5 (only 1 and 2 exist): shown 2 frames, hidden 1, twice, then shown.
  const int32_t slot = Post(fx::BuildBlinkEvent({1, 5, 1, 2, 1, 2, 1}));
  // The seventh run sets the final state, which is shown here, and frees the slot without waiting.
  const int expected[] = {1, 1, 0, 1, 1, 0, 1};
  ClearLog();
  for (size_t i = 0; i < 7; ++i) {
    const bool waited = Run();
    EXPECT_EQ(b->GetCharData()->GetData(attr::kPresent), expected[i]) << i;
    EXPECT_EQ(c->GetCharData()->GetData(attr::kPresent), expected[i]) << i;
    EXPECT_EQ(gScene.IsSceneEventActive(slot), i < 6) << i;
    EXPECT_EQ(waited, i < 6) << i;
  }
  // Unit 0 lies below the range that starts at 1 and must not blink.
  EXPECT_EQ(a->GetCharData()->GetData(attr::kPresent), 1);
  EXPECT_EQ(GetLogLine(0), "");  // indices past the units are passed over quietly
}

TEST_F(SceneEvents, ShowUnitsOneAtATime) {
  clIcon* u[3] = {Unit(0, 0), Unit(48, 0), Unit(96, 0)};
  for (clIcon* i : u) i->GetCharData()->SetData(attr::kPresent, 0);
  // Unit 1 is present from the start, so it takes no turn of its own: unit 2 follows unit 0 after
  // the usual interval.
  u[1]->GetCharData()->SetData(attr::kPresent, 1);
  const int32_t slot = Post(fx::BuildShowUnitsEvent({-2, 2, 1, 2, 1}));
  auto present = [&]() {
    std::string s;
    for (clIcon* i : u) s += std::to_string(i->GetCharData()->GetData(attr::kPresent));
    return s;
  };
  // With an interval of 2 a unit appears in the second run and the next in the fourth. The numbers
  // -2 and -1 at the start of the range name no unit and cost no frames.
  const char* expected[] = {"010", "110", "110", "111", "111"};
  for (const char* e : expected) {
    EXPECT_TRUE(Run());
    EXPECT_EQ(present(), e);
  }
  EXPECT_TRUE(gScene.IsSceneEventActive(slot));
  EXPECT_FALSE(Run());  // none left to show
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
}

TEST_F(SceneEvents, TurnUnits) {
  struct Case {
    int32_t direction;
    std::vector<int32_t> facings;
  };
  // Two quarter turns of two frames each. Direction 0 counts the facing up, 0 to 1 to 2, and
  // direction 1 counts it down through 3 to 2.
  const Case cases[] = {{0, {1, 1, 2, 2}}, {1, {3, 3, 2, 2}}};
  for (const Case& c : cases) {
    gScene.ClearSceneEvents();
    // Clearing the events leaves the units in place. The second case must reuse unit 0, because a
    // newly added unit would get index 1 and not be turned.
    clIcon* u = gScene.GetIconCount() > 0 ? gScene.GetIcon(0) : Unit(0, 0);
    u->SetDir(0);
    const int32_t slot = Post(fx::BuildTurnEvent({0, 0, 2, c.direction, 2, 1}));
    for (size_t i = 0; i < c.facings.size(); ++i) {
      const bool waited = Run();
      EXPECT_EQ(u->GetDir(), c.facings[i]) << i;
      // The fourth run is the last frame of the last turn; it frees the slot and no longer waits.
      EXPECT_EQ(waited, i < 3) << i;
    }
    EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  }
}

// --- Types 7 and 8 ---

class EventSprites : public SceneEvents {
 protected:
  // Builds a small sprite bank in memory: one solid tile, one sprite and four frames of two ticks
  // each, so frame counts in the tests can be worked out by hand.
  void SetUp() override {
    SceneEvents::SetUp();
    image_.Create(100, 100, 2);
    fx::Sf2Bank bank;
    const int32_t tile = bank.AddSolidTile(0x7FFF);
    const int32_t sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(tile)});
    for (int i = 0; i < 4; ++i) bank.AddSpriteFrame(sprite, 0, 0, 2);
    bank.groups[0] = 4;
    file_ = std::make_shared<const Bytes>(fx::BuildSf2(bank));
  }
  void TearDown() override {
    // LoadSprite gives the global runner's sprites a pointer to image_, which goes away with the
    // fixture, so the runner is reset first.
    gSceEve.Reset();
    SceneEvents::TearDown();
  }
  // Fills sprite n of the runner from the shared bank. A play or move event names its sprite by
  // the same number, so this has to come before the event runs.
  clSprite* LoadSprite(int32_t n) {
    SpriteRecord rec;
    rec.dst = &image_;
    rec.image = file_;
    rec.loop = 1;
    rec.frameStep = 1;
    clSprite* s = gSceEve.GetAniPtr(n);
    EXPECT_TRUE(s->Init(rec));
    return s;
  }
  clImage image_;
  std::shared_ptr<const Bytes> file_;
};

TEST_F(EventSprites, PlayRunsItsFramesThenReleasesOrHolds) {
  clSprite* s = LoadSprite(3);
  gSceEve.SetAniCood(3, 10, 20);
  // Frames 1..2, twice, then release.
  s->GetAni().SetFrame(1, 0);
  const int32_t slot = Post(fx::BuildPlayEvent({3, -1, 1, 1, 1, 2, 2}));
  int frames = 0;
  while (gScene.IsSceneEventActive(slot) && frames < 50) {
    const bool waited = Run();
    if (gScene.IsSceneEventActive(slot)) {
      EXPECT_TRUE(waited);
      // A play puts the sprite at the runner's coordinates plus a fixed (274, 231), here (284,
      // 251).
      EXPECT_EQ(s->GetOffsetX(), 10 + 274);
      EXPECT_EQ(s->GetOffsetY(), 20 + 231);
    }
    // Advances the animation after the event has run, as the event itself only looks at the
    // current frame to decide whether a play is over.
    s->PostUpdate();
    ++frames;
  }
  // Two plays of frames 1 and 2 (two ticks each): the play that starts again
  // does so on the last tick of the previous one, so the second play shows
  // frame 1 for one tick only.
  EXPECT_EQ(frames, 7);
  EXPECT_FALSE(s->IsLoaded());

  // Holding: the event stays and keeps the last frame; it stops waiting.
  clSprite* h = LoadSprite(4);
  h->GetAni().SetFrame(0, 0);
  const int32_t held = Post(fx::BuildPlayEvent({4, -1, 0, 1, 0, 1, 1}));
  // One play of two frames takes four ticks, so ten runs go well past its end.
  for (int i = 0; i < 10; ++i) {
    Run();
    h->PostUpdate();
  }
  EXPECT_TRUE(gScene.IsSceneEventActive(held));
  Run();
  EXPECT_EQ(h->GetAni().GetFrame(), 1);
  // The wait field is set, but a held sprite keeps its slot without end, so waiting on it would
  // stop the script for good.
  EXPECT_FALSE(Run());
}

TEST_F(EventSprites, SpriteEventsEndWhenTheirSpriteHasNoBank) {
  // A held play keeps its slot only while its sprite lives.
  clSprite* h = LoadSprite(4);
  const int32_t held = Post(fx::BuildPlayEvent({4, -1, 0, 1, 0, 0, 1}));
  Run();
  h->PostUpdate();
  Run();
  EXPECT_TRUE(gScene.IsSceneEventActive(held));
  // Takes the sprite away while the event still holds it. The next run must notice this and free
  // the slot.
  gSceEve.ReleaseEventSprites();
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(held));
  // A move of a sprite without a bank ends too.
  const int32_t move = Post(fx::BuildSpriteMoveEvent({5, 10, 10, 4, 1}));
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(move));
}

TEST_F(EventSprites, MoveSpriteOffsets) {
  LoadSprite(2);
  gSceEve.SetAniCood(2, 100, 100);
  const int32_t slot = Post(fx::BuildSpriteMoveEvent({2, 10, -10, 3, 1}));
  // The move is relative to (100, 100) and its shares are cut toward zero: 10 / 3 gives 3 and 20 /
  // 3 gives 6, on y as -3 and -6. The third frame adds the full 10 and -10.
  const int32_t expected[][2] = {{103, 97}, {106, 94}, {110, 90}};
  for (const auto& e : expected) {
    EXPECT_TRUE(Run());
    EXPECT_EQ(gSceEve.GetAniOffX(2), e[0]);
    EXPECT_EQ(gSceEve.GetAniOffY(2), e[1]);
  }
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  // Sprite numbers outside 0-31 end the event.
  const int32_t bad = Post(fx::BuildSpriteMoveEvent({32, 10, 10, 4, 1}));
  // 32 is the first number past the sprites, so the event ends in one run instead of its four
  // frames.
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(bad));
}

TEST_F(EventSprites, RunnerSpriteAccessorsCheckTheirNumber) {
  ClearLog();
  // A bad number is answered with sprite 0, so callers get a usable pointer and the log line is
  // the only sign of the mistake.
  EXPECT_EQ(gSceEve.GetAniPtr(32), gSceEve.GetAniPtr(0));
  EXPECT_EQ(GetLogLine(0), "clSceEve::GetAniPtr 不正確的參數");
  EXPECT_EQ(gSceEve.GetAniOffX(-1), 0);
  EXPECT_EQ(GetLogLine(0), "clSceEve::GetAniOffX 不正確的參數");
  EXPECT_EQ(gSceEve.GetAniOffY(40), 0);
  EXPECT_EQ(GetLogLine(0), "clSceEve::GetAniOffY 不正確的參數");
  gSceEve.SetAniCood(0, 5, 6);
  gSceEve.SetAniCood(32, 7, 8);
  EXPECT_EQ(GetLogLine(0), "clSceEve::SetAniCood 不正確的參數");
  // The refused call must not fall back to sprite 0 the way GetAniPtr does, so 5 and 6 are still
  // there.
  EXPECT_EQ(gSceEve.GetAniOffX(0), 5);
  EXPECT_EQ(gSceEve.GetAniOffY(0), 6);
}

// --- Types 9-11 ---

TEST_F(SceneEvents, PauseFreezesAndEndsOnceTheCounterReachesItsFrames) {
  struct Case {
    uint8_t noFreeze;
    int32_t frames;
    int runs;
  };
  // A pause of 0 or -5 frames still takes one run, the same as a pause of 1, since the count is
  // compared after the run has been made.
  const Case cases[] = {{0, 3, 3}, {1, 3, 3}, {0, 0, 1}, {0, -5, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const int32_t slot = Post(fx::BuildPauseEvent({c.noFreeze, c.frames}));
    int runs = 0;
    while (gScene.IsSceneEventActive(slot) && runs < 10) {
      // Lifts the freeze before each run, so the state checked afterwards was set by this run
      // alone.
      gScene.Unfreeze();
      // A pause waits in its last run as well, where a glide or a move ends without waiting.
      EXPECT_TRUE(Run());
      EXPECT_EQ(gScene.IsFrozen(), c.noFreeze == 0);
      ++runs;
    }
    EXPECT_EQ(runs, c.runs);
  }
}

TEST_F(SceneEvents, ViewMoveEndsExactlyOnItsTarget) {
  gScene.SetViewPos(500, 500);
  const int32_t rel = Post(fx::BuildViewMoveEvent({0, 3, 1, 0, 0, 0, 0, 100, -50}));
  // Shares of the way are cut toward zero: 100 / 3 gives 33, and -50 / 3 gives -16, so the first
  // stop is (533, 484). The last frame takes the whole distance, so no rounding is left over. The
  // cursor is put on the view position each time.
  const int32_t expected[][2] = {{533, 484}, {566, 467}, {600, 450}};
  for (const auto& e : expected) {
    EXPECT_TRUE(Run());
    EXPECT_EQ(gScene.GetViewX(), e[0]);
    EXPECT_EQ(gScene.GetViewY(), e[1]);
    EXPECT_EQ(gCursor.GetX(), e[0]);
    EXPECT_EQ(gCursor.GetY(), e[1]);
  }
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(rel));
  EXPECT_EQ(gScene.GetViewX(), 600);

  // Absolute, and not limited to the map.
  const int32_t abs = Post(fx::BuildViewMoveEvent({10, 2, 0, 0, 0, -100, 3000}));
  Run();
  // The start comes from the record, (0, 0), and not from the view at (600, 450): half of the way
  // to (-100, 3000) is (-50, 1500).
  EXPECT_EQ(gScene.GetViewX(), -50);
  EXPECT_EQ(gScene.GetViewY(), 1500);
  Run();
  EXPECT_EQ(gScene.GetViewX(), -100);
  EXPECT_EQ(gScene.GetViewY(), 3000);
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(abs));
}

TEST_F(SceneEvents, ShakeIsATriangleWaveAndRestoresTheViewExactly) {
  LoadFlags({{"shake", 1, 0}});
  gScene.SetViewPos(300, 200);
  fx::ShakeEventSpec spec;
  spec.ampX = 8;
  spec.ampY = 8;
  spec.halfPeriod = 2;
  spec.flag = "shake";
  spec.wait = 1;
  const int32_t slot = Post(fx::BuildShakeEvent(spec));
  // With a half period of 2 the offset climbs from -8 to 8 in two steps and falls back in two, so
  // it repeats every four frames.
  const int32_t offsets[] = {-8, 0, 8, 0, -8, 0};
  for (int32_t o : offsets) {
    EXPECT_TRUE(Run());
    // The offset is added to the view as it was at the start, not to the last shaken one, so no
    // drift builds up.
    EXPECT_EQ(gScene.GetViewX(), 300 + o);
    EXPECT_EQ(gScene.GetViewY(), 200 + o);
  }
  // Clearing the flag ends the shake in the next run, which puts the view back without adding an
  // offset.
  gFlagMap.SetFlag("shake", false);
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  EXPECT_EQ(gScene.GetViewX(), 300);
  EXPECT_EQ(gScene.GetViewY(), 200);
}

TEST_F(SceneEvents, ShakeInTilesWithDecayAndDuration) {
  gScene.SetViewPos(0, 0);
  // One tile in x (48), frames per step 2, half period 1, decay over 4 steps.
  fx::ShakeEventSpec spec;
  spec.ampX = 1;
  spec.pixels = 0;
  spec.halfPeriod = 1;
  spec.framesPerStep = 2;
  spec.decay = 4;
  const int32_t slot = Post(fx::BuildShakeEvent(spec));
  // Steps 0,0,1,1,2,2,3,3: A = 48, 48, 36, 36, 24, 24, 12, 12; p alternates 0, 1.
  const int32_t xs[] = {-48, -48, 36, 36, -24, -24, 12, 12};
  for (int32_t x : xs) {
    Run();
    EXPECT_EQ(gScene.GetViewX(), x);
  }
  Run();  // step 4: decayed to 0
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  // The view returns to its start although the last shaken frame left it at 12.
  EXPECT_EQ(gScene.GetViewX(), 0);

  // A new spec drops the tiles, decay and frames per step of the first shake, which would
  // otherwise change the count below.
  spec = fx::ShakeEventSpec();
  spec.ampX = 4;
  spec.duration = 3;
  const int32_t timed = Post(fx::BuildShakeEvent(spec));
  // Three shaken frames and one more run that restores the view and frees the slot.
  EXPECT_EQ(RunUntilFree(timed), 4);
  EXPECT_EQ(gScene.GetViewX(), 0);
}

// --- Types 12-17 ---

class SceneEventBoxes : public SceneEvents {
 protected:
  void SetUp() override {
    SceneEvents::SetUp();
    image_.Create(64, 64, 2);
  }
  int32_t MakeBox() {
    ColorBoxRecord rec;
    rec.dst = &image_;
    rec.width = 8;
    rec.height = 8;
    // Long enough that the box does not run out by itself during a test; when it goes, an event
    // has released it.
    rec.lifetime = 1000;
    rec.drawMode = 1;
    return gColorBoxPool.Add(rec);
  }
  clImage image_;
};

TEST_F(SceneEventBoxes, FadeSetsParametersAndEnds) {
  const int32_t box = MakeBox();
  ASSERT_GE(box, 0);
  fx::FadeEventSpec spec;
  spec.mode = 8;
  spec.start1 = 0;
  spec.end1 = 40;  // clamped to 32
  spec.start0 = 32;
  spec.end0 = 0;
  spec.frames = 3;
  spec.wait = 1;
  spec.box = box;
  const int32_t slot = Post(fx::BuildFadeEvent(spec));
  // The end of 40 counts as 32 before the shares are taken: 32 / 3 gives 10 and 64 / 3 gives 21.
  // Unclamped, the first frame would give 13. The other parameter runs down by the same shares, 32
  // - 10 = 22 and 32 - 21 = 11.
  const int32_t p1[] = {10, 21, 32}, p0[] = {22, 11, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Run());
    EXPECT_EQ(gColorBoxPool.GetBox(box)->GetRecord().params[1], p1[i]);
    EXPECT_EQ(gColorBoxPool.GetBox(box)->GetRecord().params[0], p0[i]);
  }
  // The target is reached in the third run; the fourth frees the slot.
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  EXPECT_TRUE(gColorBoxPool.GetBox(box)->IsCreated());  // the box stays
}

TEST_F(SceneEventBoxes, FadeWithoutFramesLastsUntilItsFlagClears) {
  LoadFlags({{"fog", 1, 0}});
  const int32_t box = MakeBox();
  fx::FadeEventSpec spec;
  spec.frames = 0;
  spec.flag = "fog";
  spec.box = box;
  // A start value that would show up in the box if the event touched its parameters; the check
  // below still finds 0.
  spec.start1 = 5;
  const int32_t slot = Post(fx::BuildFadeEvent(spec));
  for (int i = 0; i < 5; ++i) Run();
  EXPECT_TRUE(gScene.IsSceneEventActive(slot));
  EXPECT_EQ(gColorBoxPool.GetBox(box)->GetRecord().params[1], 0);  // no fade
  // Here the flag is what ends the event, and the box goes with it. A fade with a frame count
  // leaves its box alone.
  gFlagMap.SetFlag("fog", false);
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  EXPECT_FALSE(gColorBoxPool.GetBox(box)->IsCreated());  // released
}

TEST_F(SceneEventBoxes, BoxEventsWithoutACreatedBoxEnd) {
  for (const fx::Bytes& image : {fx::BuildFadeEvent({0, 0, 0, 0, 0, 5, "", 1, 3}),
                                 fx::BuildBoxBlinkEvent({1, 5, 1, 3}), fx::BuildFadeEvent({0, 0, 0, 0, 0, 5, "", 1, 99})}) {
    const int32_t slot = Post(image);
    // The fades carry a frame count of 5 and all three events ask to wait, but without a box they
    // end in the first run and do not hold the script.
    EXPECT_FALSE(Run());
    EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  }
}

TEST_F(SceneEventBoxes, BlinkHidesTheSecondHalfOfEachPeriod) {
  const int32_t box = MakeBox();
  const int32_t slot = Post(fx::BuildBoxBlinkEvent({2, 6, 1, box}));
  // Two frames shown and two hidden make one period, so the six frames end halfway through the
  // second.
  const bool visible[] = {true, true, false, false, true, true};
  for (bool v : visible) {
    gColorBoxPool.PostUpdate();  // shows it again
    EXPECT_TRUE(Run());
    EXPECT_EQ(gColorBoxPool.GetBox(box)->IsVisible(), v);
  }
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
}

TEST_F(SceneEvents, CursorShowFormAndFreeGlide) {
  const int32_t show = Post(fx::BuildShowCursorEvent({1, 2}));
  for (int i = 0; i < 2; ++i) {
    // Hidden before each run, so a visible cursor afterwards is the event's doing. The third run
    // ends the event and leaves the cursor hidden.
    gCursor.Show(0);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(gCursor.IsVisible());
  }
  gCursor.Show(0);
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gCursor.IsVisible());
  EXPECT_FALSE(gScene.IsSceneEventActive(show));

  Post(fx::BuildFormEvent({1, 2, 0, 1}));
  gCursor.Show(0);
  EXPECT_FALSE(Run());
  EXPECT_EQ(gCursor.GetForm(), 2);
  EXPECT_TRUE(gCursor.IsVisible());
  ClearLog();
  // Form 4 is refused, so the event ends in its first run and does not use its five frames.
  const int32_t badForm = Post(fx::BuildFormEvent({1, 4, 0, 5}));
  Run();
  EXPECT_EQ(GetLogLine(0), "指定游標時不正確的游標形式:4");
  EXPECT_FALSE(gScene.IsSceneEventActive(badForm));

  // Free glide: follow mode 2 keeps the cursor near the middle of the view.
  gScene.SetViewPos(0, 0);
  fx::FreeGlideEventSpec glide;
  glide.form = 3;
  glide.startX = 0;
  glide.startY = 0;
  glide.targetX = 960;
  glide.targetY = 0;
  glide.frames = 2;
  glide.follow = 2;
  glide.wait = 1;
  const int32_t g = Post(fx::BuildFreeGlideEvent(glide));
  EXPECT_TRUE(Run());
  EXPECT_EQ(gCursor.GetX(), 480);
  // The cursor is halfway to 960, and the view is set 288 pixels to its left, which keeps it near
  // the middle.
  EXPECT_EQ(gScene.GetViewX(), 480 - 288);
  EXPECT_EQ(gCursor.GetForm(), 3);
  // This type holds the script by its wait alone; unlike the glide of type 1 it does not lock the
  // input.
  EXPECT_FALSE(gScene.IsInputLocked());
  EXPECT_TRUE(Run());
  EXPECT_EQ(gCursor.GetX(), 960);
  EXPECT_EQ(gScene.GetViewX(), 960 - 288);
  EXPECT_FALSE(Run());
  EXPECT_FALSE(gScene.IsSceneEventActive(g));
  ClearLog();
  // The rest of the glide stays as it was, so the bad form is the one reason for the line below.
  glide.form = 7;
  Post(fx::BuildFreeGlideEvent(glide));
  Run();
  EXPECT_EQ(GetLogLine(0), "移動游標時指定不正確的游標形式:7");
}

TEST_F(SceneEvents, CloseMessageFinishesTheWindowOnItsTenthRun) {
  const int32_t slot = Post(fx::BuildCloseMessageEvent({1, 10}));
  for (int i = 1; i <= 9; ++i) {
    gCursor.Show(0);
    EXPECT_FALSE(Run());
    // The event shows the cursor in every run while the window is still open, even after the test
    // has hidden it.
    EXPECT_TRUE(gCursor.IsVisible());
    EXPECT_FALSE(gMessage.IsFinished()) << i;
    EXPECT_TRUE(gScene.IsSceneEventActive(slot));
  }
  Run();
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));

  // Without a delay it only waits for the window to finish by itself.
  gMessage.SetFinished(0);
  const int32_t open = Post(fx::BuildCloseMessageEvent({0, 0}));
  // Twice the delay used above, to show that no hidden time limit closes the window.
  for (int i = 0; i < 20; ++i) Run();
  EXPECT_TRUE(gScene.IsSceneEventActive(open));
  EXPECT_FALSE(gMessage.IsFinished());
  gMessage.SetFinished(1);
  Run();
  EXPECT_FALSE(gScene.IsSceneEventActive(open));
}

// Every waited event calls Wait in each run it is still going; events
// posted without the wait field never do.
TEST_F(SceneEvents, WaitInEveryWaitedRun) {
  // Two units, because the blink, show and turn events address units 0 and 1.
  Unit(0, 0);
  Unit(48, 0);
  struct Case {
    const char* name;
    fx::Bytes waited, free;
  };
  // The two records of a row differ in the wait field alone, so a different result can only come
  // from that field.
  const std::vector<Case> cases = {
      {"walk", fx::BuildWalkEvent({0, false, true, false, 1, 12, "RRDD", {}}),
       fx::BuildWalkEvent({0, false, false, false, 1, 12, "RRDD", {}})},
      {"commands", fx::BuildCommandEvent({0, 4, {{4, 2}, {2, 1}}, 1, 0, 1}),
       fx::BuildCommandEvent({0, 4, {{4, 2}, {2, 1}}, 1, 0, 0})},
      {"coords", fx::BuildCoordEvent({0, 4, {{4, 60, 0}}, 1, 0, 0, 1}),
       fx::BuildCoordEvent({0, 4, {{4, 60, 0}}, 1, 0, 0, 0})},
      {"blink", fx::BuildBlinkEvent({0, 1, 1, 1, 1, 2, 1}), fx::BuildBlinkEvent({0, 1, 1, 1, 1, 2, 0})},
      {"show", fx::BuildShowUnitsEvent({0, 1, 1, 2, 1}), fx::BuildShowUnitsEvent({0, 1, 1, 2, 0})},
      {"turn", fx::BuildTurnEvent({0, 1, 2, 0, 2, 1}), fx::BuildTurnEvent({0, 1, 2, 0, 2, 0})},
      {"view", fx::BuildViewMoveEvent({0, 4, 1, 0, 0, 0, 0, 8, 8}),
       fx::BuildViewMoveEvent({0, 4, 0, 0, 0, 0, 0, 8, 8})},
      {"shake", fx::BuildShakeEvent({4, 4, 2, 0, 1, 5, 1, "", 1}), fx::BuildShakeEvent({4, 4, 2, 0, 1, 5, 1, "", 0})},
      {"cursor", fx::BuildShowCursorEvent({1, 4}), fx::BuildShowCursorEvent({0, 4})},
      {"form", fx::BuildFormEvent({0, 1, 1, 4}), fx::BuildFormEvent({0, 1, 0, 4})},
      {"glide", fx::BuildFreeGlideEvent({0, 0, 0, 0, 0, 4, 96, 96, 1}),
       fx::BuildFreeGlideEvent({0, 0, 0, 0, 0, 4, 96, 96, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool waited : {true, false}) {
      // Undoes what the previous event did: the walks and moves need their way in front of them
      // again, and the show event needs an absent unit or it would have nothing to do.
      gScene.GetIcon(0)->SetPos(0, 0);
      gScene.GetIcon(1)->GetCharData()->SetData(attr::kPresent, 0);
      const int32_t slot = Post(waited ? c.waited : c.free);
      int runs = 0, waits = 0;
      while (gScene.IsSceneEventActive(slot) && runs < 50) {
        const bool w = Run();
        ++runs;
        // The run that frees the slot is not compared, because types differ there: a walk still
        // waits in it and a blink does not.
        if (gScene.IsSceneEventActive(slot)) {
          EXPECT_EQ(w, waited) << runs;
        }
        waits += w ? 1 : 0;
      }
      // Makes sure the event stayed active for at least two runs, so the comparison in the loop
      // was really made.
      EXPECT_GT(runs, 2);
      EXPECT_FALSE(gScene.IsSceneEventActive(slot));
      if (!waited) {
        // Counts the last run as well: an event without the wait field must not wait there either.
        EXPECT_EQ(waits, 0);
      }
    }
  }
}

// --- Numbers at the ends of their range ---

// Every number of a record is data. The runners compute in 64 bits and
// saturate only what they keep (view, positions, offsets, counters), and a
// glide's last frame lies exactly on its target.
TEST_F(EventSprites, NumbersAtTheEndsOfTheirRangeSaturateAndGlidesEndOnTheirTarget) {
  static constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // Reads a number straight from the record at a byte offset. It also works after the event has
  // ended, since the freed slot still holds its record.
  auto field = [](int32_t slot, size_t at) { return gScene.GetSceneEvent(slot)->I32(at); };
  struct Row {
    const char* name;
    std::function<void()> play;
  };
  const std::vector<Row> rows = {
      {"type 15, follow 2, from and to the lowest x and y",
       [&] {
         fx::FreeGlideEventSpec g;
         g.startX = g.targetX = g.startY = g.targetY = kMin;
         g.frames = 1;
         g.follow = 2;
         const int32_t slot = Post(fx::BuildFreeGlideEvent(g));
         Run();
         // The view took x - 288 and y - 216 (both saturated); setting the
         // cursor then keeps cursor and view on the map's corner.
         EXPECT_EQ(gCursor.GetX(), 0);
         EXPECT_EQ(gCursor.GetY(), 0);
         EXPECT_EQ(gScene.GetViewX(), 0);
         EXPECT_EQ(gScene.GetViewY(), 0);
         Run();
         EXPECT_FALSE(gScene.IsSceneEventActive(slot));
       }},
      {"type 6, one frame a turn, the lowest count of quarter turns",
       [&] {
         clIcon* u = Unit(0, 0);
         u->SetDir(0);
         const int32_t slot = Post(fx::BuildTurnEvent({0, 0, 1, 0, kMin, 0}));
         Run();
         EXPECT_EQ(u->GetDir(), 1);
         EXPECT_FALSE(gScene.IsSceneEventActive(slot));
         // Counting down from the lowest value must stay there. If it wrapped, it would become a
         // huge positive count and the unit would go on turning.
         EXPECT_EQ(field(slot, 133), kMin);
       }},
      {"type 4, shown 1, hidden 0, the lowest count of cycles",
       [&] {
         clIcon* u = Unit(0, 0);
         const int32_t slot = Post(fx::BuildBlinkEvent({0, 0, 0, 1, 0, kMin, 0}));
         Run();
         EXPECT_TRUE(gScene.IsSceneEventActive(slot));
         EXPECT_EQ(u->GetCharData()->GetData(attr::kPresent), 1);
         EXPECT_EQ(field(slot, 133), kMin);
         EXPECT_EQ(field(slot, 117), 1);  // finished
         Run();
         EXPECT_FALSE(gScene.IsSceneEventActive(slot));
         EXPECT_EQ(u->GetCharData()->GetData(attr::kPresent), 0);  // the final state
       }},
      {"type 7, the lowest count of plays, released at the end",
       [&] {
         clSprite* s = LoadSprite(3);
         s->GetAni().SetFrame(2, 0);  // outside frames 0-1: the play is over
         const int32_t slot = Post(fx::BuildPlayEvent({3, -1, 1, 0, 0, 1, kMin}));
         Run();
         // A count far below zero is over after the current play, so the sprite is released in the
         // first run.
         EXPECT_FALSE(gScene.IsSceneEventActive(slot));
         EXPECT_FALSE(s->IsLoaded());
       }},
      {"type 7, the lowest count of plays, holding its last frame",
       [&] {
         clSprite* s = LoadSprite(3);
         s->GetAni().SetFrame(2, 0);
         const int32_t slot = Post(fx::BuildPlayEvent({3, -1, 0, 0, 0, 1, kMin}));
         Run();
         Run();
         EXPECT_TRUE(gScene.IsSceneEventActive(slot));
         // The animation stood on frame 2, outside the play; holding sets it back to the last
         // frame of the range.
         EXPECT_EQ(s->GetAni().GetFrame(), 1);
         EXPECT_EQ(field(slot, 121), 1);  // holding
         EXPECT_EQ(field(slot, 133), kMin);
       }},
      {"type 2, follow 2, a step left from the view at -2147483647",
       [&] {
         clIcon* u = Unit(kMin + 1, 96);
         Post(fx::BuildViewMoveEvent({2, 1, 0, 0, 0, kMin + 1, 0}));
         Run();
         ASSERT_EQ(gScene.GetViewX(), kMin + 1);
         // Drops the view move that set up the start, so that it does not run again beside the
         // command below.
         gScene.ClearSceneEvents();
         const int32_t slot = Post(fx::BuildCommandEvent({0, 0, {{3, 1}}, 0, 2, 0}));
         Run();
         // Unit and view two pixels left, both saturated; setting the cursor
         // on the unit then brings the view back onto the map.
         EXPECT_EQ(u->GetX(), kMin);
         EXPECT_EQ(gScene.GetViewX(), 0);
         EXPECT_EQ(gCursor.GetX(), 0);
         Run();
         EXPECT_FALSE(gScene.IsSceneEventActive(slot));
       }},
      {"type 3, follow 2, toward tile (20, 0) from the view at 2147483647",
       [&] {
         clIcon* u = Unit(0, 0);
         gScene.SetViewPos(kMax, 0);
         fx::CoordEventSpec c;
         c.speed = 0;
         c.commands = {{2, 20, 0}};
         c.pixels = 0;
         c.follow = 2;
         Post(fx::BuildCoordEvent(c));
         Run();
         EXPECT_EQ(u->GetX(), 2);
         // The view moved by 2 (saturated), then the cursor set on the unit
         // brought it onto the map and over the unit.
         EXPECT_EQ(gScene.GetViewX(), 2);
       }},
      {"type 7 over sprite 0 after a type 8 saturated its x offset",
       [&] {
         clSprite* s = LoadSprite(0);
         gSceEve.SetAniCood(0, 10, 5);
         const int32_t move = Post(fx::BuildSpriteMoveEvent({0, kMax, 0, 1, 0}));
         Run();
         EXPECT_EQ(gSceEve.GetAniOffX(0), kMax);
         EXPECT_EQ(gSceEve.GetAniOffY(0), 5);
         // A second run is needed to free the move's slot, so that the play below works on the
         // offsets alone.
         Run();
         ASSERT_FALSE(gScene.IsSceneEventActive(move));
         Post(fx::BuildPlayEvent({0, -1, 0, 0, 0, 3, -1}));
         Run();
         EXPECT_EQ(s->GetOffsetX(), kMax);  // 2147483647 + 274, saturated
         EXPECT_EQ(s->GetOffsetY(), 5 + 231);
       }},
      {"type 10, absolute, one frame from -2000000000 to 2000000000",
       [&] {
         const int32_t slot = Post(fx::BuildViewMoveEvent({2, 1, 0, -2000000000, 0, 2000000000, 0}));
         Run();
         // The way is 4000000000, more than 32 bits hold, so the difference has to be taken in 64
         // bits to land on the target.
         EXPECT_EQ(gScene.GetViewX(), 2000000000);
         EXPECT_EQ(gCursor.GetX(), 2000000000);
         Run();
         EXPECT_FALSE(gScene.IsSceneEventActive(slot));
       }},
      {"type 10, absolute, three frames from -2000000000 to 2000000000",
       [&] {
         Post(fx::BuildViewMoveEvent({10, 3, 0, -2000000000, 7, 2000000000, -7}));
         // -2000000000 + 4000000000 k / 3: 1333333333 and 2666666666 after truncation.
         const int32_t xs[] = {-666666667, 666666666, 2000000000};
         // 14 / 3 is cut to 4 and 28 / 3 to 9, which gives 7 - 4 = 3 and 7 - 9 = -2; the last
         // frame is exactly -7.
         const int32_t ys[] = {3, -2, -7};  // 7 - 14 k / 3
         for (int k = 0; k < 3; ++k) {
           Run();
           EXPECT_EQ(gScene.GetViewX(), xs[k]) << k;
           EXPECT_EQ(gScene.GetViewY(), ys[k]) << k;
         }
       }},
      {"type 15 from the lowest to the highest x over two frames",
       [&] {
         fx::FreeGlideEventSpec g;
         g.startX = kMin;
         g.targetX = kMax;
         g.startY = kMax;
         g.targetY = kMin;
         g.frames = 2;
         Post(fx::BuildFreeGlideEvent(g));
         Run();
         // Half of 4294967295 is 2147483647 after truncation.
         EXPECT_EQ(gCursor.GetX(), -1);
         EXPECT_EQ(gCursor.GetY(), 0);
         Run();
         EXPECT_EQ(gCursor.GetX(), kMax);
         EXPECT_EQ(gCursor.GetY(), kMin);
       }},
      {"type 1 from a cursor at -2147483647 to x 2147483647",
       [&] {
         gCursor.MoveTo(kMin + 1, 0);
         Post(fx::BuildGlideEvent({1, kMax, 0, 1}));
         Run();
         // On its target, which setting the cursor keeps on the map's last column.
         EXPECT_EQ(gCursor.GetX(), 40 * 48 - 48);
       }},
      {"type 0, a step right from the highest x",
       [&] {
         clIcon* u = Unit(kMax, 0);
         fx::WalkEventSpec w;
         // Without following, the cursor does not take the unit's x, and the row tests the step
         // alone.
         w.follow = false;
         w.route = "R";
         Post(fx::BuildWalkEvent(w));
         Run();
         EXPECT_EQ(u->GetX(), kMax);
         EXPECT_EQ(u->GetDir(), 3);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The event sprites belong to the runner and not to the scene, so Fresh does not take care of
    // them. The view and cursor are put back by hand as well, because the rows leave them at
    // extreme values.
    gSceEve.ReleaseEventSprites();
    Fresh();
    gScene.SetViewPos(0, 0);
    gCursor.MoveTo(0, 0);
    row.play();
    // Extreme numbers are valid data, so no row may end in one of the fault lines.
    EXPECT_EQ(GetLogLine(0), "");
  }
}

}  // namespace
