// The group move: which own unit goes next (its approach's end nearest the
// goal, a strictly larger budget breaking ties, the done, the sleeping and
// the other camps left out), a whole move unit by unit with its triggers
// and the end of the phase, and a move with nobody able to go.
#include "commands/battle_window_support.h"
#include "fixtures/random_battle_world.h"

namespace {

using bwt::BattleWindows;

fx::BattleUnit Own(char letter, int32_t budget) {
  fx::BattleUnit u = bt::Unit(letter, 1);
  u.attrs[attr::kBaseMove] = budget;
  return u;
}

class GroupMove : public BattleWindows {
 protected:
  // The drawing's units, then the goal under the cursor.
  void Setup(const std::vector<std::string>& rows, const std::vector<fx::BattleUnit>& units, int32_t gx, int32_t gy) {
    Fresh();
    Place(rows, units);
    NoUnitEvents();
    // Placing starts every unit afresh; the done flags come afterwards.
    for (size_t i = 0; i < units.size(); ++i) Icon(world[units[i].letter])->SetEnd(units[i].acted ? 1 : 0);
    CursorTo(gx, gy);
    gComCmd.Start();
  }
};

struct PickCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<fx::BattleUnit> units;
  int32_t goalX, goalY;
  int32_t picked;  // unit index, -1 none
};

fx::BattleUnit With(fx::BattleUnit u, int32_t no, int32_t value) {
  u.attrs[no] = value;
  return u;
}
fx::BattleUnit Done(fx::BattleUnit u) {
  u.acted = true;
  return u;
}

TEST_F(GroupMove, PickUnitTable) {
  const std::vector<std::string> row = {"0 a 0 0 0 0 0 0 0 b 0"};
  const std::vector<PickCase> cases = {
      // a ends on (3, 0), 3 from the goal (6, 0); b on (7, 0), 1 away.
      {"NearestEnd", row, {Own('a', 2), Own('b', 2)}, 6, 0, 1},
      // Both end 2 from (5, 0): b's budget 3 beats a's 2.
      {"LargerBudgetOnATie", row, {Own('a', 2), Own('b', 3)}, 5, 0, 1},
      // Equal budgets on a tie: the earlier unit stays.
      {"EqualBudgetsKeepTheFirst", row, {Own('a', 2), Own('b', 2)}, 5, 0, 0},
      // A larger budget does not win a longer distance.
      {"DistanceBeforeBudget", row, {Own('a', 5), Own('b', 1)}, 9, 0, 1},
      {"DoneLeftOut", row, {Own('a', 2), Done(Own('b', 2))}, 6, 0, 0},
      {"Status70LeftOut", row, {Own('a', 2), With(Own('b', 2), attr::kCounter70, 3)}, 6, 0, 0},
      {"Status71LeftOut", row, {Own('a', 2), With(Own('b', 2), attr::kCounter71, 3)}, 6, 0, 0},
      {"Status73LeftOut", row, {Own('a', 2), With(Own('b', 2), attr::kCounter73, 3)}, 6, 0, 0},
      {"Status72Moves", row, {Own('a', 2), With(Own('b', 2), attr::kCounter72, 3)}, 6, 0, 1},
      {"AlliesLeftOut", {"0 a 0 0 0 0 0 0 0 c 0"}, {Own('a', 2), With(Own('c', 2), attr::kCamp, 2)}, 6, 0, 0},
      {"AbsentLeftOut", row, {Own('a', 2), With(Own('b', 2), attr::kPresent, 0)}, 6, 0, 0},
      {"Nobody", row, {Done(Own('a', 2)), With(Own('b', 2), attr::kCounter71, 3)}, 6, 0, -1},
  };
  for (const PickCase& c : cases) {
    std::vector<fx::BattleUnit> units = c.units;
    for (fx::BattleUnit& u : units) {
      if (u.attrs.count(attr::kCamp) != 0) u.camp = u.attrs[attr::kCamp];
      if (u.attrs.count(attr::kPresent) != 0) u.present = false;
      u.attrs.erase(attr::kCamp);
      u.attrs.erase(attr::kPresent);
    }
    Setup(c.rows, units, c.goalX, c.goalY);
    EXPECT_EQ(gComCmd.PickUnit(), c.picked) << c.name;
  }
}

// Two units walk in pick order, each with its before- and after-action
// events; then the phase ends and the computer turn takes over.
TEST_F(GroupMove, AWholeMoveThenTheComputerTurn) {
  Fresh();
  Place({"0 a 0 0 0 0 0 0 0 b 0", "0 0 0 0 0 0 0 0 0 0 e"}, {Own('a', 2), Own('b', 2), bt::Unit('e', 3)});
  gScene.GetIcon(2)->GetCharData()->SetData(attr::kCounter71, 3);  // the enemy sleeps
  CursorTo(6, 0);
  gComCmd.Start();
  EXPECT_EQ(gComCmd.GetGoalX(), 6);
  EXPECT_EQ(gComCmd.GetGoalY(), 0);
  std::vector<int32_t> order;
  int32_t eventRuns = 0;
  const clProcess* last = Current();
  const int32_t frames = w.h.RunUntil(
      [&] {
        if (Current() == &gComCmd && (order.empty() || order.back() != gComCmd.GetUnit()) && gComCmd.GetUnit() >= 0)
          order.push_back(gComCmd.GetUnit());
        if (Current() == &gSceEve && last != &gSceEve) ++eventRuns;
        last = Current();
        return Current() == &gComputerTurn;
      },
      400);
  EXPECT_LT(frames, 400);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 0}));
  // Each unit's own event ran before and after its walk.
  EXPECT_EQ(eventRuns, 4);
  EXPECT_EQ(TileX(1), 7);
  EXPECT_EQ(TileX(0), 3);
  EXPECT_EQ(gScene.GetPhase(), 1);
  EXPECT_EQ(Icon(0)->IsEnd(), 0);  // the done flags cleared for the next phase
  EXPECT_EQ(Icon(1)->IsEnd(), 0);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(GroupMove, NobodyAbleToMoveEndsThePhaseAtOnce) {
  fx::BattleUnit a = Own('a', 2);
  a.attrs[attr::kCounter71] = 3;
  Setup({"a 0 b"}, {a, Done(Own('b', 2))}, 1, 0);
  AddLogLine("before", -1);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &gComputerTurn);
  EXPECT_EQ(gScene.GetPhase(), 1);
  EXPECT_EQ(Icon(1)->IsEnd(), 0);
  EXPECT_EQ(GetLogLine(0), "");
}

// The bounded pick answers as the plain one on worlds made from seeds:
// goals on free tiles and on units' tiles (no approach ends there), some
// own units done.
TEST(GroupMovePickMatchesPlainForm, RandomWorlds) {
  int32_t picks = 0, notFirst = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    qt::ResetAllForTests();
    fx::TableFiles tables = fx::RandomBattleTables(seed);
    bt::LoadTables(tables);
    fx::PlaceRandomBattleWorld(seed);
    uint32_t dice = seed * 2654435761u;
    const auto roll = [&dice](int32_t n) {
      dice = dice * 1103515245u + 12345u;
      return static_cast<int32_t>((dice >> 16) % static_cast<uint32_t>(n));
    };
    const int32_t units = gScene.GetIconCount();
    for (int32_t n = 0; n < units; ++n)
      if (roll(5) == 0) gScene.GetIcon(n)->SetEnd(1);
    for (int32_t k = 0; k < 12; ++k) {
      int32_t gx = roll(gScene.GetMapColumns()), gy = roll(gScene.GetMapRows());
      if (k % 2 == 1) {
        const clIcon* on = gScene.GetIcon(roll(units));
        gx = on->GetX() / 48;
        gy = on->GetY() / 48;
      }
      gComCmd.SetGoal(gx, gy);
      const int32_t plain = gComCmd.PickUnitPlain();
      const int32_t fast = gComCmd.PickUnit();
      ASSERT_EQ(fast, plain) << "seed " << seed << " goal " << gx << "," << gy;
      if (plain >= 0) {
        ++picks;
        int32_t first = 0;
        while (first < units && !(gScene.GetIcon(first)->IsEnd() == 0 &&
                                  gScene.GetIcon(first)->GetCharData()->GetData(attr::kCamp) == 1 &&
                                  gScene.GetIcon(first)->GetCharData()->GetData(attr::kPresent) != 0))
          ++first;
        notFirst += plain != first ? 1 : 0;
      }
    }
  }
  // The worlds are no idle ones: most goals find a unit, many not the first.
  EXPECT_GT(picks, 900);
  EXPECT_GT(notFirst, 300);
  qt::ResetAllForTests();
}

// The same with every own unit moved as near the goal as free tiles allow
// (the goal tile among them), now and then two on one tile.
TEST(GroupMovePickMatchesPlainForm, UnitsPackedAroundTheGoal) {
  int32_t picks = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    qt::ResetAllForTests();
    fx::TableFiles tables = fx::RandomBattleTables(seed);
    bt::LoadTables(tables);
    fx::PlaceRandomBattleWorld(seed);
    const int32_t w = gScene.GetMapColumns(), h = gScene.GetMapRows();
    const int32_t gx = static_cast<int32_t>(seed * 7 % static_cast<uint32_t>(w));
    const int32_t gy = static_cast<int32_t>(seed * 11 % static_cast<uint32_t>(h));
    std::vector<std::vector<bool>> taken(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w), false));
    for (int32_t n = 0; n < gScene.GetIconCount(); ++n) {
      const clIcon* icon = gScene.GetIcon(n);
      if (icon->GetCharData()->GetData(attr::kCamp) != 1)
        taken[static_cast<size_t>(icon->GetY() / 48)][static_cast<size_t>(icon->GetX() / 48)] = true;
    }
    int32_t placed = 0;
    for (int32_t n = 0; n < gScene.GetIconCount(); ++n) {
      clIcon* icon = gScene.GetIcon(n);
      if (icon->GetCharData()->GetData(attr::kCamp) != 1) continue;
      // The free tile nearest the goal; every fifth unit joins the one before it.
      bool done = false;
      for (int32_t r = 0; r < w + h && !done; ++r)
        for (int32_t y = 0; y < h && !done; ++y)
          for (int32_t x = 0; x < w && !done; ++x) {
            if (std::abs(x - gx) + std::abs(y - gy) != r || (taken[static_cast<size_t>(y)][static_cast<size_t>(x)] &&
                                                            !(placed % 5 == 4 && r > 0)))
              continue;
            icon->SetPos(x * 48, y * 48);
            taken[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
            done = true;
          }
      ++placed;
    }
    gComCmd.SetGoal(gx, gy);
    const int32_t plain = gComCmd.PickUnitPlain();
    ASSERT_EQ(gComCmd.PickUnit(), plain) << "seed " << seed;
    picks += plain >= 0 ? 1 : 0;
  }
  EXPECT_GT(picks, 80);
  qt::ResetAllForTests();
}

}  // namespace
