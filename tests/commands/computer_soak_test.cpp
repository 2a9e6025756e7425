// Long runs of the computer sides on the sample game's first map: every own
// unit is handed to the computer, and the sides fight turn after turn with
// nobody at the keys but an Enter for each message and the goal window. No
// run may log a line or push a unit's HP out of its range, and a run is a
// pure function of its seed: run again, or with the plain search work, it
// ends in the same state.
//
// QIR_SOAK_SEEDS (number of seeds) and QIR_SOAK_TURNS (turns a run) make the
// runs longer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/scene.h"
#include "commands/computer_snapshot.h"
#include "commands/computer_turn.h"
#include "commands/goalview.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "fixtures/sample_map.h"
#include "harness.h"
#include "town/city.h"

namespace {

int32_t EnvCount(const char* name, int32_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == 0) return fallback;
  const long n = std::strtol(v, nullptr, 10);
  return n > 0 && n < 100000 ? static_cast<int32_t>(n) : fallback;
}

struct SoakRun {
  uint64_t hash = 0;
  int32_t turns = 0;    // turns begun
  bool left = false;    // the battle left the map
  std::string fault;    // the first broken rule, "" when none
};

// One run of the given number of turns (or until an event leaves the map).
SoakRun Soak(uint32_t seed, int32_t turns, bool plain) {
  SoakRun run;
  qt::Harness h(qt::HarnessOptions{.writeData = false}, QIR_GAME_DIR);
  if (!h.Start()) {
    run.fault = "start";
    return run;
  }
  h.MouseMove(320, 240);
  SetChoicePlainWork(plain);
  gCity.JoinIcon(fx::kCastKarl, 1, {0, 5, -1});
  if (!gScene.LoadMap(1, gCity)) {
    run.fault = "map: " + h.Log()[0];
    return run;
  }
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    clIcon* icon = gScene.GetIcon(i);
    if (icon->GetCharData()->GetData(attr::kCamp) != 1) continue;
    icon->GetCharData()->SetData(attr::kCamp, 2);
    icon->SetAIMode(2);
    for (int32_t p = 0; p < 4; ++p) icon->SetAIParam(p, -1);
  }
  SeedRandom(seed);
  // A turn is three phases; a phase of the sample map's sides never needs
  // more than a few thousand frames.
  const int64_t cap = static_cast<int64_t>(turns) * 3 * 20000;
  for (int64_t frame = 1; frame <= cap; ++frame) {
    h.RunFrames(1);
    const clProcess* current = gEngine.GetProcess();
    if ((current == &gMessage || current == &gGoalView) && frame % 40 == 0) h.Press(13);
    if (GetLogLine(0) != "") {
      run.fault = "log at frame " + std::to_string(frame) + ": " + GetLogLine(0);
      break;
    }
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      const clCharData* c = gScene.GetIcon(i)->GetCharData();
      const int32_t hp = c->GetData(attr::kHP);
      if (hp < 0 || hp > c->GetData(attr::kMaxHP)) {
        run.fault = "unit " + std::to_string(i) + " HP " + std::to_string(hp) + " at frame " + std::to_string(frame);
        break;
      }
    }
    if (!run.fault.empty()) break;
    if (gScene.GetMapNumber() < 0 || gScene.GetIconCount() == 0) {
      run.left = true;
      break;
    }
    run.turns = gScene.GetPhase() / 3 + 1;
    if (run.turns > turns) break;
  }
  if (run.fault.empty() && !run.left && run.turns <= turns) run.fault = "the frame cap was reached";
  run.hash = cpt::StateHash();
  SetChoicePlainWork(false);
  return run;
}

uint32_t SeedOf(int32_t n) { return 1000u + 7919u * static_cast<uint32_t>(n); }

// Seed n: a run, the same run again, and the run with the plain search work.
void SoakSeed(int32_t n) {
  const std::string game = QIR_GAME_DIR;
  ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
  const int32_t turns = EnvCount("QIR_SOAK_TURNS", 12);
  const uint32_t seed = SeedOf(n);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const SoakRun first = Soak(seed, turns, false);
  ASSERT_EQ(first.fault, "");
  EXPECT_GE(first.turns, 2);  // the computer sides played at least one whole turn
  const SoakRun again = Soak(seed, turns, false);
  EXPECT_EQ(again.fault, "");
  EXPECT_EQ(again.hash, first.hash);
  const SoakRun plainRun = Soak(seed, turns, true);
  EXPECT_EQ(plainRun.fault, "");
  EXPECT_EQ(plainRun.hash, first.hash);
}

// The three seeds are three tests, so that they run side by side.
TEST(ComputerSoak, SampleMapOneSeed0) { SoakSeed(0); }
TEST(ComputerSoak, SampleMapOneSeed1) { SoakSeed(1); }
TEST(ComputerSoak, SampleMapOneSeed2) { SoakSeed(2); }

// QIR_SOAK_SEEDS above 3 adds the seeds from the fourth on.
TEST(ComputerSoak, SampleMapOneMoreSeeds) {
  const int32_t seeds = EnvCount("QIR_SOAK_SEEDS", 3);
  for (int32_t n = 3; n < seeds; ++n) SoakSeed(n);
}

}  // namespace
