// The defeat sequence: who gets the loot, the explosion frame by frame, the
// missing explosion bank, the phase-start call, more victims than the lists
// hold.
#include "commands/defeat_test_support.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/ani.h"
#include "engine/datafile.h"
#include "harness.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using aat::AfterActionWorld;

enum class Taker { kOwn, kAlly, kEnemy, kDeadOwn, kNone };

struct LootRow {
  const char* name;
  Taker taker;
  int32_t drop;
  // Expected: money gained, items listed and found in the taker's bag.
  int32_t money;
  std::vector<int32_t> items;
};

class LootTable : public AfterActionWorld, public ::testing::WithParamInterface<LootRow> {};

TEST_P(LootTable, HandsTheDropsToAStandingOwnReceiverOnly) {
  const LootRow& row = GetParam();
  fx::BattleUnit own = bt::Unit('a', 1), ally = bt::Unit('m', 2), foe = bt::Unit('e', 3), dead = bt::Unit('d', 1),
                 victim = bt::Unit('v', 3);
  dead.hp = 0;
  victim.hp = 0;
  Place({"a m e d v"}, {own, ally, foe, dead, victim});
  Icon(world['v'])->SetDropItem(row.drop);
  Icon(world['v'])->SetDropMoney(30);
  gScene.SetMoney(100);
  int32_t taker = -1;
  switch (row.taker) {
    case Taker::kOwn: taker = world['a']; break;
    case Taker::kAlly: taker = world['m']; break;
    case Taker::kEnemy: taker = world['e']; break;
    case Taker::kDeadOwn: taker = world['d']; break;
    case Taker::kNone: break;
  }
  gDefeat.Start(world['a'], taker, 0, &back);

  EXPECT_EQ(gScene.GetMoney(), 100 + row.money);
  EXPECT_EQ(gDefeat.GetMoney(), row.money);
  EXPECT_EQ(Listed(), row.items);
  if (taker >= 0) {
    EXPECT_EQ(Bag(taker), row.items);
  }
  EXPECT_EQ(gScene.GetBagCount(), 0);
  EXPECT_EQ(gDefeat.GetVictims(), (std::vector<int32_t>{world['d'], world['v']}));
  w.h.RunUntil([this] { return Current() == &back; }, 50);
  EXPECT_EQ(Current(), &back);
  EXPECT_FALSE(Present(world['v']));
  EXPECT_FALSE(Present(world['d']));
  EXPECT_TRUE(Present(world['e']));
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, LootTable,
    ::testing::Values(LootRow{"OwnTakesItem", Taker::kOwn, fx::kSalve, 30, {fx::kSalve}},
                      LootRow{"OwnItemZeroNeverDrops", Taker::kOwn, 0, 30, {}},
                      LootRow{"OwnNoItem", Taker::kOwn, -1, 30, {}},
                      LootRow{"AllyGetsNothing", Taker::kAlly, fx::kSalve, 0, {}},
                      LootRow{"EnemyGetsNothing", Taker::kEnemy, fx::kSalve, 0, {}},
                      LootRow{"DeadInTheSameActionGetsNothing", Taker::kDeadOwn, fx::kSalve, 0, {}},
                      LootRow{"NoReceiver", Taker::kNone, fx::kSalve, 0, {}}),
    [](const ::testing::TestParamInfo<LootRow>& info) { return std::string(info.param.name); });

using DefeatTest = AfterActionWorld;

TEST_F(DefeatTest, TwoKillsOfOneAreaAttackAreSummed) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3), c = bt::Unit('c', 3), e = bt::Unit('e', 3);
  b.hp = 0;
  c.hp = 0;
  e.hp = 5;
  Place({"a b c e"}, {a, b, c, e});
  Icon(1)->SetDropItem(fx::kSalve);
  Icon(1)->SetDropMoney(30);
  Icon(2)->SetDropItem(fx::kFireCharm);
  Icon(2)->SetDropMoney(45);
  Icon(3)->SetDropItem(fx::kBowItem);
  Icon(3)->SetDropMoney(99);
  gDefeat.Start(0, 0, 0, &back);
  EXPECT_EQ(gScene.GetMoney(), 75);
  EXPECT_EQ(gDefeat.GetMoney(), 75);
  EXPECT_EQ(Listed(), (std::vector<int32_t>{fx::kSalve, fx::kFireCharm}));
  EXPECT_EQ(Bag(0), (std::vector<int32_t>{fx::kSalve, fx::kFireCharm}));
  EXPECT_EQ(gDefeat.GetItem(2), 0);
  EXPECT_EQ(gDefeat.GetItem(-1), 0);
  EXPECT_EQ(gDefeat.GetItem(100), 0);
  w.h.RunUntil([] { return Current() != &gDefeat; }, 50);
  EXPECT_FALSE(Present(1));
  EXPECT_FALSE(Present(2));
  EXPECT_TRUE(Present(3));
}

// Started inside frame F with a 3-frame bank of delay 1: the victims leave in
// F + 1, frames 0, 1, 2 show in F + 1 .. F + 3 (the sound once, with the first
// victim), and the level-up runs in the Update of F + 4.
TEST_F(DefeatTest, ExplosionTimeline) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3), c = bt::Unit('c', 3);
  b.hp = 0;
  c.hp = -4;
  Place({"a 0 b 0 c"}, {a, b, c});
  Icon(1)->SetDir(2);
  cmt::Sounds().clear();
  StartInFrame([this] { gDefeat.Start(0, 0, 10, &back); });  // frame F
  EXPECT_EQ(Current(), &gDefeat);
  EXPECT_TRUE(Present(1));
  EXPECT_TRUE(Present(2));
  for (int32_t k = 0; k < 3; ++k) {  // F + 1 .. F + 3
    w.h.RunFrames(1);
    EXPECT_EQ(Current(), &gDefeat) << k;
    EXPECT_FALSE(Present(1));
    EXPECT_FALSE(Present(2));
    EXPECT_EQ(TilePixel(1), fx::BoomColour(k)) << k;
    EXPECT_EQ(TilePixel(2), fx::BoomColour(k)) << k;
  }
  EXPECT_EQ(Icon(1)->GetDir(), 0);
  EXPECT_EQ(Count(cmt::Sounds(), aat::kBoomSound), 1);
  EXPECT_EQ(Attr(0, attr::kExp), 0);
  w.h.RunFrames(1);  // F + 4
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Attr(0, attr::kExp), 10);
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 1);
  EXPECT_EQ(gDamageNumbers.GetSlot(0).value, 10);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(DefeatTest, MissingExplosionIsLoggedAndEndsAtTheFirstStep) {
  w.Drop("Data", "Boom.sf2");
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  b.hp = 0;
  Place({"a b"}, {a, b});
  StartInFrame([this] { gDefeat.Start(0, 0, 10, &back); });
  EXPECT_EQ(GetLogLine(0), "找不到扁扁人爆炸檔: 'data\\Boom.sf2'");
  w.h.RunFrames(1);
  EXPECT_FALSE(Present(1));
  EXPECT_EQ(Current(), &gDefeat);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Attr(0, attr::kExp), 10);
}

// At the start of a side's phase: the explosion, then straight back.
TEST_F(DefeatTest, PhaseStartRemovesWithoutAPanel) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  b.hp = 0;
  Place({"a b"}, {a, b});
  w.h.ClearScreenJournal();
  StartInFrame([this] { gDefeat.Start(-1, -1, 0, &back); });
  w.h.RunFrames(1);
  EXPECT_EQ(TilePixel(1), fx::BoomColour(0));
  w.h.RunUntil([this] { return Current() == &back; }, 50);
  EXPECT_EQ(Current(), &back);
  EXPECT_FALSE(Present(1));
  for (const clProcess* p : w.h.ScreenJournal()) EXPECT_NE(p, &gLevelUp);
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 0);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(DefeatTest, WithoutVictims) {
  Place({"a b"}, {bt::Unit('a', 1), bt::Unit('b', 3)});
  gEngine.SetProcess(&gScene);
  // No receiver: the caller stays current.
  gDefeat.Start(-1, -1, 0, &back);
  EXPECT_EQ(Current(), &gScene);
  // A receiver: its experience at once.
  gDefeat.Start(0, 0, 20, &back);
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Attr(0, attr::kExp), 20);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
}

// More victims than the lists hold: every one leaves and explodes; items past
// the hundredth are given but not listed.
TEST_F(DefeatTest, MoreThanAHundredVictims) {
  Place({"a 0"}, {bt::Unit('a', 1)});
  constexpr int32_t kVictims = 105;
  for (int32_t k = 0; k < kVictims; ++k) {
    clIcon* v = w.Unit(1, 0, 3, 0, 0);
    v->SetDropItem(fx::kSalve);
    v->SetDropMoney(2);
  }
  gDefeat.Start(0, 0, 0, &back);
  EXPECT_EQ(gDefeat.GetItemCount(), 100);
  EXPECT_EQ(Icon(0)->GetItemCount(), 12);
  EXPECT_EQ(gScene.GetBagCount(), kVictims - 12);
  EXPECT_EQ(gDefeat.GetMoney(), 2 * kVictims);
  EXPECT_EQ(static_cast<int32_t>(gDefeat.GetVictims().size()), kVictims);
  w.h.RunUntil([this] { return Current() == &back; }, 50);
  for (int32_t k = 1; k <= kVictims; ++k) EXPECT_FALSE(Present(k)) << k;
}

// A drop the receiver cannot take (its bag and the shared bag full) is not
// listed as received; the money still is.
TEST_F(DefeatTest, RefusedDropIsNotListed) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  a.items = std::vector<int16_t>(12, fx::kBowItem);
  b.hp = 0;
  Place({"a b"}, {a, b});
  for (int32_t k = 0; k < 128; ++k) gScene.AddBagItem(fx::kBowItem);
  ASSERT_EQ(gScene.GetBagCount(), 128);
  Icon(1)->SetDropItem(fx::kSalve);
  Icon(1)->SetDropMoney(7);
  gDefeat.Start(0, 0, 0, &back);
  EXPECT_EQ(gDefeat.GetItemCount(), 0);
  EXPECT_EQ(gDefeat.GetMoney(), 7);
  EXPECT_EQ(Icon(0)->FindItem(fx::kSalve), -1);
}

}  // namespace

namespace {

// The sample game's explosion: eight frames in group 0 and one sound, played
// on the first frame.
TEST(DefeatSample, TheSampleGameHasItsExplosion) {
  const std::string game = QIR_GAME_DIR;
  ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
  qt::Harness h(qt::HarnessOptions{.writeData = false}, game);
  ASSERT_TRUE(h.Start());
  std::optional<Bytes> file = LoadDataFile("Data", "Boom.sf2");
  ASSERT_TRUE(file.has_value());
  clAni boom;
  ASSERT_TRUE(boom.Attach(std::make_shared<const Bytes>(std::move(*file)), false));
  EXPECT_EQ(boom.GetGroupSize(0), 8);
  EXPECT_EQ(boom.GetSoundCount(), 1);
  EXPECT_EQ(h.Log()[0], "");
}

}  // namespace
