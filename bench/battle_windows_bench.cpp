// The battle equip screen: a whole battle frame with the equip screen open
// over a 100 x 100 map with 60 units, the selected item's preview drawn
// every frame (the preview's scratch piece is made again each frame).
// Counters: "of_1ms" the share of a 1 ms frame one frame takes, "allocs"
// heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "alloc_counter.h"
#include "bench_display.h"
#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/battle_equip.h"
#include "commands/command_windows.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "fixtures/battle_windows.h"
#include "fixtures/sf2_builder.h"
#include "platform/platform.h"

namespace {

BenchDisplay gWindowsDisplay;

void SetUp() {
  gEngine.Reset();
  gScene.Reset();
  ResetCommandScreens();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gWindowsDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  fx::TableFiles t = fx::WindowTables();
  gClassData.LoadFrom(*t.Find("Class.dat"));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  gComAni.Attach(std::make_shared<const Bytes>(fx::SquareBank(232, fx::kPanelSquare, &fx::PanelColour)), false);
  gWbar[0].Attach(std::make_shared<const Bytes>(fx::SquareBank(140, fx::kDigitSquare, &fx::DigitColour)), false);
  gWbar[2].Attach(std::make_shared<const Bytes>(fx::SquareBank(60, fx::kDigitSquare, &fx::MarkColour)), false);
  gScene.SetMapForTests(100, 100);
  for (int i = 0; i < 60; ++i) {
    UnitRecord rec;
    rec.x = (i % 12) * 48;
    rec.y = ((i / 12) * 2 + 1) * 48;
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kPresent, 1);
    rec.chr.SetData(attr::kCamp, i == 0 ? 1 : 1 + 2 * (i % 2));
    rec.chr.SetData(attr::kBaseMove, 5);
    rec.chr.SetData(attr::kHP, 50);
    rec.chr.SetData(attr::kStrength, 40);
    auto icon = std::make_unique<clIcon>();
    icon->Init(nullptr, rec);
    gScene.AddIcon(std::move(icon));
  }
  // Unit 0: the ring in slot 0, the plain sword worn, the long sword, the
  // heavy mail, a herb; buffs in force.
  clIcon* unit = gScene.GetIcon(0);
  for (int32_t item : {int32_t{fx::kRing}, int32_t{fx::kSwordItem}, int32_t{fx::kLongSword}, int32_t{fx::kHeavyMail}, int32_t{fx::kHerb}}) unit->AddItem(item);
  unit->Equip(1);
  unit->GetCharData()->SetData(attr::kAttackBuff, 1);
  unit->GetCharData()->SetData(attr::kMoveBuff, -1);
  gScene.SetViewPos(0, 0);
  gEngine.OnMouseMove(320, 240, 0);
  gEngine.SetProcess(&gScene);
  for (int i = 0; i < 3; ++i) gEngine.Frame();
}

void TearDown() {
  ResetCommandScreens();
  gScene.Reset();
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
}

// Arg: the selected row (1 the long sword, 2 the heavy mail: both previewed).
void BM_BattleEquipFrame(benchmark::State& state) {
  SetUp();
  gBattleEquip.Open(0);
  for (int i = 0; i < 20; ++i) {
    gEngine.OnMouseMove(165 + 165 * static_cast<int32_t>(state.range(0) % 2) + 10,
                        38 + 26 * static_cast<int32_t>(state.range(0) / 2) + 5, 0);
    gEngine.Frame();
  }
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    gEngine.Frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["row"] = gBattleEquip.GetRow();
  state.counters["of_1ms"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  TearDown();
}
BENCHMARK(BM_BattleEquipFrame)->Arg(1)->Arg(2)->ArgName("row")->Unit(benchmark::kMicrosecond);

}  // namespace
