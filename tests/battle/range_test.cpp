// Range and path search: golden grids drawn like the maps they describe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/range.h"
#include "battle/scene.h"
#include "engine/log.h"
#include "fixtures/range_grid.h"

namespace {

using fx::Lines;

class RangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearLog();
    SetRangeWholeMapWork(false);
  }
  void TearDown() override {
    SetRangeWholeMapWork(false);
    gScene.Reset();
    ClearLog();
  }
};

// ---------------------------------------------------------------------------
// Flood search: budgets, costs, minimum

TEST_F(RangeTest, Budget5OnOpenMapIsTheDiamondOfRadius5InRowOrder) {
  fx::RangeGrid g = fx::OpenRangeGrid(11, 11);
  g.startX = g.startY = 5;
  RangeData rd = fx::MakeRange(g, 5);
  EXPECT_EQ(FindRange(rd), 61);
  EXPECT_EQ(rd.count, 61);
  EXPECT_EQ(fx::DrawResult(rd, g), Lines({
                                       ". . . . . o . . . . .",
                                       ". . . . o o o . . . .",
                                       ". . . o o o o o . . .",
                                       ". . o o o o o o o . .",
                                       ". o o o o o o o o o .",
                                       "o o o o o o o o o o o",
                                       ". o o o o o o o o o .",
                                       ". . o o o o o o o . .",
                                       ". . . o o o o o . . .",
                                       ". . . . o o o . . . .",
                                       ". . . . . o . . . . .",
                                   }));
  // Row by row, left to right within a row.
  EXPECT_EQ(fx::ResultList(rd).substr(0, 30), "(5,0)(4,1)(5,1)(6,1)(3,2)(4,2)");
  EXPECT_EQ(fx::CountLogLines(), 0);
}

TEST_F(RangeTest, DiamondIsClippedToTheMap) {
  fx::RangeGrid g = fx::ParseRangeGrid({
      "S 1 1 1",
      "1 1 1 1",
      "1 1 1 1",
      "1 1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 5);
  EXPECT_EQ(FindRange(rd), 15);  // every tile but (3,3), 6 steps away
  EXPECT_EQ(fx::DrawBudgetMap(4, 4), Lines({
                                         " 5  4  3  2",
                                         " 4  3  2  1",
                                         " 3  2  1  0",
                                         " 2  1  0  .",
                                     }));
}

TEST_F(RangeTest, MinimumLeavesOnlyTilesWithEnoughBudgetSpent) {
  fx::RangeGrid g = fx::OpenRangeGrid(7, 7);
  g.startX = g.startY = 3;
  g.marker[3 * 7 + 3] = 'S';
  RangeData rd = fx::MakeRange(g, 3, 2);
  EXPECT_EQ(FindRange(rd), 8 + 12);
  EXPECT_EQ(fx::DrawResult(rd, g), Lines({
                                       ". . . o . . .",
                                       ". . o o o . .",
                                       ". o o . o o .",
                                       "o o . S . o o",
                                       ". o o . o o .",
                                       ". . o o o . .",
                                       ". . . o . . .",
                                   }));
}

TEST_F(RangeTest, EntryCostsByTerrainType) {
  // Type 1 costs 1, type 2 costs 2, type 3 costs 3.
  fx::RangeGrid g = fx::ParseRangeGrid({
      "1 1 1 1 1",
      "1 2 2 2 1",
      "1 2 S 2 1",
      "1 3 3 3 1",
      "1 1 1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 3);
  rd.entryCost[2] = 2;
  rd.entryCost[3] = 3;
  EXPECT_EQ(FindRange(rd), 8);
  // The start stands on type 1 but is never entered. From a tile with 1 left a
  // step onto type 2 would need 2 and is not taken.
  EXPECT_EQ(fx::DrawBudgetMap(5, 5), Lines({
                                         " .  .  0  .  .",
                                         " .  .  1  .  .",
                                         " 0  1  3  1  0",
                                         " .  .  0  .  .",
                                         " .  .  .  .  .",
                                     }));
}

TEST_F(RangeTest, StepCostsAgainstRemainingBudget) {
  // A row: start, then one tile of the tested terrain type, then type 1.
  struct Case {
    uint8_t cost;
    int32_t budget;
    const char* budgets;
  };
  const Case cases[] = {
      {0, 2, " 2  2  1  0"},    // free tile: nothing spent
      {2, 2, " 2  0  .  ."},    // exactly the budget
      {3, 2, " 2  .  .  ."},    // more than is left: never entered
      {200, 80, "80  .  .  ."},  // far more than is left
      {255, 80, "80  .  .  ."},
  };
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid({"S 5 1 1"});
    RangeData rd = fx::MakeRange(g, c.budget);
    rd.entryCost[5] = c.cost;
    FindRange(rd);
    EXPECT_EQ(fx::DrawBudgetMap(4, 1), c.budgets) << "cost " << int(c.cost);
  }
}

// ---------------------------------------------------------------------------
// Blockers, zone of control, exclusions

TEST_F(RangeTest, BlockerIsNeverEnteredAndMustBeWalkedAround) {
  fx::RangeGrid g = fx::ParseRangeGrid({
      "1 1 1 1 1",
      "1 1 B 1 1",
      "1 1 S 1 1",
      "1 1 1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 2);
  EXPECT_EQ(FindRange(rd), 10);
  EXPECT_EQ(fx::DrawResult(rd, g), Lines({
                                       ". . . . .",
                                       ". o B o .",
                                       "o o o o o",
                                       ". o o o .",
                                   }));
  // With 4 points the tile behind the blocker is reached the long way round.
  rd = fx::MakeRange(g, 4);
  FindRange(rd);
  EXPECT_EQ(fx::DrawBudgetMap(5, 4), Lines({
                                         " 0  1  0  1  0",
                                         " 1  2  .  2  1",
                                         " 2  3  4  3  2",
                                         " 1  2  3  2  1",
                                     }));
}

TEST_F(RangeTest, ZoneOfControlUsesUpTheBudgetOnEntry) {
  // The blocker's neighbours (1,0), (3,0) and (2,1) are its zone of control.
  const fx::RangeGrid g = fx::ParseRangeGrid({
      "1 1 B 1 1 1",
      "S 1 1 1 1 1",
  });
  struct Case {
    uint8_t zone;
    std::string budgets;
    std::string result;
  };
  const Case cases[] = {
      {0,
       Lines({" 4  3  .  1  0  .",
              " 5  4  3  2  1  0"}),
       Lines({"o o B o o .",
              "o o o o o o"})},
      {1,
       Lines({" 4  0  .  .  .  .",
              " 5  4  0  .  .  ."}),
       Lines({"o o B . . .",
              "o o o . . ."})},
  };
  for (const Case& c : cases) {
    RangeData rd = fx::MakeRange(g, 5);
    rd.zoneOfControl = c.zone;
    FindRange(rd);
    EXPECT_EQ(fx::DrawBudgetMap(6, 2), c.budgets) << "zone flag " << int(c.zone);
    EXPECT_EQ(fx::DrawResult(rd, g), c.result) << "zone flag " << int(c.zone);
  }
}

TEST_F(RangeTest, ZoneOfControlTileCountsAsWhollySpent) {
  // Budget 3, minimum 3: only tiles entered with nothing left are results.
  // (2,1) costs 2 to reach but, lying in the zone, keeps 0.
  const fx::RangeGrid g = fx::ParseRangeGrid({
      "1 1 B 1 1 1",
      "S 1 1 1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 3, 3);
  rd.zoneOfControl = 1;
  FindRange(rd);
  EXPECT_EQ(fx::DrawResult(rd, g), Lines({
                                       ". o B . . .",
                                       "S . o . . .",
                                   }));
}

TEST_F(RangeTest, ZoneOfControlTileIsEnteredAgainByABetterStep) {
  // (1,0) lies in the blocker's zone. It is entered from (0,0) with 3 and
  // stores 0; (1,1) then steps onto it with 3 again, which beats the stored 0,
  // so it is appended twice and tried from twice. The blocker's tile is of
  // type 16, so every try onto it shows in the log: twice from (1,0) and once
  // from (2,1).
  const fx::RangeGrid g = fx::ParseRangeGrid({
      "1 1 gB 1 1 1",
      "S 1 1 1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 5);
  rd.zoneOfControl = 1;
  FindRange(rd);
  EXPECT_EQ(fx::CountLogLines(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetLogLine(i), "座標(2,0)不正確的移動力延伸資料:16(0-15)");
}

TEST_F(RangeTest, BlockMapMarksBlockersAndTheirZones) {
  // Two blockers side by side: each lies in the other's zone but stays a blocker.
  const fx::RangeGrid g = fx::ParseRangeGrid({
      "1 B B 1",
      "S 1 1 1",
  });
  for (bool reversed : {false, true}) {
    RangeData rd = fx::MakeRange(g, 5);
    rd.zoneOfControl = 1;
    if (reversed) {
      std::swap(rd.blockerX[0], rd.blockerX[1]);
      std::swap(rd.blockerY[0], rd.blockerY[1]);
    }
    FindRange(rd);
    const std::vector<uint8_t> marks(gRangeBlockMap.begin(), gRangeBlockMap.begin() + 8);
    EXPECT_EQ(marks, (std::vector<uint8_t>{2, 1, 1, 2, 0, 2, 2, 0})) << reversed;
  }
}

TEST_F(RangeTest, BlockerEntriesOffTheMapAreSkipped) {
  // Start at the right end of a 3x3 map; each entry alone, with zone of control.
  struct Case {
    int8_t x, y;
  };
  const Case cases[] = {{-1, 1}, {3, 1}, {1, -1}, {1, 3}, {-128, -128}};
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid({
        "1 1 1",
        "1 1 S",
        "1 1 1",
    });
    RangeData rd = fx::MakeRange(g, 3);
    rd.zoneOfControl = 1;
    rd.blockerX[0] = c.x;
    rd.blockerY[0] = c.y;
    rd.blockerCount = 1;
    EXPECT_EQ(FindRange(rd), 9) << int(c.x) << "," << int(c.y);
    EXPECT_EQ(fx::DrawBudgetMap(3, 3), Lines({
                                           " 0  1  2",
                                           " 1  2  3",
                                           " 0  1  2",
                                       }))
        << int(c.x) << "," << int(c.y);
  }
}

TEST_F(RangeTest, ExcludedTileIsCrossedButNeverListed) {
  fx::RangeGrid g = fx::ParseRangeGrid({
      "9 9 9 9 9",
      "S X 1 1 1",
      "9 9 9 9 9",
  });
  RangeData rd = fx::MakeRange(g, 3);
  rd.entryCost[9] = 99;
  EXPECT_EQ(FindRange(rd), 3);
  EXPECT_EQ(fx::DrawResult(rd, g), Lines({
                                       ". . . . .",
                                       "o X o o .",
                                       ". . . . .",
                                   }));
  // Only the first excludedCount entries count.
  rd.excludedCount = 0;
  EXPECT_EQ(FindRange(rd), 4);
}

TEST_F(RangeTest, BlockersOnlyBlockWhatTheCountCovers) {
  const fx::RangeGrid g = fx::ParseRangeGrid({"S B 1 1"});
  RangeData rd = fx::MakeRange(g, 3);
  rd.blockerCount = 0;
  EXPECT_EQ(FindRange(rd), 4);
  rd.blockerCount = 1;
  EXPECT_EQ(FindRange(rd), 1);
}

// ---------------------------------------------------------------------------
// Refusals and faults

TEST_F(RangeTest, RefusedInputGivesNoCellsAndNoLogLine) {
  struct Case {
    const char* what;
    int32_t width, height, startX, startY, budget, minimum;
    int8_t blockers;
  };
  const Case cases[] = {
      {"no columns", 0, 5, 0, 0, 3, 0, 0},
      {"no rows", 5, 0, 0, 0, 3, 0, 0},
      {"start left of the map", 5, 5, -1, 0, 3, 0, 0},
      {"start right of the map", 5, 5, 5, 0, 3, 0, 0},
      {"start above the map", 5, 5, 0, -1, 3, 0, 0},
      {"start below the map", 5, 5, 0, 5, 3, 0, 0},
      {"negative budget", 5, 5, 0, 0, -1, -1, 0},
      {"budget 81", 5, 5, 0, 0, 81, 0, 0},
      {"minimum above the budget", 5, 5, 0, 0, 3, 4, 0},
      {"negative blocker count", 5, 5, 0, 0, 3, 0, -1},
  };
  for (const Case& c : cases) {
    gScene.SetMapForTests(5, 5);
    RangeData rd;
    rd.entryCost.fill(1);
    rd.width = c.width;
    rd.height = c.height;
    rd.startX = c.startX;
    rd.startY = c.startY;
    rd.budget = c.budget;
    rd.minimum = c.minimum;
    rd.blockerCount = c.blockers;
    rd.count = 77;
    EXPECT_EQ(FindRange(rd), 0) << c.what;
    EXPECT_EQ(rd.count, 0) << c.what;
  }
  EXPECT_EQ(fx::CountLogLines(), 0);
}

TEST_F(RangeTest, Budget80IsAccepted) {
  fx::RangeGrid g = fx::OpenRangeGrid(3, 1);
  RangeData rd = fx::MakeRange(g, 80);
  EXPECT_EQ(FindRange(rd), 3);
  EXPECT_EQ(fx::DrawBudgetMap(3, 1), "80 79 78");
}

TEST_F(RangeTest, MapsBeyondTheWorkMapsAreRefusedWithALogLine) {
  // The work maps hold 10000 tiles and a coordinate lives in a signed byte:
  // more tiles, or a side above 127, cannot be searched.
  struct Case {
    int32_t width, height;
    uint8_t mode;
    const char* line;
  };
  const Case cases[] = {
      {101, 100, 0, "搜尋範圍的地圖大小超出範圍:101,100(每邊1-127, 最多10000格)"},
      {100, 101, 0, "搜尋範圍的地圖大小超出範圍:100,101(每邊1-127, 最多10000格)"},
      {101, 100, 1, "搜尋範圍的地圖大小超出範圍:101,100(每邊1-127, 最多10000格)"},
      {200, 50, 0, "搜尋範圍的地圖大小超出範圍:200,50(每邊1-127, 最多10000格)"},  // 10000 tiles, x past a byte
      {128, 10, 1, "搜尋範圍的地圖大小超出範圍:128,10(每邊1-127, 最多10000格)"},
  };
  for (const Case& c : cases) {
    ClearLog();
    gScene.SetMapForTests(c.width, c.height);
    RangeData rd;
    rd.entryCost.fill(1);
    rd.mode = c.mode;
    rd.facing = kDirRight;
    rd.width = c.width;
    rd.height = c.height;
    rd.startX = 5;
    rd.startY = 5;
    rd.budget = 80;
    EXPECT_EQ(FindRange(rd), 0) << c.width << "x" << c.height;
    EXPECT_EQ(rd.count, 0);
    EXPECT_EQ(GetLogLine(0), c.line);
    EXPECT_EQ(fx::CountLogLines(), 1);
    rd.targetX = 6;
    rd.targetY = 5;
    EXPECT_EQ(FindPath(rd), 0);
    EXPECT_EQ(rd.pathLength, 0);
  }
  // 100 x 100 is fine.
  fx::RangeGrid g = fx::OpenRangeGrid(100, 100);
  g.startX = g.startY = 99;
  RangeData rd = fx::MakeRange(g, 3);
  ClearLog();
  EXPECT_EQ(FindRange(rd), 10);
  EXPECT_EQ(fx::CountLogLines(), 0);
}

TEST_F(RangeTest, WideMapsWithinTheWorkMapsAreSearched) {
  // 120 x 40 and 127 x 78 hold at most 10000 tiles: a corner with budget 3
  // reaches 1 + 2 + 3 + 4 tiles, the far column included.
  for (auto [w, h] : {std::pair{120, 40}, std::pair{127, 78}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    fx::RangeGrid g = fx::OpenRangeGrid(w, h);
    g.startX = w - 1;
    g.startY = h - 1;
    RangeData rd = fx::MakeRange(g, 3);
    ClearLog();
    ASSERT_EQ(FindRange(rd), 10);
    EXPECT_EQ(fx::CountLogLines(), 0);
    rd.targetX = w - 4;
    rd.targetY = h - 1;
    EXPECT_TRUE(InRange(&rd));
    rd.targetX = w - 5;
    EXPECT_FALSE(InRange(&rd));
    // The strip to the left of the far corner, 3 long.
    rd.mode = 1;
    rd.facing = kDirLeft;
    rd.minimum = 1;
    EXPECT_EQ(FindRange(rd), 3);
    rd.targetX = w - 2;
    EXPECT_TRUE(InRange(&rd));
    // A walk from the far corner three tiles to the left.
    rd.mode = 0;
    rd.minimum = 0;
    rd.targetX = w - 4;
    rd.targetY = h - 1;
    ASSERT_EQ(FindRange(rd), 10);
    EXPECT_EQ(FindPath(rd), 3);
    EXPECT_EQ(fx::PathLetters(rd), "LLL");
  }
}

TEST_F(RangeTest, TerrainType16CostsOneAndLogsEveryTry) {
  // (1,0) is type 16. It is tried from the start (pass 1) and from (0,0) and
  // (2,0) (pass 3); (1,0) itself is entered from the start with 1 left.
  fx::RangeGrid g = fx::ParseRangeGrid({
      "1 g 1",
      "1 S 1",
      "1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 2);
  rd.entryCost[0] = 9;  // the type is not folded into 0-15
  EXPECT_EQ(FindRange(rd), 9);
  EXPECT_EQ(fx::DrawBudgetMap(3, 3), Lines({
                                         " 0  1  0",
                                         " 1  2  1",
                                         " 0  1  0",
                                     }));
  EXPECT_EQ(fx::CountLogLines(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetLogLine(i), "座標(1,0)不正確的移動力延伸資料:16(0-15)");
}

TEST_F(RangeTest, TerrainType200LogsItsOwnCoordinatesFromEverySide) {
  // The corner (2,2) is tried from (2,1) and from (1,2).
  fx::RangeGrid g = fx::ParseRangeGrid({
      "1 1 1",
      "1 S 1",
      "1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 2);
  gScene.SetLayerDataForTests(0, 2, 2, 200);
  EXPECT_EQ(FindRange(rd), 9);
  EXPECT_EQ(gRangeBudgetMap[2 * 3 + 2], 0);
  EXPECT_EQ(fx::CountLogLines(), 2);
  EXPECT_EQ(GetLogLine(0), "座標(2,2)不正確的移動力延伸資料:200(0-15)");
  EXPECT_EQ(GetLogLine(1), "座標(2,2)不正確的移動力延伸資料:200(0-15)");
}

// A mixed map whose busiest pass, with these costs, appends exactly 400 tiles
// (start 50,50, budget 38) or at most 399 (start 58,50, budget 39); the pass
// sizes were counted with a separate model of the flood.
void MixedTerrain(RangeData& rd, int32_t sx, int32_t sy, int32_t budget) {
  gScene.SetMapForTests(100, 100);
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      gScene.SetLayerDataForTests(0, x, y, static_cast<uint8_t>(((x * x + y * 37 + x * y * 11 + 5) >> 2) % 4));
    }
  }
  rd = RangeData{};
  rd.entryCost.fill(1);
  rd.entryCost[2] = 0;
  rd.entryCost[3] = 2;
  rd.width = rd.height = 100;
  rd.startX = sx;
  rd.startY = sy;
  rd.budget = budget;
}

TEST_F(RangeTest, FrontierOf400TilesOverflowsWithALogLine) {
  RangeData rd;
  MixedTerrain(rd, 50, 50, 38);
  rd.count = 5;
  EXPECT_EQ(FindRange(rd), 0);
  EXPECT_EQ(rd.count, 0);
  EXPECT_EQ(GetLogLine(0), "遞回超出範圍, CHECK IT!!");
  EXPECT_EQ(fx::CountLogLines(), 1);
  // The work map keeps what the search wrote before it gave up.
  EXPECT_EQ(gRangeBudgetMap[50 * 100 + 50], 38);
}

TEST_F(RangeTest, FrontierOf399TilesStillCompletes) {
  RangeData rd;
  MixedTerrain(rd, 58, 50, 39);
  rd.minimum = 30;  // keeps the result under 4095 cells (3048)
  EXPECT_EQ(FindRange(rd), 3048);
  EXPECT_EQ(fx::CountLogLines(), 0);
}

TEST_F(RangeTest, ResultOf4095CellsFitsAnd4096Overflows) {
  // 63 x 65 = 4095 tiles, all within 80 steps of the middle.
  fx::RangeGrid fits = fx::OpenRangeGrid(63, 65);
  fits.startX = 31;
  fits.startY = 32;
  RangeData rd = fx::MakeRange(fits, 80);
  EXPECT_EQ(FindRange(rd), 4095);
  EXPECT_EQ(fx::CountLogLines(), 0);
  EXPECT_EQ(fx::ResultList(rd).substr(0, 10), "(0,0)(1,0)");

  // 64 x 64 = 4096 tiles.
  fx::RangeGrid over = fx::OpenRangeGrid(64, 64);
  over.startX = over.startY = 32;
  rd = fx::MakeRange(over, 80);
  EXPECT_EQ(FindRange(rd), 0);
  EXPECT_EQ(rd.count, 0);
  EXPECT_EQ(GetLogLine(0), "座標數目超過最大值, CHECK IT!!");
  EXPECT_EQ(fx::CountLogLines(), 1);
}

TEST_F(RangeTest, Budget80OnAnOpen100x100MapOverflowsTheResult) {
  fx::RangeGrid g = fx::OpenRangeGrid(100, 100);
  g.startX = g.startY = 50;
  RangeData rd = fx::MakeRange(g, 80);
  EXPECT_EQ(FindRange(rd), 0);
  EXPECT_EQ(GetLogLine(0), "座標數目超過最大值, CHECK IT!!");
}

// ---------------------------------------------------------------------------
// Straight strips

TEST_F(RangeTest, StripForEachFacing) {
  struct Case {
    uint8_t facing;
    std::string result;
  };
  const Case cases[] = {
      {kDirRight, Lines({". . . . . . .",
                         ". . . . . . .",
                         ". . . . o o o",
                         ". . . S o o o",
                         ". . . . o o o",
                         ". . . . . . .",
                         ". . . . . . ."})},
      {kDirLeft, Lines({". . . . . . .",
                        ". . . . . . .",
                        "o o o . . . .",
                        "o o o S . . .",
                        "o o o . . . .",
                        ". . . . . . .",
                        ". . . . . . ."})},
      {kDirDown, Lines({". . . . . . .",
                        ". . . . . . .",
                        ". . . . . . .",
                        ". . . S . . .",
                        ". . o o o . .",
                        ". . o o o . .",
                        ". . o o o . ."})},
      {kDirUp, Lines({". . o o o . .",
                      ". . o o o . .",
                      ". . o o o . .",
                      ". . . S . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . ."})},
      {0, Lines({". . . . . . .",
                 ". . . . . . .",
                 ". . . . . . .",
                 ". . . S . . .",
                 ". . . . . . .",
                 ". . . . . . .",
                 ". . . . . . ."})},
      {5, Lines({". . . . . . .",
                 ". . . . . . .",
                 ". . . . . . .",
                 ". . . S . . .",
                 ". . . . . . .",
                 ". . . . . . .",
                 ". . . . . . ."})},
  };
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::OpenRangeGrid(7, 7);
    g.startX = g.startY = 3;
    g.marker[3 * 7 + 3] = 'S';
    RangeData rd = fx::MakeRange(g, 3, 1);
    rd.mode = 1;
    rd.facing = c.facing;
    rd.halfWidth = 1;
    EXPECT_EQ(FindRange(rd), c.facing >= 1 && c.facing <= 4 ? 9 : 0) << int(c.facing);
    EXPECT_EQ(fx::DrawResult(rd, g), c.result) << int(c.facing);
  }
}

TEST_F(RangeTest, StripIgnoresCostsBlockersAndExclusionsAndIsClipped) {
  fx::RangeGrid g = fx::ParseRangeGrid({
      "1 1 1 1",
      "S B X 9",
      "1 1 1 1",
  });
  RangeData rd = fx::MakeRange(g, 5, 0);
  rd.entryCost[9] = 99;
  rd.zoneOfControl = 1;
  rd.mode = 1;
  rd.facing = kDirRight;
  rd.halfWidth = 0;
  EXPECT_EQ(FindRange(rd), 4);
  EXPECT_EQ(fx::ResultList(rd), "(0,1)(1,1)(2,1)(3,1)");
}

TEST_F(RangeTest, StripLargerThanTheResultLimitOverflows) {
  struct Case {
    int32_t width, budget, halfWidth;
    int32_t expected;  // 0: overflow
  };
  const Case cases[] = {
      {65, 62, 32, 65 * 63},  // 4095 cells
      {64, 63, 32, 0},        // 64 columns x 64 rows = 4096 cells
      {100, 80, 2147483647, 0},
  };
  for (const Case& c : cases) {
    ClearLog();
    fx::RangeGrid g = fx::OpenRangeGrid(c.width, 100);
    g.startX = 32;
    RangeData rd = fx::MakeRange(g, c.budget, 0);
    rd.mode = 1;
    rd.facing = kDirDown;
    rd.halfWidth = c.halfWidth;
    EXPECT_EQ(FindRange(rd), c.expected) << c.width;
    EXPECT_EQ(rd.count, c.expected) << c.width;
    EXPECT_EQ(fx::CountLogLines(), c.expected ? 0 : 1) << c.width;
    if (!c.expected) {
      EXPECT_EQ(GetLogLine(0), "座標數目超過最大值, CHECK IT!!");
    }
  }
}

TEST_F(RangeTest, StripWithExtremeBoundsStaysInsideTheMap) {
  fx::RangeGrid g = fx::OpenRangeGrid(5, 5);
  g.startX = g.startY = 2;
  RangeData rd = fx::MakeRange(g, 1, -2147483647 - 1);
  rd.mode = 1;
  for (uint8_t facing : {kDirDown, kDirLeft, kDirUp, kDirRight}) {
    rd.facing = facing;
    rd.halfWidth = -2147483647 - 1;
    EXPECT_EQ(FindRange(rd), 0);  // a negative half-width takes no tile
    rd.halfWidth = 2147483647;
    // Every column (or row); rows (or columns) up to one past the start.
    EXPECT_EQ(FindRange(rd), 20) << int(facing);
  }
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(RangeTest, PathToTheStartHasNoSteps) {
  fx::RangeGrid g = fx::OpenRangeGrid(3, 3);
  g.startX = g.startY = g.targetX = g.targetY = 1;
  RangeData rd = fx::MakeRange(g, 2);
  rd.pathLength = 9;
  FindRange(rd);
  EXPECT_EQ(FindPath(rd), 0);
  EXPECT_EQ(rd.pathLength, 0);
}

TEST_F(RangeTest, DiagonalPathWithAndWithoutTheLineFlag) {
  // Open 3x3, start top left, target bottom right, budget 4.
  struct Case {
    uint8_t line;
    const char* path;
  };
  // Without the flag the climb keeps its direction (up, up, then left, left);
  // with it every tie goes to the tile nearer the diagonal.
  const Case cases[] = {{0, "RRDD"}, {1, "RDRD"}};
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::OpenRangeGrid(3, 3);
    g.targetX = g.targetY = 2;
    RangeData rd = fx::MakeRange(g, 4);
    rd.lineFlag = c.line;
    FindRange(rd);
    EXPECT_EQ(FindPath(rd), 4);
    EXPECT_EQ(fx::PathLetters(rd), c.path) << int(c.line);
  }
}

TEST_F(RangeTest, PathTieBreaksOverAFreeTile) {
  // One column or row; '0' is terrain type 0 with cost 0, so two neighbours
  // share a budget and the climb has to pass a tie.
  struct Case {
    std::vector<std::string> map;
    uint8_t line;
    const char* path;  // "" when the climb stalls
  };
  const Case cases[] = {
      // Climbing down: the tie continues the previous direction.
      {{"1", "0", "1", "S"}, 0, "UUU"},
      // Climbing up: up never wins a tie, so the climb stalls.
      {{"S", "1", "0", "1"}, 0, ""},
      // Climbing left and right: the same direction wins the tie.
      {{"S 1 0 1"}, 0, "RRR"},
      {{"1 0 1 S"}, 0, "LLL"},
      // With the line flag a tie must come strictly nearer the line.
      {{"1", "0", "1", "S"}, 1, ""},
  };
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid(c.map);
    // The target is the tile farthest from the start.
    if (g.startY == 0 && g.height > 1) { g.targetX = 0; g.targetY = g.height - 1; }
    else if (g.startY > 0) { g.targetX = 0; g.targetY = 0; }
    else if (g.startX == 0) { g.targetX = g.width - 1; g.targetY = 0; }
    else { g.targetX = 0; g.targetY = 0; }
    RangeData rd = fx::MakeRange(g, 2);
    rd.entryCost[0] = 0;
    rd.lineFlag = c.line;
    ASSERT_EQ(FindRange(rd), 4);
    EXPECT_EQ(FindPath(rd), static_cast<int32_t>(std::string(c.path).size())) << c.path;
    EXPECT_EQ(fx::PathLetters(rd), c.path);
  }
}

TEST_F(RangeTest, LineFlagFirstTieIsMeasuredAgainstTheStartRow) {
  // The target (type 0, free) shares its budget with its right neighbour, so
  // the first step of the climb is a tie. Before any step the smallest
  // deviation so far is the start's row number: a tie at deviation 0 wins
  // from row 1 but not from row 0.
  struct Case {
    std::vector<std::string> map;
    const char* path;
  };
  const Case cases[] = {
      {{"0T 1 1 S"}, ""},
      {{"9 9 9 9",
        "0T 1 1 S"},
       "LLL"},
  };
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid(c.map);
    RangeData rd = fx::MakeRange(g, 3);
    rd.entryCost[0] = 0;
    rd.entryCost[9] = 99;
    rd.lineFlag = 1;
    FindRange(rd);
    EXPECT_EQ(FindPath(rd), static_cast<int32_t>(std::string(c.path).size()));
    EXPECT_EQ(fx::PathLetters(rd), c.path);
  }
}

TEST_F(RangeTest, UpNeverWinsATieWithTheLineFlagEither) {
  // Column 0 is wall down to the target; (1,2) is free, so it keeps the 2
  // that (1,1) has. The climb goes right onto (1,3) and up onto (1,2); there
  // the only way on is the tie with (1,1) above, which lies nearer the line
  // (deviation 1 against 2) but is a step up, so the climb stalls.
  fx::RangeGrid g = fx::ParseRangeGrid({
      "9 S",
      "9 1",
      "9 0",
      "T 1",
  });
  for (uint8_t line : {0, 1}) {
    RangeData rd = fx::MakeRange(g, 3);
    rd.entryCost[0] = 0;
    rd.entryCost[9] = 99;
    rd.lineFlag = line;
    FindRange(rd);
    ASSERT_EQ(fx::DrawBudgetMap(2, 4), Lines({
                                           " .  3",
                                           " .  2",
                                           " .  2",
                                           " 0  1",
                                       }));
    EXPECT_EQ(FindPath(rd), 0) << int(line);
    EXPECT_EQ(fx::PathLetters(rd), "") << int(line);
  }
}

TEST_F(RangeTest, PathReachesATargetNextToTheRange) {
  // The target is a blocker: never entered, but the climb starts next to it.
  fx::RangeGrid g = fx::ParseRangeGrid({"S 1 1 B"});
  RangeData rd = fx::MakeRange(g, 3);
  rd.targetX = 3;
  FindRange(rd);
  EXPECT_EQ(FindPath(rd), 3);
  EXPECT_EQ(fx::PathLetters(rd), "RRR");
}

TEST_F(RangeTest, PathTargetOutsideTheMapGivesNoPath) {
  const struct {
    int32_t x, y;
  } cases[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 1}, {-2147483647 - 1, 0}};
  for (const auto& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid({"S 1 1 1"});
    RangeData rd = fx::MakeRange(g, 3);
    FindRange(rd);
    rd.targetX = c.x;
    rd.targetY = c.y;
    rd.pathLength = 5;
    EXPECT_EQ(FindPath(rd), 0);
    EXPECT_EQ(rd.pathLength, 0);
  }
}

// A winding corridor of free tiles (type 0); the three tiles of each bend cost
// 1 so that the climb turns on a rise. Walls are type 9 (never entered).
fx::RangeGrid Serpentine(int32_t rows) {
  fx::RangeGrid g = fx::OpenRangeGrid(100, 2 * rows - 1);
  for (int32_t y = 0; y < g.height; ++y) {
    for (int32_t x = 0; x < 100; ++x) g.terrain[y * 100 + x] = (y % 2) ? 9 : 0;
  }
  for (int32_t r = 0; r + 1 < rows; ++r) {
    const int32_t end = (r % 2) ? 0 : 99;  // where this row turns into the next
    g.terrain[(2 * r) * 100 + end] = 1;
    g.terrain[(2 * r + 1) * 100 + end] = 1;
    g.terrain[(2 * r + 2) * 100 + end] = 1;
  }
  // The last tile of the last row costs 1 as well, so the climb can start.
  const int32_t last = 2 * (rows - 1);
  const int32_t lastEnd = (rows % 2) ? 99 : 0;
  g.terrain[last * 100 + lastEnd] = 1;
  g.targetX = lastEnd;
  g.targetY = last;
  return g;
}

TEST_F(RangeTest, LongWindingPathIsFollowed) {
  // Two rows: 99 steps right, 2 down, 99 left.
  fx::RangeGrid g = Serpentine(2);
  RangeData rd = fx::MakeRange(g, 10);
  rd.entryCost[0] = 0;
  rd.entryCost[9] = 99;
  FindRange(rd);
  EXPECT_EQ(FindPath(rd), 200);
  EXPECT_EQ(fx::PathLetters(rd), std::string(99, 'R') + "DD" + std::string(99, 'L'));
}

TEST_F(RangeTest, ClimbLongerThan256StepsGivesNoPath) {
  // Three rows: 99 + 2 + 99 + 2 + 99 = 301 steps.
  fx::RangeGrid g = Serpentine(3);
  RangeData rd = fx::MakeRange(g, 10);
  rd.entryCost[0] = 0;
  rd.entryCost[9] = 99;
  FindRange(rd);
  EXPECT_EQ(FindPath(rd), 0);
  EXPECT_EQ(rd.pathLength, 0);
}

TEST_F(RangeTest, ClimbThatCannotReachTheStartGivesNoPath) {
  // The target was never entered and has no entered neighbour.
  fx::RangeGrid g = fx::ParseRangeGrid({"S 1 1 1 1 T"});
  RangeData rd = fx::MakeRange(g, 2);
  FindRange(rd);
  EXPECT_EQ(FindPath(rd), 0);
  EXPECT_EQ(rd.pathLength, 0);
}

// ---------------------------------------------------------------------------
// InRange

TEST_F(RangeTest, InRangeComparesSignedBytes) {
  EXPECT_FALSE(InRange(nullptr));
  RangeData rd;
  rd.count = 1;
  rd.resultX[0] = 255;
  rd.resultY[0] = 3;
  struct Case {
    int32_t x, y;
    bool in;
  };
  const Case cases[] = {{-1, 3, true}, {255, 3, false}, {-1, 4, false}, {0, 3, false}};
  for (const Case& c : cases) {
    rd.targetX = c.x;
    rd.targetY = c.y;
    EXPECT_EQ(InRange(&rd), c.in) << c.x << "," << c.y;
  }
  rd.targetX = -1;
  rd.count = 0;
  EXPECT_FALSE(InRange(&rd));
  rd.count = -5;
  EXPECT_FALSE(InRange(&rd));
}

TEST_F(RangeTest, InRangeLooksOnlyAtTheCountedCells) {
  RangeData rd;
  rd.count = 2;
  rd.resultX = {};
  rd.resultX[2] = 7;
  rd.targetX = 7;
  EXPECT_FALSE(InRange(&rd));
  rd.count = 3;
  EXPECT_TRUE(InRange(&rd));
}

// ---------------------------------------------------------------------------
// FindApproach

TEST_F(RangeTest, ApproachChoosesTheTileToHeadFor) {
  // Type 9 is a wall that no budget can enter.
  struct Case {
    const char* what;
    std::vector<std::string> map;
    int32_t budget;
    int32_t steps, x, y;  // the returned steps and the new target
    const char* path;
  };
  const Case cases[] = {
      {"target in range: straight to it",
       {"S 1 1 1 1",
        "1 1 T 1 1",
        "1 1 1 1 1"},
       3, 3, 2, 1, "RRD"},
      {"far target: as far along the way as the budget goes",
       {"S 1 1 1 1 1 1 1 1 T"}, 3, 3, 3, 0, "RRR"},
      {"the furthest tile holds a friend: one short of it",
       {"S 1 1 X 1 1 1 1 1 T"}, 3, 2, 2, 0, "RR"},
      {"an opponent in the way",
       {"S 1 B 1 1 1 1 1 1 T"}, 3, 1, 1, 0, "R"},
      {"nothing on the way is reachable: stay",
       {"S B 1 1 1 1 1 1 1 T"}, 3, 0, 0, 0, ""},
      // With nobody in the way, the way kept near the line runs right along
      // row 1 over the blocker's tile to (5,1), then up and along the top (10
      // steps). Going round the blocker, the real search reaches (2,1) but not
      // (3,1): (2,1) is the last tile of the long way within reach.
      {"the last reachable tile of the long way",
       {"1 1 1 1 1 1 1 1 1 T",
        "S B 1 1 1 1 1 1 1 1"},
       4, 4, 2, 1, "URRD"},
      // The open way (no blockers) is 3 steps, within the budget, but the real
      // search cannot pass: the real tile nearest to the target.
      {"short open way, blocked for real",
       {"S 1 B T",
        "1 1 B 1"},
       4, 1, 1, 0, "R"},
      // Walled off: (2,0), (1,1) and (0,2) are all 4 from the target; (1,1)
      // lies on the line from the start.
      {"walled off: nearest, then nearest the line",
       {"S 1 1 1 1",
        "1 1 1 1 1",
        "1 1 9 9 9",
        "1 1 9 T 9",
        "1 1 9 9 9"},
       2, 2, 1, 1, "RD"},
      // With (1,1) excluded, (2,0) and (0,2) tie on both; the earlier one wins.
      {"walled off: the earlier of two equals",
       {"S 1 1 1 1",
        "1 X 1 1 1",
        "1 1 9 9 9",
        "1 1 9 T 9",
        "1 1 9 9 9"},
       2, 2, 2, 0, "RR"},
  };
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid(c.map);
    RangeData rd = fx::MakeRange(g, c.budget);
    rd.entryCost[9] = 99;
    EXPECT_EQ(FindApproach(rd), c.steps) << c.what;
    EXPECT_EQ(rd.targetX, c.x) << c.what;
    EXPECT_EQ(rd.targetY, c.y) << c.what;
    EXPECT_EQ(fx::PathLetters(rd), c.path) << c.what;
  }
}

TEST_F(RangeTest, ApproachRefusals) {
  fx::RangeGrid g = fx::ParseRangeGrid({"S 1 1 T"});
  RangeData rd = fx::MakeRange(g, 3);
  rd.mode = 1;
  rd.facing = kDirRight;
  rd.pathLength = 4;
  EXPECT_EQ(FindApproach(rd), 0);
  EXPECT_EQ(rd.pathLength, 0);
  EXPECT_EQ(rd.targetX, 3);

  rd = fx::MakeRange(g, 81);
  rd.pathLength = 4;
  EXPECT_EQ(FindApproach(rd), 0);
  EXPECT_EQ(rd.pathLength, 0);
  EXPECT_EQ(rd.targetX, 3);
}

// ---------------------------------------------------------------------------
// FindNearest

TEST_F(RangeTest, NearestTileReachableWithBudget80) {
  // The target is a wall; (2,1) and (1,2) are both 1 away.
  struct Case {
    uint8_t costOfType2;
    int32_t x, y;
  };
  const Case cases[] = {
      {1, 2, 1},  // equal budgets left: the earlier cell
      {2, 1, 2},  // (2,1) costs more, so (1,2) keeps more budget
  };
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid({
        "S 1 1",
        "1 1 2",
        "1 1 9T",
    });
    RangeData rd = fx::MakeRange(g, 1);  // the record's own budget plays no part
    rd.entryCost[2] = c.costOfType2;
    rd.entryCost[9] = 99;
    rd.count = 0;
    FindNearest(rd);
    EXPECT_EQ(rd.targetX, c.x) << int(c.costOfType2);
    EXPECT_EQ(rd.targetY, c.y) << int(c.costOfType2);
    EXPECT_EQ(rd.count, 0);  // the record's results are left alone
  }
}

TEST_F(RangeTest, NearestKeepsTheRecordsBlockersAndExclusions) {
  // The target is a wall; (2,0) beside it is 1 away, (1,0) 2 away. The wide
  // search keeps the record's own blockers and exclusions, so a unit standing
  // on (2,0) sends the goal one tile back.
  struct Case {
    const char* row;
    int32_t x;
  };
  const Case cases[] = {{"S 1 1 9T", 2}, {"S 1 X 9T", 1}, {"S 1 B 9T", 1}};
  for (const Case& c : cases) {
    fx::RangeGrid g = fx::ParseRangeGrid({c.row});
    RangeData rd = fx::MakeRange(g, 0);
    rd.entryCost[9] = 99;
    FindNearest(rd);
    EXPECT_EQ(rd.targetX, c.x) << c.row;
    EXPECT_EQ(rd.targetY, 0) << c.row;
  }
}

TEST_F(RangeTest, NearestLeavesTheTargetWhenNothingIsFound) {
  fx::RangeGrid g = fx::ParseRangeGrid({"S 1 T"});
  RangeData rd = fx::MakeRange(g, 3);
  rd.startX = 7;  // off the map: the search is refused
  FindNearest(rd);
  EXPECT_EQ(rd.targetX, 2);
  EXPECT_EQ(rd.targetY, 0);
}

// ---------------------------------------------------------------------------
// The faster clears and scans give the same answers as the whole-map work.

TEST_F(RangeTest, BoundedWorkMatchesWholeMapWork) {
  RangeData a;
  MixedTerrain(a, 20, 70, 24);
  a.zoneOfControl = 1;
  for (int i = 0; i < 40; ++i) {
    a.blockerX[i] = static_cast<int8_t>((i * 37) % 100);
    a.blockerY[i] = static_cast<int8_t>((i * 53) % 100);
    a.excludedX[i] = static_cast<int8_t>((i * 41 + 7) % 100);
    a.excludedY[i] = static_cast<int8_t>((i * 29 + 3) % 100);
  }
  a.blockerCount = 40;
  a.excludedCount = 40;
  RangeData b = a;
  const int32_t fast = FindRange(a);
  const auto fastMap = gRangeBudgetMap;
  SetRangeWholeMapWork(true);
  const int32_t whole = FindRange(b);
  EXPECT_GT(fast, 0);
  EXPECT_EQ(fast, whole);
  EXPECT_EQ(fx::ResultList(a), fx::ResultList(b));
  EXPECT_EQ(fastMap, gRangeBudgetMap);
}

// ---------------------------------------------------------------------------
// The record's byte image

TEST_F(RangeTest, ImageHasEveryFieldAtItsOffset) {
  RangeData rd;
  rd.mode = 1;
  rd.targetKind = 7;
  rd.facing = 4;
  rd.halfWidth = 0x01020304;
  rd.width = 100;
  rd.height = 99;
  rd.startX = 5;
  rd.startY = 6;
  rd.budget = 80;
  rd.minimum = -1;
  rd.count = 4095;
  rd.resultX[0] = 11;
  rd.resultX[4095] = 12;
  rd.resultY[0] = 13;
  rd.resultY[4095] = 14;
  rd.targetX = 21;
  rd.targetY = 22;
  rd.pathLength = 256;
  rd.lineFlag = 1;
  rd.path[0] = 3;
  rd.path[255] = 2;
  rd.blockerX[0] = -1;
  rd.blockerY[255] = 31;
  rd.blockerCount = 127;
  rd.excludedX[0] = 41;
  rd.excludedY[255] = -42;
  rd.excludedCount = -1;
  rd.zoneOfControl = 1;
  rd.entryCost[0] = 51;
  rd.entryCost[15] = 52;
  const Bytes image = RangeDataToImage(rd);
  ASSERT_EQ(image.size(), 9539u);
  const auto at = [&](size_t off) { return static_cast<int>(image[off]); };
  EXPECT_EQ(at(0), 1);
  EXPECT_EQ(at(1), 7);
  EXPECT_EQ(at(2), 4);
  EXPECT_EQ(at(3), 0x04);
  EXPECT_EQ(at(6), 0x01);
  EXPECT_EQ(at(7), 100);
  EXPECT_EQ(at(11), 99);
  EXPECT_EQ(at(15), 5);
  EXPECT_EQ(at(19), 6);
  EXPECT_EQ(at(23), 80);
  EXPECT_EQ(at(27), 0xFF);
  EXPECT_EQ(at(30), 0xFF);
  EXPECT_EQ(at(31), 0xFF);
  EXPECT_EQ(at(32), 0x0F);
  EXPECT_EQ(at(35), 11);
  EXPECT_EQ(at(35 + 4095), 12);
  EXPECT_EQ(at(4131), 13);
  EXPECT_EQ(at(4131 + 4095), 14);
  EXPECT_EQ(at(8227), 21);
  EXPECT_EQ(at(8231), 22);
  EXPECT_EQ(at(8235), 0);
  EXPECT_EQ(at(8236), 1);
  EXPECT_EQ(at(8239), 1);
  EXPECT_EQ(at(8240), 3);
  EXPECT_EQ(at(8240 + 255), 2);
  EXPECT_EQ(at(8496), 0xFF);
  EXPECT_EQ(at(8752 + 255), 31);
  EXPECT_EQ(at(9008), 127);
  EXPECT_EQ(at(9009), 41);
  EXPECT_EQ(at(9265 + 255), 256 - 42);
  EXPECT_EQ(at(9521), 0xFF);
  EXPECT_EQ(at(9522), 1);
  EXPECT_EQ(at(9523), 51);
  EXPECT_EQ(at(9538), 52);

  RangeData back;
  ASSERT_TRUE(RangeDataFromImage(image, back));
  EXPECT_EQ(RangeDataToImage(back), image);
  EXPECT_EQ(back.minimum, -1);
  EXPECT_EQ(back.excludedCount, -1);
  EXPECT_EQ(back.blockerX[0], -1);

  RangeData untouched;
  untouched.width = 3;
  EXPECT_FALSE(RangeDataFromImage(ByteSpan(image.data(), 9538), untouched));
  EXPECT_EQ(untouched.width, 3);
}

}  // namespace
