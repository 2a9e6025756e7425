// The computer's decision for one unit. BM_ComputerDecision/<profile> runs
// one DecideUnit of a mode-2 enemy per iteration on a 64 x 64 map of mixed
// entry costs with 60 units (two fronts, leaders, aura carriers), and
// BM_ComputerDecision/<profile>/120x40:<units> on a 120 x 40 map with 120 or
// 254 units, both armies within 32 rows; the
// profiles give the unit different reach: melee (movement 6, reach 1),
// archer (5, reach 2-3), caster (5, six skills and two items), heavy (8,
// eight skills of reach up to 5 and radius up to 2, four items), approach
// (nothing in reach, the nearest opponent walled off). Counters per
// decision: collections, searches, draws, allocs. Goal: each within 10 ms,
// no allocation. BM_ComputerDecisionPlain/<profile> is the plain work for
// the ratio; BM_ComputerDecisionExtreme (movement 16, sixteen skills of
// reach 8) has no goal.
//
// BM_EnemyPhase plays the enemies' whole phase on the same map (the 30
// enemies, mode 2) in whole engine frames, from the driver's start to the
// scene current again, with no combat descriptions (an action leaves no
// scene to play). Counters: frames, the slowest frame in which a unit
// decided and the slowest other frame (ms; goal: every frame within 1 ms),
// allocs per phase. The bench writes neither combat scenes nor phase banners,
// so those allocations are the lookups of missing files: each combat's scene
// files (11 a combat) and the two banners "EPH.sf2" and "PPH.sf2" (15 each).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_files.h"
#include "bench_display.h"
#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/computer_internal.h"
#include "commands/computer_turn.h"
#include "data/basedata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "fixtures/decision_world.h"
#include "fixtures/map_builders.h"
#include "fixtures/sf2_builder.h"
#include "platform/platform.h"

namespace {

void Decide(benchmark::State& state, fx::DecisionProfile p, bool plain, fx::DecisionMap m = {}) {
  const int32_t unit = fx::BuildDecisionWorld(p, m);
  SetChoicePlainWork(plain);
  auto once = [&] {
    SeedRandom(11);
    gComputerTurn.SetSide(0);
    gComputerTurn.SetUnit(unit);
    gComputerTurn.ClearQueue();
    gComputerTurn.DecideUnit();
  };
  once();  // warm-up
  const choice::Stats before = choice::Counted();
  once();  // the draw count starts again at the seed
  const uint64_t draws = RandomDrawCount();
  const choice::Stats after = choice::Counted();
  state.counters["collections"] = static_cast<double>(after.collections - before.collections);
  state.counters["searches"] = static_cast<double>(after.searches - before.searches);
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["kind"] = gComputerTurn.GetRequest().kind;
  const size_t allocs = bench::AllocationCount();
  for (auto _ : state) once();
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs) / static_cast<double>(state.iterations());
  SetChoicePlainWork(false);
  ClearLog();
}

void Register() {
  using P = fx::DecisionProfile;
  const std::pair<const char*, P> profiles[] = {
      {"melee", P::kMelee}, {"archer", P::kArcher}, {"caster", P::kCaster}, {"heavy", P::kHeavy}, {"approach", P::kApproach}};
  const std::pair<const char*, fx::DecisionMap> maps[] = {
      {"", fx::DecisionMap{}}, {"/120x40:120", fx::kWideMap120}, {"/120x40:254", fx::kWideMap254}};
  for (const auto& [suffix, m] : maps) {
    for (const auto& [name, p] : profiles) {
      const P profile = p;
      const fx::DecisionMap map = m;
      benchmark::RegisterBenchmark((std::string("BM_ComputerDecision/") + name + suffix).c_str(),
                                   [profile, map](benchmark::State& s) { Decide(s, profile, false, map); })
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((std::string("BM_ComputerDecisionPlain/") + name + suffix).c_str(),
                                   [profile, map](benchmark::State& s) { Decide(s, profile, true, map); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("BM_ComputerDecisionExtreme", [](benchmark::State& s) { Decide(s, fx::DecisionProfile::kExtreme, false); })
      ->Unit(benchmark::kMillisecond);
}

const bool gRegistered = (Register(), true);

BenchDisplay gPhaseDisplay;

using bench::WriteFile;

// The melee world in a running engine: every enemy in mode 2, the scene
// current and settled, the phase counter at the enemies' phase less one
// (the driver starts with the allies, who are none here).
void PhaseWorld(const std::string& dir) {
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gPhaseDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  gBaseDir = dir;
  fx::BuildDecisionWorld(fx::DecisionProfile::kMelee);
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i)
    if (gScene.GetIcon(i)->GetCharData()->GetData(attr::kCamp) == 3) gScene.GetIcon(i)->SetAIMode(2);
  gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr());
  gEngine.OnMouseMove(320, 240, 0);
  gEngine.SetProcess(&gScene);
  for (int i = 0; i < 3; ++i) gEngine.Frame();
  SeedRandom(5);
  gComputerTurn.Reset();
  gComputerTurn.Start();
}

void BM_EnemyPhase(benchmark::State& state) {
  const std::string dir = bench::MakeScratchDir();
  WriteFile(dir + "/Data/Cusor.sf2", fx::SolidGroupBank({0x7FFF, 0x7FE0, 0x03FF, 0x7C1F, 0x001F, 0x03E0}, true));
  WriteFile(dir + "/Data/RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true));
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  double slowestDecision = 0, slowestOther = 0;
  int64_t frames = 0, allocs = 0, phases = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PhaseWorld(dir);
    state.ResumeTiming();
    const size_t before = bench::AllocationCount();
    int64_t n = 0;
    while (gEngine.GetProcess() != &gScene && n < 200000) {
      const int32_t unit = gComputerTurn.GetUnit();
      const double t0 = now();
      gEngine.Frame();
      const double ms = now() - t0;
      double& slot = gComputerTurn.GetUnit() != unit ? slowestDecision : slowestOther;
      slot = std::max(slot, ms);
      ++n;
    }
    // The first phase warms the caches and pools up.
    if (phases++ > 0) allocs += static_cast<int64_t>(bench::AllocationCount() - before);
    frames = n;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["slowest_decision_ms"] = slowestDecision;
  state.counters["slowest_other_ms"] = slowestOther;
  state.counters["allocs"] = phases > 1 ? static_cast<double>(allocs) / static_cast<double>(phases - 1) : 0;
  gScene.Reset();
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
  ClearLog();
  bench::RemoveScratchDir(dir);
}
BENCHMARK(BM_EnemyPhase)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
