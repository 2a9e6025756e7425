// Play-through of one own unit's turn: a click (or Enter) on the unit, a
// destination picked with the arrows (or the mouse), the walk, attack in the
// menu, the aim landing on the enemy, the confirmation, the combat scene and
// the unit done; the screens frame by frame. Once on a small fixture map, once
// on the sample game's first map.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_test_support.h"
#include "commands/computer_turn.h"
#include "data/flagmap.h"
#include "dialogue/message.h"
#include "engine/random.h"
#include "fixtures/sample_map.h"
#include "town/city.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using cmt::Collapsed;

// The screens of a journal by name, for readable comparisons.
std::vector<std::string> Named(const std::vector<const clProcess*>& journal) {
  const std::vector<std::pair<const clProcess*, std::string>> names = {
      {&gScene, "scene"},           {&gMoveSelect, "move"},     {&gCommandMenu, "menu"},
      {&gTargetSelect, "target"},   {&gActionRun, "sequencer"}, {&gCombat, "combat"},
      {&gSceEve, "event"},          {&gMessage, "message"},     {&gPopMsg, "popup"},
      {&gComputerTurn, "computer"},
  };
  std::vector<std::string> out;
  for (const clProcess* p : journal) {
    std::string name = "?";
    for (const auto& [screen, n] : names)
      if (screen == p) name = n;
    out.push_back(name);
  }
  return out;
}

bool RangeColour(uint16_t c) { return c == 0x001F || c == 0x03E0 || c == 0x7C00; }

// The fixture map: a at (1, 1) with a sword, b at (4, 1), c keeping the turn.
struct FixtureMap : cmt::CommandSetup {
  // The fixture's units have no word before acting.
  void PassBeforeAction() {}
  void Build() {
    Init();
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

// The sample game's first map, as a new game brings the first protagonist
// there from town 7: level 1, the short sword and the leather armour.
struct SampleMap {
  static constexpr int32_t kHero = 0;    // the first party slot
  static constexpr int32_t kScout = 13;  // the goblin scout on the road at (8, 9)

  void Build() {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h->Start());
    h->MouseMove(320, 240);  // the pointer away from the scrolling edges
    // The opening event has a play-through of its own; the fog drifts over
    // the picture, so it is cleared for the pixel checks.
    gBattleEntries.checkTurnEvent = nullptr;
    gCity.JoinIcon(fx::kCastKarl, 1, {0, 5, -1});
    ASSERT_TRUE(gScene.LoadMap(1, gCity)) << h->Log()[0];
    gFlagMap.SetFlag("雲霧", false);
    ASSERT_EQ(gScene.GetIcon(kScout)->GetX(), 8 * 48);
    ASSERT_EQ(gScene.GetIcon(kScout)->GetY(), 9 * 48);
    // Every draw of the action comes out 0: each hit lands, normal, at its
    // full damage, and a double strike only for a rate above 0.
    ScriptRandom(std::vector<int32_t>(2000, 0));
    h->RunFrames(3);
    ASSERT_EQ(gEngine.GetProcess(), &gScene);
    ASSERT_EQ(gCursor.GetX(), 3 * 48);  // on the first protagonist at (3, 9)
    ASSERT_EQ(gCursor.GetY(), 9 * 48);

    // The damage of one normal hit: attack power and defence power each
    // raised by the terrain's share, the difference scaled by the damage the
    // target takes (the hero strikes from (7, 9), grass like the scout's tile).
    const clCharData* hero = gScene.GetIcon(kHero)->GetCharData();
    const clCharData* scout = gScene.GetIcon(kScout)->GetCharData();
    const int32_t ta = gScene.GetTerrainAttack(kHero, 7, 9), td = gScene.GetTerrainDefence(kScout, -1, -1);
    const int32_t attack = (100 + ta) * hero->GetData(attr::kAttackPower) / 100;
    const int32_t defence = (100 + td) * scout->GetData(attr::kDefencePower) / 100;
    const int32_t hits = hero->GetData(attr::kDoubleRate) > 0 ? 2 : 1;
    damage = std::max(0, attack - defence) * scout->GetData(attr::kDamageTaken) / 100 * hits;
    scoutHP = scout->GetData(attr::kHP);
    EXPECT_GT(damage, 0);
    near = TilePixel(3, 11);
    far = TilePixel(3, 1);
    ClearLog();
    h->ClearScreenJournal();
  }

  static clProcess* Current() { return gEngine.GetProcess(); }
  // Before his first action the hero has a word (his event, trigger
  // "行動前", message 11): it shows as the move selection opens, and Enter
  // passes it.
  void PassBeforeAction() {
    h->RunUntil([] { return Current() == &gMessage && gMessage.IsPausing(); }, 100);
    EXPECT_EQ(gSceEve.GetRunEvent(), 5);
    char text[200];
    gMessage.GetText(11, text, sizeof text);
    ASSERT_GT(gMessage.GetShownCount(), 0);
    EXPECT_EQ(std::string(text).rfind(gMessage.GetShownToken(0), 0), 0u);
    h->Press(13);
  }
  static int32_t ViewX(int32_t tx) { return tx * 48 + 24 - gScene.GetViewX(); }
  static int32_t ViewY(int32_t ty) { return ty * 48 + 24 - gScene.GetViewY(); }
  // Screen pixel in the middle of tile (tx, ty) (the view sits one tile in).
  static uint16_t TilePixel(int32_t tx, int32_t ty) {
    return gScreen.GetPixel(ViewX(tx) + 48, ViewY(ty) + 48);
  }

  // Screen pixel of view (480, 165): the menu panel's ground beside its
  // first row (the panel is drawn at view (470, 130) in 0x088C).
  static uint16_t MenuPixel() { return gScreen.GetPixel(48 + 480, 48 + 165); }
  static constexpr uint16_t kPanel = 0x088C;

  // Move selection open: the range is laid over the tiles the hero can
  // reach and leaves the others as they were.
  void CheckRangeShown() {
    h->RunFrames(2);
    EXPECT_NE(TilePixel(3, 11), near);  // two tiles down: in reach
    EXPECT_EQ(TilePixel(3, 1), far);    // eight tiles up: out of reach
  }
  // After the destination: the walk to (7, 9), the menu open, its picture.
  void CheckWalkAndMenu() {
    EXPECT_EQ(gMoveSelect.GetState(), clMoveSelect::kWalking);
    h->RunUntil([] { return Current() == &gCommandMenu; }, 200);
    EXPECT_EQ(gScene.GetIcon(kHero)->GetX(), 7 * 48);
    EXPECT_EQ(gScene.GetIcon(kHero)->GetY(), 9 * 48);
    h->RunUntil([] { return gCommandMenu.GetOpeningFrame() == 3; }, 10);
    h->RunFrames(1);
    EXPECT_EQ(MenuPixel(), kPanel);
  }
  // Attack chosen: the aim glides onto the scout, the menu is gone.
  void CheckAim() {
    h->RunUntil([] { return Current() == &gTargetSelect; }, 10);
    h->RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
    EXPECT_EQ(gCursor.GetX(), 8 * 48);
    EXPECT_EQ(gCursor.GetY(), 9 * 48);
    h->RunFrames(1);
    EXPECT_NE(MenuPixel(), kPanel);
  }
  void CheckEnd() {
    h->RunUntil([] { return Current() == &gComputerTurn; }, 2000);
    EXPECT_EQ(gScene.GetIcon(kScout)->GetCharData()->GetData(attr::kHP), std::max(0, scoutHP - damage));
    // The hero was the only own unit: with his action done the turn passes
    // to the computer's sides (the allies' phase; done flags cleared for it).
    EXPECT_EQ(gScene.GetPhase(), 1);
    // His word as the move selection opens; the move, the menu and the aim;
    // his event again before the blow, after it and after the action (the
    // word was said: nothing more shows), around the sequencer and the combat.
    EXPECT_EQ(Named(Collapsed(h->ScreenJournal())),
              (std::vector<std::string>{"event", "message", "event", "move", "menu", "target", "event", "sequencer",
                                        "combat", "sequencer", "event", "sequencer", "event", "computer"}));
    EXPECT_EQ(GetLogLine(0), "");
  }

  std::unique_ptr<qt::Harness> h;
  int32_t damage = 0, scoutHP = 0;
  uint16_t near = 0, far = 0;  // the two probed tiles before the range shows
};

class BattleCommandPlaythrough : public ::testing::Test {
 protected:
  void TearDown() override {
    if (fixture) fixture->Finish();
  }
  FixtureMap& Fixture() {
    fixture = std::make_unique<FixtureMap>();
    fixture->Build();
    return *fixture;
  }
  SampleMap& Sample() {
    sample = std::make_unique<SampleMap>();
    sample->Build();
    return *sample;
  }
  std::unique_ptr<FixtureMap> fixture;
  std::unique_ptr<SampleMap> sample;
};

// One turn by keys only: Enter on the unit (the cursor starts on it), Right
// held until the cursor sets out for column destX, Enter, Enter on the first
// row (attack), Enter on the aim.
template <class World>
void PlayByKeys(World& f, qt::Harness& h, int32_t destX) {
  h.Press(13);
  ASSERT_EQ(f.Current(), &gMoveSelect);
  f.PassBeforeAction();
  h.RunUntil([] { return World::Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  f.CheckRangeShown();
  h.KeyDown(clKeyInput::kRight);
  h.RunUntil([destX] { return gCursor.GetX() > (destX - 1) * 48; }, 200);
  h.KeyUp(clKeyInput::kRight);
  h.RunUntil([] { return gCursor.GetX() % 48 == 0; }, 100);
  ASSERT_EQ(gCursor.GetX(), destX * 48);
  h.Press(13);
  f.CheckWalkAndMenu();
  h.Press(13);
  f.CheckAim();
  h.Press(13);
  EXPECT_EQ(f.Current(), &gActionRun);
  f.CheckEnd();
}

// The same turn by the mouse only: a click on the unit's tile, the pointer
// to the destination and a click there, a click on the menu's first row, a
// click on the target's tile.
template <class World>
void PlayByMouse(World& f, qt::Harness& h, std::pair<int32_t, int32_t> unit, std::pair<int32_t, int32_t> dest,
                 std::pair<int32_t, int32_t> target) {
  h.Click(f.ViewX(unit.first), f.ViewY(unit.second));
  ASSERT_EQ(f.Current(), &gMoveSelect);
  f.PassBeforeAction();
  h.RunUntil([] { return World::Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  f.CheckRangeShown();
  h.MouseMove(f.ViewX(dest.first), f.ViewY(dest.second));
  h.RunUntil([] { return !gScene.IsGliding(); }, 100);
  h.Click(f.ViewX(dest.first), f.ViewY(dest.second));
  f.CheckWalkAndMenu();
  h.Click(550, 160);  // row 0, attack
  f.CheckAim();
  h.Click(f.ViewX(target.first), f.ViewY(target.second));
  EXPECT_EQ(f.Current(), &gActionRun);
  f.CheckEnd();
}

TEST_F(BattleCommandPlaythrough, FixtureMapByKeys) {
  FixtureMap& f = Fixture();
  ASSERT_FALSE(HasFatalFailure());
  PlayByKeys(f, f.w.h, 3);
}

TEST_F(BattleCommandPlaythrough, FixtureMapByMouse) {
  FixtureMap& f = Fixture();
  ASSERT_FALSE(HasFatalFailure());
  PlayByMouse(f, f.w.h, {1, 1}, {3, 1}, {4, 1});
}

TEST_F(BattleCommandPlaythrough, SampleGameByKeys) {
  SampleMap& f = Sample();
  ASSERT_FALSE(HasFatalFailure());
  PlayByKeys(f, *f.h, 7);
}

TEST_F(BattleCommandPlaythrough, SampleGameByMouse) {
  SampleMap& f = Sample();
  ASSERT_FALSE(HasFatalFailure());
  PlayByMouse(f, *f.h, {3, 9}, {7, 9}, {8, 9});
}

}  // namespace
