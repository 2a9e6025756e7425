// The computer-turn driver: the queues each mind makes, the phases frame by
// frame, status effects over time, chests and exits, triggers, keys.
#include "commands/computer_test_support.h"
#include "engine/music.h"

#include "battle/damage_numbers.h"

namespace {

using cpt::ComputerWorld;
using cpt::QueueOf;

class ComputerTurn : public ComputerWorld {};

struct QueueCase {
  const char* name;
  std::vector<std::string> rows;
  uint8_t mode;
  std::array<int32_t, 4> params;
  bool chest;  // an unopened chest on (3, 0)
  std::vector<int32_t> queue;
  std::string log;
};

// 'a' is the enemy that decides, 'b' an own unit; movement 3 each.
TEST_F(ComputerTurn, QueuesByMode) {
  const std::vector<int32_t> nothing{11, 10, 12, 1};
  const std::vector<int32_t> toPoint{2, 11, 3, 10, 12, 1};
  const std::vector<QueueCase> cases = {
      {"mode 0", {"a 0 0 0 0 0 b"}, 0, {-1, -1, -1, -1}, false, nothing, ""},
      {"mode 7", {"a 0 0 0 0 0 b"}, 7, {-1, -1, -1, -1}, false, nothing, ""},
      {"mode 1 out of reach stays", {"a 0 0 0 0 0 b"}, 1, {-1, -1, -1, -1}, false, nothing, ""},
      {"mode 2 out of reach approaches", {"a 0 0 0 0 0 b"}, 2, {-1, -1, -1, -1}, false, {11, 2, 3, 10, 12, 1}, ""},
      {"mode 2 in reach attacks", {"a 0 0 b"}, 2, {-1, -1, -1, -1}, false, {2, 11, 3, 4, 13, 8, 14, 9, 10, 12, 1}, ""},
      {"mode 3 follows", {"a 0 0 0 0 0 b"}, 3, {-5, 9, 1, 0}, false, toPoint, ""},
      {"mode 3 nobody to follow", {"a 0 0 0 0 0 b"}, 3, {-5, 9, -1, 7}, false, nothing, ""},
      {"mode 5 to a tile", {"a 0 0 0 0 0 b"}, 5, {3, 0, -1, -1}, false, toPoint, ""},
      {"mode 5 already there", {"a 0 0 0 0 0 b"}, 5, {0, 0, -1, -1}, false, nothing, ""},
      {"mode 6 to its exit", {"a 0 0 0 0 0 b"}, 6, {3, 0, -1, -1}, false, {2, 11, 3, 7, 10, 12, 1}, ""},
      {"mode 6 on its exit", {"a 0 0 0 0 0 b"}, 6, {0, 0, -1, -1}, false, {7, 10, 12, 1}, ""},
      {"mode 4 to its chest", {"a 0 0 0 0 0 b"}, 4, {3, 0, 6, 0}, true, {2, 11, 3, 6, 10, 12, 1}, ""},
      {"mode 4 without a chest", {"a 0 0 0 0 0 b"}, 4, {3, 0, 6, 0}, false, nothing, "目的點無寶箱: 3 0"},
      {"mode 5 column outside", {"0 0 a 0 0 0 b"}, 5, {99, 0, -1, -1}, false, toPoint, "移動的水平目標出超出戰場範圍: 99(改為0)"},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1);
    a.items = {fx::kSwordItem};
    a.weaponSlot = 0;
    a.strength = 40;
    a.agility = 400;  // hit 100
    a.attrs[attr::kBaseMove] = 3;
    Place(c.rows, {a, b});
    NoUnitEvents();
    if (c.chest) AddChest(3, 0, 2, 0, fx::kSalve, 0);
    Mind(0, c.mode, c.params);
    gComputerTurn.SetSide(0);
    ClearLog();
    ASSERT_TRUE(gComputerTurn.NextUnit());
    EXPECT_EQ(gComputerTurn.GetUnit(), 0);
    EXPECT_EQ(QueueOf(gComputerTurn), c.queue);
    EXPECT_EQ(GetLogLine(0), c.log);
    EXPECT_EQ(gSceEve.GetAttacker(), 0);
  }
}

TEST_F(ComputerTurn, OutOfRangeRowBecomesZeroSilently) {
  fx::BattleUnit a = bt::Unit('a', 3);
  a.attrs[attr::kBaseMove] = 3;
  Place({"0 0 0", "0 0 0", "0 0 a"}, {a});
  NoUnitEvents();
  Mind(0, 5, {1, 40, -1, -1});
  gComputerTurn.SetSide(0);
  ASSERT_TRUE(gComputerTurn.NextUnit());
  EXPECT_EQ(gComputerTurn.WorkRange().targetX, 1);
  EXPECT_EQ(gComputerTurn.WorkRange().targetY, 0);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(ComputerTurn, QueueBoundsLogAndReadAsNextUnit) {
  for (int32_t i = 0; i < 21; ++i) gComputerTurn.PushState(static_cast<uint8_t>(i % 14 + 1));
  EXPECT_EQ(gComputerTurn.GetQueueLength(), 20);
  EXPECT_EQ(bt::LogLines(), std::vector<std::string>{"欲儲存電腦行動用的狀態旗標超出堆疊範圍"});
  ClearLog();
  gComputerTurn.ClearQueue();
  gComputerTurn.PushState(12);
  EXPECT_EQ(gComputerTurn.PopState(), 12);
  EXPECT_EQ(gComputerTurn.PopState(), 1);
  EXPECT_EQ(gComputerTurn.GetQueuePos(), 2);
  EXPECT_EQ(bt::LogLines(), std::vector<std::string>{"欲讀取電腦行動用的狀態旗標超出堆疊範圍"});
}

// With nobody able to act, no event and no banner, the driver walks its
// states one a frame and hands back after its 14th Update.
TEST_F(ComputerTurn, WholeCycleFrameByFrame) {
  fx::BattleUnit b = bt::Unit('b', 1), e = bt::Unit('e', 3), f = bt::Unit('f', 2);
  e.attrs[attr::kCounter71] = 3;  // asleep: cannot act
  f.present = false;
  Place({"b 0 e f"}, {b, e, f});
  NoUnitEvents();
  gScene.SetPhase(1);
  gScene.SetEventCounter(1);
  gComputerTurn.Start();
  EXPECT_EQ(Current(), &gComputerTurn);
  std::vector<int32_t> states;
  for (int32_t frame = 0; frame < 14; ++frame) {
    ASSERT_EQ(Current(), &gComputerTurn) << frame;
    w.h.RunFrames(1);
    states.push_back(gComputerTurn.GetState());
  }
  EXPECT_EQ(states, (std::vector<int32_t>{23, 16, 100, 5, 21, 22, 25, 15, 100, 18, 19, 24, 17, 17}));
  EXPECT_EQ(Current(), &gScene);
  EXPECT_EQ(gScene.GetPhase(), 3);
  EXPECT_EQ(gPhaseBanner.GetStartCount(), 2);
  EXPECT_EQ(gComputerTurn.GetSide(), 0);
  EXPECT_EQ(GetLogLine(0), "");
}

// The music over a whole cycle: the own music stops as the allies end, the
// enemies' music plays for their phase, stops as they end, and the own music
// comes back with the hand-back.
TEST_F(ComputerTurn, MusicThroughThePhases) {
  fx::BattleUnit b = bt::Unit('b', 1), e = bt::Unit('e', 3), f = bt::Unit('f', 2);
  e.attrs[attr::kCounter71] = 3;
  f.present = false;
  Place({"b 0 e f"}, {b, e, f});
  NoUnitEvents();
  const int32_t map = gScene.GetMapNumber();
  const int32_t own = gMusicData.GetMusic(map), enemy = gMusicData.GetEnemyMusic(map);
  ASSERT_GT(own, 0);
  ASSERT_GT(enemy, 0);
  ASSERT_NE(own, enemy);
  PlayMusic(own);
  ASSERT_EQ(GetMusicTrack(), own);
  gScene.SetPhase(1);
  gScene.SetEventCounter(1);
  gComputerTurn.Start();
  std::vector<int32_t> tracks = {GetMusicTrack()};
  for (int32_t frame = 0; frame < 40 && Current() != &gScene; ++frame) {
    w.h.RunFrames(1);
    if (tracks.back() != GetMusicTrack()) tracks.push_back(GetMusicTrack());
  }
  EXPECT_EQ(Current(), &gScene);
  EXPECT_EQ(tracks, (std::vector<int32_t>{own, -1, enemy, -1, own}));
}

// A lone ally that plans nothing: 11, 10, 12, 1; the frame in which code 1
// finds no successor also acts on state 5.
TEST_F(ComputerTurn, LoneUnitAndTheEndOfTheAllies) {
  fx::BattleUnit b = bt::Unit('b', 1), e = bt::Unit('e', 3), f = bt::Unit('f', 2);
  e.attrs[attr::kCounter71] = 3;
  Place({"b 0 e f"}, {b, e, f});
  NoUnitEvents();
  Mind(2, 0);
  gScene.SetPhase(1);
  gScene.SetEventCounter(1);
  gComputerTurn.Start();
  w.h.RunFrames(4);  // 20, 23, 16, then 100 takes the ally
  EXPECT_EQ(gComputerTurn.GetState(), 0);
  EXPECT_EQ(gComputerTurn.GetUnit(), 2);
  EXPECT_EQ(QueueOf(gComputerTurn), (std::vector<int32_t>{11, 10, 12, 1}));
  w.h.RunFrames(1);  // 11 and 10
  EXPECT_EQ(gComputerTurn.GetQueuePos(), 2);
  EXPECT_EQ(Icon(2)->IsEnd(), 1);
  EXPECT_EQ(gComputerTurn.GetState(), 0);
  w.h.RunFrames(1);  // 12, 1: nobody left, and state 5 in the same frame
  EXPECT_EQ(gComputerTurn.GetState(), 21);
  EXPECT_EQ(gScene.GetPhase(), 2);
  EXPECT_EQ(Icon(2)->IsEnd(), 0);  // the done flags cleared for the next phase
  EXPECT_EQ(gPhaseBanner.GetStartCount(), 1);
  EXPECT_EQ(GetLogLine(0), "");
}

// Keys pressed while the computer plays go nowhere.
TEST_F(ComputerTurn, KeysInThePhaseAreDropped) {
  fx::BattleUnit b = bt::Unit('b', 1), e = bt::Unit('e', 3);
  Place({"b 0 0 0 0 0 e"}, {b, e});
  NoUnitEvents();
  Mind(1, 2);
  gScene.SetPhase(1);
  gScene.SetEventCounter(1);
  gComputerTurn.Start();
  w.h.RunFrames(6);
  for (int32_t k : {13, 27, 32}) {
    w.h.Press(k);
    w.h.RunFrames(1);
  }
  w.h.RunUntil([] { return Current() == &gScene; }, 400);
  EXPECT_EQ(Current(), &gScene);
  EXPECT_EQ(gKeyInput.GetKey(), clKeyInput::kNone);
  w.h.RunFrames(2);
  EXPECT_EQ(Current(), &gScene);  // no Enter reached the scene: no move selection
  EXPECT_EQ(GetLogLine(0), "");
}

// Status effects over time on a unit with maximum HP 45 and MP 30.
TEST_F(ComputerTurn, TickStatus) {
  struct Row {
    int32_t counter;  // the status's counter attribute
    int32_t hp, mp, number;
  };
  const std::vector<Row> rows = {
      {attr::kCounter69, 40 - 4, 10, -4}, {attr::kCounter72, 40 - 2, 10, -2}, {attr::kCounter73, 40 - 2, 10, -2},
      {attr::kCounter77, 40 + 4, 10, 4},  {attr::kCounter78, 40, 10 + 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.counter);
    Fresh();
    fx::BattleUnit a = bt::Unit('a', 3), other = bt::Unit('o', 1);
    a.hp = 40;
    a.maxHP = 45;
    a.mp = 10;
    a.maxMP = 30;
    a.attrs[row.counter] = 2;
    other.attrs[row.counter] = 2;  // another camp: untouched
    Place({"a 0 o"}, {a, other});
    NoUnitEvents();
    ASSERT_EQ(Icon(0)->GetCharData()->GetData(attr::kMaxHP), 45);
    ASSERT_EQ(Icon(0)->GetCharData()->GetData(attr::kMaxMP), 30);
    gScene.SetPhase(2);  // the enemies' phase
    gComputerTurn.TickStatus();
    EXPECT_EQ(HP(0), row.hp);
    EXPECT_EQ(Icon(0)->GetCharData()->GetData(attr::kMP), row.mp);
    EXPECT_EQ(gDamageNumbers.GetSlot(0).value, row.number);
    EXPECT_EQ(gDamageNumbers.GetActiveCount(), 1);
    EXPECT_EQ(Icon(0)->GetCharData()->GetData(row.counter), 1);
    EXPECT_EQ(Icon(1)->GetCharData()->GetData(row.counter), 2);
    EXPECT_EQ(HP(1), 100);
  }
}

// Counters 21-33 and 36-38 step toward 0 by one; 34 and 35 stay.
TEST_F(ComputerTurn, TickStatusCounters) {
  fx::BattleUnit a = bt::Unit('a', 2);
  for (int32_t n = 21; n <= 38; ++n) a.attrs[n] = n % 2 == 0 ? 2 : -2;
  a.attrs[attr::kCounter69] = 0;
  a.attrs[attr::kCounter72] = 0;
  a.attrs[attr::kCounter73] = 0;
  a.attrs[attr::kCounter77] = 0;
  a.attrs[attr::kCounter78] = 0;
  Place({"a"}, {a});
  NoUnitEvents();
  gScene.SetPhase(4);  // allies
  gComputerTurn.TickStatus();
  for (int32_t n = 21; n <= 38; ++n) {
    SCOPED_TRACE(n);
    int32_t start = n % 2 == 0 ? 2 : -2;
    if (n == 26 || n == 29 || n == 30 || n == 37 || n == 38) start = 0;
    const int32_t expected = n == 34 || n == 35 ? start : start > 0 ? start - 1 : start < 0 ? start + 1 : 0;
    EXPECT_EQ(Icon(0)->GetCharData()->GetData(n), expected);
  }
}

// Poison and weakness bring a unit to 0 HP: one death trigger, after both.
TEST_F(ComputerTurn, TickStatusDeathTriggerOnce) {
  fx::BattleUnit a = bt::Unit('a', 3);
  a.hp = 5;
  a.maxHP = 45;
  a.attrs[attr::kCounter69] = 2;
  a.attrs[attr::kCounter72] = 2;
  Place({"a"}, {a});
  gScene.SetPhase(2);
  gEngine.SetProcess(&gComputerTurn);
  gComputerTurn.TickStatus();
  EXPECT_EQ(HP(0), 0);
  EXPECT_EQ(cmt::Queue(), (std::vector<cmt::Queued>{{1, trigger::kDeath, 0, -1}}));
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 2);
}

// A thief on its chest takes the content as its drop, turns to leaving by
// (p2, p3), and on its exit vanishes without a death.
TEST_F(ComputerTurn, ChestAndExit) {
  fx::BattleUnit t = bt::Unit('t', 3), b = bt::Unit('b', 1), z = bt::Unit('z', 3);
  t.attrs[attr::kBaseMove] = 3;
  b.acted = true;
  z.attrs[attr::kCounter71] = 50;  // asleep: an enemy stays on the map
  Place({"t 0 0 0 0 0 0 b", "0 0 0 0 0 0 0 z"}, {t, b, z});
  NoUnitEvents();
  Icon(0)->SetDropItem(fx::kSwordItem);
  clChest* chest = AddChest(2, 0, 2, 0, fx::kSalve, 0);
  Mind(0, 4, {2, 0, 4, 0});
  gScene.SetPhase(1);
  gScene.SetEventCounter(1);
  gComputerTurn.Start();
  w.h.RunUntil([] { return Current() == &gScene; }, 400);
  EXPECT_EQ(TileX(0), 2);
  EXPECT_TRUE(chest->IsOpened());
  EXPECT_EQ(Icon(0)->GetDropItem(), fx::kSalve);
  EXPECT_EQ(Icon(0)->GetItem(Icon(0)->GetItemCount() - 1), fx::kSalve);
  EXPECT_EQ(Icon(0)->GetAIMode(), 6);
  EXPECT_EQ(Icon(0)->GetAIParam(0), 4);
  EXPECT_EQ(Icon(0)->GetAIParam(1), 0);
  // Next turn: the own side acts, the thief walks to (4, 0) and leaves.
  gScene.SetIconEnd(1, 1);
  w.h.RunUntil([] { return Current() == &gComputerTurn; }, 10);
  w.h.RunUntil([] { return Current() == &gScene; }, 400);
  EXPECT_EQ(TileX(0), 4);
  EXPECT_EQ(Icon(0)->GetCharData()->GetData(attr::kPresent), 0);
  EXPECT_EQ(HP(0), 100);  // gone, not dead
  EXPECT_EQ(GetLogLine(0), "");
}

// Before and after triggers of an attack with a counterattack: the actor's,
// then each target's; the partner is the first target.
TEST_F(ComputerTurn, TriggersOfAnAttack) {
  fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1);
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  a.strength = 400;
  a.agility = 400;
  b.items = {fx::kSwordItem};
  b.weaponSlot = 0;
  b.hp = 10;
  Place({"a b"}, {a, b});
  Mind(0, 1);
  gScene.SetPhase(2);
  gComputerTurn.SetSide(0);
  gEngine.SetProcess(&gComputerTurn);
  ASSERT_TRUE(gComputerTurn.NextUnit());
  ASSERT_EQ(gComputerTurn.GetRequest().kind, ActionRequestRecord::kAttack);
  ASSERT_EQ(gComputerTurn.GetRecord().counterattack, 1);
  gComputerTurn.ClearQueue();
  gComputerTurn.PushState(13);
  gComputerTurn.PushState(14);
  gComputerTurn.RunQueue();
  EXPECT_EQ(Current(), &gSceEve);
  EXPECT_EQ(gSceEve.GetAttackedCount(), 1);
  EXPECT_EQ(gSceEve.GetAttacked(0), 1);
  gEngine.SetProcess(&gComputerTurn);
  Icon(1)->GetCharData()->SetData(attr::kHP, 0);
  gComputerTurn.RunQueue();
  EXPECT_EQ(cmt::Queue(), (std::vector<cmt::Queued>{{1, trigger::kBeforeAttack, 0, 1},
                                                    {2, trigger::kBeforeAttacked, 1, 1},
                                                    {1, trigger::kAfterAttack, 0, 1},
                                                    {2, trigger::kAfterAttacked, 1, 1},
                                                    {2, trigger::kDeath, 1, 1}}));
}

// A heal on the own side raises the healing kinds.
TEST_F(ComputerTurn, TriggersOfAHeal) {
  fx::BattleUnit a = bt::Unit('a', 3), c = bt::Unit('c', 3), b = bt::Unit('b', 1);
  a.skills = {fx::kHealSkill};
  a.magic = 20;
  c.hp = 10;
  Place({"a c 0 0 0 0 0 0 b"}, {a, c, b});
  Mind(0, 1);
  gScene.SetPhase(2);
  gComputerTurn.SetSide(0);
  gEngine.SetProcess(&gComputerTurn);
  ASSERT_TRUE(gComputerTurn.NextUnit());
  ASSERT_EQ(gComputerTurn.GetRequest().kind, ActionRequestRecord::kSkill);
  gComputerTurn.ClearQueue();
  gComputerTurn.PushState(13);
  gComputerTurn.PushState(14);
  gComputerTurn.RunQueue();
  gEngine.SetProcess(&gComputerTurn);
  gComputerTurn.RunQueue();
  ASSERT_GE(cmt::Queue().size(), 4u);
  EXPECT_EQ(cmt::Queue()[0].kind, trigger::kBeforeHeal);
  EXPECT_EQ(cmt::Queue()[1].kind, trigger::kBeforeHealed);
  EXPECT_EQ(cmt::Queue()[1].actor, 1);
  EXPECT_EQ(cmt::Queue()[2].kind, trigger::kAfterHeal);
  EXPECT_EQ(cmt::Queue()[3].kind, trigger::kAfterHealed);
}

// A unit that plans nothing names no partner in its after-action trigger,
// whatever the unit before it did.
TEST_F(ComputerTurn, NoPartnerAfterDoingNothing) {
  fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1), c = bt::Unit('c', 3);
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  a.strength = 400;
  a.agility = 400;
  b.items = {fx::kSwordItem};
  b.weaponSlot = 0;
  Place({"a b 0 0 0 0 c"}, {a, b, c});
  Mind(0, 1);
  Mind(2, 0);
  gComputerTurn.SetSide(0);
  ASSERT_TRUE(gComputerTurn.NextUnit());
  ASSERT_EQ(gComputerTurn.GetRecord().counterattack, 1);
  gScene.SetIconEnd(0, 1);
  ASSERT_TRUE(gComputerTurn.NextUnit());
  EXPECT_EQ(gComputerTurn.GetUnit(), 2);
  gEngine.SetProcess(&gComputerTurn);
  gComputerTurn.ClearQueue();
  gComputerTurn.PushState(12);
  gComputerTurn.RunQueue();
  ASSERT_FALSE(cmt::Queue().empty());
  EXPECT_EQ(cmt::Queue()[0], (cmt::Queued{3, trigger::kAfterAction, 2, -1}));
}

}  // namespace
