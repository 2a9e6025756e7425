// Playing a record: the start's checks and names, every road by which hits
// are applied (each exactly once), the end and the counterattack.
#include <gtest/gtest.h>

#include "combat/easyani.h"
#include "combat_support.h"
#include "data/itemdata.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "fixtures/table_builders.h"

namespace {

using ct::SceneLayer;
using ct::SceneWorld;

fx::PlaybackTarget Target(int32_t unit, std::vector<int32_t> hps) {
  fx::PlaybackTarget t;
  t.unit = unit;
  t.hits.clear();
  for (int32_t hp : hps) {
    fx::PlaybackHit h;
    h.hp = hp;
    t.hits.push_back(h);
  }
  return t;
}

class Roads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.started);
    w.Unit(3, 1, 3, 3, 50);  // unit 2: a second target, picture 3
  }
  void Use(fx::PlaybackSpec spec) {
    spec.actor = 0;
    gCombat.GetRecord() = fx::BuildPlaybackRecord(spec);
    gCombat.GetRecord().returnScreen = &w.back;
  }
  // Runs frames until the return screen is current (at most 100).
  int RunToEnd() {
    for (int i = 1; i <= 100; ++i) {
      w.h.RunFrames(1);
      if (gEngine.GetProcess() == &w.back) return i;
    }
    return -1;
  }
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

TEST_F(Roads, OtherKindsApplyNothingAtTheEnd) {
  fx::PlaybackSpec s;
  s.kind = 3;
  s.targets = {Target(1, {7})};
  Use(s);
  ASSERT_TRUE(w.Play({SceneWorld::Stream({1})}));
  // The quick map animation cannot start yet: the return screen takes over.
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(w.HP(1), 50);
}

class StartRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.started);
    gEngine.SetProcess(&caller);
    w.Put("ComAni", "F001.sf2", ct::PlainBank(2));
    w.Put("ComBack", "Back004.sf2", fx::BuildSolidBank(64, 48, 1));
    w.Put("ComBack", "Back009.sf2", fx::BuildSolidBank(64, 48, 2));
    gScene.SetLayerDataForTests(1, 1, 1, 4);  // under the actor
    gScene.SetLayerDataForTests(1, 2, 1, 9);  // under the target
    fx::CaiSpec c;
    c.files = {{"F!!!", false}};
    c.backs = {"我方", "敵方"};
    c.pieces = {{0, 0, 1}};
    w.Put("ComTxt", "Att001.CAI", fx::BuildCai(c));
  }
  CombatRecord Rec(uint8_t kind = 0) {
    fx::PlaybackSpec s;
    s.actor = 0;
    s.kind = kind;
    s.scene = "Att001";
    s.targets = {Target(1, {6})};
    s.returnScreen = &w.back;
    return fx::BuildPlaybackRecord(s);
  }
  SceneWorld w;
  qt::RecordingProcess caller{"caller", nullptr};
};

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

TEST_F(StartRecord, AnEnemyActorSwapsTheBackgroundsAndTheTransition) {
  gScene.GetIcon(0)->GetCharData()->SetData(attr::kCamp, 3);
  const CombatRecord r = Rec();
  gCombat.Start(&r);
  EXPECT_STREQ(gCombat.GetTransitionName(), "L1.fbx");
  EXPECT_STREQ(gCombat.GetOwnBackName(), "Back009");
  EXPECT_STREQ(gCombat.GetEnemyBackName(), "Back004");
  EXPECT_EQ(gCombat.GetNameValue(3), 9);
  EXPECT_EQ(gCombat.GetNameValue(4), 4);
}

TEST_F(StartRecord, WeaponKindNamesTheFiles) {
  fx::TableFiles t = fx::MinimalTables();
  std::vector<fx::Bytes> items(3, fx::ItemRecord(fx::ItemSpec{}));
  fx::ItemSpec sword;
  sword.animation = 4;
  items[2] = fx::ItemRecord(sword);
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile(items)));
  struct Row {
    int32_t weapon, kind;
  };
  for (Row row : {Row{2, 4}, Row{-1, 0}, Row{3, 0}}) {
    gScene.GetIcon(0)->GetCharData()->SetData(attr::kWeapon, row.weapon);
    const CombatRecord r = Rec();
    gCombat.Start(&r);
    EXPECT_EQ(gCombat.GetNameValue(2), row.kind) << row.weapon;
  }
}

TEST_F(StartRecord, RefusalsLeaveTheCallerCurrent) {
  gCombat.Start(nullptr);
  EXPECT_EQ(GetLogLine(0), "無效戰鬥資料");
  EXPECT_EQ(gEngine.GetProcess(), &caller);
  for (int32_t count : {0, 37}) {
    CombatRecord r = Rec();
    r.targetCount = count;
    ClearLog();
    gCombat.Start(&r);
    EXPECT_EQ(GetLogLine(0), "無效戰鬥資料");
    EXPECT_EQ(gEngine.GetProcess(), &caller);
  }
  CombatRecord r = Rec();
  r.sceneName[0] = 'X';
  gCombat.Start(&r);
  EXPECT_EQ(GetLogLine(0), "無法開啟動畫描述檔: 'ComTxt\\Xtt001.CAI'");
  EXPECT_EQ(gEngine.GetProcess(), &caller);
  EXPECT_EQ(gShowCursor, 1);
}

TEST_F(StartRecord, NamesAreReadWithinTheirFields) {
  CombatRecord r = Rec();
  // A scene name filling its 17 bytes runs into the next field.
  std::fill(r.sceneName.begin(), r.sceneName.end(), 'Q');
  r.counterName[0] = 'Z';
  gCombat.Start(&r);
  EXPECT_EQ(GetLogLine(0), "無法開啟動畫描述檔: 'ComTxt\\QQQQQQQQQQQQQQQQQ.CAI'");
}

TEST_F(StartRecord, QuickKindsLoadNothing) {
  for (uint8_t kind : {1, 2, 7}) {
    gEngine.SetProcess(&caller);
    ClearLog();
    CombatRecord r = Rec(kind);
    r.sceneName[0] = 'X';  // a missing file would be reported
    gCombat.Start(&r);
    EXPECT_EQ(GetLogLine(0), "");
    EXPECT_EQ(gCombat.GetFileCount(), 0);
    EXPECT_STREQ(gCombat.GetTransitionName(), "");
    // The quick map animation does not start yet: the return screen takes over.
    EXPECT_EQ(gEngine.GetProcess(), &w.back);
    EXPECT_EQ(w.HP(1), 50);
  }
}

// --- The counterattack. ---

class Counter : public StartRecord {
 protected:
  void SetUp() override {
    StartRecord::SetUp();
    // The attack ends at once with its hit; the counter scene does the same.
    fx::FrameIdSpec b;
    b.frames = 2;
    b.codes = {ct::Codes({1})};
    w.Put("ComAni", "F001.sf2", fx::BuildFrameIdBank(b));
    w.Put("ComAni", "F002.sf2", fx::BuildFrameIdBank(b));
    w.Put("ComAni", "G002.sf2", fx::BuildFrameIdBank(b));
    fx::CaiSpec c;
    c.files = {{"G!!!", false}};
    c.backs = {"我方"};
    w.Put("ComTxt", "fgb002.CAI", fx::BuildCai(c));
  }
  CombatRecord CounterRec(int32_t hit) {
    fx::PlaybackSpec s;
    s.actor = 0;
    s.scene = "Att001";
    s.counterScene = "fgb002";
    s.targets = {Target(1, {hit})};
    s.counter = true;
    s.counterResult = Target(0, {9});
    s.returnScreen = &w.back;
    return fx::BuildPlaybackRecord(s);
  }
  int RunToEnd() {
    for (int i = 1; i <= 100; ++i) {
      w.h.RunFrames(1);
      if (gEngine.GetProcess() == &w.back) return i;
    }
    return -1;
  }
};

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

TEST_F(Counter, ACounterSceneThatCannotLoadEndsTheScene) {
  w.Drop("ComTxt", "fgb002.CAI");
  const CombatRecord r = CounterRec(10);
  gCombat.Start(&r);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(GetLogLine(0), "無法開啟動畫描述檔: 'ComTxt\\fgb002.CAI'");
  EXPECT_EQ(w.HP(0), 50);
  EXPECT_EQ(gShowCursor, 1);
}

TEST(ComPanel, BindingAndEasing) {
  clCharData c;
  c.SetData(attr::kBaseMaxHP, 400);
  c.SetData(attr::kHP, 100);
  c.SetData(attr::kBaseMaxMP, 40);
  c.SetData(attr::kMP, 10);
  clComPanel p;
  // A gain above the unit's value is cut to it; a loss is kept.
  p.BindUnit(&c, 150, -30);
  EXPECT_EQ(p.GetHPChange(), 100);
  EXPECT_EQ(p.GetMPChange(), -30);
  EXPECT_EQ(p.GetShownHP(), 100);
  // Moving 1000 per mille of a loss of 100 eases over 10 updates to 0.
  p.ChangeHP(-1000);
  EXPECT_EQ(p.GetHPGoal(), 0);
  p.Update();
  EXPECT_EQ(p.GetShownHP(), 90);
  for (int i = 0; i < 9; ++i) p.Update();
  EXPECT_EQ(p.GetShownHP(), 0);
  // A change that does not move the truncated part throws no pop-up: 30 x 1 / 1000 = 0.
  p.ChangeMP(1);
  EXPECT_EQ(p.FindFreePopup(), 1);
  // Forty pop-ups in flight: the forty-first change throws none.
  for (int i = 0; i < 39; ++i) p.ChangeHP(i % 2 == 0 ? 0 : -1000);
  EXPECT_EQ(p.FindFreePopup(), -1);
  // Pop-ups live 11 frames.
  for (int i = 0; i < 10; ++i) p.PostUpdate();
  EXPECT_EQ(p.FindFreePopup(), -1);
  p.PostUpdate();
  EXPECT_EQ(p.FindFreePopup(), 0);
}

}  // namespace
