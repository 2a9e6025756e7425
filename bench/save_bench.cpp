// Saved games: one frame of the save screen and of the load screen over a
// town with four full slots (the headers are read when the screen opens and
// after a save, never in a frame), and whole saves with their flushes to the
// disk: a slot save through the save screen (file plus the list read again)
// and a battle save of a party of 5 on a map of 12 units and 3 chests. A save
// stalls its frame; these say by how much. Heap allocations per frame after
// warm-up are the counter "allocs".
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
#include "battle/saved_game.h"
#include "battle/scene.h"
#include "data/chest.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/font_builder.h"
#include "fixtures/message_builder.h"
#include "fixtures/save_builders.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/town_assembler.h"
#include "town/city.h"
#include "town/load_screen.h"
#include "town/save_screen.h"

namespace {

std::string Scratch() {
  static const std::string dir = [] {
    std::string d = bench::MakeScratchDir();
    std::filesystem::create_directories(d + "/City");
    return d;
  }();
  return dir;
}

void Write(const std::string& relative, const fx::Bytes& data) { bench::WriteFile(Scratch() + "/" + relative, data); }

// The window frames the screens draw: 232-235, the rows 236-239, the cursor
// 240 and the lists 284/285, each a sizeable picture.
fx::Bytes WindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int window = b.AddPicture(544, 368, std::vector<uint16_t>(544 * 368, 0x0C63));
  const int list = b.AddPicture(592, 448, std::vector<uint16_t>(592 * 448, 0x0842));
  const int row = b.AddPicture(496, 96, std::vector<uint16_t>(496 * 96, 0x1084));
  const int cursor = b.AddPicture(512, 112, std::vector<uint16_t>(512 * 112, 0x7FE0));
  for (int k = 0; k <= 285; ++k) {
    if (k >= 232 && k <= 235) {
      b.AddSpriteFrame(window, 48, 56);
    } else if (k >= 236 && k <= 239) {
      b.AddSpriteFrame(row, 100, 12 + 105 * (k - 236));
    } else if (k == 240) {
      b.AddSpriteFrame(cursor, 98, 0);
    } else if (k == 284 || k == 285) {
      b.AddSpriteFrame(list, 24, 16);
    } else {
      b.AddFrame(fx::Sf2Frame{});
    }
  }
  return fx::BuildSf2(b);
}

fx::Bytes PortraitBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int k = 0; k <= 28; ++k) b.AddSpriteFrame(b.AddPicture(32, 32, std::vector<uint16_t>(32 * 32, 0x1000 | k)), 0, 0);
  return fx::BuildSf2(b);
}

fx::Bytes StrokeFont() {
  fx::FontBuilder font;
  for (int g = 0; g < font.GlyphCount(); ++g)
    font.SetFromFunction(g, [g](int col, int row) { return (row % 5 == g % 5 && col >= 2 && col < 21) || col % 7 == g % 5; });
  return font.Take();
}

// A saved game of `members` members of base records 0-9 with every field set.
fx::CityStateSpec Game(int32_t members) {
  fx::CityStateSpec s;
  s.town = 1;
  for (int32_t k = 0; k < members; ++k) {
    fx::SavedUnitSpec m;
    m.unit.chr.key = 0x1234u + static_cast<uint32_t>(k);
    m.second.key = 0x9E3779B9u ^ static_cast<uint32_t>(k);
    m.second.attrs = {{3, 1}, {4, 1}, {5, k}, {6, k % 10}, {9, 12 + k}, {17, 40}};
    s.members.push_back(m);
  }
  s.campaign.rating = 90000 - kMoneyBias;
  s.campaign.mapNumber = -1;
  return s;
}

void SetUp() {
  static const bool once = [] {
    BuildMixTables();
    InitFont(StrokeFont(), 24, 14, 24);
    gScreen.Create(736, 576, 2);
    gBaseDir = Scratch();
    gComAni.Attach(std::make_shared<const fx::Bytes>(WindowBank()), false);
    gWbar[2].Attach(std::make_shared<const fx::Bytes>(PortraitBank()), false);
    Write("City/City01.dat", fx::AssembleTown("scene 0\nidle:\n save\n goto idle\n"));
    Write("City/City01.txt", fx::BuildMessageText({"好"}));
    InstallSaveScreens();
    InstallBattleSaves();
    return true;
  }();
  (void)once;
  for (int slot = 1; slot <= 4; ++slot) Write(clSlotList::SlotFileName(slot), fx::BuildCityState(Game(4 + slot)));
  gCity.Reset();
  gCity.LoadData(fx::BuildCityState(Game(5)));
}

void TearDown() {
  gCity.Reset();
  gSave.Reset();
  gLoad.Reset();
  gMessage.Reset();
  gScene.Reset();
  gEngine.SetProcess(nullptr);
  ClearLog();
}

void Frame() {
  ++gFrameCount;
  gEngine.ClearDraw();
  if (clProcess* p = gEngine.GetProcess()) p->Update();
  if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
  gEngine.DrawAll();
  if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
}

void BM_SaveScreenFrame(benchmark::State& state) {
  SetUp();
  const bool load = state.range(0) == 1;
  if (load) {
    gLoad.Open(&gCity);
  } else {
    gSave.Open();
  }
  for (int i = 0; i < 10; ++i) Frame();
  const size_t allocs0 = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    Frame();
    ++frames;
    benchmark::DoNotOptimize(gScreen.GetPixels());
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames > 0 ? frames : 1);
  state.SetLabel(load ? "load screen, four slots" : "save screen, four slots");
  TearDown();
}
BENCHMARK(BM_SaveScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A click on the save screen: the record built, written through the safe
// writer (fsync of the file and the folder included) and the list read again.
void BM_SlotSave(benchmark::State& state) {
  SetUp();
  gSave.Open();
  for (auto _ : state) gSave.OnLButtonDown(0, 0, 0);
  state.SetLabel("party of 5, 3937 bytes");
  TearDown();
}
BENCHMARK(BM_SlotSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveBattle(benchmark::State& state) {
  SetUp();
  gScene.SetMapForTests(20, 12);
  gScene.SetMapNumber(1);
  for (int k = 0; k < 12; ++k) {
    UnitRecord rec;
    rec.x = 48 * k;
    rec.chr.SetData(attr::kPresent, 1);
    auto unit = std::make_unique<clIcon>();
    unit->Init(nullptr, rec);
    gScene.AddIcon(std::move(unit));
  }
  for (int k = 0; k < 3; ++k) {
    ChestRecord rec;
    rec.flag = {'N', 'O', 'N', 'E'};
    auto chest = std::make_unique<clChest>();
    chest->Setup(k, 2, gScene.GetViewXPtr(), gScene.GetViewYPtr(), rec);
    gScene.AddChest(std::move(chest));
  }
  for (auto _ : state) benchmark::DoNotOptimize(gScene.SaveBattle("", TownSaves()));
  state.SetLabel("party of 5, 12 units, 3 chests: 11332 bytes");
  TearDown();
}
BENCHMARK(BM_SaveBattle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
