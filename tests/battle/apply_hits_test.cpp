// Applying one rolled hit: the actor's changes, the target's loss and the
// effect codes with their duration draws.
#include "battle/battle_test_support.h"

namespace {

using bt::BattleRulesTest;
using fx::BattleUnit;

// Places two units, a as actor 0 and b as target 1, and feeds SetDamage hand-made records. Script
// fixes the random draws, and each draw n gives a duration d = 3 + n % 3, so the expected values
// can be worked out by hand. HP starts below the maximum of 100 for both units, which leaves room
// to see heals and drains.
class SetDamageTest : public BattleRulesTest {
 protected:
  void SetUp() override {
    BattleRulesTest::SetUp();
    BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 1);
    a.hp = 60;
    a.mp = 30;
    b.hp = 80;
    b.mp = 40;
    // The unit starts as done, which the test of code 30 needs in order to see it freed.
    b.acted = true;
    fx::PlaceBattleWorld({"a b"}, {a, b});
  }
  // One landed normal hit on b with the given changes and effects that took hold.
  static AttackResultRecord Hit(int32_t hp, int32_t mp, std::array<int32_t, 3> codes, std::array<uint8_t, 3> took) {
    // Positive clamped values are losses and negative ones are gains. The effect codes are shared
    // by the whole record, while the flags for those that took hold are kept per hit. The actor's
    // own changes stay at their defaults unless a test sets them.
    AttackResultRecord r;
    r.target = 1;
    r.hits = 1;
    r.landed[0] = 1;
    r.clampedHP[0] = {hp, 0, 0};
    r.clampedMP[0] = {mp, 0, 0};
    r.effectCode = codes;
    r.happened[0] = took;
    return r;
  }
};

TEST_F(SetDamageTest, ThreeDurationDrawsPerCallOneForEachSlot) {
  Script({0, 1, 2});  // d = 3, 4, 5
  gScene.SetDamage(0, Hit(10, 0, {9, 8, 13}, {1, 1, 1}), 0);
  ExpectAllDrawn();
  EXPECT_EQ(Char(1).GetData(attr::kCounter69), 3);
  // Code 8 sets d + 2, and so does code 13 below: the second draw gives 4 + 2 = 6, the third 5 + 2
  // = 7.
  EXPECT_EQ(Char(1).GetData(attr::kHitBoost), 6);
  EXPECT_EQ(Char(1).GetData(attr::kCounter76), 7);
  EXPECT_EQ(Char(1).GetData(attr::kHP), 70);
  // Slots that did not take hold draw all the same.
  Script({3, 4, 5});
  gScene.SetDamage(0, Hit(0, 0, {-1, -1, -1}, {0, 0, 0}), 0);
  ExpectAllDrawn();
}

TEST_F(SetDamageTest, AssignmentsAgainstAdditions) {
  // The values start above zero so that setting and adding give different results: with d = 5, an
  // attack buff of 2 must end at 7, not 5.
  Char(1).SetData(attr::kCounter69, 2);
  Char(1).SetData(attr::kAttackBuff, 2);
  Char(1).SetData(attr::kMoveBuff, 1);
  Script({1000, 1001, 1002});  // d = 4, 5, 3
  gScene.SetDamage(0, Hit(0, 0, {9, 17, 21}, {1, 1, 1}), 0);
  ExpectAllDrawn();
  EXPECT_EQ(Char(1).GetData(attr::kCounter69), 4);   // := d
  EXPECT_EQ(Char(1).GetData(attr::kAttackBuff), 7);  // += d
  EXPECT_EQ(Char(1).GetData(attr::kMoveBuff), -2);   // -= d
}

TEST_F(SetDamageTest, TheCodeTable) {
  struct Case {
    int32_t code;
    int32_t attribute;
    int32_t before, after;  // d is 4
  };
  // A draw of 1000 gives d = 3 + 1000 % 3 = 4. Most rows follow from d, such as 18 adding it (1 +
  // 4 = 5) or 14 giving d + 2 = 6. Others are fixed: 26 to 29 clear a counter, 33 to 36 add 7 and
  // 38 and 39 add 15. Rows with equal before and after values check that a known code leaves that
  // attribute alone.
  const Case cases[] = {
      {6, attr::kAttackBoost, 0, 1},   {7, attr::kDefenceBoost, 0, 1},   {8, attr::kHitBoost, 0, 6},
      {10, attr::kCounter70, 0, 4},    {11, attr::kCounter74, 0, 4},     {12, attr::kCounter75, 0, 4},
      {14, attr::kCounter77, 0, 6},    {15, attr::kCounter78, 0, 6},     {16, attr::kCounter78, 2, 6},
      {18, attr::kMagicBuff, 1, 5},    {19, attr::kDefenceBuff, 0, 4},   {20, attr::kHitBuff, 0, 4},
      {22, attr::kAttackBuff, 0, -4},  {23, attr::kMagicBuff, 1, -3},    {24, attr::kDefenceBuff, 0, -4},
      {25, attr::kHitBuff, 0, -4},     {26, attr::kCounter69, 3, 0},     {27, attr::kCounter70, 3, 0},
      {28, attr::kCounter74, 3, 0},    {29, attr::kCounter75, 3, 0},     {33, attr::kStrength, 10, 17},
      {34, attr::kMagic, 10, 17},      {35, attr::kAgility, 10, 17},     {36, attr::kStamina, 10, 17},
      {37, attr::kBaseMove, 5, 6},     {38, attr::kBaseMaxHP, 100, 115}, {39, attr::kBaseMaxMP, 50, 65},
      {40, attr::kCounter72, 1, 5},    {41, attr::kCounter73, 1, 5},     {42, attr::kCounter71, 1, 5},
      {52, attr::kCounter71, 2, 2},    {3, attr::kHP, 80, 80},           {5, attr::kHP, 80, 80},
      {32, attr::kHP, 80, 80},
  };
  for (const Case& c : cases) {
    Char(1).SetData(c.attribute, c.before);
    ClearLog();
    Script({1000, 1000, 1000});
    gScene.SetDamage(0, Hit(0, 0, {c.code, -1, -1}, {1, 0, 0}), 0);
    EXPECT_EQ(Char(1).GetData(c.attribute), c.after) << c.code;
    // An empty log shows that the code is a defined one, even where the attribute does not change.
    EXPECT_EQ(GetLogLine(0), "") << c.code;
    // Several rows share an attribute, so each puts the starting value back.
    Char(1).SetData(c.attribute, c.before);
  }
}

TEST_F(SetDamageTest, CuresAllStatusesAndGainedProperties) {
  for (int32_t no : {attr::kCounter69, attr::kCounter70, attr::kCounter71, attr::kCounter72, attr::kCounter73})
    Char(1).SetData(no, 2);
  Char(1).SetData(attr::kCounter74, 2);
  gScene.SetDamage(0, Hit(0, 0, {43, 44, 51}, {1, 1, 1}), 0);
  for (int32_t no : {attr::kCounter69, attr::kCounter70, attr::kCounter71, attr::kCounter72, attr::kCounter73})
    EXPECT_EQ(Char(1).GetData(no), 0) << no;
  // Counter 74 is outside the cured range, so it must survive the cures.
  EXPECT_EQ(Char(1).GetData(attr::kCounter74), 2);
  EXPECT_EQ(Char(1).GetStates()[4], 10);
  EXPECT_EQ(Char(1).GetStates()[5], 1);
  // The call before filled entries 4 and 5 of the states, so code 50 finds no room and entry 5
  // keeps its value.
  gScene.SetDamage(0, Hit(0, 0, {50, -1, -1}, {1, 0, 0}), 0);
  EXPECT_EQ(Char(1).GetStates()[5], 1);  // no free gained slot
}

TEST_F(SetDamageTest, CodeThirtyLetsAnAllyActAgain) {
  ASSERT_EQ(gScene.GetIcon(1)->IsEnd(), 1);
  gScene.SetDamage(0, Hit(0, 0, {30, -1, -1}, {1, 0, 0}), 0);
  EXPECT_EQ(gScene.GetIcon(1)->IsEnd(), 0);
}

TEST_F(SetDamageTest, UndefinedCodesWriteTheLineAndTheOtherSlotsStillApply) {
  for (int32_t code : {0, 31, 53, 200}) {
    // Cleared on each pass; otherwise the 3 left by the previous code would hide a second slot
    // that was skipped.
    Char(1).SetData(attr::kCounter69, 0);
    ClearLog();
    Script({0, 0, 0});
    gScene.SetDamage(0, Hit(0, 0, {code, 9, -1}, {1, 1, 0}), 0);
    ExpectAllDrawn();
    EXPECT_EQ(GetLogLine(0), "clScene::SetDamage未定義的效果") << code;
    EXPECT_EQ(Char(1).GetData(attr::kCounter69), 3) << code;
  }
}

TEST_F(SetDamageTest, OnlyALossStopsStatuses71And73) {
  struct Case {
    int32_t hp, mp;
    bool cleared;
  };
  // Either loss alone is enough to clear both counters, while zero changes and heals leave them.
  // Both are set again for each case because a loss clears them.
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {-20, 0, false}, {-5, -5, false}};
  for (const Case& c : cases) {
    Char(1).SetData(attr::kCounter71, 3);
    Char(1).SetData(attr::kCounter73, 3);
    gScene.SetDamage(0, Hit(c.hp, c.mp, {-1, -1, -1}, {}), 0);
    EXPECT_EQ(Char(1).GetData(attr::kCounter71), c.cleared ? 0 : 3) << c.hp << " " << c.mp;
    EXPECT_EQ(Char(1).GetData(attr::kCounter73), c.cleared ? 0 : 3) << c.hp << " " << c.mp;
  }
}

TEST_F(SetDamageTest, TheActorsChangesComeEvenWithAMiss) {
  AttackResultRecord r = Hit(30, 10, {1, -1, -1}, {1, 0, 0});
  // The flag for the effect stays set, so it is the miss alone that must hold the effect back. The
  // three durations are still drawn.
  r.landed[0] = 0;  // a missed hit: the target keeps its HP and no effect applies
  r.actorHP[0] = 15;
  r.actorMP[0] = -6;
  Script({7, 8, 9});
  gScene.SetDamage(0, r, 0);
  ExpectAllDrawn();
  // Actor changes are added, unlike the target's losses: 60 + 15 = 75 HP and 30 - 6 = 24 MP.
  EXPECT_EQ(Char(0).GetData(attr::kHP), 75);
  EXPECT_EQ(Char(0).GetData(attr::kMP), 24);
  EXPECT_EQ(Char(1).GetData(attr::kHP), 80);
  EXPECT_EQ(Char(1).GetData(attr::kMP), 40);
  // A drain beyond the maximum stops there; a heal of the target too.
  r.landed[0] = 1;
  r.actorHP[0] = 500;
  r.clampedHP[0][0] = -500;
  gScene.SetDamage(0, r, 0);
  EXPECT_EQ(Char(0).GetData(attr::kHP), 100);
  EXPECT_EQ(Char(1).GetData(attr::kHP), 100);
  // The record still carries its MP loss of 10, which applies now that the hit lands: 40 - 10 =
  // 30.
  EXPECT_EQ(Char(1).GetData(attr::kMP), 30);
}

TEST_F(SetDamageTest, AHitOutsideTheRecordOrAMissingUnitDoesNothing) {
  AttackResultRecord r = Hit(30, 0, {9, -1, -1}, {1, 0, 0});
  r.actorHP[0] = -10;
  Script({});
  // Valid hit indices run from 0 to hits - 1, so with one hit both 1 and -1 are outside. The third
  // call names actor 2, where only units 0 and 1 exist. None of them may reach the actor's loss of
  // 10.
  gScene.SetDamage(0, r, 1);  // the hit count
  gScene.SetDamage(0, r, -1);
  gScene.SetDamage(2, r, 0);
  ExpectAllDrawn();
  EXPECT_EQ(Char(0).GetData(attr::kHP), 60);
  EXPECT_EQ(Char(1).GetData(attr::kHP), 80);
  // A missing target: the actor pays, nothing is drawn.
  r.target = 5;
  // The actor's change does not depend on finding the target: 60 - 10 = 50. A missing target
  // differs from a miss, which still uses its three draws.
  gScene.SetDamage(0, r, 0);
  ExpectAllDrawn();
  EXPECT_EQ(Char(0).GetData(attr::kHP), 50);
}

}  // namespace
