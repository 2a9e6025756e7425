// One whole battle-map frame of unit pieces and chests: 128 units with their
// shadows and circling status icons (a third of them fliers, whose depth
// looks down the column below them) and 30 chests, registered, sorted,
// drawn into the work image and stepped.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/chest.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"

namespace {

// A 48 x 48 unit picture in 8 walking groups of 2 frames.
std::shared_ptr<const Bytes> UnitBank() {
  fx::Sf2Bank b;
  std::vector<uint16_t> pixels(48 * 48, 0);
  for (int y = 6; y < 46; ++y) {
    // Lit pixels run from 0x0456 at (10, 6) to 0x0555 at (37, 45), so none of them is 0; the
    // border around the figure stays 0.
    for (int x = 10; x < 38; ++x) pixels[y * 48 + x] = static_cast<uint16_t>(0x0400 + x * 8 + y);
  }
  const int32_t sprite = b.AddPicture(48, 48, pixels);
  // All 16 frames share one sprite. The two frames of a group differ only in their x value, 274
  // against 275.
  for (int g = 0; g < 8; ++g) {
    b.AddSpriteFrame(sprite, 274, 231, 4);
    b.AddSpriteFrame(sprite, 275, 231, 4);
    b.groups[g] = 2;
  }
  return std::make_shared<const Bytes>(fx::BuildSf2(b));
}

// A bank of one solid size x size tile, shown by a single frame in each of the groups; px and py
// go to every frame alike.
std::shared_ptr<const Bytes> SmallBank(uint16_t colour, int32_t size, int32_t px, int32_t py, int32_t groups) {
  fx::Sf2Bank b;
  b.tileW = size;
  b.tileH = size;
  const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(colour))});
  for (int g = 0; g < groups; ++g) {
    b.AddSpriteFrame(sprite, px, py, 3);
    b.groups[g] = 1;
  }
  return std::make_shared<const Bytes>(fx::BuildSf2(b));
}

// Borrowed pointers: ownership moves to gScene in SetUpMap, so they must not be used after
// gScene.Reset().
struct MapFrame {
  std::vector<clChest*> chests;
  std::vector<clIcon*> units;
};

MapFrame SetUpMap() {
  gScene.Reset();
  gEngine.Reset();
  ClearLog();
  gScreen.Create(736, 576, 2);

  fx::TableFiles t = fx::MinimalTables();
  // The order matters: the units below pick their class by its index here, 0 for the walker and 1
  // for the flier.
  std::vector<fx::Bytes> classes;
  fx::ClassSpec walker;
  walker.name = "步";
  classes.push_back(fx::ClassRecord(walker));
  fx::ClassSpec flier;
  flier.name = "飛";
  flier.flying = 1;
  classes.push_back(fx::ClassRecord(flier));
  gClassData.LoadFrom(fx::TableFile(classes));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  std::vector<fx::Bytes> flags;
  // Named chest0 to chest29, the same names the chest records carry further down, so each chest
  // has a flag record of its own.
  for (int i = 0; i < 30; ++i) flags.push_back(fx::FlagRecord({"chest" + std::to_string(i), 0, 0}));
  gFlagMap.LoadFrom(fx::TableFile(flags));

  for (auto& s : gShadow) s.Attach(SmallBank(0x0421, 32, 8, 8, 1), false);
  for (auto& s : gSts) s.Attach(SmallBank(0x7C00, 8, 274, 231, 1), false);

  gScene.SetMapForTests(16, 12);
  MapFrame map;
  const auto body = UnitBank();
  // Units fill rows 0 to 7 of the 16 x 12 map, one to a tile: unit 127 stands in column 15, row 7,
  // at pixel (720, 336).
  for (int i = 0; i < 128; ++i) {
    UnitRecord rec;
    rec.x = (i % 16) * 48;
    rec.y = (i / 16) * 48;
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kBaseId, 0);
    // Every third unit flies. As 16 leaves 1 when divided by 3, fliers are staggered from row to
    // row: column 0 has them in rows 0, 3 and 6 (units 0, 48 and 96).
    rec.chr.SetData(attr::kClass, i % 3 == 0 ? 1 : 0);
    rec.chr.SetData(attr::kPresent, 1);
    rec.chr.SetData(attr::kCamp, i % 2 == 0 ? 1 : 3);
    auto icon = std::make_unique<clIcon>();
    icon->Init(body, rec);
    // Two circling statuses on every unit, three on every fourth.
    icon->GetCharData()->SetData(attr::kCounter72, 3);
    icon->GetCharData()->SetData(attr::kCounter69, 3);
    if (i % 4 == 0) icon->GetCharData()->SetData(attr::kCounter73, 3);
    // The even units, which are exactly those of camp 1.
    if (i % 2 == 0) icon->SetEnd(1);
    // The raw pointer is taken before the move below empties icon.
    map.units.push_back(icon.get());
    gScene.AddIcon(std::move(icon));
  }
  gScene.SetViewPos(0, 0);
  for (int i = 0; i < 30; ++i) {
    ChestRecord rec;
    rec.picture = 255;
    rec.kind = 1;
    rec.money = 10;
    const std::string name = "chest" + std::to_string(i);
    std::copy(name.begin(), name.end(), rec.flag.begin());
    auto chest = std::make_unique<clChest>();
    // Unlike the units' pixel positions, these are tiles: the chests start in row 8, just under
    // the units, and chest 29 lands in column 13, row 9.
    chest->Setup(i % 16, 8 + i / 16, gScene.GetViewXPtr(), gScene.GetViewYPtr(), rec);
    chest->GetSprite().Attach(SmallBank(0x03E0, 48, 274, 231, 2), false);
    map.chests.push_back(chest.get());
    gScene.AddChest(std::move(chest));
  }
  return map;
}

// The last frame's draw list is dropped first, then everything enters the list before DrawAll
// runs; PostUpdate comes last, so stepping affects the next frame and not the one just drawn.
void RunFrame(const MapFrame& map) {
  gEngine.ClearDraw();
  for (clIcon* u : map.units) u->Update();
  for (clChest* c : map.chests) c->EnterDrawList();
  for (clIcon* u : map.units) u->EnterDrawList();
  gEngine.DrawAll();
  for (clChest* c : map.chests) c->PostUpdate();
  for (clIcon* u : map.units) u->PostUpdate();
}

void BM_UnitFrame128With30Chests(benchmark::State& state) {
  const MapFrame map = SetUpMap();
  RunFrame(map);  // warm-up
  // Read after the warm-up frame, so that allocations made by the set-up and the first frame are
  // not counted.
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    RunFrame(map);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  // RunFrame clears the list at its start and not at its end, so this is the count of the last
  // frame alone.
  state.counters["draw_entries"] = gEngine.GetDrawCount();
  gScene.Reset();
}
BENCHMARK(BM_UnitFrame128With30Chests)->Unit(benchmark::kMicrosecond);

// The depth rule alone: fliers above a column of other fliers.
void BM_FlierDepth(benchmark::State& state) {
  const MapFrame map = SetUpMap();
  int64_t sum = 0;
  for (auto _ : state) {
    // One iteration asks all 128 units, walkers included; the sum is kept so that the calls cannot
    // be optimised away.
    for (clIcon* u : map.units) sum += u->GetDrawDepth();
  }
  benchmark::DoNotOptimize(sum);
  gScene.Reset();
}
BENCHMARK(BM_FlierDepth)->Unit(benchmark::kMicrosecond);

}  // namespace
