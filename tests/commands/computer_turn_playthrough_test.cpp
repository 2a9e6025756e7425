// Play-through of a whole computer turn, on a fixture map and on the sample
// game's first map: the own units wait through the command menu by keys, the
// driver takes over, a goblin walks up to the swordsman and strikes, and the
// play comes back to the player.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "commands/computer_test_support.h"
#include "commands/goalview.h"
#include "data/flagmap.h"
#include "dialogue/message.h"
#include "engine/music.h"
#include "engine/random.h"
#include "fixtures/sample_map.h"
#include "town/city.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using cmt::Collapsed;

struct FixtureWorld : cpt::ComputerSetup {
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

  // Two own units wait; the enemies' phase: a goblin walks up to a and strikes.
  void Play() {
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
};

class ComputerTurnPlaythrough : public ::testing::Test {
 protected:
  void TearDown() override {
    if (fixture) fixture->Finish();
  }
  FixtureWorld& Fixture() {
    fixture = std::make_unique<FixtureWorld>();
    fixture->Init();
    return *fixture;
  }
  std::unique_ptr<FixtureWorld> fixture;
};

TEST_F(ComputerTurnPlaythrough, FixtureMap) {
  Fixture();
  ASSERT_FALSE(HasFatalFailure());
  fixture->Play();
}

// The sample game's first map as town 7 sends the first protagonist there.
// His opening is played through (Enter on each message and the goal
// window); 米亞, the ally, keeps her place, so that the goblin scout on the
// road is the one to reach him in the enemies' first phase.
TEST_F(ComputerTurnPlaythrough, SampleMap) {
  const std::string game = QIR_GAME_DIR;
  ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
  constexpr int32_t kHero = 0, kMia = 4, kScout = 13;
  auto h = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
  ASSERT_TRUE(h->Start());
  h->MouseMove(320, 240);  // the pointer away from the scrolling edges
  gCity.JoinIcon(fx::kCastKarl, 1, {0, 5, -1});
  ASSERT_TRUE(gScene.LoadMap(1, gCity)) << h->Log()[0];
  gFlagMap.SetFlag("雲霧", false);
  // Every draw comes out 0: each hit lands, normal, at its full damage.
  ScriptRandom(std::vector<int32_t>(20000, 0));
  gScene.GetIcon(kMia)->SetAIMode(0);
  // A sure-footed scout: it hits whenever it strikes, so that it judges a
  // blow on the hero worth striking.
  gScene.GetIcon(kScout)->GetCharData()->SetData(attr::kAgility, 400);
  auto current = [] { return gEngine.GetProcess(); };
  // Runs frames until done() holds, passing messages and the goal window with Enter.
  auto play = [&](const std::function<bool()>& done, int cap) {
    for (int f = 0; f < cap; ++f) {
      if (done()) return true;
      h->RunFrames(1);
      if ((current() == &gMessage && gMessage.IsPausing()) || current() == &gGoalView) h->Press(13);
    }
    return done();
  };
  // The first frame raises the opening; it ends with the map back.
  bool opened = false;
  ASSERT_TRUE(play([&] {
    opened = opened || current() == &gSceEve;
    return opened && current() == &gScene;
  }, 3000));
  gScene.SetCursor(3 * 48, 9 * 48);  // on the hero
  h->RunFrames(2);
  ASSERT_EQ(current(), &gScene);
  ASSERT_EQ(GetLogLine(0), "");

  // The scout's blow, worked out from the two units as they stand: attack
  // power (no terrain share beside the hero: grass and road give none) against
  // defence power raised by the hero's grass, scaled by the damage he takes.
  const clCharData* hero = gScene.GetIcon(kHero)->GetCharData();
  const clCharData* scout = gScene.GetIcon(kScout)->GetCharData();
  const int32_t td = gScene.GetTerrainDefence(kHero, -1, -1);
  ASSERT_EQ(td, 5);
  const int32_t attack = scout->GetData(attr::kAttackPower);
  const int32_t defence = (100 + td) * hero->GetData(attr::kDefencePower) / 100;
  // With every draw 0 a second strike comes with any double rate, and a hit
  // is critical (defence halved) only when the critical rate leaves no room
  // for a normal one.
  const int32_t hits = scout->GetData(attr::kDoubleRate) > 0 ? 2 : 1;
  const bool critical = scout->GetData(attr::kCriticalRate) >= 100;
  const int32_t blow = std::max(0, attack - (critical ? defence / 2 : defence));
  const int32_t damage = blow * hero->GetData(attr::kDamageTaken) / 100 * hits;
  ASSERT_GT(damage, 0);
  const int32_t heroHP = hero->GetData(attr::kHP);
  ASSERT_GT(heroHP, damage);
  const int32_t phase = gScene.GetPhase();

  // The hero waits: Enter on him, Enter on his own tile, Up to the last row, Enter.
  h->Press(13);
  ASSERT_TRUE(play([] { return gEngine.GetProcess() == &gMoveSelect &&
                               gMoveSelect.GetState() == clMoveSelect::kChoosing; }, 50));
  h->Press(13);
  ASSERT_TRUE(play([] { return gEngine.GetProcess() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 50));
  h->Press(clKeyInput::kUp);
  ASSERT_EQ(gCommandMenu.GetEntry(gCommandMenu.GetRow()), clCommandMenu::kWait);
  h->ClearScreenJournal();
  h->Press(13);
  ASSERT_TRUE(play([] { return gEngine.GetProcess() == &gComputerTurn; }, 300));

  // The computer sides' phases: the driver's units in turn, until the scene
  // is the player's again. An Enter in the middle of the enemies' phase is lost.
  std::vector<int32_t> acted;
  bool pressed = false;
  ASSERT_TRUE(play([&] {
    if (current() == &gComputerTurn) {
      const int32_t u = gComputerTurn.GetUnit();
      if (u >= 0 && (acted.empty() || acted.back() != u)) acted.push_back(u);
      if (!pressed && u == kScout + 1) {
        h->Press(13);
        pressed = true;
      }
    }
    return current() == &gScene && gScene.GetPhase() == phase + 3;
  }, 20000));
  EXPECT_TRUE(pressed);
  // The scout's fang poisons (its chance is above the draw of 0): as the own
  // phase begins the poison takes a tenth of the hero's maximum HP.
  EXPECT_EQ(hero->GetData(attr::kStatus69), 1);
  EXPECT_EQ(hero->GetData(attr::kHP), heroHP - damage - hero->GetData(attr::kMaxHP) / 10);
  // The scout stands beside the hero.
  const clIcon* s = gScene.GetIcon(kScout);
  EXPECT_EQ(std::abs(s->GetX() / 48 - 3) + std::abs(s->GetY() / 48 - 9), 1);
  // Each computer unit on the map had its go once: 米亞, then the enemies in
  // index order (the two of the reinforcement group wait off the map).
  std::vector<int32_t> expected = {kMia};
  for (int32_t i = 5; i < gScene.GetIconCount(); ++i)
    if (i != 11 && i != 12) expected.push_back(i);
  EXPECT_EQ(acted, expected);
  EXPECT_EQ(gCursor.GetX(), gScene.GetIcon(kHero)->GetX());
  EXPECT_EQ(gCursor.GetY(), gScene.GetIcon(kHero)->GetY());
  EXPECT_EQ(GetMusicTrack(), gMusicData.GetMusic(gScene.GetMapNumber()));
  EXPECT_EQ(gKeyInput.GetKey(), clKeyInput::kNone);
  const std::vector<const clProcess*> journal = Collapsed(h->ScreenJournal());
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(journal.back(), &gScene);
  EXPECT_NE(std::find(journal.begin(), journal.end(), &gComputerTurn), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), &gSceEve), journal.end());  // 米亞's word
  EXPECT_NE(std::find(journal.begin(), journal.end(), &gCombat), journal.end());
  EXPECT_EQ(GetLogLine(0), "");
}

}  // namespace
