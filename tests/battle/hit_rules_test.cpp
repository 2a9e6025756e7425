// Hit and damage rules: terrain, hit chance, damage, the rolled attack result
// and the shared rolling steps.
#include "battle/battle_test_support.h"

namespace {

using bt::BattleRulesTest;
using fx::BattleUnit;

// Checks the scene's attack arithmetic and its use of random draws. Duel puts two units side by
// side on chosen terrain, Script queues the values that the next draws return, and the tests
// compare results worked out by hand. As the values are used up in order, a change in the number
// or order of draws breaks a test even when the formula is right. The later suites follow the path
// from single damages through ResolveAttack and FinishHits to the clamped value of a hit.
class HitRulesTest : public BattleRulesTest {
 protected:
  // a attacks b; a at (0, 0) on terrain ta, b at (1, 0) on terrain tb.
  void Duel(BattleUnit a, BattleUnit b, int ta = 0, int tb = 0) {
    a.letter = 'a';
    b.letter = 'b';
    // The unit list gives a index 0 and b index 1, the numbers passed to the scene. The third tile
    // makes the map 3 x 1, so column 3 is the first one outside it.
    fx::PlaceBattleWorld({std::to_string(ta) + "a " + std::to_string(tb) + "b 0"}, {a, b});
  }
  // Strength is the attack before modifiers and half the stamina is the defence: 120 takes off 60,
  // and 0 leaves the attack whole.
  static BattleUnit Fighter(int32_t camp, int32_t strength, int32_t stamina) {
    BattleUnit u = bt::Unit('x', camp);
    u.strength = strength;
    u.stamina = stamina;
    return u;
  }
};

// The loss is the draw modulo a tenth of the damage, so 40 can lose 0-3 and 70 can lose 0-6.
TEST_F(HitRulesTest, DamageIsAttackLessDefenceAndACriticalHalvesTheDefence) {
  Duel(Fighter(1, 100, 120), Fighter(3, 0, 120));
  Script({4001, 7003});
  EXPECT_EQ(gScene.CalcAttackDamage(0, 1, 0), 40 - 1);  // 100 - 60, less 4001 mod 4
  EXPECT_EQ(gScene.CalcAttackDamage(0, 1, 1), 70 - 3);  // 100 - 30, less 7003 mod 7
  ExpectAllDrawn();
}

// Terrain 1 adds 10 percent to the attack (100 to 110) and terrain 2 adds 20 percent to the
// defence (60 to 72). That leaves 38, whose tenth is 3, and 3002 mod 3 takes off 2. Coordinates
// -1, -1 mean the unit's own tile. Class 1 gets neither bonus, so its damage is the plain 100 -
// 60.
TEST_F(HitRulesTest, TerrainModifiesAttackAndDefenceExceptForClassesWithField2) {
  Duel(Fighter(1, 100, 0), Fighter(3, 0, 120), 1, 2);
  Script({3002});
  EXPECT_EQ(gScene.CalcAttackDamage(0, 1, 0), 110 - 72 - 2);  // r = 3
  ExpectAllDrawn();
  EXPECT_EQ(gScene.GetTerrainAttack(0, -1, -1), 10);
  EXPECT_EQ(gScene.GetTerrainDefence(1, -1, -1), 20);
  EXPECT_EQ(gScene.GetTerrainDefence(0, 1, 0), 20);  // another tile
  EXPECT_EQ(gScene.GetTerrainAttack(1, 0, 0), 10);

  gScene.Reset();
  BattleUnit a = Fighter(1, 100, 0), b = Fighter(3, 0, 120);
  a.cls = 1;
  b.cls = 1;
  Duel(a, b, 1, 2);
  EXPECT_EQ(gScene.GetTerrainAttack(0, -1, -1), 0);
  EXPECT_EQ(gScene.GetTerrainDefence(1, -1, -1), 0);
  Script({4000});
  EXPECT_EQ(gScene.CalcAttackDamage(0, 1, 0), 40);
  ExpectAllDrawn();
}

TEST_F(HitRulesTest, TerrainErrorsWriteTheirLines) {
  Duel(Fighter(1, 0, 0), Fighter(3, 0, 0));
  EXPECT_EQ(gScene.GetTerrainAttack(2, -1, -1), 0);
  EXPECT_EQ(GetLogLine(0), "欲讀取地形攻擊力角色編號超出範圍: 2(Max:2)");
  EXPECT_EQ(gScene.GetTerrainDefence(-1, -1, -1), 0);
  EXPECT_EQ(GetLogLine(0), "欲讀取地形防禦力角色編號超出範圍: -1(Max:2)");
  EXPECT_EQ(gScene.GetTerrainAttack(0, -1, 0), 0);
  EXPECT_EQ(GetLogLine(0), "欲讀取地形攻擊力座標編號超出範圍: -1,0");
  EXPECT_EQ(gScene.GetTerrainDefence(0, 3, 0), 0);
  EXPECT_EQ(GetLogLine(0), "欲讀取地形防禦力座標編號超出範圍: 3,0");
  EXPECT_EQ(gScene.CalcAttackDamage(0, 2, 0), 0);
  EXPECT_EQ(GetLogLine(0), "欲計算攻擊傷害的角色編號超出範圍: 0 2(Max:2)");
  EXPECT_EQ(gScene.CalcHit(3, 0), 0);
  EXPECT_EQ(GetLogLine(0), "欲計算攻擊命中的角色編號超出範圍: 3 0(Max:2)");
}

TEST_F(HitRulesTest, DamageTakenFactorAndTheVariationRange) {
  struct Case {
    int32_t strength, stamina;
    bool guarded;  // property with flag 12: damage taken 80
    int32_t draw;
    int32_t expected;
    uint64_t draws;
  };
  const Case cases[] = {
      {100, 120, true, 3999, 32, 1},   // 40 x 80 / 100 = 32, r = 3
      {100, 120, true, 4001, 30, 1},
      {85, 120, false, 1001, 24, 1},   // 25: r = 2, loses 1
      {85, 120, false, 1000, 25, 1},
      {69, 120, false, 0, 9, 0},       // 9: no draw
      {50, 120, false, 0, 0, 0},       // never negative
  };
  for (const Case& c : cases) {
    gScene.Reset();
    BattleUnit b = Fighter(3, 0, c.stamina);
    if (c.guarded) b.properties = {12};
    Duel(Fighter(1, c.strength, 0), b);
    // Below 10 the tenth is 0 and no value is drawn, so those cases queue none.
    Script(c.draws ? std::vector<int32_t>{c.draw} : std::vector<int32_t>{});
    EXPECT_EQ(gScene.CalcAttackDamage(0, 1, 0), c.expected) << c.strength;
    ExpectAllDrawn();
  }
}

TEST_F(HitRulesTest, SupportReachesTheDamage) {
  // Strength 100 two tiles from its leader: 110 against stamina 120.
  BattleUnit a = Fighter(1, 100, 0), leader = Fighter(1, 0, 0), b = Fighter(3, 0, 120);
  a.letter = 'a';
  leader.letter = 'L';
  b.letter = 'b';
  a.leader = 'L';
  // The unit list, not the map text, sets the indexes: a is 0, the leader 1 and b 2. 500 mod 5 and
  // 800 mod 8 are both 0, so the results show the support of 10 percent alone.
  fx::PlaceBattleWorld({"L 0 a b"}, {a, leader, b});
  Script({500, 800});
  EXPECT_EQ(gScene.CalcAttackDamage(0, 2, 0), 50);
  EXPECT_EQ(gScene.CalcAttackDamage(0, 2, 1), 80);
  ExpectAllDrawn();
  EXPECT_EQ(Char(0).GetData(attr::kLeaderNear), 1);
}

// Agility 360 gives a hit of 90 and agility 40 an evasion of 10, hence 80; swapped, the -80 is
// raised to 0. Counters 70, 71 and 73 on the target make the hit certain despite its evasion,
// while counter 72 leaves it at 0.
TEST_F(HitRulesTest, HitChanceIsHitLessEvasionWithinZeroAndHundred) {
  struct Case {
    int32_t agilityA, agilityB;
    int32_t counter;  // battle-only status counter set on the target, 0 none
    int32_t expected;
  };
  const Case cases[] = {
      {360, 40, 0, 80}, {40, 360, 0, 0}, {800, 0, 0, 100},
      {40, 360, attr::kCounter70, 100}, {40, 360, attr::kCounter71, 100}, {40, 360, attr::kCounter73, 100},
      {40, 360, attr::kCounter72, 0},
  };
  for (const Case& c : cases) {
    gScene.Reset();
    BattleUnit a = Fighter(1, 0, 0), b = Fighter(3, 0, 0);
    a.agility = c.agilityA;
    b.agility = c.agilityB;
    if (c.counter) b.attrs[c.counter] = 2;
    Duel(a, b);
    EXPECT_EQ(gScene.CalcHit(0, 1), c.expected) << c.agilityA << " " << c.counter;
  }
}

}  // namespace

namespace {

// Replaces the item and class tables so that each weapon isolates one rule. Item numbers are
// places in the table, so the enum must follow the order of the push_back calls in SetUp.
class ResolveTest : public HitRulesTest {
 protected:
  // Weapons appended to the battle items: 5 double strikes, critical 20,
  // poison (kind 3) at 50 percent; then 6.. one per effect kind 1-12 at 50
  // percent with drain 10; 18 critical 70 with kind 12 at 50 percent; 19 a
  // drain of 0 with no effect.
  enum : int16_t { kTwinBlade = 5, kKindBase = 5, kCritical70 = 18, kPlain = 19 };
  void SetUp() override {
    HitRulesTest::SetUp();
    std::vector<fx::Bytes> items;
    fx::ItemSpec sword;
    sword.equipKind = 1;
    sword.category = 1;
    sword.attackMin = 1;
    sword.attackMax = 1;
    for (int i = 0; i < fx::kBattleItemCount; ++i) {
      fx::ItemSpec s = sword;
      s.name = "劍" + std::to_string(i);
      items.push_back(fx::ItemRecord(s));
    }
    fx::ItemSpec twin = sword;
    twin.name = "雙劍";
    twin.doubleRate = 100;
    twin.critical = 20;
    twin.weaponEffectKind = 3;
    twin.weaponEffectChance = 50;
    items.push_back(fx::ItemRecord(twin));  // 5
    for (int kind = 1; kind <= 12; ++kind) {
      fx::ItemSpec s = sword;
      s.name = "效" + std::to_string(kind);
      s.weaponEffectKind = static_cast<uint8_t>(kind);
      s.weaponEffectChance = 50;
      s.drain = 10;
      items.push_back(fx::ItemRecord(s));  // 6..17
    }
    fx::ItemSpec crit = sword;
    crit.name = "重劍";
    crit.critical = 70;
    crit.weaponEffectKind = 12;
    crit.weaponEffectChance = 50;
    items.push_back(fx::ItemRecord(crit));  // 18
    fx::ItemSpec plain = sword;
    plain.name = "木劍";
    items.push_back(fx::ItemRecord(plain));  // 19
    SetTable("Item.dat", items);
    // Class 2: resistances 60 = 10, 61 = 20, 65 = 30, 66 = 40, 67 = 20, 68 = 50.
    fx::ClassSpec foot;
    foot.name = "步";
    fx::ClassSpec fly;
    fly.name = "飛";
    fly.flying = 2;
    fx::ClassSpec tough;
    tough.name = "鐵";
    tough.resist = {10, 20, 30, 40, 20, 50, 0, 0, 0};
    SetTable("Class.dat", {fx::ClassRecord(foot), fx::ClassRecord(fly), fx::ClassRecord(tough)});
  }
  static BattleUnit Armed(int16_t weapon, int32_t strength, int32_t agility) {
    BattleUnit u = Fighter(1, strength, 0);
    u.agility = agility;
    u.items = {weapon};
    u.weaponSlot = 0;
    return u;
  }
};

// Two landed hits of damage of at least 10: 1 + 2 x 2 + 2 x (1 + 1 + 3) = 15 draws.
TEST_F(ResolveTest, TwoLandedHitsDrawFifteenValuesInOrder) {
  BattleUnit a = Armed(kTwinBlade, 100, 360);  // hit 90
  a.properties = {3};                           // flag 3: effect 10 with factor 15
  Duel(a, Fighter(3, 0, 120));
  // The damages of both hits are drawn before the first hit is tested, so a hit that misses has
  // still used its damage draws. Chances compare the value modulo 100 and succeed only when it is
  // lower.
  Script({1234,           // double strike: 34 < 100
          4001, 7002,     // hit 0: 40 - 1, 70 - 2
          4003, 7005,     // hit 1: 40 - 3, 70 - 5
          1089, 1979,     // hit 0 lands (89 < 90), normal (79 < 80)
          2049, 2115, 2200,  // slot 0 takes hold (49 < 50), slot 1 not (15), slot 2 empty
          1188, 1980,     // hit 1 lands, critical (80)
          2350, 2314, 2399});  // slot 1 takes hold (14 < 15)
  AttackResultRecord r;
  gScene.ResolveAttack(0, 1, r);
  ExpectAllDrawn();

  fx::ResultSpec e;
  e.target = 1;
  e.hitChance = 90;
  e.normal = 80;
  e.critical = 20;
  e.hits = 2;
  fx::HitRow h0;
  h0.landed = 1;
  // The columns are normal, critical and special. No draw goes into the special value of 100.
  h0.rawHP = h0.clampedHP = {39, 68, 100};
  h0.happened = {1, 0, 0};
  fx::HitRow h1;
  h1.landed = 1;
  h1.outcome = 1;
  h1.rawHP = h1.clampedHP = {37, 65, 100};
  h1.happened = {0, 1, 0};
  e.rows = {h0, h1};
  e.codes = {9, 10, -1};
  e.chances = {50, 15, 0};
  EXPECT_EQ(AttackResultToImage(r), fx::BuildAttackResultImage(e));
  EXPECT_EQ(gScene.GetHitHpDamage(r, 0), 39);
  EXPECT_EQ(gScene.GetHitHpDamage(r, 1), 65);
}

// The miss costs one draw instead of five, which makes 11 values rather than 15. The second hit's
// draws follow directly.
TEST_F(ResolveTest, AMissSkipsItsOutcomeAndSlotDraws) {
  BattleUnit a = Armed(kTwinBlade, 100, 360);
  Duel(a, Fighter(3, 0, 120));
  Script({1234, 4001, 7002, 4003, 7005,
          1195,                      // hit 0 misses (95)
          1188, 1980, 2350, 2314, 2399});
  AttackResultRecord r;
  gScene.ResolveAttack(0, 1, r);
  ExpectAllDrawn();
  EXPECT_EQ(r.landed[0], 0);
  EXPECT_EQ(r.outcome[0], 0);
  EXPECT_EQ(r.happened[0], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(gScene.GetHitHpDamage(r, 0), 0);
  EXPECT_EQ(r.landed[1], 1);
  EXPECT_EQ(r.outcome[1], 1);
}

// ResolveAttack reuses the record passed in and clears only part of it. Beyond r.hits the raw HP,
// landed mark and outcome stay stale, and clamping even copies the stale 7, 8, 9 across. Code that
// walks the hits must therefore stop at r.hits.
TEST_F(ResolveTest, TheResetLeavesRawHpLandedAndOutcomesOfUnusedHits) {
  Duel(Armed(kPlain, 100, 360), Fighter(3, 0, 120));
  AttackResultRecord r;
  r.rawHP[3] = {7, 8, 9};
  r.landed[3] = 1;
  r.outcome[3] = 2;
  r.rawMP[3] = {5, 5, 5};
  r.actorHP[3] = 4;
  r.happened[3] = {1, 1, 1};
  r.specialChance = 30;
  // The double-strike value is drawn even though this weapon has no double rate, and the three
  // slot values even though the slots are empty: 1 + 2 + 5 = 8.
  Script({1299, 4001, 7002, 1001, 1002, 2000, 2001, 2002});
  gScene.ResolveAttack(0, 1, r);
  ExpectAllDrawn();
  EXPECT_EQ(r.hits, 1);
  EXPECT_EQ(r.rawHP[3], (std::array<int32_t, 3>{7, 8, 9}));
  EXPECT_EQ(r.clampedHP[3], (std::array<int32_t, 3>{7, 8, 9}));
  EXPECT_EQ(r.landed[3], 1);
  EXPECT_EQ(r.outcome[3], 2);
  EXPECT_EQ(r.rawMP[3], (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(r.actorHP[3], 0);
  EXPECT_EQ(r.happened[3], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(r.specialChance, 0);
  EXPECT_EQ(r.effectCode, (std::array<int32_t, 3>{-1, -1, -1}));
}

// Resistance lowers the chance in proportion: kind 3 gives 50 x (100 - 10) / 100 = 45, and kind 6
// gives 50 x 60 / 100 = 30. Kinds 7-11 meet no resistance here. Kind 12 fills no slot but sets
// specialChance. The draws are unscripted because no checked field depends on a roll.
TEST_F(ResolveTest, WeaponKindsSetSlotZero) {
  struct Case {
    int32_t kind;
    int32_t code, chance;
  };
  // Target of class 2 (resistances 60 = 10, 61 = 20, 65 = 30, 66 = 40, 68 = 50).
  const Case cases[] = {
      {1, 1, 25}, {2, 2, 25}, {3, 9, 45}, {4, 10, 40}, {5, 11, 35}, {6, 12, 30},
      {7, 21, 50}, {8, 22, 50}, {9, 23, 50}, {10, 24, 50}, {11, 25, 50}, {12, -1, 0},
  };
  for (const Case& c : cases) {
    gScene.Reset();
    BattleUnit b = Fighter(3, 0, 0);
    b.cls = 2;
    Duel(Armed(static_cast<int16_t>(kKindBase + c.kind), 0, 0), b);
    AttackResultRecord r;
    gScene.ResolveAttack(0, 1, r);
    EXPECT_EQ(r.effectCode[0], c.code) << c.kind;
    EXPECT_EQ(r.effectChance[0], c.chance) << c.kind;
    EXPECT_EQ(r.effectCode[1], -1) << c.kind;
    EXPECT_EQ(r.drain, 10) << c.kind;
    EXPECT_EQ(r.specialChance, c.kind == 12 ? 40 : 0) << c.kind;
  }
}

// Without kind 12 the outcomes would be 70 critical and 30 normal. The special chance of 50 x 80 /
// 100 = 40 uses up the normal 30 and takes the other 10 from the critical, so the three still add
// up to 100.
TEST_F(ResolveTest, KindTwelveTakesItsChanceFromTheCriticalAndNormalOutcomes) {
  BattleUnit b = Fighter(3, 0, 0);
  b.cls = 2;  // resistance 67 = 20
  Duel(Armed(kCritical70, 0, 0), b);
  AttackResultRecord r;
  gScene.ResolveAttack(0, 1, r);
  EXPECT_EQ(r.specialChance, 40);
  EXPECT_EQ(r.criticalChance, 60);
  EXPECT_EQ(r.normalChance, 0);
}

// The weapon fills its slot first, then the property flags follow in a fixed order that need not
// be numerical. The same code may sit in two slots with separate chances, as 9 does at 50 and 15.
// A fourth effect is dropped.
TEST_F(ResolveTest, PropertyEffectsFillFreeSlotsInTheirOrder) {
  struct Case {
    int16_t weapon;
    std::vector<int32_t> properties;
    std::array<int32_t, 3> codes;
    std::array<int32_t, 3> chances;
    int32_t drain;
  };
  // Target of class 0: every resistance 0. Property k carries flag k.
  const Case cases[] = {
      {kPlain, {2, 3}, {9, 10, -1}, {15, 15, 0}, 0},
      {kKindBase + 3, {2, 3}, {9, 9, 10}, {50, 15, 15}, 10},      // the weapon first
      {kPlain, {5, 6}, {40, 41, -1}, {15, 15, 0}, 0},             // flag 6 before flag 5
      {kKindBase + 3, {2, 3, 4}, {9, 9, 10}, {50, 15, 15}, 10},   // no slot for a fourth
      {kPlain, {8}, {1, -1, -1}, {100, 0, 0}, 50},                // drain 0 becomes 50
      {kKindBase + 1, {9}, {1, 2, -1}, {50, 100, 0}, 10},         // a drain of 10 stays
      {kPlain, {4, 9}, {42, 2, -1}, {15, 100, 0}, 50},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    gScene.Reset();
    BattleUnit a = Armed(c.weapon, 0, 0);
    a.properties = c.properties;
    Duel(a, Fighter(3, 0, 0));
    AttackResultRecord r;
    gScene.ResolveAttack(0, 1, r);
    EXPECT_EQ(r.effectCode, c.codes) << i;
    EXPECT_EQ(r.effectChance, c.chances) << i;
    EXPECT_EQ(r.drain, c.drain) << i;
  }
  // With no free slot, a drain flag still raises a drain of 0 to 50.
  AttackResultRecord full;
  full.effectCode = {3, 4, 5};
  full.drain = 0;
  // Char(1) is still the target placed by the last case of the loop.
  gScene.RollStatusEffect(full, Char(1), 1, attr::kResistDrain);
  EXPECT_EQ(full.drain, 50);
  EXPECT_EQ(full.effectCode, (std::array<int32_t, 3>{3, 4, 5}));
}

}  // namespace

namespace {

class FinishTest : public HitRulesTest {};

// Codes that start a state fail while it runs, such as 9 while counter 69 is set. Buffs and their
// opposites block by sign: 17 fails at 1 but works at -1, and 22 the other way round. Codes 26, 29
// and 30 need the state to be set and fail at 0. Codes 33 and 44 are not blocked by the values
// listed.
TEST_F(FinishTest, TheTargetsStateBlocksCodesThatAreRunningOrCannotApply) {
  struct Case {
    int32_t code;
    int32_t attribute;  // -1: the end-of-action flag
    int32_t value;
    uint8_t happened;
  };
  const Case cases[] = {
      {6, attr::kAttackBoost, 1, 0},   {6, attr::kAttackBoost, 0, 1},  {8, attr::kHitBoost, 2, 0},
      {9, attr::kCounter69, 3, 0},     {9, attr::kCounter69, 0, 1},    {12, attr::kCounter75, 1, 0},
      {13, attr::kCounter76, 1, 0},    {14, attr::kCounter77, 1, 0},   {15, attr::kCounter78, -1, 0},
      {16, attr::kCounter78, 1, 0},    {16, attr::kCounter78, -1, 1},  {17, attr::kAttackBuff, 1, 0},
      {17, attr::kAttackBuff, -1, 1},  {20, attr::kHitBuff, 2, 0},     {21, attr::kMoveBuff, -1, 0},
      {21, attr::kMoveBuff, 1, 1},     {22, attr::kAttackBuff, -1, 0}, {22, attr::kAttackBuff, 1, 1},
      {25, attr::kHitBuff, -2, 0},     {26, attr::kCounter69, 0, 0},   {26, attr::kCounter69, 2, 1},
      {29, attr::kCounter75, 0, 0},    {29, attr::kCounter75, 1, 1},   {30, -1, 0, 0},
      {30, -1, 1, 1},                  {33, attr::kStrength, 5, 1},    {44, attr::kCounter69, 3, 1},
  };
  for (const Case& c : cases) {
    gScene.Reset();
    BattleUnit b = Fighter(3, 0, 0);
    if (c.attribute >= 0) b.attrs[c.attribute] = c.value;
    b.acted = c.attribute < 0 && c.value != 0;
    Duel(Fighter(1, 0, 0), b);
    AttackResultRecord r;
    r.target = 1;
    r.hits = 1;
    r.hitChance = 100;
    r.normalChance = 100;
    r.effectCode = {c.code, -1, -1};
    r.effectChance = {100, 0, 0};
    // With every chance in use at 100, a 0 can only come from the target's state. Five values are
    // used either way, because blocked and empty slots draw too.
    Script({5, 6, 7, 8, 9});
    gScene.FinishHits(r);
    ExpectAllDrawn();
    EXPECT_EQ(r.happened[0][0], c.happened) << c.code << " " << c.value;
  }
}

// A drain is 30 percent of the rolled outcome's clamped value, kept for each hit. Hit 0 rolls 60,
// which is not below 50, and so takes the critical column: 70 gives 21 and 10 gives 3. The slot
// with chance 0 cannot take hold.
TEST_F(FinishTest, DrainsFillTheActorsChangeOfTheHit) {
  Duel(Fighter(1, 0, 0), Fighter(3, 0, 0));
  AttackResultRecord r;
  r.target = 1;
  r.hits = 2;
  r.hitChance = 100;
  r.normalChance = 50;
  r.criticalChance = 50;
  r.drain = 30;
  r.clampedHP[0] = {40, 70, 0};
  r.clampedMP[0] = {20, 10, 0};
  r.clampedHP[1] = {-50, -50, 0};
  r.clampedMP[1] = {0, 0, 0};
  r.effectCode = {1, 4, 2};
  r.effectChance = {100, 100, 0};
  Script({0, 60,  // hit 0 lands critical
          1, 2, 3,
          0, 10,  // hit 1 lands normal
          4, 5, 6});
  gScene.FinishHits(r);
  ExpectAllDrawn();
  EXPECT_EQ(r.actorHP[0], 21);   // 70 x 30 / 100
  EXPECT_EQ(r.actorMP[0], 3);    // 10 x 30 / 100
  EXPECT_EQ(r.actorHP[1], -15);  // a heal drains too
  EXPECT_EQ(r.actorMP[1], 0);
  EXPECT_EQ(r.happened[0], (std::array<uint8_t, 3>{1, 1, 0}));
}

// Index 2 is one past the two units. Either condition alone must stop FinishHits before its first
// draw.
TEST_F(FinishTest, NothingIsDrawnWithoutATargetOrHits) {
  Duel(Fighter(1, 0, 0), Fighter(3, 0, 0));
  AttackResultRecord r;
  r.target = 2;
  r.hits = 1;
  Script({});
  gScene.FinishHits(r);
  r.target = 1;
  r.hits = 0;
  gScene.FinishHits(r);
  ExpectAllDrawn();
}

// The first two arguments are the maximum and the current HP. Damage stops at the current HP and a
// heal at the room left: with 80 of 100, -50 becomes -20. At 130 the room is negative, so the
// limit is held at 0; otherwise the heal would turn into damage.
TEST(ClampHitsTest, DamageStopsAtTheHpAndHealsAtTheMaximum) {
  HitValues raw{};
  raw[0] = {30, 30, 99};
  raw[1] = {-50, -10, -7};
  raw[2] = {20, 0, 0};
  HitValues clamped{};
  clScene::ClampHits(100, 20, raw, clamped);
  EXPECT_EQ(clamped[0], (std::array<int32_t, 3>{20, 20, 99}));  // the special value is copied
  EXPECT_EQ(clamped[1], (std::array<int32_t, 3>{-50, -10, -7}));
  EXPECT_EQ(clamped[2], (std::array<int32_t, 3>{20, 0, 0}));
  clScene::ClampHits(100, 80, raw, clamped);
  EXPECT_EQ(clamped[1], (std::array<int32_t, 3>{-20, -10, -7}));
  // A target at or above its maximum cannot be healed, and is never hurt by a heal.
  clScene::ClampHits(100, 100, raw, clamped);
  EXPECT_EQ(clamped[1], (std::array<int32_t, 3>{0, 0, -7}));
  clScene::ClampHits(100, 130, raw, clamped);
  EXPECT_EQ(clamped[1], (std::array<int32_t, 3>{0, 0, -7}));
  EXPECT_EQ(clamped[0], (std::array<int32_t, 3>{30, 30, 99}));
}

// One draw serves all three outcomes. The tenth ignores the sign: for -50 it is 5, 1004 mod 5 is
// 4, and the result moves toward zero to -46.
TEST(RandomizeDamageTest, ATenthOffTowardZeroForAllThreeOutcomes) {
  struct Case {
    int32_t v;
    std::vector<int32_t> draws;
    int32_t expected;
  };
  const Case cases[] = {{24, {1001}, 23}, {-50, {1004}, -46}, {-9, {}, -9}, {9, {}, 9}, {100, {19}, 91}};
  for (const Case& c : cases) {
    ScriptRandom(c.draws);
    const uint64_t start = RandomDrawCount();
    std::array<int32_t, 3> out{};
    clScene::RandomizeDamage(c.v, out);
    EXPECT_EQ(out, (std::array<int32_t, 3>{c.expected, c.expected, c.expected})) << c.v;
    EXPECT_EQ(RandomDrawCount() - start, c.draws.size());
  }
  // No fixture tidies up after this test, so it leaves the generator seeded rather than scripted.
  SeedRandom(1);
}

// Outcome 2 picks the third column, 30 HP and 3 MP. Hit 2 holds values too, but without its landed
// mark they count as 0.
TEST(HitDamageTest, TheClampedValueOfTheRolledOutcomeOfALandedHit) {
  AttackResultRecord r;
  r.clampedHP[1] = {10, 20, 30};
  r.clampedMP[1] = {1, 2, 3};
  r.landed[1] = 1;
  r.outcome[1] = 2;
  r.clampedHP[2] = {40, 50, 60};
  EXPECT_EQ(clScene::GetHitHpDamage(r, 1), 30);
  EXPECT_EQ(clScene::GetHitMpDamage(r, 1), 3);
  EXPECT_EQ(clScene::GetHitHpDamage(r, 2), 0);  // not landed
  EXPECT_EQ(clScene::GetHitHpDamage(r, 5), 0);
  EXPECT_EQ(clScene::GetHitHpDamage(r, -1), 0);
}

}  // namespace
