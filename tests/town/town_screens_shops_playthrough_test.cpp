// Play-through of the shops in the sample game: from a new game, town 7's
// square menu opens the buy shop (bought by keys and by clicks, for the hero
// and into the shared bag) and the sell shop (sold by keys and by clicks).
// The real engine headless on the data set the tools build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/scene.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/shop_buy.h"
#include "town/shop_sell.h"
#include "town/town_screens_playthrough_fixture.h"

namespace {

uint16_t ShopRgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// The sample's items on sale in town 7: 長劍 400, 短劍 100, 皮甲 120, 鎖子甲 500,
// 藥草 30, 魔力水 80, 解毒藥 40.
constexpr int32_t kShortSword = 0, kLongSword = 1, kLeather = 5, kHerb = 11;
// The hero's keepsake, in bag slot 0, which the shops leave out.
constexpr int32_t kKeepsake = 20;
// The shop windows' panes (view pixels): a spot of the buy window's goods
// pane and of the sell window's list pane where no row is drawn.
constexpr int kBuyPaneX = 30, kBuyPaneY = 330, kSellPaneX = 270, kSellPaneY = 350;
const uint16_t kPaneColour = ShopRgb(1, 2, 7);

TEST_F(TownScreensPlaythrough, ShopsFromANewGame) {
  // Title, new game, the first protagonist, town 7's square.
  NewGameToTheSquare();
  if (HasFatalFailure()) return;
  ASSERT_EQ(gCity.GetOptionCount(), 9);
  EXPECT_STREQ(gCity.GetOptionText(4), "商店");
  EXPECT_STREQ(gCity.GetOptionText(5), "賣出");
  ASSERT_EQ(gScene.GetMoney(), 500);
  // The hero joined with his keepsake, the short sword and the leather
  // armour, both worn, and took a herb and a long sword; 格雷 joined beside
  // him and brought a herb.
  ASSERT_EQ(MemberBag(0), (std::vector<int32_t>{kKeepsake, kShortSword, kLeather, kHerb, kLongSword, kHerb}));
  EXPECT_NE(Presented(kBuyPaneX, kBuyPaneY), kPaneColour);

  // "商店": the buy shop over the town.
  ChooseRow(4);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gShopBuy; }, 20));
  h_->RunFrames(4);
  EXPECT_EQ(Presented(kBuyPaneX, kBuyPaneY), kPaneColour);
  ASSERT_EQ(gShopBuy.GetGoodsCount(), 7);
  ASSERT_EQ(gShopBuy.GetHolderCount(), 3);

  // By keys: the hero, the short sword (100), worn at once.
  Key(13);
  Key(clKeyInput::kDown);
  Key(13);
  h_->RunFrames(1);
  EXPECT_EQ(gScene.GetMoney(), 400);
  EXPECT_EQ(MemberBag(0),
            (std::vector<int32_t>{kKeepsake, kShortSword, kLeather, kHerb, kLongSword, kHerb, kShortSword}));
  EXPECT_EQ(gCity.GetIcon(0)->GetEquippedSlot(0), 6);

  // By clicks: the leather armour (row 2, 120) for the hero, worn at once;
  // then the bag's place in the holder row and a herb (row 4, 30) into it.
  Click(100, 30 + 26 * 2 + 10);
  EXPECT_EQ(gScene.GetMoney(), 280);
  EXPECT_EQ(MemberBag(0), (std::vector<int32_t>{kKeepsake, kShortSword, kLeather, kHerb, kLongSword, kHerb,
                                                kShortSword, kLeather}));
  EXPECT_EQ(gCity.GetIcon(0)->GetEquippedSlot(1), 7);
  Click(395, 336);
  EXPECT_EQ(gShopBuy.GetHolderCursor(), 2);
  Click(100, 30 + 26 * 4 + 10);
  EXPECT_EQ(gScene.GetMoney(), 250);
  ASSERT_EQ(gScene.GetBagCount(), 1);
  EXPECT_EQ(gScene.GetBagItem(0), kHerb);
  h_->RunFrames(1);
  EXPECT_EQ(Presented(kBuyPaneX, kBuyPaneY), kPaneColour);

  // Cancelled twice: back to the town, which shows its menu again.
  Key(27);
  Key(27);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCityOption; }, 20));
  h_->RunFrames(1);
  EXPECT_NE(Presented(kBuyPaneX, kBuyPaneY), kPaneColour);

  // "賣出": the sell shop.
  EXPECT_NE(Presented(kSellPaneX, kSellPaneY), kPaneColour);
  ChooseRow(5);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gShopSell; }, 20));
  h_->RunFrames(4);
  EXPECT_EQ(Presented(kSellPaneX, kSellPaneY), kPaneColour);
  // By keys: the hero's first listed item, the short sword he joined with
  // in slot 1 (half of 100).
  Key(13);
  Key(13);
  EXPECT_EQ(gScene.GetMoney(), 300);
  EXPECT_EQ(MemberBag(0),
            (std::vector<int32_t>{kKeepsake, kLeather, kHerb, kLongSword, kHerb, kShortSword, kLeather}));
  // By clicks: the bag in the holder grid, its herb (half of 30).
  Click(451, 120);
  EXPECT_EQ(gShopSell.GetHolderCursor(), 2);
  Click(100, 45);
  EXPECT_EQ(gScene.GetMoney(), 315);
  EXPECT_EQ(gScene.GetBagCount(), 0);
  EXPECT_EQ(gShopSell.GetFocus(), 0);
  h_->RunFrames(1);
  EXPECT_EQ(Presented(kSellPaneX, kSellPaneY), kPaneColour);

  h_->RClick(5, 5);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCityOption; }, 20));
  h_->RunFrames(1);
  EXPECT_NE(Presented(kSellPaneX, kSellPaneY), kPaneColour);
  EXPECT_TRUE(LogLines().empty()) << LogLines().front();
}

}  // namespace
