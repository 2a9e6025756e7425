// The event runner: whole battle frames with the runner current (32 event
// sprites from 4 banks over a map of a ground page, 20 walking units and the
// cursor, with 40 scene events: the sprites' plays, sprite moves, unit walks
// and a message wait), next to the same map with the battle scene current and
// no event running; a frame with 64 screen and unit effects and 8 boxes over
// the view; the cost of a script line (10,000 flag lines; 100,000 lines of
// arithmetic that jump back every 100 lines, run by the frame's line loop);
// reinforcements placed on the nearest free tiles.
// Counters: heap allocations per frame after warm-up, draw entries, scene events.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_files.h"
#include "bench_banks.h"
#include "bench_display.h"
#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/colorbox.h"
#include "engine/random.h"
#include "events/sceeve.h"
#include "fixtures/event_assembler.h"
#include "fixtures/map_builders.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "platform/platform.h"

namespace {

using bench::UnitBank;

BenchDisplay gEventDisplay;

using bench::WriteFile;

// A w x h picture in frames of shifting colours, each shown for 2 ticks.
Bytes PictureBank(int32_t w, int32_t h, int32_t frames, uint16_t base) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int32_t f = 0; f < frames; ++f) {
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 2; y < h - 2; ++y)
      for (int32_t x = 2; x < w - 2; ++x)
        pixels[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>((base + x * 3 + y * 5 + f * 97) & 0x7FFF);
    b.AddSpriteFrame(b.AddPicture(w, h, pixels), 274, 231, 2);
  }
  return fx::BuildSf2(b);
}

// The event of the frame benchmark: four banks, 32 endless sprites on the
// screen and on the ground page, three endless patrols, four slow sprite
// moves, the last of which the runner waits for.
std::string FrameScript() {
  std::string s = "event 1\n";
  for (int k = 0; k < 4; ++k) s += " loadani bank" + std::to_string(k) + " slot=" + std::to_string(k) + "\n";
  for (int k = 0; k < 32; ++k) {
    s += " ani sprite=" + std::to_string(k) + " slot=" + std::to_string(k % 4) + " layer=" + (k % 2 ? "0" : "-1") +
         " pixels x=" + std::to_string(40 + (k % 8) * 70) + " y=" + std::to_string(40 + (k / 8) * 100) +
         " depth=" + std::to_string(100000 + k) + " loops=0\n";
  }
  for (int u = 0; u < 3; ++u) {
    const int x = 2 + u * 3, y = 2;
    s += " points unit=" + std::to_string(u) + " speed=0 xy(" + std::to_string(x + 2) + "," + std::to_string(y + 2) +
         ") xy(" + std::to_string(x) + "," + std::to_string(y) + ") jump(0,-1)\n";
  }
  for (int k = 0; k < 4; ++k) {
    s += " anictrl move sprite=" + std::to_string(k) + " dx=200 dy=100 frames=1000000000" + (k == 3 ? " wait" : "") +
         "\n";
  }
  s += " end\n";
  return s;
}

struct World {
  std::string dir;
};

World SetUp(bool runner) {
  World w;
  gEngine.Reset();
  gScene.Reset();
  gSceEve.Reset();
  gEventDisplay.rgb565 = false;
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gEventDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  w.dir = bench::MakeScratchDir();
  gBaseDir = w.dir;
  ClearLog();

  fx::TableFiles t = fx::MinimalTables();
  gClassData.LoadFrom(*t.Find("Class.dat"));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  gFlagMap.LoadFrom(*t.Find("BitMap.dat"));

  WriteFile(w.dir + "/Map/ground.fb2", fx::SolidFb2(48, 48, {0x1084, 0x14A5, 0x18C6, 0x1CE7}));
  std::vector<uint16_t> cells(30 * 20);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint16_t>((i * 7 + i / 30) % 4);
  WriteFile(w.dir + "/Map/ground.mpl", fx::BuildMpl(30, 20, cells));
  WriteFile(w.dir + "/Data/Cusor.sf2", fx::SolidGroupBank({0x7FFF, 0x7FE0, 0x03FF, 0x7C1F}, true));
  WriteFile(w.dir + "/Data/RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true));
  for (int k = 0; k < 4; ++k) {
    WriteFile(w.dir + "/SceAni/bank" + std::to_string(k) + ".sf2",
              PictureBank(32 + 16 * k, 48, 4 + k, static_cast<uint16_t>(0x1000 * (k + 1))));
  }

  gScene.SetMapForTests(30, 20);
  PicLayerRecord rec;
  std::strncpy(rec.name.data(), "ground", rec.name.size() - 1);
  std::strncpy(rec.flag.data(), "NONE", rec.flag.size() - 1);
  rec.parallaxX = rec.parallaxY = 1000;
  rec.depth = -1000000;
  auto layer = std::make_unique<clPicLayer>();
  layer->Load(rec, gScene.GetViewXPtr(), gScene.GetViewYPtr());
  gScene.AddLayer(std::move(layer));
  const auto body = std::make_shared<const Bytes>(UnitBank(0x0400));
  for (int i = 0; i < 20; ++i) {
    UnitRecord u;
    u.x = (2 + (i % 10) * 3) * 48 % (30 * 48);
    u.y = (2 + (i / 10) * 4) * 48;
    u.scrollX = gScene.GetViewXPtr();
    u.scrollY = gScene.GetViewYPtr();
    u.chr.SetData(attr::kPresent, 1);
    u.chr.SetData(attr::kCamp, 1 + i % 3);
    u.chr.SetData(attr::kBaseMaxHP, 100);
    u.chr.SetData(attr::kHP, 50);
    auto icon = std::make_unique<clIcon>();
    icon->Init(body, u);
    gScene.AddIcon(std::move(icon));
  }
  gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr());
  gScene.SetCursor(5 * 48, 5 * 48);
  gEngine.OnMouseMove(320, 240, 0);

  fx::MapSet m;
  gSceEve.ReadEveFrom(fx::AssembleEvents(FrameScript()), m.Dat());
  gEngine.SetProcess(&gScene);
  if (runner) {
    gSceEve.Creat(1, &gScene, 0, -1, -1);
    // The message wait of a message that stays unfinished.
    gMessage.SetFinished(0);
    SceneEventRecord wait;
    wait.SetType(17);
    wait.SetI32(sev::closemsg::kShowCursor, 1);
    wait.SetI32(sev::closemsg::kFramesLeft, 1 << 30);
    gScene.AddSceneEvent(wait);
  }
  return w;
}

void TearDown(const World& w) {
  gColorBoxPool.Release();
  gSceEve.Reset();
  gScene.Reset();
  gEngine.Reset();
  gMessage.SetFinished(1);
  ClearLog();
  plat::SetPlatform(plat::Platform{});
  bench::RemoveScratchDir(w.dir);
}

// Arg 1: the runner current with its sprites and events; 0: the same map with
// the battle scene current and no event.
void BM_EventRunnerFrame(benchmark::State& state) {
  const World w = SetUp(state.range(0) != 0);
  for (int i = 0; i < 20; ++i) gEngine.Frame();  // settle and warm up
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    gEngine.Frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["draw_entries"] = gEngine.GetDrawCount();
  int32_t events = 0;
  for (int32_t s = 0; s < clScene::kSceneEventSlots; ++s) events += gScene.IsSceneEventActive(s) ? 1 : 0;
  state.counters["scene_events"] = events;
  state.counters["runner_current"] = gEngine.GetProcess() == &gSceEve ? 1 : 0;
  TearDown(w);
}
BENCHMARK(BM_EventRunnerFrame)->Arg(1)->Arg(0)->ArgName("runner")->Unit(benchmark::kMicrosecond);

// One event of 10,000 flag lines run in one frame's line loop; items are lines.
void BM_EventLines(benchmark::State& state) {
  gSceEve.Reset();
  gScene.Reset();
  fx::TableFiles t = fx::MinimalTables();
  gFlagMap.LoadFrom(*t.Find("BitMap.dat"));
  std::string script = "event 1\n";
  for (int i = 0; i < 10000; ++i) script += i % 2 ? " flag on 戰鬥中\n" : " flag off 戰鬥中\n";
  fx::MapSet m;
  gSceEve.ReadEveFrom(fx::AssembleEvents(script), m.Dat());
  const size_t before = bench::AllocationCount();
  int64_t runs = 0;
  for (auto _ : state) {
    gSceEve.Creat(1, &gScene, 0, -1, -1);
    gSceEve.Initial();
    while (gSceEve.IsRunning()) gSceEve.ExecLine();
    ++runs;
  }
  state.SetItemsProcessed(runs * 10000);
  state.counters["allocs_per_event"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(runs > 0 ? runs : 1);
  state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(runs * 10000),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  gSceEve.Reset();
  gEngine.Reset();
}
BENCHMARK(BM_EventLines)->Unit(benchmark::kMicrosecond);


// The effects of the second frame benchmark: 8 boxes over the view (fades
// held by a flag), 20 shakes and 20 view glides without end, and 16 blinking
// units, the last of which the runner waits for: all 64 scene-event slots.
std::string EffectsScript() {
  std::string s = "event 1\n";
  for (int k = 0; k < 8; ++k) {
    s += k % 2 ? " screen layer p1=4 p2=20 p3=2 p4=12 p5=0x1084 p6=0x7C00 p7=0x03E0 p8=0x001F p9=" +
                     std::to_string(90000 + k) + " time=100000000 flag=戰鬥中\n"
               : " screen bright p1=2 p2=10 p3=" + std::to_string(90000 + k) + " flag=戰鬥中\n";
  }
  for (int k = 0; k < 20; ++k) s += " screen shake p1=" + std::to_string(1 + k % 3) + " p2=1 p3=2 p5=2 pixels\n";
  for (int k = 0; k < 20; ++k) s += " screen scrollby p1=" + std::to_string(k % 2 ? 3 : -3) + " p2=1 time=1000000000\n";
  for (int k = 0; k < 16; ++k) {
    s += " unit blink first=" + std::to_string(k) + " a=1 b=3 c=2 d=1000000000" + (k == 15 ? " wait" : "") + "\n";
  }
  s += " end\n";
  return s;
}

void BM_EventEffectsFrame(benchmark::State& state) {
  const World w = SetUp(false);
  gFlagMap.SetFlag("戰鬥中", true);
  fx::MapSet m;
  gSceEve.ReadEveFrom(fx::AssembleEvents(EffectsScript()), m.Dat());
  gSceEve.Creat(1, &gScene, 0, -1, -1);
  for (int i = 0; i < 20; ++i) gEngine.Frame();  // settle and warm up
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    gEngine.Frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  int32_t events = 0, boxes = 0;
  for (int32_t s = 0; s < clScene::kSceneEventSlots; ++s) events += gScene.IsSceneEventActive(s) ? 1 : 0;
  for (int32_t b = 0; b < clColorBoxPool::kUsable; ++b) boxes += gColorBoxPool.GetBox(b)->IsCreated() ? 1 : 0;
  state.counters["scene_events"] = events;
  state.counters["boxes"] = boxes;
  state.counters["runner_current"] = gEngine.GetProcess() == &gSceEve ? 1 : 0;
  TearDown(w);
}
BENCHMARK(BM_EventEffectsFrame)->Unit(benchmark::kMicrosecond);

// 100,000 lines of arithmetic, jumping back to the first line after every
// 99 variable lines, run by the runner's frame: each frame stops at its line
// budget. Items are lines.
void BM_EventScriptLines(benchmark::State& state) {
  gSceEve.Reset();
  gScene.Reset();
  gEngine.Reset();
  std::string script = "event 1\n @top:\n";
  for (int i = 0; i < 99; ++i) {
    static const char* const kLines[4] = {" var d=0 = v0 + 3", " var d=1 = v0 * v2", " var d=2 = v1 mod 97",
                                          " var d=3 = v3 - v2"};
    script += std::string(kLines[i % 4]) + "\n";
  }
  script += " jump @top\n";
  fx::MapSet m;
  gSceEve.ReadEveFrom(fx::AssembleEvents(script), m.Dat());
  gSceEve.Creat(1, &gScene, 0, -1, -1);
  gSceEve.Update();  // starts the event
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    gSceEve.Update();
    ++frames;
  }
  const int64_t lines = frames * clSceEve::kLineBudget;
  state.SetItemsProcessed(lines);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["still_running"] = gSceEve.IsRunning() ? 1 : 0;
  gSceEve.Reset();
  gScene.Reset();
  gEngine.Reset();
}
BENCHMARK(BM_EventScriptLines)->Unit(benchmark::kMicrosecond);

// 50 reinforcements that all stand on one tile of a 100 x 100 map with 60
// units arrive on the nearest free tiles (one reinforcement line).
void BM_PlaceFree(benchmark::State& state) {
  gSceEve.Reset();
  gScene.Reset();
  fx::TableFiles t = fx::MinimalTables();
  gClassData.LoadFrom(*t.Find("Class.dat"));
  gScene.SetMapForTests(100, 100);
  SeedRandom(7);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) gScene.SetLayerDataForTests(0, x, y, Random() % 5 == 0 ? 20 : 1);
  for (int32_t i = 0; i < 60; ++i) {
    UnitRecord u;
    u.x = (i < 10 ? 20 + 7 * i : 50) * 48;
    u.y = (i < 10 ? 30 : 50) * 48;
    u.group = i < 10 ? 0 : 1;
    u.chr.SetData(attr::kPresent, i < 10 ? 1 : 0);
    u.chr.SetData(attr::kCamp, 3);
    u.chr.SetData(attr::kBaseMove, 5);
    auto icon = std::make_unique<clIcon>();
    icon->Init(nullptr, u);
    gScene.AddIcon(std::move(icon));
  }
  fx::MapSet m;
  gSceEve.ReadEveFrom(fx::AssembleEvents("event 1\n reinforce 1 near\n"), m.Dat());
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t i = 10; i < 60; ++i) {
      gScene.GetIcon(i)->SetPos(50 * 48, 50 * 48);
      gScene.GetIcon(i)->GetCharData()->SetData(attr::kPresent, 0);
    }
    gSceEve.Creat(1, &gScene, 0, -1, -1);
    gSceEve.Initial();
    state.ResumeTiming();
    gSceEve.ExecLine();
    ++runs;
  }
  state.SetItemsProcessed(runs * 50);
  // The last placed unit's distance from where the group stood.
  const clIcon* last = gScene.GetIcon(59);
  state.counters["last_distance"] = std::abs(last->GetX() / 48 - 50) + std::abs(last->GetY() / 48 - 50);
  gSceEve.Reset();
  gScene.Reset();
  gEngine.Reset();
}
BENCHMARK(BM_PlaceFree)->Unit(benchmark::kMicrosecond);

}  // namespace
