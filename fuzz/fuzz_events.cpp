// Fuzzes the event runner: an event file and the map's turn-event and
// map-event tables from the input over a small fixed map with units of every
// camp, tile events on its layer 3 and each unit's own event; every event is
// queued (by number and through the triggers) and run for a bounded number of
// frames. The commands reach every part of the map: units by range and by
// group, the cursor, the view and its boxes, jumps and variables.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/rangedata.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "events/sceeve.h"

namespace {

constexpr int32_t kColumns = 8, kRows = 6;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  gScreen.Create(736, 576, 2);
  const Bytes text{'a', ' ', 'E', 'N', '\n', 'b', ' ', 'C', 'W', ' ', 'E', 'N', '\n'};
  gMessage.LoadFrom(text);
}

void Put32(Bytes& b, size_t off, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A map file of six sections whose sections 4 and 5 hold the given records.
Bytes MapFile(ByteSpan turns, uint32_t turnCount, ByteSpan maps, uint32_t mapCount) {
  Bytes out(8 + 16 * 6, 0);
  Put32(out, 0, 6);
  for (int s = 0; s < 6; ++s) {
    const ByteSpan data = s == 4 ? turns : s == 5 ? maps : ByteSpan();
    const uint32_t count = s == 4 ? turnCount : s == 5 ? mapCount : 0;
    Put32(out, 8 + 16 * s, static_cast<uint32_t>(out.size()));
    Put32(out, 12 + 16 * s, count);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// The current screen's frame, read again before each call.
void Frame() {
  gEngine.ClearDraw();
  if (clProcess* p = gEngine.GetProcess()) p->Update();
  if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
  if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
}

// Frames until the runner has handed back, at most cap; a message window is
// finished when it holds the runner.
void RunEvents(int32_t cap) {
  for (int32_t f = 0; f < cap; ++f) {
    if (gEngine.GetProcess() == &gMessage && f % 8 == 7) gMessage.SetFinished(1);
    if (gEngine.GetProcess() != &gSceEve && gEngine.GetProcess() != &gMessage) return;
    Frame();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  // Input: one byte of turn records, one of map records, 48 bytes of layer 3,
  // 4 bytes of unit event codes and numbers, then the records, then the event file.
  if (size < 2 + kColumns * kRows + 4) return 0;
  const size_t turnCount = data[0] % 16, mapCount = data[1] % 16;
  const ByteSpan layer(data + 2, kColumns * kRows);
  const uint8_t* codes = data + 2 + kColumns * kRows;
  size_t at = 2 + kColumns * kRows + 4;
  if (size < at + turnCount * 6 + mapCount * 3) return 0;
  const ByteSpan turns(data + at, turnCount * 6);
  at += turnCount * 6;
  const ByteSpan maps(data + at, mapCount * 3);
  at += mapCount * 3;
  Bytes eventFile(data + at, data + size);

  gScene.Release();
  gScene.SetMapForTests(kColumns, kRows);
  gScene.SetPhase(0);
  gScene.SetEventCounter(0);
  for (int32_t y = 0; y < kRows; ++y)
    for (int32_t x = 0; x < kColumns; ++x) gScene.SetLayerDataForTests(3, x, y, layer[y * kColumns + x]);
  for (int32_t i = 0; i < 4; ++i) {
    auto icon = std::make_unique<clIcon>();
    UnitRecord rec;
    rec.x = i * 48;
    rec.y = i * 48;
    rec.eventKind = static_cast<uint8_t>(codes[i] % 13);
    rec.eventNum = static_cast<int16_t>(codes[i] >> 3);
    rec.chr.SetData(attr::kCamp, i % 4);
    rec.chr.SetData(attr::kPresent, i != 3);
    rec.chr.SetData(attr::kHP, 5);
    icon->Init(nullptr, rec);
    gScene.AddIcon(std::move(icon));
  }
  gSceEve.Reset();
  // Scripts that jump back without waiting run a small budget a frame here.
  gSceEve.SetLineBudget(100);
  const Bytes map = MapFile(turns, static_cast<uint32_t>(turnCount), maps, static_cast<uint32_t>(mapCount));
  gSceEve.ReadEveFrom(std::move(eventFile), map);
  gEngine.SetProcess(&gScene);

  // Every event by number, fifteen at a time.
  for (int32_t e = 0; e < clSceEve::kEvents && gSceEve.HasEventFile(); ++e) {
    gSceEve.Creat(e, &gScene, e % 22, e % 5 - 1, -1);
    if (gSceEve.GetQueueCount() == clSceEve::kQueueSlots - 1) RunEvents(200);
  }
  RunEvents(200);
  // The triggers.
  if (gSceEve.HasEventFile()) {
    for (int32_t phase = 0; phase < 6; ++phase) {
      gScene.SetPhase(phase);
      gSceEve.CheckTurnEvent(&gScene);
      RunEvents(100);
    }
    for (int32_t u = 0; u < gScene.GetIconCount(); ++u) {
      gSceEve.CheckIconEvent(u, 7, &gScene, -1);
      RangeData r;
      r.startX = u;
      r.startY = 0;
      r.pathLength = 6;
      for (int32_t i = 0; i < 6; ++i) r.path[static_cast<size_t>(i)] = static_cast<uint8_t>(1 + (layer[i] + u) % 4);
      gSceEve.CheckMoveEvent(u, r, &gScene);
      RunEvents(100);
    }
    gSceEve.CheckEnemyAll(&gScene);
    RunEvents(100);
  }
  ClearLog();
  return 0;
}
