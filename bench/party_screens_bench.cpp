// The town's party screens: a whole frame with the item transfer open over
// the town, 31 members that carry items and the shared bag (32 holders), the
// bag's 24 entries in the upper pane with one being chosen and a member
// listing 11 items in the lower; and a frame of the equipment screen with the
// item under the cursor previewed (one scratch piece kept for the program).
// Counters: "of_1ms" the share of a 1 ms frame one frame takes, "allocs" heap
// allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "alloc_counter.h"
#include "bench_display.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/namedata.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "fixtures/battle_windows.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "platform/platform.h"
#include "town/city.h"
#include "town/equip_screen.h"
#include "town/item_transfer.h"

namespace {

BenchDisplay gPartyDisplay;

void SetUp() {
  gEngine.Reset();
  gScene.Reset();
  gCity.Reset();
  gItemTransfer.Reset();
  gEquip.Reset();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gPartyDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  fx::TableFiles t = fx::WindowTables();
  gClassData.LoadFrom(*t.Find("Class.dat"));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  gNameData.LoadNames(fx::NameText({"甲", "乙乙", "丙丙丙", "丁"}));
  gComAni.Attach(std::make_shared<const Bytes>(fx::SquareBank(232, fx::kPanelSquare, &fx::PanelColour)), false);
  gWbar[0].Attach(std::make_shared<const Bytes>(fx::SquareBank(140, fx::kDigitSquare, &fx::DigitColour)), false);
  gWbar[2].Attach(std::make_shared<const Bytes>(fx::SquareBank(91, fx::kDigitSquare, &fx::MarkColour)), false);
  // 31 members of base records 0-3 (all carry items), each with eleven
  // listed items, the sword in slot 0 worn; the bag of 24.
  for (int32_t m = 0; m < 31; ++m) {
    gCity.JoinIcon(m % 4, 5, {fx::kSwordItem, -1, -1});
    clIcon* member = gCity.GetIcon(m);
    for (int32_t k = 0; k < 11; ++k) member->AddItem(k % 2 == 0 ? fx::kLongSword : fx::kHeavyMail);
  }
  for (int32_t i = 0; i < 24; ++i) gScene.AddBagItem(i % 2 == 0 ? fx::kHerb : fx::kLongSword);
  gEngine.SetProcess(&gCity);
  for (int i = 0; i < 3; ++i) gEngine.Frame();
}

void TearDown() {
  gItemTransfer.Reset();
  gEquip.Reset();
  gCity.Reset();
  gScene.Reset();
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
}

template <typename Body>
void Measure(benchmark::State& state, Body body) {
  for (int i = 0; i < 20; ++i) body();
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    body();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["of_1ms"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ItemTransferFrame(benchmark::State& state) {
  SetUp();
  gItemTransfer.Open();
  // Upper pane the bag (holder 31) choosing entry 13, lower pane member 30.
  gItemTransfer.SetCursors(31, 13, 30, 0, 2);
  gItemTransfer.SetScrollTop(4);
  Measure(state, [] { gEngine.Frame(); });
  state.counters["holders"] = gItemTransfer.GetHolderCount();
  state.counters["bag"] = gScene.GetBagCount();
  TearDown();
}
BENCHMARK(BM_ItemTransferFrame)->Unit(benchmark::kMicrosecond);

// The equipment screen on member 30's long sword: the preview every frame.
void BM_EquipScreenFrame(benchmark::State& state) {
  SetUp();
  gEquip.Open();
  gEquip.SetCursors(30, 1, 1);
  Measure(state, [] { gEngine.Frame(); });
  TearDown();
}
BENCHMARK(BM_EquipScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
