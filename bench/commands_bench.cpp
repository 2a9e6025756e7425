// The command screens: opening the target selection (the automatic aim runs
// a target collection for every cell of the reach) on a 100 x 100 map with 60
// units, and whole battle frames in the move selection, the command menu and
// the strip aim. Counters: "of_1ms" the share of a 1 ms frame one operation
// takes, "allocs" heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_files.h"
#include "bench_display.h"
#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "commands/command_menu.h"
#include "commands/command_windows.h"
#include "commands/move_select.h"
#include "commands/target_select.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/map_builders.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "platform/platform.h"

namespace {

BenchDisplay gCommandDisplay;

using bench::WriteFile;

// 232 window frames, each a 16 x 16 square.
Bytes WindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(0x2108))});
  for (int k = 0; k < 232; ++k) b.AddSpriteFrame(sprite, 0, 0);
  b.groups[0] = 232;
  return fx::BuildSf2(b);
}

// Interface bank: groups 1-4 hold one arrow frame each.
Bytes ArrowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(0x7C00))});
  for (int k = 0; k < 15; ++k) b.AddFrame(fx::Sf2Frame{});
  b.groups[0] = 15;
  for (int g = 1; g <= 4; ++g) {
    b.AddSpriteFrame(sprite, 274 - 16, 231);
    b.groups[static_cast<size_t>(g)] = 1;
  }
  return fx::BuildSf2(b);
}

std::string gDir;

// A 100 x 100 open map with 60 units: unit 0 (own side, movement 16) at
// (2, 2), the others on the odd rows of the first 12 columns around it, half
// of them enemies. From near the corner a reach of 80 keeps within the 4095
// result cells of a search.
void SetUp() {
  gEngine.Reset();
  gScene.Reset();
  ResetCommandScreens();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gCommandDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  gDir = bench::MakeScratchDir();
  gBaseDir = gDir;
  fx::TableFiles t = fx::MinimalTables();
  gClassData.LoadFrom(*t.Find("Class.dat"));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  gComAni.Attach(std::make_shared<const Bytes>(WindowBank()), false);
  gIntFace.Attach(std::make_shared<const Bytes>(ArrowBank()), false);
  WriteFile(gDir + "/Data/Cusor.sf2", fx::SolidGroupBank({0x7FFF, 0x7FE0, 0x03FF, 0x7C1F, 0x001F, 0x03E0}, true));
  WriteFile(gDir + "/Data/RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true));
  gScene.SetMapForTests(100, 100);
  gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr());
  for (int i = 0; i < 60; ++i) {
    UnitRecord rec;
    rec.x = i == 0 ? 2 * 48 : (i % 12) * 48;
    rec.y = i == 0 ? 2 * 48 : ((i / 12) * 2 + 1) * 48;
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kPresent, 1);
    rec.chr.SetData(attr::kCamp, i == 0 ? 1 : 1 + 2 * (i % 2));
    rec.chr.SetData(attr::kBaseMove, 16);
    rec.chr.SetData(attr::kHP, 50);
    auto icon = std::make_unique<clIcon>();
    icon->Init(nullptr, rec);
    gScene.AddIcon(std::move(icon));
  }
  gScene.SetCursor(2 * 48, 2 * 48);
  gScene.SetViewPos(0, 0);
  gEngine.OnMouseMove(320, 240, 0);
  gEngine.SetProcess(&gScene);
  for (int i = 0; i < 3; ++i) gEngine.Frame();  // the scene settles
}

void TearDown() {
  ResetCommandScreens();
  gScene.Reset();
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
  bench::RemoveScratchDir(gDir);
}

TargetRequest AreaRequest(int32_t budget, int32_t halfWidth) {
  TargetRequest r;
  r.mode = 0;
  r.targetKind = 1;
  r.budget = budget;
  r.minimum = 0;
  r.halfWidth = halfWidth;
  r.actor = 0;
  return r;
}

// Arg 0: typical (reach 4, half-width 1); arg 1: worst (reach 80, half-width 2).
void BM_TargetSelectOpen(benchmark::State& state) {
  SetUp();
  const TargetRequest r = state.range(0) == 0 ? AreaRequest(4, 1) : AreaRequest(80, 2);
  for (auto _ : state) {
    gEngine.SetProcess(&gScene);
    gScene.ClearSceneEvents();
    gTargetSelect.Open(&r);
    benchmark::DoNotOptimize(gTargetSelect.GetGlideSlot());
  }
  state.counters["cells"] = gTargetSelect.GetRequest().count;
  state.counters["of_1ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
  TearDown();
}
BENCHMARK(BM_TargetSelectOpen)->Arg(0)->Arg(1)->ArgName("worst")->Unit(benchmark::kMicrosecond);

// Arg 0: the move selection choosing (movement 16); 1: the command menu
// open; 2: the strip aim with the cursor going round the actor.
void BM_CommandFrame(benchmark::State& state) {
  SetUp();
  const int64_t mode = state.range(0);
  if (mode == 0) {
    gMoveSelect.Start(0);
  } else if (mode == 1) {
    gCommandMenu.Open(0, 0);
  } else {
    TargetRequest r = AreaRequest(3, 1);
    r.mode = 1;
    gTargetSelect.Open(&r);
  }
  const int32_t around[4][2] = {{2, 4}, {0, 2}, {2, 0}, {4, 2}};
  int64_t n = 0;
  auto frame = [&]() {
    if (mode == 2) gCursor.MoveTo(around[n % 4][0] * 48, around[n % 4][1] * 48);
    gEngine.Frame();
    ++n;
  };
  for (int i = 0; i < 20; ++i) frame();
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["current_is_command"] = gEngine.GetProcess() != &gScene ? 1 : 0;
  state.counters["of_1ms"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  TearDown();
}
BENCHMARK(BM_CommandFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("screen")->Unit(benchmark::kMicrosecond);

}  // namespace
