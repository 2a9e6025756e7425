// The equipment screen: its holders, equipping and taking off with the
// refusal sound, keys, clicks and mouse moves, the item cursor kept between
// openings, a party with nobody who carries items, and the preview of the
// figures drawn beside the member's own.
#include <gtest/gtest.h>

#include <vector>

#include "data/chardata.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/entry_points.h"
#include "town/equip_screen.h"
#include "town/item_transfer_test_support.h"
#include "town/town_party_support.h"

namespace {

constexpr int32_t kKeyUp = clKeyInput::kUp, kKeyDown = clKeyInput::kDown, kKeyLeft = clKeyInput::kLeft,
                  kKeyRight = clKeyInput::kRight, kKeyEnter = 13, kKeyEscape = clKeyInput::kEscape;

using pt::kHerb;
using pt::kMail;
using pt::kRing;
using pt::kStick;
using pt::kSword;
using tt::PutParty;
using Sounds = std::vector<int32_t>;

class EquipScreen : public pt::PartyScreenTest {
 protected:
  void OpenOverTown() {
    town_entry::OpenEquipment();
    ASSERT_EQ(gEngine.GetProcess(), &gEquip);
    h_->RunFrames(3);
    TakeSounds();
  }
  // Closes with right clicks and waits for the town.
  void CloseToTown() {
    h_->RClick(0, 0);
    if (gEquip.GetState() != 0) h_->RClick(0, 0);
    ASSERT_GE(h_->RunUntil([] { return gEngine.GetProcess() == &gCity; }, 50), 0);
    TakeSounds();
  }
};

TEST_F(EquipScreen, HoldersAreTheMembersThatCarryItemsWithoutTheBag) {
  PutParty({{1}, {0}, {0}});
  gEquip.SetCursors(1, 4, 1);
  OpenOverTown();
  EXPECT_EQ(gEquip.GetHolderCount(), 2);
  EXPECT_EQ(gEquip.GetHolder(0), 1);
  EXPECT_EQ(gEquip.GetHolder(1), 2);
  EXPECT_EQ(gEquip.GetHolderCursor(), 0);
  EXPECT_EQ(gEquip.GetFocus(), 0);
  EXPECT_EQ(gEquip.GetItemCursor(), 4);  // kept
  EXPECT_EQ(gEquip.GetReturnScreen(), &gCity);
}

TEST_F(EquipScreen, AClickEquipsOrTakesOffWhatTheMemberMayWearElseSoundsTheRefusal) {
  PutParty({{0, {kRing, kSword, kHerb, kStick, kRing, kMail}}});
  const clIcon* m = gCity.GetIcon(0);
  OpenOverTown();
  struct Case {
    int32_t cursor;
    int32_t weapon, armour;  // equipped slots after the click
    int32_t sound;
  };
  const Case cases[] = {
      {0, 1, -1, 11},   // the sword on
      {0, -1, -1, 11},  // and off again
      {1, -1, -1, 8},   // the herb is no equipment
      {3, -1, -1, 8},   // a ring no base record wears
      {0, 1, -1, 11},   // the sword on
      {2, 3, -1, 11},   // the stick takes the weapon's place
      {4, 3, 5, 11},    // the mail beside it
      {4, 3, -1, 11},   // and off
  };
  for (const Case& c : cases) {
    gEquip.SetCursors(0, c.cursor, 1);
    Tap(0, 0);
    EXPECT_EQ(m->GetEquippedSlot(0), c.weapon) << c.cursor;
    EXPECT_EQ(m->GetEquippedSlot(1), c.armour) << c.cursor;
    EXPECT_EQ(TakeSounds(), Sounds{c.sound}) << c.cursor;
  }
  EXPECT_EQ(gEquip.GetFocus(), 1);  // the screen stays on the items
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
}

TEST_F(EquipScreen, AMemberListingNothingOnlyRefuses) {
  PutParty({{0, {kSword}, {0}}});  // its only item is slot 0, never listed
  const clIcon* m = gCity.GetIcon(0);
  OpenOverTown();
  Press(kKeyEnter);
  EXPECT_EQ(gEquip.GetFocus(), 0);  // a bag of one item does not open the list
  EXPECT_EQ(TakeSounds(), Sounds{});
  gEquip.SetCursors(0, 0, 1);
  Press(kKeyEnter);
  EXPECT_EQ(TakeSounds(), Sounds{8});
  EXPECT_EQ(m->GetEquippedSlot(0), 0);
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
}

// Four holders (and a member who carries nothing): cells of 32 from (377, 110).
TEST_F(EquipScreen, HolderGridClicks) {
  PutParty({{0, {kRing}}, {0, {kRing}}, {0, {kRing}}, {0, {kRing}}, {1}});
  OpenOverTown();
  struct Click {
    int32_t x, y, index;  // -1: nothing happens
  };
  const Click clicks[] = {{378, 111, 0}, {409, 111, 1}, {441, 111, 2}, {378, 143, 3}, {469, 204, -1},
                          {410, 143, -1}, {377, 150, -1}, {470, 150, -1}, {400, 110, -1}, {400, 205, -1}};
  for (const Click& c : clicks) {
    gEquip.SetCursors(2, 5, 0);
    Tap(c.x, c.y);
    if (c.index < 0) {
      // An empty cell, or outside: the holder stays, and a member listing
      // nothing does not open its list.
      EXPECT_EQ(gEquip.GetHolderCursor(), 2) << c.x << "," << c.y;
      EXPECT_EQ(gEquip.GetFocus(), 0) << c.x << "," << c.y;
      EXPECT_EQ(TakeSounds(), Sounds{}) << c.x << "," << c.y;
      continue;
    }
    EXPECT_EQ(gEquip.GetHolderCursor(), c.index) << c.x << "," << c.y;
    EXPECT_EQ(gEquip.GetFocus(), 1);
    EXPECT_EQ(gEquip.GetItemCursor(), 0);
    EXPECT_EQ(TakeSounds(), Sounds{11});
  }
}

TEST_F(EquipScreen, HolderKeysStepByOneAndThree) {
  PutParty(std::vector<tt::PartyMember>(7, {0, {kRing, kSword}}));
  OpenOverTown();
  struct Step {
    int32_t vk, want, sound;
  };
  const Step steps[] = {{kKeyUp, 0, -1},   {kKeyLeft, 0, -1},  {kKeyDown, 3, 13}, {kKeyDown, 6, 13},
                        {kKeyDown, 6, -1}, {kKeyRight, 6, -1}, {kKeyLeft, 5, 12}, {kKeyUp, 2, 12},
                        {kKeyUp, 2, -1},   {kKeyRight, 3, 13}, {kKeyUp, 0, 12}};
  for (const Step& s : steps) {
    gEquip.SetCursors(gEquip.GetHolderCursor(), 1, 0);
    Press(s.vk);
    EXPECT_EQ(gEquip.GetHolderCursor(), s.want) << s.vk;
    EXPECT_EQ(gEquip.GetItemCursor(), 0);
    EXPECT_EQ(TakeSounds(), s.sound < 0 ? Sounds{} : Sounds{s.sound}) << s.vk;
  }
}

TEST_F(EquipScreen, ItemKeysWrapOverTheListedItems) {
  PutParty({{0, {kRing, kSword, kHerb, kStick}}});
  OpenOverTown();
  gEquip.SetCursors(0, 0, 1);
  struct Step {
    int32_t vk, want, sound;
  };
  const Step steps[] = {{kKeyUp, 2, 12}, {kKeyDown, 0, 13}, {kKeyDown, 1, 13}, {kKeyLeft, 1, -1}, {kKeyRight, 1, -1}};
  for (const Step& s : steps) {
    Press(s.vk);
    EXPECT_EQ(gEquip.GetItemCursor(), s.want) << s.vk;
    EXPECT_EQ(TakeSounds(), s.sound < 0 ? Sounds{} : Sounds{s.sound}) << s.vk;
  }
}

TEST_F(EquipScreen, TheMouseChoosesRowsAndHolders) {
  PutParty({{0, {kRing, kSword, kHerb, kStick}}, {0, {kRing, kSword}}});
  OpenOverTown();
  gEquip.SetCursors(0, 0, 1);
  struct Move {
    int32_t x, y, cursor, sound;
  };
  const Move moves[] = {{115, 70, 1, 13}, {114, 95, 1, -1}, {275, 95, 2, 13}, {276, 45, 2, -1},
                        {200, 21, 0, 12}, {200, 20, 0, -1}, {200, 120, 0, -1}};  // row 3 is past the list
  for (const Move& m : moves) {
    h_->MouseMove(m.x, m.y);
    EXPECT_EQ(gEquip.GetItemCursor(), m.cursor) << m.x << "," << m.y;
    EXPECT_EQ(TakeSounds(), m.sound < 0 ? Sounds{} : Sounds{m.sound}) << m.x << "," << m.y;
  }
  // Holder focus: the grid (377-470 x 110-205) chooses the holder.
  gEquip.SetCursors(0, 2, 0);
  h_->MouseMove(409, 110);
  EXPECT_EQ(gEquip.GetHolderCursor(), 1);
  EXPECT_EQ(gEquip.GetItemCursor(), 0);
  EXPECT_EQ(TakeSounds(), Sounds{13});
  h_->MouseMove(377, 110);
  EXPECT_EQ(gEquip.GetHolderCursor(), 0);
  EXPECT_EQ(TakeSounds(), Sounds{12});
  h_->MouseMove(441, 110);  // an empty cell
  EXPECT_EQ(gEquip.GetHolderCursor(), 0);
  EXPECT_EQ(TakeSounds(), Sounds{});
}

TEST_F(EquipScreen, TheItemCursorIsKeptBetweenOpenings) {
  PutParty({{0, {kRing, kSword, kHerb, kStick}}});
  clIcon* m = gCity.GetIcon(0);
  OpenOverTown();
  Press(kKeyEnter);
  EXPECT_EQ(gEquip.GetFocus(), 1);
  Press(kKeyDown);
  Press(kKeyDown);
  EXPECT_EQ(gEquip.GetItemCursor(), 2);
  CloseToTown();
  OpenOverTown();
  EXPECT_EQ(gEquip.GetFocus(), 0);
  EXPECT_EQ(gEquip.GetItemCursor(), 2);
  Press(kKeyEnter);
  EXPECT_EQ(gEquip.GetFocus(), 1);
  EXPECT_EQ(gEquip.GetItemCursor(), 2);
  CloseToTown();
  // A cursor kept past a list that has shrunk meanwhile points at its last item.
  m->RemoveItem(3);
  m->RemoveItem(2);
  OpenOverTown();
  EXPECT_EQ(gEquip.GetItemCursor(), 2);
  Press(kKeyEnter);
  EXPECT_EQ(gEquip.GetItemCursor(), 0);
  Press(kKeyEnter);
  EXPECT_EQ(m->GetEquippedSlot(0), 1);
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
}

TEST_F(EquipScreen, WithNobodyWhoCarriesItemsItOnlyCancels) {
  PutParty({{1}});
  OpenOverTown();
  EXPECT_EQ(gEquip.GetHolderCount(), 0);
  for (int32_t vk : {kKeyEnter, kKeyDown, kKeyRight}) Press(vk);
  Tap(378, 111);
  h_->MouseMove(378, 111);
  EXPECT_EQ(TakeSounds(), Sounds{});
  EXPECT_EQ(gEquip.GetState(), 1);
  Press(kKeyEscape);
  EXPECT_EQ(TakeSounds(), Sounds{10});
  EXPECT_GE(h_->RunUntil([] { return gEngine.GetProcess() == &gCity; }, 50), 0);
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
}

// The figures: the member's own from digit set 76, the preview beside them
// from 121 (higher), 76 (equal) or 86 (lower). Base record 0: attack 40 (50
// with the sword's +25 %, 32 with the stick's -20 %), max HP 100.
TEST_F(EquipScreen, ThePreviewShowsTheFiguresWithTheItemEquipped) {
  PutParty({{0, {kRing, kSword, kHerb, kStick}}});
  OpenOverTown();
  gEquip.SetCursors(0, 0, 1);  // the sword, not worn
  gScreen.Clear(0);
  h_->RunFrames(1);
  EXPECT_EQ(tt::ReadNumber(105, 424, 5), (tt::Number{100, 76}));
  EXPECT_EQ(tt::ReadNumber(129, 467, 4), (tt::Number{40, 76}));
  EXPECT_EQ(tt::ReadNumber(160, 424, 5), (tt::Number{100, 76}));
  EXPECT_EQ(tt::ReadNumber(174, 467, 4), (tt::Number{50, 121}));
  // Resistances show only in the preview.
  EXPECT_NE(tt::ReadNumber(444, 445, 3).set, -1);
  // Worn, the sword's figures are the member's.
  Tap(0, 0);
  ASSERT_EQ(tt::EquippedSlot(0, 0), 1);
  gScreen.Clear(0);
  h_->RunFrames(1);
  EXPECT_EQ(tt::ReadNumber(129, 467, 4), (tt::Number{50, 76}));
  // The sword worn: the stick's preview is lower.
  gEquip.SetCursors(0, 2, 1);
  gScreen.Clear(0);
  h_->RunFrames(1);
  EXPECT_EQ(tt::ReadNumber(174, 467, 4), (tt::Number{32, 86}));
  // No preview for the herb, nor in holder focus.
  for (int32_t focus : {1, 0}) {
    gEquip.SetCursors(0, 1, focus);
    gScreen.Clear(0);
    h_->RunFrames(1);
    EXPECT_EQ(tt::ReadNumber(174, 467, 4).set, -1) << focus;
    EXPECT_EQ(tt::ReadNumber(444, 445, 3).set, -1) << focus;
    EXPECT_EQ(tt::ReadNumber(129, 467, 4), (tt::Number{50, 76})) << focus;
  }
}

TEST_F(EquipScreen, DrawsHoldersNameItemsAndCursor) {
  PutParty({{0, {kRing, kSword, kStick}, {1}}, {0}});
  OpenOverTown();
  gScreen.Clear(0);
  h_->RunFrames(1);
  EXPECT_EQ(tt::WindowFrameAt(48, 48), 199);
  EXPECT_EQ(tt::MarkFrameAt(425, 158), 22);
  EXPECT_EQ(tt::MarkFrameAt(457, 158), 22);
  EXPECT_TRUE(Text(471 - 12, 267, "甲"));
  EXPECT_EQ(tt::MarkFrameAt(170, 93), 18);  // the worn sword
  EXPECT_EQ(tt::MarkFrameAt(170, 118), 9);  // the stick's icon
  EXPECT_TRUE(Text(196, 93, "長劍"));
  EXPECT_TRUE(Text(196, 118, "木棒"));
  gEquip.SetCursors(0, 1, 1);
  gScreen.Clear(0);
  h_->RunFrames(1);
  const int32_t c = gFrameCount;
  EXPECT_TRUE(Text(196, 118, "木棒", 32767));
  EXPECT_EQ(tt::MarkFrameAt(154, 122), 29 + c % 12);
  EXPECT_EQ(tt::MarkFrameAt(318, 122), 41 + c % 12);
}

}  // namespace
