// Battle rules. The computer turn (10 ms per unit on a 64x64 map with 60
// units) builds and weighs results thousands of times for one decision, so
// these measure one combat record of an attack with its counterattack, one of
// a radius-2 skill that hits 8 units, and the attack and skill results alone,
// all among 60 units; "allocs" reports heap allocations per call (none
// expected). Goals: ResolveAttack and CalcSkillDamage within 2 us, the
// one-target GetCombatData within 10 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "battle/combat_record.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/log.h"
#include "engine/random.h"
#include "fixtures/battle_world.h"

namespace {

constexpr int32_t kSide = 64;
constexpr int32_t kUnits = 60;

// The world of every case: a (camp 1, sword, blast and cut skills) next to b
// (camp 3, sword); m (camp 1) three tiles from 8 enemies packed within two
// tiles of (40, 40); the rest of the 60 units spread over the map, some with
// leaders and aura properties so that the support scans do their work.
struct World {
  int32_t a = 0, b = 1, m = 2;
};

World Build() {
  static bool tablesLoaded = false;
  if (!tablesLoaded) {
    fx::TableFiles t = fx::BattleTables();
    gFlagMap.LoadFrom(*t.Find("BitMap.dat"));
    ItemData.LoadFrom(*t.Find("Item.dat"));
    gBaseData.LoadFrom(*t.Find("BaseData.dat"));
    gClassData.LoadFrom(*t.Find("Class.dat"));
    SkillData.LoadFrom(*t.Find("Skill.dat"));
    gMapEffData.LoadFrom(*t.Find("MapEff.dat"));
    gProperty.LoadFrom(*t.Find("Property.dat"));
    tablesLoaded = true;
  }
  gScene.Reset();
  std::vector<std::string> rows(kSide, std::string());
  const std::vector<std::pair<int32_t, int32_t>> pack = {{40, 40}, {39, 40}, {41, 40}, {40, 39},
                                                         {40, 41}, {39, 39}, {41, 41}, {40, 42}};
  std::vector<fx::BattleUnit> units;
  auto cell = [&](int32_t x, int32_t y) -> char {
    if (x == 30 && y == 30) return 'a';
    if (x == 31 && y == 30) return 'b';
    if (x == 37 && y == 40) return 'm';
    for (size_t i = 0; i < pack.size(); ++i)
      if (pack[i].first == x && pack[i].second == y) return static_cast<char>('c' + i);
    return 0;
  };
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const char letter = cell(x, y);
      const int terrain = (x * 7 + y * 3) % 4;
      if (x != 0) rows[y] += ' ';
      rows[y] += static_cast<char>('0' + terrain);
      if (letter != 0) rows[y] += letter;
    }
  }
  fx::BattleUnit a = fx::BattleUnit();
  a.letter = 'a';
  a.camp = 1;
  a.strength = 60;
  a.magic = 40;
  a.agility = 80;
  a.stamina = 50;
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  a.skills = {fx::kCutSkill, fx::kBlastSkill};
  a.properties = {2, 3};
  fx::BattleUnit b = a;
  b.letter = 'b';
  b.camp = 3;
  b.skills = {};
  b.properties = {10};
  fx::BattleUnit m = a;
  m.letter = 'm';
  units = {a, b, m};
  for (size_t i = 0; i < pack.size(); ++i) {
    fx::BattleUnit e = b;
    e.letter = static_cast<char>('c' + i);
    e.properties = {static_cast<int32_t>(i % 2 ? 11 : 12)};
    units.push_back(e);
  }
  fx::PlaceBattleWorld(rows, units);
  // The rest: spread over the map, alternate camps, every third with a leader.
  uint32_t seed = 4242;
  while (gScene.GetIconCount() < kUnits) {
    seed = seed * 1103515245u + 12345u;
    const int32_t x = static_cast<int32_t>((seed >> 16) % kSide);
    seed = seed * 1103515245u + 12345u;
    const int32_t y = static_cast<int32_t>((seed >> 16) % kSide);
    if (gScene.GetIconAt(x * 48, y * 48) >= 0 || (std::abs(x - 40) + std::abs(y - 40) <= 3)) continue;
    const int32_t n = gScene.GetIconCount();
    auto icon = std::make_unique<clIcon>();
    clCharData& c = *icon->GetCharData();
    c.SetData(attr::kPresent, 1);
    c.SetData(attr::kCamp, 1 + n % 3);
    c.SetData(attr::kStrength, 40);
    c.SetData(attr::kStamina, 40);
    c.SetData(attr::kHP, 80);
    c.SetData(attr::kBaseMaxHP, 80);
    c.SetData(attr::kLeader, n % 3 == 0 ? n - 1 : -1);
    if (n % 5 == 0) c.AddState(10);
    if (n % 7 == 0) c.AddState(11);
    icon->SetPos(x * 48, y * 48);
    gScene.AddIcon(std::move(icon));
  }
  gScene.GetIcon(0)->GetCharData()->SetData(attr::kLeader, 20);
  return World{};
}

template <typename Body>
void Run(benchmark::State& state, Body body) {
  SeedRandom(7);
  body();  // warm-up
  const size_t before = bench::AllocationCount();
  for (auto _ : state) body();
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  ClearLog();
}

void BM_GetCombatDataAttackWithCounter(benchmark::State& state) {
  const World w = Build();
  ActionRequestRecord q;
  q.actor = w.a;
  q.kind = ActionRequestRecord::kAttack;
  q.attackStartX = 30;
  q.attackStartY = 30;
  q.attackTargetX = 31;
  q.attackTargetY = 30;
  auto rec = std::make_unique<CombatRecord>();
  Run(state, [&] {
    gScene.GetCombatData(q, *rec);
    benchmark::DoNotOptimize(rec->exp);
  });
  state.counters["targets"] = rec->targetCount;
  state.counters["counter"] = rec->counterattack;
}
BENCHMARK(BM_GetCombatDataAttackWithCounter);

void BM_GetCombatDataSkillRadius2Hits8(benchmark::State& state) {
  const World w = Build();
  ActionRequestRecord q;
  q.actor = w.m;
  q.kind = ActionRequestRecord::kSkill;
  q.skillPos = 1;
  q.skillStartX = 37;
  q.skillStartY = 40;
  q.skillTargetX = 40;
  q.skillTargetY = 40;
  auto rec = std::make_unique<CombatRecord>();
  Run(state, [&] {
    gScene.GetCombatData(q, *rec);
    benchmark::DoNotOptimize(rec->exp);
  });
  state.counters["targets"] = rec->targetCount;
}
BENCHMARK(BM_GetCombatDataSkillRadius2Hits8);

void BM_ResolveAttack(benchmark::State& state) {
  const World w = Build();
  AttackResultRecord r;
  Run(state, [&] {
    gScene.ResolveAttack(w.a, w.b, r);
    benchmark::DoNotOptimize(r.hits);
  });
}
BENCHMARK(BM_ResolveAttack);

void BM_CalcSkillDamage(benchmark::State& state) {
  const World w = Build();
  AttackResultRecord r;
  Run(state, [&] {
    gScene.CalcSkillDamage(fx::kCutSkill, w.a, w.b, r);
    benchmark::DoNotOptimize(r.hits);
  });
}
BENCHMARK(BM_CalcSkillDamage);

}  // namespace
