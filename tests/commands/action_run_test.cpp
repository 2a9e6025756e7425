// The action sequencer and the requesters: the triggers of each step read
// from the event runner's queue, one step per frame, the counterattack's
// partner, the item's use-up and the facing of strip actions.
#include "commands/command_test_support.h"
#include "commands/item_use.h"

namespace {

using cmt::CommandWorld;
using cmt::Queued;

class ActionRun : public CommandWorld {
 protected:
  // a (own, unit 0) at (1, 1); c (own) at (2, 1); b (enemy) at (1, 2).
  void SetUp() override {
    CommandWorld::SetUp();
    Place({"0 0 0 0", "0 a c 0", "0 b 0 0", "0 0 0 0"}, {bt::Unit('a', 1), bt::Unit('c', 1), bt::Unit('b', 3)});
  }
  // Starts the sequencer on a record of unit 0 against the targets.
  void Start(const std::vector<int32_t>& targets, bool counter = false) {
    fx::PlaybackSpec spec;
    spec.actor = 0;
    spec.scene = "Att000";
    for (int32_t t : targets) {
      fx::PlaybackTarget pt;
      pt.unit = t;
      spec.targets.push_back(pt);
    }
    if (counter) {
      spec.counter = true;
      spec.counterScene = "fgb000";
      spec.counterResult.unit = 0;
    }
    record = fx::BuildPlaybackRecord(spec);
    request.actor = 0;
    gActionRun.Start(&request, &record);
    ASSERT_EQ(Current(), &gActionRun);
  }
  // Runs until the sequencer is current again (the runner and the combat
  // player hand back to it).
  void BackToSequencer() { w.h.RunUntil([] { return Current() == &gActionRun; }, 200); }

  ActionRequestRecord request;
  CombatRecord record;
};

// Event numbers are unit + 1.
TEST_F(ActionRun, AHostileActionRaisesTheAttackKindsInItsOrder) {
  Start({2});
  w.h.RunFrames(1);
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 3, 0, -1}, {3, 5, 2, -1}}));
  EXPECT_EQ(gSceEve.GetAttackedCount(), 1);
  EXPECT_EQ(gSceEve.GetAttacked(0), 2);
  EXPECT_EQ(gSceEve.GetReturnScreen(), &gActionRun);
  BackToSequencer();
  EXPECT_EQ(gActionRun.GetStep(), 1);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &gCombat);
  EXPECT_EQ(record.returnScreen, &gActionRun);
  BackToSequencer();
  w.h.RunFrames(1);
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 4, 0, -1}, {3, 6, 2, -1}}));
  BackToSequencer();
  EXPECT_EQ(gActionRun.GetStep(), 3);
  // Step 3 hands to the defeat sequence, which comes straight back; step 4
  // ends the action and raises the after-action trigger for the scene.
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &gActionRun);
  EXPECT_EQ(Icon(0)->IsEnd(), 0);
  w.h.RunFrames(1);
  EXPECT_EQ(Icon(0)->IsEnd(), 1);
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 2, 0, -1}}));
  EXPECT_EQ(gSceEve.GetReturnScreen(), &gScene);
  w.h.RunUntil([] { return Current() == &gScene; }, 50);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(ActionRun, HealingTheOwnSideRaisesTheHealingKinds) {
  Start({1, 0});
  w.h.RunFrames(1);
  // The actor among its own targets gets no target trigger.
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 20, 0, -1}, {2, 18, 1, -1}}));
  EXPECT_EQ(gSceEve.GetAttackedCount(), 1);
  BackToSequencer();
  w.h.RunFrames(1);
  BackToSequencer();
  w.h.RunFrames(1);
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 21, 0, -1}, {2, 19, 1, -1}}));
}

TEST_F(ActionRun, OneHostileTargetMakesEveryTriggerHostile) {
  Start({1, 2});
  w.h.RunFrames(1);
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 3, 0, -1}, {2, 5, 1, -1}, {3, 5, 2, -1}}));
}

TEST_F(ActionRun, AnActorKilledByTheCounterattackDiesBeforeTheTargetsAfterTriggers) {
  Start({2}, true);
  w.h.RunFrames(1);
  // The partner is the first target.
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 3, 0, 2}, {3, 5, 2, 2}}));
  BackToSequencer();
  w.h.RunFrames(1);
  BackToSequencer();
  Icon(0)->GetCharData()->SetData(attr::kHP, 0);
  w.h.RunFrames(1);
  EXPECT_EQ(cmt::Queue(), (std::vector<Queued>{{1, 4, 0, 2}, {1, 7, 0, 2}, {3, 6, 2, 2}}));
}

TEST_F(ActionRun, EachStepTakesOneFrameWhenNothingTakesOver) {
  // No unit events: nothing but the combat player takes over.
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    UnitRecord rec;
    Icon(i)->CopyToRecord(rec);
    rec.eventKind = 0;
    Icon(i)->Init(nullptr, rec);
  }
  Start({2});
  w.h.ClearScreenJournal();
  w.h.RunFrames(2);
  EXPECT_EQ(w.h.ScreenJournal(), (std::vector<const clProcess*>{&gActionRun, &gCombat}));
  BackToSequencer();
  w.h.ClearScreenJournal();
  w.h.RunFrames(4);
  EXPECT_EQ(w.h.ScreenJournal(), (std::vector<const clProcess*>{&gActionRun, &gActionRun, &gActionRun, &gScene}));
}

struct UseUpCase {
  int32_t chance;
  int32_t itemsAfter;
};
class ItemUseUp : public CommandWorld, public ::testing::WithParamInterface<UseUpCase> {};

TEST_P(ItemUseUp, RemovesTheItemWhenTheActionStarts) {
  fx::ItemSpec s;
  s.name = "藥";
  s.animation = 8;
  s.useTarget = 2;
  s.useHit = 100;
  s.useHP = -40;
  s.useMin = 0;
  s.useMax = 1;
  s.useUpChance = static_cast<uint8_t>(GetParam().chance);
  tables.Set("Item.dat", fx::TableFile({fx::ItemRecord(s), fx::ItemRecord(s)}));
  bt::LoadTables(tables);
  fx::BattleUnit a = bt::Unit('a', 1), c = bt::Unit('c', 1);
  a.items = {0, 1};  // the used item is in slot 1 (row 0 + 1)
  c.hp = 50;
  Place({"0 0 0", "0 a c", "0 0 0"}, {a, c});
  gItemUse.SetRow(0);
  TargetRequest r;
  Icon(0)->GetItemRange(1, r);
  r.actor = 0;
  r.targetKind = 2;
  r.requester = &gItemDone;
  gEngine.SetProcess(&gScene);
  ASSERT_TRUE(gTargetSelect.Open(&r));
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  CursorTo(2, 1);
  w.h.Press(13);
  ASSERT_EQ(Current(), &gActionRun);
  EXPECT_EQ(gItemDone.GetRequest().itemSlot, 1);
  EXPECT_EQ(gItemDone.GetRequest().itemTargetX, 2);
  EXPECT_EQ(Icon(0)->GetItemCount(), GetParam().itemsAfter);
  // The record was built before: the heal of c plays all the same.
  EXPECT_EQ(gItemDone.GetRecord().kind, 1);
  EXPECT_EQ(gItemDone.GetRecord().targetCount, 1);
  EXPECT_EQ(gItemDone.GetRecord().results[0].target, 1);
  EXPECT_EQ(std::string(gItemDone.GetRecord().quickName.data()), "Easy008");
  EXPECT_EQ(Icon(0)->GetDir(), 3);  // turned toward c on its right
}

INSTANTIATE_TEST_SUITE_P(ActionRun, ItemUseUp, ::testing::Values(UseUpCase{0, 2}, UseUpCase{100, 1}));

class StripAction : public CommandWorld {};

TEST_F(StripAction, ASkillLeavesTheActorFacingItsWay) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  a.skills = {fx::kGaleSkill};
  a.mp = 50;
  Place({"0 0 0 0 0", "0 a 0 b 0", "0 0 0 0 0"}, {a, b});
  Icon(0)->SetDir(0);
  gSkillMenu.SetSkill(0);
  TargetRequest r;
  Icon(0)->GetSkillRange(0, r);
  r.actor = 0;
  r.targetKind = 1;
  r.requester = &gSkillDone;
  gEngine.SetProcess(&gScene);
  ASSERT_TRUE(gTargetSelect.Open(&r));
  EXPECT_EQ(gTargetSelect.GetRequest().facing, 4);
  w.h.Press(13);
  ASSERT_EQ(Current(), &gActionRun);
  EXPECT_EQ(gSkillDone.GetRequest().skillPos, 0);
  EXPECT_EQ(gSkillDone.GetRequest().skillTargetX, 4);  // the facing in place of a column
  EXPECT_EQ(gSkillDone.GetRecord().targetCount, 1);
  EXPECT_EQ(Icon(0)->GetDir(), 3);
}

TEST_F(StripAction, AWeaponAimsAlongItsFacing) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  a.items = {fx::kSpearItem};
  a.weaponSlot = 0;
  Place({"0 0 0 0", "0 a 0 0", "0 0 0 0", "0 b 0 0"}, {a, b});
  TargetRequest r;
  Icon(0)->GetAttackRange(r);
  r.actor = 0;
  r.targetKind = 1;
  r.requester = &gAttackDone;
  gEngine.SetProcess(&gScene);
  ASSERT_TRUE(gTargetSelect.Open(&r));
  w.h.Press(13);
  ASSERT_EQ(Current(), &gActionRun);
  EXPECT_EQ(gAttackDone.GetRequest().attackTargetX, 1);  // down
  EXPECT_EQ(gAttackDone.GetRecord().targetCount, 1);
  EXPECT_EQ(gAttackDone.GetRecord().results[0].target, 1);
  EXPECT_EQ(Icon(0)->GetDir(), 0);
}

}  // namespace
