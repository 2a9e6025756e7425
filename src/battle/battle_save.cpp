// Battle saves: the town's saved game, then the save image of every unit in
// index order (610 bytes each) and the record of every chest (25 bytes each).
// The unit and chest counts are not stored: the map's own files give them
// again, so a load checks the file's size against them before it changes
// anything.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "battle/party.h"
#include "battle/saved_game.h"
#include "battle/scene.h"
#include "data/chest.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/musicdata.h"
#include "engine/datafile.h"
#include "engine/music.h"
#include "events/sceeve.h"

namespace {

constexpr size_t kChestSize = ChestRecord::kSize;
constexpr size_t kUnitSize = clIcon::kSaveSize;
constexpr size_t kDtlHeader = 34;
constexpr int64_t kMaxTiles = 10000;
constexpr int32_t kMaxUnits = 255;

std::string BattleFileName(const char* slot) {
  char name[32];
  std::snprintf(name, sizeof name, "VEK%s.SAV", slot != nullptr ? slot : "");
  return name;
}

std::string MapFileName(const char* format, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, format, static_cast<int>(n));
  return name;
}

// The record count of a section whose records all lie in the file; 0 for a
// missing section, -1 when the section is unsound.
int32_t SectionCount(ByteSpan file, int32_t s, size_t recordSize) {
  const auto section = GetSection(file, s);
  if (!section || section->count == 0) return 0;
  const auto data = GetSectionData(file, s);
  if (section->count < 0 || !data || data->size() / recordSize < static_cast<size_t>(section->count)) return -1;
  return section->count;
}

// The units and chests map n will have once loaded, counted from its files
// the way the map loader builds them: the party slots and the units of its
// description, and every tile naming an existing chest record. False when
// the files are missing or unsound.
bool CountMapPieces(int32_t n, int32_t& units, int32_t& chests) {
  const std::optional<Bytes> dat = LoadDataFile("Scene", MapFileName("Map%02d.dat", n));
  const std::optional<Bytes> dtl = LoadDataFile("Scene", MapFileName("Map%02d.DTL", n));
  if (!dat || !dtl) return false;
  const ByteSpan file(*dat);
  const int32_t mapUnits = SectionCount(file, 1, 57), slots = SectionCount(file, 2, 8);
  const int32_t chestRecords = SectionCount(file, 3, kChestSize);
  if (mapUnits < 0 || slots < 0 || chestRecords < 0 || mapUnits + slots > kMaxUnits) return false;
  LeReader d{ByteSpan(*dtl)};
  const int32_t columns = d.I16(7), rows = d.I16(9);
  const int64_t cells = int64_t{columns} * rows;
  if (!d.ok || columns < 1 || rows < 1 || cells > kMaxTiles ||
      static_cast<int64_t>(dtl->size()) < static_cast<int64_t>(kDtlHeader) + 4 * cells)
    return false;
  units = mapUnits + slots;
  chests = 0;
  for (int64_t c = 0; c < cells; ++c) {
    const int32_t v = (*dtl)[kDtlHeader + 4 * static_cast<size_t>(c) + 2];
    if (v != 0 && v < chestRecords) ++chests;
  }
  return true;
}

// A chest record passes when its flag name (cut to its field) is a defined flag.
bool ChestImageSound(ByteSpan image) {
  ChestRecord record;
  if (!ReadChestRecord(image, record)) return false;
  record.flag[ChestRecord::kNameBytes - 1] = 0;
  return gFlagMap.IsDefined(record.flag.data());
}

enum class Verdict { kMissing, kBad, kSound };

struct Plan {
  Bytes file;
  int32_t map = 0;
  bool reload = false;
  size_t unitsAt = 0;
  size_t chestsAt = 0;
};

Verdict Examine(const clScene& scene, const char* slot, Plan& plan) {
  std::optional<Bytes> file = saved_game::ReadSaveFile(BattleFileName(slot));
  if (!file) return Verdict::kMissing;
  plan.file = std::move(*file);
  const ByteSpan data(plan.file);
  const size_t record = saved_game::CheckRecord(data);
  if (record == 0 || !saved_game::TownStands(saved_game::ReadI32(data, saved_game::kTownAt))) return Verdict::kBad;
  plan.map = saved_game::ReadI32(data, saved_game::kMapAt);
  plan.reload = plan.map != scene.GetMapNumber() || !scene.HasMap();
  int32_t units = scene.GetIconCount(), chests = scene.GetChestCount();
  if (plan.reload && !CountMapPieces(plan.map, units, chests)) return Verdict::kBad;
  plan.unitsAt = record;
  plan.chestsAt = record + kUnitSize * static_cast<size_t>(units);
  if (data.size() != plan.chestsAt + kChestSize * static_cast<size_t>(chests)) return Verdict::kBad;
  for (int32_t k = 0; k < chests; ++k)
    if (!ChestImageSound(data.subspan(plan.chestsAt + kChestSize * static_cast<size_t>(k), kChestSize)))
      return Verdict::kBad;
  return Verdict::kSound;
}

}  // namespace

bool clScene::SaveBattle(const char* slot, SavedGameHost& host) {
  Bytes out;
  host.SaveGame(out);
  const size_t unitsAt = out.size();
  const size_t chestsAt = unitsAt + kUnitSize * icons_.size();
  out.resize(chestsAt + kChestSize * chests_.size(), 0);
  for (size_t k = 0; k < icons_.size(); ++k) icons_[k]->Save(out, unitsAt + kUnitSize * k);
  for (size_t k = 0; k < chests_.size(); ++k) chests_[k]->Save(out, chestsAt + kChestSize * k);
  return saved_game::WriteSaveFile(BattleFileName(slot), out);
}

bool clScene::CheckBattleSave(const char* slot) {
  Plan plan;
  const Verdict verdict = Examine(*this, slot, plan);
  if (verdict == Verdict::kBad) saved_game::LogBadSave(BattleFileName(slot));
  return verdict == Verdict::kSound;
}

bool clScene::LoadBattle(const char* slot, SavedGameHost& host) {
  Plan plan;
  const Verdict verdict = Examine(*this, slot, plan);
  if (verdict == Verdict::kMissing) return false;
  if (verdict == Verdict::kBad) {
    saved_game::LogBadSave(BattleFileName(slot));
    return false;
  }
  const ByteSpan data(plan.file);
  if (plan.reload) {
    if (!LoadMap(plan.map, host.GetParty())) return false;
    // The files were counted before the load; a map that came out otherwise
    // is not restored over.
    if (data.size() != plan.unitsAt + kUnitSize * icons_.size() + kChestSize * chests_.size()) {
      saved_game::LogBadSave(BattleFileName(slot));
      return false;
    }
  }
  host.ReleaseTitle();
  host.RestoreGame(data.first(plan.unitsAt));
  for (size_t k = 0; k < icons_.size(); ++k) {
    clIcon& unit = *icons_[k];
    unit.Load(data.subspan(plan.unitsAt + kUnitSize * k, kUnitSize), &viewX_, &viewY_);
    if (std::shared_ptr<const Bytes> bank = LoadIconSprite(unit.GetCharData())) unit.SetSprite(std::move(bank));
  }
  for (size_t k = 0; k < chests_.size(); ++k) chests_[k]->Load(data.subspan(plan.chestsAt + kChestSize * k, kChestSize));
  FocusFirstPlayerUnit();
  PlayMusic(gMusicData.GetMusic(plan.map));
  return true;
}
