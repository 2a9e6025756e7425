// The buy shop: goods and holders, the holder row's click band, buying into a
// member or the shared bag, keys, the drawn list and the value preview.
#include <array>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "town/shop_buy.h"
#include "town/shop_sell.h"
#include "town/town_party_support.h"

namespace {

using tt::kTownHerb;
using tt::kTownMail;
using tt::kTownRing;
using tt::kTownStick;
using tt::kTownSword;

constexpr int32_t kUp = 38, kLeft = 37, kDown = 40, kRight = 39, kEnter = 13, kSpace = 32, kEsc = 27, kDelete = 46;

class ShopBuy : public tt::TownScreenTest {
 protected:
  // Opens the shop over a recording screen with these goods (the rest -1).
  void Open(const std::vector<int16_t>& goods) {
    std::array<int16_t, 32> line;
    line.fill(-1);
    for (size_t k = 0; k < goods.size(); ++k) line[k] = goods[k];
    gEngine.SetProcess(&below_);
    gShopBuy.Open(line.data());
    TakeSounds();
  }
  void LeftClick(int32_t x, int32_t y) {
    h_->LButtonDown(x, y);
    h_->LButtonUp(x, y);
  }
  std::vector<std::string> journal_;
  qt::RecordingProcess below_{"below", &journal_};
};

TEST_F(ShopBuy, HoldersAreTheCarryingMembersThenTheBag) {
  tt::PutParty({{0}, {1}, {2}, {1}, {11}});  // base record 1 carries no items
  Open({kTownSword});
  ASSERT_EQ(gShopBuy.GetHolderCount(), 4);
  EXPECT_EQ(gShopBuy.GetHolder(0), 0);
  EXPECT_EQ(gShopBuy.GetHolder(1), 2);
  EXPECT_EQ(gShopBuy.GetHolder(2), 4);
  EXPECT_EQ(gShopBuy.GetHolder(3), -1);
  EXPECT_EQ(gEngine.GetProcess(), &gShopBuy);
  EXPECT_EQ(gShopBuy.GetFocus(), 0);

  // Forty carrying members: the first 31 and the bag.
  std::vector<tt::PartyMember> many(40, tt::PartyMember{2});
  tt::PutParty(many);
  Open({kTownSword});
  ASSERT_EQ(gShopBuy.GetHolderCount(), 32);
  EXPECT_EQ(gShopBuy.GetHolder(30), 30);
  EXPECT_EQ(gShopBuy.GetHolder(31), -1);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopBuy, InvalidGoodsAreLeftOutAndTheListClosesUp) {
  tt::PutParty({{0}});
  gScene.SetMoney(100);
  Open({-1, kTownStick, 99, kTownSword, 5, -7, kTownHerb});
  ASSERT_EQ(gShopBuy.GetGoodsCount(), 3);
  EXPECT_EQ(gShopBuy.GetGoods(0), kTownStick);
  EXPECT_EQ(gShopBuy.GetGoods(1), kTownSword);
  EXPECT_EQ(gShopBuy.GetGoods(2), kTownHerb);
  FreshFrame();
  // Rows at y 82, 108, 134: icon at (88, y - 4), price at (241, y) in the
  // price digits, price mark at (292, y + 2); nothing in a fourth row.
  struct Row {
    int32_t y, icon, price;
  };
  for (const Row& r : std::vector<Row>{{82, 9, 9}, {108, 5, 300}, {134, 8, 21}}) {
    EXPECT_EQ(tt::MarkFrameAt(88, r.y - 4), r.icon) << r.y;
    EXPECT_EQ(tt::ReadNumber(241, r.y, 5, 10), (tt::Number{r.price, 96})) << r.y;
    EXPECT_EQ(tt::FrameAt(292, r.y + 2, &fx::DigitColour, tt::kTownDigitFrames), 120) << r.y;
  }
  EXPECT_EQ(tt::MarkFrameAt(88, 156), -1);
  EXPECT_EQ(tt::ReadNumber(241, 160, 5, 10).set, -1);
  // The sword costs more than the money: its name in the dear colour.
  EXPECT_TRUE(tt::TextAt(114, 104, "長劍", 15855));
  EXPECT_TRUE(tt::TextAt(114, 78, "木棒", 30546));
  // Money "%08d" at (333, 221).
  EXPECT_EQ(tt::ReadNumber(333, 221, 8), (tt::Number{100, 76}));
}

TEST_F(ShopBuy, TheHolderRowTakesClicksInsideItsBand) {
  tt::PutParty({{0}, {2}});  // holders: member 0, member 1, the bag
  struct Case {
    int32_t x, y;
    int32_t cursor;  // 2 (kept): the click missed the row and only moved the focus
  };
  const std::vector<Case> cases{{285, 336, 2}, {286, 336, 0}, {348, 336, 0}, {349, 336, 1},
                                {300, 320, 2}, {300, 321, 0}, {300, 351, 0}, {300, 352, 2},
                                {413, 336, 2}, {380, 336, 1}};
  for (const Case& c : cases) {
    Open({kTownSword});
    Press(kRight);
    Press(kRight);
    ASSERT_EQ(gShopBuy.GetHolderCursor(), 2);
    TakeSounds();
    LeftClick(c.x, c.y);
    EXPECT_EQ(gShopBuy.GetHolderCursor(), c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(gShopBuy.GetFocus(), 1) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{11}) << c.x << "," << c.y;
  }
}

TEST_F(ShopBuy, ShortMoneyBuysNothingAndPlaysNothing) {
  struct Case {
    int32_t money;
    int32_t moneyAfter;
    std::vector<int32_t> bag, sounds;
  };
  const std::vector<Case> cases{{299, 299, {kTownHerb}, {}},
                                {300, 0, {kTownHerb, kTownSword}, {11}},
                                {1000, 700, {kTownHerb, kTownSword}, {11}}};
  for (const Case& c : cases) {
    tt::PutParty({{0, {kTownHerb}}});
    gScene.SetMoney(c.money);
    Open({kTownSword});
    Press(kEnter);  // holder chosen
    TakeSounds();
    Press(kEnter);  // buy
    EXPECT_EQ(gScene.GetMoney(), c.moneyAfter) << c.money;
    EXPECT_EQ(tt::BagOf(0), c.bag) << c.money;
    EXPECT_EQ(TakeSounds(), c.sounds) << c.money;
  }
}

TEST_F(ShopBuy, AFullBagTakesNoMoney) {
  struct Case {
    int32_t memberItems, storageEntries, holder;  // holder: cursor moves right
    int32_t moneyAfter, memberItemsAfter, storageAfter;
  };
  const std::vector<Case> cases{
      {12, 0, 0, 1000, 12, 0},    // a member with 12 items
      {11, 0, 0, 979, 12, 0},     // with 11 it takes the herb
      {0, 128, 1, 1000, 0, 128},  // a shared bag of 128 entries
      {0, 127, 1, 979, 0, 128},
  };
  for (const Case& c : cases) {
    tt::PutParty({{0, std::vector<int32_t>(static_cast<size_t>(c.memberItems), kTownRing)}});
    tt::FillStorage(c.storageEntries, {kTownRing});
    gScene.SetMoney(1000);
    Open({kTownHerb});
    for (int32_t k = 0; k < c.holder; ++k) Press(kRight);
    Press(kSpace);
    TakeSounds();
    Press(kSpace);
    EXPECT_EQ(gScene.GetMoney(), c.moneyAfter) << c.memberItems << " " << c.storageEntries;
    EXPECT_EQ(gCity.GetIcon(0)->GetItemCount(), c.memberItemsAfter);
    EXPECT_EQ(gScene.GetBagCount(), c.storageAfter);
    // The purchase is confirmed with its sound even when the bag is full.
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{11});
  }
  EXPECT_EQ(gScene.GetBagItem(127), kTownHerb);
}

TEST_F(ShopBuy, EquipmentIsPutOnAtOnce) {
  tt::PutParty({{0, {kTownHerb}}, {3}});
  gScene.SetMoney(1000);
  Open({kTownSword, kTownRing, kTownMail});
  Press(kEnter);
  Press(kEnter);  // the sword for member 0
  EXPECT_EQ(tt::BagOf(0), (std::vector<int32_t>{kTownHerb, kTownSword}));
  EXPECT_EQ(tt::EquippedSlot(0, 0), 1);
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kWeapon), kTownSword);
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kAttackPower), 50);
  Press(kDown);
  Press(kEnter);  // the ring, which nobody may wear: carried only
  EXPECT_EQ(tt::BagOf(0), (std::vector<int32_t>{kTownHerb, kTownSword, kTownRing}));
  EXPECT_EQ(tt::EquippedSlot(0, 2), -1);
  EXPECT_EQ(gScene.GetMoney(), 1000 - 300 - 75);
  // Member 1's empty bag takes the mail into its hidden first slot, worn.
  Press(kEsc);
  Press(kRight);
  Press(kEnter);
  Press(kDown);
  Press(kEnter);
  EXPECT_EQ(tt::BagOf(1), std::vector<int32_t>{kTownMail});
  EXPECT_EQ(tt::EquippedSlot(1, 1), 0);
  EXPECT_EQ(gCity.GetIcon(1)->GetCharData()->GetData(attr::kMovement), 4);
  EXPECT_EQ(gScene.GetMoney(), 1000 - 300 - 75 - 151);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopBuy, KeysWrapAndCancelStepsBack) {
  tt::PutParty({{0}, {2}});
  Open({kTownSword, kTownMail, kTownHerb});
  // Focus 0: up and down do nothing; left and right wrap over three holders.
  Press(kDown);
  EXPECT_EQ(gShopBuy.GetGoodsCursor(), 0);
  Press(kLeft);
  EXPECT_EQ(gShopBuy.GetHolderCursor(), 2);
  Press(kRight);
  EXPECT_EQ(gShopBuy.GetHolderCursor(), 0);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{12, 13}));
  Press(kEnter);
  EXPECT_EQ(gShopBuy.GetFocus(), 1);
  // Focus 1: left and right do nothing; up and down wrap over three goods.
  Press(kRight);
  EXPECT_EQ(gShopBuy.GetHolderCursor(), 0);
  Press(kUp);
  EXPECT_EQ(gShopBuy.GetGoodsCursor(), 2);
  Press(kDown);
  EXPECT_EQ(gShopBuy.GetGoodsCursor(), 0);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{11, 12, 13}));
  Press(kDelete);
  EXPECT_EQ(gShopBuy.GetFocus(), 0);
  EXPECT_EQ(gEngine.GetProcess(), &gShopBuy);
  Press(kEsc);
  EXPECT_EQ(gEngine.GetProcess(), &below_);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{10, 10}));
}

TEST_F(ShopBuy, WithoutValidGoodsKeysMoveNothingAndAClickBuysNothing) {
  tt::PutParty({{0}});
  gScene.SetMoney(500);
  Open({-1, 42});
  EXPECT_EQ(gShopBuy.GetGoodsCount(), 0);
  Press(kEnter);
  EXPECT_EQ(gShopBuy.GetFocus(), 1);
  TakeSounds();
  Press(kDown);
  Press(kUp);
  h_->MouseMove(100, 90);
  Press(kEnter);
  LeftClick(100, 90);
  h_->RunFrames(2);
  EXPECT_EQ(gShopBuy.GetGoodsCursor(), 0);
  EXPECT_EQ(gScene.GetMoney(), 500);
  EXPECT_TRUE(tt::BagOf(0).empty());
  EXPECT_EQ(gScene.GetBagCount(), 0);
  EXPECT_TRUE(TakeSounds().empty());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopBuy, TheMouseMovesTheCursorOfTheFocus) {
  tt::PutParty({{0}, {2}});
  Open({kTownSword, kTownMail, kTownHerb});
  struct Case {
    int32_t x, y;
    int32_t focus, holder, goods;
    std::vector<int32_t> sounds;
  };
  // Holders at focus 0 with 320 <= y < 353; goods rows (y - 30) / 26 with 33 <= x < 261.
  const std::vector<Case> cases{
      {381, 330, 0, 2, 0, {13}}, {381, 353, 0, 2, 0, {}}, {300, 320, 0, 0, 0, {12}},
      {349, 352, 0, 1, 0, {13}}, {500, 330, 0, 1, 0, {}},
  };
  for (const Case& c : cases) {
    h_->MouseMove(c.x, c.y);
    EXPECT_EQ(gShopBuy.GetHolderCursor(), c.holder) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), c.sounds) << c.x << "," << c.y;
  }
  LeftClick(0, 0);
  ASSERT_EQ(gShopBuy.GetFocus(), 1);
  TakeSounds();
  // Goods rows in view pixels: row 0 from y 5 (the division truncates toward zero) to 55.
  const std::vector<Case> goods{
      {100, 56, 1, 1, 1, {13}}, {100, 55, 1, 1, 0, {12}}, {260, 82, 1, 1, 2, {13}}, {261, 60, 1, 1, 2, {}},
      {33, 60, 1, 1, 1, {12}},  {100, 5, 1, 1, 0, {12}},  {100, 82, 1, 1, 2, {13}}, {100, 4, 1, 1, 2, {}},
      {32, 30, 1, 1, 2, {}},    {100, 108, 1, 1, 2, {}},
  };
  for (const Case& c : goods) {
    h_->MouseMove(c.x, c.y);
    EXPECT_EQ(gShopBuy.GetGoodsCursor(), c.goods) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), c.sounds) << c.x << "," << c.y;
  }
}

TEST_F(ShopBuy, PortraitsWindowAndHolderItems) {
  // Base records 0 and 9 have portraits 22 and 23; 11 has none; the bag 25.
  tt::PutParty({{0, {kTownRing, kTownSword, kTownHerb}, {1}}, {11}, {9}});
  Open({kTownSword});
  FreshFrame();
  EXPECT_EQ(tt::WindowFrameAt(48, 48), 189);
  EXPECT_EQ(tt::MarkFrameAt(368, 371), 22);
  EXPECT_EQ(tt::MarkFrameAt(400, 371), -1);
  EXPECT_EQ(tt::MarkFrameAt(432, 371), 23);
  EXPECT_EQ(tt::MarkFrameAt(464, 371), 25);
  // Member 0's items from slot 1: the worn sword under the equipped mark, the herb.
  EXPECT_EQ(tt::MarkFrameAt(436, 81), 18);
  EXPECT_EQ(tt::MarkFrameAt(436, 106), 8);
  EXPECT_EQ(tt::MarkFrameAt(436, 131), -1);
  EXPECT_TRUE(tt::TextAt(462, 106, "藥草", 30546));
  // Its name centred on 510: two bytes, x 510 - 12.
  EXPECT_TRUE(tt::TextAt(498, 404, "甲", 30546));
  FreshFrame();
  FreshFrame();
  EXPECT_EQ(tt::WindowFrameAt(48, 48), 191);
  // The bag: its first 11 entries and its name.
  tt::FillStorage(12, {kTownHerb, kTownStick});
  Press(kLeft);
  FreshFrame();
  EXPECT_TRUE(tt::TextAt(474, 404, "軍備庫", 30546));
  for (int32_t j = 0; j < 11; ++j) EXPECT_EQ(tt::MarkFrameAt(436, 81 + 25 * j), j % 2 == 0 ? 8 : 9) << j;
  EXPECT_EQ(tt::MarkFrameAt(436, 81 + 25 * 11), -1);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopBuy, ThePreviewShowsHigherEqualAndLowerValues) {
  tt::PutParty({{0, {kTownHerb}}});
  Open({kTownSword, kTownStick, kTownMail, kTownRing, kTownHerb});
  FreshFrame();
  // Current values: max HP 100, attack 40, defence 10, movement 5.
  EXPECT_EQ(tt::ReadNumber(105, 424, 5), (tt::Number{100, 76}));
  EXPECT_EQ(tt::ReadNumber(129, 467, 4), (tt::Number{40, 76}));
  EXPECT_EQ(tt::ReadNumber(129, 491, 4), (tt::Number{10, 76}));
  EXPECT_EQ(tt::ReadNumber(436, 448, 2), (tt::Number{5, 76}));
  // No preview while the holders have the focus.
  EXPECT_EQ(tt::ReadNumber(174, 467, 4).set, -1);
  Press(kEnter);
  struct Case {
    const char* item;
    tt::Number maxHP, attack, defence, movement;
  };
  const tt::Number none{};
  const std::vector<Case> cases{
      {"sword", {100, 76}, {50, 121}, {10, 76}, {5, 76}},
      {"stick", {100, 76}, {32, 86}, {10, 76}, {5, 76}},
      {"mail", {100, 76}, {40, 76}, {11, 121}, {4, 86}},
      {"ring", none, none, none, none},
      {"herb", none, none, none, none},
  };
  for (const Case& c : cases) {
    FreshFrame();
    EXPECT_EQ(tt::ReadNumber(160, 424, 5), c.maxHP) << c.item;
    EXPECT_EQ(tt::ReadNumber(174, 467, 4), c.attack) << c.item;
    EXPECT_EQ(tt::ReadNumber(174, 491, 4), c.defence) << c.item;
    EXPECT_EQ(tt::ReadNumber(464, 448, 2), c.movement) << c.item;
    Press(kDown);
  }
  // The member itself is untouched by the preview.
  EXPECT_EQ(tt::BagOf(0), std::vector<int32_t>{kTownHerb});
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopBuy, TheTownLineOpensTheShopAndGoesOnAfterIt) {
  tt::PutParty({{0}});
  Load("scene 0\n buy -1 3 99 0\n setflag 雲霧 1\n sell\n");
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gShopBuy; }, 20));
  EXPECT_EQ(gShopBuy.GetGoodsCount(), 2);
  h_->RunFrames(3);
  Press(kEsc);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gShopSell; }, 20));
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
