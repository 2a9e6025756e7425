// One frame of a combat scene (Update, EnterDrawList, the draw pass,
// PostUpdate): a 3 x 3 grid of 640 x 480 backgrounds, 16 layers of
// 200 x 200 figures, both panels bound, 100 command slots in motion,
// 8 overlay boxes and 32 pool effects.
//
// BM_CombatFrame/effects: the same scene running effect commands instead of
// the boxes and pool effects: a camera shake, a wave, a rotation, a mosaic,
// a colour cycle and a fade on layers, eight afterimages (one made every
// frame), a screen flash (a box made every frame), a screen fade, and the
// saved screen shown through a window layer. Goal: <= 1 ms and no heap
// allocation per frame, also in frames that make a box or an afterimage.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "battle/scene.h"
#include "combat/combat.h"
#include "combat/command_table.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/colorbox.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/cai_writer.h"
#include "fixtures/combat_playback.h"
#include "fixtures/sf2_builder.h"

namespace {

// A 200 x 200 round figure in 40 x 40 tiles, two frames; frame 0 starts
// seven slow shifts of its own layer.
fx::Bytes Figure(int32_t layer) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 40;
  std::vector<uint16_t> px(200 * 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x - 100) * (x - 100) + (y - 100) * (y - 100) < 95 * 95) px[y * 200 + x] = static_cast<uint16_t>(0x0400 + x + y);
  const int32_t sprite = b.AddPicture(200, 200, px);
  for (int k = 0; k < 2; ++k) {
    fx::Sf2Frame f;
    f.delay = 4;
    f.parts.push_back(fx::Sf2Part{sprite, k * 2, 0, 0, 0, 0, 0});
    if (k == 0) {
      // Two shifts per frame value run: 6 dx dy target n.
      const std::array<int32_t, 12> codes{6, 1000, 0, layer, 1000000, 6, 0, 1000, layer, 1000000, 0, 0};
      f.codes = codes;
    }
    b.AddFrame(f);
  }
  return fx::BuildSf2(b);
}

fx::Bytes Background() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  std::vector<uint16_t> px(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) px[y * 640 + x] = static_cast<uint16_t>(y < 300 ? 0x2D7F : 0x5285 + (x & 7));
  const int32_t sprite = b.AddPicture(640, 480, px);
  b.AddSpriteFrame(sprite, 0, 0, 1);
  return fx::BuildSf2(b);
}

struct Scene {
  std::string dir;
  ~Scene() {
    gCombat.Reset();
    gScene.Reset();
    gEffectPool.Release();
    gColorBoxPool.Release();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

std::unique_ptr<Scene> SetUp(bool effects) {
  auto s = std::make_unique<Scene>();
  s->dir = (std::filesystem::temp_directory_path() / "qir-combat-bench").string();
  std::filesystem::create_directories(s->dir);
  gBaseDir = s->dir;
  gEngine.Reset();
  ClearLog();
  gScreen.Create(736, 576, 2);

  std::vector<fx::ArchiveMember> ani, back, txt;
  fx::CaiSpec c;
  c.files.clear();
  c.layers.clear();
  for (int32_t k = 0; k < 16; ++k) {
    const std::string name = "Fig" + std::to_string(k);
    ani.push_back({fx::Upper(name + ".sf2"), Figure(k)});
    c.files.push_back({name, false});
    fx::CaiLayer l;
    l.file = k;
    l.depth = 100 + k;
    l.end = "循環";
    l.px = (k % 4) * 140;
    l.py = (k / 4) * 90;
    c.layers.push_back(l);
  }
  back.push_back({"BACK.SF2", Background()});
  c.backs = {"Back"};
  c.gridW = c.gridH = 3;
  c.pieces.clear();
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) c.pieces.push_back({x, y, 0});
  c.opponent = fx::CaiPanel{true, 900, 0, 0, 10, 400};
  c.own = fx::CaiPanel{true, 900, 0, 0, 420, 400};
  txt.push_back({"BENCH.CAI", fx::BuildCai(c)});
  fx::WriteFile(s->dir + "/ComAni.dat", fx::BuildArchive(ani));
  fx::WriteFile(s->dir + "/ComBack.dat", fx::BuildArchive(back));
  fx::WriteFile(s->dir + "/ComTxt.dat", fx::BuildArchive(txt));

  gScene.SetMapForTests(10, 10);
  for (int i = 0; i < 2; ++i) {
    auto icon = std::make_unique<clIcon>();
    clCharData* ch = icon->GetCharData();
    ch->SetData(attr::kCamp, i == 0 ? 1 : 3);
    ch->SetData(attr::kBaseMaxHP, 100);
    ch->SetData(attr::kHP, 80);
    gScene.AddIcon(std::move(icon));
  }
  fx::PlaybackSpec spec;
  spec.actor = 0;
  fx::PlaybackTarget t;
  t.unit = 1;
  t.hits[0].hp = 30;
  spec.targets = {t};
  gCombat.GetRecord() = fx::BuildPlaybackRecord(spec);
  if (!gCombat.LoadCAI("Bench")) return s;
  gCombat.SetupHit(0, 0);
  if (effects) return s;

  // Pool effects and boxes over the scene.
  SpriteRecord e;
  e.dst = &gScreen;
  e.image = std::make_shared<const Bytes>(Figure(0));
  for (int i = 0; i < clEffectPool::kEntries; ++i) {
    e.x = (i % 8) * 80;
    e.y = (i / 8) * 100;
    e.lifetime = -1;
    gEffectPool.Add(clEffectPool::kModeTimed, e);
  }
  for (int i = 0; i < clColorBoxPool::kUsable; ++i) {
    ColorBoxRecord box;
    box.dst = &gScreen;
    box.x = 60 + i * 70;
    box.y = 100;
    box.width = 60;
    box.height = 200;
    box.corners = {0x7C00, 0x03E0, 0x001F, 0x7FFF};
    box.drawMode = i % 2;
    box.params[0] = 8;
    box.depth = 1000;
    box.lifetime = 1 << 30;
    gColorBoxPool.Add(box);
  }
  return s;
}

void RunFrame() {
  gEngine.ClearDraw();
  gCombat.Update();
  gCombat.EnterDrawList();
  gEngine.DrawAll();
  gCombat.PostUpdate();
}

// The effect commands of the effects variant, each running for far longer
// than a benchmark lasts.
void LaunchEffects() {
  constexpr int32_t kLong = 1 << 30;
  struct Launch {
    int32_t layer, code;
    std::array<int32_t, 8> p;
  };
  using namespace combatcmd;
  const Launch launches[] = {
      {0, kShakeCamera, {4, 2, 5, 0, kLong}},
      {1, kWave, {1, 32, 6, kLong}},
      {2, kRotate, {2, 0, 360, 1000, 1500, 100, 100, kLong}},
      {3, kMosaic, {3, 8004, 8004, 6, kLong}},
      {4, kColourCycle, {4, -2, 8, kLong}},
      {5, kColourFade, {5, 16, 0, kLong, -2}},
      {6, kAfterimage, {6, 8, 1, kLong}},
      {7, kSaveScreen, {1, kLong}},
      {7, kWindow, {7, kLong}},
      {8, kScreenFlash, {8, 1, 0, kLong, 0x7FFF}},
      {9, kScreenFade, {9, 0, 8, kLong, 0}},
  };
  for (const Launch& l : launches) gCombat.LaunchCommand(l.layer, l.code, l.p.data());
}

void RunCombatFrame(benchmark::State& state, bool effects) {
  const auto scene = SetUp(effects);
  if (gCombat.GetLayerCount() != 16) {
    state.SkipWithError("the scene did not load");
    return;
  }
  RunFrame();  // the first frame launches the commands
  if (effects) {
    LaunchEffects();
    // Warm-up: the afterimages fill their pool entries and the boxes theirs.
    for (int i = 0; i < 40; ++i) RunFrame();
  }
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    RunFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["slots"] = gCombat.GetActiveSlotCount();
  state.counters["draw_entries"] = gEngine.GetDrawCount();
  state.counters["pool_effects"] = gEffectPool.GetUsedCount();
  int32_t boxes = 0;
  for (int32_t i = 0; i < clColorBoxPool::kUsable; ++i) boxes += gColorBoxPool.GetBox(i)->IsCreated() ? 1 : 0;
  state.counters["boxes"] = boxes;
}
void BM_CombatFrame(benchmark::State& state) { RunCombatFrame(state, false); }
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);
benchmark::internal::Benchmark* const kEffectsFrame =
    benchmark::RegisterBenchmark("BM_CombatFrame/effects", [](benchmark::State& state) { RunCombatFrame(state, true); })
        ->Unit(benchmark::kMicrosecond);

}  // namespace
