// Whole engine frames of the battle scene as the player sees it: four layer
// pages (an opaque ground, a faint page over half the view, two animated
// pages), 60 units (20 of each camp) with shadows and some statuses, the
// cursor gliding between two units with its glow and trail over a 16-move
// range display (545 cells), the unit panel, 16 running scene events and a
// full 20-line message log; presented to an RGB555 and an RGB565 display.
// Counters: heap allocations per frame after warm-up ("allocs"), draw
// entries and the shown range cells.
//
// BM_QuickAniFrame: the same frame with the quick map animation current,
// drawn over 8 targets, while 30 numbers rise. Goal: <= 1 ms, no allocation.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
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
#include "battle/combat_record.h"
#include "battle/cursor.h"
#include "battle/damage_numbers.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "combat/easyani.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/namedata.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/font_builder.h"
#include "fixtures/map_builders.h"
#include "fixtures/scene_event_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "platform/platform.h"

namespace {

using bench::UnitBank;

BenchDisplay gFrameDisplay;

std::shared_ptr<const Bytes> Shared(Bytes b) { return std::make_shared<const Bytes>(std::move(b)); }

// A w x h picture (whole tiles of 16) at part offset (px, py), one frame per
// colour shift, in group 0.
Bytes PictureBank(int32_t w, int32_t h, int32_t px, int32_t py, int32_t frames, uint16_t base) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int32_t f = 0; f < frames; ++f) {
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 2; y < h - 2; ++y)
      for (int32_t x = 2; x < w - 2; ++x)
        pixels[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>((base + x * 3 + y * 5 + f * 97) & 0x7FFF);
    b.AddSpriteFrame(b.AddPicture(w, h, pixels), px, py, 2);
  }
  b.groups[0] = static_cast<uint16_t>(frames);
  return fx::BuildSf2(b);
}

Bytes SmallBank(uint16_t colour, int32_t size, int32_t px, int32_t py, int32_t frames) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = size;
  const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(colour))});
  for (int f = 0; f < frames; ++f) b.AddSpriteFrame(sprite, px, py, 3);
  b.groups[0] = static_cast<uint16_t>(frames);
  return fx::BuildSf2(b);
}

// Digits 76-95 of the number drawer, 8 x 8 each.
Bytes DigitBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 8;
  const int32_t blank = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(0))});
  for (int k = 0; k < 96; ++k) {
    int32_t sprite = blank;
    if (k >= 76) {
      const auto colour = static_cast<uint16_t>(0x0421 * (k - 70));
      sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(colour))});
    }
    b.AddSpriteFrame(sprite, 0, 0);
  }
  return fx::BuildSf2(b);
}

// The window-frame bank: frame 155 is the 256 x 116 unit panel.
Bytes ComAniBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int32_t panelSprite = b.AddPicture(256, 128, std::vector<uint16_t>(256 * 128, 0x0C63));
  const int32_t dot = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(0x7FFF))});
  for (int k = 0; k < 160; ++k) b.AddSpriteFrame(k == 155 ? panelSprite : dot, 0, 0);
  return fx::BuildSf2(b);
}

using bench::WriteFile;

template <typename R>
void SetName(R& field, const char* text) {
  field.fill(0);
  std::strncpy(field.data(), text, field.size() - 1);
}

struct BattleFrame {
  std::string dir;
  std::array<int32_t, 2> cursorStops{};  // unit tiles the cursor moves between (map x)
  int32_t cursorY = 0;
  int32_t cells = 0;
};

// Start-up like the program's, on the frame display, without a data folder;
// then the banks, tables, font and the map built here.
BattleFrame SetUp(bool rgb565) {
  BattleFrame bf;
  gEngine.Reset();
  gScene.Reset();
  gFrameDisplay.rgb565 = rgb565;
  plat::SetPlatform(plat::Platform{nullptr, nullptr, &gFrameDisplay});
  SetDefaults();
  gEngine.Init(nullptr);

  bf.dir = bench::MakeScratchDir();
  gBaseDir = bf.dir;

  // Font and a full log of outlined lines.
  fx::FontBuilder font;
  font.SetIdentityAll();
  InitFont(font.Take(), 24, 14, 24);
  ClearLog();
  for (int i = 0; i < kLogLines; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "第%02d行: 場景事件與戰鬥畫面的訊息 Frame log line %d", i, i);
    AddLogLine(line, -1);
  }

  // Tables the units read.
  fx::TableFiles t = fx::MinimalTables();
  std::vector<fx::Bytes> classes;
  fx::ClassSpec walker;
  walker.name = "步";
  classes.push_back(fx::ClassRecord(walker));
  gClassData.LoadFrom(fx::TableFile(classes));
  gBaseData.LoadFrom(*t.Find("BaseData.dat"));
  ItemData.LoadFrom(*t.Find("Item.dat"));
  gNameData.LoadNames(fx::NameText({"甲", "乙乙", "丙丙丙"}));

  // Shared banks the frame draws from.
  for (auto& s : gShadow) s.Attach(Shared(SmallBank(0x0421, 32, 8, 8, 1)), false);
  for (auto& s : gSts) s.Attach(Shared(SmallBank(0x7C00, 8, 274, 231, 4)), false);
  gWbar[0].Attach(Shared(DigitBank()), false);
  gComAni.Attach(Shared(ComAniBank()), false);
  gIcom.Attach(Shared(PictureBank(32, 32, 0, 0, 3, 0x2108)), false);

  // Map files: the ground, the faint page, two animated pages, the cursor banks.
  std::vector<uint16_t> groundColours;
  for (int i = 0; i < 8; ++i) groundColours.push_back(static_cast<uint16_t>(0x1084 + i * 0x0421));
  WriteFile(bf.dir + "/Map/ground.fb2", fx::SolidFb2(48, 48, groundColours));
  std::vector<uint16_t> groundCells(30 * 20);
  for (size_t i = 0; i < groundCells.size(); ++i) groundCells[i] = static_cast<uint16_t>((i * 7 + i / 30) % 8);
  WriteFile(bf.dir + "/Map/ground.mpl", fx::BuildMpl(30, 20, groundCells));
  // Faint mist: tile 1 over the left half of a 14 x 12 pattern, tile 0 (empty) elsewhere.
  WriteFile(bf.dir + "/Map/mist.fb2", fx::SolidFb2(48, 48, {0, 0x5EF7}));
  std::vector<uint16_t> mistCells(14 * 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 14; ++x) mistCells[static_cast<size_t>(y) * 14 + x] = x < 7 ? 1 : 0;
  WriteFile(bf.dir + "/Map/mist.mpl", fx::BuildMpl(14, 12, mistCells));
  WriteFile(bf.dir + "/Map/fire.sf2", PictureBank(96, 96, 274, 231, 4, 0x7D00));
  WriteFile(bf.dir + "/Map/flag.sf2", PictureBank(64, 96, 274, 231, 4, 0x03E0));
  WriteFile(bf.dir + "/Data/Cusor.sf2", fx::SolidGroupBank({0x7FFF, 0x7FE0, 0x03FF, 0x7C1F}, true));
  WriteFile(bf.dir + "/Data/RangAni.sf2", fx::SolidGroupBank({0x001F, 0x03E0, 0x7C00}, true));

  gScene.SetMapForTests(30, 20);
  auto pic = [&](const char* name, int32_t depth, uint8_t blend, int16_t stepX) {
    PicLayerRecord rec;
    SetName(rec.name, name);
    SetName(rec.flag, "NONE");
    rec.parallaxX = rec.parallaxY = 1000;
    rec.depth = depth;
    rec.blend = blend;
    rec.stepX = stepX;
    auto layer = std::make_unique<clPicLayer>();
    layer->Load(rec, gScene.GetViewXPtr(), gScene.GetViewYPtr());
    gScene.AddLayer(std::move(layer));
  };
  auto ani = [&](const char* name, int16_t x, int16_t y) {
    AniLayerRecord rec;
    SetName(rec.name, name);
    SetName(rec.flag, "NONE");
    rec.x = x;
    rec.y = y;
    rec.parallaxX = rec.parallaxY = 1000;
    auto layer = std::make_unique<clAniLayer>();
    layer->Load(rec, gScene.GetViewXPtr(), gScene.GetViewYPtr());
    gScene.AddLayer(std::move(layer));
  };
  pic("ground", -1000000, 0, 0);
  pic("mist", 900000, 2, 50);
  ani("fire", 200, 150);
  ani("flag", 420, 300);

  // 60 units, 20 of each camp, in the view; statuses on every third.
  const std::array<std::shared_ptr<const Bytes>, 3> bodies = {Shared(UnitBank(0x0400)), Shared(UnitBank(0x4000)),
                                                             Shared(UnitBank(0x0010))};
  for (int i = 0; i < 60; ++i) {
    UnitRecord rec;
    rec.x = (1 + (i % 12)) * 48;
    rec.y = (1 + (i / 12) * 2) * 48;
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kBaseId, i % 3);
    rec.chr.SetData(attr::kClass, 0);
    rec.chr.SetData(attr::kPresent, 1);
    rec.chr.SetData(attr::kCamp, 1 + i % 3);
    rec.chr.SetData(attr::kLevel, 5 + i);
    rec.chr.SetData(attr::kBaseMaxHP, 200);
    rec.chr.SetData(attr::kHP, 40 + i);
    rec.chr.SetData(attr::kBaseMaxMP, 60);
    rec.chr.SetData(attr::kMP, 30);
    auto icon = std::make_unique<clIcon>();
    icon->Init(bodies[static_cast<size_t>(i % 3)], rec);
    if (i % 3 == 0) icon->GetCharData()->SetData(attr::kCounter72, 3);
    if (i % 5 == 0) icon->GetCharData()->SetData(attr::kCounter69, 3);
    gScene.AddIcon(std::move(icon));
  }

  // The cursor moves between two units in the middle; the range of a
  // 16-move unit (a diamond of 545 cells) is on show.
  gCursorTrail = 5;
  gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr());
  bf.cursorStops = {6 * 48, 7 * 48};
  bf.cursorY = 5 * 48;
  RangeData range;
  const int32_t cx = 6, cy = 5;
  for (int32_t dy = -16; dy <= 16; ++dy)
    for (int32_t dx = -16; dx <= 16; ++dx) {
      if (std::abs(dx) + std::abs(dy) > 16) continue;
      range.resultX[static_cast<size_t>(range.count)] = static_cast<uint8_t>(static_cast<int8_t>(cx + dx));
      range.resultY[static_cast<size_t>(range.count)] = static_cast<uint8_t>(static_cast<int8_t>(cy + dy));
      ++range.count;
    }
  bf.cells = range.count;
  gCursor.ShowRange(range, 0);
  gScene.SetCursor(bf.cursorStops[0], bf.cursorY);

  // 16 scene events that keep running: cursor shows and forms, units turning
  // on the spot, one unit's command list of turns.
  auto post = [](const fx::Bytes& image) {
    SceneEventRecord r;
    std::copy(image.begin(), image.end(), r.Image().begin());
    gScene.AddSceneEvent(r);
  };
  for (int i = 0; i < 4; ++i) post(fx::BuildShowCursorEvent({0, 1 << 30}));
  for (int i = 0; i < 4; ++i) post(fx::BuildFormEvent({1, 1, 0, 1 << 30}));
  for (int i = 0; i < 4; ++i) post(fx::BuildTurnEvent({i * 15, i * 15 + 14, 30, i % 2, 1 << 30, 0}));
  for (int i = 0; i < 4; ++i) {
    fx::CommandEventSpec spec;
    spec.unit = 40 + i;
    spec.interval = 255;
    for (int k = 0; k < 16; ++k) spec.commands.push_back({static_cast<uint8_t>(9 + k % 4), 255});
    post(fx::BuildCommandEvent(spec));
  }

  // The pointer rests in the middle of the view.
  gEngine.OnMouseMove(320, 240, 0);
  gEngine.SetProcess(&gScene);
  return bf;
}

void TearDown(const BattleFrame& bf) {
  gScene.Reset();
  gEngine.Reset();
  FreeFont();
  ClearLog();
  plat::SetPlatform(plat::Platform{});
  bench::RemoveScratchDir(bf.dir);
}

void BM_BattleFrame(benchmark::State& state) {
  const BattleFrame bf = SetUp(state.range(0) != 0);
  int64_t n = 0;
  auto frame = [&]() {
    gCursor.MoveTo(bf.cursorStops[static_cast<size_t>(n & 1)], bf.cursorY);
    gEngine.Frame();
    ++n;
  };
  for (int i = 0; i < 20; ++i) frame();  // settle and warm up
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["draw_entries"] = gEngine.GetDrawCount();
  state.counters["range_cells"] = bf.cells;
  int32_t events = 0;
  for (int32_t s = 0; s < clScene::kSceneEventSlots; ++s) events += gScene.IsSceneEventActive(s) ? 1 : 0;
  state.counters["scene_events"] = events;
  TearDown(bf);
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->ArgName("rgb565")->Unit(benchmark::kMicrosecond);

// A quick animation: a 64 x 64 ring centred on a tile, two frames that
// each last far longer than the benchmark runs.
Bytes QuickBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  for (int f = 0; f < 2; ++f) {
    std::vector<uint16_t> px(64 * 64, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        if (d > 200 + f * 100 && d < 700 + f * 100) px[static_cast<size_t>(y) * 64 + x] = static_cast<uint16_t>(0x7E00 + x);
      }
    fx::Sf2Frame frame;
    frame.delay = 65535;
    frame.parts.push_back(fx::Sf2Part{b.AddPicture(64, 64, px), 274 - 8, 231 - 8, 0, 0, 0, 0});
    b.AddFrame(frame);
  }
  return fx::BuildSf2(b);
}

void BM_QuickAniFrame(benchmark::State& state) {
  const BattleFrame bf = SetUp(false);
  WriteFile(bf.dir + "/EasyAni/Easy001.sf2", QuickBank());
  CombatRecord rec;
  rec.actor = 0;
  rec.kind = 1;
  rec.targetCount = 8;
  for (int32_t t = 0; t < 8; ++t) rec.results[static_cast<size_t>(t)].target = 20 + t;
  std::snprintf(rec.quickName.data(), rec.quickName.size(), "Easy001");
  rec.returnScreen = &gScene;
  if (!gEasyAni.Open(&rec)) {
    state.SkipWithError("the quick animation did not open");
    TearDown(bf);
    return;
  }
  int64_t n = 0;
  auto frame = [&]() {
    // Numbers over the targets, kept at 30 rising.
    while (gDamageNumbers.GetActiveCount() < 30) gDamageNumbers.Add(20 + static_cast<int32_t>(n % 8), 1, -123);
    gEngine.Frame();
    ++n;
  };
  for (int i = 0; i < 20; ++i) frame();
  const size_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  state.counters["draw_entries"] = gEngine.GetDrawCount();
  state.counters["numbers"] = gDamageNumbers.GetActiveCount();
  if (gEngine.GetProcess() != &gEasyAni) state.SkipWithError("the quick animation ended during the run");
  gEasyAni.Reset();
  gDamageNumbers.Reset();
  TearDown(bf);
}
BENCHMARK(BM_QuickAniFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
