// The shops: a whole town frame with the buy shop open over it, the goods
// list, the holder row and, for a member, the value table with the preview of
// the item under the cursor (the preview's scratch piece is made again each
// frame); and the sell shop with the shared bag's page. Counters: "of_1ms"
// the share of a 1 ms frame one frame takes, "allocs" heap allocations per
// frame after warm-up.
#include <benchmark/benchmark.h>

#include <array>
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
#include "engine/font.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/battle_windows.h"
#include "fixtures/font_builder.h"
#include "fixtures/table_builders.h"
#include "platform/platform.h"
#include "town/city.h"
#include "town/shop_buy.h"
#include "town/shop_sell.h"

namespace {

BenchDisplay gShopDisplay;

Bytes ShopFont() {
  fx::FontBuilder font;
  for (int g = 0; g < font.GlyphCount(); ++g)
    font.SetFromFunction(g, [g](int col, int row) { return (row % 5 == g % 5 && col >= 2 && col < 21) || col % 7 == g % 5; });
  return font.Take();
}

void SetUp() {
  gEngine.Reset();
  gScene.Reset();
  gCity.Reset();
  gShopBuy.Reset();
  gShopSell.Reset();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gShopDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  static const bool font = InitFont(ShopFont(), 24, 14, 24);
  (void)font;
  fx::TableFiles t = fx::WindowTables();
  gClassData.LoadFrom(*t.Find("Class.dat"));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  gNameData.LoadNames(fx::NameText({"艾倫", "莉莎", "格雷", "米亞", "路人"}));
  gComAni.Attach(std::make_shared<const Bytes>(fx::SquareBank(300, fx::kPanelSquare, &fx::PanelColour)), false);
  gWbar[0].Attach(std::make_shared<const Bytes>(fx::SquareBank(140, fx::kDigitSquare, &fx::DigitColour)), false);
  gWbar[2].Attach(std::make_shared<const Bytes>(fx::SquareBank(110, fx::kDigitSquare, &fx::MarkColour)), false);
  // Four carrying members with eleven items each (the sword worn), one who
  // carries none, and 40 entries in the shared bag.
  for (int32_t m = 0; m < 5; ++m) {
    gCity.JoinIcon(m, 10, {fx::kSwordItem, -1, -1});
    clIcon* member = gCity.GetIcon(m);
    for (int32_t k = 0; k < 10; ++k) member->AddItem(fx::kLongSword + k % 4);
  }
  for (int32_t k = 0; k < 40; ++k) gScene.AddBagItem(k % fx::kWindowItemCount);
  gScene.SetMoney(12345);
  gEngine.OnMouseMove(600, 460, 0);
  gEngine.SetProcess(&gCity);
  ClearLog();
}

void TearDown() {
  gShopBuy.Reset();
  gShopSell.Reset();
  gCity.Reset();
  gScene.Reset();
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
}

template <typename F>
void Measure(benchmark::State& state, F frame) {
  for (int i = 0; i < 20; ++i) frame();
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["of_1ms"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arg 0: member 0 with the long sword under the cursor, previewed; 1: the
// heavy mail, previewed; 2: the shared bag chosen (its first 11 entries).
void BM_ShopBuyFrame(benchmark::State& state) {
  SetUp();
  std::array<int16_t, 32> goods;
  goods.fill(-1);
  for (int16_t k = 0; k < 12; ++k) goods[static_cast<size_t>(k)] = static_cast<int16_t>((fx::kLongSword + k) % fx::kWindowItemCount);
  gShopBuy.Open(goods.data());
  if (state.range(0) == 2) gShopBuy.OnLButtonDown(317 + 32 * 4, 336, 0);  // the bag
  else gShopBuy.OnLButtonDown(317, 336, 0);                                 // member 0
  if (state.range(0) == 1) gShopBuy.OnMouseMove(100, 30 + 26 * 1 + 5, 0);
  Measure(state, [] { gEngine.Frame(); });
  state.SetLabel(state.range(0) == 2 ? "the shared bag" : state.range(0) == 1 ? "member, mail previewed" : "member, sword previewed");
  TearDown();
}
BENCHMARK(BM_ShopBuyFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The sell shop on the shared bag's second page.
void BM_ShopSellFrame(benchmark::State& state) {
  SetUp();
  gShopSell.Open();
  gShopSell.OnLButtonDown(377 + 32 * 1 + 5, 110 + 32 * 1 + 5, 0);  // holder 4: the bag
  gShopSell.OnLButtonDown(290, 190, 0);                             // the next page
  Measure(state, [] { gEngine.Frame(); });
  state.SetLabel("shared bag, page 2 of 4");
  TearDown();
}
BENCHMARK(BM_ShopSellFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
