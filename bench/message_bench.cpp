// One frame of the message window over the battle frame it is drawn on:
// three full lines (about 20 double-byte glyphs each, an FCOLOR, outline on),
// once revealed (waiting at its pause) and once revealing at delay 0 (a line
// a frame, shown again when it reaches the pause). Heap allocations per frame
// after warm-up are the counter "allocs".
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "fixtures/font_builder.h"
#include "fixtures/message_builder.h"
#include "fixtures/sf2_builder.h"

namespace {

// Glyphs with strokes across the cell, as real characters have.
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

// The window bank: frame 145 a 592 x 144 window.
fx::Bytes WindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int sprite = b.AddPicture(592, 144, std::vector<uint16_t>(592 * 144, 0x0C63));
  for (int k = 0; k < 146; ++k) {
    if (k == 145) {
      b.AddSpriteFrame(sprite, 24, 320);
    } else {
      b.AddFrame(fx::Sf2Frame{});
    }
  }
  return fx::BuildSf2(b);
}

// 20 double-byte characters.
std::string Line(int k) {
  std::string s;
  for (int i = 0; i < 20; ++i) {
    s += static_cast<char>(0xA4 + (k * 7 + i) % 60);
    s += static_cast<char>(0xA1 + (i * 5 + k) % 90);
  }
  return s;
}

void BM_MessageWindowFrame(benchmark::State& state) {
  const bool revealing = state.range(0) == 1;
  InitFont(StrokeFont(), 24, 14, 24);
  gScreen.Create(736, 576, 2);
  gComAni.Attach(std::make_shared<const fx::Bytes>(WindowBank()), false);
  const std::string text = "DELAY 0 DISPLAY OUTLINE " + Line(0).substr(0, 20) + " FCOLOR 992 " + Line(0).substr(20) +
                           " FCOLOR -1 CR " + Line(1) + " CR " + Line(2) + " CW";
  const fx::Bytes file = fx::BuildMessageText({text});
  gMessage.Reset();
  gMessage.LoadFrom(file);
  gMessage.SetPos(100, 414);
  gMessage.SetColors(0x7FFF, 0, 1);
  gMessage.SetMetrics(14, 24, 25);
  gMessage.SetSelectColors(30546, 0, 1);
  gMessage.SetMaxLines(3);
  clProcess covered;
  auto frame = [&] {
    if (revealing && gMessage.IsPausing()) gMessage.Show(0, &covered);
    ++gFrameCount;
    gEngine.ClearDraw();
    gMessage.Update();
    gMessage.EnterDrawList();
    gMessage.Draw();
    gMessage.PostUpdate();
  };
  gMessage.Show(0, &covered);
  for (int i = 0; i < 8; ++i) frame();  // warm-up: every line revealed once
  const size_t allocs0 = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    if (!revealing && !gMessage.IsPausing()) {
      // The pause ran out: show the text again up to its pause.
      state.PauseTiming();
      gMessage.Show(0, &covered);
      for (int i = 0; i < 8; ++i) frame();
      state.ResumeTiming();
    }
    frame();
    ++frames;
    benchmark::DoNotOptimize(gScreen.GetPixels());
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames > 0 ? frames : 1);
  state.SetLabel(revealing ? "revealing, delay 0" : "revealed, paused");
  gMessage.Reset();
  gComAni.Free();
  gScreen.Create(0, 0, 2);
  gEngine.SetProcess(nullptr);
  FreeFont();
}
BENCHMARK(BM_MessageWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
