// The message log as the draw pass paints it every frame: 20 full lines of
// mixed Big5 and single-byte text with the outline, into a 736 x 576 work
// image. BM_LogWithOutline draws the log's lines as the draw pass does (an
// unchanged line from its prepared picture; goal <= 100 us, no allocations);
// BM_LogTextWithOutline draws the same text glyph by glyph.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "fixtures/font_builder.h"

namespace {

// Glyphs with about a third of their pixels inked in strokes, so the outline
// pass does the work of real characters.
fx::Bytes StrokeFont() {
  fx::FontBuilder font;
  for (int g = 0; g < font.GlyphCount(); ++g) {
    font.SetFromFunction(g, [g](int col, int row) {
      const int phase = g % 5;
      return (row % 5 == phase && col >= 2 && col < 21) || (col % 7 == phase && row >= 1 && row < 22);
    });
  }
  return font.Take();
}

// 99 bytes: 30 double-byte characters and 39 single bytes.
std::string LogLine(int k) {
  std::string line;
  for (int i = 0; i < 30; ++i) {
    line += static_cast<char>(0xA4 + (k + i) % 80);
    line += static_cast<char>(0xA1 + (i * 3) % 90);
  }
  for (int i = 0; i < 39; ++i) line += static_cast<char>('A' + (k + i) % 26);
  return line;
}

void BM_LogWithOutline(benchmark::State& state) {
  InitFont(StrokeFont(), 24, 14, 24);
  constexpr int kWidth = 736, kHeight = 576, kTile = 48;
  clImage screen;
  screen.Create(kWidth, kHeight, 2);
  ClearLog();
  for (int k = 19; k >= 0; --k) AddLogLine(LogLine(k).c_str(), -1);
  auto frame = [&] {
    SetLogFontStyle();
    for (int k = 0; k < kLogLines; ++k) DrawLogLine(&screen, k, kTile + 10, kHeight - (k + 1) * 24 - kTile - 1);
  };
  frame();  // warm-up: the lines' pictures are prepared here
  const size_t allocs0 = bench::AllocationCount();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(screen.GetPixels());
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - allocs0) /
                             static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations() * 20);
  ClearLog();
  FreeFont();
}
BENCHMARK(BM_LogWithOutline)->Unit(benchmark::kMicrosecond);

void BM_LogTextWithOutline(benchmark::State& state) {
  InitFont(StrokeFont(), 24, 14, 24);
  constexpr int kWidth = 736, kHeight = 576, kTile = 48;
  std::vector<uint16_t> screen(static_cast<size_t>(kWidth) * kHeight, 0);
  std::vector<std::string> lines;
  for (int k = 0; k < 20; ++k) lines.push_back(LogLine(k));
  for (auto _ : state) {
    SetLogFontStyle();
    for (int k = 0; k < 20; ++k) {
      DrawString(screen.data(), kWidth, kTile + 10, kHeight - (k + 1) * 24 - kTile - 1, lines[k].c_str(), kHeight);
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 20);
  FreeFont();
}
BENCHMARK(BM_LogTextWithOutline)->Unit(benchmark::kMicrosecond);

void BM_LogSmoothed(benchmark::State& state) {
  InitFont(StrokeFont(), 24, 14, 24);
  constexpr int kWidth = 736, kHeight = 576, kTile = 48;
  std::vector<uint16_t> screen(static_cast<size_t>(kWidth) * kHeight, 0x1234);
  const std::string line = LogLine(3);
  for (auto _ : state) {
    gFontSettings.outline = 0;
    gFontSettings.smoothing = 1;
    for (int k = 0; k < 20; ++k) {
      DrawString(screen.data(), kWidth, kTile + 10, kHeight - (k + 1) * 24 - kTile - 1, line.c_str(), kHeight);
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 20);
  FreeFont();
}
BENCHMARK(BM_LogSmoothed)->Unit(benchmark::kMicrosecond);

}  // namespace
