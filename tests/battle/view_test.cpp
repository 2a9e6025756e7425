// The view and the cursor: placing the cursor, key steps, edge scrolling,
// gliding to the pointer and the input lock.
#include "battle/cursor_test_support.h"

#include "engine/keyinput.h"

namespace {

using bt::CursorFixture;

// The cases call the scene's one-frame steps directly and compare pixel positions. A tile is 48
// pixels and the view 624 x 480, so 13 by 10 tiles.
class ViewTest : public CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    LoadCursor();
    gCursorTrail = 0;
  }
  // The pointer at a view position (the display is the view).
  static void Pointer(int32_t x, int32_t y) { gEngine.OnMouseMove(x, y, 0); }
  // Frames until the scene has drawn twice since the map was set up.
  static void Settle() {
    // Input stays locked until the scene has entered its draw list twice. A case that calls Update
    // and expects steering has to run this first.
    gScene.EnterDrawList();
    gScene.EnterDrawList();
    gEngine.ClearDraw();
  }
};

// One row holds the map size in tiles, the view before the call, the requested cursor, and then
// the cursor and view expected after it.
struct PlaceCase {
  int32_t columns, rows;
  int32_t viewX, viewY;
  int32_t x, y;
  int32_t cursorX, cursorY;
  int32_t newViewX, newViewY;
};

TEST_F(ViewTest, SetCursorKeepsTheCursorOnTheMapAndInView) {
  const std::vector<PlaceCase> cases = {
      {40, 30, 300, 0, 1000, 0, 1000, 0, 424, 0},        // 1000 - 576
      {40, 30, 300, 0, 700, 0, 700, 0, 300, 0},          // inside: the view stays
      {40, 30, 300, 100, 200, 50, 200, 50, 200, 50},     // left of and above the view
      {40, 30, 0, 0, 0, 500, 0, 500, 0, 68},             // 500 - 432
      {40, 30, 300, 300, -5, -5, 0, 0, 0, 0},
      {40, 30, 0, 0, 5000, 5000, 1872, 1392, 1296, 960},  // 1920 - 624, 1440 - 480
      {40, 30, 2000, 2000, 1500, 1200, 1500, 1200, 1296, 960},
      {10, 8, 0, 0, 1000, 1000, 432, 336, 0, 0},         // a map smaller than the view
      {10, 8, 50, 50, 100, 100, 100, 100, 0, 0},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " to " << c.x << "," << c.y);
    gScene.SetMapForTests(c.columns, c.rows);
    gScene.SetViewPos(c.viewX, c.viewY);
    // The cursor is held on the map first, the view then moves just far enough to show its whole
    // tile, and last the view is held on the map. A map smaller than the view ends at view 0.
    gScene.SetCursor(c.x, c.y);
    EXPECT_EQ(gCursor.GetX(), c.cursorX);
    EXPECT_EQ(gCursor.GetY(), c.cursorY);
    EXPECT_EQ(gScene.GetViewX(), c.newViewX);
    EXPECT_EQ(gScene.GetViewY(), c.newViewY);
  }
}

TEST_F(ViewTest, AKeyStepMovesOneTileAtTheSettingsSpeed) {
  // The steps are 8, 12, 16, 24 and 48 pixels a frame, each a divisor of 48, so a step ends
  // exactly on a tile.
  const int32_t framesPerTile[5] = {6, 4, 3, 2, 1};
  for (int32_t speed = 0; speed < 5; ++speed) {
    SCOPED_TRACE(speed);
    gCursorSpeed = speed;
    gScene.SetCursor(96, 96);
    int32_t frames = 0;
    // This call already moves the first frame, so at speed 4 the whole step is done here and the
    // loop below never runs.
    gScene.ScrollByKey(4);
    ++frames;
    // Later directions are ignored until the step is done.
    while (gScene.GetKeyScrollFrames() > 0) {
      gScene.ScrollByKey(1);
      ++frames;
    }
    EXPECT_EQ(frames, framesPerTile[speed]);
    EXPECT_EQ(gCursor.GetX(), 144);
    EXPECT_EQ(gCursor.GetY(), 96);
  }
  gCursorSpeed = 3;
  // At speed 3 one frame is 24 pixels, half a tile. Directions 1 to 4 are up, left, down, right; 5
  // to 8 are the diagonals, from up-left by way of down-left and down-right to up-right.
  const int32_t moves[8][2] = {{0, -24}, {-24, 0}, {0, 24}, {24, 0}, {-24, -24}, {-24, 24}, {24, 24}, {24, -24}};
  for (int32_t d = 1; d <= 8; ++d) {
    gScene.SetCursor(480, 240);
    gScene.ScrollByKey(d);
    EXPECT_EQ(gCursor.GetX(), 480 + moves[d - 1][0]) << d;
    EXPECT_EQ(gCursor.GetY(), 240 + moves[d - 1][1]) << d;
    // Drops the second half of the step; otherwise the next direction would be ignored.
    gScene.LockInput();
  }
  gScene.SetCursor(480, 240);
  gScene.ScrollByKey(0);
  EXPECT_EQ(gScene.GetKeyScrollFrames(), 0);
  gScene.ScrollByKey(9);  // no such direction: the step runs but moves nothing
  EXPECT_EQ(gScene.GetKeyScrollFrames(), 1);
  EXPECT_EQ(gCursor.GetX(), 480);
}

TEST_F(ViewTest, AnOutOfRangeSpeedIsStoredBackInsideTheTable) {
  gCursorSpeed = 7;
  gScene.ScrollByKey(3);
  EXPECT_EQ(gCursorSpeed, 4);
  // Speed 4 covers the 48 pixels in one frame, which leaves no frames to run.
  EXPECT_EQ(gCursor.GetY(), 48);
  EXPECT_EQ(gScene.GetKeyScrollFrames(), 0);
  gCursorSpeed = -2;
  // Keeps the pointer away from the edges, so the EdgeScroll call below returns false and yet
  // corrects the speed.
  Pointer(300, 200);
  gScene.GlideCursorTo(0, 0);
  EXPECT_EQ(gCursorSpeed, 0);
  gCursorSpeed = 9;
  EXPECT_FALSE(gScene.EdgeScroll());
  EXPECT_EQ(gCursorSpeed, 4);
}

TEST_F(ViewTest, ShiftMovesTheViewAndSetCursorPullsItBack) {
  gScene.SetViewPos(96, 0);
  gScene.SetCursor(480, 240);
  // 24 moves the cursor as direction 4 does, 24 pixels a frame here, and takes the view along.
  gScene.ScrollByKey(24);
  EXPECT_EQ(gScene.GetViewX(), 120);
  EXPECT_EQ(gCursor.GetX(), 504);
  gScene.ScrollByKey(24);  // the rest of the step, with the view
  EXPECT_EQ(gScene.GetViewX(), 144);
  EXPECT_EQ(gCursor.GetX(), 528);
  // 1296 is the view's last position on this map, 1920 - 624, so the cursor moves on alone.
  gScene.SetViewPos(1296, 0);
  gScene.SetCursor(1800, 0);
  gScene.ScrollByKey(24);
  EXPECT_EQ(gScene.GetViewX(), 1296);  // pulled back inside the map
  EXPECT_EQ(gCursor.GetX(), 1824);
  // Ends the half-finished step, so that the 25 below starts a new one.
  gScene.LockInput();
  gScene.SetViewPos(0, 0);
  gScene.SetCursor(0, 0);
  gScene.ScrollByKey(25);
  EXPECT_EQ(gScene.GetViewX(), 0);
  EXPECT_EQ(gScene.GetViewY(), 0);
}

TEST_F(ViewTest, ThePointerOnTheTopRowScrollsOneTileAtATime) {
  gScene.SetViewPos(0, 240);
  gScene.SetCursor(96, 400);
  Pointer(100, 0);
  // The starting call moves nothing; movement begins with the next one, and the cursor travels
  // with the view.
  EXPECT_TRUE(gScene.EdgeScroll());  // starts a step
  EXPECT_EQ(gScene.GetViewY(), 240);
  EXPECT_TRUE(gScene.EdgeScroll());
  EXPECT_EQ(gScene.GetViewY(), 216);
  EXPECT_EQ(gCursor.GetY(), 376);
  EXPECT_TRUE(gScene.EdgeScroll());  // the step ends and the next one starts
  EXPECT_EQ(gScene.GetViewY(), 192);
  EXPECT_EQ(gCursor.GetY(), 352);
  Pointer(300, 200);
  // The step begun before the pointer left still runs to its end: 192 to 168 here, then 144.
  EXPECT_TRUE(gScene.EdgeScroll());
  EXPECT_TRUE(gScene.EdgeScroll());  // the last frame of the step still reports it
  EXPECT_EQ(gScene.GetViewY(), 144);
  EXPECT_FALSE(gScene.EdgeScroll());
  // The other edges: x <= 8 and x >= 631 in pointer coordinates, the last row.
  const int32_t edges[4][4] = {{16, 100, -24, 0}, {17, 100, 0, 0}, {639, 100, 24, 0}, {300, 479, 0, 24}};
  for (const auto& e : edges) {
    // Two calls leave a step half done, so it is dropped before the next edge is tried.
    gScene.LockInput();
    gScene.SetViewPos(480, 240);
    gScene.SetCursor(720, 480);
    // Pointer coordinates lie 8 below the position passed in: 16 becomes 8 and scrolls, 17 becomes
    // 9 and does not, 639 becomes 631.
    Pointer(e[0], e[1]);
    gScene.EdgeScroll();
    gScene.EdgeScroll();
    EXPECT_EQ(gScene.GetViewX() - 480, e[2]) << e[0] << "," << e[1];
    EXPECT_EQ(gScene.GetViewY() - 240, e[3]) << e[0] << "," << e[1];
  }
}

TEST_F(ViewTest, GlidesTakeTheDistanceOverTwiceTheSpeed) {
  struct GlideCase {
    int32_t fromX, fromY, toX, toY, frames;
  };
  const std::vector<GlideCase> cases = {
      {0, 0, 480, 0, 10}, {0, 0, 100, 0, 3}, {48, 48, 96, 96, 2}, {96, 96, 96, 96, 0}, {0, 0, 47, 0, 1},
  };
  for (const GlideCase& c : cases) {
    gScene.SetCursor(c.fromX, c.fromY);
    // A frame covers up to 48 pixels, rounded up to whole frames: 100 takes 3 and 47 takes 1. The
    // diagonal takes 2, so the longer axis alone does not decide. These glides are not run out, so
    // each call must replace the frame count.
    gScene.GlideCursorTo(c.toX, c.toY);
    EXPECT_EQ(gScene.GetGlideFrames(), c.frames) << c.toX << "," << c.toY;
    EXPECT_EQ(gScene.IsGliding(), c.frames != 0);
  }
  gScene.SetCursor(0, 0);
  gScene.GlideCursorTo(100, 0);
  // Positions come from the whole distance, 100 x 1 / 3 = 33 and 100 x 2 / 3 = 66, so the last
  // step lands on 100. Adding 33 three times would stop at 99.
  const int32_t xs[3] = {33, 66, 100};
  for (int32_t x : xs) {
    gScene.GlideCursorStep();
    EXPECT_EQ(gCursor.GetX(), x);
  }
  EXPECT_FALSE(gScene.IsGliding());
}

TEST_F(ViewTest, TheMouseAimsAtTheTileUnderThePointer) {
  struct AimCase {
    int32_t mouseX, mouseY, column, row;
  };
  const std::vector<AimCase> cases = {
      {631, 0, 12, 0}, {632, 0, 12, 0}, {639, 479, 12, 9}, {8, 48, 0, 1}, {56, 95, 1, 1}, {0, 0, 0, 0},
  };
  for (const AimCase& c : cases) {
    // Stops any scroll or glide of the case before. The lock itself must then be cleared, because
    // a locked scene ignores the mouse, as the end of this test shows.
    gScene.LockInput();
    gScene.PostUpdate();  // clears the lock
    gScene.SetViewPos(96, 48);
    gScene.SetCursor(96, 48);
    Pointer(c.mouseX, c.mouseY);
    gScene.OnMouseMove(c.mouseX, c.mouseY, 0);
    while (gScene.IsGliding()) gScene.GlideCursorStep();
    // The 8 pixel side margin comes off first and the column is held to 0 to 12: 632 - 8 = 624
    // would be column 13 and becomes 12, while 0 gives column 0. The view's offset of 96 is then
    // added.
    EXPECT_EQ(gCursor.GetX(), c.column * 48 + 96) << c.mouseX;
    EXPECT_EQ(gCursor.GetY(), c.row * 48 + 48) << c.mouseY;
  }
  gScene.LockInput();
  gScene.OnMouseMove(300, 300, 0);
  EXPECT_FALSE(gScene.IsGliding());
}

TEST_F(ViewTest, LockInputStopsEveryScrollAndTheFrameSnapsToTheGrid) {
  Settle();
  gScene.SetCursor(96, 96);
  // Leaves the cursor at 120, between two tiles, which makes a snap visible later.
  gScene.ScrollByKey(4);
  Pointer(300, 0);
  gScene.EdgeScroll();
  gScene.GlideCursorTo(480, 96);
  gScene.LockInput();
  EXPECT_EQ(gScene.GetKeyScrollFrames(), 0);
  EXPECT_EQ(gScene.GetEdgeScrollFrames(), 0);
  EXPECT_FALSE(gScene.IsGliding());
  EXPECT_TRUE(gScene.IsInputLocked());
  // A locked frame neither steers nor snaps.
  Pointer(300, 200);
  gScene.Update();
  // Still off the grid: the locked Update left the cursor alone.
  EXPECT_EQ(gCursor.GetX(), 120);
  gScene.PostUpdate();
  EXPECT_FALSE(gScene.IsInputLocked());
  // With nothing to do, the frame snaps cursor and view to whole tiles.
  gScene.SetViewPos(50, 30);
  gScene.Update();
  // Snapping rounds down: 120 to 96, and the view from 50 to 48 and from 30 to 0. Rounding to the
  // nearest tile would take 30 to 48.
  EXPECT_EQ(gCursor.GetX(), 96);
  EXPECT_EQ(gScene.GetViewX(), 48);
  EXPECT_EQ(gScene.GetViewY(), 0);
}

TEST_F(ViewTest, TheFirstTwoFramesLockTheInputAndDrawNoMap) {
  gScene.SetCursor(96, 96);
  // On the top row the pointer would start an edge scroll at once if the input were not locked.
  Pointer(300, 0);
  gScene.Update();
  EXPECT_TRUE(gScene.IsInputLocked());
  EXPECT_EQ(gScene.GetEdgeScrollFrames(), 0);
  gScene.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  gScene.PostUpdate();
  gScene.Update();
  gScene.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  gScene.PostUpdate();
  EXPECT_EQ(gScene.GetSettleCount(), 2);
  gScene.Update();  // the third frame steers
  // The two frames of a fresh step at this speed: the scroll has started but not yet moved.
  EXPECT_EQ(gScene.GetEdgeScrollFrames(), 2);
  gScene.EnterDrawList();
  EXPECT_GE(DrawIndex(&gCursor.GetSprite()), 0);
}

}  // namespace
