/*
 * Drives the engine's effect pool one frame at a time and checks how long its sprites live, how
 * they fade and where they draw. A test fills a SpriteRecord, hands it to Add and then steps with
 * Frame, which clears the draw list, updates the pool, lets it register its sprites and returns
 * the number registered. Pool and draw list are globals shared by the tests, so the fixture resets
 * both before and after each one. The first argument of Add picks the kind: 0 for timed effects, 1
 * for fades.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "fixtures/sf2_builder.h"

namespace {

// 8 x 8 tiles; frame k shows a solid tile of colour k + 1.
std::shared_ptr<const Bytes> ColourFrames(int n) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 8;
  // Colours start at 1 so that a drawn pixel can be told from the empty background, which reads 0.
  for (int k = 0; k < n; ++k) {
    b.AddSolidTile(static_cast<uint16_t>(k + 1));
    b.AddSprite(1, 1, {static_cast<uint16_t>(k)});
    b.AddSpriteFrame(k);
  }
  return std::make_shared<const Bytes>(fx::BuildSf2(b));
}

class EffectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildMixTables());
    screen.Create(200, 200, 2);
    gEffectPool.Reset();
    gEngine.ClearDraw();
  }
  void TearDown() override {
    gEffectPool.Reset();
    gEngine.ClearDraw();
  }
  // The record points at the fixture's own screen and shares its image, so the pool has to be
  // emptied before the fixture goes; TearDown does that.
  SpriteRecord Record(int lifetime) {
    SpriteRecord r;
    r.dst = &screen;
    r.image = image;
    r.lifetime = lifetime;
    return r;
  }
  // One frame of a pool user: registrations start empty, the pool updates
  // and enters the draw list. Returns how many pool sprites were entered.
  int Frame(bool update = true) {
    gEngine.ClearDraw();
    if (update) gEffectPool.Update();
    gEffectPool.EnterDrawList();
    return gEngine.GetDrawCount();
  }
  clImage screen;
  std::shared_ptr<const Bytes> image = ColourFrames(4);
};

// The frame of the Add has no update, hence the extra draw: lifetime 3 draws once on adding and
// after updates 1 to 3, then update 4 frees the entry. Negative values other than -1 behave like
// 0.
TEST_F(EffectPoolTest, TimedEffectIsDrawnLifetimePlusOneFrames) {
  const struct {
    int lifetime, draws;
  } cases[] = {{0, 1}, {1, 2}, {3, 4}, {-2, 1}, {-100, 1}};
  for (const auto& c : cases) {
    gEffectPool.Reset();
    ASSERT_TRUE(gEffectPool.Add(0, Record(c.lifetime)));
    int draws = Frame(false);  // the frame it was added in
    for (int i = 0; i < 10; ++i) draws += Frame();
    EXPECT_EQ(draws, c.draws) << "lifetime " << c.lifetime;
    EXPECT_EQ(gEffectPool.GetUsedCount(), 0) << "lifetime " << c.lifetime;
  }
}

TEST_F(EffectPoolTest, LifetimeMinusOneStaysUntilThePoolIsReleased) {
  ASSERT_TRUE(gEffectPool.Add(0, Record(-1)));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Frame(), 1) << i;
  gEffectPool.Release();
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(gEffectPool.GetUsedCount(), 0);
}

TEST_F(EffectPoolTest, FadeOfFourteenFramesRaisesTheDestinationWeight) {
  SpriteRecord r = Record(14);
  r.mode = 1;
  r.params[0] = reinterpret_cast<intptr_t>(gAlphaTable);
  ASSERT_TRUE(gEffectPool.Add(1, r));
  clSprite* sp = gEffectPool.GetSprite(0);
  // Add already sets the weight of the first step, before any update: 1600 - 106 = 1494, 1494 /
  // 100 = 14, 16 - 14 = 2.
  EXPECT_EQ(sp->GetParams()[1], 2);
  EXPECT_EQ(Frame(false), 0);  // not shown before its first update
  // Counter 1600 - 106 k after update k; weight 16 - counter / 100.
  const int weights[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int k = 0; k < 14; ++k) {
    EXPECT_EQ(Frame(), 1) << k;
    EXPECT_EQ(sp->GetParams()[1], weights[k]) << k;
  }
  EXPECT_EQ(Frame(), 0);  // update 15: the counter (10) fell below 100
  EXPECT_FALSE(gEffectPool.IsInUse(0));
}

// The expected numbers fit a step of 1600 / (length + 1). Length 2 steps by 533: 1067 gives weight
// 6, 534 is still shown, and 1 is below 100, so two frames appear. Lengths 0 and -3 act as 1, and
// 20 acts as 14.
TEST_F(EffectPoolTest, FadeLengthIsClampedToOneToFourteen) {
  const struct {
    int length;
    int firstWeight;
    int shownFrames;
  } cases[] = {{0, 8, 1}, {1, 8, 1}, {2, 6, 2}, {20, 2, 14}, {-3, 8, 1}};
  for (const auto& c : cases) {
    gEffectPool.Reset();
    SpriteRecord r = Record(c.length);
    r.mode = 1;
    ASSERT_TRUE(gEffectPool.Add(1, r));
    EXPECT_EQ(gEffectPool.GetSprite(0)->GetParams()[1], c.firstWeight) << c.length;
    int shown = 0;
    for (int i = 0; i < 20; ++i) shown += Frame();
    EXPECT_EQ(shown, c.shownFrames) << c.length;
  }
}

TEST_F(EffectPoolTest, FadeShowsTheStartFrameAndPoolSpritesNeverAdvance) {
  SpriteRecord r = Record(5);
  r.startFrame = 2;
  r.frameStep = 1;
  r.loop = 1;
  ASSERT_TRUE(gEffectPool.Add(1, r));
  // Three frames stay within the fade's length of 5, so the entry is still in use when its
  // animation is read.
  for (int i = 0; i < 3; ++i) {
    Frame();
    gEffectPool.PostUpdate();
  }
  EXPECT_EQ(gEffectPool.GetSprite(0)->GetAni().GetFrame(), 2);
  EXPECT_EQ(gEffectPool.GetSprite(0)->GetAni().GetTick(), 0);
}

TEST_F(EffectPoolTest, ThirtyThirdAddIsRefused) {
  // Lifetime -1 keeps the entries from expiring, so the refusal comes from the full pool of 32.
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(gEffectPool.Add(0, Record(-1))) << i;
  EXPECT_FALSE(gEffectPool.Add(0, Record(-1)));
  EXPECT_EQ(gEffectPool.GetUsedCount(), 32);
  EXPECT_EQ(Frame(), 32);
}

TEST_F(EffectPoolTest, FreedEntriesAreTakenAgainFirstFree) {
  ASSERT_TRUE(gEffectPool.Add(0, Record(0)));
  ASSERT_TRUE(gEffectPool.Add(0, Record(-1)));
  Frame();  // entry 0 goes
  EXPECT_FALSE(gEffectPool.IsInUse(0));
  EXPECT_TRUE(gEffectPool.IsInUse(1));
  SpriteRecord r = Record(-1);
  // The odd x marks the new record, which shows that it landed in entry 0 and not behind entry 1.
  r.x = 77;
  ASSERT_TRUE(gEffectPool.Add(0, r));
  EXPECT_EQ(gEffectPool.GetSprite(0)->GetX(), 77);
}

// A failed Add still uses up an entry. Lifetime 0 would normally free it at the first update, but
// here updates leave it taken, so the next good Add lands in entry 1.
TEST_F(EffectPoolTest, AnEntryWhoseSpriteFailsStaysTakenUntilRelease) {
  SpriteRecord bad = Record(0);
  bad.image = std::make_shared<const Bytes>(Bytes{'N', 'O', 'T'});
  EXPECT_FALSE(gEffectPool.Add(0, bad));
  EXPECT_EQ(gEffectPool.GetUsedCount(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(gEffectPool.GetUsedCount(), 1);
  ASSERT_TRUE(gEffectPool.Add(0, Record(-1)));
  EXPECT_TRUE(gEffectPool.IsInUse(1));
  gEffectPool.Release();
  EXPECT_EQ(gEffectPool.GetUsedCount(), 0);
}

TEST_F(EffectPoolTest, PoolSpritesDrawAtTheirDepthOnTheDestination) {
  SpriteRecord r = Record(-1);
  r.x = 10;
  r.y = 20;
  r.depth = 499999;
  ASSERT_TRUE(gEffectPool.Add(0, r));
  ASSERT_EQ(Frame(), 1);
  EXPECT_EQ(gEngine.GetDrawDepth(0), 499999);
  gEngine.GetDrawObject(0)->Draw();
  EXPECT_EQ(screen.GetPixel(58, 68), 1);  // 48-pixel margin of the work image
  EXPECT_EQ(screen.GetPixel(57, 68), 0);
}

TEST_F(EffectPoolTest, SharedImageOutlivesThePoolCopy) {
  std::weak_ptr<const Bytes> watch = image;
  ASSERT_TRUE(gEffectPool.Add(0, Record(0)));
  // With the fixture's reference gone, the pool's entry is what keeps the bytes alive; they are
  // released once the entry expires.
  image.reset();
  EXPECT_FALSE(watch.expired());
  Frame();
  Frame();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
