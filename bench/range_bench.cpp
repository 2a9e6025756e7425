// Range and path searches. The computer turn runs these searches very many
// times for one unit's decision (goal: 10 ms per unit on a 64x64 map with 60
// units), so every case is measured twice: "bounded" clears only the map's
// tiles, scans only the box of entered tiles for results, marks excluded
// tiles once and reads each tile's terrain once per flood; "plain" is the
// reference that clears all 10000 block-map bytes, scans every tile, walks
// the exclusion list for every tile and reads the terrain on every try. Both
// give the same answers (tests/range_test.cpp checks that); "allocs" reports
// heap allocations per call (none expected).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "alloc_counter.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "engine/log.h"

namespace {

// A deterministic mixed map: mostly plain (type 1), some rough ground
// (type 2, cost 2), some road (type 3, cost 1) and scattered rock (type 4,
// cost 4).
void MakeMap(int32_t side) {
  gScene.SetMapForTests(side, side);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t r = (seed >> 16) % 20;
      const uint8_t type = r < 12 ? 1 : r < 16 ? 2 : r < 19 ? 3 : 4;
      gScene.SetLayerDataForTests(0, x, y, type);
    }
  }
}

RangeData BaseRecord(int32_t side, int32_t budget) {
  RangeData rd;
  rd.width = rd.height = side;
  rd.startX = rd.startY = side / 2;
  rd.budget = budget;
  rd.entryCost.fill(1);
  rd.entryCost[2] = 2;
  rd.entryCost[4] = 4;
  return rd;
}

// 60 units round the start: 30 opponents (blockers) and 30 friends (excluded).
void PlaceUnits(RangeData& rd) {
  uint32_t seed = 777;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int32_t dx = static_cast<int32_t>((seed >> 16) % 33) - 16;
    seed = seed * 1103515245u + 12345u;
    const int32_t dy = static_cast<int32_t>((seed >> 16) % 33) - 16;
    const int32_t x = rd.startX + dx, y = rd.startY + dy;
    if (dx == 0 && dy == 0) continue;
    if (i % 2 == 0) {
      rd.blockerX[rd.blockerCount] = static_cast<int8_t>(x);
      rd.blockerY[rd.blockerCount] = static_cast<int8_t>(y);
      ++rd.blockerCount;
    } else {
      rd.excludedX[rd.excludedCount] = static_cast<int8_t>(x);
      rd.excludedY[rd.excludedCount] = static_cast<int8_t>(y);
      ++rd.excludedCount;
    }
  }
  rd.zoneOfControl = 1;
}

void Setup(benchmark::State& state) {
  const bool whole = state.range(0) != 0;
  SetRangeWholeMapWork(whole);
  state.SetLabel(whole ? "plain" : "bounded");
}

template <typename Body>
void Run(benchmark::State& state, Body body) {
  body();  // warm-up
  const size_t before = bench::AllocationCount();
  for (auto _ : state) body();
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  SetRangeWholeMapWork(false);
  ClearLog();
}

void BM_FindRangeMove16With60Units(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(1));
  MakeMap(side);
  RangeData rd = BaseRecord(side, 16);
  PlaceUnits(rd);
  Setup(state);
  int32_t cells = 0;
  Run(state, [&] {
    cells = FindRange(rd);
    benchmark::DoNotOptimize(cells);
  });
  state.counters["cells"] = cells;
}
BENCHMARK(BM_FindRangeMove16With60Units)->ArgsProduct({{0, 1}, {100, 64}});

// Budget 80 from the middle of an open 100x100 map: the flood covers nearly
// the whole map and the result runs over its 4095 cells.
void BM_FindRangeBudget80Open(benchmark::State& state) {
  gScene.SetMapForTests(100, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) gScene.SetLayerDataForTests(0, x, y, 1);
  RangeData rd = BaseRecord(100, 80);
  Setup(state);
  Run(state, [&] { benchmark::DoNotOptimize(FindRange(rd)); });
}
BENCHMARK(BM_FindRangeBudget80Open)->Arg(0)->Arg(1);

// The path to the far corner of a movement range (over the last search).
void BM_FindPath(benchmark::State& state) {
  MakeMap(100);
  RangeData rd = BaseRecord(100, 30);
  rd.lineFlag = 1;
  Setup(state);
  FindRange(rd);
  // The result cell farthest from the start.
  int32_t best = 0, bestDist = -1;
  for (int32_t i = 0; i < rd.count; ++i) {
    const int32_t d = std::abs(static_cast<int8_t>(rd.resultX[i]) - rd.startX) +
                      std::abs(static_cast<int8_t>(rd.resultY[i]) - rd.startY);
    if (d > bestDist) {
      best = i;
      bestDist = d;
    }
  }
  rd.targetX = static_cast<int8_t>(rd.resultX[best]);
  rd.targetY = static_cast<int8_t>(rd.resultY[best]);
  int32_t steps = 0;
  Run(state, [&] {
    steps = FindPath(rd);
    benchmark::DoNotOptimize(steps);
  });
  state.counters["steps"] = steps;
}
BENCHMARK(BM_FindPath)->Arg(0);

// A unit with movement 6 heads for a target 40 tiles away inside a ring of
// rock that no budget can cross.
void BM_FindApproachWalledOff(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(1));
  MakeMap(side);
  const int32_t tx = side - 8, ty = side - 8;
  for (int32_t y = ty - 2; y <= ty + 2; ++y)
    for (int32_t x = tx - 2; x <= tx + 2; ++x)
      if (y == ty - 2 || y == ty + 2 || x == tx - 2 || x == tx + 2) gScene.SetLayerDataForTests(0, x, y, 9);
  RangeData rd = BaseRecord(side, 6);
  rd.startX = rd.startY = 8;
  rd.entryCost[9] = 255;
  PlaceUnits(rd);
  Setup(state);
  int32_t steps = 0;
  Run(state, [&] {
    RangeData copy = rd;
    copy.targetX = tx;
    copy.targetY = ty;
    steps = FindApproach(copy);
    benchmark::DoNotOptimize(steps);
  });
  state.counters["steps"] = steps;
}
BENCHMARK(BM_FindApproachWalledOff)->ArgsProduct({{0, 1}, {100, 64}});

}  // namespace
