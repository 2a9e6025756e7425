// The screens after an action: a battle frame of the defeat sequence with 100
// explosions over a 100 x 100 map, and the level-up of the largest experience
// one action can give (every level's growth drawn, thousands of levels at
// once). Counters: "of_1ms" the share of a 1 ms frame one operation takes,
// "allocs" heap allocations per frame after warm-up, "levels" the levels
// risen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_display.h"
#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/command_windows.h"
#include "commands/defeat.h"
#include "commands/level_up.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "fixtures/map_builders.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "platform/platform.h"

namespace {

BenchDisplay gAfterActionDisplay;
std::string gDir;

void WriteFile(const std::string& path, const Bytes& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
}

// 8 explosion frames of 96 x 96 pixels in group 0, each lasting far longer
// than the benchmark runs, the first with a sound.
Bytes BoomBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 48;
  fx::Sf2Sound s;
  s.pcm.assign(400, 128);
  b.AddSound(s);
  std::vector<uint16_t> pixels(96 * 96);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i % 7 == 0 ? 0 : 0x7C00 + (i & 0x3FF));
  const int32_t sprite = b.AddPicture(96, 96, pixels);
  for (int k = 0; k < 8; ++k) {
    fx::Sf2Frame f;
    f.delay = 60000;
    f.sound = k == 0 ? 0 : -1;
    f.parts.push_back(fx::Sf2Part{sprite, 274 - 24, 231 - 24});
    b.AddFrame(f);
  }
  b.groups[0] = 8;
  return fx::BuildSf2(b);
}

// Record 0, the receiver: the largest growth, a skill at each of levels
// 2-11. Record 1, the target: the largest experience, 65535 and 65535 more
// per level, and the largest level offset.
constexpr int32_t kReceiverBase = 0, kTargetBase = 1;
Bytes Bases() {
  fx::BaseSpec b;
  b.growth = {{{255, 255}, {255, 255}, {255, 255}, {255, 255}, {255, 255}, {255, 255}}};
  b.expBase = 100;
  b.expPerLevel = 100;
  b.learnLevel = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  b.skill = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  fx::BaseSpec t;
  t.expBase = 65535;
  t.expPerLevel = 65535;
  t.levelOffset = 255;
  return fx::TableFile({fx::BaseRecord(b), fx::BaseRecord(t)});
}

void SetUp(int32_t units) {
  gEngine.Reset();
  gScene.Reset();
  ResetCommandScreens();
  gDefeat.Reset();
  gLevelUp.Reset();
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gAfterActionDisplay});
  SetDefaults();
  gEngine.Init(nullptr);
  char pattern[] = "/tmp/qir-bench-XXXXXX";
  gDir = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
  gBaseDir = gDir;
  gBaseData.LoadFrom(Bases());
  WriteFile(gDir + "/Data/Boom.sf2", BoomBank());
  WriteFile(gDir + "/Data/Cusor.sf2", fx::SolidGroupBank({0x7FFF, 0x7FE0, 0x03FF, 0x7C1F, 0x001F, 0x03E0}, true));
  WriteFile(gDir + "/Data/RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true));
  gScene.SetMapForTests(100, 100);
  gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr());
  for (int i = 0; i < units; ++i) {
    UnitRecord rec;
    // Unit 0 at (0, 0); the others spread over the view, 10 to a row.
    rec.x = i == 0 ? 0 : ((i - 1) % 10) * 48 + 48;
    rec.y = i == 0 ? 0 : ((i - 1) / 10) * 48;
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kBaseId, kReceiverBase);
    rec.chr.SetData(attr::kPersonId, kReceiverBase);
    rec.chr.SetData(attr::kPresent, 1);
    rec.chr.SetData(attr::kCamp, i == 0 ? 1 : 3);
    rec.chr.SetData(attr::kLevel, 1);
    rec.chr.SetData(attr::kBaseMaxHP, 50);
    rec.chr.SetData(attr::kHP, i == 0 ? 50 : 0);
    rec.dropItem = -1;
    rec.dropMoney = 10;
    auto icon = std::make_unique<clIcon>();
    icon->Init(nullptr, rec);
    gScene.AddIcon(std::move(icon));
  }
  gScene.SetCursor(0, 0);
  gScene.SetViewPos(0, 0);
  gEngine.OnMouseMove(320, 240, 0);
  gEngine.SetProcess(&gScene);
  for (int i = 0; i < 3; ++i) gEngine.Frame();  // the scene settles
}

void TearDown() {
  ResetCommandScreens();
  gDefeat.Reset();
  gLevelUp.Reset();
  gScene.Reset();
  gEngine.Reset();
  plat::SetPlatform(plat::Platform{});
  std::error_code ec;
  if (gDir.rfind("/tmp/qir-bench-", 0) == 0) std::filesystem::remove_all(gDir, ec);
}

// A battle frame while 100 victims explode.
void BM_DefeatFrame(benchmark::State& state) {
  SetUp(101);
  clProcess back;
  gDefeat.Start(0, 0, 10, &back);
  for (int i = 0; i < 5; ++i) gEngine.Frame();
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    gEngine.Frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["victims"] = static_cast<double>(gDefeat.GetVictims().size());
  state.counters["exploding"] = gEngine.GetProcess() == &gDefeat && gDefeat.GetStep() == clDefeat::kExplode ? 1 : 0;
  state.counters["of_1ms"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  TearDown();
}
BENCHMARK(BM_DefeatFrame)->Unit(benchmark::kMicrosecond);

// clLevelUp::Start for the largest experience one target gives: a kill of a
// level-99 target whose level offset is 255 (level sum 354) is worth its
// whole base value, 65535 + 353 x 65535, which a level-1 receiver takes
// whole, raised by 30 percent.
void BM_LevelUpStart(benchmark::State& state) {
  SetUp(1);
  clProcess back;
  const int64_t worth = gBaseData.GetExp(kTargetBase, 99 + 255);
  const auto exp = static_cast<int32_t>(worth * 130 / 100);
  int32_t levels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clCharData* c = gScene.GetIcon(0)->GetCharData();
    c->SetData(attr::kLevel, 1);
    c->SetData(attr::kExp, 0);
    c->SetData(attr::kBaseMaxHP, 50);
    c->SetData(attr::kHP, 50);
    c->SetData(attr::kSkillCount, 0);
    for (const int32_t a : {attr::kStrength, attr::kMagic, attr::kAgility, attr::kStamina, attr::kBaseMaxMP, attr::kMP})
      c->SetData(a, 0);
    state.ResumeTiming();
    gLevelUp.Start(0, 0, exp, &back);
    levels = gLevelUp.GetNewLevel() - gLevelUp.GetLevelBefore();
  }
  state.counters["levels"] = levels;
  state.counters["exp"] = exp;
  state.counters["worth"] = static_cast<double>(worth);
  TearDown();
}
BENCHMARK(BM_LevelUpStart)->Unit(benchmark::kMillisecond);

}  // namespace
