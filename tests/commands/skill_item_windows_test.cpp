// The skill window, the item sub-menu and the item-use window: which lists
// open, the rows of each, the keys and the mouse, the grey rows after a move,
// the cancel chain back to the screen beneath the command menu, and the
// requests handed to the target selection.
#include "commands/list_window_support.h"

namespace {

using cmt::Bag;
using cmt::Sounds;

// Common fixture of the suites in this part. It adds nothing of its own: the two-unit map, the
// frame and key helpers and `below`, the screen that lies under the windows, come from
// cmt::WindowWorld.
class SkillItemWindows : public cmt::WindowWorld {};

// ---- Opening

struct SkillOpenCase {
  std::vector<int32_t> skills;
  // Passed on as the third argument of Open, which picks the skills by it: in kMixed the heals are
  // kind 0 and the cuts kind 1.
  int32_t kind;
  std::vector<int32_t> positions;  // rows' learned positions; empty: not opened
};
class SkillOpen : public SkillItemWindows, public ::testing::WithParamInterface<SkillOpenCase> {};

// The expected positions double as the expected result: an empty list means that Open must refuse
// and leave the screen beneath current. Otherwise the window must be current with `below` as its
// way back.
TEST_P(SkillOpen, ListsTheLearnedSkillsOfTheKindInLearnedOrder) {
  fx::BattleUnit a = Own('a');
  a.skills = GetParam().skills;
  TwoUnits(a, Own('b'));
  // The first argument is the unit's index and the second tells whether it has already moved; here
  // it has not, so no row is grey for that reason.
  const bool opened = gSkillMenu.Open(0, 0, GetParam().kind);
  EXPECT_EQ(opened, !GetParam().positions.empty());
  if (!opened) {
    EXPECT_EQ(Current(), &below);
    return;
  }
  EXPECT_EQ(Current(), &gSkillMenu);
  EXPECT_EQ(gSkillMenu.GetPrevious(), &below);
  // This has to stop the test on a mismatch, because the loop below runs to the window's own count
  // and indexes the expected positions with it.
  ASSERT_EQ(gSkillMenu.GetCount(), static_cast<int32_t>(GetParam().positions.size()));
  for (int32_t r = 0; r < gSkillMenu.GetCount(); ++r) {
    EXPECT_EQ(gSkillMenu.GetRowPosition(r), GetParam().positions[static_cast<size_t>(r)]) << r;
  }
}

// Learned positions 0 and 2 are cuts and 1 and 3 are heals, so each kind leaves gaps. A row's
// number and its learned position therefore differ, as with kind 0, where row 0 is position 1.
const std::vector<int32_t> kMixed{fx::kCutSkill, fx::kHealSkill, fx::kDoubleCut, fx::kQuickHeal};
INSTANTIATE_TEST_SUITE_P(
    Windows, SkillOpen,
    ::testing::Values(SkillOpenCase{kMixed, 0, {1, 3}}, SkillOpenCase{kMixed, 1, {0, 2}},
                      SkillOpenCase{{fx::kHealSkill}, 1, {}}, SkillOpenCase{{}, 0, {}},
                      // 14 type-0 skills: the first 12.
                      SkillOpenCase{std::vector<int32_t>(14, fx::kHealSkill), 0,
                                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}));

struct BagOpenCase {
  int32_t listed;  // items besides slot 0 (-1: an empty bag)
  bool opens;
};
class BagOpen : public SkillItemWindows, public ::testing::WithParamInterface<BagOpenCase> {};

// Slot 0 holds the ring and is not listed. A bag with nothing else (listed 0) must therefore
// refuse just like no bag at all (listed -1).
TEST_P(BagOpen, TheBagWindowsOpenOnlyWithAListedRow) {
  fx::BattleUnit a = Own('a');
  // The check also guards the cast: -1 turned into size_t would ask for a vector of enormous size.
  if (GetParam().listed >= 0) cmt::GiveBag(a, Bag{fx::kRing, std::vector<int16_t>(static_cast<size_t>(GetParam().listed), fx::kHerb), {}});
  TwoUnits(a, Own('b'));
  // Tries one window after another on the same unit. A refusal must leave `below` current, not
  // just return false.
  const auto check = [&](bool opened, const clProcess* window) {
    EXPECT_EQ(opened, GetParam().opens);
    EXPECT_EQ(Current(), GetParam().opens ? window : &below);
    // Puts the screen beneath back without going through the window's cancel, so that the next
    // Open starts from the same state.
    gEngine.SetProcess(&below);
  };
  check(gItemUse.Open(0, 0), &gItemUse);
  check(gBattleEquip.Open(0), &gBattleEquip);
  check(gItemDrop.Open(0), &gItemDrop);
}

INSTANTIATE_TEST_SUITE_P(Windows, BagOpen,
                         ::testing::Values(BagOpenCase{-1, false}, BagOpenCase{0, false}, BagOpenCase{1, true},
                                           BagOpenCase{2, true}));

// Tests the refusal twice: by a direct Open, then through the command menu's items row, where the
// menu has already begun to hand over and must come back by itself instead of leaving no screen.
TEST_F(SkillItemWindows, AUnitOfABaseRecordWithAnotherTypeGetsNoSubMenuAndTheCommandMenuReopens) {
  fx::BattleUnit a = Own('a');
  a.base = 4;  // base record of type 1
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  EXPECT_FALSE(gItemMenu.Open(0, 0));
  gCommandMenu.Open(0, 0);
  // Opening frame 3 is the fully open state. The keys are sent only from there on.
  w.h.RunUntil([] { return gCommandMenu.GetOpeningFrame() == 3; }, 10);
  while (gCommandMenu.GetEntry(gCommandMenu.GetRow()) != clCommandMenu::kItems) w.h.Press(clKeyInput::kDown);
  w.h.Press(13);
  // The menu runs its opening again after the refusal, so this waits for that to start; the four
  // frames below then bring it back to frame 3.
  w.h.RunUntil([] { return gCommandMenu.IsOpening(); }, 10);
  EXPECT_EQ(Current(), &gCommandMenu);
  Frames(4);
  EXPECT_EQ(Current(), &gCommandMenu);
  EXPECT_EQ(gCommandMenu.GetOpeningFrame(), 3);
}

// ---- Grey rows after a move

TEST_F(SkillItemWindows, AfterAMoveAGreyRowsClickOnlyPlaysTheRefusal) {
  fx::BattleUnit a = Own('a');
  a.skills = {fx::kHealSkill, fx::kQuickHeal};  // only the second may follow a move
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kSalve, fx::kHerb}, {}});
  TwoUnits(a, Own('b'));

  // The 1 says that the unit has moved. The grey row stays in the list and can be selected; it
  // just cannot be taken.
  ASSERT_TRUE(gSkillMenu.Open(0, 1, 0));
  EXPECT_FALSE(gSkillMenu.IsRowUsable(0));
  EXPECT_TRUE(gSkillMenu.IsRowUsable(1));
  Frames(4);
  // Drops whatever opening the window has recorded, so that the comparison below sees the key
  // press alone.
  Sounds().clear();
  w.h.Press(13);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{8});
  Frames(2);
  EXPECT_EQ(Current(), &gSkillMenu);
  EXPECT_TRUE(gSkillMenu.IsOpen());

  gEngine.SetProcess(&below);
  ASSERT_TRUE(gItemUse.Open(0, 1));
  Frames(4);
  Sounds().clear();
  w.h.Press(13);  // the salve may not follow a move
  EXPECT_EQ(Sounds(), std::vector<int32_t>{8});
  Frames(2);
  EXPECT_EQ(Current(), &gItemUse);
  // Without the move the same rows are taken.
  gEngine.SetProcess(&below);
  ASSERT_TRUE(gSkillMenu.Open(0, 0, 0));
  EXPECT_TRUE(gSkillMenu.IsRowUsable(0));
}

// ---- The cancel chain

TEST_F(SkillItemWindows, EachCancelReturnsOneScreenAndItReopens) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb, fx::kSalve}, {}});
  TwoUnits(a, Own('b'));
  gCommandMenu.Open(0, 0);
  w.h.RunUntil([] { return gCommandMenu.GetOpeningFrame() == 3; }, 10);
  while (gCommandMenu.GetEntry(gCommandMenu.GetRow()) != clCommandMenu::kItems) w.h.Press(clKeyInput::kDown);
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gItemMenu; }, 10);
  w.h.RunUntil([] { return gItemMenu.GetOpeningFrame() == 3; }, 10);
  w.h.Press(13);  // row 0: use
  w.h.RunUntil([] { return Current() == &gItemUse; }, 10);
  EXPECT_EQ(gItemUse.GetPrevious(), &gItemMenu);
  w.h.RunUntil([] { return gItemUse.GetOpeningFrame() == 3; }, 10);
  w.h.Press(13);  // the herb
  // No wait is needed here: the item-use window does not close before the target selection takes
  // over, which is why it can be current again at once after the cancel.
  ASSERT_EQ(Current(), &gTargetSelect);
  // The cancel is sent only once the cursor has finished gliding to its target.
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);

  Sounds().clear();
  w.h.Press(27);
  EXPECT_EQ(Current(), &gItemUse);  // still open beneath
  EXPECT_TRUE(gItemUse.IsOpen());
  Frames(1);
  // (48, 48) on the work image is the view's top left corner. The window's panel must be there
  // after a single frame, so it does not open anew.
  EXPECT_EQ(gScreen.GetPixel(48, 48), fx::PanelColour(223));
  w.h.Press(27);
  w.h.RunUntil([] { return Current() == &gItemMenu; }, 10);
  w.h.RunUntil([] { return gItemMenu.GetOpeningFrame() == 3; }, 10);  // it opens again
  // The sub-menu was left by a choice, and opening again must not leave it marked as cancelled, or
  // its next closing would go the wrong way.
  EXPECT_FALSE(gItemMenu.IsCancelled());
  w.h.Press(27);
  w.h.RunUntil([] { return Current() == &gCommandMenu; }, 10);
  w.h.RunUntil([] { return gCommandMenu.GetOpeningFrame() == 3; }, 10);
  w.h.Press(27);
  w.h.RunUntil([this] { return Current() == &below; }, 10);
  // One sound 10 for each of the four Escapes. The list was cleared after the way down, so the
  // choice sounds are not in it.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{10, 10, 10, 10}));
}

// The window objects are global and keep their state between openings. A cancel flag left from the
// first opening would send the later choice back to `below` instead of on to the equip window.
TEST_F(SkillItemWindows, ACancelInTheSubMenuThenAChoiceTakesTheChoice) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kLongSword}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemMenu.Open(0, 0));
  Frames(4);
  w.h.Press(27);
  w.h.RunUntil([this] { return Current() == &below; }, 10);
  ASSERT_TRUE(gItemMenu.Open(0, 0));
  // These four are checked before any frame has run, so Open itself must reset them.
  EXPECT_FALSE(gItemMenu.IsCancelled());
  EXPECT_EQ(gItemMenu.GetOpeningFrame(), 0);
  EXPECT_EQ(gItemMenu.GetHighlightFrame(), 0);
  EXPECT_EQ(gItemMenu.GetRow(), 0);
  Frames(4);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(clKeyInput::kDown);  // row 2: equip
  w.h.Press(13);
  EXPECT_TRUE(gItemMenu.IsKeyChoice());
  w.h.RunUntil([] { return Current() == &gBattleEquip; }, 10);
  EXPECT_EQ(gBattleEquip.GetPrevious(), &gItemMenu);
}

// The choice made by key is remembered across the equip window and its cancel. It still holds
// while the sub-menu replays its opening and is dropped at opening frame 3.
TEST_F(SkillItemWindows, TheSubMenuBackdropFollowsTheKeyChoiceWhileItOpensAgain) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kLongSword}, {}});
  TwoUnits(a, Own('b'));
  gScene.SetMenuFrameFlag(1);
  ASSERT_TRUE(gItemMenu.Open(0, 0));
  Frames(4);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(13);  // equip, by key
  w.h.RunUntil([] { return Current() == &gBattleEquip; }, 10);
  w.h.Press(27);
  w.h.RunUntil([] { return Current() == &gItemMenu; }, 10);
  EXPECT_TRUE(gItemMenu.IsKeyChoice());  // until the menu is fully open again
  w.h.RunUntil([] { return gItemMenu.GetOpeningFrame() == 3; }, 10);
  EXPECT_FALSE(gItemMenu.IsKeyChoice());
}

// ---- The mouse

struct MouseCase {
  // Shared by the three mouse suites. Each first moves the pointer to a known row other than 0, so
  // that an ignored position can be told from one that selects row 0.
  int32_t x, y, row;  // row -1: stays at the row before
};
class SkillMouse : public SkillItemWindows, public ::testing::WithParamInterface<MouseCase> {};
TEST_P(SkillMouse, RowsUnderThePointer) {
  fx::BattleUnit a = Own('a');
  a.skills = {fx::kHealSkill, fx::kQuickHeal, fx::kGaleSkill};
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gSkillMenu.Open(0, 0, 0));
  w.h.MouseMove(300, 100);  // (100 - 46) / 22 = 2
  ASSERT_EQ(gSkillMenu.GetRow(), 2);
  w.h.MouseMove(GetParam().x, GetParam().y);
  EXPECT_EQ(gSkillMenu.GetRow(), GetParam().row < 0 ? 2 : GetParam().row);
}
// Rows are 22 high from y 46, and x runs from 180 to 460. Integer division rounds towards zero, so
// y 25 gives -21 / 22 = 0 and still selects row 0, while y 24 gives -1 and is ignored. y 112 gives
// 3, past the three skills.
INSTANTIATE_TEST_SUITE_P(Windows, SkillMouse,
                         ::testing::Values(MouseCase{180, 46, 0}, MouseCase{460, 67, 0}, MouseCase{300, 68, 1},
                                           MouseCase{300, 89, 1}, MouseCase{179, 50, -1}, MouseCase{461, 50, -1},
                                           MouseCase{300, 112, -1}, MouseCase{300, 25, 0}, MouseCase{300, 24, -1}));

class ItemUseMouse : public SkillItemWindows, public ::testing::WithParamInterface<MouseCase> {};
TEST_P(ItemUseMouse, RowsUnderThePointer) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb, fx::kHerb, fx::kHerb, fx::kHerb, fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemUse.Open(0, 0));
  w.h.MouseMove(200, 150);  // (150 - 98) / 26 * 2 = 4
  ASSERT_EQ(gItemUse.GetRow(), 4);
  w.h.MouseMove(GetParam().x, GetParam().y);
  EXPECT_EQ(gItemUse.GetRow(), GetParam().row < 0 ? 4 : GetParam().row);
}
// The left column takes x 165 to 330, the right one 331 to 480, and rows are 26 high from y 98.
// (400, 149) gives 51 / 26 * 2 + 1 = 3. (400, 150) gives 2 * 2 + 1 = 5, past the five items, so
// the row stays at 4.
INSTANTIATE_TEST_SUITE_P(Windows, ItemUseMouse,
                         ::testing::Values(MouseCase{165, 98, 0}, MouseCase{330, 123, 0}, MouseCase{331, 98, 1},
                                           MouseCase{480, 123, 1}, MouseCase{165, 124, 2}, MouseCase{400, 149, 3},
                                           MouseCase{164, 98, -1}, MouseCase{481, 98, -1}, MouseCase{400, 150, -1}));

class SubMenuMouse : public SkillItemWindows, public ::testing::WithParamInterface<MouseCase> {};
// The units get no bag here: unlike the windows it leads to, the sub-menu opens without a listed
// item.
TEST_P(SubMenuMouse, RowsUnderThePointer) {
  TwoUnits(Own('a'), Own('b'));
  ASSERT_TRUE(gItemMenu.Open(0, 0));
  w.h.MouseMove(550, 250);  // (250 - 150) / 30 = 3
  ASSERT_EQ(gItemMenu.GetRow(), 3);
  w.h.MouseMove(GetParam().x, GetParam().y);
  EXPECT_EQ(gItemMenu.GetRow(), GetParam().row < 0 ? 3 : GetParam().row);
}
// Rows are 30 high from y 150. As in the skill list the division rounds towards zero: y 121 gives
// -29 / 30 = 0, y 120 gives -1. y 270 gives 4, one past the last row.
INSTANTIATE_TEST_SUITE_P(Windows, SubMenuMouse,
                         ::testing::Values(MouseCase{520, 150, 0}, MouseCase{590, 179, 0}, MouseCase{520, 180, 1},
                                           MouseCase{550, 210, 2}, MouseCase{519, 160, -1}, MouseCase{591, 160, -1},
                                           MouseCase{550, 121, 0}, MouseCase{550, 120, -1},
                                           MouseCase{550, 270, -1}));

// Every drawn row of the two-column list is its own row under the pointer:
// rows are drawn on the work image, one tile right and down of the view.
TEST_F(SkillItemWindows, ThePointerOverEachDrawnItemRowSelectsIt) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb, fx::kSalve, fx::kHerb, fx::kLongSword, fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemUse.Open(0, 0));
  w.h.RunUntil([] { return gItemUse.GetOpeningFrame() == 3; }, 10);
  for (int32_t r = 0; r < 5; ++r) {
    const int32_t x = clItemUse::kColumnX + clItemUse::kColumnWidth * (r % 2);
    const int32_t y = clItemUse::kRowY + clItemUse::kRowHeight * (r / 2);
    // The row's first and last drawn pixels: the marker before it and the one after.
    for (int32_t dx : {1, 126 + fx::kDigitSquare - 1}) {
      // Uses the bottom pixel line of the drawn row, where a pointer area shifted against the
      // drawing would already give the row below.
      w.h.MouseMove(x + dx - 48, y + clItemUse::kRowHeight - 1 - 48);
      EXPECT_EQ(gItemUse.GetRow(), r) << r << " " << dx;
    }
  }
  // The selected row's markers are drawn at its place.
  w.h.MouseMove(331, 124);  // row 3
  ASSERT_EQ(gItemUse.GetRow(), 3);
  FreshFrame();
  // The marker is animated over 12 frames, from 29 to 40. The phase must be read after the fresh
  // frame is drawn, or it would belong to another picture.
  const int32_t phase = gFrameCount % 12;
  EXPECT_EQ(gScreen.GetPixel(378 + 1, 172 + 1), fx::MarkColour(29 + phase));
}

// ---- Item-use keys

struct KeyCase {
  // The keys as StepTwoColumnRow takes them: 1 up, 2 left, 3 down, 4 right.
  int32_t row, key, to;
};
class ItemUseKeys : public SkillItemWindows, public ::testing::WithParamInterface<KeyCase> {};
// Calls the step function alone, without a window. Left and right go through the rows in reading
// order, so right from row 1 leads to row 2; up and down move by two and stay put when that row
// does not exist, as down from row 3 would need row 5.
TEST_P(ItemUseKeys, MoveWithoutWrapAroundOverFiveRows) {
  EXPECT_EQ(StepTwoColumnRow(GetParam().row, 5, GetParam().key), GetParam().to);
}
// 0 1 / 2 3 / 4
INSTANTIATE_TEST_SUITE_P(
    Windows, ItemUseKeys,
    ::testing::Values(KeyCase{0, 1, 0}, KeyCase{0, 2, 0}, KeyCase{0, 3, 2}, KeyCase{0, 4, 1}, KeyCase{1, 1, 1},
                      KeyCase{1, 2, 0}, KeyCase{1, 3, 3}, KeyCase{1, 4, 2}, KeyCase{2, 1, 0}, KeyCase{2, 3, 4},
                      KeyCase{3, 1, 1}, KeyCase{3, 3, 3}, KeyCase{3, 4, 4}, KeyCase{4, 1, 2}, KeyCase{4, 2, 3},
                      KeyCase{4, 3, 4}, KeyCase{4, 4, 4}));

TEST_F(SkillItemWindows, ItemUseArrowKeysStopAtTheEdgesWithTheirSounds) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb, fx::kHerb, fx::kHerb, fx::kHerb, fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemUse.Open(0, 0));
  w.h.Press(clKeyInput::kUp);
  w.h.Press(clKeyInput::kLeft);
  EXPECT_EQ(gItemUse.GetRow(), 0);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(clKeyInput::kDown);
  EXPECT_EQ(gItemUse.GetRow(), 4);
  w.h.Press(clKeyInput::kRight);
  w.h.Press(clKeyInput::kLeft);
  EXPECT_EQ(gItemUse.GetRow(), 3);
  // Only steps that change the row sound. Up and left at row 0 are silent, two downs reach row 4
  // with 13 each, the third down and the right are silent, and the left to row 3 gives 12.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{13, 13, 12}));
}

// ---- Requests

TEST_F(SkillItemWindows, TheChosenRowsSlotReachesTheItemRequester) {
  fx::BattleUnit a = Own('a');
  a.hp = 50;
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kSalve, fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemUse.Open(0, 0));
  Frames(4);
  w.h.Press(clKeyInput::kRight);  // row 1: the herb in slot 2
  Sounds().clear();
  w.h.Press(13);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{11});
  ASSERT_EQ(Current(), &gTargetSelect);
  EXPECT_EQ(gTargetSelect.GetPrevious(), &gItemUse);
  EXPECT_EQ(gTargetSelect.GetRequest().requester, &gItemDone);
  EXPECT_EQ(gTargetSelect.GetRequest().actor, 0);
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  // The second Enter confirms the target, and only then does the request reach gItemDone.
  w.h.Press(13);
  EXPECT_EQ(gItemDone.GetRequest().kind, ActionRequestRecord::kItem);
  // The slot is the row plus one, since slot 0, the ring, is not listed: row 1 is slot 2.
  EXPECT_EQ(gItemDone.GetRequest().itemSlot, 2);
  EXPECT_EQ(gItemDone.GetRecord().actor, 0);
}

TEST_F(SkillItemWindows, TheSkillRequestCarriesKindOneAndThePosition) {
  fx::BattleUnit a = Own('a');
  a.skills = {fx::kCutSkill, fx::kHealSkill, fx::kQuickHeal};
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gSkillMenu.Open(0, 0, 0));
  Frames(4);
  w.h.Press(clKeyInput::kDown);  // row 1: the quick heal, learned third
  Sounds().clear();
  w.h.Press(13);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{11});
  ASSERT_EQ(Current(), &gTargetSelect);
  const TargetRequest& r = gTargetSelect.GetRequest();
  EXPECT_EQ(r.requester, &gSkillDone);
  // Not the kind the list was opened with, which is 0 here: spare0 is 1 regardless, and spare1
  // carries the learned position.
  EXPECT_EQ(r.spare0, 1);
  EXPECT_EQ(r.spare1, 2);
  EXPECT_EQ(r.budget, 1);  // reach 0-1
  // The learned position again, not the row: the cut at position 0 is left out of this list, so
  // row 1 is position 2.
  EXPECT_EQ(gSkillMenu.GetSkill(), 2);
  // Cancelled, the window is current again and still open.
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  w.h.Press(27);
  EXPECT_EQ(Current(), &gSkillMenu);
  EXPECT_TRUE(gSkillMenu.IsOpen());
  // Closed: the cursor back on the unit, the screen beneath current.
  CursorTo(4, 2);
  w.h.Press(27);
  w.h.RunUntil([this] { return Current() == &below; }, 10);
  // The cursor is counted in pixels, 48 to a tile. It was moved away just before, so closing the
  // window must have put it back.
  EXPECT_EQ(gCursor.GetX(), 48);  // a at (1, 0)
  EXPECT_EQ(gCursor.GetY(), 0);
}

TEST_F(SkillItemWindows, TheSkillRowsShowCostAndCostKind) {
  fx::BattleUnit a = Own('a');
  a.skills = {fx::kCutSkill, fx::kDoubleCut};  // 6 MP; 5 HP
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gSkillMenu.Open(0, 0, 1));
  w.h.RunUntil([] { return gSkillMenu.GetOpeningFrame() == 3; }, 10);
  FreshFrame();
  // Costs with the digits from frame 96, advance 10, at (450, y + 2).
  EXPECT_EQ(cmt::ReadNumber(450, 99 + 2, 4, 10), (cmt::Number{6, 96}));
  // The second row lies 22 pixels below the first, the same row height that the pointer is
  // measured with.
  EXPECT_EQ(cmt::ReadNumber(450, 121 + 2, 4, 10), (cmt::Number{5, 96}));
  EXPECT_EQ(gScreen.GetPixel(492 + 1, 99 + 4 + 1), fx::DigitColour(118));  // MP
  EXPECT_EQ(gScreen.GetPixel(492 + 1, 121 + 4 + 1), fx::DigitColour(116));  // HP
  EXPECT_EQ(gScreen.GetPixel(48, 48), fx::PanelColour(183));
}

TEST_F(SkillItemWindows, TheSkillListAppearsOnlyWhenTheWindowIsOpen) {
  fx::BattleUnit a = Own('a');
  a.skills = {fx::kCutSkill};
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gSkillMenu.Open(0, 0, 1));
  FreshFrame();  // opening frame 0 drawn
  // A set of -1 means that no digits were found at the place where the cost will stand.
  EXPECT_EQ(cmt::ReadNumber(450, 101, 4, 10).set, -1);
  // The panel's frame follows the opening: 180 at opening frame 0, 183 when fully open.
  EXPECT_EQ(gScreen.GetPixel(48, 48), fx::PanelColour(180));
  w.h.RunUntil([] { return gSkillMenu.GetOpeningFrame() == 3; }, 10);
  FreshFrame();
  EXPECT_EQ(cmt::ReadNumber(450, 101, 4, 10), (cmt::Number{6, 96}));
}

TEST_F(SkillItemWindows, ItemRowsShowTheIconAndTheEquippedMark) {
  fx::BattleUnit a = Own('a');
  const Bag bag{fx::kRing, {fx::kLongSword, fx::kHerb}, {1}};
  cmt::GiveBag(a, bag);
  TwoUnits(a, Own('b'));
  // Equipping works on the unit by its index, so it has to follow TwoUnits, while the bag is given
  // to the record before it is placed.
  cmt::EquipBag(0, bag);
  ASSERT_TRUE(gItemUse.Open(0, 0));
  w.h.RunUntil([] { return gItemUse.GetOpeningFrame() == 2; }, 10);
  Frames(1);
  // Row 0 (the equipped long sword, icon 3): the mark over the icon frame 5.
  EXPECT_EQ(gScreen.GetPixel(213 + 22 + 1, 146 + 4 + 1), fx::MarkColour(18));
  // Row 1 (the herb, icon 6): frame 8.
  EXPECT_EQ(gScreen.GetPixel(378 + 22 + 1, 146 + 4 + 1), fx::MarkColour(8));
}

}  // namespace
