// The town screens of the sample game fit their texts: the real engine
// headless on the built data set, played from the title like a player does,
// each screen shown with the longest content the sample can give it (the
// longest names, four-character item names, full bags, the biggest money),
// and checked with the screen-fit check (tests/screen_fit.h): no text or
// number crosses a border line or another text or a painted label, each lies
// inside a panel, and the markers frame what they mark.
#include <gtest/gtest.h>
#include "town/sample_screens_fit.h"

namespace {

using namespace townfit;


TEST_F(SampleScreensFit, NewGameScreen) {
  ToNewGame();
  const char* const names[2] = {"卡爾．范恩斯", "艾希莉．德溫"};
  for (int32_t choice : {1, 0}) {
    SCOPED_TRACE("choice " + std::to_string(choice));
    Key(choice == 0 ? clKeyInput::kRight : clKeyInput::kLeft);
    ASSERT_TRUE(RunUntil([] { return gNewGame.GetStep() == 4; }, 20));
    const screen_fit::Shot s = Shot("NewGame" + std::to_string(choice));
    ExpectShown(s, names[choice]);
    ExpectFits(s);
  }
}

TEST_F(SampleScreensFit, SaveList) {
  SaveAll();
  for (int32_t row : {0, 3}) {
    SCOPED_TRACE("cursor on row " + std::to_string(row));
    while (gSave.GetCursor() != row) Key(clKeyInput::kDown);
    const screen_fit::Shot s = Shot("SaveList" + std::to_string(row));
    ExpectShown(s, "第一章 森林的哥布林");
    ExpectShown(s, "序章 出發");
    ExpectFits(s);
    ExpectCursorOnRow(s, row);
  }
}

TEST_F(SampleScreensFit, LoadList) {
  SaveAll();
  Key(27);
  ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 40));
  Choose("讀檔", &gLoad);
  for (int32_t row : {1, 2}) {
    SCOPED_TRACE("cursor on row " + std::to_string(row));
    while (gLoad.GetCursor() != row) Key(clKeyInput::kDown);
    const screen_fit::Shot s = Shot("LoadList" + std::to_string(row));
    ExpectShown(s, "第一章 森林的哥布林");
    ExpectFits(s);
    ExpectCursorOnRow(s, row);
  }
}

TEST_F(SampleScreensFit, Roster) {
  ToFullSquare();
  Choose("隊伍", &gPartyView);
  // The roster's places (view pixels) of the first four members.
  const int places[4][2] = {{279, 149}, {189, 94}, {369, 94}, {100, 41}};
  for (int32_t m = 0; m < 4; ++m) {
    SCOPED_TRACE("member " + std::to_string(m));
    while (gPartyView.GetCursor() != m) Key(clKeyInput::kDown);
    const screen_fit::Shot s = Shot("Roster" + std::to_string(m));
    ExpectFits(s);
    // The marker frames the 32 x 32 portrait at its place.
    const Box portrait{places[m][0] + 48, places[m][1] + 48, places[m][0] + 48 + 31, places[m][1] + 48 + 31};
    const Box marker = screen_fit::PixelsOf(s, kRosterMarker, kView);
    EXPECT_TRUE(screen_fit::Frames(marker, portrait, 8))
        << "the marker at " << marker.Str() << " frames the portrait at " << portrait.Str();
  }
}

TEST_F(SampleScreensFit, ItemTransfer) {
  ToFullSquare();
  Choose("整理道具", &gItemTransfer);
  // The upper pane on the heroine (the longest name), the lower on the
  // shared bag, then on the knight; an item of each chosen.
  const int32_t sage = MemberOf(kSage);
  ASSERT_GE(sage, 0);
  for (int32_t k = 0; k < sage; ++k) Key(clKeyInput::kRight);
  Key(32);  // the lower pane
  while (gItemTransfer.PaneHolder(1) != -1) Key(clKeyInput::kRight);
  for (int lower : {0, 1}) {
    SCOPED_TRACE(lower == 0 ? "the shared bag below" : "the knight below");
    if (lower == 1) {
      while (gItemTransfer.PaneHolder(1) != MemberOf(kGray)) Key(clKeyInput::kLeft);
    }
    const screen_fit::Shot holders = Shot("ItemTransferHolders" + std::to_string(lower));
    ExpectShown(holders, "艾希莉");
    ExpectFits(holders);
    Key(13);  // choosing an item of the lower pane
    Key(clKeyInput::kRight);
    const screen_fit::Shot items = Shot("ItemTransferItems" + std::to_string(lower));
    ExpectFits(items);
    Key(27);
  }
}

TEST_F(SampleScreensFit, Equip) {
  HoldersOnTheHeroine("裝備", &gEquip, "EquipHolders");
  ASSERT_FALSE(HasFatalFailure());
  // The item under the cursor previews its values: the boots, the staff, the
  // ring, an item she cannot wear.
  Key(13);
  for (int row : {0, 5, 8, 6}) {
    SCOPED_TRACE("item row " + std::to_string(row));
    while (gEquip.GetItemCursor() != row) Key(clKeyInput::kDown);
    const screen_fit::Shot items = Shot("EquipItems" + std::to_string(row));
    ExpectFits(items);
  }
}

TEST_F(SampleScreensFit, BuyShop) {
  ToFullSquare();
  Choose("商店", &gShopBuy);
  // Every holder's name and items, the marker on its portrait.
  for (int32_t k = 0; k < gShopBuy.GetHolderCount(); ++k) {
    SCOPED_TRACE("holder " + std::to_string(k));
    while (gShopBuy.GetHolderCursor() != k) Key(clKeyInput::kRight);
    const screen_fit::Shot holders = Shot("BuyHolders" + std::to_string(k));
    ExpectShown(holders, "number 99999999");
    ExpectFits(holders);
    // Holder k's portrait at (368 + 32 k, 371) of the work image.
    const Box portrait{368 + 32 * k, 371, 368 + 32 * k + 31, 371 + 31};
    const Box marker = screen_fit::PixelsOf(holders, kHolderMarker, kView);
    EXPECT_TRUE(screen_fit::Frames(marker, portrait, 8))
        << "the marker at " << marker.Str() << " frames the portrait at " << portrait.Str();
  }
  // The goods for the protagonist, who may wear most of them: his values
  // and their preview.
  while (gShopBuy.GetHolderCursor() != 0) Key(clKeyInput::kRight);
  Key(13);
  for (int32_t goods = 0; goods < gShopBuy.GetGoodsCount(); ++goods) {
    SCOPED_TRACE("goods row " + std::to_string(goods));
    while (gShopBuy.GetGoodsCursor() != goods) Key(clKeyInput::kDown);
    ExpectFits(Shot("BuyGoods" + std::to_string(goods)));
  }
  // The shared bag as the holder.
  Key(27);
  while (gShopBuy.GetHolder(gShopBuy.GetHolderCursor()) != -1) Key(clKeyInput::kRight);
  const screen_fit::Shot bag = Shot("BuyBag");
  ExpectShown(bag, "軍備庫");
  ExpectFits(bag);
}

TEST_F(SampleScreensFit, SellShop) {
  HoldersOnTheHeroine("賣出", &gShopSell, "SellHolders");
  ASSERT_FALSE(HasFatalFailure());
  Key(13);
  for (int32_t k = 0; k < 10; ++k) Key(clKeyInput::kDown);
  ExpectFits(Shot("SellItems"));
  Key(27);
  // The shared bag, on its second page.
  while (gShopSell.GetHolderCursor() != gShopSell.GetHolderCount() - 1) Key(clKeyInput::kRight);
  Key(13);
  const screen_fit::Shot bag = Shot("SellBag");
  ExpectShown(bag, "軍備庫");
  ExpectFits(bag);
  Key(clKeyInput::kRight);
  ExpectFits(Shot("SellBagPage2"));
}

// The shared bag's page arrows blink; each, when shown, lies in the click
// area that turns its page (work image: back x 69-97, on x 329-357, y
// 229-252) and keeps clear of the texts; only the arrows that can turn a
// page are shown: on from the first page of 20 entries, back from the second.
TEST_F(SampleScreensFit, SellShopPageArrows) {
  ToFullSquare();
  Choose("賣出", &gShopSell);
  while (gShopSell.GetHolderCursor() != gShopSell.GetHolderCount() - 1) Key(clKeyInput::kRight);
  Key(13);
  const Box back{69, 229, 97, 252}, on{329, 229, 357, 252};
  // Beside the list, below the first row's markers (the item cursor is on row 0).
  const Box leftSide{48, 198, 110, 278}, rightSide{308, 198, 378, 278};
  for (int32_t page = 0; page < 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    ASSERT_EQ(gShopSell.GetItemCursor(), 0);
    Box left, right;
    screen_fit::Shot shot;
    for (int k = 0; k < 15 && left.Empty() && right.Empty(); ++k) {
      shot = Shot("SellBagArrows" + std::to_string(page + 1));
      left = screen_fit::PixelsOf(shot, kRosterMarker, leftSide);
      right = screen_fit::PixelsOf(shot, kRosterMarker, rightSide);
    }
    const Box& shown = page == 0 ? right : left;
    const Box& hidden = page == 0 ? left : right;
    const Box& area = page == 0 ? on : back;
    ASSERT_FALSE(shown.Empty()) << "an arrow turns the page";
    EXPECT_TRUE(hidden.Empty()) << "no arrow turns past the list's end, yet one lies at " << hidden.Str();
    EXPECT_TRUE(area.Holds(shown)) << "the arrow at " << shown.Str() << " lies in its click area " << area.Str();
    for (const screen_fit::Drawn& d : shot.texts)
      EXPECT_FALSE(d.ink.Meets(shown)) << "the arrow at " << shown.Str() << " meets "" << screen_fit::Readable(d.what) << """;
    ExpectFits(shot);
    Key(clKeyInput::kRight);
  }
}

TEST_F(SampleScreensFit, SquareMenu) {
  ToSquare(0);
  // After the first victory the menu has its twelve rows.
  gFlagMap.SetFlag("第一戰勝利", true);
  ChooseRow("隊伍");
  ASSERT_TRUE(RunUntil([] { return Current() == &gPartyView; }, 40));
  Key(27);
  ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 40));
  ASSERT_EQ(gCity.GetOptionCount(), 12);
  for (int32_t row : {0, 11}) {
    while (gCityOption.GetCursor() != row) Key(clKeyInput::kDown);
    const screen_fit::Shot s = Shot("SquareMenu" + std::to_string(row));
    ExpectShown(s, "找旅行商人");
    ExpectFits(s);
  }
}

TEST_F(SampleScreensFit, MessageWithPortrait) {
  // The harbour's tavern (the menu's cursor stays on its second row): the
  // heroine's word, with her portrait.
  ToSquare(1);
  ChooseRow("酒館");
  ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption && gCity.GetOptionCount() == 2; }, 40));
  Key(13);
  ASSERT_TRUE(RunUntil([] { return Current() == &gMessage && gMessage.HasFace(); }, 40));
  // The whole line shown.
  ASSERT_TRUE(RunUntil([] { return gMessage.IsPausing(); }, 400));
  const screen_fit::Shot s = Shot("Message");
  ExpectFits(s);
  ASSERT_NE(screen_fit::Find(s, "glyphs drawn one by one"), nullptr);
}

}  // namespace
