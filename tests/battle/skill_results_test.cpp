// Skill and item results: values, hit chances, effect chances and draws.
#include "battle/battle_test_support.h"

namespace {

using bt::BattleRulesTest;
using fx::BattleUnit;

// The usual case sets its data tables, places two units, calls one result method of gScene and
// reads the AttackResultRecord it filled. The actor is index 0 and the target index 1 in those
// calls. In rawHP[hit] the columns are the normal, the critical and the special value.
class SkillResultTest : public BattleRulesTest {
 protected:
  // One skill table of the given records; a at (0, 0), b at (1, 0).
  void Place(BattleUnit a, BattleUnit b) {
    // The map row names the units by letter, so the letters are forced here, whatever the caller's
    // units carried.
    a.letter = 'a';
    b.letter = 'b';
    fx::PlaceBattleWorld({"a b 0"}, {a, b});
  }
  // The sign of power matters: a negative one heals. Under hpKind 3 the same number is a strike
  // count instead of a percentage.
  static fx::SkillSpec Skill(uint8_t type, uint8_t hpKind, int16_t power, uint8_t hit) {
    fx::SkillSpec s;
    s.name = "技";
    s.type = type;
    s.hpKind = hpKind;
    s.hpPower = power;
    s.hit = hit;
    return s;
  }
  static BattleUnit Caster(int32_t strength, int32_t magic, int32_t agility) {
    BattleUnit u = bt::Unit('a', 1);
    u.strength = strength;
    u.magic = magic;
    u.agility = agility;
    return u;
  }
  static BattleUnit Target(int32_t stamina, int32_t agility, int32_t hp) {
    BattleUnit u = bt::Unit('b', 3);
    u.stamina = stamina;
    u.agility = agility;
    u.hp = hp;
    return u;
  }
};

TEST_F(SkillResultTest, KindThreeStrikesUpToFiveTimesWithTheAttackHitChance) {
  // Power 7 asks for seven strikes and the record holds five. The skill's own hit of 20 must not
  // count: added as for other type 1 skills it would give 90 + 20 - 100 = 10.
  fx::SkillSpec s = Skill(1, 3, 7, 20);
  SetTable("Skill.dat", {fx::SkillRecord(s)});
  Place(Caster(100, 0, 360), Target(120, 0, 100));  // attack hit chance 90
  AttackResultRecord r;
  gScene.CalcSkillDamage(0, 0, 1, r);
  EXPECT_EQ(r.hits, 5);
  EXPECT_EQ(r.hitChance, 90);
  // Both messages about the excess count must be the last two lines, so the check counts from the
  // end and tolerates earlier ones.
  const std::vector<std::string> lines = bt::LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "多段攻擊超出5次: 7");
  EXPECT_EQ(lines.back(), "多段攻擊的次數超過5: 7");
  for (int i = 0; i < 5; ++i) {
    // The full value is 40, and the variation takes off a draw modulo a tenth of it: 0 to 3, hence
    // 37 to 40. The draws are not scripted here, so a range is checked.
    EXPECT_GE(r.rawHP[i][0], 37);
    EXPECT_LE(r.rawHP[i][0], 40);
    EXPECT_EQ(r.rawHP[i][2], 100);
  }
}

TEST_F(SkillResultTest, KindThreeWithNoStrikesKeepsOneHit) {
  SetTable("Skill.dat", {fx::SkillRecord(Skill(1, 3, 0, 0))});
  Place(Caster(100, 0, 360), Target(120, 0, 100));
  AttackResultRecord r;
  gScene.CalcSkillDamage(0, 0, 1, r);
  // A strike count of 0 still leaves hits at 1, so code looping over hits finds one strike, with
  // all values zero.
  EXPECT_EQ(r.hits, 1);
  EXPECT_EQ(r.rawHP[0], (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(SkillResultTest, HitChanceOfOtherKindsComesFromTheSkill) {
  SetTable("Skill.dat", {fx::SkillRecord(Skill(0, 1, 100, 80)), fx::SkillRecord(Skill(1, 1, 100, 80)),
                         fx::SkillRecord(Skill(1, 1, 100, 30)), fx::SkillRecord(Skill(2, 1, 100, 100))});
  Place(Caster(100, 0, 360), Target(120, 0, 100));  // attack hit chance 90
  // Type 0 takes the skill's hit alone. Types 1 and 2 add it to the attack hit chance and subtract
  // 100: 90 + 80 - 100 = 70, 90 + 30 - 100 = 20, 90 + 100 - 100 = 90.
  const int32_t expected[] = {80, 70, 20, 90};
  for (int32_t s = 0; s < 4; ++s) {
    AttackResultRecord r;
    gScene.CalcSkillDamage(s, 0, 1, r);
    EXPECT_EQ(r.hitChance, expected[s]) << s;
  }
  // Against a target of no evasion and an actor of no hit: 0 + 80 - 100 < 0.
  gScene.Reset();
  Place(Caster(100, 0, 0), Target(120, 360, 100));
  AttackResultRecord r;
  gScene.CalcSkillDamage(1, 0, 1, r);
  EXPECT_EQ(r.hitChance, 0);
}

TEST_F(SkillResultTest, AMagicHealLosesUpToTwoAndStopsAtTheMissingHp) {
  // Power is a percentage of the caster's magic: 60 x -50 / 100 = -30. The minus sign marks
  // healing.
  SetTable("Skill.dat", {fx::SkillRecord(Skill(0, 2, -50, 100))});
  BattleUnit b = Target(0, 0, 40);
  b.camp = 1;
  Place(Caster(0, 60, 0), b);
  // Draws: normal, critical variation (r = -3), landing, outcome, three slots.
  Script({1001, 1000, 1, 2, 3, 4, 5});
  AttackResultRecord r;
  gScene.CalcSkillDamage(0, 0, 1, r);
  ExpectAllDrawn();
  // The variation moves a heal toward zero: 1001 % 3 = 2 gives -28 and 1000 % 3 = 1 gives -29. The
  // critical value starts from the same -30 as the normal one.
  EXPECT_EQ(r.rawHP[0][0], -28);
  EXPECT_EQ(r.rawHP[0][1], -29);
  // 40 + 28 stays under the full 100, so nothing is cut off.
  EXPECT_EQ(r.clampedHP[0][0], -28);
  gScene.Reset();
  Place(Caster(0, 60, 0), Target(0, 0, 80));
  // 999 % 3 = 0 keeps the whole -30, so the cut to the 20 missing HP shows in clampedHP while
  // rawHP stays as calculated.
  Script({999, 999, 1, 2, 3, 4, 5});
  gScene.CalcSkillDamage(0, 0, 1, r);
  EXPECT_EQ(r.rawHP[0][0], -30);
  EXPECT_EQ(r.clampedHP[0][0], -20);  // 80 of 100
}

TEST_F(SkillResultTest, PhysicalSkillValuesWithReductionAndDamageTaken) {
  fx::SkillSpec s = Skill(0, 1, 100, 100);
  SetTable("Skill.dat", {fx::SkillRecord(s)});
  // Class 1 reduces type-0 skills by 25.
  fx::ClassSpec foot, guard;
  foot.name = "步";
  guard.name = "盾";
  guard.reduce0 = 25;
  SetTable("Class.dat", {fx::ClassRecord(foot), fx::ClassRecord(guard)});
  BattleUnit b = Target(120, 0, 100);
  b.cls = 1;
  b.properties = {12};  // damage taken 80
  Place(Caster(100, 0, 0), b);
  // normal (40 x 75 / 100) x 80 / 100 = 24, critical (70 x 75 / 100) x 80 / 100 = 41
  Script({999, 1004, 1, 2, 3, 4, 5});
  AttackResultRecord r;
  gScene.CalcSkillDamage(0, 0, 1, r);
  ExpectAllDrawn();
  // A tenth of 24 is 2, so 999 % 2 = 1 leaves 23.
  EXPECT_EQ(r.rawHP[0][0], 24 - 999 % 2);
  // Each factor is divided out before the next: 70 x 75 / 100 = 52, then 52 x 80 / 100 = 41. One
  // division at the end would give 42. A tenth of 41 is 4, and 1004 % 4 = 0.
  EXPECT_EQ(r.rawHP[0][1], 41 - 1004 % 4);
  // The special value passes by both the class reduction and the damage-taken property; with them
  // it would be 60.
  EXPECT_EQ(r.rawHP[0][2], 100);  // (100 - 0) x 100 x 100 / 10000
}

TEST_F(SkillResultTest, TheSpecialValueUsesResistanceAndHp) {
  SetTable("Skill.dat", {fx::SkillRecord(Skill(1, 1, 100, 100))});
  fx::ClassSpec foot;
  foot.name = "步";
  foot.resist[4] = 20;  // attribute 67
  SetTable("Class.dat", {fx::ClassRecord(foot)});
  Place(Caster(0, 0, 0), Target(0, 0, 50));
  AttackResultRecord r;
  gScene.CalcSkillDamage(0, 0, 1, r);
  // (100 - 20) x 100 x 50 / 10000 = 40: resistance, power and the target's HP. The actor's
  // strength and magic are 0, so they add nothing.
  EXPECT_EQ(r.rawHP[0][2], 40);
}

TEST_F(SkillResultTest, CodesFiveAndThirtyTwoRewriteTheChancesInSlotOrder) {
  fx::SkillSpec s1 = Skill(0, 0, 0, 100);
  s1.effect = {32, 5, 9};
  s1.effectChance = {30, 80, 50};
  fx::SkillSpec s2 = s1;
  s2.effect = {5, 32, 0};
  s2.effectChance = {80, 30, 0};
  SetTable("Skill.dat", {fx::SkillRecord(s1), fx::SkillRecord(s2)});
  Place(Caster(0, 0, 0), Target(0, 0, 100));
  AttackResultRecord r;
  gScene.CalcSkillDamage(0, 0, 1, r);
  // Codes 5 and 32 set outcome chances instead of being effects of their own, so their slots are
  // emptied to -1 with chance 0. Code 9 stays in its slot.
  EXPECT_EQ(r.effectCode, (std::array<int32_t, 3>{-1, -1, 9}));
  EXPECT_EQ(r.effectChance, (std::array<int32_t, 3>{0, 0, 50}));
  EXPECT_EQ(r.specialChance, 80);
  // Code 32 first sets critical to 30. Code 5 then claims 80 for special, which leaves 20 for
  // critical and nothing for normal.
  EXPECT_EQ(r.criticalChance, 20);
  EXPECT_EQ(r.normalChance, 0);
  gScene.CalcSkillDamage(1, 0, 1, r);
  // With code 5 first, the later 32 keeps its full 30. The unused third slot keeps code 0, unlike
  // the emptied ones.
  EXPECT_EQ(r.effectCode, (std::array<int32_t, 3>{-1, -1, 0}));
  EXPECT_EQ(r.specialChance, 80);
  EXPECT_EQ(r.criticalChance, 30);
  EXPECT_EQ(r.normalChance, 0);
}

TEST_F(SkillResultTest, EffectChancesFollowTheTargetsState) {
  // Codes 9 to 13, 15 and 40 to 42 drop to 0 when their counter is already set, 17 to 20 when
  // their buff is positive, and 21, 22 and 25 when it is negative. 26 and 29 work the other way:
  // 26 has no chance until its counter is set.
  struct Case {
    int32_t code;
    std::map<int32_t, int32_t> attrs;  // on the target
    // Where a resistance applies, the chance is p x (100 - resistance) / 100: code 9 gives 60 x 90
    // / 100 = 54, code 42 gives 60 x 95 / 100 = 57.
    int32_t chance;
  };
  // p = 60; class 2 resistances 60 = 10, 61 = 20, 65 = 30, 66 = 40, 68 = 50, 62 = 5, 63 = 15, 64 = 25.
  const Case cases[] = {
      {1, {}, 30},  {4, {}, 30},
      {9, {}, 54},  {9, {{attr::kCounter69, 2}}, 0},
      {10, {}, 48}, {10, {{attr::kCounter70, 2}}, 0},
      {11, {}, 42}, {12, {}, 36}, {12, {{attr::kCounter75, 1}}, 0},
      {13, {}, 60}, {13, {{attr::kCounter76, 1}}, 0}, {15, {{attr::kCounter78, 1}}, 0},
      {17, {}, 60}, {17, {{attr::kAttackBuff, 1}}, 0}, {18, {{attr::kMagicBuff, 1}}, 0},
      {19, {{attr::kDefenceBuff, 1}}, 0}, {20, {{attr::kHitBuff, 1}}, 0}, {20, {}, 60},
      {21, {{attr::kMoveBuff, -1}}, 0}, {21, {}, 60},
      {22, {{attr::kAttackBuff, -1}}, 0}, {22, {}, 60}, {25, {{attr::kHitBuff, -1}}, 0},
      {26, {}, 0}, {26, {{attr::kCounter69, 2}}, 60}, {29, {{attr::kCounter75, 2}}, 60},
      {40, {}, 51}, {40, {{attr::kCounter72, 1}}, 0},
      {41, {}, 45}, {41, {{attr::kCounter73, 1}}, 0},
      {42, {}, 57}, {42, {{attr::kCounter71, 1}}, 0},
      {0, {}, 60},  {30, {}, 60}, {38, {}, 60}, {50, {}, 60},
  };
  fx::ClassSpec foot, tough;
  foot.name = "步";
  tough.name = "鐵";
  tough.resist = {10, 20, 30, 40, 20, 50, 5, 15, 25};
  SetTable("Class.dat", {fx::ClassRecord(foot), fx::ClassRecord(foot), fx::ClassRecord(tough)});
  for (const Case& c : cases) {
    fx::SkillSpec s = Skill(0, 0, 0, 100);
    s.effect = {static_cast<uint8_t>(c.code), 0, 0};
    s.effectChance = {60, 0, 0};
    SetTable("Skill.dat", {fx::SkillRecord(s)});
    gScene.Reset();
    BattleUnit b = Target(0, 0, 100);
    b.cls = 2;
    b.attrs = c.attrs;
    // Each case places its units anew, so attributes of the case before cannot decide this chance.
    Place(Caster(0, 0, 0), b);
    AttackResultRecord r;
    gScene.CalcSkillDamage(0, 0, 1, r);
    EXPECT_EQ(r.effectCode[0], c.code) << c.code;
    EXPECT_EQ(r.effectChance[0], c.chance) << c.code;
  }
}

TEST_F(SkillResultTest, BadIndicesLeaveTheResetRecord) {
  Place(Caster(0, 0, 0), Target(0, 0, 100));
  AttackResultRecord r;
  // Stale values are planted so that the comparison below fails if a refused call returns before
  // resetting the record.
  r.hitChance = 55;
  r.rawHP[2] = {1, 2, 3};
  Script({});
  gScene.CalcSkillDamage(0, 0, 4, r);
  EXPECT_EQ(GetLogLine(0), "欲計算特技傷害的角色編號超出範圍: 0 4(Max:2)");
  AttackResultRecord reset;
  // A refused call still stores the target index it was given, even though 4 is out of range.
  reset.target = 4;
  reset.effectCode = {-1, -1, -1};
  reset.normalChance = 100;
  reset.hits = 1;
  EXPECT_EQ(AttackResultToImage(r), AttackResultToImage(reset));
  gScene.CalcSkillDamage(99, 0, 1, r);
  EXPECT_EQ(GetLogLine(0), "欲計算特技傷害的特技編號超出範圍: 99");
  gScene.CalcItemDamage(99, 0, 1, r);
  EXPECT_EQ(GetLogLine(0), "欲計算道具傷害的道具編號超出範圍: 99");
  gScene.CalcItemDamage(0, 7, 1, r);
  EXPECT_EQ(GetLogLine(0), "欲計算道具傷害的角色編號超出範圍: 7 1(Max:2)");
  HitValues out{};
  // The message shows 0 9, so the second argument is the target's index here too.
  gScene.CalcMultiHitDamage(0, 9, 1, 100, 0, out);
  EXPECT_EQ(GetLogLine(0), "欲計算傷害的角色編號超出範圍: 0 9(Max:2)");
  ExpectAllDrawn();
}

// Reuses the placing helpers and keeps the item cases in a suite of their own.
class ItemResultTest : public SkillResultTest {};

TEST_F(ItemResultTest, DamageTakenScalesOnlyDamageAndOneDrawServesAllOutcomes) {
  fx::ItemSpec hurt, heal;
  hurt.name = "火";
  hurt.useHP = 30;
  hurt.useMP = 12;
  hurt.useHit = 70;
  hurt.drain = 15;
  heal.name = "藥";
  heal.useHP = -40;
  heal.useHit = 100;
  SetTable("Item.dat", {fx::ItemRecord(hurt), fx::ItemRecord(heal)});
  BattleUnit b = Target(0, 0, 100);
  b.properties = {12};  // damage taken 80
  Place(Caster(0, 0, 0), b);
  // 30 x 80 / 100 = 24, r = 2; MP 12 x 80 / 100 = 9: no draw.
  Script({1001, 5, 6, 7, 8, 9});
  AttackResultRecord r;
  gScene.CalcItemDamage(0, 0, 1, r);
  ExpectAllDrawn();
  // A tenth of 24 is 2, and 1001 % 2 = 1 gives 23 for all three outcomes. A second variation draw
  // would shift the script and fail ExpectAllDrawn.
  EXPECT_EQ(r.rawHP[0], (std::array<int32_t, 3>{23, 23, 23}));
  // 12 x 80 / 100 is cut to 9, and a tenth of 9 is 0, so MP has no variation to draw.
  EXPECT_EQ(r.rawMP[0], (std::array<int32_t, 3>{9, 9, 9}));
  EXPECT_EQ(r.hitChance, 70);
  EXPECT_EQ(r.drain, 15);
  Script({1003, 5, 6, 7, 8, 9});
  gScene.CalcItemDamage(1, 0, 1, r);
  ExpectAllDrawn();
  // 1003 % 4 = 3 brings -40 to -37. Scaled by the damage-taken 80 it would have started from -32.
  EXPECT_EQ(r.rawHP[0], (std::array<int32_t, 3>{-37, -37, -37}));  // -40, r = -4
  EXPECT_EQ(r.clampedHP[0][0], 0);  // already at full HP
}

TEST_F(ItemResultTest, ItemChanceTable) {
  fx::ClassSpec foot;
  foot.name = "步";
  foot.resist = {10, 20, 30, 40, 20, 50, 5, 15, 25};
  SetTable("Class.dat", {fx::ClassRecord(foot)});
  fx::ItemSpec a, b;
  a.name = "甲";
  a.useEffect = {1, 9, 12};
  a.useEffectChance = {60, 60, 60};
  b.name = "乙";
  b.useEffect = {5, 32, 26};
  b.useEffectChance = {50, 30, 60};
  SetTable("Item.dat", {fx::ItemRecord(a), fx::ItemRecord(b)});
  Place(Caster(0, 0, 0), Target(0, 0, 100));
  AttackResultRecord r;
  gScene.CalcItemDamage(0, 0, 1, r);
  EXPECT_EQ(r.effectCode, (std::array<int32_t, 3>{1, 9, 12}));
  // The resistances 50, 10 and 40 turn 60 into 30, 54 and 36.
  EXPECT_EQ(r.effectChance, (std::array<int32_t, 3>{30, 54, 36}));
  gScene.CalcItemDamage(1, 0, 1, r);
  EXPECT_EQ(r.effectCode, (std::array<int32_t, 3>{-1, -1, 26}));
  EXPECT_EQ(r.effectChance, (std::array<int32_t, 3>{0, 0, 60}));  // no state check for items
  EXPECT_EQ(r.specialChance, 40);  // (100 - 20) x 50 / 100
  // Code 32 is not reduced by a resistance, and normal keeps what is left: 100 - 40 - 30 = 30.
  EXPECT_EQ(r.criticalChance, 30);
  EXPECT_EQ(r.normalChance, 30);
}

}  // namespace
