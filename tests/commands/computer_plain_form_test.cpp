// The fast choice answers as the plain one: the same decision, draws, log
// lines and units, on worlds made from seeds.
#include <gtest/gtest.h>

#include "battle/battle_test_support.h"
#include "commands/computer_snapshot.h"
#include "fixtures/decision_world.h"
#include "fixtures/random_battle_world.h"

namespace {

// One decision of unit u in the world of the seed, made the fast or the plain way.
cpt::DecisionSnapshot Decide(uint32_t seed, int32_t u, bool plain) {
  qt::ResetAllForTests();
  fx::TableFiles tables = fx::RandomBattleTables(seed);
  bt::LoadTables(tables);
  fx::PlaceRandomBattleWorld(seed);
  SetChoicePlainWork(plain);
  SeedRandom(seed * 31 + static_cast<uint32_t>(u));
  ClearLog();
  const uint64_t draws = RandomDrawCount(), pushes = GetLogPushCount();
  const clIcon* icon = gScene.GetIcon(u);
  gComputerTurn.SetSide(icon->GetCharData()->GetData(attr::kCamp) == 2 ? 1 : 0);
  gComputerTurn.SetUnit(u);
  gComputerTurn.ClearQueue();
  gComputerTurn.DecideUnit();
  cpt::DecisionSnapshot s = cpt::TakeSnapshot(draws, pushes);
  SetChoicePlainWork(false);
  return s;
}

TEST(ComputerChoiceMatchesPlainForm, RandomWorlds) {
  int32_t decisions = 0, acted = 0;
  for (uint32_t seed = 1; decisions < 300; ++seed) {
    // The world's computer units that can act, at most six of them.
    qt::ResetAllForTests();
    fx::TableFiles tables = fx::RandomBattleTables(seed);
    bt::LoadTables(tables);
    fx::PlaceRandomBattleWorld(seed);
    std::vector<int32_t> units;
    for (int32_t i = 0; i < gScene.GetIconCount() && units.size() < 6; ++i) {
      const clCharData& c = *gScene.GetIcon(i)->GetCharData();
      if (c.GetData(attr::kPresent) != 0 && c.GetData(attr::kCamp) != 1) units.push_back(i);
    }
    for (int32_t u : units) {
      const cpt::DecisionSnapshot fast = Decide(seed, u, false);
      const cpt::DecisionSnapshot plain = Decide(seed, u, true);
      const std::string diff = cpt::DecisionSnapshot::FirstDifference(fast, plain);
      if (!diff.empty()) {
        std::string lines;
        for (const auto& s : {fast, plain}) {
          lines += "\n--";
          for (const auto& [name, v] : s.fields)
            if (name.rfind("log line", 0) == 0 && !v.empty()) lines.append("\n").append(v.begin(), v.end());
        }
        ADD_FAILURE() << "seed " << seed << " unit " << u << ": " << diff << lines;
        return;
      }
      acted += gComputerTurn.GetRequest().kind != 0 ? 1 : 0;
      ++decisions;
    }
  }
  // The worlds are no idle ones: many of the decisions act.
  EXPECT_GT(acted, 30);
  qt::ResetAllForTests();
}

// One decision in each benchmark world, on each of its maps, made both ways.
TEST(ComputerChoiceMatchesPlainForm, BenchmarkWorlds) {
  using P = fx::DecisionProfile;
  for (const fx::DecisionMap m : {fx::DecisionMap{}, fx::kWideMap120, fx::kWideMap254})
  for (const P p : {P::kMelee, P::kArcher, P::kCaster, P::kHeavy, P::kApproach, P::kExtreme}) {
    SCOPED_TRACE(std::to_string(m.columns) + "x" + std::to_string(m.rows) + " with " + std::to_string(m.units) +
                 " units, profile " + std::to_string(static_cast<int>(p)));
    cpt::DecisionSnapshot both[2];
    for (const bool plain : {false, true}) {
      qt::ResetAllForTests();
      const int32_t u = fx::BuildDecisionWorld(p, m);
      ASSERT_EQ(gScene.GetIconCount(), m.units);
      SetChoicePlainWork(plain);
      SeedRandom(11);
      ClearLog();
      const uint64_t draws = RandomDrawCount(), pushes = GetLogPushCount();
      gComputerTurn.SetSide(0);
      gComputerTurn.SetUnit(u);
      gComputerTurn.ClearQueue();
      gComputerTurn.DecideUnit();
      both[plain ? 1 : 0] = cpt::TakeSnapshot(draws, pushes);
      SetChoicePlainWork(false);
    }
    EXPECT_EQ(cpt::DecisionSnapshot::FirstDifference(both[0], both[1]), "");
  }
}

}  // namespace
