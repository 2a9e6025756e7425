// Headless play-through: a swordsman attacks an adjacent goblin with a record
// from the battle rules (scripted draws); the scene is started inside another
// screen's Update, as the action sequencer does, and frames run until the
// battle scene, the return screen, is current.
#include <gtest/gtest.h>

#include "battle/battle_test_support.h"
#include "combat_support.h"
#include "engine/keyinput.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "fixtures/transition_builder.h"

namespace {

class AttackPlayThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.started);
    // Battle tables with six base records (the actor is record 5, the goblin 4).
    tables = fx::BattleTables();
    std::vector<fx::Bytes> bases;
    for (int k = 0; k < 6; ++k) {
      fx::BaseSpec b;
      b.name = "兵";
      b.equipKind[0] = 1;
      b.expBase = 100;
      bases.push_back(fx::BaseRecord(b));
    }
    tables.Set("BaseData.dat", fx::TableFile(bases));
    bt::LoadTables(tables);
    // Both scenes: the actor's figure ends the scene on its second frame
    // (its first frame marks P8); the target's figure, one per target.
    fx::FrameIdSpec actor;
    actor.frames = 2;
    actor.size = 16;
    actor.delays = {2, 3};
    actor.codes = {ct::Codes({22, 8, 5, 7}), ct::Codes({1})};
    fx::FrameIdSpec target;
    target.frames = 1;
    target.size = 16;
    for (const char* p : {"P004.sf2", "P005.sf2"}) w.Put("ComAni", p, fx::BuildFrameIdBank(actor));
    for (const char* t : {"T004.sf2", "T005.sf2"}) w.Put("ComAni", t, fx::BuildFrameIdBank(target));
    w.Put("ComBack", "Back000.sf2", fx::BuildSolidBank(64, 48, 0x0210));
    fx::CaiSpec c;
    c.files = {{"P!!!", false}, {"T???", true}};
    c.backs = {"我方", "敵方"};
    c.pieces = {{0, 0, 1}};
    c.layers = {fx::CaiLayer{"開始", 0, 500, "停留", 0, 0, 400, 200}, fx::CaiLayer{"開始", 1, 400, "停留", 0, 0, 100, 200}};
    w.Put("ComTxt", "Att005.CAI", fx::BuildCai(c));
    w.Put("ComTxt", "fgb004.CAI", fx::BuildCai(c));
    // The transitions the scenes open with (one frame, painting nothing).
    fx::FbxFrame skip{4, 1, fx::FbxSkip(4)};
    for (const char* t : {"L1.fbx", "R1.fbx"}) w.Put("Data", t, fx::BuildTransition({skip}));
  }

  CombatRecord Rolled(int32_t goblinHP, bool slowingBlow, const std::vector<int32_t>& draws) {
    fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
    a.base = 5;
    b.base = 4;
    a.items = b.items = {fx::kSwordItem};
    a.weaponSlot = b.weaponSlot = 0;
    a.strength = 100;
    a.stamina = 80;
    a.agility = 360;
    a.attrs[attr::kCounter70] = 3;
    if (slowingBlow) a.properties = {3};  // flag 3: effect 10 (status 70) with chance 15
    b.strength = 60;
    b.stamina = 120;
    b.hp = goblinHP;
    fx::PlaceBattleWorld({"0 0 0 0", "0 a b 0", "0 0 0 0"}, {a, b});
    ScriptRandom(draws);
    ActionRequestRecord q;
    q.actor = 0;
    q.kind = ActionRequestRecord::kAttack;
    q.attackStartX = 1;
    q.attackStartY = 1;
    q.attackTargetX = 2;
    q.attackTargetY = 1;
    CombatRecord rec;
    gScene.GetCombatData(q, rec);
    rec.returnScreen = &gScene;
    return rec;
  }

  // Starts the record inside the sequencer's Update and runs the frames.
  void Play(const CombatRecord& rec) {
    qt::RecordingProcess sequencer("sequencer", nullptr);
    sequencer.onUpdate = [&] { gCombat.Start(&rec); };
    gEngine.SetProcess(&sequencer);
    gKeyInput.KeyDown(65);
    ct::LaunchLog log;
    gCombat.SetParam(8, 0);
    w.h.RunFrames(1);
    ASSERT_EQ(gEngine.GetProcess(), &gCombat);
    EXPECT_EQ(gShowCursor, 0);
    // The start frame's codes are read by the next frame's Update.
    w.h.RunFrames(1);
    EXPECT_EQ(gCombat.GetParam(8), 7);
    // Pieces and layers at their depths.
    bool piece = false, actor = false, target = false;
    for (const auto& e : w.h.DrawList()) {
      piece = piece || (e.object == gCombat.GetPiece(0) && e.depth == 0);
      actor = actor || (e.object == &gCombat.GetLayer(0)->GetSprite() && e.depth == 500);
      target = target || (e.object == &gCombat.GetLayer(1)->GetSprite() && e.depth == 400);
    }
    EXPECT_TRUE(piece && actor && target);
    for (int i = 0; i < 200 && gEngine.GetProcess() != &gScene; ++i) {
      if (gCombat.GetRecord().actor == 1) counterP4 = gCombat.GetParam(4);
      w.h.RunFrames(1);
    }
    EXPECT_EQ(gEngine.GetProcess(), &gScene);
    EXPECT_EQ(gShowCursor, 1);
    EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);
    EXPECT_EQ(GetLogLine(0), "");
  }
  int32_t HP(int32_t unit) { return gScene.GetIcon(unit)->GetCharData()->GetData(attr::kHP); }

  ct::CombatWorld w;
  fx::TableFiles tables;
  int32_t counterP4 = -1;
};

// The draws of an attack of a on b with b's counterattack, each side striking once.
const std::vector<int32_t> kDraws = {3001, 4002, 7003, 5010, 5050, 6001, 6002, 6003,
                                     3002, 2001, 4005, 5099, 5020, 6004, 6005, 6006};

TEST_F(AttackPlayThrough, TheGoblinLosesItsRolledHPAndStrikesBack) {
  const CombatRecord rec = Rolled(100, false, kDraws);
  ASSERT_EQ(rec.counterattack, 1);
  const int32_t rolled = clScene::GetHitHpDamage(rec.results[0], 0);
  const int32_t countered = clScene::GetHitHpDamage(rec.results[1], 0);
  ASSERT_EQ(rolled, 38);
  ASSERT_EQ(countered, 19);
  Play(rec);
  EXPECT_EQ(HP(1), 100 - 38);
  EXPECT_EQ(HP(0), 100 - 19);
  EXPECT_EQ(counterP4, 1);
}

TEST_F(AttackPlayThrough, ADefeatedGoblinDoesNotStrikeBack) {
  const CombatRecord rec = Rolled(30, false, kDraws);
  Play(rec);
  EXPECT_EQ(HP(1), 0);
  EXPECT_EQ(HP(0), 100);
  EXPECT_EQ(counterP4, -1);
}

TEST_F(AttackPlayThrough, AGoblinHeldInStatus70DoesNotStrikeBack) {
  // The first effect roll (1 below 15) makes effect 10 take hold with the hit.
  const CombatRecord rec = Rolled(100, true, kDraws);
  ASSERT_EQ(rec.results[0].happened[0][0], 1);
  Play(rec);
  EXPECT_EQ(HP(1), 100 - 38);
  EXPECT_GT(gScene.GetIcon(1)->GetCharData()->GetData(70), 0);
  EXPECT_EQ(HP(0), 100);
  EXPECT_EQ(counterP4, -1);
}

}  // namespace
