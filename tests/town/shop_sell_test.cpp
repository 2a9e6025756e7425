// The sell shop: half prices, the holder grid, a member's list from its
// second slot, the shared bag's pages and their pull-back after a sale.
#include <array>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "engine/engine.h"
#include "town/shop_sell.h"
#include "town/town_party_support.h"

namespace {

using tt::kTownHerb;
using tt::kTownMail;
using tt::kTownRing;
using tt::kTownStick;
using tt::kTownSword;

constexpr int32_t kSellUp = 38, kSellLeft = 37, kSellDown = 40, kSellRight = 39, kSellEnter = 13, kSellEsc = 27;

class ShopSell : public tt::TownScreenTest {
 protected:
  void Open() {
    gEngine.SetProcess(&below_);
    gShopSell.Open();
    TakeSounds();
  }
  void LeftClick(int32_t x, int32_t y) {
    h_->LButtonDown(x, y);
    h_->LButtonUp(x, y);
  }
  void PressTimes(int32_t vk, int32_t n) {
    for (int32_t k = 0; k < n; ++k) Press(vk);
  }
  std::vector<std::string> journal_;
  qt::RecordingProcess below_{"below", &journal_};
};

TEST_F(ShopSell, HalfPricesAreTruncated) {
  struct Case {
    int32_t item, gain;
  };
  const std::vector<Case> cases{{kTownSword, 150}, {kTownMail, 75}, {kTownRing, 37}, {kTownHerb, 10}, {kTownStick, 4}};
  for (const Case& c : cases) {
    // From a member (after its hidden first slot) and from the shared bag.
    for (const bool storage : {false, true}) {
      tt::PutParty({{0, {kTownRing, c.item}}});
      tt::FillStorage(storage ? std::vector<int32_t>{c.item} : std::vector<int32_t>{});
      gScene.SetMoney(1000);
      Open();
      if (storage) Press(kSellRight);
      FreshFrame();
      EXPECT_EQ(tt::MarkFrameAt(107, 83), tt::kTownIconFrame[static_cast<size_t>(c.item)]) << c.item;
      EXPECT_EQ(tt::ReadNumber(260, 87, 5, 10), (tt::Number{c.gain, 96})) << c.item;
      EXPECT_EQ(tt::ReadNumber(575, 443, 8), (tt::Number{1000, 76}));
      Press(kSellEnter);
      Press(kSellEnter);
      EXPECT_EQ(gScene.GetMoney(), 1000 + c.gain) << c.item << " " << storage;
      EXPECT_EQ(tt::BagOf(0), storage ? (std::vector<int32_t>{kTownRing, c.item}) : std::vector<int32_t>{kTownRing});
      EXPECT_EQ(gScene.GetBagCount(), 0);
    }
  }
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopSell, SellingAMembersLastItemReturnsTheFocus) {
  tt::PutParty({{0, {kTownHerb, kTownSword, kTownRing}, {1}}});
  gScene.SetMoney(0);
  Open();
  Press(kSellEnter);
  ASSERT_EQ(gShopSell.GetFocus(), 1);
  Press(kSellDown);
  EXPECT_EQ(gShopSell.GetItemCursor(), 1);
  Press(kSellEnter);  // the ring, the last listed item: the cursor goes up
  EXPECT_EQ(tt::BagOf(0), (std::vector<int32_t>{kTownHerb, kTownSword}));
  EXPECT_EQ(gShopSell.GetItemCursor(), 0);
  EXPECT_EQ(gShopSell.GetFocus(), 1);
  Press(kSellEnter);  // the worn sword: taken off and sold, nothing listed is left
  EXPECT_EQ(tt::BagOf(0), std::vector<int32_t>{kTownHerb});
  EXPECT_EQ(tt::EquippedSlot(0, 0), -1);
  EXPECT_EQ(gShopSell.GetFocus(), 0);
  EXPECT_EQ(gScene.GetMoney(), 37 + 150);
  Press(kSellEnter);  // nothing to sell: the focus stays, no sound
  EXPECT_EQ(gShopSell.GetFocus(), 0);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{11, 13, 11, 11}));
  EXPECT_EQ(tt::BagOf(0), std::vector<int32_t>{kTownHerb});
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopSell, TheBagsPageAndCursorArePulledBackAfterASale) {
  struct Case {
    int32_t entries, pagesOn, rowsDown;
    int32_t pageBefore, cursorBefore;  // the entry sold is their sum
    int32_t pageAfter, cursorAfter, focusAfter;
  };
  const std::vector<Case> cases{
      {27, 2, 0, 26, 0, 13, 0, 1},   // the last page's only entry: back a page, row 0 kept
      {20, 1, 6, 13, 6, 13, 5, 1},   // the last entry of a page: the cursor goes up
      {20, 1, 2, 13, 2, 13, 2, 1},   // an entry in the middle: nothing moves
      {14, 1, 0, 13, 0, 0, 0, 1},    // the second page empties: back to the first
      {13, 1, 12, 0, 12, 0, 11, 1},  // 13 entries make one page; its last row
      {1, 0, 0, 0, 0, 0, 0, 0},      // the only entry: the focus returns to the holders
  };
  const std::vector<int32_t> pattern{kTownHerb, kTownStick, kTownRing};
  for (const Case& c : cases) {
    tt::PutParty({});
    tt::FillStorage(c.entries, pattern);
    gScene.SetMoney(0);
    Open();
    ASSERT_EQ(gShopSell.GetHolderCount(), 1);
    Press(kSellEnter);
    PressTimes(kSellRight, c.pagesOn);
    PressTimes(kSellDown, c.rowsDown);
    EXPECT_EQ(gShopSell.GetPageTop(), c.pageBefore) << c.entries;
    EXPECT_EQ(gShopSell.GetItemCursor(), c.cursorBefore) << c.entries;
    const int32_t sold = c.pageBefore + c.cursorBefore;
    std::vector<int32_t> expected = tt::StorageItems();
    expected.erase(expected.begin() + sold);
    Press(kSellEnter);
    EXPECT_EQ(tt::StorageItems(), expected) << c.entries;
    EXPECT_EQ(gScene.GetMoney(), tt::kTownPrice[static_cast<size_t>(pattern[static_cast<size_t>(sold) % 3])] / 2);
    EXPECT_EQ(gShopSell.GetPageTop(), c.pageAfter) << c.entries;
    EXPECT_EQ(gShopSell.GetItemCursor(), c.cursorAfter) << c.entries;
    EXPECT_EQ(gShopSell.GetFocus(), c.focusAfter) << c.entries;
  }
}

TEST_F(ShopSell, TheHolderGridTakesClicksByTruncatedCells) {
  // Five carrying members with nothing listed and an empty bag: six holders.
  struct Case {
    int32_t x, y;
    int32_t holder;  // -1: the click misses the grid and does nothing
  };
  const std::vector<Case> cases{{378, 111, 0}, {409, 111, 1}, {408, 142, 3}, {440, 141, 1}, {441, 142, 5},
                                {441, 173, 5}, {441, 174, -1}, {469, 204, -1}, {377, 150, -1}, {470, 150, -1},
                                {400, 110, -1}, {400, 205, -1}, {378, 172, 3}};
  for (const Case& c : cases) {
    tt::PutParty({{0, {kTownRing}}, {2}, {3}, {4}, {5}});
    tt::FillStorage({});
    Open();
    PressTimes(kSellRight, 4);
    ASSERT_EQ(gShopSell.GetHolderCursor(), 4);
    TakeSounds();
    LeftClick(c.x, c.y);
    EXPECT_EQ(gShopSell.GetHolderCursor(), c.holder < 0 ? 4 : c.holder) << c.x << "," << c.y;
    EXPECT_EQ(gShopSell.GetFocus(), c.holder < 0 ? 0 : 1) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), c.holder < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{11}) << c.x << "," << c.y;
  }
}

TEST_F(ShopSell, HolderKeysMoveInRowsOfThree) {
  tt::PutParty({{0, {kTownRing, kTownHerb, kTownHerb}}, {2}, {3}, {4}, {5}, {6}});  // seven holders
  Open();
  Press(kSellEnter);
  Press(kSellDown);
  ASSERT_EQ(gShopSell.GetItemCursor(), 1);
  Press(kSellEsc);
  TakeSounds();
  struct Step {
    int32_t vk, holder;
    std::vector<int32_t> sounds;
  };
  const std::vector<Step> steps{{kSellUp, 0, {}},        {kSellLeft, 0, {}},      {kSellRight, 1, {13}}, {kSellDown, 4, {13}},
                                {kSellDown, 4, {}},      {kSellRight, 5, {13}},   {kSellRight, 6, {13}}, {kSellRight, 6, {}},
                                {kSellLeft, 5, {11}},    {kSellUp, 2, {12}},      {kSellUp, 2, {}}};
  for (const Step& s : steps) {
    Press(s.vk);
    EXPECT_EQ(gShopSell.GetHolderCursor(), s.holder) << s.vk;
    EXPECT_EQ(TakeSounds(), s.sounds) << s.vk;
    // Moved or not, the item cursor is back on the first row.
    EXPECT_EQ(gShopSell.GetItemCursor(), 0) << s.vk;
  }
}

TEST_F(ShopSell, SlotZeroIsNeverListedOrSold) {
  tt::PutParty({{0, {kTownRing, kTownSword, kTownHerb}}, {2, {kTownMail}}});
  tt::FillStorage(20, {kTownStick});
  gScene.SetMoney(0);
  Open();
  // The member with only its first slot filled lists nothing and sells nothing.
  Press(kSellRight);
  FreshFrame();
  EXPECT_EQ(tt::MarkFrameAt(107, 83), -1);
  Press(kSellEnter);
  EXPECT_EQ(gShopSell.GetFocus(), 0);
  // The shared bag turned to its second page, then member 0: its rows start
  // at slot 1 whatever the bag's page.
  Press(kSellRight);
  Press(kSellEnter);
  Press(kSellRight);
  ASSERT_EQ(gShopSell.GetPageTop(), 13);
  Press(kSellEsc);
  Press(kSellLeft);
  Press(kSellLeft);
  ASSERT_EQ(gShopSell.GetHolderCursor(), 0);
  FreshFrame();
  EXPECT_EQ(tt::MarkFrameAt(107, 83), tt::kTownIconFrame[kTownSword]);
  EXPECT_EQ(tt::MarkFrameAt(107, 108), tt::kTownIconFrame[kTownHerb]);
  EXPECT_EQ(tt::MarkFrameAt(107, 133), -1);
  Press(kSellEnter);
  PressTimes(kSellDown, 3);
  EXPECT_EQ(gShopSell.GetItemCursor(), 1);
  Press(kSellEnter);
  Press(kSellEnter);
  Press(kSellEnter);
  EXPECT_EQ(tt::BagOf(0), std::vector<int32_t>{kTownRing});
  EXPECT_EQ(tt::BagOf(1), std::vector<int32_t>{kTownMail});
  EXPECT_EQ(gScene.GetMoney(), 10 + 150);
  EXPECT_EQ(gScene.GetBagCount(), 20);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShopSell, TheBagPagesByArrowsAndShowsThemBlinking) {
  tt::PutParty({});
  tt::FillStorage(27, {kTownHerb, kTownStick, kTownRing});
  Open();
  Press(kSellEnter);
  TakeSounds();
  LeftClick(290, 190);  // the forward arrow
  EXPECT_EQ(gShopSell.GetPageTop(), 13);
  LeftClick(290, 190);
  EXPECT_EQ(gShopSell.GetPageTop(), 26);
  LeftClick(290, 190);  // no page after the last
  EXPECT_EQ(gShopSell.GetPageTop(), 26);
  LeftClick(30, 190);  // the back arrow
  EXPECT_EQ(gShopSell.GetPageTop(), 13);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{11, 11, 11, 11}));
  EXPECT_EQ(gScene.GetBagCount(), 27);
  // The page's 13 rows from entry 13; the back arrow blinks (hidden every fifth group of three frames).
  int shown = 0, hidden = 0;
  for (int f = 0; f < 15; ++f) {
    FreshFrame();
    const bool on = (gFrameCount / 3) % 5 != 0;
    EXPECT_EQ(tt::WindowFrameAt(64, 70), on ? 297 : -1) << gFrameCount;
    (on ? shown : hidden) += 1;
  }
  EXPECT_EQ(shown, 12);
  EXPECT_EQ(hidden, 3);
  for (int32_t j = 0; j < 13; ++j)
    EXPECT_EQ(tt::MarkFrameAt(107, 83 + 25 * j), tt::kTownIconFrame[static_cast<size_t>(std::array<int32_t, 3>{
                                                       kTownHerb, kTownStick, kTownRing}[static_cast<size_t>(13 + j) % 3])])
        << j;
  EXPECT_EQ(tt::MarkFrameAt(107, 83 + 25 * 13), -1);
}

TEST_F(ShopSell, TheMouseMovesTheCursors) {
  tt::PutParty({{0, {kTownRing, kTownHerb, kTownHerb, kTownHerb}}, {2}, {3}, {4}});
  Open();
  struct Case {
    int32_t x, y, holder, item;
    std::vector<int32_t> sounds;
  };
  // The grid: 377 <= x < 471, 110 <= y < 206.
  const std::vector<Case> grid{{377, 110, 0, 0, {}}, {470, 110, 2, 0, {13}}, {400, 142, 3, 0, {13}},
                               {400, 206, 3, 0, {}}, {471, 142, 3, 0, {}},    {376, 110, 3, 0, {}},
                               {377, 141, 0, 0, {12}}};
  for (const Case& c : grid) {
    h_->MouseMove(c.x, c.y);
    EXPECT_EQ(gShopSell.GetHolderCursor(), c.holder) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), c.sounds) << c.x << "," << c.y;
  }
  Press(kSellEnter);
  TakeSounds();
  // Rows (y - 35) / 25 with 55 <= x <= 290; member 0 lists three items.
  const std::vector<Case> rows{{55, 60, 0, 1, {13}},  {290, 85, 0, 2, {13}}, {291, 60, 0, 2, {}},
                               {54, 60, 0, 2, {}},    {100, 110, 0, 2, {}},   {100, 11, 0, 0, {12}},
                               {100, 85, 0, 2, {13}}, {100, 10, 0, 2, {}}};
  for (const Case& c : rows) {
    h_->MouseMove(c.x, c.y);
    EXPECT_EQ(gShopSell.GetItemCursor(), c.item) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), c.sounds) << c.x << "," << c.y;
  }
  Press(kSellEsc);
  EXPECT_EQ(gShopSell.GetFocus(), 0);
  Press(kSellEsc);
  EXPECT_EQ(gEngine.GetProcess(), &below_);
  EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{10, 10}));
}

}  // namespace
