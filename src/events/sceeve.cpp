/*
 * Loads a map's event scripts and event tables, and keeps the sprites and image slots that running
 * events use. ReadEve finds the script file and passes its bytes to ReadEveFrom, which stores them
 * for the runner to execute in place and then copies the turn and map tables out of the map file.
 * Both begin with Release, so a failed load leaves nothing of the former map behind. The focus
 * helpers steer the cursor and view through the scene.
 */
#include "events/sceeve.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/icon.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

clSceEve gSceEve;

void clSceEve::Reset() {
  Release();
  // Must follow Release, which leaves 0 here. With no lines, neither value counts as running.
  curLine_ = -1;
  lineCount_ = 0;
  runEvent_ = runKind_ = 0;
  runActor_ = runPartner_ = -1;
  returnScreen_ = nullptr;
  attacker_ = -1;
  attackedCount_ = 0;
  attacked_.fill(0);
  aniOffX_.fill(0);
  aniOffY_.fill(0);
  paused_.fill(0);
  lineBudget_ = kLineBudget;
}

void clSceEve::Release() {
  // With both at 0 IsRunning is false, and it stays false when ExecLine adds 1 after a command
  // that released the map.
  curLine_ = 0;
  lineCount_ = 0;
  queueHead_ = queueTail_ = 0;
  waiting_ = 0;
  hasFile_ = false;
  // Pointers to a script line are invalid from here on, so a command must read its operands before
  // it causes a release.
  eventFile_ = Bytes();
  turnEvents_ = std::vector<TurnEventRecord>();
  mapEvents_ = std::vector<MapEventRecord>();
  ReleaseEventSprites();
  FreeBanks();
}

namespace {

// The records of a fixed section, or nullopt when the section is missing or
// its records do not lie inside the file.
std::optional<std::pair<ByteSpan, int32_t>> FixedSection(ByteSpan file, int32_t s, size_t recordSize) {
  const auto section = GetSection(file, s);
  if (!section) return std::nullopt;
  const int32_t count = section->count;
  // An empty section is valid and gives no records; nullopt is kept for a missing or damaged one,
  // which the caller logs.
  if (count == 0) return std::make_pair(ByteSpan(), 0);
  if (count < 0) return std::nullopt;
  const auto data = GetSectionData(file, s);
  // Dividing avoids an overflow that count * recordSize could have. 20 bytes hold three 6-byte
  // records, so a count of 4 fails.
  if (!data || data->size() / recordSize < static_cast<size_t>(count)) return std::nullopt;
  return std::make_pair(*data, count);
}

}  // namespace

void clSceEve::ReadEve(int32_t n, ByteSpan mapFile) {
  Release();
  char name[32];
  std::snprintf(name, sizeof name, "Eve%02d.dat", static_cast<int>(n));
  std::optional<Bytes> file = LoadDataFile("Scene", name);
  if (!file) {
    AddLogLinef(-1, "找不到事件描述檔: %s\\%s", "Scene", name);
    return;
  }
  ReadEveFrom(std::move(*file), mapFile);
}

void clSceEve::ReadEveFrom(Bytes eventFile, ByteSpan mapFile) {
  // Repeated for callers that come here directly; after ReadEve it finds nothing left to drop.
  Release();
  eventFile_ = std::move(eventFile);
  // Set before the tables are read: if one is missing, Creat can still queue events from this
  // script file. A bad turn table also ends the reading before the map table.
  hasFile_ = true;

  const auto turns = FixedSection(mapFile, 4, TurnEventRecord::kSize);
  if (!turns) {
    AddLogLine("不正確的場景描述檔格式--無回合描述資料段", -1);
    return;
  }
  turnEvents_.resize(static_cast<size_t>(turns->second));
  for (size_t i = 0; i < turnEvents_.size(); ++i) {
    LeReader r{turns->first.subspan(i * TurnEventRecord::kSize, TurnEventRecord::kSize)};
    turnEvents_[i] = TurnEventRecord{r.U16(0), r.U16(2), r.U8(4), r.U8(5)};
  }
  const auto maps = FixedSection(mapFile, 5, MapEventRecord::kSize);
  if (!maps) {
    AddLogLine("不正確的場景描述檔格式--無地圖描述資料段", -1);
    return;
  }
  mapEvents_.resize(static_cast<size_t>(maps->second));
  for (size_t i = 0; i < mapEvents_.size(); ++i) {
    LeReader r{maps->first.subspan(i * MapEventRecord::kSize, MapEventRecord::kSize)};
    mapEvents_[i] = MapEventRecord{r.U8(0), r.U8(1), r.U8(2)};
  }
}

void clSceEve::FocusTile(int32_t x, int32_t y, int32_t mode) {
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  // Half the work image (the view and one tile round it) less one tile, in whole tiles.
  const int32_t workW = gSettings.viewWidth + 2 * tw, workH = gSettings.viewHeight + 2 * th;
  // With a view 640 wide and tiles of 64, the work image is 768 or 12 tiles, and (12 - 2) / 2 = 5
  // tiles gives 320. A tile size of 0 gives 0 instead of a division by zero.
  const int32_t hx = tw > 0 ? (workW / tw - 2) / 2 * tw : 0;
  const int32_t hy = th > 0 ? (workH / th - 2) / 2 * th : 0;
  gCursor.MoveTo(x, y);
  if (mode == 2) {
    // A unit or a script may name a place near the ends of the 32-bit range:
    // the view's corner saturates there, the view itself is kept on the map.
    const auto sat = [](int64_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    gScene.SetViewPos(sat(int64_t{x} - hx), sat(int64_t{y} - hy));
    gScene.SetCursor(x, y);
  } else if (mode == 1) {
    gScene.SetCursor(x, y);
  }
}

void FocusFirstPlayerUnit() {
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    clIcon* icon = gScene.GetIcon(i);
    const clCharData* c = icon->GetCharData();
    if (c->GetData(attr::kPresent) == 0 || c->GetData(attr::kCamp) != 1 || icon->IsEnd() != 0) continue;
    if (c->GetData(attr::kStatus70) != 0 || c->GetData(attr::kStatus71) != 0 || c->GetData(attr::kStatus73) != 0) {
      continue;
    }
    clSceEve::FocusTile(icon->GetX(), icon->GetY(), 2);
    return;
  }
}

// --- Event sprites ---

namespace {
bool ValidEventSprite(int32_t n) { return n >= 0 && n < clSceEve::kEventSprites; }
}  // namespace

clSprite* clSceEve::GetAniPtr(int32_t n) {
  if (!ValidEventSprite(n)) {
    AddLogLine("clSceEve::GetAniPtr 不正確的參數", -1);
    // Callers get a usable sprite even for a bad number, never null.
    return &eventSprites_[0];
  }
  return &eventSprites_[n];
}

int32_t clSceEve::GetAniOffX(int32_t n) {
  if (!ValidEventSprite(n)) {
    AddLogLine("clSceEve::GetAniOffX 不正確的參數", -1);
    return 0;
  }
  return aniOffX_[n];
}

int32_t clSceEve::GetAniOffY(int32_t n) {
  if (!ValidEventSprite(n)) {
    AddLogLine("clSceEve::GetAniOffY 不正確的參數", -1);
    return 0;
  }
  return aniOffY_[n];
}

void clSceEve::SetAniCood(int32_t n, int32_t x, int32_t y) {
  if (!ValidEventSprite(n)) {
    AddLogLine("clSceEve::SetAniCood 不正確的參數", -1);
    return;
  }
  aniOffX_[n] = x;
  aniOffY_[n] = y;
}

void clSceEve::ReleaseEventSprites() {
  for (clSprite& sprite : eventSprites_) sprite.Release();
}

const std::shared_ptr<const Bytes>& clSceEve::GetBank(int32_t n) const {
  // The function returns a reference, so the empty result needs an object that outlives the call.
  static const std::shared_ptr<const Bytes> kNone;
  return n >= 0 && n < kBankSlots ? banks_[n] : kNone;
}

void clSceEve::FreeBanks() {
  // Drops only the slot's share; an image that is still held elsewhere stays alive.
  for (auto& bank : banks_) bank.reset();
}
