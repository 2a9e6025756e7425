// The drawing behind the combat scene's effect commands next to SDL doing
// comparable work, and the frames of a screen transition. A benchmark BM_X of
// ours is paired with BM_X_Sdl; bench/compare runs them together and prints
// the ratios of their medians. Ours report heap allocations per iteration
// after a warm-up ("allocs").
//
// Goals (README, "Benchmarks"): every effect <= 1 x its SDL counterpart and
// no allocation; a transition frame of one pixel number per pixel <= 1 x the
// alpha-modulated blit of the view (a floor: SDL has no such copy), one of
// 64-pixel sequence runs <= 0.1 ms.
//
// SDL's side is SDL at its best: where a blit covers every pixel of the view
// its surface has no colour key (a keyed, blended surface without runs takes
// SDL's generic per-pixel path).
//
//   a 640 x 480 layer in modes 1, 3, 4, 6, 7, 10, 11  SDL's alpha-modulated blit of the view
//   view boxes in draw modes 1-4                      the same
//   a solid view box (draw mode 0)                    SDL_FillRect
//   the layer with one x offset per row               480 keyed one-row blits
//   a 200 x 200 figure mirrored / rotated 30 deg x1.5 SDL_RenderCopyEx, software renderer
//   the layer scaled (mode 2), the zoom box (6)       SDL_BlitScaled
//   the layer's mosaic (19), the mosaic box (5)       two SDL_BlitScaled
//   the saved screen (a queued view copy)             SDL's view copy
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "engine/blitrequest.h"
#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/transition_builder.h"

namespace {

constexpr int kTile = 48;  // the margin round the view in the work image
constexpr int kScreenW = 736, kScreenH = 576;
constexpr int kViewW = 640, kViewH = 480;
constexpr int kFigure = 200;

template <class T>
T& Shared() {
  static T t;
  return t;
}

void RunLoop(benchmark::State& state, const std::function<void()>& work) {
  for (auto _ : state) {
    work();
    benchmark::ClobberMemory();
  }
}

// Runs the loop after a warm-up and sets the allocation counter.
void Measure(benchmark::State& state, const std::function<void()>& work) {
  work();
  const size_t allocs0 = bench::AllocationCount();
  RunLoop(state, work);
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - allocs0) /
                             static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// A picture as a combat layer shows one: an oval body of shaded colours
// (flat stretches and literal runs) with transparent corners, about a fifth
// of the pixels.
std::vector<uint16_t> LayerPixels(int w, int h) {
  std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0);
  const double ax = w / 2.0, ay = h / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5 - ax) / ax, v = (y + 0.5 - ay) / ay;
      if (u * u + v * v >= 1.0) continue;
      const bool flat = ((x / 16) + (y / 8)) % 3 == 0;
      const int r = flat ? 12 : (x * 31 / w), g = flat ? 20 : (y * 31 / h), b = flat ? 6 : ((x + y) & 31);
      px[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>((r << 10) | (g << 5) | b | 1);
    }
  return px;
}

fx::Bytes PictureBank(int w, int h, int tile) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = tile;
  b.AddSpriteFrame(b.AddPicture(w, h, LayerPixels(w, h)), 0, 0, 1);
  return fx::BuildSf2(b);
}

SDL_Surface* Surface(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB555); }

// The work image and the layer with SDL's copies of both.
struct Scene {
  clImage screen;
  clSprite layer;   // 640 x 480 over the view
  clSprite figure;  // 200 x 200 in the middle of the view
  ColorBoxRecord boxRecord;
  SDL_Surface* sdlScreen = nullptr;
  SDL_Surface* sdlKeyed = nullptr;  // keyed
  SDL_Surface* sdlFull = nullptr;   // a view of opaque pixels, half translucent
  SDL_Surface* sdlPlain = nullptr;  // the view's pixels as they are
  SDL_Surface* sdlSmall = nullptr;  // an eighth of the view each way
  SDL_Surface* sdlFigure = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;

  Scene() {
    BuildMixTables();
    gSettings.tileWidth = gSettings.tileHeight = kTile;
    gSettings.viewWidth = kViewW;
    gSettings.viewHeight = kViewH;
    screen.Create(kScreenW, kScreenH, 2);
    Paint();
    SpriteRecord r;
    r.dst = &screen;
    r.image = std::make_shared<const Bytes>(PictureBank(kViewW, kViewH, 32));
    layer.Init(r);
    r.image = std::make_shared<const Bytes>(PictureBank(kFigure, kFigure, 40));
    r.x = (kViewW - kFigure) / 2;
    r.y = (kViewH - kFigure) / 2;
    figure.Init(r);

    sdlScreen = Surface(kScreenW, kScreenH);
    std::copy_n(screen.GetPixels(), kScreenW * kScreenH, static_cast<uint16_t*>(sdlScreen->pixels));
    const std::vector<uint16_t> pixels = LayerPixels(kViewW, kViewH);
    auto fill = [&](SDL_Surface* s, const std::vector<uint16_t>& px, int w, int h) {
      for (int y = 0; y < h; ++y)
        std::copy_n(px.data() + static_cast<size_t>(y) * w, w,
                    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch));
    };
    sdlKeyed = Surface(kViewW, kViewH);
    sdlPlain = Surface(kViewW, kViewH);
    sdlSmall = Surface(kViewW / 8, kViewH / 8);
    fill(sdlKeyed, pixels, kViewW, kViewH);
    fill(sdlPlain, pixels, kViewW, kViewH);
    SDL_SetColorKey(sdlKeyed, SDL_TRUE, 0);
    sdlFull = Surface(kViewW, kViewH);
    for (int y = 0; y < kViewH; ++y)
      std::copy_n(screen.GetPixels() + (y + kTile) * kScreenW + kTile, kViewW,
                  reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(sdlFull->pixels) + y * sdlFull->pitch));
    SDL_SetSurfaceBlendMode(sdlFull, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(sdlFull, 128);
    sdlFigure = Surface(kFigure, kFigure);
    fill(sdlFigure, LayerPixels(kFigure, kFigure), kFigure, kFigure);
    SDL_SetColorKey(sdlFigure, SDL_TRUE, 0);
    renderer = SDL_CreateSoftwareRenderer(sdlScreen);
    texture = SDL_CreateTextureFromSurface(renderer, sdlFigure);

    boxRecord.dst = &screen;
    boxRecord.x = kTile;
    boxRecord.y = kTile;
    boxRecord.width = kViewW;
    boxRecord.height = kViewH;
    boxRecord.corners.fill(0x7C00);
    boxRecord.lifetime = 1 << 30;
  }

  // A shaded background, so the screen effects read real pixels.
  void Paint() {
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x)
        screen.PutPixel(x, y, static_cast<uint16_t>(((x * 31 / kScreenW) << 10) | ((y * 31 / kScreenH) << 5) |
                                                    ((x + y) / 41 & 31)));
  }

  // The alpha-modulated blit of the view, every pixel drawn.
  void SdlAlphaView() {
    SDL_Rect to{kTile, kTile, kViewW, kViewH};
    SDL_BlitSurface(sdlFull, nullptr, sdlScreen, &to);
  }
};

// --- A 640 x 480 layer in the colour modes. ---

// Parameters the effect commands give each mode.
void SetMode(clSprite& s, int mode) {
  const auto alpha = reinterpret_cast<intptr_t>(gAlphaTable);
  EffectParams p{};
  switch (mode) {
    case 1: p[0] = alpha; p[1] = 8; break;                       // fade, colour below -1
    case 3: p[0] = 0x7C00; p[1] = 15; break;                     // colour cycle
    case 4: p[0] = alpha; p[1] = 8; p[2] = 0x001F; break;        // fade toward a colour
    case 6: p[0] = 0x7FFF; break;                                // inverted flash
    case 7: p[0] = alpha; p[1] = 8; p[2] = 0x7FFF; break;        // fade, colour -1
    case 10: p[0] = 20; p[1] = 16; break;                        // light
    case 11: p[0] = 20; p[1] = 16; p[2] = 0x03E0; break;         // light toward a colour
    default: break;
  }
  for (int i = 0; i < 5; ++i) s.SetEffect(i, p[static_cast<size_t>(i)], -1);
  s.SetEffect(-1, 0, mode);
}

void BM_EffectLayer(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  SetMode(s.layer, static_cast<int>(state.range(0)));
  Measure(state, [&] { s.layer.Draw(); });
  SetMode(s.layer, 0);
}
BENCHMARK(BM_EffectLayer)->ArgName("mode")->Arg(1)->Arg(3)->Arg(4)->Arg(6)->Arg(7)->Arg(10)->Arg(11)->Unit(
    benchmark::kMicrosecond);

void BM_EffectLayer_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  RunLoop(state, [&] { s.SdlAlphaView(); });
}
BENCHMARK(BM_EffectLayer_Sdl)->Unit(benchmark::kMicrosecond);

// --- Boxes over the view. ---

void BM_EffectBox(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  ColorBoxRecord r = s.boxRecord;
  r.drawMode = static_cast<int32_t>(state.range(0));
  switch (r.drawMode) {
    case 1: r.params[0] = 8; break;                     // screen fade
    case 2: r.params = {16, 20, 0, 0, 0}; break;        // screen light
    case 3: r.params[0] = 0x7FFF; break;                // flash in XOR
    case 4: r.params = {15, 0x7C00, 0, 0, 0}; break;    // screen colour cycle
    default: break;
  }
  clColorBox box;
  box.Create(r);
  Measure(state, [&] { box.Draw(); });
}
BENCHMARK(BM_EffectBox)->ArgName("mode")->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

void BM_EffectBox_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  RunLoop(state, [&] { s.SdlAlphaView(); });
}
BENCHMARK(BM_EffectBox_Sdl)->Unit(benchmark::kMicrosecond);

void BM_EffectFillBox(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  clColorBox box;
  box.Create(s.boxRecord);
  Measure(state, [&] { box.Draw(); });
}
BENCHMARK(BM_EffectFillBox)->Unit(benchmark::kMicrosecond);

void BM_EffectFillBox_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  SDL_Rect to{kTile, kTile, kViewW, kViewH};
  RunLoop(state, [&] { SDL_FillRect(s.sdlScreen, &to, 0x7C00); });
}
BENCHMARK(BM_EffectFillBox_Sdl)->Unit(benchmark::kMicrosecond);

// --- Row offsets: a wave of amplitude 10 over the layer. ---

void BM_EffectRowOffsets(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  int32_t* rows = s.layer.GetRowOffsets();
  for (int r = 0; r < s.layer.GetRowOffsetCount(); ++r)
    rows[r] = static_cast<int32_t>(std::lround(std::sin(r * 2 * 3.14159265358979 / 64) * 10));
  s.layer.EnableRowOffsets(true);
  Measure(state, [&] { s.layer.Draw(); });
  s.layer.EnableRowOffsets(false);
}
BENCHMARK(BM_EffectRowOffsets)->Unit(benchmark::kMicrosecond);

void BM_EffectRowOffsets_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  std::vector<int> offsets(kViewH);
  for (int r = 0; r < kViewH; ++r)
    offsets[static_cast<size_t>(r)] = static_cast<int>(std::lround(std::sin((r + kTile) * 2 * 3.14159265358979 / 64) * 10));
  RunLoop(state, [&] {
    for (int r = 0; r < kViewH; ++r) {
      SDL_Rect from{0, r, kViewW, 1};
      SDL_Rect to{kTile + offsets[static_cast<size_t>(r)], kTile + r, kViewW, 1};
      SDL_BlitSurface(s.sdlKeyed, &from, s.sdlScreen, &to);
    }
  });
}
BENCHMARK(BM_EffectRowOffsets_Sdl)->Unit(benchmark::kMicrosecond);

// --- A 200 x 200 figure mirrored both ways, and rotated by 30 degrees at 1.5x. ---

void BM_EffectFlip(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  s.figure.SetEffect(0, 2, 5);
  Measure(state, [&] { s.figure.Draw(); });
  s.figure.SetEffect(0, 0, 0);
}
BENCHMARK(BM_EffectFlip)->Unit(benchmark::kMicrosecond);

void BM_EffectFlip_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  const SDL_Rect to{kTile + (kViewW - kFigure) / 2, kTile + (kViewH - kFigure) / 2, kFigure, kFigure};
  const auto flip = static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL);
  RunLoop(state, [&] { SDL_RenderCopyEx(s.renderer, s.texture, nullptr, &to, 0.0, nullptr, flip); });
}
BENCHMARK(BM_EffectFlip_Sdl)->Unit(benchmark::kMicrosecond);

void BM_EffectRotate(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  s.figure.SetEffect(0, 1500, 18);
  s.figure.SetEffect(1, 30, -1);
  s.figure.SetEffect(2, kFigure / 2, -1);
  s.figure.SetEffect(3, kFigure / 2, -1);
  Measure(state, [&] { s.figure.Draw(); });
  for (int i = 0; i < 4; ++i) s.figure.SetEffect(i, 0, -1);
  s.figure.SetEffect(-1, 0, 0);
}
BENCHMARK(BM_EffectRotate)->Unit(benchmark::kMicrosecond);

void BM_EffectRotate_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  const int size = kFigure * 3 / 2;
  const SDL_Rect to{kTile + (kViewW - size) / 2, kTile + (kViewH - size) / 2, size, size};
  RunLoop(state, [&] { SDL_RenderCopyEx(s.renderer, s.texture, nullptr, &to, 30.0, nullptr, SDL_FLIP_NONE); });
}
BENCHMARK(BM_EffectRotate_Sdl)->Unit(benchmark::kMicrosecond);

// --- Scaling: the layer at three quarters of the view; the zoom box at 150 %. ---

void BM_EffectScaled(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  s.layer.SetEffect(0, kViewW * 3 / 4, 2);
  s.layer.SetEffect(1, kViewH * 3 / 4, 2);
  s.layer.SetScaleCenter(kViewW / 2, kViewH / 2);
  Measure(state, [&] { s.layer.Draw(); });
  s.layer.SetScaleCenter(0, 0);
  s.layer.SetEffect(0, 0, 0);
  s.layer.SetEffect(1, 0, 0);
}
BENCHMARK(BM_EffectScaled)->Unit(benchmark::kMicrosecond);

void BM_EffectScaled_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  SDL_Rect to{kTile + kViewW / 8, kTile + kViewH / 8, kViewW * 3 / 4, kViewH * 3 / 4};
  RunLoop(state, [&] { SDL_BlitScaled(s.sdlKeyed, nullptr, s.sdlScreen, &to); });
}
BENCHMARK(BM_EffectScaled_Sdl)->Unit(benchmark::kMicrosecond);

void BM_EffectZoomBox(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  ColorBoxRecord r = s.boxRecord;
  r.drawMode = 6;
  r.params = {kViewW * 100 / 150, kViewH * 100 / 150, kViewW, kViewH, 0};
  clColorBox box;
  box.Create(r);
  Measure(state, [&] { box.Draw(); });
}
BENCHMARK(BM_EffectZoomBox)->Unit(benchmark::kMicrosecond);

void BM_EffectZoomBox_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  SDL_Rect from{0, 0, kViewW * 100 / 150, kViewH * 100 / 150};
  SDL_Rect to{kTile, kTile, kViewW, kViewH};
  RunLoop(state, [&] { SDL_BlitScaled(s.sdlPlain, &from, s.sdlScreen, &to); });
}
BENCHMARK(BM_EffectZoomBox_Sdl)->Unit(benchmark::kMicrosecond);

// --- Mosaics in 8 x 8 blocks: the layer (mode 19) and the screen box. ---

void BM_EffectMosaic(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  s.layer.SetEffect(0, 8, 19);
  s.layer.SetEffect(1, 8, -1);
  Measure(state, [&] { s.layer.Draw(); });
  SetMode(s.layer, 0);
}
BENCHMARK(BM_EffectMosaic)->Unit(benchmark::kMicrosecond);

void BM_EffectMosaicBox(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  ColorBoxRecord r = s.boxRecord;
  r.drawMode = 5;
  r.params = {8, 8, 0, 0, 0};
  clColorBox box;
  box.Create(r);
  Measure(state, [&] { box.Draw(); });
}
BENCHMARK(BM_EffectMosaicBox)->Unit(benchmark::kMicrosecond);

// SDL's mosaic: the view down to an eighth each way and back up.
void SdlMosaic(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  SDL_Rect to{kTile, kTile, kViewW, kViewH};
  RunLoop(state, [&] {
    SDL_BlitScaled(s.sdlPlain, nullptr, s.sdlSmall, nullptr);
    SDL_BlitScaled(s.sdlSmall, nullptr, s.sdlScreen, &to);
  });
}
void BM_EffectMosaic_Sdl(benchmark::State& state) { SdlMosaic(state); }
BENCHMARK(BM_EffectMosaic_Sdl)->Unit(benchmark::kMicrosecond);
void BM_EffectMosaicBox_Sdl(benchmark::State& state) { SdlMosaic(state); }
BENCHMARK(BM_EffectMosaicBox_Sdl)->Unit(benchmark::kMicrosecond);

// --- The saved screen: the view copied at a depth of the draw pass. ---

void BM_EffectSaveScreen(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  clImage copy;
  copy.Create(kScreenW, kScreenH, 2);
  clBlitRequest request;
  // The command queues the copy; the draw pass makes it at its depth.
  Measure(state, [&] {
    gEngine.ClearDraw();
    request.Queue(&s.screen, kTile, kTile, &copy, 0, 0, kViewW, kViewH, 4100);
    request.Draw();
  });
  gEngine.ClearDraw();
}
BENCHMARK(BM_EffectSaveScreen)->Unit(benchmark::kMicrosecond);

void BM_EffectSaveScreen_Sdl(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  SDL_Surface* copy = Surface(kScreenW, kScreenH);
  SDL_Rect from{kTile, kTile, kViewW, kViewH};
  RunLoop(state, [&] {
    SDL_Rect to = from;
    SDL_BlitSurface(s.sdlScreen, &from, copy, &to);
  });
  SDL_FreeSurface(copy);
}
BENCHMARK(BM_EffectSaveScreen_Sdl)->Unit(benchmark::kMicrosecond);

// --- Transition frames over the view. ---

// One frame of 480 rows: runs of 64 pixel numbers each (every pixel its own
// number, taken from a scattered place of the snapshot), or 64-pixel
// sequence runs.
fx::Bytes TransitionFile(bool numbers) {
  fx::FbxFrame f;
  f.width = kViewW;
  f.rows = kViewH;
  for (uint32_t row = 0; row < kViewH; ++row)
    for (uint32_t col = 0; col < kViewW; col += 64) {
      if (numbers) {
        std::vector<uint32_t> list(64);
        for (uint32_t k = 0; k < 64; ++k) list[k] = ((row * 7 + 3) % kViewH) * kViewW + (col + k * 5) % kViewW;
        const fx::Bytes run = fx::FbxList(list);
        f.runs.insert(f.runs.end(), run.begin(), run.end());
      } else {
        const fx::Bytes run = fx::FbxSequence(64, ((row + 13) % kViewH) * kViewW + col);
        f.runs.insert(f.runs.end(), run.begin(), run.end());
      }
    }
  return fx::BuildTransition({f});
}

struct Transition {
  clImage snapshot;
  fx::Bytes numbers = TransitionFile(true);
  fx::Bytes sequences = TransitionFile(false);
  Transition() {
    snapshot.Create(kViewW, kViewH, 2);
    for (int i = 0; i < kViewW * kViewH; ++i) snapshot.GetPixels()[i] = static_cast<uint16_t>((i * 2654435761u) >> 17);
  }
};

void BM_TransitionFrame(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  Transition& t = Shared<Transition>();
  Measure(state, [&] { s.screen.DrawRle(&t.snapshot, kTile, kTile, ByteSpan(t.numbers), 0); });
}
BENCHMARK(BM_TransitionFrame)->Unit(benchmark::kMicrosecond);

// SDL has no copy of scattered pixels: its alpha-modulated blit of the view
// (a read, a blend and a write of every pixel) stands as a floor.
void BM_TransitionFrame_SdlFloor(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  RunLoop(state, [&] { s.SdlAlphaView(); });
}
BENCHMARK(BM_TransitionFrame_SdlFloor)->Unit(benchmark::kMicrosecond);

// Goal: <= 0.1 ms a frame.
void BM_TransitionRuns(benchmark::State& state) {
  Scene& s = Shared<Scene>();
  Transition& t = Shared<Transition>();
  Measure(state, [&] { s.screen.DrawRle(&t.snapshot, kTile, kTile, ByteSpan(t.sequences), 0); });
}
BENCHMARK(BM_TransitionRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
