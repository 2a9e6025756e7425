// Play-through of the skill and item windows over one own turn on a small
// map, once by keys and once by the mouse: an equip toggle that changes the
// attack digits, a discard, a heal on an ally through the skill window, a
// herb through the item-use window, an exchange with a neighbour; every
// window drawn while open and gone after it.
#include "combat/easyani.h"
#include "commands/list_window_support.h"

namespace {

using cmt::Bag;
using cmt::Number;

// a at (1, 1): the heal, the long sword, a herb and a salve; b at (2, 1),
// wounded, with a herb; d at (1, 2) with a salve and a herb; c far away
// keeps the turn; the enemy e stands in the corner.
class BattleItemsPlaythrough : public cmt::WindowWorld, public ::testing::WithParamInterface<bool> {
 protected:
  void Build() {
    fx::BattleUnit a = Own('a'), b = Own('b'), d = Own('d');
    a.skills = {fx::kHealSkill};
    a.magic = 20;
    cmt::GiveBag(a, Bag{fx::kRing, {fx::kLongSword, fx::kHerb, fx::kSalve}, {}});
    b.hp = 40;
    cmt::GiveBag(b, Bag{fx::kRing, {fx::kHerb}, {}});
    cmt::GiveBag(d, Bag{fx::kRing, {fx::kSalve, fx::kHerb}, {}});
    Place({"0 0 0 0 0 e", "0 a b 0 0 0", "0 d 0 0 0 c"}, {a, b, d, Own('c'), bt::Unit('e', 3)});
    // The quick map animations of the heal (5) and the herb (8): three frames.
    fx::FrameIdSpec quick;
    quick.frames = 3;
    quick.partX = clEasyAni::kShiftX;
    quick.partY = clEasyAni::kShiftY;
    for (const char* name : {"Easy005.sf2", "Easy008.sf2"}) w.Put("EasyAni", name, fx::BuildFrameIdBank(quick));
    ScriptRandom(std::vector<int32_t>(400, 0));
    cmt::Sounds().clear();
  }
  bool Mouse() const { return GetParam(); }

  // The pixel at the window pictures' place: which window frame is drawn.
  static uint16_t WindowPixel() { return gScreen.GetPixel(48, 48); }
  void CheckShown(int32_t frame) {
    w.h.RunFrames(1);
    EXPECT_EQ(WindowPixel(), fx::PanelColour(frame));
  }
  void CheckGone(int32_t frame) {
    w.h.RunFrames(1);
    EXPECT_NE(WindowPixel(), fx::PanelColour(frame));
  }
  template <typename F>
  void Wait(F done, int cap = 60) {
    w.h.RunUntil(done, cap);
  }

  // The command menu of the unit on (tx, ty), which stays where it is.
  void MenuOf(int32_t tx, int32_t ty) {
    CursorTo(tx, ty);
    if (Mouse()) {
      w.h.Click(ViewX(tx), ViewY(ty));
    } else {
      w.h.Press(13);
    }
    Wait([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == clMoveSelect::kChoosing; });
    if (Mouse()) {
      w.h.Click(ViewX(tx), ViewY(ty));
    } else {
      w.h.Press(13);
    }
    Wait([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 200);
  }
  // A row of the command menu or the item sub-menu (the same places).
  void MenuRow(clProcess* menu, int32_t row) {
    if (Mouse()) {
      w.h.Click(550, 150 + 30 * row + 10);
      return;
    }
    const auto at = [&] { return menu == &gCommandMenu ? gCommandMenu.GetRow() : gItemMenu.GetRow(); };
    for (int32_t n = 0; n < 6 && at() != row; ++n) w.h.Press(clKeyInput::kDown);
    EXPECT_EQ(at(), row);
    w.h.Press(13);
  }
  void ToSubMenuRow(int32_t tx, int32_t ty, int32_t row) {
    MenuOf(tx, ty);
    MenuRow(&gCommandMenu, 3);
    Wait([] { return Current() == &gItemMenu && gItemMenu.GetOpeningFrame() == 3; });
    MenuRow(&gItemMenu, row);
  }
  // Right click at a place no window takes, or Escape.
  void Cancel() {
    if (Mouse()) {
      w.h.RClick(600, 240);
    } else {
      w.h.Press(27);
    }
  }
  // A row of a two-column list whose first row's cell starts at view y top.
  void TwoColumnRow(int32_t top, int32_t row) {
    if (Mouse()) {
      w.h.Click(165 + 165 * (row % 2) + 20, top + 26 * (row / 2) + 5);
      return;
    }
    while (Current() == &gBattleEquip ? gBattleEquip.GetRow() < row : gItemUse.GetRow() < row)
      w.h.Press(clKeyInput::kRight);
    w.h.Press(13);
  }
  // Confirms the aim on tile (tx, ty).
  void AimAt(int32_t tx, int32_t ty) {
    Wait([] { return Current() == &gTargetSelect && !gTargetSelect.IsGliding(); }, 100);
    if (Mouse()) {
      w.h.MouseMove(ViewX(tx), ViewY(ty));
      Wait([] { return !gScene.IsGliding(); }, 100);
      w.h.Click(ViewX(tx), ViewY(ty));
      return;
    }
    // The arrows move the map cursor while the selection is open.
    const int32_t key = gCursor.GetX() < tx * 48 ? clKeyInput::kRight : clKeyInput::kLeft;
    if (gCursor.GetX() != tx * 48) {
      w.h.KeyDown(key);
      Wait([&] { return gCursor.GetX() == tx * 48 || (gCursor.GetX() - tx * 48) * (key == clKeyInput::kRight ? 1 : -1) > 0; }, 200);
      w.h.KeyUp(key);
      Wait([] { return gCursor.GetX() % 48 == 0; }, 100);
    }
    ASSERT_EQ(gCursor.GetX(), tx * 48);
    ASSERT_EQ(gCursor.GetY(), ty * 48);
    w.h.Press(13);
  }
  void ActionEnds() { Wait([] { return Current() == &gScene; }, 2000); }
};

TEST_P(BattleItemsPlaythrough, FixtureMap) {
  Build();
  ASSERT_FALSE(HasFatalFailure());

  // a: the equip screen, the long sword on and the attack from 40 to 50.
  ToSubMenuRow(1, 1, clItemMenu::kEquip);
  Wait([] { return Current() == &gBattleEquip && gBattleEquip.GetOpeningFrame() == 3; });
  CheckShown(219);
  FreshFrame();
  EXPECT_EQ(cmt::ReadNumber(129, 467, 4), (Number{40, 76}));
  EXPECT_EQ(cmt::ReadNumber(174, 467, 4), (Number{50, 121}));
  TwoColumnRow(38, 0);
  EXPECT_EQ(Icon(0)->GetCharData()->GetData(attr::kWeapon), fx::kLongSword);
  FreshFrame();
  EXPECT_EQ(cmt::ReadNumber(129, 467, 4), (Number{50, 76}));
  Cancel();
  Wait([] { return Current() == &gItemMenu && gItemMenu.GetOpeningFrame() == 3; });
  CheckGone(219);

  // a: the salve thrown away.
  MenuRow(&gItemMenu, clItemMenu::kDiscard);
  Wait([] { return Current() == &gItemDrop && gItemDrop.GetOpeningFrame() == 3; });
  CheckShown(215);
  if (Mouse()) {
    w.h.Click(100, 41 + 25 * 2 + 5);
    Wait([] { return gItemDrop.GetBoxFrame() == 3; });
    w.h.Click(340, 260);
  } else {
    w.h.Press(clKeyInput::kDown);
    w.h.Press(clKeyInput::kDown);
    w.h.Press(13);
    Wait([] { return gItemDrop.GetBoxFrame() == 3; });
    w.h.Press(clKeyInput::kUp);
    w.h.Press(13);
  }
  EXPECT_EQ(Icon(0)->GetItemCount(), 3);
  EXPECT_EQ(Icon(0)->FindItem(fx::kSalve), -1);
  Wait([] { return !gItemDrop.IsConfirming(); });
  Cancel();
  Wait([] { return Current() == &gItemMenu && gItemMenu.GetOpeningFrame() == 3; });
  CheckGone(215);

  // a: back to the command menu, the heal on b.
  Cancel();
  Wait([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; });
  MenuRow(&gCommandMenu, 1);
  Wait([] { return Current() == &gSkillMenu && gSkillMenu.GetOpeningFrame() == 3; });
  CheckShown(183);
  if (Mouse()) {
    w.h.Click(300, 46 + 5);
  } else {
    w.h.Press(13);
  }
  AimAt(2, 1);
  ActionEnds();
  // Power -50 % of a's magic power 20: 10 healed, every draw 0.
  EXPECT_EQ(HP(1), 50);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
  CheckGone(183);
  const int32_t healed = HP(1);

  // b: its herb on itself.
  ToSubMenuRow(2, 1, clItemMenu::kUse);
  Wait([] { return Current() == &gItemUse && gItemUse.GetOpeningFrame() == 3; });
  CheckShown(223);
  TwoColumnRow(98, 0);
  AimAt(2, 1);
  ActionEnds();
  EXPECT_EQ(HP(1), healed + 20);  // the herb's 20
  EXPECT_EQ(Icon(1)->IsEnd(), 1);
  CheckGone(223);

  // d: the salve over to a, its neighbour above.
  ToSubMenuRow(1, 2, clItemMenu::kExchange);
  AimAt(1, 1);
  Wait([] { return Current() == &gItemTrade && gItemTrade.GetOpeningFrame() == 3; });
  CheckShown(207);
  EXPECT_EQ(gItemTrade.GetSideUnit(1), 0);
  if (Mouse()) {
    w.h.Click(150, 133 + 5);
  } else {
    w.h.Press(13);
  }
  EXPECT_EQ(Icon(0)->GetItem(3), fx::kSalve);
  EXPECT_EQ(Icon(2)->GetItemCount(), 2);
  Cancel();
  ActionEnds();
  EXPECT_EQ(Icon(2)->IsEnd(), 1);
  CheckGone(207);
  EXPECT_EQ(GetLogLine(0), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, BattleItemsPlaythrough, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ByMouse" : "ByKeys"; });

}  // namespace
