// Play-through of the skill and item windows over one own turn on a small
// map and on the sample game's first map, once by keys and once by the
// mouse: an equip toggle that changes the attack digits, a discard, a heal
// on an ally through the skill window, a herb through the item-use window,
// an exchange with a neighbour; every window drawn while open and gone after.
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "combat/easyani.h"
#include "commands/list_window_support.h"
#include "data/flagmap.h"
#include "dialogue/message.h"
#include "engine/random.h"
#include "fixtures/sample_map.h"
#include "town/city.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using cmt::Bag;
using cmt::Number;

// The moves of one player through the command menu and its windows, by
// keys or by the mouse, on whichever harness runs the battle.
struct WindowDriver {
  qt::Harness& H() { return *harness; }
  static clProcess* Current() { return gEngine.GetProcess(); }
  static void CursorTo(int32_t tx, int32_t ty) { gCursor.MoveTo(tx * 48, ty * 48); }
  static int32_t ViewX(int32_t tx) { return tx * 48 + 24 - gScene.GetViewX(); }
  static int32_t ViewY(int32_t ty) { return ty * 48 + 24 - gScene.GetViewY(); }
  bool Mouse() const { return mouse; }

  template <typename F>
  void Wait(F done, int cap = 60) {
    H().RunUntil(done, cap);
  }

  // The command menu of the unit on (tx, ty), which stays where it is.
  void MenuOf(int32_t tx, int32_t ty) {
    CursorTo(tx, ty);
    if (Mouse()) {
      H().Click(ViewX(tx), ViewY(ty));
    } else {
      H().Press(13);
    }
    if (wordFirst) {
      // The unit's word before its first action, passed as the player would.
      Wait([] { return Current() == &gMessage && gMessage.IsPausing(); }, 100);
      EXPECT_EQ(Current(), &gMessage);
      if (Mouse()) {
        H().Click(320, 400);
      } else {
        H().Press(13);
      }
      wordFirst = false;
    }
    Wait([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == clMoveSelect::kChoosing; }, 100);
    if (Mouse()) {
      H().Click(ViewX(tx), ViewY(ty));
    } else {
      H().Press(13);
    }
    Wait([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 200);
  }
  // A row of the command menu or the item sub-menu (the same places).
  void MenuRow(clProcess* menu, int32_t row) {
    if (Mouse()) {
      H().Click(550, 150 + 30 * row + 10);
      return;
    }
    const auto at = [&] { return menu == &gCommandMenu ? gCommandMenu.GetRow() : gItemMenu.GetRow(); };
    for (int32_t n = 0; n < 6 && at() != row; ++n) H().Press(clKeyInput::kDown);
    EXPECT_EQ(at(), row);
    H().Press(13);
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
      H().RClick(600, 240);
    } else {
      H().Press(27);
    }
  }
  // A row of a two-column list whose first row's cell starts at view y top.
  void TwoColumnRow(int32_t top, int32_t row) {
    if (Mouse()) {
      H().Click(165 + 165 * (row % 2) + 20, top + 26 * (row / 2) + 5);
      return;
    }
    while (Current() == &gBattleEquip ? gBattleEquip.GetRow() < row : gItemUse.GetRow() < row)
      H().Press(clKeyInput::kRight);
    H().Press(13);
  }
  // Confirms the aim on tile (tx, ty).
  void AimAt(int32_t tx, int32_t ty) {
    Wait([] { return Current() == &gTargetSelect && !gTargetSelect.IsGliding(); }, 100);
    if (Mouse()) {
      H().MouseMove(ViewX(tx), ViewY(ty));
      Wait([] { return !gScene.IsGliding(); }, 100);
      H().Click(ViewX(tx), ViewY(ty));
      return;
    }
    // The arrows move the map cursor while the selection is open.
    const int32_t key = gCursor.GetX() < tx * 48 ? clKeyInput::kRight : clKeyInput::kLeft;
    if (gCursor.GetX() != tx * 48) {
      H().KeyDown(key);
      Wait([&] { return gCursor.GetX() == tx * 48 || (gCursor.GetX() - tx * 48) * (key == clKeyInput::kRight ? 1 : -1) > 0; }, 200);
      H().KeyUp(key);
      Wait([] { return gCursor.GetX() % 48 == 0; }, 100);
    }
    ASSERT_EQ(gCursor.GetX(), tx * 48);
    const int32_t vkey = gCursor.GetY() < ty * 48 ? clKeyInput::kDown : clKeyInput::kUp;
    if (gCursor.GetY() != ty * 48) {
      H().KeyDown(vkey);
      Wait([&] { return gCursor.GetY() == ty * 48 || (gCursor.GetY() - ty * 48) * (vkey == clKeyInput::kDown ? 1 : -1) > 0; }, 200);
      H().KeyUp(vkey);
      Wait([] { return gCursor.GetY() % 48 == 0; }, 100);
    }
    ASSERT_EQ(gCursor.GetY(), ty * 48);
    H().Press(13);
  }
  void ActionEnds() { Wait([] { return Current() == &gScene; }, 2000); }

  qt::Harness* harness = nullptr;
  bool mouse = false;
  bool wordFirst = false;  // the next unit to act has a word first
};

// a at (1, 1): the heal, the long sword, a herb and a salve; b at (2, 1),
// wounded, with a herb; d at (1, 2) with a salve and a herb; c far away
// keeps the turn; the enemy e stands in the corner.
class ItemsFixtureWorld : public cmt::WindowWorld, public WindowDriver {
 public:
  using WindowDriver::CursorTo;
  using WindowDriver::Current;
  using WindowDriver::ViewX;
  using WindowDriver::ViewY;
  void TestBody() override {}
  void Open(bool byMouse) {
    SetUp();
    harness = &w.h;
    mouse = byMouse;
  }
  void Close() { TearDown(); }
  void Play();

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
};


void ItemsFixtureWorld::Play() {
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

// The sample game's first map with the party as towns 7 and 20 send it: the
// first protagonist (the short sword and leather armour on, a herb and the
// long sword to try) at (3, 9), the second (her staff, robe and ring on) at
// (2, 10), and 格雷 (the halberd and chain mail on, a herb)
// between them at (2, 9). The test wounds the first protagonist and 格雷.
class ItemsSampleWorld : public WindowDriver {
 public:
  static constexpr int32_t kKarl = 0, kAshley = 1, kGray = 2;  // the party slots

  void Build(bool byMouse) {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    harness = h.get();
    mouse = byMouse;
    ASSERT_TRUE(h->Start());
    h->MouseMove(320, 240);  // the pointer away from the scrolling edges
    gBattleEntries.checkTurnEvent = nullptr;  // the opening has a play-through of its own
    gCity.JoinIcon(fx::kCastKarl, 1, {0, 5, -1});
    gCity.AddItem(11);
    gCity.AddItem(1);
    gCity.JoinIcon(fx::kCastAshley, 1, {2, 7, 8});
    gCity.JoinIcon(fx::kCastGray, 1, {18, 6, 11});
    ASSERT_TRUE(gScene.LoadMap(1, gCity)) << h->Log()[0];
    gFlagMap.SetFlag("雲霧", false);
    for (const auto& [unit, x, y] : {std::tuple{kKarl, 3, 9}, std::tuple{kAshley, 2, 10}, std::tuple{kGray, 2, 9}}) {
      ASSERT_EQ(gScene.GetIcon(unit)->GetX(), x * 48);
      ASSERT_EQ(gScene.GetIcon(unit)->GetY(), y * 48);
    }
    gScene.GetIcon(kKarl)->GetCharData()->SetData(attr::kHP, 3);
    gScene.GetIcon(kGray)->GetCharData()->SetData(attr::kHP, 10);
    ScriptRandom(std::vector<int32_t>(4000, 0));
    h->RunFrames(3);
    ASSERT_EQ(Current(), &gScene);
    ClearLog();
  }
  static const clIcon* Unit(int32_t n) { return gScene.GetIcon(n); }
  static int32_t Attr(int32_t n, int32_t a) { return Unit(n)->GetCharData()->GetData(a); }
  static std::vector<int32_t> BagOf(int32_t n) {
    std::vector<int32_t> items;
    for (int32_t k = 0; k < Unit(n)->GetItemCount(); ++k) items.push_back(Unit(n)->GetItem(k));
    return items;
  }
  // Whether the window was drawn in the next frame.
  bool Drawn(const clProcess* window) {
    h->RunFrames(1);
    for (const auto& e : h->DrawList())
      if (e.object == window) return true;
    return false;
  }
  // The work image's pixels of the equip window's attack row.
  static std::vector<uint16_t> AttackDigits() {
    std::vector<uint16_t> px;
    for (int32_t y = 462; y < 484; ++y)
      for (int32_t x = 120; x < 230; ++x) px.push_back(gScreen.GetPixel(x, y));
    return px;
  }

  std::unique_ptr<qt::Harness> h;
};

class BattleItemsPlaythrough : public ::testing::TestWithParam<bool> {};

TEST_P(BattleItemsPlaythrough, FixtureMap) {
  ItemsFixtureWorld f;
  f.Open(GetParam());
  ASSERT_FALSE(HasFatalFailure());
  f.Play();
  f.Close();
}

TEST_P(BattleItemsPlaythrough, SampleGame) {
  ItemsSampleWorld f;
  f.Build(GetParam());
  ASSERT_FALSE(HasFatalFailure());
  constexpr int32_t kKarl = ItemsSampleWorld::kKarl, kAshley = ItemsSampleWorld::kAshley, kGray = ItemsSampleWorld::kGray;
  constexpr int32_t kHerb = 11, kLongSword = 1, kRing = 8;
  ASSERT_EQ(ItemsSampleWorld::BagOf(kKarl), (std::vector<int32_t>{0, 5, kHerb, kLongSword}));
  ASSERT_EQ(ItemsSampleWorld::BagOf(kAshley), (std::vector<int32_t>{2, 7, kRing}));

  // The first protagonist (his word first): the equip screen, the long sword
  // (slot 3, row 2) on in place of the short sword, the attack row redrawn.
  f.wordFirst = true;
  f.ToSubMenuRow(3, 9, clItemMenu::kEquip);
  f.Wait([] { return WindowDriver::Current() == &gBattleEquip && gBattleEquip.GetOpeningFrame() == 3; });
  ASSERT_EQ(WindowDriver::Current(), &gBattleEquip);
  EXPECT_TRUE(f.Drawn(&gBattleEquip));
  const std::vector<uint16_t> shortSword = ItemsSampleWorld::AttackDigits();
  const int32_t attackBefore = ItemsSampleWorld::Attr(kKarl, attr::kAttackPower);
  f.TwoColumnRow(35, 2);
  EXPECT_EQ(ItemsSampleWorld::Attr(kKarl, attr::kWeapon), kLongSword);
  // The long sword adds 25 % where the short sword added 10 %.
  EXPECT_GT(ItemsSampleWorld::Attr(kKarl, attr::kAttackPower), attackBefore);
  EXPECT_TRUE(f.Drawn(&gBattleEquip));
  EXPECT_NE(ItemsSampleWorld::AttackDigits(), shortSword);
  f.Cancel();
  f.Wait([] { return WindowDriver::Current() == &gItemMenu && gItemMenu.GetOpeningFrame() == 3; });
  EXPECT_FALSE(f.Drawn(&gBattleEquip));

  // His first herb (slot 2, row 1) over to 格雷, his neighbour on the left.
  f.MenuRow(&gItemMenu, clItemMenu::kExchange);
  f.AimAt(2, 9);
  f.Wait([] { return WindowDriver::Current() == &gItemTrade && gItemTrade.GetOpeningFrame() == 3; });
  ASSERT_EQ(WindowDriver::Current(), &gItemTrade);
  EXPECT_TRUE(f.Drawn(&gItemTrade));
  EXPECT_EQ(gItemTrade.GetSideUnit(1), kGray);
  if (f.Mouse()) {
    f.H().Click(150, 133 + 25 + 5);
  } else {
    f.H().Press(clKeyInput::kDown);
    f.H().Press(13);
  }
  EXPECT_EQ(ItemsSampleWorld::BagOf(kKarl), (std::vector<int32_t>{0, 5, kLongSword}));
  EXPECT_EQ(ItemsSampleWorld::BagOf(kGray), (std::vector<int32_t>{18, 6, kHerb, kHerb}));
  f.Cancel();
  f.ActionEnds();
  EXPECT_EQ(ItemsSampleWorld::Unit(kKarl)->IsEnd(), 1);
  EXPECT_FALSE(f.Drawn(&gItemTrade));

  // The second protagonist: her ring (slot 2, row 1) taken off and thrown away.
  f.ToSubMenuRow(2, 10, clItemMenu::kDiscard);
  f.Wait([] { return WindowDriver::Current() == &gItemDrop && gItemDrop.GetOpeningFrame() == 3; });
  ASSERT_EQ(WindowDriver::Current(), &gItemDrop);
  EXPECT_TRUE(f.Drawn(&gItemDrop));
  if (f.Mouse()) {
    f.H().Click(100, 41 + 25 * 1 + 5);
    f.Wait([] { return gItemDrop.GetBoxFrame() == 3; });
    f.H().Click(340, 260);
  } else {
    f.H().Press(clKeyInput::kDown);
    f.H().Press(13);
    f.Wait([] { return gItemDrop.GetBoxFrame() == 3; });
    f.H().Press(clKeyInput::kUp);
    f.H().Press(13);
  }
  EXPECT_EQ(ItemsSampleWorld::BagOf(kAshley), (std::vector<int32_t>{2, 7}));
  EXPECT_EQ(ItemsSampleWorld::Attr(kAshley, attr::kAccessory), -1);
  f.Wait([] { return !gItemDrop.IsConfirming(); });
  f.Cancel();
  f.Wait([] { return WindowDriver::Current() == &gItemMenu && gItemMenu.GetOpeningFrame() == 3; });
  EXPECT_FALSE(f.Drawn(&gItemDrop));

  // Then 治療 (her second skill) on 格雷: her magic power, every draw 0.
  f.Cancel();
  f.Wait([] { return WindowDriver::Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; });
  f.MenuRow(&gCommandMenu, 1);
  f.Wait([] { return WindowDriver::Current() == &gSkillMenu && gSkillMenu.GetOpeningFrame() == 3; });
  ASSERT_EQ(WindowDriver::Current(), &gSkillMenu);
  EXPECT_TRUE(f.Drawn(&gSkillMenu));
  if (f.Mouse()) {
    f.H().Click(300, 46 + 22 + 5);
  } else {
    f.H().Press(clKeyInput::kDown);
    f.H().Press(13);
  }
  const int32_t heal = ItemsSampleWorld::Attr(kAshley, attr::kMagicPower);
  ASSERT_GT(heal, 0);
  ASSERT_LT(10 + heal, ItemsSampleWorld::Attr(kGray, attr::kMaxHP));
  f.AimAt(2, 9);
  f.ActionEnds();
  EXPECT_EQ(ItemsSampleWorld::Attr(kGray, attr::kHP), 10 + heal);
  EXPECT_EQ(ItemsSampleWorld::Unit(kAshley)->IsEnd(), 1);
  EXPECT_FALSE(f.Drawn(&gSkillMenu));

  // 格雷: a herb (slot 2, row 1) on the first protagonist: 40 HP.
  f.ToSubMenuRow(2, 9, clItemMenu::kUse);
  f.Wait([] { return WindowDriver::Current() == &gItemUse && gItemUse.GetOpeningFrame() == 3; });
  ASSERT_EQ(WindowDriver::Current(), &gItemUse);
  EXPECT_TRUE(f.Drawn(&gItemUse));
  f.TwoColumnRow(98, 1);
  f.AimAt(3, 9);
  // The last own unit done: the computer's sides take the turn.
  f.Wait([] { return WindowDriver::Current() == &gScene || gScene.GetPhase() != 0; }, 2000);
  EXPECT_EQ(ItemsSampleWorld::Attr(kKarl, attr::kHP), 3 + 40);
  EXPECT_EQ(ItemsSampleWorld::BagOf(kGray), (std::vector<int32_t>{18, 6, kHerb}));
  EXPECT_EQ(ItemsSampleWorld::Unit(kGray)->IsEnd(), 1);
  EXPECT_FALSE(f.Drawn(&gItemUse));
  EXPECT_EQ(GetLogLine(0), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, BattleItemsPlaythrough, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ByMouse" : "ByKeys"; });

}  // namespace
