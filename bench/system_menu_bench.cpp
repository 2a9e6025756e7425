// The battle windows over a 64 x 64 map: a frame of the unit status (a
// translucent opening frame, and page 0 fully open), of the system menu
// with its yes/no box and panel, and of the options; and one pick of the
// group move among 10, 30 or 60 own units spread over the map, or 60 packed
// around the goal or around a walled pocket holding it (and the same picks
// the plain way, for comparison).
// Counters: "of_1ms" the share of a 1 ms frame one operation takes,
// "allocs" heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "bench_display.h"
#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/command_windows.h"
#include "commands/group_move.h"
#include "commands/option.h"
#include "commands/status.h"
#include "commands/system_menu.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "fixtures/map_builders.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "platform/platform.h"

namespace {

BenchDisplay gWindowDisplay;
std::string gDir;

void WriteFile(const std::string& path, const Bytes& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
}

// 320 window frames of 64 x 64; the status window 286 covers the view.
Bytes WindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const auto tile = static_cast<uint16_t>(b.AddSolidTile(0x2108));
  const int32_t square = b.AddSprite(4, 4, std::vector<uint16_t>(16, tile));
  const int32_t whole = b.AddSprite(40, 30, std::vector<uint16_t>(1200, tile));
  for (int k = 0; k < 320; ++k) b.AddSpriteFrame(k == 286 ? whole : square, 0, 0);
  b.groups[0] = 320;
  return fx::BuildSf2(b);
}

// Digits: 200 frames of 8 x 8.
Bytes DigitBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 8;
  const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(0x7FFF))});
  for (int k = 0; k < 200; ++k) b.AddSpriteFrame(sprite, 0, 0);
  b.groups[0] = 200;
  return fx::BuildSf2(b);
}

// Where the own units stand: spread over the map; packed into the 8 x 8
// tiles from (28, 28) row by row, the middle of the map among them; or
// around a pocket walled in two tiles from the middle (terrain 1, which no
// budget pays), on the tiles three to six away row by row.
enum class Layout { kSpread = 0, kPacked = 1, kWalled = 2 };

// A 64 x 64 open map; `own` own units of movement 8-16 laid out as the
// layout says, one enemy in the far corner.
void SetUp(int32_t own, Layout layout = Layout::kSpread) {
  gEngine.Reset();
  gScene.Reset();
  ResetCommandScreens();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gWindowDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  char pattern[] = "/tmp/qir-bench-XXXXXX";
  gDir = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
  gBaseDir = gDir;
  fx::TableFiles t = fx::MinimalTables();
  gClassData.LoadFrom(*t.Find("Class.dat"));
  if (layout == Layout::kWalled) {
    fx::ClassSpec walker;
    walker.moveCost[1] = 99;
    gClassData.LoadFrom(fx::TableFile({fx::ClassRecord(walker)}));
  }
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  SkillData.LoadFrom(*t.Find("Skill.dat"));
  gProperty.LoadFrom(*t.Find("Property.dat"));
  gComAni.Attach(std::make_shared<const Bytes>(WindowBank()), false);
  for (clAni& bank : gWbar) bank.Attach(std::make_shared<const Bytes>(DigitBank()), false);
  WriteFile(gDir + "/Data/Cusor.sf2", fx::SolidGroupBank({0x7FFF, 0x7FE0, 0x03FF, 0x7C1F, 0x001F, 0x03E0}, true));
  WriteFile(gDir + "/Data/RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true));
  gScene.SetMapForTests(64, 64);
  gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr());
  std::vector<std::pair<int32_t, int32_t>> around;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const int32_t d = std::max(std::abs(x - 32), std::abs(y - 32));
      if (layout == Layout::kWalled && d == 2) gScene.SetLayerDataForTests(0, x, y, 1);
      if (d >= 3 && d <= 6) around.emplace_back(x, y);
    }
  for (int i = 0; i <= own; ++i) {
    UnitRecord rec;
    const bool enemy = i == own;
    int32_t tx = 3 + (i * 7) % 58, ty = 3 + (i * 13) % 58;
    if (layout == Layout::kPacked) {
      tx = 28 + i % 8;
      ty = 28 + i / 8;
    } else if (layout == Layout::kWalled) {
      tx = around[static_cast<size_t>(i)].first;
      ty = around[static_cast<size_t>(i)].second;
    }
    rec.x = (enemy ? 63 : tx) * 48;
    rec.y = (enemy ? 63 : ty) * 48;
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kPresent, 1);
    rec.chr.SetData(attr::kCamp, enemy ? 3 : 1);
    rec.chr.SetData(attr::kBaseMove, 8 + i % 9);
    rec.chr.SetData(attr::kHP, 50);
    rec.chr.SetData(attr::kAttackBuff, 1);
    rec.chr.SetData(attr::kDefenceBuff, -1);
    rec.chr.SetData(attr::kCounter69, 3);
    auto icon = std::make_unique<clIcon>();
    icon->Init(nullptr, rec);
    gScene.AddIcon(std::move(icon));
  }
  gScene.SetCursor(32 * 48, 32 * 48);
  gScene.SetViewPos(30 * 48, 30 * 48);
  gEngine.OnMouseMove(320, 240, 0);
  gEngine.SetProcess(&gScene);
  for (int i = 0; i < 3; ++i) gEngine.Frame();  // the scene settles
}

void TearDown() {
  ResetCommandScreens();
  gScene.Reset();
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
  std::error_code ec;
  if (gDir.rfind("/tmp/qir-bench-", 0) == 0) std::filesystem::remove_all(gDir, ec);
}

template <class Before>
void RunFrames(benchmark::State& state, Before before) {
  for (int i = 0; i < 20; ++i) {
    before();
    gEngine.Frame();
  }
  const size_t allocs = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    before();
    gEngine.Frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["of_1ms"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arg 0: the first opening frame (the map under the window at level 12);
// arg 1: page 0 fully open.
void BM_StatusFrame(benchmark::State& state) {
  SetUp(10);
  gStatus.Open(0);
  const bool opening = state.range(0) == 0;
  RunFrames(state, [&] {
    if (opening) gStatus.SetOpeningFrame(0);
  });
  state.counters["current_is_status"] = gEngine.GetProcess() == &gStatus ? 1 : 0;
  TearDown();
}
BENCHMARK(BM_StatusFrame)->Arg(0)->Arg(1)->ArgName("open")->Unit(benchmark::kMicrosecond);

// The menu open with the yes/no box up and the panel's figures.
void BM_SystemMenuFrame(benchmark::State& state) {
  SetUp(10);
  gSystemMenu.Open();
  for (int i = 0; i < 4; ++i) gEngine.Frame();
  gSystemMenu.OnLButtonDown(0, 0, 0);
  RunFrames(state, [] {});
  state.counters["asking"] = gSystemMenu.IsAsking() ? 1 : 0;
  TearDown();
}
BENCHMARK(BM_SystemMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_OptionFrame(benchmark::State& state) {
  SetUp(10);
  gSystemMenu.Open();
  gOption.Open();
  RunFrames(state, [] {});
  state.counters["current_is_options"] = gEngine.GetProcess() == &gOption ? 1 : 0;
  TearDown();
}
BENCHMARK(BM_OptionFrame)->Unit(benchmark::kMicrosecond);

// One pick of the group move toward the middle of the map. Args: own units,
// layout (1 packed: the goal tile taken, so that no approach ends on it and
// each searches wide; 2 walled: the goal out of everybody's reach, so that
// each range must be searched to know how near it comes); the plain form
// searches every unit's approach.
template <bool Plain>
void GroupMovePick(benchmark::State& state) {
  SetUp(static_cast<int32_t>(state.range(0)), static_cast<Layout>(state.range(1)));
  gComCmd.Start();
  int32_t picked = -1;
  const size_t allocs = bench::AllocationCount();
  for (auto _ : state) {
    picked = Plain ? gComCmd.PickUnitPlain() : gComCmd.PickUnit();
    benchmark::DoNotOptimize(picked);
  }
  state.counters["picked"] = picked;
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - allocs) /
                             static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  state.counters["of_1ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  TearDown();
}
void BM_GroupMovePick(benchmark::State& state) { GroupMovePick<false>(state); }
void BM_GroupMovePickPlain(benchmark::State& state) { GroupMovePick<true>(state); }
BENCHMARK(BM_GroupMovePick)
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({60, 2})
    ->ArgNames({"units", "layout"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupMovePickPlain)
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({60, 2})
    ->ArgNames({"units", "layout"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
