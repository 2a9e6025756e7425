// Side relations, target collection, counterattacks and support.
#include <array>
#include <cstdlib>
#include <memory>

#include "battle/range.h"
#include "battle/support.h"
#include "battle/battle_test_support.h"

namespace {

using bt::BattleRulesTest;
using fx::BattleUnit;

class RelationsTest : public BattleRulesTest {};

TEST_F(RelationsTest, CampsAndPresenceDecideOpponentsAndSides) {
  struct Case {
    int32_t campA;
    bool presentA;
    int32_t campB;
    bool presentB;
    bool opponents, sameSide, playerA;
  };
  const Case cases[] = {
      {1, true, 2, true, false, true, true},   {1, true, 3, true, true, false, true},
      {2, true, 3, true, true, false, false},  {3, true, 1, true, true, false, false},
      {3, true, 3, true, false, true, false},  {2, true, 2, true, false, true, false},
      {1, true, 1, true, false, true, true},   {0, true, 3, true, false, false, false},
      {0, true, 1, true, false, false, false}, {0, true, 0, true, false, false, false},
      {1, false, 3, true, false, false, false}, {3, true, 1, false, false, false, false},
      {2, false, 2, true, false, false, false}, {3, false, 3, false, false, false, false},
  };
  for (const Case& c : cases) {
    gScene.Reset();
    BattleUnit a, b;
    a.letter = 'a';
    a.camp = c.campA;
    a.present = c.presentA;
    b.letter = 'b';
    b.camp = c.campB;
    b.present = c.presentB;
    fx::PlaceBattleWorld({"a b"}, {a, b});
    SCOPED_TRACE(testing::Message() << c.campA << c.presentA << " vs " << c.campB << c.presentB);
    EXPECT_EQ(gScene.AreOpponents(0, 1), c.opponents);
    EXPECT_EQ(gScene.AreOpponents(1, 0), c.opponents);
    EXPECT_EQ(gScene.AreSameSide(0, 1), c.sameSide);
    EXPECT_EQ(gScene.IsPlayerIcon(0), c.playerA);
  }
}

TEST_F(RelationsTest, BadIndicesWriteTheirLinesAndAnswerFalse) {
  BattleUnit a;
  fx::PlaceBattleWorld({"a"}, {a});
  EXPECT_FALSE(gScene.AreOpponents(0, 3));
  EXPECT_EQ(GetLogLine(0), "欲比較為敵人的角色編號超出範圍: 0 3(Max:1)");
  EXPECT_FALSE(gScene.AreSameSide(-1, 0));
  EXPECT_EQ(GetLogLine(0), "欲比較為同伴的角色編號超出範圍: -1 0(Max:1)");
  EXPECT_FALSE(gScene.IsPlayerIcon(1));
  EXPECT_EQ(GetLogLine(0), "欲檢查為玩家控制的角色編號超出範圍: 1(Max:1)");
  EXPECT_EQ(gScene.NearestOpponentDistance(5), 10000);
}

TEST_F(RelationsTest, NearestOpponentCountsTilesToPresentOpponentsOnly) {
  BattleUnit d = bt::Unit('d', 3);
  d.present = false;
  const BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3), c = bt::Unit('c', 3), e = bt::Unit('e', 2);
  fx::PlaceBattleWorld({"a e d 0 0",
                        "0 0 0 0 b",
                        "0 0 0 c 0"},
                       {a, b, c, d, e});
  EXPECT_EQ(gScene.NearestOpponentDistance(0), 5);  // c at (3, 2); d absent, e a friend
  EXPECT_EQ(gScene.NearestOpponentDistance(1), 4);  // b (4, 1) to e (1, 0); a is 5 away
  EXPECT_EQ(gScene.NearestOpponentDistance(3), 10000);  // an absent unit has no opponents
}

}  // namespace

namespace {

// The reach of an action from (sx, sy): a flood of the given budget at cost 1.
RangeData Reach(int32_t sx, int32_t sy, int32_t budget, int32_t minimum, uint8_t kind, int32_t halfWidth) {
  RangeData r;
  r.mode = 0;
  r.width = gScene.GetMapColumns();
  r.height = gScene.GetMapRows();
  r.startX = sx;
  r.startY = sy;
  r.budget = budget;
  r.minimum = minimum;
  r.entryCost.fill(1);
  r.targetKind = kind;
  r.halfWidth = halfWidth;
  FindRange(r);
  return r;
}

std::vector<int32_t> Hits(const RangeData& r) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < r.pathLength; ++i) v.push_back(r.path[i]);
  return v;
}

TEST_F(RelationsTest, TargetKindsAcceptByCampTypeAndAction) {
  BattleUnit c = bt::Unit('c', 1), g = bt::Unit('g', 3), h = bt::Unit('h', 2);
  c.type = 1;
  g.present = false;
  h.acted = true;
  fx::PlaceBattleWorld({"a b c d e",
                        "f g h 0 0"},
                       {bt::Unit('a', 1), bt::Unit('b', 1), c, bt::Unit('d', 2), bt::Unit('e', 3), bt::Unit('f', 0), g, h});
  struct Case {
    uint8_t kind;
    std::vector<int32_t> hits;
  };
  const Case cases[] = {
      {1, {4}},
      {2, {0, 1, 2, 3, 7}},  // the actor is on its own side
      {3, {0, 1, 2}},
      {5, {0, 1, 2}},
      {6, {2}},
      {7, {0, 1}},
      {4, {7}},
      {8, {1, 2, 3, 4, 5, 7}},  // the absent g is on no tile
      {0, {}},
      {9, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    RangeData r = Reach(0, 0, 10, 0, k.kind, 10);
    r.path.fill(0xEE);
    EXPECT_EQ(gScene.CollectTargets(0, 2, 1, r), static_cast<int32_t>(k.hits.size()));
    EXPECT_EQ(Hits(r), k.hits);
    if (k.hits.empty()) {
      EXPECT_EQ(r.path[0], 0xEE);  // nothing copied
    }
  }
}

TEST_F(RelationsTest, EightyOneAcceptedUnitsGiveTheFirstEightyRowMajor) {
  std::vector<std::string> rows;
  std::vector<BattleUnit> units{bt::Unit('A', 1)};
  // 81 enemies on a 9 x 9 block; letters are not enough, so the block is
  // filled with units added directly after the actor.
  fx::PlaceBattleWorld({"0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0",
                        "0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 A", "0 0 0 0 0 0 0 0 0 0",
                        "0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0"},
                       units);
  for (int32_t y = 0; y < 9; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      auto icon = std::make_unique<clIcon>();
      icon->GetCharData()->SetData(attr::kPresent, 1);
      icon->GetCharData()->SetData(attr::kCamp, 3);
      icon->SetPos(x * 48, y * 48);
      gScene.AddIcon(std::move(icon));
    }
  }
  RangeData r = Reach(9, 4, 5, 0, 1, 8);
  EXPECT_EQ(gScene.CollectTargets(0, 4, 4, r), 80);
  const std::vector<int32_t> hits = Hits(r);
  ASSERT_EQ(hits.size(), 80u);
  for (int32_t i = 0; i < 80; ++i) EXPECT_EQ(hits[i], 1 + i);  // units 1..80 in row-major order; (8, 8) is left
}

TEST_F(RelationsTest, AimOutsideTheReachLeavesTheCallersRecordAlone) {
  fx::PlaceBattleWorld({"a 0 0 b"}, {bt::Unit('a', 1), bt::Unit('b', 3)});
  RangeData r = Reach(0, 0, 2, 1, 1, 3);
  r.pathLength = 7;
  r.path[0] = 9;
  const Bytes before = RangeDataToImage(r);
  EXPECT_EQ(gScene.CollectTargets(0, 3, 0, r), 0);
  EXPECT_EQ(RangeDataToImage(r), before);
  // Aimed within the reach, a miss of every unit still writes the count 0.
  EXPECT_EQ(gScene.CollectTargets(0, 1, 0, r), 1);  // radius 3 reaches b
  r.halfWidth = 0;
  EXPECT_EQ(gScene.CollectTargets(0, 1, 0, r), 0);
  EXPECT_EQ(r.pathLength, 0);
}

TEST_F(RelationsTest, HalfWidthZeroWithKindEightNeverTakesTheActor) {
  fx::PlaceBattleWorld({"a b 0"}, {bt::Unit('a', 1), bt::Unit('b', 3)});
  RangeData r = Reach(0, 0, 2, 0, 8, 0);
  EXPECT_EQ(gScene.CollectTargets(0, 0, 0, r), 0);
  EXPECT_EQ(r.pathLength, 0);
  EXPECT_EQ(gScene.CollectTargets(0, 1, 0, r), 1);
  EXPECT_EQ(Hits(r), std::vector<int32_t>{1});
  EXPECT_EQ(gScene.CollectTargets(0, 2, 0, r), 0);
}

TEST_F(RelationsTest, StripModeTakesTheStripAsItIs) {
  fx::PlaceBattleWorld({"a b c 0",
                        "0 d 0 0"},
                       {bt::Unit('a', 1), bt::Unit('b', 3), bt::Unit('c', 3), bt::Unit('d', 3)});
  RangeData r = Reach(0, 0, 0, 0, 1, 0);
  r.mode = 1;
  r.facing = kDirRight;
  r.budget = 3;
  r.minimum = 1;
  FindRange(r);
  // The aim plays no part in a strip.
  EXPECT_EQ(gScene.CollectTargets(0, 77, 77, r), 2);
  EXPECT_EQ(Hits(r), (std::vector<int32_t>{1, 2}));
}

TEST_F(RelationsTest, UnitsPastIndex255AreNeverCollected) {
  std::vector<std::string> rows(17, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  rows[0] = "a 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
  fx::PlaceBattleWorld(rows, {bt::Unit('a', 1)});
  // Units 1-255 fill the map from tile 1 on; unit 256 stands on (0, 16).
  for (int32_t i = 1; i <= 256; ++i) {
    auto icon = std::make_unique<clIcon>();
    icon->GetCharData()->SetData(attr::kPresent, 1);
    icon->GetCharData()->SetData(attr::kCamp, 3);
    icon->SetPos((i % 16) * 48, (i / 16) * 48);
    gScene.AddIcon(std::move(icon));
  }
  RangeData r = Reach(0, 0, 40, 0, 1, 0);
  EXPECT_EQ(gScene.CollectTargets(0, 15, 15, r), 1);
  EXPECT_EQ(Hits(r), std::vector<int32_t>{255});
  EXPECT_EQ(gScene.CollectTargets(0, 0, 16, r), 0);  // unit 256
}

}  // namespace

namespace {

class CounterTest : public BattleRulesTest {
 protected:
  // a (camp 1) acts from (x, 0); b (camp 3) stands on (2, 0) with the given bag.
  void Place(int32_t ax, std::vector<int16_t> bag, int8_t weaponSlot, std::map<int32_t, int32_t> attrs = {}) {
    gScene.Reset();
    BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
    b.items = std::move(bag);
    b.weaponSlot = weaponSlot;
    b.attrs = std::move(attrs);
    std::string row = "0 0 b 0 0";
    row[static_cast<size_t>(2 * ax)] = 'a';
    fx::PlaceBattleWorld({row}, {a, b});
  }
};

TEST_F(CounterTest, DistanceStatusesAndTheWeaponMinimumDecide) {
  struct Case {
    int32_t fromX;
    std::vector<int16_t> bag;
    int8_t weapon;
    std::map<int32_t, int32_t> attrs;
    bool counters;
  };
  const Case cases[] = {
      {1, {fx::kSwordItem}, 0, {}, true},
      {3, {fx::kSwordItem}, 0, {}, true},
      {0, {fx::kSwordItem}, 0, {}, false},                      // two tiles away
      {1, {fx::kBowItem}, 0, {}, false},                        // minimum 2
      {1, {fx::kSpearItem}, 0, {}, true},                       // a strip weapon of minimum 1
      {1, {fx::kSwordItem}, -1, {}, false},                     // carried, not equipped
      {1, {}, -1, {}, false},
      {1, {fx::kSwordItem}, 0, {{attr::kCounter70, 2}}, false},  // status 70
      {1, {fx::kSwordItem}, 0, {{attr::kCounter71, 2}}, false},
      {1, {fx::kSwordItem}, 0, {{attr::kCounter73, 2}}, false},
      {1, {fx::kSwordItem}, 0, {{attr::kCounter72, 2}}, true},   // 72 does not stop it
      {1, {fx::kSwordItem}, 0, {{attr::kCounter69, 2}}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Place(c.fromX == 3 ? 4 : c.fromX, c.bag, c.weapon, c.attrs);
    EXPECT_EQ(gScene.CanCounter(c.fromX, 0, 1), c.counters) << i;
  }
}

TEST_F(CounterTest, AMissingUnitWritesTheLineWithoutAColon) {
  Place(1, {fx::kSwordItem}, 0);
  EXPECT_FALSE(gScene.CanCounter(1, 0, 5));
  EXPECT_EQ(GetLogLine(0), "計算反擊時無效的Icon編號: 5(Max2)");
}

TEST_F(CounterTest, SkillsWithAnAreaAWidthAReachOfTwoOrTypeZeroAreNotCountered) {
  auto skill = [](uint8_t type, uint8_t area, uint8_t halfWidth, uint8_t minRange) {
    fx::SkillSpec s;
    s.name = "技";
    s.type = type;
    s.area = area;
    s.halfWidth = halfWidth;
    s.minRange = minRange;
    s.maxRange = 3;
    return fx::SkillRecord(s);
  };
  SetTable("Skill.dat", {skill(1, 0, 0, 1), skill(0, 0, 0, 1), skill(1, 1, 0, 1), skill(1, 0, 1, 1),
                         skill(1, 0, 0, 2), skill(2, 0, 0, 0)});
  Place(1, {fx::kSwordItem}, 0);
  const bool expected[] = {true, false, false, false, false, true};
  for (int32_t s = 0; s < 6; ++s) EXPECT_EQ(gScene.CheckSkillCounter(s, 1, 0, 1), expected[s]) << s;
  // Two tiles away the target cannot answer even a plain skill.
  EXPECT_FALSE(gScene.CheckSkillCounter(0, 0, 0, 1));
  EXPECT_FALSE(gScene.CheckSkillCounter(6, 1, 0, 1));
  EXPECT_EQ(GetLogLine(0), "CheckSkillCounter: Skill超出範圍");
}

class SupportTest : public BattleRulesTest {};

TEST_F(SupportTest, LeaderBelowFourTilesAndOpposingAurasWithinThree) {
  BattleUnit u = bt::Unit('u', 1), leader = bt::Unit('L', 1), v = bt::Unit('v', 1), w = bt::Unit('w', 1),
             g = bt::Unit('g', 3), f = bt::Unit('f', 3);
  u.leader = 'L';
  v.leader = 'L';
  leader.present = false;  // presence is not looked at
  w.properties = {10};     // on u's own side: no effect
  g.properties = {11};
  f.properties = {10};
  fx::PlaceBattleWorld({"v 0 u 0 L 0",
                        "0 w 0 0 0 0",
                        "0 0 0 0 0 0",
                        "0 0 g f 0 0"},
                       {u, leader, v, w, g, f});
  // Stale values are overwritten.
  Char(0).SetData(attr::kFoeFlag10Near, 1);
  gScene.SetSupportBonus(0);
  gScene.SetSupportBonus(2);
  EXPECT_EQ(Char(0).GetData(attr::kLeaderNear), 1);     // leader 2 tiles away
  EXPECT_EQ(Char(0).GetData(attr::kFoeFlag10Near), 0);  // f is 4 tiles away, w a friend
  EXPECT_EQ(Char(0).GetData(attr::kFoeFlag11Near), 1);  // g is 3 tiles away
  EXPECT_EQ(Char(2).GetData(attr::kLeaderNear), 0);     // 4 tiles away
  EXPECT_TRUE(gScene.CountSupport(4, 10));  // w, 3 tiles from g, is g's opponent
}

// With the auras counted per tile, a unit's refresh reads its own tile: the
// same answers as the scan, and a count with no carrier behind it counts too.
TEST_F(SupportTest, CountedAurasAreReadFromTheUnitsTile) {
  BattleUnit u = bt::Unit('u', 1), w = bt::Unit('w', 1), g = bt::Unit('g', 3), f = bt::Unit('f', 3);
  w.properties = {10};
  g.properties = {11};
  f.properties = {10};
  fx::PlaceBattleWorld({"0 0 u 0 0 0",
                        "0 w 0 0 0 0",
                        "0 0 0 0 0 0",
                        "0 0 g f 0 0"},
                       {u, w, g, f});
  constexpr int32_t kColumns = 6, kRows = 4;
  std::array<uint16_t, 4 * kColumns * kRows> counts{};
  // Counters of a tile: enemies' flag 10, flag 11, own side's flag 10, flag 11.
  auto reach = [&](int32_t x, int32_t y, size_t counter) {
    for (int32_t ty = 0; ty < kRows; ++ty)
      for (int32_t tx = 0; tx < kColumns; ++tx)
        if (std::abs(tx - x) + std::abs(ty - y) <= 3) ++counts[static_cast<size_t>((ty * kColumns + tx) * 4) + counter];
  };
  reach(2, 3, 1);  // g
  reach(3, 3, 0);  // f
  reach(1, 1, 2);  // w
  SetSupportAuras(SupportAuras{counts.data(), kColumns, kRows});
  struct Case {
    int32_t unit, flag10, flag11;
  };
  const Case cases[] = {
      {0, 0, 1},  // u: g 3 tiles away, f 4
      {1, 0, 1},  // w: g 3 tiles away, f 4; its own aura is a friend's
      {2, 1, 0},  // g: w 3 tiles away
      {3, 0, 0},  // f: w 4 tiles away
  };
  for (const Case& c : cases) {
    Char(c.unit).SetData(attr::kFoeFlag10Near, 1 - c.flag10);
    Char(c.unit).SetData(attr::kFoeFlag11Near, 1 - c.flag11);
    gScene.SetSupportBonus(c.unit);
    EXPECT_EQ(Char(c.unit).GetData(attr::kFoeFlag10Near), c.flag10) << c.unit;
    EXPECT_EQ(Char(c.unit).GetData(attr::kFoeFlag11Near), c.flag11) << c.unit;
  }
  counts[static_cast<size_t>((0 * kColumns + 2) * 4)] = 1;  // an enemies' flag 10 on u's tile
  gScene.SetSupportBonus(0);
  EXPECT_EQ(Char(0).GetData(attr::kFoeFlag10Near), 1);
  SetSupportAuras(SupportAuras{});
  gScene.SetSupportBonus(0);
  EXPECT_EQ(Char(0).GetData(attr::kFoeFlag10Near), 0);
}

}  // namespace
