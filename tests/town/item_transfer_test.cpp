// The item transfer screen: its holders, moving items between the panes with
// the bag's and a member's limits, keys, clicks and mouse moves with their
// sounds, the bag's scroll top, the window and where it hands back.
#include <gtest/gtest.h>

#include <vector>

#include "battle/scene.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/entry_points.h"
#include "town/item_transfer.h"
#include "town/item_transfer_test_support.h"
#include "town/town_party_support.h"

namespace {

constexpr int32_t kTransferUp = clKeyInput::kUp, kTransferDown = clKeyInput::kDown, kTransferLeft = clKeyInput::kLeft,
                  kTransferRight = clKeyInput::kRight, kTransferEnter = 13, kTransferSpace = clKeyInput::kSpace,
                  kTransferEnd = clKeyInput::kEnd, kTransferEscape = clKeyInput::kEscape;

using pt::kHerb;
using pt::kRing;
using pt::kStick;
using pt::kSword;
using tt::PutParty;
using Sounds = std::vector<int32_t>;
using Items = std::vector<int32_t>;

class ItemTransfer : public pt::PartyScreenTest {
 protected:
  // Opens over the town and lets the window open.
  void OpenOverTown() {
    town_entry::OpenItemTransfer();
    ASSERT_EQ(gEngine.GetProcess(), &gItemTransfer);
    h_->RunFrames(3);
    TakeSounds();
  }
};

TEST_F(ItemTransfer, HoldersAreTheMembersThatCarryItemsThenTheBag) {
  PutParty({{0}, {1}, {0}});  // member 1 carries no items
  gItemTransfer.SetCursors(1, 5, 2, 7, 3);
  gItemTransfer.SetScrollTop(4);
  OpenOverTown();
  EXPECT_EQ(gItemTransfer.GetHolderCount(), 3);
  EXPECT_EQ(gItemTransfer.GetHolder(0), 0);
  EXPECT_EQ(gItemTransfer.GetHolder(1), 2);
  EXPECT_EQ(gItemTransfer.GetHolder(2), party_screens::kBag);
  EXPECT_EQ(gItemTransfer.GetMode(), 0);
  EXPECT_EQ(gItemTransfer.GetScrollTop(), 0);
  EXPECT_EQ(gItemTransfer.GetHolderCursor(0), 0);
  EXPECT_EQ(gItemTransfer.GetHolderCursor(1), 0);
  // The item cursors keep their values from before.
  EXPECT_EQ(gItemTransfer.GetItemCursor(0), 5);
  EXPECT_EQ(gItemTransfer.GetItemCursor(1), 7);
  EXPECT_EQ(gItemTransfer.GetReturnScreen(), &gCity);
  EXPECT_EQ(gItemTransfer.GetWindowStep(), 3);
}

TEST_F(ItemTransfer, AtMostThirtyOneMembersAndTheBag) {
  PutParty(Plain(40, true));
  OpenOverTown();
  EXPECT_EQ(gItemTransfer.GetHolderCount(), 32);
  EXPECT_EQ(gItemTransfer.GetHolder(30), 30);
  EXPECT_EQ(gItemTransfer.GetHolder(31), party_screens::kBag);
  EXPECT_TRUE(h_->Log().front().empty());
}

// One move: pane 0 shows holder `from` with its item cursor on `cursor`,
// pane 1 holder `to`; a member's slot 0 holds the ring, never listed.
struct MoveCase {
  const char* what;
  int32_t from, to, cursor;  // holder indices: 0 and 1 members, 2 the bag
  Items member0, member1;    // listed items (slot 0 added in front)
  int32_t bagCount;          // bag filled with herbs
  Items wantMember0, wantMember1;
  int32_t wantBagCount;
  int32_t wantMode, wantCursor;
};

TEST_F(ItemTransfer, MovesTheChosenItemToTheOtherPane) {
  const MoveCase cases[] = {
      {"member to member", 0, 1, 1, {kSword, kStick, kHerb}, {kSword}, 0, {kSword, kHerb}, {kSword, kStick}, 0, 2, 1},
      {"the last listed of three: cursor pulled back", 0, 1, 2, {kSword, kStick, kHerb}, {}, 0, {kSword, kStick},
       {kHerb}, 0, 2, 1},
      {"member to the bag", 0, 2, 0, {kStick, kSword}, {}, 5, {kSword}, {}, 6, 2, 0},
      {"the bag to a member", 2, 0, 3, {}, {}, 5, {kHerb}, {}, 4, 2, 3},
      {"the last item: back to holder choice, cursor 0", 0, 1, 0, {kStick}, {kSword}, 0, {}, {kSword, kStick}, 0, 0,
       0},
      {"a member listing 11 refuses", 0, 1, 0, {kStick}, Items(11, kHerb), 0, {kStick}, Items(11, kHerb), 0, 2, 0},
      {"a member listing 10 takes it", 0, 1, 0, {kStick}, Items(10, kHerb), 0, {}, [] {
         Items i(10, kHerb);
         i.push_back(kStick);
         return i;
       }(), 0, 0, 0},
      {"the bag refuses at 128", 0, 2, 0, {kStick}, {}, 128, {kStick}, {}, 128, 2, 0},
      {"the bag takes its 128th", 0, 2, 0, {kStick}, {}, 127, {}, {}, 128, 0, 0},
      {"an empty bag lists nothing to move", 2, 0, 0, {}, {}, 0, {}, {}, 0, 2, 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Items bag0{kRing}, bag1{kRing};
    bag0.insert(bag0.end(), c.member0.begin(), c.member0.end());
    bag1.insert(bag1.end(), c.member1.begin(), c.member1.end());
    PutParty({{0, bag0}, {0, bag1}});
    tt::FillStorage(c.bagCount, {kHerb});
    OpenOverTown();
    gItemTransfer.SetCursors(c.from, c.cursor, c.to, 0, 2);
    gItemTransfer.MoveItem();
    Items want0{kRing}, want1{kRing};
    want0.insert(want0.end(), c.wantMember0.begin(), c.wantMember0.end());
    want1.insert(want1.end(), c.wantMember1.begin(), c.wantMember1.end());
    EXPECT_EQ(tt::BagOf(0), want0);
    EXPECT_EQ(tt::BagOf(1), want1);
    EXPECT_EQ(gScene.GetBagCount(), c.wantBagCount);
    EXPECT_EQ(gItemTransfer.GetMode(), c.wantMode);
    EXPECT_EQ(gItemTransfer.GetItemCursor(0), c.wantCursor);
    EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
  }
}

TEST_F(ItemTransfer, OneHolderOnBothPanesTakesTheItemOutAndAppendsIt) {
  PutParty({{0, {kRing, kSword, kStick, kHerb}, {1}}});
  tt::FillStorage({kHerb, kHerb, kHerb, kStick});
  const clIcon* m = gCity.GetIcon(0);
  OpenOverTown();
  // The member: slot 1 (the equipped sword) goes to the end, unequipped.
  gItemTransfer.SetCursors(0, 0, 0, 0, 2);
  gItemTransfer.MoveItem();
  EXPECT_EQ(tt::BagOf(0), (Items{kRing, kStick, kHerb, kSword}));
  EXPECT_FALSE(m->IsEquipped(3));
  EXPECT_EQ(m->GetEquippedSlot(0), -1);
  // The bag, from the lower pane: entry 0 goes to the end.
  gItemTransfer.SetCursors(1, 0, 1, 0, 3);
  gItemTransfer.MoveItem();
  EXPECT_EQ(tt::StorageItems(), (Items{kHerb, kHerb, kStick, kHerb}));
  EXPECT_EQ(gItemTransfer.GetMode(), 3);
}

// Pane 0 with 7 holders (6 members and the bag): the grid is three wide.
TEST_F(ItemTransfer, HolderKeysStepByOneAndThreeInsideTheList) {
  PutParty(std::vector<tt::PartyMember>(6, {0, {kRing, kSword}}));
  OpenOverTown();
  struct Step {
    int32_t vk, want, sound;  // sound -1: none
  };
  const Step steps[] = {{kTransferUp, 0, -1},   {kTransferLeft, 0, -1},  {kTransferDown, 3, 13}, {kTransferDown, 6, 13},
                        {kTransferDown, 6, -1}, {kTransferRight, 6, -1}, {kTransferLeft, 5, 12}, {kTransferUp, 2, 12},
                        {kTransferRight, 3, 13}, {kTransferDown, 6, 13}, {kTransferUp, 3, 12}, {kTransferUp, 0, 12}};
  for (const Step& s : steps) {
    gItemTransfer.SetCursors(gItemTransfer.GetHolderCursor(0), 1, 0, 1, 0);
    Press(s.vk);
    EXPECT_EQ(gItemTransfer.GetHolderCursor(0), s.want) << s.vk;
    // Moved or not, the pane's item cursor goes back to 0.
    EXPECT_EQ(gItemTransfer.GetItemCursor(0), 0);
    EXPECT_EQ(gItemTransfer.GetItemCursor(1), 1);
    EXPECT_EQ(TakeSounds(), s.sound < 0 ? Sounds{} : Sounds{s.sound}) << s.vk;
  }
}

// Five listed items, two to a row: 0 1 / 2 3 / 4.
TEST_F(ItemTransfer, ItemKeysMoveInRowsOfTwoInsideTheList) {
  PutParty({{0, {kRing, kSword, kStick, kHerb, kSword, kStick}}});
  OpenOverTown();
  gItemTransfer.SetCursors(0, 0, 1, 0, 2);
  struct Step {
    int32_t vk, want, sound;
  };
  const Step steps[] = {{kTransferUp, 0, -1},    {kTransferLeft, 0, -1}, {kTransferRight, 1, 13}, {kTransferDown, 3, 13},
                        {kTransferDown, 3, -1},  {kTransferRight, 4, 13}, {kTransferRight, 4, -1}, {kTransferUp, 2, 13},
                        {kTransferLeft, 1, 12},  {kTransferDown, 3, 13}};
  for (const Step& s : steps) {
    Press(s.vk);
    EXPECT_EQ(gItemTransfer.GetItemCursor(0), s.want) << s.vk;
    EXPECT_EQ(TakeSounds(), s.sound < 0 ? Sounds{} : Sounds{s.sound}) << s.vk;
  }
  EXPECT_EQ(gItemTransfer.GetMode(), 2);
}

TEST_F(ItemTransfer, EnterChoosesAnItemOrMovesIt) {
  PutParty({{0, {kRing, kSword}}, {0, {kRing}}});
  const clIcon* a = gCity.GetIcon(0);
  OpenOverTown();
  // Pane 1 (member 1) lists nothing: Enter stays in holder choice.
  gItemTransfer.SetCursors(0, 0, 1, 0, 1);
  Press(kTransferEnter);
  EXPECT_EQ(gItemTransfer.GetMode(), 1);
  EXPECT_EQ(TakeSounds(), Sounds{11});
  // Pane 0 lists the sword: item choice, then the move.
  Press(kTransferSpace);
  EXPECT_EQ(gItemTransfer.GetMode(), 0);
  Press(kTransferEnter);
  EXPECT_EQ(gItemTransfer.GetMode(), 2);
  Press(kTransferEnter);
  EXPECT_EQ(a->GetItemCount(), 1);
  EXPECT_EQ(gCity.GetIcon(1)->GetItem(1), kSword);
  EXPECT_EQ(gItemTransfer.GetMode(), 0);  // the pane is empty now
  EXPECT_EQ(TakeSounds(), (Sounds{11, 11, 11}));
}

TEST_F(ItemTransfer, SpaceSwitchesPanesKeepingItemChoice) {
  PutParty({{0, {kRing, kSword, kStick}}});
  OpenOverTown();
  gItemTransfer.SetCursors(0, 1, 0, 0, 2);
  Press(kTransferSpace);
  EXPECT_EQ(gItemTransfer.GetMode(), 3);
  EXPECT_EQ(TakeSounds(), Sounds{11});
  Press(kTransferSpace);
  EXPECT_EQ(gItemTransfer.GetMode(), 2);
  EXPECT_EQ(gItemTransfer.GetItemCursor(0), 1);
  gItemTransfer.SetCursors(0, 1, 0, 0, 1);
  Press(kTransferEnd);
  EXPECT_EQ(gItemTransfer.GetMode(), 0);
}

// The bag of 30 entries in pane 0: the scroll top follows the cursor two at a
// time, keeping it among the 12 shown.
TEST_F(ItemTransfer, TheBagsScrollTopFollowsTheCursorByTwo) {
  tt::FillStorage(30, {kHerb});
  OpenOverTown();
  gItemTransfer.SetCursors(0, 9, 0, 0, 2);
  struct Step {
    int32_t vk, cursor, top;
  };
  const Step steps[] = {{kTransferDown, 11, 0}, {kTransferDown, 13, 2}, {kTransferRight, 14, 4}, {kTransferDown, 16, 6},
                        {kTransferUp, 14, 6},   {kTransferUp, 12, 6},   {kTransferUp, 10, 6},    {kTransferLeft, 9, 6},
                        {kTransferUp, 7, 6},    {kTransferUp, 5, 4},    {kTransferUp, 3, 2},     {kTransferUp, 1, 0}};
  for (const Step& s : steps) {
    Press(s.vk);
    EXPECT_EQ(gItemTransfer.GetItemCursor(0), s.cursor) << s.vk;
    EXPECT_EQ(gItemTransfer.GetScrollTop(), s.top) << s.vk;
  }
  // In holder choice the top stays.
  gItemTransfer.SetCursors(0, 20, 0, 0, 0);
  gItemTransfer.SetScrollTop(6);
  Press(kTransferLeft);
  EXPECT_EQ(gItemTransfer.GetScrollTop(), 6);
}

// 8 members and the bag: a 3 x 3 grid in both panes.
TEST_F(ItemTransfer, HolderGridClicks) {
  PutParty(std::vector<tt::PartyMember>(8, {0, {kRing, kSword}}));
  OpenOverTown();
  struct Click {
    int32_t x, y;
    int32_t pane, index;  // -1: not a holder
  };
  const Click clicks[] = {{59, 50, 0, 0},   {58, 50, -1, 0},  {59, 49, -1, 0},  {149, 139, 0, 8}, {150, 60, -1, 0},
                          {90, 81, 0, 4},   {149, 140, -1, 0}, {483, 288, 1, 0}, {482, 300, -1, 0}, {574, 379, 1, 8},
                          {514, 319, 1, 4}, {575, 300, -1, 0}, {483, 380, -1, 0}};
  for (const Click& c : clicks) {
    gItemTransfer.SetCursors(7, 1, 7, 1, 2);
    TakeSounds();
    Tap(c.x, c.y);
    if (c.pane < 0) {
      EXPECT_EQ(gItemTransfer.GetHolderCursor(0), 7) << c.x << "," << c.y;
      EXPECT_EQ(gItemTransfer.GetHolderCursor(1), 7) << c.x << "," << c.y;
      EXPECT_EQ(gItemTransfer.GetMode(), 2) << c.x << "," << c.y;
      EXPECT_EQ(TakeSounds(), Sounds{}) << c.x << "," << c.y;
      continue;
    }
    EXPECT_EQ(gItemTransfer.GetHolderCursor(c.pane), c.index) << c.x << "," << c.y;
    EXPECT_EQ(gItemTransfer.GetItemCursor(c.pane), 0);
    EXPECT_EQ(gItemTransfer.GetMode(), c.pane);
    EXPECT_EQ(TakeSounds(), Sounds{11});
  }
}

TEST_F(ItemTransfer, AClickBeyondTheHoldersEndsThere) {
  PutParty({{0, {kRing, kSword}}});  // holders: member 0 and the bag
  OpenOverTown();
  gItemTransfer.SetCursors(1, 3, 0, 0, 2);
  Tap(123, 50);  // index 2
  EXPECT_EQ(gItemTransfer.GetHolderCursor(0), 1);
  EXPECT_EQ(gItemTransfer.GetMode(), 2);
  EXPECT_EQ(TakeSounds(), Sounds{});
}

// Pane 0 the bag of 20, pane 1 the bag as well (scroll top shared).
TEST_F(ItemTransfer, TheBagsScrollArrows) {
  PutParty({{0, {kRing}}});
  tt::FillStorage(20, {kHerb});
  OpenOverTown();
  struct Click {
    int32_t x, y;
    int32_t top, cursor0, cursor1;  // before the click
    int32_t wantTop, wantCursor0, wantCursor1;
    bool sound;
  };
  const Click clicks[] = {
      {364, 13, 2, 5, 4, 0, 3, 4, true},      // back, upper
      {363, 13, 2, 5, 4, 2, 5, 4, false},     // x 363 is outside
      {364, 13, 0, 5, 4, 0, 5, 4, false},     // nothing before the top
      {364, 12, 2, 5, 4, 2, 5, 4, false},     // y 12 outside
      {389, 29, 2, 1, 4, 0, 1, 4, true},      // back with the cursor below 2: it stays
      {366, 206, 0, 5, 4, 2, 7, 4, true},     // on, upper
      {366, 206, 6, 17, 4, 8, 19, 4, true},   // 6 + 12 < 20: on; cursor 17 < 18 moves
      {366, 206, 6, 18, 4, 8, 18, 4, true},   // cursor 18 is not below 18: stays
      {366, 206, 8, 5, 4, 8, 5, 4, false},    // 8 + 12 is not below 20
      {365, 206, 0, 5, 4, 0, 5, 4, false},    // x 365 outside the lower arrow
      {241, 251, 4, 5, 4, 2, 5, 2, true},     // back, lower pane
      {269, 469, 4, 5, 4, 6, 5, 6, true},     // on, lower pane
      {240, 460, 4, 5, 4, 4, 5, 4, false},
  };
  for (const Click& c : clicks) {
    gItemTransfer.SetCursors(1, c.cursor0, 1, c.cursor1, 0);
    gItemTransfer.SetScrollTop(c.top);
    TakeSounds();
    Tap(c.x, c.y);
    EXPECT_EQ(gItemTransfer.GetScrollTop(), c.wantTop) << c.x << "," << c.y;
    EXPECT_EQ(gItemTransfer.GetItemCursor(0), c.wantCursor0) << c.x << "," << c.y;
    EXPECT_EQ(gItemTransfer.GetItemCursor(1), c.wantCursor1) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), c.sound ? Sounds{8} : Sounds{}) << c.x << "," << c.y;
  }
}

TEST_F(ItemTransfer, ClicksInTheItemAreasMoveTheChosenItem) {
  PutParty({{0, {kRing, kSword, kStick}}});
  const clIcon* m = gCity.GetIcon(0);
  OpenOverTown();
  struct Click {
    int32_t x, y;
    bool moves;
  };
  const Click clicks[] = {{198, 39, true}, {197, 100, false}, {559, 197, true}, {560, 100, false}, {300, 38, false},
                          {83, 280, true}, {82, 300, false},  {431, 435, true}, {300, 279, false}, {300, 436, false}};
  for (const Click& c : clicks) {
    // One holder on both panes: a move puts the first listed item last.
    gItemTransfer.SetCursors(0, 0, 0, 0, 2);
    const int32_t first = m->GetItem(1);
    TakeSounds();
    Tap(c.x, c.y);
    EXPECT_EQ(m->GetItem(1) != first, c.moves) << c.x << "," << c.y;
    EXPECT_EQ(TakeSounds(), c.moves ? Sounds{11} : Sounds{}) << c.x << "," << c.y;
  }
  // In holder choice a click there sounds but moves nothing.
  gItemTransfer.SetCursors(0, 0, 0, 0, 0);
  Tap(300, 100);
  EXPECT_EQ(m->GetItem(1), kSword);
  EXPECT_EQ(TakeSounds(), Sounds{11});
}

TEST_F(ItemTransfer, TheMouseOverAnItemChoosesIt) {
  PutParty({{0, {kRing, kSword, kStick, kHerb, kSword}}});  // four listed
  tt::FillStorage(20, {kHerb});
  OpenOverTown();
  struct Move {
    int32_t x, y;
    int32_t mode, cursor0, cursor1, sound;  // after; sound -1 none
  };
  // Pane 0 the member, pane 1 the bag with scroll top 4.
  gItemTransfer.SetCursors(0, 0, 1, 0, 0);
  gItemTransfer.SetScrollTop(4);
  const Move moves[] = {
      {369, 39, 2, 1, 0, 13},   // row 0, right column
      {368, 39, 2, 0, 0, 12},   // x 368 is the left column
      {250, 92, 2, 0, 0, -1},   // row (92 - 38) / 27 = 2: index 4 is past the four listed
      {250, 65, 2, 2, 0, 13},   // row 1: index 2
      {400, 65, 2, 3, 0, 13},   // index 3
      {83, 280, 3, 3, 4, 13},   // the bag pane: index 0 + top 4
      {259, 307, 3, 3, 7, 13},  // row 1 right: 3 + 4
      {258, 280, 3, 3, 4, 12},  // x 258 is the left column
      {300, 250, 3, 3, 4, -1},  // between the areas
  };
  for (const Move& m : moves) {
    TakeSounds();
    h_->MouseMove(m.x, m.y);
    EXPECT_EQ(gItemTransfer.GetMode(), m.mode) << m.x << "," << m.y;
    EXPECT_EQ(gItemTransfer.GetItemCursor(0), m.cursor0) << m.x << "," << m.y;
    EXPECT_EQ(gItemTransfer.GetItemCursor(1), m.cursor1) << m.x << "," << m.y;
    EXPECT_EQ(TakeSounds(), m.sound < 0 ? Sounds{} : Sounds{m.sound}) << m.x << "," << m.y;
  }
}

TEST_F(ItemTransfer, RightClicksLeaveItemChoiceThenCloseInFourStepsBackToTheTown) {
  PutParty({{0, {kRing, kSword}}});
  Load("scene 0\n transfer\n setflag 雲霧 1\nidle:\n save\n goto idle\n");
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gItemTransfer);
  h_->RunFrames(3);
  EXPECT_EQ(gItemTransfer.GetWindowStep(), 3);
  gItemTransfer.SetCursors(0, 0, 1, 0, 3);
  TakeSounds();
  h_->RClick(300, 300);
  EXPECT_EQ(gItemTransfer.GetMode(), 1);
  EXPECT_EQ(gItemTransfer.GetState(), 1);
  Press(kTransferEscape);
  EXPECT_EQ(gItemTransfer.GetState(), 0);
  EXPECT_EQ(TakeSounds(), (Sounds{10, 10}));
  h_->RunFrames(1);
  EXPECT_EQ(gItemTransfer.GetWindowStep(), 2);
  h_->RunFrames(1);
  EXPECT_EQ(gItemTransfer.GetWindowStep(), 1);
  EXPECT_EQ(gEngine.GetProcess(), &gItemTransfer);
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  h_->RunFrames(1);
  EXPECT_EQ(gItemTransfer.GetWindowStep(), 0);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));  // the town's next line ran
}

TEST_F(ItemTransfer, DrawsTheWindowHoldersAndItems) {
  PutParty({{0, {kRing, kSword, kStick}, {1}}});
  tt::FillStorage(14, {kHerb});
  OpenOverTown();
  gItemTransfer.SetCursors(0, 1, 1, 0, 2);
  gItemTransfer.SetScrollTop(2);
  gScreen.Clear(0);
  h_->RunFrames(1);
  EXPECT_EQ(tt::WindowFrameAt(48, 48), 203);
  // Holders: member 0 (base record 0: portrait 22), then the bag (25), in both panes.
  EXPECT_EQ(tt::MarkFrameAt(106, 97), 22);
  EXPECT_EQ(tt::MarkFrameAt(138, 97), 25);
  EXPECT_EQ(tt::MarkFrameAt(530, 337), 22);
  EXPECT_EQ(tt::MarkFrameAt(562, 337), 25);
  // Pane 0's items: the sword equipped (the mark over its icon), then the
  // stick (icon frame 9); the chosen stick between its bars and in the
  // selected colour.
  EXPECT_EQ(tt::MarkFrameAt(197 + 48, 38 + 48), 18);
  EXPECT_EQ(tt::MarkFrameAt(197 + 185 + 48, 38 + 48), 9);
  const int32_t c = gFrameCount;
  EXPECT_EQ(tt::MarkFrameAt(197 + 185 + 48 - 16, 38 + 48 + 4), 29 + c % 12);
  EXPECT_EQ(tt::MarkFrameAt(197 + 185 + 48 + 148, 38 + 48 + 4), 41 + c % 12);
  EXPECT_TRUE(Text(197 + 185 + 48 + 26, 38 + 48, "木棒", 32767));
  EXPECT_TRUE(Text(197 + 48 + 26, 38 + 48, "長劍"));
  EXPECT_TRUE(Text(152 - 12, 207, "甲"));
  // Pane 1: the bag from scroll top 2 (12 of the 14 shown: the herb's icon
  // frame 8), the arrow above and none below; "軍備庫" at its place.
  EXPECT_EQ(tt::MarkFrameAt(82 + 48, 279 + 48), 8);
  EXPECT_EQ(tt::MarkFrameAt(82 + 185 + 48, 279 + 27 * 5 + 48), 8);
  EXPECT_EQ(tt::MarkFrameAt(294, 307), 65 + c % 12);
  EXPECT_EQ(tt::MarkFrameAt(294, 492), -1);
  EXPECT_TRUE(Text(540, 447, "軍備庫"));
  // Holder choice on pane 1: its marker at the holder's place less (318, 225).
  gItemTransfer.SetCursors(0, 1, 1, 0, 1);
  h_->RunFrames(1);
  EXPECT_EQ(tt::MarkFrameAt(562 - 318, 337 - 225), 84 + gFrameCount % 7);
}

}  // namespace
