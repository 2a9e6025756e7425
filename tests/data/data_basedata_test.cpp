// Building characters from base records: InitChar, level-up gains with the
// program's random draws, and rebuilding the skill list.
#include <gtest/gtest.h>

#include "data/chardata.h"
#include "data_test_support.h"

namespace {

// Loads small skill, property, class and item tables whose numbers the base records refer to, and
// leaves the base table to each test. InitChar builds a character with fixed average gains,
// GetLevUpData rolls the gains of one level into a record, and GetSkill rebuilds a skill list from
// the level the character already holds.
class BaseDataTest : public dt::TablesTest {
 protected:
  void SetUp() override {
    dt::TablesTest::SetUp();
    ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile(dt::Skills({{.name = "a"}, {.name = "b"}, {.name = "c"}}))));
    ASSERT_TRUE(gProperty.LoadFrom(fx::TableFile(dt::Properties({{.name = "p"}, {.name = "q"}, {.name = "r"}}))));
    ASSERT_TRUE(gClassData.LoadFrom(fx::TableFile({fx::ClassRecord({.name = "c0"}), fx::ClassRecord({.name = "c1"})})));
    ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile(dt::Items({{.name = "甲", .maxHP = 10, .maxMP = 50}}))));
  }
  // Hero: growth HP (3,5) -> 5 a level, MP (2,3) -> 3, strength (1,0) -> 1,
  // magic (0,4) -> 2, agility (2,1) -> 2, stamina (1,1) -> 1.
  static fx::BaseSpec Hero() {
    fx::BaseSpec b{.name = "hero", .cls = 1, .type = 1, .flag = 7, .property = {1, -1, 0, -2},
                   .strength = 10, .magic = 6, .agility = 12, .stamina = 8, .move = 5, .maxHP = 30, .maxMP = 10,
                   .levelOffset = 2};
    b.growth = {{{3, 5}, {2, 3}, {1, 0}, {0, 4}, {2, 1}, {1, 1}}};
    // Learning levels: skill 0 at 1, skill 1 at 5, none (-1) at 3, skill 2 at 6.
    b.learnLevel = {1, 5, 3, 6, 0, 0, 0, 0, 0, 0};
    b.skill = {0, 1, -1, 2, -1, -1, -1, -1, -1, -1};
    return b;
  }
  // The position in the list is the base id used by the tests. A failed load only leaves this
  // helper, so the test itself would carry on.
  void LoadBases(const std::vector<fx::BaseSpec>& specs) {
    std::vector<fx::Bytes> recs;
    for (const auto& s : specs) recs.push_back(fx::BaseRecord(s));
    ASSERT_TRUE(gBaseData.LoadFrom(fx::TableFile(recs)));
  }
};

TEST_F(BaseDataTest, InitCharAtLevel5) {
  LoadBases({fx::BaseSpec{.name = "other"}, Hero()});
  clCharData c;
  // A gained property is put in before the call, to show that InitChar rewrites slots 0 to 3 and
  // leaves slot 4 alone.
  c.GetStates()[4] = 2;
  // InitChar must not use the random sequence; only level-ups draw from it.
  const uint64_t draws = RandomDrawCount();
  ASSERT_TRUE(gBaseData.InitChar(1, 5, &c));
  EXPECT_EQ(RandomDrawCount(), draws);
  // Level 5 means four average gains on top of the record: strength 10 + 4 * 1 = 14, magic 6 + 4 *
  // 2 = 14, agility 12 + 4 * 2 = 20, stamina 8 + 4 * 1 = 12, HP 30 + 4 * 5 = 50, MP 10 + 4 * 3 =
  // 22.
  const std::pair<int, int> expected[] = {
      {5, 1},  {6, 1},  {7, 1},   {8, 1},   {9, 5},   {10, 2},  {11, 0},  {16, 5},  {79, 1},
      {12, 14}, {13, 14}, {14, 20}, {15, 12}, {18, 50}, {17, 50}, {20, 22}, {19, 22}, {42, 2},
  };
  for (auto [n, v] : expected) EXPECT_EQ(c.GetData(n), v) << "attribute " << n;
  EXPECT_EQ(c.GetSkill(0), 0);
  EXPECT_EQ(c.GetSkill(1), 1);
  // Innate properties in order into slots 0-3; gained slots stay.
  EXPECT_EQ(c.GetStates(), (std::array<int32_t, 6>{1, 0, -1, -1, 2, -1}));
}

TEST_F(BaseDataTest, InitCharTakesHPAndMPFromTheComputedMaxima) {
  LoadBases({Hero()});
  clCharData c;
  c.SetData(40, 0);  // armour: max HP +10 %, max MP +50 %
  ASSERT_TRUE(gBaseData.InitChar(0, 5, &c));
  // The stored maxima stay without the armour, 50 and 22, but the current values are filled to the
  // raised ones: 50 * 1.1 = 55 and 22 * 1.5 = 33.
  EXPECT_EQ(c.GetData(18), 50);
  EXPECT_EQ(c.GetData(17), 55);
  EXPECT_EQ(c.GetData(20), 22);
  EXPECT_EQ(c.GetData(19), 33);
}

TEST_F(BaseDataTest, InitCharAppendsToSkillsAlreadyHeld) {
  LoadBases({Hero()});
  clCharData c;
  ASSERT_TRUE(c.AddSkill(2));
  ASSERT_TRUE(gBaseData.InitChar(0, 1, &c));
  // Skill 0, learned at level 1, goes behind the skill already held; InitChar does not empty the
  // list first.
  EXPECT_EQ(c.GetData(42), 2);
  EXPECT_EQ(c.GetSkill(0), 2);
  EXPECT_EQ(c.GetSkill(1), 0);
}

TEST_F(BaseDataTest, MaximumHPOfExactlyOneBecomes60000) {
  fx::BaseSpec fixed{.name = "wall", .maxHP = 1};
  fx::BaseSpec growing{.name = "grow", .maxHP = 1};
  // With one HP gained per level, the computed maximum is 1 only at level 1. The 60000 rule looks
  // at that computed value and not at the record, so level 2 gives 1 + 1 = 2.
  growing.growth[0] = {1, 0};
  LoadBases({fixed, growing});
  struct Case {
    int id, level, maxHP;
  };
  const Case cases[] = {{0, 1, 60000}, {0, 50, 60000}, {0, 99, 60000}, {1, 1, 60000}, {1, 2, 2}, {1, 3, 3}, {1, 99, 99}};
  for (const Case& k : cases) {
    clCharData c;
    ASSERT_TRUE(gBaseData.InitChar(k.id, k.level, &c));
    EXPECT_EQ(c.GetData(18), k.maxHP) << k.id << " at " << k.level;
    EXPECT_EQ(c.GetData(17), k.maxHP) << k.id << " at " << k.level;
  }
}

TEST_F(BaseDataTest, InitCharRefusals) {
  LoadBases({Hero(), Hero()});
  clCharData c;
  struct Case {
    int id, level;
    bool withChar;
    const char* log;
  };
  // The id is checked before the level and the pointer: id 9 with level 0 and no character reports
  // only the id. The upper bound in that message is the record count, not the last valid id.
  const Case cases[] = {
      {2, 5, true, "嘗試讀取範圍外的人物基本資料:2(0-2)"},
      {-1, 5, true, "嘗試讀取範圍外的人物基本資料:-1(0-2)"},
      {0, 0, true, "錯誤人物基本資料等級參數:0(1-99)"},
      {0, 100, true, "錯誤人物基本資料等級參數:100(1-99)"},
      {9, 0, false, "嘗試讀取範圍外的人物基本資料:9(0-2)"},
      {0, 1, false, "計算人物屬性時,空的屬性參數"},
  };
  for (const Case& k : cases) {
    ClearLog();
    EXPECT_FALSE(gBaseData.InitChar(k.id, k.level, k.withChar ? &c : nullptr));
    EXPECT_EQ(GetLogLine(0), k.log);
  }
  EXPECT_EQ(c.GetData(6), -1);  // untouched
}

TEST_F(BaseDataTest, LevelUpGainsDrawOncePerNonZeroSpread) {
  fx::BaseSpec b = Hero();
  // HP (3,5), MP (2,0), strength (1,3), magic (0,0), agility (2,2), stamina (4,1).
  b.growth = {{{3, 5}, {2, 0}, {1, 3}, {0, 0}, {2, 2}, {4, 1}}};
  b.learnLevel = {5, 5, 4, 0, 0, 0, 0, 0, 0, 0};
  b.skill = {1, 2, 0, -1, -1, -1, -1, -1, -1, -1};
  LoadBases({b});
  // Draws are used up in attribute order: HP 3 + 7 % 5 = 5, strength 1 + 5 % 3 = 3, agility 2 + 9
  // % 2 = 3, stamina 4 + 100 % 1 = 4. A spread of 1 still costs a draw although it cannot change
  // the result, while a spread of 0 costs none. Any change here shifts all later random results.
  ScriptRandom({7, 5, 9, 100});
  const uint64_t draws = RandomDrawCount();
  LevUpRecord r;
  r.level = 4;
  gBaseData.GetLevUpData(0, r);
  EXPECT_EQ(RandomDrawCount() - draws, 4u);
  EXPECT_EQ(r.hp, 3 + 7 % 5);
  EXPECT_EQ(r.mp, 2);
  EXPECT_EQ(r.strength, 1 + 5 % 3);
  EXPECT_EQ(r.magic, 0);
  EXPECT_EQ(r.agility, 2 + 9 % 2);
  EXPECT_EQ(r.stamina, 4);
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(r.skill, 2);  // two entries learned at 5: the last wins
  // From level 5 to 6 nothing is learned.
  ScriptRandom({0, 0, 0, 0});
  // The same record goes in again: its level is input and output, and the old skill 2 has to be
  // replaced by -1.
  gBaseData.GetLevUpData(0, r);
  EXPECT_EQ(r.level, 6);
  EXPECT_EQ(r.skill, -1);
  EXPECT_EQ(r.hp, 3);
}

TEST_F(BaseDataTest, LevelUpRangeOfAGrowthPair) {
  fx::BaseSpec b = Hero();  // HP (3,5): 3 ... 7
  LoadBases({b});
  // Ten draws run through the spread of 5 twice, so draw 5 is back at the minimum of 3.
  for (int draw = 0; draw < 10; ++draw) {
    ScriptRandom({draw, 0, 0, 0, 0});
    LevUpRecord r;
    r.level = 1;
    gBaseData.GetLevUpData(0, r);
    EXPECT_EQ(r.hp, 3 + draw % 5);
  }
  ClearLog();
  LevUpRecord r;
  r.level = 3;
  // With one record loaded, id 1 is out of range. The function returns nothing, so only the log
  // line and the unchanged level show the refusal.
  gBaseData.GetLevUpData(1, r);
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(GetLogLine(0), "clBaseData::GetLevUpData超出範圍:1");
}

TEST_F(BaseDataTest, LevelUpAtTheLargestLevelStaysThere) {
  // A damaged save can hold any level; the next level never leaves 32 bits.
  LoadBases({Hero()});
  struct Case {
    int32_t level, next;
  };
  // The level is held at the 32-bit maximum instead of wrapping to a negative one, and the gains
  // are still given there.
  for (const Case& c : {Case{2147483646, 2147483647}, Case{2147483647, 2147483647}}) {
    ScriptRandom({0, 0, 0, 0});
    LevUpRecord r;
    r.level = c.level;
    gBaseData.GetLevUpData(0, r);
    EXPECT_EQ(r.level, c.next) << c.level;
    EXPECT_EQ(r.skill, -1);
    EXPECT_EQ(r.hp, 3);
    EXPECT_EQ(r.stamina, 1);
  }
}

TEST_F(BaseDataTest, ThreeLevelComparisons) {
  // Skill 1 is learned at level 5: InitChar at 5, the level-up from 4 to 5,
  // and GetSkill only from level 6 on.
  LoadBases({Hero()});
  struct Case {
    int level;
    bool initHas, getSkillHas;
  };
  // The comparisons differ on purpose in this table: InitChar includes the learning level itself,
  // GetSkill needs a level above it, and a level-up matches only the exact new level.
  const Case cases[] = {{4, false, false}, {5, true, false}, {6, true, true}};
  for (const Case& k : cases) {
    clCharData c;
    ASSERT_TRUE(gBaseData.InitChar(0, k.level, &c));
    bool has = false;
    for (int p = 0; p < c.GetData(42); ++p) has = has || c.GetSkill(p) == 1;
    EXPECT_EQ(has, k.initHas) << "InitChar at " << k.level;
    clCharData d;
    // GetSkill takes the level from attribute 9 of the character, so it must be set before the
    // call.
    d.SetData(9, k.level);
    gBaseData.GetSkill(0, d);
    has = false;
    for (int p = 0; p < d.GetData(42); ++p) has = has || d.GetSkill(p) == 1;
    EXPECT_EQ(has, k.getSkillHas) << "GetSkill at " << k.level;
  }
  LevUpRecord r;
  r.level = 4;
  gBaseData.GetLevUpData(0, r);
  EXPECT_EQ(r.skill, 1);
}

TEST_F(BaseDataTest, GetSkillRebuildsTheList) {
  LoadBases({Hero()});
  clCharData c;
  // The list accepts duplicates. GetSkill empties it before filling, otherwise the count below
  // would be 5 and not 3.
  ASSERT_TRUE(c.AddSkill(2));
  ASSERT_TRUE(c.AddSkill(2));
  c.SetData(9, 7);
  gBaseData.GetSkill(0, c);
  // Entries below level 7: skill 0 (1), skill 1 (5), none (3), skill 2 (6).
  EXPECT_EQ(c.GetData(42), 3);
  EXPECT_EQ(c.GetSkill(0), 0);
  EXPECT_EQ(c.GetSkill(1), 1);
  EXPECT_EQ(c.GetSkill(2), 2);
  ClearLog();
  gBaseData.GetSkill(1, c);
  EXPECT_EQ(GetLogLine(0), "clBaseData::GetSkill超出範圍:1");
  EXPECT_EQ(c.GetData(42), 3);
}

}  // namespace
