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

using ct::Counter;
using ct::Roads;
using ct::SceneLayer;
using ct::SceneWorld;
using ct::StartRecord;
using ct::Target;

TEST_F(Roads, OtherKindsApplyNothingAtTheEnd) {
  fx::PlaybackSpec s;
  s.kind = 3;
  s.targets = {Target(1, {7})};
  Use(s);
  ASSERT_TRUE(w.Play({SceneWorld::Stream({1})}));
  // Without its quick animation bank the return screen takes over.
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(w.HP(1), 50);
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
    // Only the quick animation's bank is looked for; without it the caller stays.
    EXPECT_EQ(GetLogLine(0), "找不到圖檔:EasyAni\\.sf2");
    EXPECT_EQ(GetLogLine(1), "");
    EXPECT_EQ(gCombat.GetFileCount(), 0);
    EXPECT_STREQ(gCombat.GetTransitionName(), "");
    EXPECT_EQ(gEngine.GetProcess(), &caller);
    EXPECT_EQ(w.HP(1), 50);
  }
}

// --- The counterattack. ---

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
