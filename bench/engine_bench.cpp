// One engine frame: the draw pass over many registered objects and the
// present to a 640x480 display, RGB555 as it is and RGB565 through the
// conversion table, next to SDL converting the same picture
// (BM_EnginePresent_Sdl: SDL_BlitSurface; SDL_ConvertPixels as well). Heap
// allocations per frame after warm-up are a counter ("allocs"); bench/compare
// prints the ratios.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "alloc_counter.h"
#include "bench_display.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process.h"
#include "engine/settings.h"
#include "platform/platform.h"

namespace {

constexpr int kW = 640, kH = 480;

BenchDisplay gBenchDisplay;

// A small drawable: an 8x8 square somewhere in the view.
class Square : public clProcess {
 public:
  int32_t x = 0, y = 0;
  uint16_t colour = 0;
  void Draw() override { gScreen.FillRect(colour, x, y, 8, 8); }
};

// A screen that registers its squares at scattered depths every frame.
class ManySquares : public clProcess {
 public:
  explicit ManySquares(int n) : squares_(static_cast<size_t>(n)), depths_(static_cast<size_t>(n)) {
    uint32_t seed = 7;
    for (size_t i = 0; i < squares_.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      squares_[i].x = 48 + static_cast<int32_t>((seed >> 8) % 632);
      squares_[i].y = 48 + static_cast<int32_t>((seed >> 4) % 472);
      squares_[i].colour = static_cast<uint16_t>(seed & 0x7FFF);
      depths_[i] = static_cast<int32_t>((seed >> 12) % 64) - 32;
    }
  }
  void EnterDrawList() override {
    for (size_t i = 0; i < squares_.size(); ++i) gEngine.AddDraw(&squares_[i], depths_[i]);
  }

 private:
  std::vector<Square> squares_;
  std::vector<int32_t> depths_;
};

// A picture like a game's: colours that change gradually across the view.
uint16_t PictureColour(int32_t x, int32_t y) {
  return static_cast<uint16_t>((((x / 8) & 31) << 10) | (((y / 8) & 31) << 5) | (((x + y) / 16) & 31));
}

// The engine started on the bench display (without data: the start ends at
// the banks, the display and the work images are ready).
void StartEngine(bool rgb565) {
  gEngine.Reset();
  gBenchDisplay.rgb565 = rgb565;
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gBenchDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  ClearLog();
  uint16_t* px = gScreen.GetPixels();
  for (int32_t y = 0; y < gScreen.GetHeight(); ++y)
    for (int32_t x = 0; x < gScreen.GetWidth(); ++x) px[y * gScreen.GetWidth() + x] = PictureColour(x, y);
}

void StopEngine() {
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
}

// SDL's RGB555 -> RGB565 conversion of a 640x480 picture.
struct SdlConversion {
  std::vector<uint16_t> src = std::vector<uint16_t>(kW * kH), dst = std::vector<uint16_t>(kW * kH);
  SDL_Surface* from = nullptr;
  SDL_Surface* to = nullptr;
  SdlConversion() {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) src[static_cast<size_t>(y) * kW + x] = PictureColour(x, y);
    from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kW, kH, 16, kW * 2, SDL_PIXELFORMAT_RGB555);
    to = SDL_CreateRGBSurfaceWithFormatFrom(dst.data(), kW, kH, 16, kW * 2, SDL_PIXELFORMAT_RGB565);
  }
  void Convert() {
    SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_RGB555, src.data(), kW * 2, SDL_PIXELFORMAT_RGB565, dst.data(),
                      kW * 2);
  }
  void Blit() { SDL_BlitSurface(from, nullptr, to, nullptr); }
};

SdlConversion& Sdl() {
  static SdlConversion s;
  return s;
}

// Runs frames, then reports allocations per frame.
void RunFrames(benchmark::State& state) {
  for (int i = 0; i < 5; ++i) gEngine.Frame();  // warm-up
  const size_t allocsBefore = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    gEngine.Frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocsBefore) / static_cast<double>(frames);
}

// The draw pass with 500 small objects at scattered depths (sorting and
// drawing), plus the present.
void BM_EngineFrame500Objects(benchmark::State& state) {
  StartEngine(state.range(0) != 0);
  ManySquares screen(500);
  gEngine.SetProcess(&screen);
  RunFrames(state);
  state.counters["objects"] = 500;
  StopEngine();
}
BENCHMARK(BM_EngineFrame500Objects)->Arg(0)->Arg(1)->ArgName("rgb565");

// A frame with nothing registered: the present (the copy of the view to the
// display, converted on an RGB565 display) is the work.
void BM_EnginePresent(benchmark::State& state) {
  StartEngine(state.range(0) != 0);
  RunFrames(state);
  StopEngine();
}
BENCHMARK(BM_EnginePresent)->Arg(0)->Arg(1)->ArgName("rgb565");

void BM_SdlConvertPixels555To565(benchmark::State& state) {
  for (auto _ : state) Sdl().Convert();
}
BENCHMARK(BM_SdlConvertPixels555To565);

void BM_EnginePresent_Sdl(benchmark::State& state) {
  for (auto _ : state) Sdl().Blit();
}
BENCHMARK(BM_EnginePresent_Sdl);

}  // namespace
