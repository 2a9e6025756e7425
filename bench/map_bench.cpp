// The battle map's drawing: picture layers over the whole work image in the
// three blends with 48 x 48 and 16 x 16 tiles (40% of every tile clear), an
// animated page, the range display with 545 and 4095 cells, the cursor's
// glow over a unit, and the load of the sample map. Every benchmark reports
// its heap allocations per iteration after warm-up ("allocs"): a frame
// allocates nothing.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "battle/cursor.h"
#include "battle/scene.h"
#include "battle/party.h"
#include "data/basedata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "dialogue/message.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/layer.h"
#include "engine/settings.h"
#include "fixtures/map_builders.h"
#include "fixtures/rle_encoder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"

namespace {

// A tile with 40% of its pixels clear in diagonal bands, the rest in colour.
std::vector<uint16_t> BandTile(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if ((x / 3 + y / 3) % 5 >= 2) px[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(1 + rng() % 0x7FFE);
  return px;
}

struct World {
  std::string dir;
  int32_t viewX = 0, viewY = 0;
  World() {
    char pattern[] = "/tmp/qir-map-bench-XXXXXX";
    dir = mkdtemp(pattern) ? pattern : "/tmp";
    gBaseDir = dir;
    BuildMixTables();
    gScreen.Create(736, 576, 2);
    gFlagMap.LoadFrom(fx::TableFile({fx::FlagRecord({"雲霧", 1, 1})}));
    for (int32_t size : {48, 16}) {
      std::vector<fx::Bytes> tiles;
      for (uint32_t t = 0; t < 8; ++t) tiles.push_back(fx::EncodeTile(BandTile(size, size, t), size, size));
      const std::string name = "band" + std::to_string(size);
      std::vector<uint16_t> cells(20 * 15);
      for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint16_t>(i % 8);
      fx::WriteLoose(dir, {{"Map", name + ".fb2", fx::BuildFb2(size, size, tiles)},
                           {"Map", name + ".mpl", fx::BuildMpl(20, 15, cells)}});
    }
    fx::Sf2Bank fire;
    const int32_t sprite = fire.AddPicture(96, 96, BandTile(96, 96, 99));
    fire.AddSpriteFrame(sprite, 0, 0);
    fire.AddSpriteFrame(sprite, 2, 0);
    fx::WriteLoose(dir, {{"Map", "fire.sf2", fx::BuildSf2(fire)},
                         {"Data", "Cusor.sf2", fx::SolidGroupBank({1, 2, 3, 4, 5, 6})},
                         {"Data", "RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true)}});
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};
World& TheWorld() {
  static World w;
  return w;
}

template <class F>
void Measure(benchmark::State& state, F&& frame) {
  for (int i = 0; i < 3; ++i) frame();  // warm-up
  const size_t before = bench::AllocationCount();
  for (auto _ : state) frame();
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void BM_PictureLayer(benchmark::State& state) {
  World& w = TheWorld();
  const int32_t size = static_cast<int32_t>(state.range(0));
  fx::PicPageSpec spec{.name = "band" + std::to_string(size), .stepX = 37, .parallaxX = 500,
                       .blend = static_cast<uint8_t>(state.range(1)), .flag = "雲霧"};
  PicLayerRecord rec;
  ReadPicLayerRecord(fx::PicPageRecord(spec), rec);
  clPicLayer layer;
  if (!layer.Load(rec, &w.viewX, &w.viewY)) {
    state.SkipWithError("layer did not load");
    return;
  }
  Measure(state, [&] {
    layer.Update();
    layer.Draw();
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_PictureLayer)->ArgNames({"tile", "blend"})->ArgsProduct({{48, 16}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void BM_AnimatedLayer(benchmark::State& state) {
  World& w = TheWorld();
  AniLayerRecord rec;
  ReadAniLayerRecord(fx::AniPageRecord({.name = "fire", .x = 200, .y = 150, .flag = "雲霧"}), rec);
  clAniLayer layer;
  if (!layer.Load(rec, &w.viewX, &w.viewY)) {
    state.SkipWithError("layer did not load");
    return;
  }
  Measure(state, [&] {
    gEngine.ClearDraw();
    layer.EnterDrawList();
    layer.Draw();
    layer.PostUpdate();
  });
}
BENCHMARK(BM_AnimatedLayer)->Unit(benchmark::kMicrosecond);

// The range display of `cells` result cells: a diamond of radius 16 (545
// cells, all in view) or the whole 64 x 64 block (4095 cells, most of them
// off the view and rejected before decoding).
void BM_RangeDisplay(benchmark::State& state) {
  World& w = TheWorld();
  gScene.SetMapForTests(100, 100);
  gCursor.Load(&w.viewX, &w.viewY);
  RangeData range;
  const int32_t wanted = static_cast<int32_t>(state.range(0));
  int32_t n = 0;
  if (wanted == 545) {
    for (int32_t y = -16; y <= 16; ++y)
      for (int32_t x = -16; x <= 16; ++x)
        if (std::abs(x) + std::abs(y) <= 16 && n < 4095) {
          range.resultX[n] = static_cast<uint8_t>(x + 30);
          range.resultY[n] = static_cast<uint8_t>(y + 20);
          ++n;
        }
  } else {
    for (int32_t y = 0; y < 64 && n < wanted; ++y)
      for (int32_t x = 0; x < 64 && n < wanted; ++x) {
        range.resultX[n] = static_cast<uint8_t>(x);
        range.resultY[n] = static_cast<uint8_t>(y);
        ++n;
      }
  }
  range.count = n;
  gCursor.ShowRange(range, 0);
  w.viewX = 14 * 48;
  w.viewY = 10 * 48;
  Measure(state, [&] {
    gCursor.Draw();
    gCursor.PostUpdate();
  });
  state.counters["cells"] = n;
  w.viewX = w.viewY = 0;
  gCursor.Release();
  gScene.Release();
}
BENCHMARK(BM_RangeDisplay)->Arg(545)->Arg(4095)->Unit(benchmark::kMicrosecond);

// The cursor over a unit: the glow set up and drawn every frame.
void BM_CursorGlow(benchmark::State& state) {
  World& w = TheWorld();
  gScene.SetMapForTests(20, 15);
  gCursor.Load(&w.viewX, &w.viewY);
  auto icon = std::make_unique<clIcon>();
  UnitRecord rec;
  rec.x = 96;
  rec.y = 96;
  rec.chr.SetData(attr::kCamp, 3);
  rec.chr.SetData(attr::kPresent, 1);
  fx::Sf2Bank b;
  b.AddSpriteFrame(b.AddPicture(48, 48, BandTile(48, 48, 7)), 274, 231);
  icon->Init(std::make_shared<const Bytes>(fx::BuildSf2(b)), rec);
  gScene.AddIcon(std::move(icon));
  gCursor.MoveTo(96, 96);
  Measure(state, [&] {
    gEngine.ClearDraw();
    gCursor.EnterDrawList();
    gCursor.GetOverlay().Draw();
    gCursor.GetSprite().Draw();
    gCursor.PostUpdate();
  });
  gCursor.Release();
  gScene.Release();
}
BENCHMARK(BM_CursorGlow)->Unit(benchmark::kMicrosecond);

#ifdef QIR_GAME_DIR
// The load of the sample game's map 1 from its archives, with the sample's tables.
void BM_LoadSampleMap(benchmark::State& state) {
  class NoParty : public PartyList {
   public:
    clIcon* FindIcon(int32_t) override { return nullptr; }
  } party;
  const std::string saved = gBaseDir;
  gBaseDir = QIR_GAME_DIR;
  if (!gFlagMap.Load() || !ItemData.Load() || !gBaseData.Load() || !gClassData.Load() || !SkillData.Load()) {
    state.SkipWithError("the sample game's tables did not load");
    gBaseDir = saved;
    return;
  }
  for (auto _ : state) {
    if (!gScene.LoadMap(1, party)) state.SkipWithError("map 1 did not load");
  }
  state.counters["units"] = gScene.GetIconCount();
  gScene.Release();
  gBaseDir = saved;
}
BENCHMARK(BM_LoadSampleMap)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
