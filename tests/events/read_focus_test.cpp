// Loading a map's events and tables, pointing the cursor at a position, and
// the event sprites' accessors.
#include <climits>
#include <string>
#include <vector>

#include "events/event_test_support.h"

namespace {

using et::LogLines;

class ReadEve : public et::EventFixture {};

TEST_F(ReadEve, TablesAreCopiedOnlyWhenTheyLieInsideTheMapFile) {
  fx::WriteLoose(dir_, {{"Scene", "Eve01.dat", fx::EmptyEventFile()}});
  const fx::EventTables t = fx::EventTablesFromLines({"turn 2-4 enemies -> 7", "tile cross camp3 -> 9"});
  struct Case {
    std::string what;
    int32_t pastEndSection, sectionCount;
    std::string line;
    int32_t turns, maps;
  };
  const std::vector<Case> cases = {
      {"whole", -1, -1, "", 1, 2},
      {"turn table past the end", 4, -1, "不正確的場景描述檔格式--無回合描述資料段", 0, 0},
      {"map table past the end", 5, -1, "不正確的場景描述檔格式--無地圖描述資料段", 1, 0},
      {"no section 5", -1, 5, "不正確的場景描述檔格式--無地圖描述資料段", 1, 0},
      {"no section 4: section 5 is not read", -1, 4, "不正確的場景描述檔格式--無回合描述資料段", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::MapSet m;
    m.turnEvents = t.turnEvents;
    m.mapEvents = t.mapEvents;
    m.pastEndSection = c.pastEndSection;
    m.pastEndCount = 100000;
    m.sectionCount = c.sectionCount;
    const fx::Bytes dat = m.Dat();
    ClearLog();
    gSceEve.ReadEve(1, dat);
    EXPECT_EQ(LogLines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    EXPECT_TRUE(gSceEve.HasEventFile());
    ASSERT_EQ(gSceEve.GetTurnEveCount(), c.turns);
    ASSERT_EQ(gSceEve.GetMapEveCount(), c.maps);
    if (c.turns == 1) {
      const TurnEventRecord& r = gSceEve.GetTurnEve()[0];
      EXPECT_EQ(r.firstTurn, 2);
      EXPECT_EQ(r.lastTurn, 4);
      EXPECT_EQ(r.side, 2);
      EXPECT_EQ(r.event, 7);
    }
    if (c.maps == 2) {
      const MapEventRecord& r = gSceEve.GetMapEve()[1];
      EXPECT_EQ(r.kind, 1);
      EXPECT_EQ(r.side, 3);
      EXPECT_EQ(r.event, 9);
    }
  }
}

TEST_F(ReadEve, AMissingEventFileLeavesTheMapWithoutEvents) {
  fx::MapSet m;
  m.turnEvents = fx::EventTablesFromLines({"turn 1-1 own -> 1"}).turnEvents;
  const fx::Bytes dat = m.Dat();
  gSceEve.ReadEve(2, dat);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"找不到事件描述檔: Scene\\Eve02.dat"});
  EXPECT_FALSE(gSceEve.HasEventFile());
  EXPECT_EQ(gSceEve.GetTurnEveCount(), 0);
}

TEST_F(ReadEve, FocusTileModes) {
  gScene.Release();
  gScene.SetMapForTests(40, 30);
  ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
  // Half of the 736 x 576 work image less one tile, in whole 48-pixel tiles: 288 and 240.
  struct Case {
    int32_t x, y, mode, cursorX, cursorY, viewX, viewY;
  };
  const std::vector<Case> cases = {
      {960, 720, 0, 960, 720, 96, 48},                    // the cursor only, even off the view
      {336, 240, 1, 336, 240, 96, 48},                    // and the scene's cursor, inside the view
      {960, 720, 2, 960, 720, 960 - 288, 720 - 240},      // and the view around it
      // Places at the ends of the range (units of a hostile battle save): the
      // view's corner saturates instead of overflowing, and the scene keeps the
      // cursor and the view on the 1920 x 1440 map.
      {INT32_MIN + 96, INT32_MIN, 2, 0, 0, 0, 0},
      {INT32_MAX, INT32_MAX - 100, 2, 39 * 48, 29 * 48, 1920 - 624, 1440 - 480},
  };
  for (const Case& c : cases) {
    gScene.SetViewPos(96, 48);
    gCursor.MoveTo(0, 0);
    clSceEve::FocusTile(c.x, c.y, c.mode);
    EXPECT_EQ(gCursor.GetX(), c.cursorX) << c.x;
    EXPECT_EQ(gCursor.GetY(), c.cursorY) << c.x;
    EXPECT_EQ(gScene.GetViewX(), c.viewX) << c.x;
    EXPECT_EQ(gScene.GetViewY(), c.viewY) << c.x;
  }
}

TEST_F(ReadEve, EventSpriteAccessorsRefuseNumbersOutsideTheSprites) {
  gSceEve.SetAniCood(31, 5, -6);
  EXPECT_EQ(gSceEve.GetAniOffX(31), 5);
  EXPECT_EQ(gSceEve.GetAniOffY(31), -6);
  for (int32_t n : {-1, 32}) {
    ClearLog();
    EXPECT_EQ(gSceEve.GetAniPtr(n), gSceEve.GetAniPtr(0));
    EXPECT_EQ(gSceEve.GetAniOffX(n), 0);
    EXPECT_EQ(gSceEve.GetAniOffY(n), 0);
    gSceEve.SetAniCood(n, 1, 1);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"clSceEve::GetAniPtr 不正確的參數", "clSceEve::GetAniOffX 不正確的參數",
                                                    "clSceEve::GetAniOffY 不正確的參數",
                                                    "clSceEve::SetAniCood 不正確的參數"}));
  }
}

}  // namespace
