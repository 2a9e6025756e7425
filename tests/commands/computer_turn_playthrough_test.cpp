// Play-through of a whole computer turn on a fixture map: the own units wait
// through the command menu by keys, the driver takes over, a goblin walks up
// to the swordsman and strikes, and the play comes back to the player.
#include "commands/computer_test_support.h"

#include "engine/music.h"

namespace {

std::vector<const clProcess*> Collapsed(const std::vector<const clProcess*>& journal) {
  std::vector<const clProcess*> out;
  for (const clProcess* p : journal)
    if (out.empty() || out.back() != p) out.push_back(p);
  return out;
}

class ComputerTurnPlaythrough : public cpt::ComputerWorld {
 protected:
  // The unit under the cursor waits: Enter, Enter on its own tile, Up to the
  // last row, Enter; then its after-action event runs.
  void WaitWith(int32_t unit) {
    CursorTo(TileX(unit), TileY(unit));
    w.h.RunFrames(1);
    w.h.Press(13);
    ASSERT_EQ(Current(), &gMoveSelect);
    w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == clMoveSelect::kChoosing; }, 50);
    w.h.Press(13);
    w.h.RunUntil([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 50);
    w.h.Press(clKeyInput::kUp);
    ASSERT_EQ(gCommandMenu.GetEntry(gCommandMenu.GetRow()), clCommandMenu::kWait);
    w.h.Press(13);
    w.h.RunUntil([] { return Current() != &gCommandMenu; }, 10);
    EXPECT_EQ(Icon(unit)->IsEnd(), 1);
  }
};

TEST_F(ComputerTurnPlaythrough, FixtureMap) {
  fx::BattleUnit a = bt::Unit('a', 1), c = bt::Unit('c', 1), g = bt::Unit('g', 3), h = bt::Unit('h', 3);
  a.hp = 30;
  a.stamina = 22;
  g.items = {fx::kSwordItem};
  g.weaponSlot = 0;
  g.strength = 20;
  g.agility = 400;  // hit rate 100
  g.attrs[attr::kBaseMove] = 3;
  h.attrs[attr::kBaseMove] = 2;  // far away: it only walks
  // a at (1, 1); g at (5, 1) walks to (2, 1) and strikes; h at (7, 4) heads for the nearest own unit.
  Place({"0 0 0 0 0 0 0 0", "0 a 0 0 0 g 0 0", "c 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 h"},
        {a, c, g, h});
  Mind(2, 2);
  Mind(3, 2);
  const clCharData* cg = Icon(2)->GetCharData();
  const clCharData* ca = Icon(0)->GetCharData();
  ASSERT_GE(cg->GetData(attr::kHitRate) - ca->GetData(attr::kEvasion), 100);
  // Attack power less defence power on plain ground, below 10 so that it does not vary.
  const int32_t damage = cg->GetData(attr::kAttackPower) - ca->GetData(attr::kDefencePower);
  ASSERT_GT(damage, 0);
  ASSERT_LT(damage, 10);
  const int32_t phase = gScene.GetPhase();

  WaitWith(0);
  w.h.RunUntil([] { return Current() == &gScene; }, 100);
  WaitWith(1);
  w.h.RunUntil([] { return Current() == &gComputerTurn; }, 100);
  ASSERT_EQ(Current(), &gComputerTurn);
  w.h.ClearScreenJournal();
  // A key in the middle of the phase is lost.
  w.h.RunUntil([] { return Current() == &gComputerTurn && gComputerTurn.GetUnit() == 2; }, 200);
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gScene; }, 2000);
  ASSERT_EQ(Current(), &gScene);

  EXPECT_EQ(HP(0), 30 - damage);
  EXPECT_EQ(TileX(2), 2);
  EXPECT_EQ(TileY(2), 1);
  EXPECT_EQ(gScene.GetPhase(), phase + 3);
  // The done flags were cleared for the player's phase; the driver marked each enemy once.
  EXPECT_EQ(Icon(2)->IsEnd(), 0);
  EXPECT_EQ(Icon(3)->IsEnd(), 0);
  EXPECT_LT(std::abs(TileX(3) - 7) + std::abs(TileY(3) - 4), 3);
  EXPECT_NE(std::abs(TileX(3) - 7) + std::abs(TileY(3) - 4), 0);
  // The cursor on the first own unit.
  EXPECT_EQ(gCursor.GetX(), Icon(0)->GetX());
  EXPECT_EQ(gCursor.GetY(), Icon(0)->GetY());
  EXPECT_EQ(gKeyInput.GetKey(), clKeyInput::kNone);
  const std::vector<const clProcess*> journal = Collapsed(w.h.ScreenJournal());
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(journal.front(), &gComputerTurn);
  EXPECT_EQ(journal.back(), &gScene);
  EXPECT_NE(std::find(journal.begin(), journal.end(), &gSceEve), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), &gCombat), journal.end());
  EXPECT_EQ(GetMusicTrack(), gMusicData.GetMusic(gScene.GetMapNumber()));
  EXPECT_EQ(GetLogLine(0), "");
  w.h.RunFrames(3);
  EXPECT_EQ(Current(), &gScene);
}

}  // namespace
