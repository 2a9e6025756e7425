// Play-through of one own unit's turn on a fixture map: a click (or Enter) on
// the unit, a destination picked with the arrows (or the mouse), the walk,
// attack in the menu, the aim landing on the enemy, the confirmation, the
// combat scene and the unit done; the screens frame by frame.
#include "commands/command_test_support.h"

namespace {

using cmt::CommandWorld;

std::vector<const clProcess*> Collapsed(const std::vector<const clProcess*>& journal) {
  std::vector<const clProcess*> out;
  for (const clProcess* p : journal)
    if (out.empty() || out.back() != p) out.push_back(p);
  return out;
}

bool RangeColour(uint16_t c) { return c == 0x001F || c == 0x03E0 || c == 0x7C00; }

class BattleCommandPlaythrough : public CommandWorld {
 protected:
  void SetUp() override {
    CommandWorld::SetUp();
    fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
    a.items = {fx::kSwordItem};
    a.weaponSlot = 0;
    a.attrs[attr::kBaseMove] = 3;
    a.strength = 20;
    a.agility = 400;  // hit rate 100
    b.hp = 30;
    b.stamina = 22;
    b.agility = 0;
    // a at (1, 1), b at (4, 1): a walks to (3, 1) and strikes. c, an own
    // unit that has not acted, keeps the turn from passing to the enemies.
    Place({"0 0 0 0 0 0", "0 a 0 0 b 0", "c 0 0 0 0 0"}, {a, b, bt::Unit('c', 1)});
    CursorTo(1, 1);
    // The damage: attack power less defence power (terrain 0, damage taken
    // 100%), below 10 so that it does not vary, on a hit chance of 100.
    const clCharData* ca = Icon(0)->GetCharData();
    const clCharData* cb = Icon(1)->GetCharData();
    EXPECT_GE(ca->GetData(attr::kHitRate) - cb->GetData(attr::kEvasion), 100);
    damage = ca->GetData(attr::kAttackPower) - cb->GetData(attr::kDefencePower);
    EXPECT_GT(damage, 0);
    EXPECT_LT(damage, 10);
    w.h.ClearScreenJournal();
  }

  // After the move is chosen: the walk, the menu's attack, the aim on b.
  void CheckWalkAndMenu() {
    EXPECT_EQ(gMoveSelect.GetState(), clMoveSelect::kWalking);
    w.h.RunUntil([] { return Current() == &gCommandMenu; }, 100);
    EXPECT_EQ(Icon(0)->GetX(), 3 * 48);
    w.h.RunUntil([] { return gCommandMenu.GetOpeningFrame() == 3; }, 10);
    w.h.RunFrames(1);
    EXPECT_EQ(gScreen.GetPixel(48, 48), cmt::WindowColour(105));  // the menu picture, open
  }
  void CheckAim() {
    w.h.RunUntil([] { return Current() == &gTargetSelect; }, 10);
    w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
    EXPECT_EQ(gCursor.GetX(), 4 * 48);  // the aim landed on b
    EXPECT_EQ(gCursor.GetY(), 1 * 48);
    w.h.RunFrames(1);
    EXPECT_NE(gScreen.GetPixel(48, 48), cmt::WindowColour(105));  // the menu is gone
  }
  void CheckEnd() {
    w.h.RunUntil([] { return Current() == &gScene; }, 400);
    EXPECT_EQ(HP(1), 30 - damage);
    EXPECT_EQ(Icon(0)->IsEnd(), 1);
    EXPECT_EQ(Collapsed(w.h.ScreenJournal()),
              (std::vector<const clProcess*>{&gSceEve, &gMoveSelect, &gCommandMenu, &gTargetSelect, &gSceEve,
                                             &gActionRun, &gCombat, &gActionRun, &gSceEve, &gActionRun, &gSceEve,
                                             &gScene}));
    EXPECT_EQ(GetLogLine(0), "");
  }
  void CheckRangeShown() {
    w.h.RunFrames(1);
    EXPECT_TRUE(RangeColour(gScreen.GetPixel((1 + 1) * 48 + 20, (2 + 1) * 48 + 20)));  // cell (1, 2)
    EXPECT_FALSE(RangeColour(gScreen.GetPixel((5 + 1) * 48 + 20, (2 + 1) * 48 + 20)));  // (5, 2) is outside
  }

  int32_t damage = 0;
};

TEST_F(BattleCommandPlaythrough, FixtureMapByKeys) {
  w.h.Press(13);
  ASSERT_EQ(Current(), &gMoveSelect);
  w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  CheckRangeShown();
  // Right held until the cursor sets out for the third column, then released.
  w.h.KeyDown(clKeyInput::kRight);
  w.h.RunUntil([] { return gCursor.GetX() > 2 * 48; }, 100);
  w.h.KeyUp(clKeyInput::kRight);
  w.h.RunUntil([] { return gCursor.GetX() % 48 == 0; }, 100);
  ASSERT_EQ(gCursor.GetX(), 3 * 48);
  w.h.Press(13);
  CheckWalkAndMenu();
  w.h.Press(13);  // attack, the first row
  CheckAim();
  w.h.Press(13);
  EXPECT_EQ(Current(), &gActionRun);
  CheckEnd();
}

TEST_F(BattleCommandPlaythrough, FixtureMapByMouse) {
  w.h.Click(ViewX(1), ViewY(1));
  ASSERT_EQ(Current(), &gMoveSelect);
  w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  CheckRangeShown();
  w.h.MouseMove(ViewX(3), ViewY(1));
  w.h.RunUntil([] { return !gScene.IsGliding(); }, 100);
  w.h.Click(ViewX(3), ViewY(1));
  CheckWalkAndMenu();
  w.h.Click(550, 160);  // row 0, attack
  CheckAim();
  w.h.Click(ViewX(4), ViewY(1));
  EXPECT_EQ(Current(), &gActionRun);
  CheckEnd();
}

}  // namespace
