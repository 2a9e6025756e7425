// The computer's decision for one unit. BM_ComputerDecision/<profile> runs
// one DecideUnit of a mode-2 enemy per iteration on a 64 x 64 map of mixed
// entry costs with 60 units (two fronts, leaders, aura carriers); the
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
// allocs per phase.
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
#include "fixtures/battle_world.h"
#include "fixtures/map_builders.h"
#include "fixtures/sf2_builder.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kSide = 64;
constexpr int32_t kUnits = 60;

enum Profile { kMelee, kArcher, kCaster, kHeavy, kApproach, kExtreme };

// Items: 0 sword (1), 1 bow (2-3), 2 salve (own side, heal 40), 3 fire charm
// (radius 1, reach 1-2), 4 ether (own side MP), 5 smoke (radius 2, poison).
// Skills 0-5 the caster's (cut, heal, fireball radius 1, gale strip, blast
// radius 2, poison fog); 6-13 the heavy's extra ones (reach up to 5, radius
// up to 2); 14-29 the extreme's (reach 8).
fx::TableFiles Tables() {
  fx::TableFiles t = fx::BattleTables();
  std::vector<fx::Bytes> items;
  {
    fx::ItemSpec s;
    s.name = "劍";
    s.equipKind = 1;
    s.category = 1;
    s.attack = 10;
    s.hit = 60;
    s.attackMin = 1;
    s.attackMax = 1;
    items.push_back(fx::ItemRecord(s));
    s.name = "弓";
    s.attackMin = 2;
    s.attackMax = 3;
    items.push_back(fx::ItemRecord(s));
    fx::ItemSpec u;
    u.attackMax = 0;
    u.name = "藥草";
    u.useTarget = 2;
    u.useHit = 100;
    u.useHP = -40;
    u.useMax = 1;
    u.useAfterMove = 1;
    items.push_back(fx::ItemRecord(u));
    u.name = "火焰瓶";
    u.useTarget = 1;
    u.useHP = 30;
    u.useMin = 1;
    u.useMax = 2;
    u.useHalfWidth = 1;
    items.push_back(fx::ItemRecord(u));
    u.name = "魔水";
    u.useTarget = 2;
    u.useHP = 0;
    u.useMP = -20;
    u.useMin = 0;
    u.useMax = 1;
    u.useHalfWidth = 0;
    items.push_back(fx::ItemRecord(u));
    u.name = "毒煙";
    u.useTarget = 1;
    u.useMP = 0;
    u.useMin = 1;
    u.useMax = 3;
    u.useHalfWidth = 2;
    u.useEffect = {9, 0, 0};
    u.useEffectChance = {80, 0, 0};
    items.push_back(fx::ItemRecord(u));
  }
  t.Set("Item.dat", fx::TableFile(items));
  std::vector<fx::Bytes> skills;
  auto skill = [&](const char* name, uint8_t type, int16_t power, uint8_t target, uint8_t area, uint8_t minR,
                   uint8_t maxR, uint8_t half, uint8_t effect) {
    fx::SkillSpec s;
    s.name = name;
    s.type = type;
    s.costKind = 1;
    s.cost = 5;
    s.hit = 90;
    s.hpKind = 2;
    s.hpPower = power;
    s.targetKind = target;
    s.area = area;
    s.minRange = minR;
    s.maxRange = maxR;
    s.halfWidth = half;
    s.afterMove = 1;
    s.effect = {effect, 0, 0};
    s.effectChance = {static_cast<uint8_t>(effect != 0 ? 60 : 0), 0, 0};
    s.presentation = 2;
    skills.push_back(fx::SkillRecord(s));
  };
  skill("斬擊", 1, 60, 0, 0, 1, 1, 0, 0);
  skill("治療", 0, -50, 1, 0, 0, 2, 0, 0);
  skill("火球", 0, 40, 0, 0, 1, 4, 1, 0);
  skill("烈風", 0, 40, 0, 1, 1, 3, 1, 0);
  skill("爆炎", 0, 50, 0, 0, 2, 4, 2, 0);
  skill("毒霧", 0, 0, 0, 0, 1, 3, 1, 9);
  for (int32_t k = 0; k < 8; ++k)
    skill("重技", static_cast<uint8_t>(k % 2), static_cast<int16_t>(k == 3 ? -40 : 30 + 5 * k),
          static_cast<uint8_t>(k == 3 ? 1 : 0), 0, static_cast<uint8_t>(k % 3), static_cast<uint8_t>(3 + k % 3),
          static_cast<uint8_t>(k % 3), static_cast<uint8_t>(k == 5 ? 10 : 0));
  for (int32_t k = 0; k < 16; ++k)
    skill("極技", static_cast<uint8_t>(k % 2), static_cast<int16_t>(k % 4 == 3 ? -40 : 30 + 3 * k),
          static_cast<uint8_t>(k % 4 == 3 ? 1 : 0), static_cast<uint8_t>(k % 5 == 4 ? 1 : 0),
          static_cast<uint8_t>(k % 3), 8, static_cast<uint8_t>(k % 3), static_cast<uint8_t>(k % 6 == 1 ? 9 : 0));
  t.Set("Skill.dat", fx::TableFile(skills));
  fx::ClassSpec foot;
  foot.name = "步";
  foot.moveCost = {1, 2, 1, 3, 80, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // type 4: walls
  t.Set("Class.dat", fx::TableFile({fx::ClassRecord(foot)}));
  return t;
}

void LoadTables() {
  static fx::TableFiles t = Tables();
  gFlagMap.LoadFrom(*t.Find("BitMap.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  gClassData.LoadFrom(*t.Find("Class.dat"));
  SkillData.LoadFrom(*t.Find("Skill.dat"));
  gMapEffData.LoadFrom(*t.Find("MapEff.dat"));
  gProperty.LoadFrom(*t.Find("Property.dat"));
}

// Two fronts across the middle: the own side in columns 26-29, the enemies
// in 34-37, 30 each, every fourth led by the unit before it, every fifth
// carrying an aura. The deciding unit is enemy 0 at (34, 32); for the
// approach profile it stands at (60, 60) in a pen of walls.
int32_t Build(Profile p) {
  LoadTables();
  gScene.Reset();
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const bool penned = p == kApproach;
  // Each side is placed on its own drawing of the same terrain.
  auto side = [&](int32_t camp) {
    std::vector<std::vector<char>> letters(kSide, std::vector<char>(kSide, 0));
    std::vector<fx::BattleUnit> units;
    for (int32_t k = 0; k < kUnits / 2; ++k) {
      int32_t x = (camp == 3 ? 34 : 26) + k % 4, y = 18 + k;
      if (camp == 3 && k == 0) {
        x = penned ? 60 : 34;
        y = penned ? 60 : 32;
      }
      fx::BattleUnit u;
      u.letter = kLetters[k];
      u.camp = camp;
      u.strength = 30 + k % 7;
      u.magic = 20 + k % 5;
      u.agility = 80;
      u.stamina = 20 + k % 4;
      u.hp = 40 + (k * 7) % 50;
      u.maxHP = 100;
      u.mp = 40;
      u.maxMP = 40;
      u.items = {0, 2};
      u.weaponSlot = 0;
      u.attrs[16] = 4;
      if (k % 4 == 3) u.leader = kLetters[k - 1];
      if (k % 5 == 0) u.properties = {k % 10 == 0 ? 10 : 11};
      letters[static_cast<size_t>(y)][static_cast<size_t>(x)] = u.letter;
      units.push_back(u);
    }
    if (camp == 3) {
      fx::BattleUnit& me = units[0];
      me.properties.clear();
      switch (p) {
        case kMelee: me.attrs[16] = 6; break;
        case kArcher: me.attrs[16] = 5; me.items = {1}; break;
        case kCaster: me.attrs[16] = 5; me.skills = {0, 1, 2, 3, 4, 5}; me.items = {0, 2, 3}; break;
        case kHeavy: me.attrs[16] = 8; me.skills = {6, 7, 8, 9, 10, 11, 12, 13}; me.items = {0, 2, 3, 4, 5}; break;
        case kApproach: me.attrs[16] = 6; me.items = {0}; me.hp = me.maxHP; break;
        case kExtreme:
          me.attrs[16] = 16;
          for (int32_t k = 14; k < 30; ++k) me.skills.push_back(k);
          break;
      }
    }
    std::vector<std::string> rows(kSide);
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        int terrain = (x * 7 + y * 3) % 4;
        if (penned && ((x == 57 && y >= 57) || (y == 57 && x >= 57))) terrain = 4;
        const char c = letters[static_cast<size_t>(y)][static_cast<size_t>(x)];
        rows[static_cast<size_t>(y)] += (x ? " " : "") + std::to_string(terrain) + (c ? std::string(1, c) : std::string());
      }
    }
    fx::PlaceBattleWorld(rows, units);
  };
  side(3);
  side(1);
  gScene.GetIcon(0)->SetAIMode(2);
  return 0;
}

void Decide(benchmark::State& state, Profile p, bool plain) {
  const int32_t unit = Build(p);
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
  const std::pair<const char*, Profile> profiles[] = {
      {"melee", kMelee}, {"archer", kArcher}, {"caster", kCaster}, {"heavy", kHeavy}, {"approach", kApproach}};
  for (const auto& [name, p] : profiles) {
    const Profile profile = p;
    benchmark::RegisterBenchmark((std::string("BM_ComputerDecision/") + name).c_str(),
                                 [profile](benchmark::State& s) { Decide(s, profile, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_ComputerDecisionPlain/") + name).c_str(),
                                 [profile](benchmark::State& s) { Decide(s, profile, true); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_ComputerDecisionExtreme", [](benchmark::State& s) { Decide(s, kExtreme, false); })
      ->Unit(benchmark::kMillisecond);
}

const bool gRegistered = (Register(), true);

BenchDisplay gPhaseDisplay;

void WriteBenchFile(const std::string& path, const Bytes& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
}

// The melee world in a running engine: every enemy in mode 2, the scene
// current and settled, the phase counter at the enemies' phase less one
// (the driver starts with the allies, who are none here).
void PhaseWorld(const std::string& dir) {
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gPhaseDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  gBaseDir = dir;
  Build(kMelee);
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
  char pattern[] = "/tmp/qir-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
  WriteBenchFile(dir + "/Data/Cusor.sf2", fx::SolidGroupBank({0x7FFF, 0x7FE0, 0x03FF, 0x7C1F, 0x001F, 0x03E0}, true));
  WriteBenchFile(dir + "/Data/RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true));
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
  std::error_code ec;
  if (dir.rfind("/tmp/qir-bench-", 0) == 0) std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_EnemyPhase)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
