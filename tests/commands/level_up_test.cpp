// Experience and level-ups against hand-computed rows, the panel's timing and
// text, and when the class change follows.
#include "commands/defeat_test_support.h"

namespace {

using aat::AfterActionWorld;

// The grower gains per level: max HP 5, max MP 3, strength 2, magic 1,
// agility 1, stamina 1; it learns the heal at level 12.
struct ExpRow {
  const char* name;
  int32_t level, expBefore, gained;
  int32_t levelAfter, expAfter;
};

class ExperienceTable : public AfterActionWorld, public ::testing::WithParamInterface<ExpRow> {};

TEST_P(ExperienceTable, LevelsAndExperienceLeft) {
  const ExpRow& row = GetParam();
  fx::BattleUnit a = bt::Unit('a', 1);
  a.base = fx::kGrowerBase;
  a.level = row.level;
  a.attrs[attr::kExp] = row.expBefore;
  a.strength = 10;
  Place({"a"}, {a});
  gDefeat.Start(0, 0, row.gained, &back);
  const int32_t levels = row.levelAfter - row.level;
  EXPECT_EQ(Attr(0, attr::kLevel), row.levelAfter);
  EXPECT_EQ(Attr(0, attr::kExp), row.expAfter);
  EXPECT_EQ(Attr(0, attr::kBaseMaxHP), 100 + 5 * levels);
  EXPECT_EQ(Attr(0, attr::kStrength), 10 + 2 * levels);
  EXPECT_EQ(Attr(0, attr::kMP), 50 + 3 * levels);  // MP 50 of 50: the rise is the whole gain
  EXPECT_EQ(Current(), levels > 0 ? static_cast<clProcess*>(&gLevelUp) : &back);
  EXPECT_EQ(gLevelUp.GetLevelBefore(), row.level);
  EXPECT_EQ(gLevelUp.GetNewLevel(), row.levelAfter);
  EXPECT_EQ(gLevelUp.GetHPGain(), 5 * levels);
  EXPECT_EQ(gLevelUp.GetMPGain(), 3 * levels);
  EXPECT_EQ(gLevelUp.GetStrengthGain(), 2 * levels);
  EXPECT_EQ(gLevelUp.GetMagicGain(), levels);
  EXPECT_EQ(gLevelUp.GetAgilityGain(), levels);
  EXPECT_EQ(gLevelUp.GetStaminaGain(), levels);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExperienceTable,
                         ::testing::Values(ExpRow{"TwoLevelsFrom250AtTen", 10, 0, 250, 12, 50},
                                           ExpRow{"KeptExperienceAddsUp", 5, 60, 50, 6, 10},
                                           ExpRow{"NinetyNineIsNoLevel", 10, 0, 99, 10, 99},
                                           ExpRow{"AtEightyNothingIsKept", 80, 0, 30, 80, 0},
                                           ExpRow{"AtEightyEvenMuchIsDropped", 80, 40, 250, 80, 0},
                                           ExpRow{"SeventyNinePassesEighty", 79, 0, 250, 81, 50}),
                         [](const ::testing::TestParamInfo<ExpRow>& info) { return std::string(info.param.name); });

using LevelUpTest = AfterActionWorld;

// HP 30 of base 40, computed maximum 44 (110 %): a gain of 5 lifts HP by
// 44 x 5 / 40 = 5 to 35 and the base to 45. Base maximum MP 0: MP rises by
// the gain itself.
TEST_F(LevelUpTest, CurrentValuesRiseWithTheComputedMaximum) {
  fx::BattleUnit a = bt::Unit('a', 1);
  a.base = fx::kGrowerBase;
  a.level = 3;
  a.hp = 30;
  a.maxHP = 40;
  a.mp = 0;
  a.maxMP = 0;
  a.properties = {fx::kStoutProperty};
  Place({"a"}, {a});
  ASSERT_EQ(Attr(0, attr::kMaxHP), 44);
  ASSERT_EQ(Attr(0, attr::kMaxMP), 0);
  gDefeat.Start(0, 0, 100, &back);
  EXPECT_EQ(Attr(0, attr::kHP), 35);
  EXPECT_EQ(Attr(0, attr::kBaseMaxHP), 45);
  EXPECT_EQ(Attr(0, attr::kMP), 3);
  EXPECT_EQ(Attr(0, attr::kBaseMaxMP), 3);
  // The panel draws its gains against the values now: 49 x 5 / 45 = 5 and,
  // for MP, 3 x 3 / 3 = 3.
  EXPECT_EQ(clLevelUp::ScaledGain(Attr(0, attr::kMaxHP), 5, Attr(0, attr::kBaseMaxHP)), 5);
  EXPECT_EQ(clLevelUp::ScaledGain(0, 3, 0), 3);
  EXPECT_EQ(clLevelUp::ScaledGain(2000000000, 3, 2000000000), 3);  // no 32-bit overflow
  w.h.RunFrames(5);  // the panel draws with the base maximum MP that was 0
  EXPECT_EQ(Current(), &gLevelUp);
}

TEST_F(LevelUpTest, NoExperienceNoReceiverAndAnAbsentReceiver) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 1);
  Place({"a b"}, {a, b});
  gEngine.SetProcess(&gScene);
  gLevelUp.Start(1, 0, 0, &back);  // no experience: back, the actor not done
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Icon(1)->IsEnd(), 0);
  gEngine.SetProcess(&gScene);
  gLevelUp.Start(1, -1, 50, &back);  // no receiver: the same
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Icon(1)->IsEnd(), 0);
  Char(0)->SetData(attr::kPresent, 0);
  gEngine.SetProcess(&gScene);
  gLevelUp.Start(1, 0, 50, &back);  // an absent receiver: the actor done
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Icon(1)->IsEnd(), 1);
  EXPECT_EQ(Attr(0, attr::kExp), 0);
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 0);
}

TEST_F(LevelUpTest, NoPanelWithoutLootOrLevel) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  b.hp = 0;
  Place({"a b"}, {a, b});
  gDefeat.Start(0, 0, 40, &back);
  w.h.RunUntil([this] { return Current() == &back; }, 50);
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
  EXPECT_EQ(Attr(0, attr::kExp), 40);
  EXPECT_EQ(gDamageNumbers.GetSlot(0).value, 40);
  EXPECT_EQ(gDamageNumbers.GetSlot(0).mode, 0);
}

TEST_F(LevelUpTest, LootAloneShowsThePanel) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  b.hp = 0;
  Place({"a b"}, {a, b});
  Icon(1)->SetDropMoney(15);
  gDefeat.Start(0, 0, 40, &back);
  w.h.RunUntil([] { return Current() == &gLevelUp; }, 50);
  EXPECT_EQ(Current(), &gLevelUp);
  EXPECT_EQ(gLevelUp.GetNewLevel(), gLevelUp.GetLevelBefore());
}

// The panel closes after 251 frames, or on the frame after a key or a click.
TEST_F(LevelUpTest, PanelCloses) {
  fx::BattleUnit a = bt::Unit('a', 1);
  a.base = fx::kGrowerBase;
  Place({"a"}, {a});
  gLevelUp.Start(0, 0, 100, &back);
  ASSERT_EQ(Current(), &gLevelUp);
  w.h.RunFrames(250);
  EXPECT_EQ(Current(), &gLevelUp);
  EXPECT_EQ(gLevelUp.GetOpeningFrame(), 3);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &back);

  gLevelUp.Start(0, 0, 100, &back);
  w.h.RunFrames(10);
  w.h.KeyDown(plat::kVkSpace);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &back);
  w.h.KeyUp(plat::kVkSpace);

  gLevelUp.Start(0, 0, 100, &back);
  w.h.RunFrames(10);
  w.h.Click(320, 240);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &back);
}

struct CcRow {
  const char* name;
  int32_t base, level, gained;
  bool opens;
};

class ClassChangeLevel : public AfterActionWorld, public ::testing::WithParamInterface<CcRow> {};

// The squire changes class at level 5; the grower's class-change level is 0.
TEST_P(ClassChangeLevel, OpensWhenTheLevelIsReached) {
  const CcRow& row = GetParam();
  fx::BattleUnit a = bt::Unit('a', 1);
  a.base = row.base;
  a.level = row.level;
  Place({"a"}, {a});
  gLevelUp.Start(0, 0, row.gained, &back);
  ASSERT_EQ(Current(), &gLevelUp);
  w.h.RunUntil([] { return Current() != &gLevelUp; }, 300);
  EXPECT_EQ(Current(), row.opens ? static_cast<clProcess*>(&gClassChange) : &back);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClassChangeLevel,
                         ::testing::Values(CcRow{"FourToFive", fx::kSquireBase, 4, 100, true},
                                           CcRow{"ThreeToSixAtOnce", fx::kSquireBase, 3, 300, true},
                                           CcRow{"FiveToSixIsPast", fx::kSquireBase, 5, 100, false},
                                           CcRow{"LevelZeroNever", fx::kGrowerBase, 0, 300, false},
                                           CcRow{"LevelZeroNeverFromOne", fx::kGrowerBase, 1, 100, false}),
                         [](const ::testing::TestParamInfo<CcRow>& info) { return std::string(info.param.name); });

// The panel's text read back from the picture: money at y 196, then the item
// line, the level line and the gains 24 pixels apart, the learned skill below
// its title.
TEST_F(LevelUpTest, PanelText) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  a.base = fx::kSquireBase;
  a.level = 2;
  b.hp = 0;
  Place({"a b"}, {a, b});
  Icon(1)->SetDropItem(fx::kSalve);
  Icon(1)->SetDropMoney(25);
  gDefeat.Start(0, 0, 100, &back);
  w.h.RunUntil([] { return Current() == &gLevelUp; }, 50);
  w.h.RunFrames(4);
  EXPECT_EQ(gLevelUp.GetLearnedCount(), 1);
  EXPECT_EQ(gLevelUp.GetLearned(0), fx::kCutSkill);
  EXPECT_EQ(Attr(0, attr::kSkillCount), 1);
  const std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> lines = {
      {{270, 196}, "得到金錢:25"}, {{270, 220}, "得到道具:藥"},   {{270, 244}, "Level: 02->03"},
      {{270, 268}, "MHP+5"},       {{370, 268}, "MMP+3"},         {{270, 292}, "Str+2"},
      {{370, 292}, "Int+1"},       {{270, 316}, "Dex+1"},         {{370, 316}, "Vit+1"},
      {{270, 376}, "斬擊"}};
  for (const auto& [at, text] : lines) EXPECT_TRUE(TextAt(at.first, at.second, text)) << text;
  EXPECT_TRUE(TextAt(290, 346, "習得魔法特技", clLevelUp::kTitleColour));
}

}  // namespace
