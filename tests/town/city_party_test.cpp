// The party in town: joining, adding and taking items, item tests, and the
// members the battle map hands back.
#include <gtest/gtest.h>

#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "town_test_support.h"

namespace {

// Calls gCity's party methods directly and checks three places where an effect can show: the
// members, the shared bag in gScene and the log. The log gathers lines through a test and is
// compared whole, so checks for an empty log stand before the calls meant to fail, or ClearLog
// comes between. The final test reaches the same operations through a script.
constexpr int32_t kMinimalSword = 0, kMinimalHerb = 1;  // the minimal tables' items (2 in all)
constexpr int32_t kCarrier = 0, kNonCarrier = 1;  // base records: type 0 and type 1
const std::array<int32_t, 3> kNoItems{-1, -1, -1};

class CityParty : public tt::TownTest {};

// Stops at GetItemCount, because a slot behind the count can still hold the number of an item that
// was taken away. Comparing the whole items array would report such leftovers.
std::vector<int32_t> Bag(clIcon* m) {
  std::vector<int32_t> items;
  for (int32_t s = 0; s < m->GetItemCount(); ++s) items.push_back(m->GetRecord().items[static_cast<size_t>(s)]);
  return items;
}

TEST_F(CityParty, JoinPutsOnTheEquipmentAndBagsTheRest) {
  // The herb cannot be worn: it goes into the bag behind the sword, nothing
  // else is worn and nothing is logged.
  gCity.JoinIcon(kCarrier, 1, {kMinimalHerb, kMinimalSword, kMinimalHerb});
  ASSERT_EQ(gCity.GetIconCount(), 1);
  clIcon* m = gCity.GetIcon(0);
  EXPECT_EQ(Bag(m), (std::vector<int32_t>{kMinimalHerb, kMinimalSword, kMinimalHerb}));
  // The equipped value is a position in the member's bag, not an item number. The sword is second
  // in {herb, sword, herb}, so it is 1 here, while kWeapon below holds the item number 0.
  EXPECT_EQ(m->GetEquippedSlot(0), 1);
  EXPECT_EQ(m->GetEquippedSlot(1), -1);
  EXPECT_EQ(m->GetEquippedSlot(2), -1);
  EXPECT_EQ(m->GetCharData()->GetData(attr::kWeapon), kMinimalSword);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CityParty, JoinBuildsTheMemberAndEquipsEachItem) {
  // Of the three entries only the sword counts: -1 means no item, and 5 is beyond a table of two.
  // Neither leaves a gap in the bag.
  gCity.JoinIcon(kCarrier, 3, {kMinimalSword, -1, 5});
  ASSERT_EQ(gCity.GetIconCount(), 1);
  clIcon* m = gCity.GetIcon(0);
  const clCharData* c = m->GetCharData();
  EXPECT_EQ(c->GetData(attr::kCamp), 1);
  EXPECT_EQ(c->GetData(attr::kLevel), 3);
  EXPECT_EQ(c->GetData(attr::kPersonId), kCarrier);
  EXPECT_EQ(m->GetX(), 0);
  EXPECT_EQ(m->GetY(), 0);
  EXPECT_EQ(Bag(m), std::vector<int32_t>{kMinimalSword});
  EXPECT_EQ(m->GetEquippedSlot(0), 0);
  EXPECT_EQ(c->GetData(attr::kWeapon), kMinimalSword);
  // An item number outside the table is skipped without a message.
  EXPECT_TRUE(LogLines().empty());

  gCity.JoinIcon(kCarrier, 1, kNoItems);
  ASSERT_EQ(gCity.GetIconCount(), 2);
  EXPECT_EQ(gCity.GetIcon(1)->GetItemCount(), 0);
  EXPECT_EQ(gCity.GetIcon(1)->GetEquippedSlot(0), -1);
}

TEST_F(CityParty, JoinStopsAtFiftyAndRefusesAnUnbuildableCharacter) {
  gCity.JoinIcon(7, 1, kNoItems);
  EXPECT_EQ(gCity.GetIconCount(), 0);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"嘗試讀取範圍外的人物基本資料:7(0-2)"});
  ClearLog();
  // Levels cycle from 1 to 5, so the fiftieth join (k = 49) has level 1 + 49 % 5 = 5, while the
  // refused one (k = 50) would have level 1. Reading 5 from the last place rules out an overwrite.
  for (int k = 0; k < 51; ++k) gCity.JoinIcon(kCarrier, 1 + k % 5, kNoItems);
  EXPECT_EQ(gCity.GetIconCount(), 50);
  EXPECT_EQ(gCity.GetIcon(49)->GetCharData()->GetData(attr::kLevel), 5);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CityParty, AddItemGoesToTheFirstCarrierThenTheBagThenIsLost) {
  gCity.JoinIcon(kNonCarrier, 1, kNoItems);
  gCity.JoinIcon(kCarrier, 1, kNoItems);
  // The non-carrier joined first and is passed over. Twelve swords fill the carrier's bag, so the
  // herb after them has to go to gScene.
  for (int k = 0; k < 12; ++k) gCity.AddItem(kMinimalSword);
  EXPECT_EQ(gCity.GetIcon(0)->GetItemCount(), 0);
  EXPECT_EQ(gCity.GetIcon(1)->GetItemCount(), 12);
  EXPECT_EQ(gCity.GetIcon(1)->GetEquippedSlot(0), -1);  // not equipped
  gCity.AddItem(kMinimalHerb);
  EXPECT_EQ(gScene.GetBagCount(), 1);
  EXPECT_EQ(gScene.GetBagItem(0), kMinimalHerb);
  // Raising the count to 127 leaves one free place, index 127; the next item takes it and the one
  // after that is dropped without a message.
  gScene.SetItemBagCount(127);
  gCity.AddItem(kMinimalHerb);
  EXPECT_EQ(gScene.GetBagCount(), 128);
  EXPECT_EQ(gScene.GetBagItem(127), kMinimalHerb);
  gCity.AddItem(kMinimalSword);
  EXPECT_EQ(gScene.GetBagCount(), 128);
  EXPECT_TRUE(LogLines().empty());
  // The log's upper figure is the size of the item table, so 2 is already the first invalid
  // number.
  gCity.AddItem(2);
  gCity.AddItem(-1);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"clCity::AddItem道具超出範圍:2(0-2)",
                                                  "clCity::AddItem道具超出範圍:-1(0-2)"}));
}

TEST_F(CityParty, TakeItemFromTheFirstHolderBeforeTheBag) {
  for (int k = 0; k < 3; ++k) gCity.JoinIcon(kCarrier, 1, kNoItems);
  gCity.GetIcon(2)->AddItem(kMinimalSword);
  // The sword is worn from position 0 with the herb behind it. Taking it moves the herb to
  // position 0, so the equipped slot must be reset to -1 or the herb would count as worn.
  gCity.GetIcon(2)->Equip(0);
  gCity.GetIcon(2)->AddItem(kMinimalHerb);
  gScene.AddBagItem(kMinimalSword);
  gCity.TakeItem(kMinimalSword);
  EXPECT_EQ(Bag(gCity.GetIcon(2)), std::vector<int32_t>{kMinimalHerb});
  EXPECT_EQ(gCity.GetIcon(2)->GetEquippedSlot(0), -1);
  EXPECT_EQ(gCity.GetIcon(2)->GetCharData()->GetData(attr::kWeapon), -1);
  EXPECT_EQ(gScene.GetBagCount(), 1);
  gCity.TakeItem(kMinimalSword);
  EXPECT_EQ(gScene.GetBagCount(), 0);
  gCity.TakeItem(kMinimalSword);  // held nowhere: nothing, no message
  EXPECT_TRUE(LogLines().empty());
  gCity.TakeItem(9);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"clCity::TakeItem道具超出範圍:9(0-2)"});
}

TEST_F(CityParty, CmpItemLooksAtHeldSlotsAndTheBag) {
  gCity.JoinIcon(kCarrier, 1, {kMinimalSword, -1, -1});
  gCity.GetIcon(0)->AddItem(kMinimalHerb);
  gCity.TakeItem(kMinimalHerb);  // the freed slot keeps its old number behind the count
  struct Case {
    int32_t item, negate;
    bool expected;
  };
  for (const Case& c : std::vector<Case>{{kMinimalSword, 0, true}, {kMinimalSword, 1, false}, {kMinimalHerb, 0, false}, {kMinimalHerb, 1, true}}) {
    EXPECT_EQ(gCity.CmpItem(c.item, c.negate), c.expected) << c.item << " " << c.negate;
  }
  gScene.AddBagItem(kMinimalHerb);
  EXPECT_TRUE(gCity.CmpItem(kMinimalHerb, 0));
  EXPECT_TRUE(LogLines().empty());
  // A bad number gives false even with negate 1; turning the result round would have made it true.
  EXPECT_FALSE(gCity.CmpItem(2, 1));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"clCity::CmpItem道具超出範圍:2(0-2)"});
}

TEST_F(CityParty, AddIconCopiesWithoutBattleCountersAndStopsAtFifty) {
  UnitRecord rec;
  gBaseData.InitChar(kCarrier, 2, &rec.chr);
  for (int32_t a = attr::kAttackBuff; a <= attr::kCounter78; ++a) rec.chr.SetData(a, 5);
  rec.chr.SetData(attr::kHP, 7);
  clIcon unit;
  unit.Init(nullptr, rec);
  // Set again on the built unit, so the zeros read below must come from AddIcon, whatever Init did
  // with the record. HP lies outside this range and must be copied unchanged.
  for (int32_t a = attr::kAttackBuff; a <= attr::kCounter78; ++a) unit.GetCharData()->SetData(a, 5);
  gCity.AddIcon(unit);
  ASSERT_EQ(gCity.GetIconCount(), 1);
  for (int32_t a = attr::kAttackBuff; a <= attr::kCounter78; ++a)
    EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(a), 0) << a;
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kHP), 7);
  for (int k = 0; k < 60; ++k) gCity.AddIcon(unit);
  EXPECT_EQ(gCity.GetIconCount(), 50);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CityParty, GetIconAndFindIcon) {
  gCity.JoinIcon(kCarrier, 1, kNoItems);
  gCity.JoinIcon(kNonCarrier, 1, kNoItems);
  EXPECT_EQ(gCity.FindIcon(kNonCarrier), gCity.GetIcon(1));
  EXPECT_EQ(gCity.FindIcon(5), nullptr);
  EXPECT_TRUE(LogLines().empty());
  // An index outside the party yields the first member, not null, plus a log line. FindIcon, by
  // contrast, returns null silently.
  EXPECT_EQ(gCity.GetIcon(2), gCity.GetIcon(0));
  EXPECT_EQ(gCity.GetIcon(-1), gCity.GetIcon(0));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"clCity::GetIcon:範圍錯誤 2(0-2)", "clCity::GetIcon:範圍錯誤 -1(0-2)"}));
}

// The party commands in a script.
TEST_F(CityParty, ScriptLines) {
  // Item 1 is the herb. It is held at the first test, which adds 100, and gone at the second,
  // where a negate of 1 makes its absence true and adds 5. The total of 105 needs both branches.
  Load("scene 0\n join 0 4 0 -1 -1\n give 1\n if item 1 0\n money 100\n endif\n take 1\n"
       " if item 1 1\n money 5\n endif\n save\n");
  h_->RunFrames(1);
  ASSERT_EQ(gCity.GetIconCount(), 1);
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kLevel), 4);
  EXPECT_EQ(Bag(gCity.GetIcon(0)), std::vector<int32_t>{kMinimalSword});
  EXPECT_EQ(gScene.GetMoney(), 105);
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
