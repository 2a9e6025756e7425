// The ending: one frame with the full picture, seven figures and three
// caption lines of twenty double-byte characters at full colour, the
// timeline stepping between two captions. Heap allocations per frame after
// warm-up are the counter "allocs".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_files.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/font_builder.h"
#include "fixtures/sf2_builder.h"
#include "town/city.h"
#include "town/ending.h"

namespace {

std::string EndingScratch() {
  static const std::string dir = bench::MakeScratchDir();
  return dir;
}

// A 640 x 480 background of three frames and 44 figure frames of 64 x 96,
// in 32-pixel tiles with some detail.
fx::Bytes EndingBenchPicture() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  for (int f = 0; f < 3; ++f) {
    std::vector<uint16_t> px(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        px[static_cast<size_t>(y) * 640 + x] = static_cast<uint16_t>(((x / 9 + y / 4 + f) * 0x0421) & 0x7FFF) | 1;
    b.AddSpriteFrame(b.AddPicture(640, 480, px), 0, 0);
  }
  for (int f = 3; f < 47; ++f) {
    std::vector<uint16_t> px(64 * 96, 0);
    for (int y = 0; y < 96; ++y)
      for (int x = 16; x < 48; ++x) px[static_cast<size_t>(y) * 64 + x] = static_cast<uint16_t>(0x1000 + f * 37 + y);
    b.AddSpriteFrame(b.AddPicture(64, 96, px), 20 + 86 * ((f - 3) / 4 % 7), 250);
  }
  return fx::BuildSf2(b);
}

fx::Bytes EndingBenchFont() {
  fx::FontBuilder font;
  for (int g = 0; g < font.GlyphCount(); ++g) {
    font.SetFromFunction(g, [g](int col, int row) {
      return (row % 5 == g % 5 && col >= 2 && col < 21) || (col % 7 == g % 5 && row >= 1 && row < 22);
    });
  }
  return font.Take();
}

// 63 tokens of 20 double-byte characters.
fx::Bytes EndingBenchText() {
  std::string text;
  for (int k = 0; k < 63; ++k) {
    for (int i = 0; i < 20; ++i) {
      text += static_cast<char>(0xA4 + (k * 7 + i) % 60);
      text += static_cast<char>(0xA1 + (i * 5 + k) % 90);
    }
    text += "\r\n";
  }
  return fx::Bytes(text.begin(), text.end());
}

void BM_EndingFrame(benchmark::State& state) {
  static const bool once = [] {
    BuildMixTables();
    InitFont(EndingBenchFont(), 24, 14, 24);
    gScreen.Create(736, 576, 2);
    bench::WriteFile(EndingScratch() + "/Data/Fin.sf2", EndingBenchPicture());
    bench::WriteFile(EndingScratch() + "/Data/Fin.txt", EndingBenchText());
    return true;
  }();
  (void)once;
  gBaseDir = EndingScratch();
  gEnding.Reset();
  gEnding.Open();
  if (gEngine.GetProcess() != &gEnding) {
    state.SkipWithError("the ending did not open");
    return;
  }
  ClearLog();
  // The three captions of step 250 at full colour, every figure shown.
  gEnding.SetCounter(250);
  auto frame = [] {
    ++gFrameCount;
    gEngine.ClearDraw();
    if (gEnding.GetCounter() >= 490) gEnding.SetCounter(255);
    if (clProcess* p = gEngine.GetProcess()) p->Update();
    if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
    gEngine.DrawAll();
    if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
  };
  for (int i = 0; i < 8; ++i) frame();
  const size_t allocs0 = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
    benchmark::DoNotOptimize(gScreen.GetPixels());
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames > 0 ? frames : 1);
  gEnding.Reset();
  gEngine.ClearDraw();
  gEngine.SetProcess(nullptr);
  gShowCursor = 1;
  ClearLog();
}
BENCHMARK(BM_EndingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
