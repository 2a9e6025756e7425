// The sample game's combat files: every description loads without a log
// line, and an attack with its counterattack plays to the end over them.
// The data set is the one the tools write next to the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "combat_support.h"
#include "engine/settings.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

// Fixture that runs the engine over the generated game folder and puts its own units on a 10 x 10
// map.
class CombatSample : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running, so a missing data set shows up as one
  // clear failure.
  void SetUp() override {
    const std::string dir = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(dir + "/Scene.dat")) << "the sample game is built with the tools";
    qt::HarnessOptions o;
    o.writeData = false;
    h = std::make_unique<qt::Harness>(o, dir);
    ASSERT_TRUE(h->Start());
    gScene.SetMapForTests(10, 10);
    ClearLog();
  }
  // Tile coordinates become pixels at 48 per tile: tile (3, 2) gives (144, 96).
  clIcon* Unit(int32_t tx, int32_t ty, int32_t camp, int32_t picture, int32_t hp) {
    auto icon = std::make_unique<clIcon>();
    icon->SetPos(tx * 48, ty * 48);
    clCharData* c = icon->GetCharData();
    c->SetData(attr::kCamp, camp);
    c->SetData(attr::kPresent, 1);
    c->SetData(attr::kBaseId, picture);
    c->SetData(attr::kBaseMaxHP, 100);
    c->SetData(attr::kHP, hp);
    // Taken before the move empties the unique_ptr; the scene owns the icon from then on, so
    // callers must not delete it.
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }
  std::unique_ptr<qt::Harness> h;
};

TEST_F(CombatSample, EveryDescriptionLoadsCleanly) {
  // Index and picture are the same number, so a scene's actor number also picks its unit. Units 4
  // to 6 get camp 3, the others camp 1.
  for (int p = 0; p < 9; ++p) Unit(p, 1, p < 4 || p > 6 ? 1 : 3, p, 50);
  // These two become units 9 and 10, the targets of the records below.
  Unit(0, 2, 3, 4, 50);
  Unit(1, 2, 3, 5, 50);
  std::vector<std::string> names;
  char name[32];
  for (int p = 0; p < 9; ++p) {
    std::snprintf(name, sizeof name, "Att%03d", p);
    names.push_back(name);
    std::snprintf(name, sizeof name, "fgb%03d", p);
    names.push_back(name);
    std::snprintf(name, sizeof name, "Fgb%03d", p);
    names.push_back(name);
  }
  for (const char* s :
       {"S000002", "S001000", "S001003", "S006002", "S007002", "S008000", "S008003", "S000008", "S007008"})
    names.push_back(s);
  for (const std::string& n : names) {
    for (int targets : {1, 2}) {
      SCOPED_TRACE(n + " with " + std::to_string(targets) + " targets");
      // Skips the letters and keeps the last three digits: "S001003" gives 1003 % 1000 = 3,
      // "fgb004" gives 4.
      const int actor = std::atoi(n.c_str() + (n[0] == 'S' ? 1 : 3)) % 1000;
      CombatRecord r = ct::Record(actor, targets == 1 ? std::vector<int32_t>{9} : std::vector<int32_t>{9, 10});
      r.returnScreen = &gScene;
      std::snprintf(r.sceneName.data(), r.sceneName.size(), "%s", n.c_str());
      // Set again on each pass, so that finding gCombat current afterwards is the work of this
      // Start.
      gEngine.SetProcess(&gScene);
      gCombat.Start(&r);
      EXPECT_EQ(gEngine.GetProcess(), &gCombat);
      EXPECT_EQ(GetLogLine(0), "");
      gCombat.Release();
    }
  }
}

TEST_F(CombatSample, AnAttackAndItsCounterattackPlayToTheEnd) {
  clIcon* swordsman = Unit(2, 2, 1, 0, 45);
  // 25 HP outlasts both hits, which take 14, so the goblin is alive to strike back.
  clIcon* goblin = Unit(3, 2, 3, 4, 25);
  fx::PlaybackSpec s;
  s.actor = 0;
  s.scene = "Att000";
  s.counterScene = "fgb004";
  s.counter = true;
  fx::PlaybackTarget t;
  t.unit = 1;
  t.hits = {fx::PlaybackHit{}, fx::PlaybackHit{}};
  t.hits[0].hp = 8;
  t.hits[1].hp = 6;
  s.targets = {t};
  s.counterResult.unit = 0;
  s.counterResult.hits[0].hp = 5;
  s.returnScreen = &gScene;
  const CombatRecord r = fx::BuildPlaybackRecord(s);
  gEngine.SetProcess(&gScene);
  gCombat.Start(&r);
  ASSERT_EQ(gEngine.GetProcess(), &gCombat);
  int frames = 0;
  // The frame cap turns a scene that never returns into a failed check instead of an endless loop.
  while (gEngine.GetProcess() != &gScene && frames < 3000) {
    h->RunFrames(1);
    ++frames;
  }
  EXPECT_LT(frames, 3000);
  // Leaves 11; a hit applied twice or skipped would give another value.
  EXPECT_EQ(goblin->GetCharData()->GetData(attr::kHP), 25 - 8 - 6);
  EXPECT_EQ(swordsman->GetCharData()->GetData(attr::kHP), 45 - 5);
  EXPECT_EQ(GetLogLine(0), "");
  EXPECT_EQ(gShowCursor, 1);
}

}  // namespace
