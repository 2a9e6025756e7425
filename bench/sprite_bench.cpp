// Sprite banks drawn whole: a 48 x 48 unit sprite and a 640 x 480 combat
// layer in the plain, translucent, scaled (half and double), outline,
// rotated (30 degrees) and mosaic modes and with per-row offsets; and a full
// effect pool with eight overlay boxes over the view. Every benchmark reports
// its heap allocations per iteration after warm-up ("allocs"), which should
// be 0: the whole-sprite modes reuse their work pictures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "alloc_counter.h"
#include "engine/ani.h"
#include "engine/colorbox.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "fixtures/sf2_builder.h"

namespace {

constexpr int kTile = 48;
constexpr int kScreenW = 736, kScreenH = 576;

// A picture with a transparent margin round a painted blob, like a figure.
std::vector<uint16_t> Picture(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      if (dx * dx + dy * dy < 0.8) px[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(1 + rng() % 0x7FFE);
    }
  }
  return px;
}

std::shared_ptr<const Bytes> Bank(int w, int h) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = kTile;
  const int sprite = b.AddPicture(w, h, Picture(w, h, static_cast<uint32_t>(w * 31 + h)));
  b.AddSpriteFrame(sprite);
  return std::make_shared<const Bytes>(fx::BuildSf2(b));
}

struct Scene {
  clImage screen;
  clAni unit, layer;
  std::vector<int32_t> rows;
  Scene() {
    BuildMixTables();
    screen.Create(kScreenW, kScreenH, 2);
    unit.Attach(Bank(48, 48), false);
    layer.Attach(Bank(640, 480), false);
    rows.resize(kScreenH);
    for (int k = 0; k < kScreenH; ++k) rows[k] = static_cast<int32_t>(std::lround(6 * std::sin(k / 8.0)));
  }
};
Scene& TheScene() {
  static Scene s;
  return s;
}

enum Kind { kPlain, kTranslucent, kHalf, kDouble, kOutline, kRotate, kMosaic, kRows };

void Setup(Kind kind, int32_t& mode, EffectParams& p) {
  p = EffectParams{};
  switch (kind) {
    case kPlain: mode = 0; break;  // each part's own (plain) effect
    case kTranslucent: mode = 1; p[0] = reinterpret_cast<intptr_t>(gAlphaTable); p[1] = 8; break;
    case kHalf: mode = 2; p[0] = 320; p[1] = 240; break;
    case kDouble: mode = 2; p[0] = 1280; p[1] = 960; break;
    case kOutline: mode = 16; p[0] = 0x7FE0; p[1] = 1; p[2] = 1; break;
    case kRotate: mode = 18; p[0] = 1000; p[1] = 30; p[2] = 24; p[3] = 24; break;
    case kMosaic: mode = 19; p[0] = 6; p[1] = 6; break;
    case kRows: mode = 0; break;
  }
}

void Draw(benchmark::State& state, bool layer, Kind kind) {
  Scene& s = TheScene();
  int32_t mode = 0;
  EffectParams p;
  Setup(kind, mode, p);
  clAni& bank = layer ? s.layer : s.unit;
  const int x = layer ? kTile : 300, y = layer ? kTile : 250;
  const int32_t* rows = kind == kRows ? s.rows.data() : nullptr;
  for (int i = 0; i < 3; ++i) bank.DrawFrame(&s.screen, x, y, 0, p, mode, false, rows);  // warm-up
  const size_t before = bench::AllocationCount();
  for (auto _ : state) {
    bank.DrawFrame(&s.screen, x, y, 0, p, mode, false, rows);
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void BM_UnitSprite(benchmark::State& state, Kind kind) { Draw(state, false, kind); }
void BM_CombatLayer(benchmark::State& state, Kind kind) { Draw(state, true, kind); }

#define SPRITE_BENCH(kind)                      \
  BENCHMARK_CAPTURE(BM_UnitSprite, kind, kind); \
  BENCHMARK_CAPTURE(BM_CombatLayer, kind, kind)
SPRITE_BENCH(kPlain);
SPRITE_BENCH(kTranslucent);
SPRITE_BENCH(kHalf);
SPRITE_BENCH(kDouble);
SPRITE_BENCH(kOutline);
SPRITE_BENCH(kRotate);
SPRITE_BENCH(kMosaic);
SPRITE_BENCH(kRows);

// 32 translucent pool effects that stay and 8 boxes in various modes over
// the view, run through the pools' frame operations and drawn in list order.
void BM_PoolAndBoxes(benchmark::State& state) {
  Scene& s = TheScene();
  auto image = Bank(96, 96);
  auto fill = [&] {
    for (int i = 0; i < 32; ++i) {
      SpriteRecord r;
      r.dst = &s.screen;
      r.image = image;
      r.x = (i % 8) * 80;
      r.y = (i / 8) * 110;
      r.mode = 1;
      r.params[0] = reinterpret_cast<intptr_t>(gAlphaTable);
      r.params[1] = 8;
      r.lifetime = -1;
      gEffectPool.Add(0, r);
    }
    for (int i = 0; i < 8; ++i) {
      ColorBoxRecord r;
      r.dst = &s.screen;
      r.x = kTile + (i % 4) * 160;
      r.y = kTile + (i / 4) * 240;
      r.width = 150;
      r.height = 230;
      r.corners = {0x7C00, 0x001F, 0x03E0, 0x7FFF};
      r.drawMode = i % 5;
      r.params = {8, 8, 0, 0, 0};
      r.lifetime = 1000000;
      gColorBoxPool.Add(r);
    }
  };
  gEffectPool.Release();
  gColorBoxPool.Release();
  fill();
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    gEngine.ClearDraw();
    gEffectPool.Update();
    gColorBoxPool.Update();
    gEffectPool.EnterDrawList();
    gColorBoxPool.EnterDrawList();
    for (int32_t i = 0; i < gEngine.GetDrawCount(); ++i) gEngine.GetDrawObject(i)->Draw();
    gColorBoxPool.PostUpdate();
    benchmark::ClobberMemory();
    ++frames;
  }
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  gEngine.ClearDraw();
  gEffectPool.Release();
  gColorBoxPool.Release();
}
BENCHMARK(BM_PoolAndBoxes);

}  // namespace
