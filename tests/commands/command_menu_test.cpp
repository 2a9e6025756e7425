// The command menu: its picture by the unit's skills, rows by keys and the
// mouse, the flash, entries that open nothing, and wait with the chests.
#include "commands/command_test_support.h"

namespace {

using cmt::CommandWorld;
using cmt::WindowColour;

class CommandMenu : public CommandWorld {
 protected:
  // Unit a on (1, 1) with the given skills, weapon slot and bag; b far away.
  void PlaceA(const std::vector<int32_t>& skills, int8_t weaponSlot = 0, std::vector<int16_t> items = {fx::kSwordItem}) {
    fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
    a.items = std::move(items);
    a.weaponSlot = weaponSlot;
    a.skills = skills;
    a.attrs[attr::kBaseMove] = 2;
    Place({"0 0 0 0 0 0 0", "0 a 0 0 0 0 0", "0 0 0 0 0 0 0", "0 0 0 0 0 0 b"}, {a, b});
  }
  // Through the move selection: a click on a, its trigger, a click on its own tile.
  void ToMenu() {
    CursorTo(1, 1);
    w.h.Click(ViewX(1), ViewY(1));
    w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
    w.h.Click(ViewX(1), ViewY(1));
    w.h.RunUntil([] { return Current() == &gCommandMenu; }, 5);
    ASSERT_EQ(Current(), &gCommandMenu);
  }
  // Frames until the menu stands open (opening frame 3).
  void Settle() { w.h.RunUntil([] { return gCommandMenu.GetOpeningFrame() == 3; }, 10); }
  static uint16_t At(int32_t x, int32_t y) { return gScreen.GetPixel(x, y); }
};

struct BaseCase {
  const char* name;
  std::vector<int32_t> skills;
  int32_t base;
};
class MenuPicture : public CommandMenu, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(MenuPicture, FollowsTheSkillTypes) {
  PlaceA(GetParam().skills);
  ToMenu();
  EXPECT_EQ(gCommandMenu.GetPictureBase(), GetParam().base);
  // The picture opens over four frames: base + 0 (on the frame the menu
  // opened in), 1, 2, 3, then stays.
  EXPECT_EQ(At(48, 48), WindowColour(GetParam().base));
  for (int32_t k = 1; k < 4; ++k) {
    w.h.RunFrames(1);
    EXPECT_EQ(At(48, 48), WindowColour(GetParam().base + k)) << k;
  }
  w.h.RunFrames(1);
  EXPECT_EQ(At(48, 48), WindowColour(GetParam().base + 3));
}

// Heal is of type 0, cut of type 1.
INSTANTIATE_TEST_SUITE_P(CommandMenu, MenuPicture,
                         ::testing::Values(BaseCase{"Both", {fx::kHealSkill, fx::kCutSkill}, 90},
                                           BaseCase{"TypeZeroOnly", {fx::kHealSkill}, 94},
                                           BaseCase{"OtherTypeOnly", {fx::kCutSkill}, 98},
                                           BaseCase{"None", {}, 102}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandMenu, RowsInTheOrderAttackSkillsItemsStatusWait) {
  PlaceA({});
  ToMenu();
  const std::vector<int32_t> ids{3, 4, 1, 2, 0, 5};
  for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(gCommandMenu.GetEntry(r), ids[static_cast<size_t>(r)]);
  EXPECT_EQ(gSceEve.GetAttacker(), 0);
}

struct MouseCase {
  int32_t x, y, row;
};
class MenuMouse : public CommandMenu, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MenuMouse, PicksTheRowUnderThePointer) {
  PlaceA({});
  ToMenu();
  w.h.MouseMove(550, 240);  // (240 - 150) / 30 = row 3
  ASSERT_EQ(gCommandMenu.GetRow(), 3);
  w.h.MouseMove(GetParam().x, GetParam().y);
  EXPECT_EQ(gCommandMenu.GetRow(), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(CommandMenu, MenuMouse,
                         ::testing::Values(MouseCase{520, 120, 3}, MouseCase{520, 121, 0}, MouseCase{520, 179, 0},
                                           MouseCase{520, 180, 1}, MouseCase{519, 200, 3}, MouseCase{590, 200, 1},
                                           MouseCase{591, 200, 3}, MouseCase{550, 329, 5}, MouseCase{550, 330, 3}));

TEST_F(CommandMenu, KeysWrapAroundWithTheirSounds) {
  PlaceA({});
  ToMenu();
  cmt::Sounds().clear();
  w.h.Press(clKeyInput::kUp);
  EXPECT_EQ(gCommandMenu.GetRow(), 5);
  w.h.Press(clKeyInput::kDown);
  EXPECT_EQ(gCommandMenu.GetRow(), 0);
  w.h.Press(clKeyInput::kLeft);
  w.h.Press(clKeyInput::kRight);
  w.h.Press(clKeyInput::kRight);
  EXPECT_EQ(gCommandMenu.GetRow(), 1);
  EXPECT_EQ(cmt::Sounds(), (std::vector<int32_t>{12, 13, 12, 13, 13}));
}

TEST_F(CommandMenu, TheOldRowFlashesForThreeFramesAndTheNewHighlightGrows) {
  PlaceA({});
  ToMenu();
  Settle();
  w.h.Press(clKeyInput::kDown);  // row 0 (attack, id 3) to row 1 (type-0 skills, id 4)
  // Flash frames 3 * 4 + 2, + 1, + 0 on row 0; highlight 4 * 4 + 0, 1, 2, 3 on row 1.
  for (int32_t k = 0; k < 4; ++k) {
    w.h.RunFrames(1);
    if (k < 3) {
      EXPECT_EQ(At(534, 199), WindowColour(14 - k)) << k;
    }
    EXPECT_EQ(At(534, 229), WindowColour(16 + k)) << k;
  }
  EXPECT_EQ(gCommandMenu.GetFlashCount(), 0);
}

struct StayCase {
  const char* name;
  int32_t downs;   // rows below attack
  int8_t weapon;   // weapon slot
};
class MenuStays : public CommandMenu, public ::testing::WithParamInterface<StayCase> {};

TEST_P(MenuStays, WhenTheEntryOpensNothing) {
  PlaceA({}, GetParam().weapon);
  ToMenu();
  Settle();
  for (int32_t i = 0; i < GetParam().downs; ++i) w.h.Press(clKeyInput::kDown);
  w.h.Press(13);
  EXPECT_FALSE(gCommandMenu.IsOpening());
  // Closing 3, 2, 1, 0; the frame at 0 runs the entry, which opens nothing.
  w.h.RunFrames(4);
  EXPECT_EQ(Current(), &gCommandMenu);
  EXPECT_TRUE(gCommandMenu.IsOpening());
  EXPECT_EQ(gCommandMenu.GetHighlightFrame(), 0);
  Settle();
  EXPECT_EQ(Current(), &gCommandMenu);
}

INSTANTIATE_TEST_SUITE_P(CommandMenu, MenuStays,
                         ::testing::Values(StayCase{"AttackWithoutWeapon", 0, -1},
                                           StayCase{"EmptyTypeZeroSkills", 1, 0},
                                           StayCase{"EmptyOtherSkills", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandMenu, ACancelClosesBackToTheMoveSelection) {
  PlaceA({});
  ToMenu();
  Settle();
  cmt::Sounds().clear();
  w.h.Press(27);
  EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{10});
  EXPECT_EQ(gCommandMenu.GetChosen(), -1);
  w.h.RunFrames(3);
  EXPECT_EQ(Current(), &gCommandMenu);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &gMoveSelect);
}

// Wait: the unit is done, its after-action trigger runs, and a chest under it opens.
struct ChestCase {
  const char* name;
  uint8_t kind;
  int32_t unitItems;  // items in the unit's bag beforehand
  int32_t bagItems;   // items in the shared bag beforehand
  const char* popup;  // nullptr: no popup
  int32_t money;      // money afterwards (500 before)
  bool opened;
  int32_t unitItemsAfter, bagItemsAfter;
};
class WaitOnChest : public CommandMenu, public ::testing::WithParamInterface<ChestCase> {};

TEST_P(WaitOnChest, GivesWhatItHolds) {
  const ChestCase& c = GetParam();
  PlaceA({}, c.unitItems > 0 ? 0 : -1, std::vector<int16_t>(static_cast<size_t>(c.unitItems), fx::kSwordItem));
  gScene.SetMoney(500);
  gScene.SetItemBagCount(c.bagItems);
  clChest* chest = AddChest(1, 1, c.kind, 250, fx::kSalve, 1);
  ToMenu();
  Settle();
  w.h.Press(clKeyInput::kUp);  // wait is the last row
  ASSERT_EQ(gCommandMenu.GetEntry(gCommandMenu.GetRow()), clCommandMenu::kWait);
  w.h.Press(13);
  w.h.RunUntil([] { return Current() != &gCommandMenu; }, 10);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
  EXPECT_EQ(chest->IsOpened(), c.opened);
  EXPECT_EQ(gScene.GetMoney(), c.money);
  EXPECT_EQ(Icon(0)->GetItemCount(), c.unitItemsAfter);
  EXPECT_EQ(gScene.GetBagCount(), c.bagItemsAfter);
  // The after-action trigger (kind 2) of unit 0 is running or queued.
  if (c.popup == nullptr) {
    EXPECT_EQ(Current(), &gSceEve);
  } else {
    // The popup covers the event runner, which waits beneath it.
    ASSERT_EQ(Current(), &gPopMsg);
    EXPECT_EQ(std::string(gPopMsg.GetFirst()), c.popup);
    EXPECT_EQ(std::string(gPopMsg.GetSecond()), "");
    EXPECT_EQ(gPopMsg.GetPrevious(), &gSceEve);
    w.h.RunFrames(4);
    EXPECT_EQ(Current(), &gPopMsg);
    w.h.Press(65);
    w.h.RunUntil([] { return Current() != &gPopMsg; }, 10);
    EXPECT_EQ(Current(), &gSceEve);
  }
  w.h.RunUntil([] { return Current() == &gScene; }, 20);
  EXPECT_EQ(GetLogLine(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandMenu, WaitOnChest,
    ::testing::Values(ChestCase{"Nothing", 0, 1, 0, nullptr, 500, true, 1, 0},
                      ChestCase{"Money", 1, 1, 0, "得到:250G", 750, true, 1, 0},
                      ChestCase{"ItemToTheUnit", 2, 1, 0, "得到:藥", 500, true, 2, 0},
                      ChestCase{"ItemToTheBag", 2, 12, 5, "得到:藥", 500, true, 12, 6},
                      ChestCase{"NoRoomAnywhere", 2, 12, 128, nullptr, 500, false, 12, 128},
                      ChestCase{"NothingEither", 3, 1, 0, nullptr, 500, true, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
