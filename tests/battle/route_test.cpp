// The posters of cursor glides and unit walks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/scene_event_builder.h"
#include "fixtures/table_builders.h"
#include "harness.h"
#include "battle/cursor_test_support.h"

namespace {

// Fixture for the calls that post scene events instead of moving things at once. Tests call
// MoveCursorTo, MoveCursorToIcon or MoveIconAlongRoute, take the returned slot (or -1 on refusal),
// and then either read the posted record by byte offset or run the scene events frame by frame and
// watch the cursor and the unit.
class Posters : public bt::CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    gCursorTrail = 0;
    gScene.SetMapForTests(40, 40);
    LoadCursor();
    // Base records 0-3 with walking speeds 0, 4, 9 and 2.
    std::vector<fx::Bytes> recs;
    // A record's position in this list is the base id given to a unit, so the order matters: ids 0
    // to 3 stand for the steps of 4, 16, 48 and 8 pixels that the walk cases expect.
    for (uint8_t speed : {0, 4, 9, 2}) {
      fx::BaseSpec b;
      b.moveSpeed = speed;
      recs.push_back(fx::BaseRecord(b));
    }
    ASSERT_TRUE(gBaseData.LoadFrom(fx::TableFile(recs)));
  }
  static clIcon* Unit(int32_t x, int32_t y, int32_t base) {
    auto icon = std::make_unique<clIcon>();
    icon->SetPos(x, y);
    icon->GetCharData()->SetData(attr::kCamp, 1);
    icon->GetCharData()->SetData(attr::kPresent, 1);
    icon->GetCharData()->SetData(attr::kBaseId, base);
    // Taken before the move, which leaves icon empty. The scene owns the unit from then on, so the
    // pointer must not outlive it there.
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }
  static RangeData Route(const std::string& route) {
    RangeData rd;
    const std::vector<uint8_t> codes = fx::RoutePathCodes(route);
    // The length is the full code count even if the path array holds fewer, so an overlong route
    // still reaches the poster with its real length.
    rd.pathLength = static_cast<int32_t>(codes.size());
    for (size_t i = 0; i < codes.size() && i < rd.path.size(); ++i) rd.path[i] = codes[i];
    return rd;
  }
};

TEST_F(Posters, MoveCursorToRefusesNegativeCoordinates) {
  EXPECT_EQ(gScene.MoveCursorTo(-1, 0, 1), -1);
  EXPECT_EQ(GetLogLine(0), "嘗試把游標移動到不正確的座標:-1,0");
  EXPECT_EQ(gScene.MoveCursorTo(5, -2, 1), -1);
  EXPECT_EQ(GetLogLine(0), "嘗試把游標移動到不正確的座標:5,-2");
  EXPECT_FALSE(gScene.IsSceneEventActive(0));
}

TEST_F(Posters, MoveCursorToPostsAGlideOfDistanceOverTwiceTheSpeed) {
  struct Case {
    int32_t speedSetting, x, y, frames;
  };
  // Distances from (48, 48): 480 -> 480/48 = 10 at speed 3 (24); 100 -> ceil(100/16) = 7
  // at speed 0 (8); sqrt(30^2 + 40^2) = 50 -> ceil(50/96) = 1 at speed 4; the
  // cursor's own tile -> 0. A setting of 7 is forced to 4 and stored back.
  const Case cases[] = {{3, 528, 48, 10}, {0, 48, 148, 7}, {4, 78, 88, 1}, {3, 48, 48, 0}, {7, 48, 1000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // Empties the slots so that this case's event lands in slot 0 again.
    gScene.ClearSceneEvents();
    gCursor.MoveTo(48, 48);
    gCursorSpeed = c.speedSetting;
    const int32_t slot = gScene.MoveCursorTo(c.x, c.y, 0);
    ASSERT_EQ(slot, 0);
    const SceneEventRecord* r = gScene.GetSceneEvent(slot);
    EXPECT_EQ(r->GetType(), 1);
    EXPECT_EQ(r->I32(9), c.frames);
    EXPECT_EQ(r->I32(13), c.x);
    EXPECT_EQ(r->I32(17), c.y);
    EXPECT_EQ(r->I32(21), 0);
    // The last case covers 952 pixels from the setting 7: at speed 4 that is 952 / 96, rounded up
    // to 10 frames, and the setting itself must have come down to 4.
    EXPECT_LE(gCursorSpeed, 4);
  }
}

TEST_F(Posters, MoveCursorToIconGlidesToTheUnit) {
  Unit(240, 144, 0);
  gCursor.MoveTo(0, 0);
  EXPECT_EQ(gScene.MoveCursorToIcon(1, 1), -1);
  EXPECT_EQ(GetLogLine(0), "嘗試把游標移動到不存在的角色編號上:1");
  EXPECT_EQ(gScene.MoveCursorToIcon(-1, 1), -1);
  const int32_t slot = gScene.MoveCursorToIcon(0, 1);
  ASSERT_GE(slot, 0);
  int frames = 0;
  while (gScene.IsSceneEventActive(slot) && frames < 100) {
    gSceEve.ClearWait();
    gScene.RunSceneEvents();
    // The run that frees the slot is left out, because a finished glide no longer asks the runner
    // to wait.
    if (gScene.IsSceneEventActive(slot)) {
      EXPECT_TRUE(gSceEve.IsWaiting());
      EXPECT_TRUE(gScene.IsInputLocked());
    }
    ++frames;
  }
  // sqrt(240^2 + 144^2) = 279 -> ceil(279 / 48) = 6 frames of gliding, then the end.
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(gCursor.GetX(), 240);
  EXPECT_EQ(gCursor.GetY(), 144);
}

TEST_F(Posters, MoveIconAlongRoutePostsAWalk) {
  struct Case {
    int32_t base;
    bool rightButton;
    int32_t pixels, repeats;
  };
  // Pixels times repeats is 48, one tile, in each case: 16 x 3, 4 x 12, 48 x 1, 8 x 6. The last
  // case has the slowest base but a held right button, which gives a whole tile per step.
  const Case cases[] = {{1, false, 16, 3}, {0, false, 4, 12}, {2, false, 48, 1}, {3, false, 8, 6}, {0, true, 48, 1}};
  clIcon* u = Unit(96, 96, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    gScene.ClearSceneEvents();
    u->GetCharData()->SetData(attr::kBaseId, c.base);
    gKeyInput.SetRightButton(c.rightButton ? 1 : 0);
    const int32_t slot = gScene.MoveIconAlongRoute(0, Route("RDL"));
    ASSERT_EQ(slot, 0);
    const SceneEventRecord* r = gScene.GetSceneEvent(slot);
    EXPECT_EQ(r->GetType(), 0);
    EXPECT_EQ(r->U8(9), 1);   // lock
    EXPECT_EQ(r->U8(10), 1);  // wait
    EXPECT_EQ(r->U8(11), 1);  // the cursor follows
    EXPECT_EQ(r->U8(12), 1);  // one frame a step
    EXPECT_EQ(r->U8(13), 3);
    EXPECT_EQ(r->I8(14), c.pixels);
    EXPECT_EQ(r->U8(15), 0);
    EXPECT_EQ(r->U8(19), 3);  // right
    EXPECT_EQ(r->U8(20), 0);  // down
    EXPECT_EQ(r->U8(21), 1);  // left
    // Directions start at offset 19 and their repeats at 67, 48 bytes later, which is one entry
    // for each direction a walk can hold.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r->U8(67 + i), c.repeats);
  }
  // The key state is global, so a button left down would speed up walks posted by later tests.
  gKeyInput.SetRightButton(0);
}

TEST_F(Posters, MoveIconAlongRouteRefusals) {
  Unit(96, 96, 1);
  ClearLog();
  EXPECT_EQ(gScene.MoveIconAlongRoute(0, Route("")), -1);
  EXPECT_EQ(gScene.MoveIconAlongRoute(1, Route("R")), -1);
  EXPECT_EQ(gScene.MoveIconAlongRoute(-1, Route("R")), -1);
  // The empty route and the two bad unit numbers are refused without a log line, unlike the
  // overlong route below.
  EXPECT_EQ(GetLogLine(0), "");
  // The walk holds 48 directions: a longer path is refused whole.
  EXPECT_EQ(gScene.MoveIconAlongRoute(0, Route(std::string(49, 'R'))), -1);
  EXPECT_EQ(GetLogLine(0), "總移動步數超出範圍: 49");
  EXPECT_FALSE(gScene.IsSceneEventActive(0));
  // 48 is the longest route accepted, and it gets slot 0 because the refusals took none.
  EXPECT_EQ(gScene.MoveIconAlongRoute(0, Route(std::string(48, 'R'))), 0);
}

TEST_F(Posters, APostedRouteWalksTileByTile) {
  clIcon* u = Unit(96, 96, 1);  // 16 pixels: 3 frames a tile
  const int32_t slot = gScene.MoveIconAlongRoute(0, Route("RRD"));
  const int32_t expected[][2] = {{112, 96}, {128, 96}, {144, 96}, {160, 96}, {176, 96},
                                 {192, 96}, {192, 112}, {192, 128}, {192, 144}};
  for (const auto& e : expected) {
    gSceEve.ClearWait();
    gScene.RunSceneEvents();
    EXPECT_TRUE(gSceEve.IsWaiting());
    EXPECT_EQ(u->GetX(), e[0]);
    EXPECT_EQ(u->GetY(), e[1]);
    EXPECT_EQ(gCursor.GetX(), e[0]);
    EXPECT_EQ(gCursor.GetY(), e[1]);
  }
  // The ninth frame makes the last step and frees the slot in the same run, so a walk needs no
  // extra run to end.
  EXPECT_FALSE(gScene.IsSceneEventActive(slot));
  EXPECT_EQ(u->GetDir(), 0);
}

}  // namespace
