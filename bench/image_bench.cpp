// The tile drawer and the image operations next to SDL doing the same work.
// A benchmark BM_X of ours is paired with BM_X_Sdl, SDL's version of the same
// work (and BM_X_Copy, a plain copy of the same bytes, where that is the
// measure); bench/compare runs them together and prints the ratios of their
// medians. Ours report heap allocations per iteration after warm-up
// ("allocs").
//
// SDL's side is SDL at its best: colour-keyed sprites run-length encoded
// (SDL_SetSurfaceRLE, its usual setting for static keyed sprites), a
// quadrilateral through SDL_RenderGeometry on the software renderer.
// A counterpart taking the same arguments (BM_X_Sdl/mode:1) is paired with
// ours of those arguments.
//
// Goals (README, "Benchmarks"): a full layer of 48 x 48 tiles in mode 0
// <= 1 x SDL's keyed RLE layer, in modes 1-4 and 14 <= 1 x SDL's keyed, RLE,
// alpha-modulated layer; the RGB555 -> RGB565 present <= 0.1 x SDL's
// conversion and <= 2 x a plain copy; AlphaBlit, BlendBlit and GreyRect over
// the view <= 1 x SDL's alpha-modulated blit, DrawQuad <= 1 x SDL's textured
// quadrilateral, KeyBlit of the view <= 1 x SDL's keyed RLE blit of it; no
// allocations.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "alloc_counter.h"
#include "engine/image.h"
#include "engine/tiledraw.h"
#include "fixtures/rle_encoder.h"

namespace {

constexpr int kTile = 48;
constexpr int kScreenW = 736, kScreenH = 576;  // view plus one tile round it
constexpr int kViewW = 640, kViewH = 480;
constexpr int kCols = kViewW / kTile + 1, kRows = kViewH / kTile;  // 14 x 10 tiles over the view
constexpr int kTileKinds = 16;

// Tiles like a layer of map objects: each row has a transparent margin on
// either side (about 40% of the pixels in all) round painted pixels, which
// are mostly literal runs with flat stretches (repeat runs) between them.
std::vector<std::vector<uint16_t>> TilePixels() {
  std::mt19937 rng(12345);
  std::vector<std::vector<uint16_t>> tiles(kTileKinds, std::vector<uint16_t>(kTile * kTile, 0));
  for (auto& px : tiles) {
    const int centre = 18 + rng() % 12;
    for (int y = 0; y < kTile; ++y) {
      // A blob: wide in the middle rows, narrow at the top and bottom.
      const int dy = y - kTile / 2;
      const int half = std::max(0, 25 - (dy * dy) / 22 - static_cast<int>(rng() % 5));
      const int x0 = std::max(0, centre - half), x1 = std::min(kTile, centre + half);
      int x = x0;
      while (x < x1) {
        const bool flat = rng() % 10 < 3;
        const int len = std::min<int>(x1 - x, flat ? 3 + rng() % 10 : 4 + rng() % 20);
        const uint16_t base = static_cast<uint16_t>(1 + rng() % 0x7FFE);
        for (int i = 0; i < len; ++i)
          px[y * kTile + x + i] = flat ? base : static_cast<uint16_t>(((base + i * 0x0421 + rng() % 3) & 0x7FFF) | 1);
        x += len;
      }
    }
  }
  return tiles;
}

// The tiles encoded as a file holds them, and prepared for drawing as the
// loaders prepare them.
struct Layer {
  std::vector<std::vector<uint16_t>> pixels = TilePixels();
  std::vector<fx::Bytes> encoded;
  clTileSpans spans;
  Layer() {
    std::vector<ByteSpan> tiles;
    for (const auto& p : pixels) encoded.push_back(fx::EncodeTile(p, kTile, kTile));
    for (const auto& e : encoded) tiles.push_back(ByteSpan(e));
    spans.Prepare(tiles, kTile, kTile);
  }
  int KindAt(int r, int c) const { return (r * 7 + c * 3) % kTileKinds; }
};

// One shared instance of each fixture, made on first use.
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

// Runs the benchmark loop after a warm-up and sets the allocation counter.
void Measure(benchmark::State& state, const std::function<void()>& work) {
  work();  // warm-up: buffers that are kept between calls are made here
  const size_t allocs0 = bench::AllocationCount();
  RunLoop(state, work);
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - allocs0) /
                             static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// SDL's side: the same tiles as colour-keyed, run-length encoded RGB555
// surfaces; a second set also alpha-modulated (half translucent), the
// counterpart of the modes that mix with what is below.
struct SdlLayer {
  std::vector<SDL_Surface*> keyed, blended;
  SDL_Surface* screen = nullptr;
  SdlLayer() {
    const Layer& layer = Shared<Layer>();
    for (const auto& px : layer.pixels) {
      for (bool blend : {false, true}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kTile, kTile, 16, SDL_PIXELFORMAT_RGB555);
        for (int y = 0; y < kTile; ++y)
          std::copy(px.begin() + y * kTile, px.begin() + (y + 1) * kTile,
                    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch));
        SDL_SetColorKey(s, SDL_TRUE, 0);
        if (blend) {
          SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
          SDL_SetSurfaceAlphaMod(s, 128);
        }
        SDL_SetSurfaceRLE(s, 1);
        (blend ? blended : keyed).push_back(s);
      }
    }
    screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 16, SDL_PIXELFORMAT_RGB555);
  }
  void Sdl(const std::vector<SDL_Surface*>& tiles) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        SDL_Rect to{kTile + c * kTile, kTile + r * kTile, kTile, kTile};
        SDL_BlitSurface(tiles[Shared<Layer>().KindAt(r, c)], nullptr, screen, &to);
      }
  }
};

// Mode 0 against the keyed layer, the modes that mix (1-4, 14) against the
// keyed alpha-modulated one.
void BM_TileLayer_Sdl(benchmark::State& state) {
  SdlLayer& sdl = Shared<SdlLayer>();
  const std::vector<SDL_Surface*>& tiles = state.range(0) == 0 ? sdl.keyed : sdl.blended;
  sdl.Sdl(tiles);  // the first blit encodes the runs
  RunLoop(state, [&] { sdl.Sdl(tiles); });
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  // Share of transparent pixels in the layer.
  const Layer& layer = Shared<Layer>();
  double clear = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const auto& px = layer.pixels[layer.KindAt(r, c)];
      clear += static_cast<double>(std::count(px.begin(), px.end(), 0)) / px.size();
    }
  state.counters["transparent"] = clear / (kRows * kCols);
}
BENCHMARK(BM_TileLayer_Sdl)->ArgName("mode")->DenseRange(0, 4)->Arg(14)->Unit(benchmark::kMicrosecond);

// Parameters a caller would pass for each mode.
EffectParams ParamsFor(int mode, const clImage* picture) {
  EffectParams p;
  auto ptr = [](const void* q) { return reinterpret_cast<intptr_t>(q); };
  switch (mode) {
    case 1: p[0] = ptr(gAlphaTable); p[1] = 8; break;
    case 2: p[0] = 40; p[1] = 40; break;
    case 3: p[0] = 0x7FFF; p[1] = 3; break;
    case 4: p[0] = ptr(gAlphaTable); p[1] = 6; p[2] = 0x801F; break;
    case 5: p[0] = 2; break;
    case 6: case 9: p[0] = 0x7FFF; break;
    case 7: p[0] = ptr(gAlphaTable); p[1] = 8; p[2] = 0x7FFF; break;
    case 8: p[0] = ptr(gAlphaTable); p[1] = 8; p[2] = 0x7FFF; p[3] = 2; break;
    case 10: p[0] = 16; p[1] = 16; break;
    case 11: case 12: p[0] = 16; p[1] = 8; p[2] = 0x5294; break;
    case 13: p[0] = ptr(gAlphaTable); p[1] = ptr(gMaxChannelTable); break;
    case 14: p[0] = ptr(gDarkTable); p[1] = ptr(gMaxChannelTable); break;
    case 17: p[0] = ptr(picture); break;
    default: break;
  }
  return p;
}

void BM_TileLayer(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  if (!BuildMixTables()) {
    state.SkipWithError("tables");
    return;
  }
  const Layer& layer = Shared<Layer>();
  clImage screen, picture;
  screen.Create(kScreenW, kScreenH, 2);
  picture.Create(kScreenW, kScreenH, 2);
  picture.Clear(0x294A);
  const EffectParams p = ParamsFor(mode, &picture);
  Measure(
      state,
      [&] {
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kCols; ++c)
            layer.spans.Draw(layer.KindAt(r, c), &screen, kTile + c * kTile, kTile + r * kTile, mode, p);
      });
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_TileLayer)
    ->ArgName("mode")
    ->DenseRange(0, 14)
    ->Arg(17)
    ->Arg(21)
    ->Arg(22)
    ->Unit(benchmark::kMicrosecond);

// A frame as the game shows one: a shaded background with some noise under
// the layer of tiles.
void PaintFrame(clImage& work) {
  std::mt19937 rng(7);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      const int r = (x * 31 / kScreenW + static_cast<int>(rng() % 3)) & 31, g = (y * 31 / kScreenH) & 31;
      const int b = ((x + y) / 40 + static_cast<int>(rng() % 2)) & 31;
      work.PutPixel(x, y, static_cast<uint16_t>((r << 10) | (g << 5) | b));
    }
  const Layer& layer = Shared<Layer>();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      DrawTileRle(ByteSpan(layer.encoded[layer.KindAt(r, c)]), kTile, kTile, &work, kTile + c * kTile,
                  kTile + r * kTile, 0, EffectParams{});
}

// The present: the work image's inner view into the RGB565 display through
// a 32768-entry table, next to SDL converting RGB555 to RGB565.
struct Rgb565 {
  std::vector<uint16_t> table = std::vector<uint16_t>(32768);
  std::vector<uint16_t> display = std::vector<uint16_t>(kViewW * kViewH);
  clImage work, shown;
  SDL_Surface* sdlFrom = nullptr;
  SDL_Surface* sdlTo = nullptr;
  Rgb565() {
    for (int c = 0; c < 32768; ++c) {
      const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
      table[c] = static_cast<uint16_t>(r * 2048 + g * 64 + b);  // the engine's display table
    }
    MarkRgb565Table(table.data());
    work.Create(kScreenW, kScreenH, 2);
    PaintFrame(work);
    shown.Create(kViewW, kViewH, 2, display.data(), table.data());
    sdlFrom = SDL_CreateRGBSurfaceWithFormat(0, kViewW, kViewH, 16, SDL_PIXELFORMAT_RGB555);
    sdlTo = SDL_CreateRGBSurfaceWithFormat(0, kViewW, kViewH, 16, SDL_PIXELFORMAT_RGB565);
    std::copy(work.GetPixels(), work.GetPixels() + kViewW * kViewH, static_cast<uint16_t*>(sdlFrom->pixels));
  }
  void Sdl() { SDL_BlitSurface(sdlFrom, nullptr, sdlTo, nullptr); }
  void Ours() { shown.Blit(&work, kTile, kTile, kViewW, kViewH, 0, 0); }
};

void BM_Present565_Sdl(benchmark::State& state) {
  RunLoop(state, [] { Shared<Rgb565>().Sdl(); });
}
BENCHMARK(BM_Present565_Sdl)->Unit(benchmark::kMicrosecond);

void BM_Present565(benchmark::State& state) {
  Rgb565& r = Shared<Rgb565>();
  Measure(state, [&] { r.Ours(); });
  benchmark::DoNotOptimize(r.display.data());
}
BENCHMARK(BM_Present565)->Unit(benchmark::kMicrosecond);

// The same bytes copied row by row as they are (an RGB555 display).
void BM_Present565_Copy(benchmark::State& state) {
  Rgb565& r = Shared<Rgb565>();
  clImage plain;
  plain.Create(kViewW, kViewH, 2, r.display.data());
  Measure(state, [&] { plain.Blit(&r.work, kTile, kTile, kViewW, kViewH, 0, 0); });
}
BENCHMARK(BM_Present565_Copy)->Unit(benchmark::kMicrosecond);

// View-sized pictures: a random source over a random destination.
struct Translucent {
  clImage src, dst, shape;
  SDL_Surface* sdlSrc = nullptr;    // half translucent
  SDL_Surface* sdlPlain = nullptr;  // the same pixels, copied as they are
  SDL_Surface* sdlKeyed = nullptr;  // the same pixels, colour 0 transparent
  SDL_Surface* sdlDst = nullptr;
  SDL_Surface* sdlHalf = nullptr;
  SDL_Renderer* renderer = nullptr;  // software, drawing into sdlDst
  SDL_Texture* texture = nullptr;    // the source's pixels as they are
  Translucent() {
    src.Create(kViewW, kViewH, 2);
    dst.Create(kViewW, kViewH, 2);
    shape.Create(kViewW, kViewH, 2);
    std::mt19937 rng(9);
    for (int i = 0; i < kViewW * kViewH; ++i) src.GetPixels()[i] = static_cast<uint16_t>(rng() & 0x7FFF);
    for (int i = 0; i < kViewW * kViewH; ++i) dst.GetPixels()[i] = static_cast<uint16_t>(rng() & 0x7FFF);
    auto surface = [&](int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB555); };
    sdlSrc = surface(kViewW, kViewH);
    sdlPlain = surface(kViewW, kViewH);
    sdlKeyed = surface(kViewW, kViewH);
    sdlDst = surface(kViewW, kViewH);
    sdlHalf = surface(kViewW / 2, kViewH / 2);
    std::copy(src.GetPixels(), src.GetPixels() + kViewW * kViewH, static_cast<uint16_t*>(sdlSrc->pixels));
    std::copy(src.GetPixels(), src.GetPixels() + kViewW * kViewH, static_cast<uint16_t*>(sdlPlain->pixels));
    std::copy(src.GetPixels(), src.GetPixels() + kViewW * kViewH, static_cast<uint16_t*>(sdlKeyed->pixels));
    std::copy(dst.GetPixels(), dst.GetPixels() + kViewW * kViewH, static_cast<uint16_t*>(sdlDst->pixels));
    SDL_SetColorKey(sdlKeyed, SDL_TRUE, 0);
    // Keyed and run-length encoded, as the keyed tiles are; the first blit
    // encodes the runs.
    SDL_SetSurfaceRLE(sdlKeyed, 1);
    SDL_BlitSurface(sdlKeyed, nullptr, sdlDst, nullptr);
    std::copy(dst.GetPixels(), dst.GetPixels() + kViewW * kViewH, static_cast<uint16_t*>(sdlDst->pixels));
    SDL_SetSurfaceBlendMode(sdlSrc, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(sdlSrc, 128);
    renderer = SDL_CreateSoftwareRenderer(sdlDst);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB555, SDL_TEXTUREACCESS_STATIC, kViewW, kViewH);
    SDL_UpdateTexture(texture, nullptr, src.GetPixels(), kViewW * 2);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  }
  // Half-translucent copy of the whole view.
  void SdlAlpha() { SDL_BlitSurface(sdlSrc, nullptr, sdlDst, nullptr); }
  void SdlCopy() { SDL_BlitSurface(sdlPlain, nullptr, sdlDst, nullptr); }
  // The source mapped onto the quadrilateral of DrawQuad as two textured
  // triangles. The texture has no key: SDL's fastest triangle copies every
  // pixel, where ours leaves the (few) zero pixels of the random source.
  void SdlQuad(const int32_t* qx, const int32_t* qy) {
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k)
      v[k] = SDL_Vertex{SDL_FPoint{static_cast<float>(qx[k]), static_cast<float>(qy[k])}, SDL_Color{255, 255, 255, 255},
                        SDL_FPoint{(k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f}};
    static const int kTriangles[6] = {0, 1, 3, 0, 3, 2};
    SDL_RenderGeometry(renderer, texture, v, 4, kTriangles, 6);
    SDL_RenderFlush(renderer);
  }
};

// Our operation over the view (after the warm-up and with the allocation
// counter), and SDL's alternative.
void Ours(benchmark::State& state, void (*op)(Translucent&)) {
  if (!BuildMixTables()) {
    state.SkipWithError("tables");
    return;
  }
  Translucent& t = Shared<Translucent>();
  Measure(state, [&] { op(t); });
}
void Theirs(benchmark::State& state, void (*op)(Translucent&)) {
  Translucent& t = Shared<Translucent>();
  RunLoop(state, [&] { op(t); });
}

constexpr int32_t kQuadX[4] = {100, 500, 40, 600}, kQuadY[4] = {20, 60, 400, 460};

#define QIR_PAIR(name, ours, theirs)                                          \
  void BM_##name(benchmark::State& state) { Ours(state, [](Translucent& t) { ours; }); } \
  BENCHMARK(BM_##name)->Unit(benchmark::kMicrosecond);                        \
  void BM_##name##_Sdl(benchmark::State& state) { Theirs(state, [](Translucent& t) { theirs; }); } \
  BENCHMARK(BM_##name##_Sdl)->Unit(benchmark::kMicrosecond);

// The translucent, weighted and grey operations next to SDL's alpha-modulated
// blit of the same view: a read, a blend and a write of every pixel.
QIR_PAIR(AlphaBlit, t.dst.AlphaBlitAll(&t.src, 0, 0, 8), t.SdlAlpha())
QIR_PAIR(BlendBlit, t.dst.BlendBlitAll(&t.src, 0, 0, 8, 8), t.SdlAlpha())
QIR_PAIR(GreyRect, t.dst.GreyRect(0, -1, 0, 0, kViewW, kViewH), t.SdlAlpha())
// The view drawn onto a quadrilateral, next to SDL's textured triangles.
QIR_PAIR(DrawQuad, t.dst.DrawQuad(&t.src, 0, 0, kViewW, kViewH, kQuadX, kQuadY), t.SdlQuad(kQuadX, kQuadY))
// Copies with SDL's counterparts (the keyed one run-length encoded).
QIR_PAIR(Blit, t.dst.BlitAll(&t.src, 0, 0), t.SdlCopy())
QIR_PAIR(KeyBlit, t.dst.KeyBlit(&t.shape, &t.src, 0, 0, kViewW, kViewH, 0, 0),
         SDL_BlitSurface(t.sdlKeyed, nullptr, t.sdlDst, nullptr))
QIR_PAIR(StretchBlit, t.dst.StretchBlit(&t.src, 0, 0, kViewW, kViewH, 0, 0, kViewW / 2, kViewH / 2),
         SDL_BlitScaled(t.sdlPlain, nullptr, t.sdlHalf, nullptr))
QIR_PAIR(FillRect, t.dst.FillRect(0x1234, 0, 0, kViewW, kViewH), SDL_FillRect(t.sdlDst, nullptr, 0x1234))

#undef QIR_PAIR

void BM_Mosaic(benchmark::State& state) { Ours(state, [](Translucent& t) { t.dst.MosaicAll(&t.src, 0, 0, 8, 8); }); }
BENCHMARK(BM_Mosaic)->Unit(benchmark::kMicrosecond);

}  // namespace
