// Hits applied through the battle rules on every road: the end, settling,
// the next target, the counterattack; the panels bound to the hit's values.
#include <gtest/gtest.h>

#include "combat_support.h"
#include "engine/keyinput.h"
#include "engine/random.h"
#include "engine/settings.h"

namespace {

using ct::Counter;
using ct::Roads;
using ct::SceneLayer;
using ct::SceneWorld;
using ct::StartRecord;
using ct::Target;

class PanelHits : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.started); }
  SceneWorld w;
};

TEST_F(Roads, OneHitIsAppliedByTheEnd) {
  fx::PlaybackSpec s;
  s.targets = {Target(1, {7})};
  Use(s);
  ASSERT_TRUE(w.Play({SceneWorld::Stream({1})}));
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(w.HP(1), 43);
}

TEST_F(Roads, TwoHitsSettleThenEnd) {
  fx::PlaybackSpec s;
  s.targets = {Target(1, {7, 5})};
  Use(s);
  SceneLayer l;
  l.bank.frames = 3;
  l.bank.codes = {ct::Codes({50}), ct::Codes({1})};
  ASSERT_TRUE(w.Play({l}));
  w.h.RunFrames(1);
  // The settled hit, and the panel rebound with the unit after it, for hit 1.
  EXPECT_EQ(w.HP(1), 43);
  EXPECT_EQ(gCombat.GetHitIndex(), 1);
  EXPECT_EQ(gCombat.GetPanel(100)->GetHP(), 43);
  EXPECT_EQ(gCombat.GetPanel(100)->GetHPChange(), 5);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(w.HP(1), 38);
}

TEST_F(Roads, TwoTargetsTwoHitsEach) {
  fx::PlaybackSpec s;
  s.targets = {Target(1, {3, 4}), Target(2, {5, 6})};
  Use(s);
  // A single control layer walks the hits; a plural figure layer restarts for the next target.
  SceneLayer control;
  control.bank.frames = 5;
  control.bank.codes = {ct::Codes({50}), ct::Codes({51}), ct::Codes({50}), ct::Codes({1})};
  SceneLayer figure;
  figure.plural = true;
  figure.bank.frames = 6;
  figure.end = "循環";
  ASSERT_TRUE(w.Play({control, figure}));
  w.h.RunFrames(2);
  EXPECT_EQ(w.HP(1), 43);
  EXPECT_EQ(gCombat.GetTargetIndex(), 1);
  EXPECT_EQ(gCombat.GetParam(5), 2);
  // The figure layer now shows the second target's copy, from its first frame.
  EXPECT_EQ(gCombat.GetLayerAni(1)->GetImage().get(), gCombat.GetFileCopy(1, 1));
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_EQ(w.HP(1), 43);
  EXPECT_EQ(w.HP(2), 39);
}

TEST_F(Roads, NextTargetPastTheLastEndsTheScene) {
  fx::PlaybackSpec s;
  s.targets = {Target(1, {3})};
  Use(s);
  ASSERT_TRUE(w.Play({SceneWorld::Stream({51, 47, 0})}));
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(w.HP(1), 47);
  EXPECT_EQ(GetLogLine(0), "clCombat::RestoreAni: 範圍錯誤1");
  EXPECT_EQ(gCombat.GetLayerCount(), 0);
  EXPECT_EQ(gCombat.GetActiveSlotCount(), 0);
}


TEST_F(StartRecord, StartsTheSceneWithItsNamesAndRegisters) {
  gKeyInput.KeyDown(65);
  const CombatRecord r = Rec();
  gCombat.SetParam(2, 77);
  gCombat.Start(&r);
  EXPECT_EQ(gEngine.GetProcess(), &gCombat);
  EXPECT_EQ(gShowCursor, 0);
  EXPECT_STREQ(gCombat.GetTransitionName(), "R1.fbx");
  EXPECT_STREQ(gCombat.GetOwnBackName(), "Back004");
  EXPECT_STREQ(gCombat.GetEnemyBackName(), "Back009");
  EXPECT_EQ(gCombat.GetNameValue(1), 1);
  EXPECT_EQ(gCombat.GetFileName(0, 0), "F001.sf2");
  EXPECT_EQ(gCombat.GetParam(4), 1);
  EXPECT_EQ(gCombat.GetParam(5), 1);
  EXPECT_EQ(gCombat.GetParam(1), 1);
  EXPECT_EQ(gCombat.GetParam(2), 77);  // free registers keep their values
  EXPECT_EQ(gCombat.GetPanel(100)->GetHPChange(), 6);
  // The load released the keys pressed before.
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);
}

TEST_F(Counter, TheTargetStrikesBackInTheSameScreen) {
  const CombatRecord r = CounterRec(10);
  gCombat.Start(&r);
  ASSERT_EQ(gEngine.GetProcess(), &gCombat);
  w.h.RunFrames(1);
  // The attack's hit; the counterattack scene plays on with P4 = 1, named after the new actor.
  EXPECT_EQ(w.HP(1), 40);
  EXPECT_EQ(gEngine.GetProcess(), &gCombat);
  EXPECT_EQ(gCombat.GetParam(4), 1);
  EXPECT_EQ(gCombat.GetFileName(0, 0), "G002.sf2");
  EXPECT_EQ(gCombat.GetRecord().targetCount, 1);
  EXPECT_EQ(gCombat.GetRecord().actor, 1);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(w.HP(0), 41);
  EXPECT_EQ(w.HP(1), 40);
  EXPECT_EQ(gShowCursor, 1);
}

TEST_F(Counter, NoCounterattackFromADefeatedOrHeldTarget) {
  struct Row {
    const char* name;
    int32_t hit;
    int32_t status70;
  };
  for (Row row : {Row{"defeated", 50, 0}, Row{"status 70", 10, 3}}) {
    SCOPED_TRACE(row.name);
    gScene.GetIcon(0)->GetCharData()->SetData(attr::kHP, 50);
    gScene.GetIcon(1)->GetCharData()->SetData(attr::kHP, 50);
    gScene.GetIcon(1)->GetCharData()->SetData(attr::kCounter70, row.status70);
    gEngine.SetProcess(&caller);
    const CombatRecord r = CounterRec(row.hit);
    gCombat.Start(&r);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(w.HP(0), 50);
    EXPECT_EQ(w.HP(1), 50 - row.hit);
  }
}

TEST_F(PanelHits, PanelChangesThrowPopUps) {
  w.Unit(3, 3, 3, 3, 200);  // unit 2: a target losing 100 HP
  fx::PlaybackSpec spec;
  spec.actor = 0;
  fx::PlaybackTarget t;
  t.unit = 2;
  t.hits[0].hp = 100;
  spec.targets = {t};
  gCombat.GetRecord() = fx::BuildPlaybackRecord(spec);
  gCombat.GetRecord().returnScreen = &w.back;
  w.Put("ComAni", "L03.sf2", fx::BuildFrameIdBank(fx::FrameIdSpec{}));
  ScriptRandom({4});
  ASSERT_TRUE(w.Play({SceneWorld::Stream({48, -5, -500})}));
  w.h.RunFrames(1);
  const clComPanel* p = gCombat.GetPanel(100);
  EXPECT_EQ(p->GetHPShare(), -500);
  // A negative share shows a loss: 200 - 100 x 500 / 1000.
  EXPECT_EQ(p->GetHPGoal(), 150);
  const clComPanel::Popup& pop = p->GetPopup(0);
  EXPECT_EQ(pop.active, 1);
  EXPECT_EQ(pop.value, 50);
  EXPECT_EQ(pop.firstDigit, 33);  // the new part is below the old one
  EXPECT_EQ(pop.stepX, 4 % 6 - 3);
}


}  // namespace
