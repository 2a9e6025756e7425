// The battle equip screen with its preview, the discard window with its
// yes/no box, and the item exchange between two neighbours.
#include "commands/list_window_support.h"
#include "data/equip_preview.h"

namespace {

using cmt::Bag;
using cmt::Number;
using cmt::ReadNumber;
using cmt::Sounds;

// Plays the battle equip screen, the discard window and the item exchange through key presses,
// mouse moves and frames, then checks bags, attributes, sounds and the numbers read back from the
// picture. A bag is put on the unit record before the two units are placed, and its worn slots are
// equipped afterwards, because equipping works on the placed unit. Slot 0 holds a ring that the
// lists leave out, so list row r stands for bag slot r + 1. The exchange tests add a step that
// hands the window a chosen target, as the target selection would.
class EquipDropTrade : public cmt::WindowWorld {
 protected:
  // The equip screen open on a, its list drawn, the row selected.
  void EquipOpen(int32_t row) {
    ASSERT_TRUE(gBattleEquip.Open(0));
    // The row keys follow only once the screen has reached its last opening frame; the limit of 10
    // keeps a screen that never opens from hanging the test.
    w.h.RunUntil([] { return gBattleEquip.GetOpeningFrame() == 3; }, 10);
    while (gBattleEquip.GetRow() < row) w.h.Press(clKeyInput::kRight);
    // Values are read from the picture, so it has to be drawn again after the last key, or the
    // preview would belong to the row before.
    FreshFrame();
  }
  // Reads row n of the current column as a value and the digit set it was drawn in. This overload
  // hides the inherited Current() that returns the running screen, which is why the
  // using-declaration below brings that one back.
  static Number Current(int32_t n) {
    const auto& v = clBattleEquip::GetValueRow(n);
    return ReadNumber(v.currentX, v.currentY, Digits(v.format));
  }
  // The same for the preview column. The set tells how the value compares with the current one: 76
  // unchanged, 121 raised, 86 lowered, and -1 when no number is drawn there.
  static Number Preview(int32_t n) {
    const auto& v = clBattleEquip::GetValueRow(n);
    return ReadNumber(v.previewX, v.previewY, Digits(v.format));
  }
  // Takes the field width from the third character, so "%03d" gives 3. The format needs a
  // one-digit width at exactly that place; "%3d" would yield 'd' - '0' = 52.
  static int32_t Digits(const char* format) { return format[2] - '0'; }
  using cmt::WindowWorld::Current;
};

// Value table lines.
constexpr int32_t kMaxHPRow = 0, kAttackRow = 2, kDefenceRow = 3, kMoveRow = 8, kResist63Row = 9;

// a: strength 40, stamina 20, movement 5; the plain sword equipped in slot
// 1, the long sword (+25 % attack), the heavy mail (+10 % defence, -1
// movement) and the ring (no base record takes it) in slots 2-4.
const Bag kEquipBag{fx::kRing, {fx::kSwordItem, fx::kLongSword, fx::kHeavyMail, fx::kRing}, {1}};

TEST_F(EquipDropTrade, APlusTwentyFivePercentSwordPreviewsRaisedAttack) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, kEquipBag);
  TwoUnits(a, Own('b'));
  cmt::EquipBag(0, kEquipBag);
  EquipOpen(1);  // the long sword
  // Attack 40 now; 40 x 125 / 100 = 50 with the long sword in place of the sword.
  EXPECT_EQ(Current(kAttackRow), (Number{40, 76}));
  EXPECT_EQ(Preview(kAttackRow), (Number{50, 121}));
  // Defence 20 / 2 = 10 either way; movement 5 either way; maximum HP 100.
  EXPECT_EQ(Current(kDefenceRow), (Number{10, 76}));
  EXPECT_EQ(Preview(kDefenceRow), (Number{10, 76}));
  EXPECT_EQ(Preview(kMoveRow), (Number{5, 76}));
  EXPECT_EQ(Current(kMaxHPRow), (Number{100, 76}));
  EXPECT_EQ(Preview(kMaxHPRow), (Number{100, 76}));
  // Resistances only in the preview.
  EXPECT_EQ(Preview(kResist63Row), (Number{0, 76}));
}

// The mail goes into a different place from the sword, so the attack keeps its value and set while
// movement falls by 1 and defence rises by a tenth.
TEST_F(EquipDropTrade, HeavyMailPreviewsLoweredMovementAndRaisedDefence) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, kEquipBag);
  TwoUnits(a, Own('b'));
  cmt::EquipBag(0, kEquipBag);
  EquipOpen(2);
  EXPECT_EQ(Current(kMoveRow), (Number{5, 76}));
  EXPECT_EQ(Preview(kMoveRow), (Number{4, 86}));
  EXPECT_EQ(Preview(kDefenceRow), (Number{11, 121}));  // 10 x 110 / 100
  EXPECT_EQ(Preview(kAttackRow), (Number{40, 76}));    // the sword stays
}

TEST_F(EquipDropTrade, ABuffedUnitPreviewsItsBuffsAsTheyAre) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, kEquipBag);
  TwoUnits(a, Own('b'));
  Icon(0)->GetCharData()->SetData(attr::kAttackBuff, 1);  // attack factor 120
  Icon(0)->GetCharData()->SetData(attr::kMoveBuff, 1);    // movement + 3
  cmt::EquipBag(0, kEquipBag);
  EquipOpen(2);
  EXPECT_EQ(Current(kAttackRow), (Number{48, 76}));  // 40 x 120 / 100
  // The buff counts on both sides, so the preview equals the current 48 and keeps the unchanged
  // set; a preview without buffs would show 40 as a loss.
  EXPECT_EQ(Preview(kAttackRow), (Number{48, 76}));
  EXPECT_EQ(Current(kMoveRow), (Number{8, 76}));
  // 5 + 3 for the buff - 1 for the mail = 7, below the current 8 and so in the lowered set.
  EXPECT_EQ(Preview(kMoveRow), (Number{7, 86}));
  // The unit itself keeps its buffs and its bag.
  EXPECT_EQ(Icon(0)->GetCharData()->GetData(attr::kAttackBuff), 1);
  EXPECT_EQ(Icon(0)->GetItemCount(), 5);
}

TEST_F(EquipDropTrade, AnItemThatCannotBeEquippedShowsNoPreview) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, kEquipBag);
  TwoUnits(a, Own('b'));
  cmt::EquipBag(0, kEquipBag);
  EquipOpen(3);  // the ring
  EXPECT_EQ(Current(kAttackRow), (Number{40, 76}));
  // The resistance rows are covered too: for an item that cannot be worn the whole preview column
  // stays empty, not filled with unchanged values.
  for (int32_t n = 0; n < clBattleEquip::kValueRows; ++n) EXPECT_EQ(Preview(n).set, -1) << n;
}

TEST_F(EquipDropTrade, AClickTogglesTheEquipmentAndTheScreenStays) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, kEquipBag);
  TwoUnits(a, Own('b'));
  cmt::EquipBag(0, kEquipBag);
  EquipOpen(1);
  // Cleared after opening, so that the key presses that moved to the row are not counted below.
  Sounds().clear();
  w.h.Press(13);
  EXPECT_EQ(Icon(0)->GetCharData()->GetData(attr::kWeapon), fx::kLongSword);
  EXPECT_EQ(Icon(0)->GetEquippedSlot(0), 2);
  FreshFrame();
  // Once worn, the long sword's 50 is the current value and is drawn in the plain set.
  EXPECT_EQ(Current(kAttackRow), (Number{50, 76}));
  w.h.Press(13);  // off again
  // Taking the long sword off leaves the weapon place empty; the plain sword it replaced does not
  // come back.
  EXPECT_EQ(Icon(0)->GetCharData()->GetData(attr::kWeapon), -1);
  // The list has two columns: down adds 2 to the row, from 1 to 3, where right adds 1.
  w.h.Press(clKeyInput::kDown);  // row 3: the ring
  w.h.Press(13);
  // In order: 11 for putting on, 11 for taking off, 13 for the row change, 8 for the ring that is
  // refused.
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{11, 11, 13, 8}));
  EXPECT_EQ(Current(), &gBattleEquip);
  // The cursor is moved off to column 4 first, so that x 48 after the close shows it was put back.
  CursorTo(4, 2);
  w.h.Press(27);
  w.h.RunUntil([this] { return Current() == &below; }, 10);
  EXPECT_EQ(gCursor.GetX(), 48);
}

TEST_F(EquipDropTrade, ThePreviewPieceDoesNotTouchTheUnit) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, kEquipBag);
  TwoUnits(a, Own('b'));
  Icon(0)->GetCharData()->SetData(attr::kDefenceBuff, -1);
  cmt::EquipBag(0, kEquipBag);
  // The piece's bag goes from ring, sword, long sword, mail, ring to sword, long sword, mail,
  // ring, mail. The count stays 5, the worn sword's slot shifts from 1 to 0, and the worn mail is
  // the appended one in slot 4.
  const clIcon& p = gEquipPreview.Make(*Icon(0), fx::kHeavyMail);
  // The ring in slot 0 dropped, the mail appended and worn.
  EXPECT_EQ(p.GetItemCount(), 5);
  EXPECT_EQ(p.GetItem(0), fx::kSwordItem);
  EXPECT_EQ(p.GetItem(4), fx::kHeavyMail);
  EXPECT_EQ(p.GetEquippedSlot(0), 0);
  EXPECT_EQ(p.GetEquippedSlot(1), 4);
  EXPECT_EQ(p.GetCharData()->GetData(attr::kDefenceBuff), -1);
  EXPECT_EQ(Icon(0)->GetItem(0), fx::kRing);
  EXPECT_EQ(Icon(0)->GetEquippedSlot(1), -1);
}

// ---- Discard

TEST_F(EquipDropTrade, DiscardAsksWithNoChosenAndYesRemovesTheItem) {
  fx::BattleUnit a = Own('a');
  const Bag bag{fx::kRing, {fx::kSwordItem, fx::kHerb, fx::kSalve}, {1}};
  cmt::GiveBag(a, bag);
  TwoUnits(a, Own('b'));
  cmt::EquipBag(0, bag);
  ASSERT_TRUE(gItemDrop.Open(0));
  Frames(4);
  w.h.Press(13);  // the sword
  EXPECT_TRUE(gItemDrop.IsConfirming());
  EXPECT_EQ(gItemDrop.GetChoice(), clItemDrop::kNo);
  // No is preselected, so pressing Enter twice in a row discards nothing.
  w.h.Press(13);  // no
  // The box takes a few frames to close and ignores keys until then, so the next Enter must wait
  // for it.
  w.h.RunUntil([] { return !gItemDrop.IsConfirming(); }, 10);
  EXPECT_EQ(Icon(0)->GetItemCount(), 4);
  w.h.Press(13);
  Frames(4);
  EXPECT_EQ(gScreen.GetPixel(398 - 54, 278), fx::PanelColour(85));  // the box, open
  w.h.Press(clKeyInput::kUp);
  EXPECT_EQ(gItemDrop.GetChoice(), clItemDrop::kYes);
  w.h.Press(13);
  // The equipped sword is taken off and removed.
  EXPECT_EQ(Icon(0)->GetItemCount(), 3);
  // The slots behind the removed one move up: the herb goes from slot 2 to slot 1.
  EXPECT_EQ(Icon(0)->GetItem(1), fx::kHerb);
  EXPECT_EQ(Icon(0)->GetCharData()->GetData(attr::kWeapon), -1);
  // Three items remain in the bag but two rows in the list, as the ring in slot 0 is not offered
  // for discarding.
  EXPECT_EQ(gItemDrop.GetCount(), 2);
  w.h.RunUntil([] { return !gItemDrop.IsConfirming(); }, 10);
  EXPECT_EQ(Current(), &gItemDrop);
}

TEST_F(EquipDropTrade, DiscardingThePastTheEndRowMovesTheSelectionUp) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb, fx::kSalve}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemDrop.Open(0));
  Frames(4);
  w.h.Press(clKeyInput::kDown);
  ASSERT_EQ(gItemDrop.GetRow(), 1);
  w.h.Press(13);
  w.h.MouseMove(340, 260);  // yes
  Sounds().clear();
  w.h.LButtonDown(340, 260);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{11});
  // Row 1 was the last of two; with one row left the selection falls back to row 0.
  EXPECT_EQ(gItemDrop.GetRow(), 0);
  EXPECT_EQ(Icon(0)->GetItem(1), fx::kHerb);
}

TEST_F(EquipDropTrade, DiscardingTheLastRowClosesAndKeysWhileItClosesDoNothing) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemDrop.Open(0));
  Frames(4);
  w.h.Press(13);
  w.h.Press(clKeyInput::kLeft);
  w.h.Press(13);
  // Only the ring in slot 0 is left, which the window does not list, so it closes by itself.
  EXPECT_EQ(Icon(0)->GetItemCount(), 1);
  EXPECT_EQ(gItemDrop.GetCount(), 0);
  // The window counts as closed at once but stays the current screen while its closing frames run;
  // input that arrives in between must neither act nor sound.
  EXPECT_FALSE(gItemDrop.IsOpen());
  Sounds().clear();
  for (int32_t key : {clKeyInput::kUp, clKeyInput::kDown, 13, 32, 27}) w.h.Press(key);
  w.h.LButtonDown(100, 50);
  w.h.MouseMove(100, 70);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{});
  w.h.RunUntil([this] { return Current() == &below; }, 20);
  EXPECT_EQ(Icon(0)->GetItemCount(), 1);
}

TEST_F(EquipDropTrade, TheBoxTakesNoChoiceWhileItCloses) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb, fx::kSalve, fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemDrop.Open(0));
  Frames(4);
  w.h.Press(13);
  w.h.Press(clKeyInput::kUp);
  w.h.Press(13);  // yes: one removed, the box closes
  w.h.Press(13);  // a second yes while it closes
  // Four items less one. A second yes taken during the closing would leave 2.
  EXPECT_EQ(Icon(0)->GetItemCount(), 3);
}

// A pointer position and the choice expected there: 0 is yes, 1 is no. The box opens on no, so a
// position outside the yes area leaves 1.
struct BoxMouseCase {
  int32_t x, y, choice;
};
class BoxMouse : public EquipDropTrade, public ::testing::WithParamInterface<BoxMouseCase> {};
TEST_P(BoxMouse, ThePointerChoosesInsideItsPlaces) {
  fx::BattleUnit a = Own('a');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb}, {}});
  TwoUnits(a, Own('b'));
  ASSERT_TRUE(gItemDrop.Open(0));
  w.h.Press(13);
  w.h.MouseMove(GetParam().x, GetParam().y);
  EXPECT_EQ(gItemDrop.GetChoice(), GetParam().choice);
}
// The yes area spans x 306 to 384 and y 246 to 299, both ends included. The first two cases are
// opposite corners; the next four lie one pixel outside each edge.
INSTANTIATE_TEST_SUITE_P(Windows, BoxMouse,
                         ::testing::Values(BoxMouseCase{306, 246, 0}, BoxMouseCase{384, 299, 0},
                                           BoxMouseCase{305, 260, 1}, BoxMouseCase{385, 260, 1},
                                           BoxMouseCase{340, 245, 1}, BoxMouseCase{340, 300, 1},
                                           BoxMouseCase{340, 316, 1}, BoxMouseCase{340, 359, 1}));

// ---- Exchange

class Trade : public EquipDropTrade {
 protected:
  // The exchange asked for by a's target selection with b hit.
  void Ask() {
    // The window remembers the screen that was current when it opened and goes back to it if
    // nothing was moved, so the target selection has to be current first.
    gEngine.SetProcess(&gTargetSelect);
    TargetRequest r;
    r.actor = 0;
    r.pathLength = 1;
    // Index 1 is unit b, the receiver.
    r.path[0] = 1;
    r.requester = &gItemTrade;
    gItemTrade.OnTargetChosen(r);
  }
};

TEST_F(Trade, TheGiversItemGoesToTheReceiver) {
  fx::BattleUnit a = Own('a'), b = Own('b');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb, fx::kSalve}, {}});
  cmt::GiveBag(b, Bag{fx::kRing, {fx::kLongSword}, {}});
  TwoUnits(a, b);
  Ask();
  ASSERT_EQ(Current(), &gItemTrade);
  EXPECT_EQ(gItemTrade.GetPrevious(), &gTargetSelect);
  EXPECT_EQ(gItemTrade.GetActive(), clItemTrade::kGiver);
  EXPECT_EQ(gItemTrade.GetSideCount(0), 2);
  EXPECT_EQ(gItemTrade.GetSideCount(1), 1);
  Frames(4);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(13);  // the salve
  EXPECT_EQ(Icon(0)->GetItemCount(), 2);
  EXPECT_EQ(Icon(1)->GetItemCount(), 3);
  // A moved item is appended behind the receiver's own: ring, long sword, then the salve in slot
  // 2.
  EXPECT_EQ(Icon(1)->GetItem(2), fx::kSalve);
  EXPECT_EQ(gItemTrade.GetSideRow(0), 0);  // clamped to the one row left
  EXPECT_TRUE(gItemTrade.IsChanged());
  // Done: the giver is marked and the scene is current.
  w.h.Press(27);
  w.h.RunUntil([] { return Current() != &gItemTrade; }, 10);
  EXPECT_EQ(Current(), &gScene);
  // A completed exchange uses up the giver's action, so closing leads to the scene, not back to
  // choosing a target.
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
}

TEST_F(Trade, WithoutAMoveTheTargetSelectionIsCurrentAgain) {
  fx::BattleUnit a = Own('a'), b = Own('b');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb}, {}});
  cmt::GiveBag(b, Bag{fx::kRing, {fx::kSalve}, {}});
  TwoUnits(a, b);
  Ask();
  ASSERT_EQ(Current(), &gItemTrade);
  Frames(4);
  w.h.Press(clKeyInput::kRight);  // the receiver's list
  EXPECT_EQ(gItemTrade.GetActive(), clItemTrade::kReceiver);
  w.h.Press(27);
  w.h.RunUntil([] { return Current() != &gItemTrade; }, 10);
  EXPECT_EQ(Current(), &gTargetSelect);
  // Looking at both lists costs nothing: the actor may still act.
  EXPECT_EQ(Icon(0)->IsEnd(), 0);
  EXPECT_EQ(gCursor.GetX(), 2 * 48);  // on the receiver, the active side
}

TEST_F(Trade, AFullReceiverTakesNothing) {
  fx::BattleUnit a = Own('a'), b = Own('b');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb}, {}});
  // Eleven salves and the ring make 12 items, a full bag.
  cmt::GiveBag(b, Bag{fx::kRing, std::vector<int16_t>(11, fx::kSalve), {}});
  TwoUnits(a, b);
  Ask();
  Frames(4);
  Sounds().clear();
  w.h.Press(13);
  EXPECT_EQ(Icon(0)->GetItemCount(), 2);
  EXPECT_EQ(Icon(1)->GetItemCount(), 12);
  EXPECT_FALSE(gItemTrade.IsChanged());
  // The refusal is silent, and the exchange does not count as changed.
  EXPECT_EQ(Sounds(), std::vector<int32_t>{});
  // The other way round works.
  w.h.Press(clKeyInput::kRight);
  w.h.Press(13);
  // One salve crosses over: the giver goes from 2 to 3 and the receiver from 12 to 11.
  EXPECT_EQ(Icon(0)->GetItemCount(), 3);
  EXPECT_EQ(Icon(1)->GetItemCount(), 11);
}

TEST_F(Trade, AReceiverListingNothingNeverBecomesActiveWhileEmpty) {
  fx::BattleUnit a = Own('a'), b = Own('b');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb}, {}});
  cmt::GiveBag(b, Bag{fx::kRing, {}, {}});
  TwoUnits(a, b);
  Ask();
  ASSERT_EQ(Current(), &gItemTrade);
  Frames(4);
  Sounds().clear();
  w.h.Press(clKeyInput::kRight);
  // A pointer over the empty list must not activate it either, since it has no row to select.
  w.h.MouseMove(450, 140);
  EXPECT_EQ(gItemTrade.GetActive(), clItemTrade::kGiver);
  EXPECT_EQ(Sounds(), std::vector<int32_t>{});
  w.h.Press(13);  // the giver's only listed item goes over
  EXPECT_EQ(Icon(0)->GetItemCount(), 1);
  EXPECT_EQ(gItemTrade.GetSideCount(0), 0);
  // Giving away the last listed item empties the active side, so the other one, which now has a
  // row, takes over without a key.
  EXPECT_EQ(gItemTrade.GetActive(), clItemTrade::kReceiver);
  // The giver, now without rows, is never made active again.
  w.h.Press(clKeyInput::kLeft);
  w.h.MouseMove(100, 140);
  EXPECT_EQ(gItemTrade.GetActive(), clItemTrade::kReceiver);
  w.h.Press(clKeyInput::kUp);
  EXPECT_EQ(gItemTrade.GetSideRow(1), 0);
}

TEST_F(Trade, NothingOpensWhenNeitherSideListsARow) {
  fx::BattleUnit a = Own('a'), b = Own('b');
  cmt::GiveBag(a, Bag{fx::kRing, {}, {}});
  cmt::GiveBag(b, Bag{fx::kRing, {}, {}});
  TwoUnits(a, b);
  Ask();
  // With no row on either side there is nothing to select, so the request leaves the target
  // selection current.
  EXPECT_EQ(Current(), &gTargetSelect);
}

TEST_F(Trade, AGiverListingNothingStartsOnTheReceiversSide) {
  fx::BattleUnit a = Own('a'), b = Own('b');
  cmt::GiveBag(a, Bag{fx::kRing, {}, {}});
  cmt::GiveBag(b, Bag{fx::kRing, {fx::kHerb, fx::kSalve}, {}});
  TwoUnits(a, b);
  Ask();
  ASSERT_EQ(Current(), &gItemTrade);
  EXPECT_EQ(gItemTrade.GetActive(), clItemTrade::kReceiver);
  Frames(4);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(13);
  // The receiver's row 1, its salve, arrives in the giver's first slot after the ring.
  EXPECT_EQ(Icon(0)->GetItem(1), fx::kSalve);
}

TEST_F(Trade, TheSubMenusExchangeRowAimsAtTheFourNeighbours) {
  fx::BattleUnit a = Own('a'), b = Own('b');
  cmt::GiveBag(a, Bag{fx::kRing, {fx::kHerb}, {}});
  cmt::GiveBag(b, Bag{fx::kRing, {fx::kSalve}, {}});
  TwoUnits(a, b);
  ASSERT_TRUE(gItemMenu.Open(0, 0));
  Frames(4);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gTargetSelect; }, 10);
  const TargetRequest& r = gTargetSelect.GetRequest();
  EXPECT_EQ(r.mode, 0);
  EXPECT_EQ(r.targetKind, 7);
  EXPECT_EQ(r.halfWidth, 0);
  // A budget and a minimum of 1 together allow only distance 1: the four neighbours, without the
  // actor's own tile.
  EXPECT_EQ(r.budget, 1);
  EXPECT_EQ(r.minimum, 1);
  EXPECT_EQ(r.requester, &gItemTrade);
  // The cursor glides to the target over several frames, so its position counts only after it has
  // stopped.
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  EXPECT_EQ(gCursor.GetX(), 2 * 48);  // on b
  w.h.Press(13);
  EXPECT_EQ(Current(), &gItemTrade);
  EXPECT_EQ(gItemTrade.GetSideUnit(1), 1);
}

}  // namespace
