// The town: the script interpreter's line rate on a 10 000-line scene that
// never stops and on its yield path (a two-line loop that runs until the
// frame's 10 000 lines are spent); one frame of the town with its background
// alone, with a message revealing over it, with the option menu and with a
// scene that loops over a background file that is missing; one tint
// frame (a whole-view weighted box); one title frame; and the tint's blend
// next to SDL's alpha-modulated blit of the same area. Heap allocations per
// frame after warm-up are the counter "allocs".
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "alloc_counter.h"
#include "battle/scene.h"
#include "dialogue/message.h"
#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/font_builder.h"
#include "fixtures/message_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/title_kit.h"
#include "fixtures/town_assembler.h"
#include "town/city.h"
#include "town/city_fade.h"
#include "town/city_option.h"
#include "town/title.h"

namespace {

std::string Scratch() {
  static const std::string dir = [] {
    std::string d = bench::MakeScratchDir();
    std::filesystem::create_directories(d + "/City");
    std::filesystem::create_directories(d + "/Data");
    return d;
  }();
  return dir;
}

void Write(const std::string& relative, const fx::Bytes& data) { bench::WriteFile(Scratch() + "/" + relative, data); }

// A 640 x 480 background of two frames in 32-pixel tiles with some detail.
fx::Bytes Background() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  for (int f = 0; f < 2; ++f) {
    std::vector<uint16_t> px(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) px[static_cast<size_t>(y) * 640 + x] = static_cast<uint16_t>(((x / 7 + y / 5 + f) * 0x0421) & 0x7FFF) | 1;
    b.AddSpriteFrame(b.AddPicture(640, 480, px), 0, 0, 4);
  }
  return fx::BuildSf2(b);
}

fx::Bytes WindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int window = b.AddPicture(592, 144, std::vector<uint16_t>(592 * 144, 0x0C63));
  const int piece = b.AddPicture(176, 96, std::vector<uint16_t>(176 * 96, 0x1084));
  for (int k = 0; k < 159; ++k) {
    if (k == 145) {
      b.AddSpriteFrame(window, 24, 320);
    } else if (k >= 156) {
      b.AddSpriteFrame(piece, 0, 0);
    } else {
      b.AddFrame(fx::Sf2Frame{});
    }
  }
  return fx::BuildSf2(b);
}

fx::Bytes StrokeFont() {
  fx::FontBuilder font;
  for (int g = 0; g < font.GlyphCount(); ++g) {
    font.SetFromFunction(g, [g](int col, int row) {
      return (row % 5 == g % 5 && col >= 2 && col < 21) || (col % 7 == g % 5 && row >= 1 && row < 22);
    });
  }
  return font.Take();
}

std::string Line(int k) {
  std::string s;
  for (int i = 0; i < 20; ++i) {
    s += static_cast<char>(0xA4 + (k * 7 + i) % 60);
    s += static_cast<char>(0xA1 + (i * 5 + k) % 90);
  }
  return s;
}

void SetUpTown(const std::string& script) {
  static const bool once = [] {
    BuildMixTables();
    InitFont(StrokeFont(), 24, 14, 24);
    gScreen.Create(736, 576, 2);
    gBaseDir = Scratch();
    gComAni.Attach(std::make_shared<const fx::Bytes>(WindowBank()), false);
    Write("City/back.sf2", Background());
    Write("Data/Title.sf2", fx::TitleKitTitle());
    return true;
  }();
  (void)once;
  Write("City/City01.dat", fx::AssembleTown(script));
  Write("City/City01.txt", fx::BuildMessageText({"DELAY 0 " + Line(0) + " CR " + Line(1) + " CR " + Line(2) + " CW"}));
  gCity.Reset();
  gMessage.Reset();
  gColorBoxPool.Reset();
  gCity.LoadCity(1);
}

void TearDownTown() {
  gCity.Reset();
  gMessage.Reset();
  gCityOption.Reset();
  gCityFade.Reset();
  gColorBoxPool.Reset();
  gEngine.SetProcess(nullptr);
  ClearLog();
}

// One frame as the engine runs it, on whichever screen is current.
void Frame() {
  ++gFrameCount;
  gEngine.ClearDraw();
  if (clProcess* p = gEngine.GetProcess()) p->Update();
  if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
  gEngine.DrawAll();
  if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
}

// Lines of a scene that never stops: money, conditions and flags, back to the start.
std::string LongScene() {
  std::string s = "scene 0\n";
  const char* lines[] = {" money 0\n", " if money >= 0\n", " if var 1 == 0\n", " endif\n", " nop\n", " keep 0\n"};
  for (int i = 0; i < 9999; ++i) s += lines[i % 6];
  return s + " goto 0\n";
}

void BM_TownScriptLines(benchmark::State& state) {
  SetUpTown(state.range(0) == 0 ? LongScene() : "scene 0\nloop:\n money 0\n goto loop\n");
  for (auto _ : state) {
    gCity.RunScript();
    benchmark::DoNotOptimize(gCity.GetLine());
  }
  // Each call runs 10 000 lines before it yields.
  state.counters["lines_per_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * clCity::kLinesPerFrame / 1000.0,
                         benchmark::Counter::kIsRate);
  state.SetLabel(state.range(0) == 0 ? "10000-line scene" : "two-line loop, yield");
  TearDownTown();
}
BENCHMARK(BM_TownScriptLines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TownFrame(benchmark::State& state) {
  const int64_t kind = state.range(0);
  const char* scripts[] = {"scene 0\n bg back\nidle:\n save\n goto idle\n",
                           "scene 0\n bg back\nagain:\n say 0\n goto again\n",
                           "scene 0\n bg back\nagain:\n option 4\n choice 北門 無\n choice 南門 無\n choice 市場 無\n"
                           " choice 旅店 無\n goto again\n",
                           "scene 0\nagain:\n bg nothing\n goto again\n"};
  SetUpTown(scripts[kind]);
  for (int i = 0; i < 200; ++i) Frame();  // warm-up: a whole message revealed and shown again
  const size_t allocs0 = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    Frame();
    ++frames;
    benchmark::DoNotOptimize(gScreen.GetPixels());
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames > 0 ? frames : 1);
  const char* labels[] = {"background", "message revealing", "option menu", "missing background, looped"};
  state.SetLabel(labels[kind]);
  TearDownTown();
}
BENCHMARK(BM_TownFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_TownTintFrame(benchmark::State& state) {
  SetUpTown("scene 0\n bg back\nagain:\n tint 16 0 20000000 65535\n goto again\n");
  for (int i = 0; i < 4; ++i) Frame();
  const size_t allocs0 = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    Frame();
    ++frames;
    benchmark::DoNotOptimize(gScreen.GetPixels());
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames > 0 ? frames : 1);
  TearDownTown();
}
BENCHMARK(BM_TownTintFrame)->Unit(benchmark::kMicrosecond);

void BM_TitleFrame(benchmark::State& state) {
  SetUpTown("scene 0\n save\n");
  gTitle.Reset();
  gTitle.Open();
  for (int i = 0; i < 4; ++i) Frame();
  const size_t allocs0 = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    Frame();
    ++frames;
    benchmark::DoNotOptimize(gScreen.GetPixels());
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames > 0 ? frames : 1);
  gTitle.Reset();
  TearDownTown();
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

// The tint's blend of the whole view next to SDL blitting a white surface of
// the same size with an alpha modulation.
void BM_TownTintBlend(benchmark::State& state) {
  clImage view, box;
  view.Create(736, 576, 2);
  box.Create(640, 480, 2);
  box.Clear(0x7FFF);
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 736; ++x) view.GetPixels()[y * 736 + x] = static_cast<uint16_t>((x * 37 + y * 11) & 0x7FFF);
  for (auto _ : state) {
    view.BlendBlitAll(&box, 48, 48, 0, 9);
    benchmark::DoNotOptimize(view.GetPixels());
  }
}
BENCHMARK(BM_TownTintBlend)->Unit(benchmark::kMicrosecond);

void BM_TownTintBlend_Sdl(benchmark::State& state) {
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormat(0, 736, 576, 16, SDL_PIXELFORMAT_RGB555);
  SDL_Surface* box = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB555);
  SDL_FillRect(box, nullptr, 0x7FFF);
  SDL_SetSurfaceBlendMode(box, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(box, 144);
  auto* px = static_cast<uint16_t*>(view->pixels);
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 736; ++x) px[y * (view->pitch / 2) + x] = static_cast<uint16_t>((x * 37 + y * 11) & 0x7FFF);
  SDL_Rect to{48, 48, 640, 480};
  for (auto _ : state) {
    SDL_BlitSurface(box, nullptr, view, &to);
    benchmark::DoNotOptimize(view->pixels);
  }
  SDL_FreeSurface(box);
  SDL_FreeSurface(view);
}
BENCHMARK(BM_TownTintBlend_Sdl)->Unit(benchmark::kMicrosecond);

}  // namespace
