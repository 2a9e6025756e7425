// The sample game's actions played headless on map 1: an attack opening
// with the R1 transition, its panels and pop-ups; an item use and a fireball
// whose quick animations apply their hits after their last frame, with
// numbers rising. Each action is built by the battle rules and started from
// a screen's Update, as the command screens do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/damage_numbers.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "combat/combat.h"
#include "combat/easyani.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/log.h"
#include "fixtures/sample_map.h"
#include "harness.h"
#include "sample_party.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using Protagonists = qt::SampleProtagonists;

class CombatEffectsPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h_->Start());
    // The party is made from the base records the start has loaded.
    party_ = std::make_unique<Protagonists>();
    ASSERT_TRUE(gScene.LoadMap(1, *party_)) << h_->Log()[0];
    gEngine.SetProcess(&gScene);
    h_->RunFrames(3);
    ClearLog();
  }
  int32_t Find(int32_t base, int32_t camp) {
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      const clCharData* c = gScene.GetIcon(i)->GetCharData();
      if (c->GetData(attr::kPersonId) == base && c->GetData(attr::kCamp) == camp && c->GetData(attr::kHP) > 0) return i;
    }
    return -1;
  }
  // Puts the unit on a free tile beside (tx, ty); its tile.
  std::pair<int32_t, int32_t> PlaceBeside(int32_t unit, int32_t tx, int32_t ty) {
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const int32_t x = tx + dx, y = ty + dy;
      if (x < 0 || y < 0 || x >= gScene.GetMapColumns() || y >= gScene.GetMapRows()) continue;
      const int32_t there = gScene.GetIconAt(x, y);
      if (there >= 0 && there != unit) continue;
      gScene.GetIcon(unit)->SetPos(x * 48, y * 48);
      return {x, y};
    }
    return {-1, -1};
  }
  static int32_t TileX(int32_t u) { return gScene.GetIcon(u)->GetX() / 48; }
  static int32_t TileY(int32_t u) { return gScene.GetIcon(u)->GetY() / 48; }
  static int32_t HP(int32_t u) { return gScene.GetIcon(u)->GetCharData()->GetData(attr::kHP); }
  // Starts the record from a screen's Update; the frames then run until
  // the battle scene is current again (at most 3000).
  int Play(const CombatRecord& rec, const std::function<void()>& eachFrame = nullptr) {
    qt::RecordingProcess sequencer("sequencer", nullptr);
    sequencer.onUpdate = [&] { gCombat.Start(&rec); };
    gEngine.SetProcess(&sequencer);
    int frames = 0;
    while (frames < 3000 && (frames == 0 || gEngine.GetProcess() != &gScene)) {
      h_->RunFrames(1);
      ++frames;
      if (eachFrame) eachFrame();
    }
    return frames;
  }

  std::unique_ptr<qt::Harness> h_;
  std::unique_ptr<Protagonists> party_;
};

TEST_F(CombatEffectsPlaythrough, AnAttackOpensWithTheTransitionAndMovesThePanels) {
  // Mia (an allied unit with her weapon) strikes the goblins' leader from
  // the first free tile her weapon reaches him from.
  const int32_t mia = Find(fx::kCastMia, 2), goblin = Find(fx::kCastGoblinChief, 3);
  ASSERT_GE(mia, 0);
  ASSERT_GE(goblin, 0);
  CombatRecord rec;
  for (int32_t d = 1; d <= 3 && rec.targetCount == 0; ++d) {
    for (auto [dx, dy] : {std::pair{d, 0}, std::pair{-d, 0}, std::pair{0, d}, std::pair{0, -d}}) {
      const int32_t x = TileX(goblin) + dx, y = TileY(goblin) + dy;
      if (x < 0 || y < 0 || x >= gScene.GetMapColumns() || y >= gScene.GetMapRows()) continue;
      if (gScene.GetIconAt(x, y) >= 0 && gScene.GetIconAt(x, y) != mia) continue;
      gScene.GetIcon(mia)->SetPos(x * 48, y * 48);
      ActionRequestRecord q;
      q.actor = mia;
      q.kind = ActionRequestRecord::kAttack;
      q.attackStartX = x;
      q.attackStartY = y;
      q.attackTargetX = TileX(goblin);
      q.attackTargetY = TileY(goblin);
      rec = CombatRecord{};
      // Draws of 0: every chance holds, so the blow lands.
      ScriptRandom(std::vector<int32_t>(64, 0));
      gScene.GetCombatData(q, rec);
      if (rec.targetCount == 1) break;
    }
  }
  rec.returnScreen = &gScene;
  ASSERT_EQ(rec.targetCount, 1);
  int32_t loss = 0;
  for (int32_t h = 0; h < rec.results[0].hits; ++h) loss += clScene::GetHitHpDamage(rec.results[0], h);
  const int32_t before = HP(goblin);
  bool popup = false;
  int32_t lowestShown = INT32_MAX, transitionFrames = 0;
  const int frames = Play(rec, [&] {
    if (gEngine.GetProcess() != &gCombat) return;
    const clComPanel* opponent = gCombat.GetPanel(100);
    popup = popup || opponent->GetPopup(0).active != 0;
    lowestShown = std::min(lowestShown, opponent->GetShownHP());
    transitionFrames = std::max(transitionFrames, gEngine.GetTransitionNextFrame());
  });
  EXPECT_LT(frames, 3000);
  EXPECT_EQ(gEngine.GetTransitionFrameCount(), 12);
  EXPECT_EQ(transitionFrames, 12);
  ASSERT_GT(loss, 0) << "the rolled hit lands";
  EXPECT_TRUE(popup);
  EXPECT_LT(lowestShown, before);
  EXPECT_EQ(HP(goblin), std::max(before - loss, 0));
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(CombatEffectsPlaythrough, AnItemAndAFireballPlayOnTheMapWithRisingNumbers) {
  // Mia uses a herb (the healing item of quick animation 1) on herself.
  const int32_t mia = Find(fx::kCastMia, 2);
  ASSERT_GE(mia, 0);
  int32_t herb = -1;
  for (int32_t i = 0; i < ItemData.GetCount() && herb < 0; ++i)
    if (ItemData.GetData(i, itemcmd::kAnimation) == 1 && ItemData.GetData(i, itemcmd::kUseHP) < 0) herb = i;
  ASSERT_GE(herb, 0);
  const int32_t slot = gScene.GetIcon(mia)->AddItem(herb);
  ASSERT_GE(slot, 0);
  clCharData* chr = gScene.GetIcon(mia)->GetCharData();
  chr->SetData(attr::kHP, 10);
  ActionRequestRecord q;
  q.actor = mia;
  q.kind = ActionRequestRecord::kItem;
  q.itemSlot = slot;
  q.itemStartX = q.itemTargetX = TileX(mia);
  q.itemStartY = q.itemTargetY = TileY(mia);
  CombatRecord item;
  gScene.GetCombatData(q, item);
  item.returnScreen = &gScene;
  ASSERT_STREQ(item.quickName.data(), "Easy001");
  const int32_t gain = -clScene::GetHitHpDamage(item.results[0], 0);
  ASSERT_GT(gain, 0);
  int onMap = 0;
  Play(item, [&] {
    if (gEngine.GetProcess() == &gEasyAni) {
      ++onMap;
      EXPECT_EQ(HP(mia), 10);
    }
  });
  // Six frames of two ticks; the overlay is current after the first eleven.
  EXPECT_EQ(onMap, 11);
  EXPECT_EQ(HP(mia), 10 + gain);
  ASSERT_EQ(gDamageNumbers.GetActiveCount(), 1);
  const int32_t y0 = gDamageNumbers.GetSlot(0).y;
  EXPECT_EQ(gDamageNumbers.GetSlot(0).value, gain);
  h_->RunFrames(1);
  EXPECT_EQ(gDamageNumbers.GetSlot(0).y, y0 - 1);

  // Ashley's fireball on a goblin: its scene, then its quick animation.
  const int32_t ashley = Find(fx::kCastAshley, 1), goblin = Find(fx::kCastGoblin, 3);
  ASSERT_GE(ashley, 0);
  ASSERT_GE(goblin, 0);
  auto [x, y] = PlaceBeside(ashley, TileX(goblin), TileY(goblin));
  ASSERT_GE(x, 0);
  clCharData* caster = gScene.GetIcon(ashley)->GetCharData();
  caster->SetData(attr::kMP, 50);
  int32_t pos = -1;
  for (int32_t i = 0; i < clCharData::kMaxSkills && pos < 0; ++i)
    if (caster->GetSkill(i) == 0) pos = i;
  ASSERT_GE(pos, 0) << "the mage knows the fireball";
  ActionRequestRecord s;
  s.actor = ashley;
  s.kind = ActionRequestRecord::kSkill;
  s.skillPos = pos;
  s.skillStartX = x;
  s.skillStartY = y;
  s.skillTargetX = TileX(goblin);
  s.skillTargetY = TileY(goblin);
  CombatRecord fire;
  gScene.GetCombatData(s, fire);
  fire.returnScreen = &gScene;
  ASSERT_EQ(fire.kind, 3);
  ASSERT_STREQ(fire.quickName.data(), "Easy011");
  const int32_t before = HP(goblin), loss = clScene::GetHitHpDamage(fire.results[0], 0);
  bool scene = false, quick = false;
  Play(fire, [&] {
    scene = scene || gEngine.GetProcess() == &gCombat;
    if (gEngine.GetProcess() == &gEasyAni) {
      quick = true;
      EXPECT_EQ(HP(goblin), before);
    }
  });
  EXPECT_TRUE(scene);
  EXPECT_TRUE(quick);
  EXPECT_EQ(HP(goblin), std::max(before - loss, 0));
  if (loss != 0) {
    EXPECT_GE(gDamageNumbers.GetActiveCount(), 1);
  }
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(CombatEffectsPlaythrough, AStripSkillPlaysItsSceneThenTheBankOfItsFacing) {
  // Karl's blow along the ground, aimed at a goblin on the tile beside him:
  // its scene, then the quick animation of that facing at the actor, and
  // every target's first hit applied after its last frame.
  const int32_t karl = Find(fx::kCastKarl, 1), goblin = Find(fx::kCastGoblin, 3);
  ASSERT_GE(karl, 0);
  ASSERT_GE(goblin, 0);
  struct Facing {
    int32_t code, dx, dy;
    const char* name;
  };
  // The actor stands on the side opposite the facing.
  int32_t facing = -1, x = -1, y = -1;
  const char* bank = "";
  for (const Facing f : {Facing{4, 1, 0, "Easy017R"}, Facing{2, -1, 0, "Easy017L"}, Facing{1, 0, 1, "Easy017D"},
                         Facing{3, 0, -1, "Easy017U"}}) {
    const int32_t ax = TileX(goblin) - f.dx, ay = TileY(goblin) - f.dy;
    if (ax < 0 || ay < 0 || ax >= gScene.GetMapColumns() || ay >= gScene.GetMapRows()) continue;
    if (gScene.GetIconAt(ax, ay) >= 0 && gScene.GetIconAt(ax, ay) != karl) continue;
    facing = f.code;
    x = ax;
    y = ay;
    bank = f.name;
    break;
  }
  ASSERT_GE(facing, 0);
  gScene.GetIcon(karl)->SetPos(x * 48, y * 48);
  clCharData* chr = gScene.GetIcon(karl)->GetCharData();
  chr->SetData(attr::kMP, 20);
  int32_t pos = -1;
  for (int32_t i = 0; i < clCharData::kMaxSkills && pos < 0; ++i)
    if (chr->GetSkill(i) >= 0 && SkillData.GetData(chr->GetSkill(i), skillcmd::kPresentation) == 6) pos = i;
  ASSERT_GE(pos, 0) << "the swordsman knows the strip blow";
  ActionRequestRecord q;
  q.actor = karl;
  q.kind = ActionRequestRecord::kSkill;
  q.skillPos = pos;
  q.skillStartX = x;
  q.skillStartY = y;
  q.skillTargetX = facing;
  q.skillTargetY = 0;
  CombatRecord rec;
  // Draws of 0: every chance holds, so the blow lands.
  ScriptRandom(std::vector<int32_t>(256, 0));
  gScene.GetCombatData(q, rec);
  rec.returnScreen = &gScene;
  ASSERT_EQ(rec.kind, 6);
  EXPECT_STREQ(rec.quickName.data(), bank);
  ASSERT_GE(rec.targetCount, 1);
  std::vector<int32_t> targets, expected;
  bool goblinHit = false;
  for (int32_t t = 0; t < rec.targetCount; ++t) {
    const int32_t u = rec.results[static_cast<size_t>(t)].target;
    targets.push_back(HP(u));
    expected.push_back(std::max(HP(u) - clScene::GetHitHpDamage(rec.results[static_cast<size_t>(t)], 0), 0));
    goblinHit = goblinHit || (u == goblin && clScene::GetHitHpDamage(rec.results[static_cast<size_t>(t)], 0) > 0);
  }
  ASSERT_TRUE(goblinHit) << "the rolled blow lands on the goblin";
  auto hps = [&] {
    std::vector<int32_t> v;
    for (int32_t t = 0; t < rec.targetCount; ++t) v.push_back(HP(rec.results[static_cast<size_t>(t)].target));
    return v;
  };
  bool scene = false;
  int onMap = 0;
  const int frames = Play(rec, [&] {
    scene = scene || gEngine.GetProcess() == &gCombat;
    if (gEngine.GetProcess() == &gEasyAni) {
      ++onMap;
      EXPECT_EQ(hps(), targets);
    }
  });
  EXPECT_LT(frames, 3000);
  EXPECT_TRUE(scene);
  // The overlay opens at the end of the scene's last frame, then steps its
  // six frames of two ticks: current over twelve frames.
  EXPECT_EQ(onMap, 12);
  EXPECT_EQ(hps(), expected);
  EXPECT_EQ(GetLogLine(0), "");
}

}  // namespace
