// The saved game record (the town's party, the campaign record and the story
// flags) as it lies in slot files and at the head of battle saves, and the
// reading and writing of save files in the base data directory.
//
// Record layout (little-endian): i32 town number at 0, i32 member count N
// (0-50) at 4, the 815-byte campaign record at 8, N member images of 610 bytes
// from 823, the 64 flag bytes behind them: 887 + 610 N bytes in all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/types.h"

namespace saved_game {

constexpr size_t kTownAt = 0;
constexpr size_t kCountAt = 4;
constexpr size_t kCampaignAt = 8;
constexpr size_t kMembersAt = 823;
constexpr size_t kMemberSize = 610;
constexpr size_t kFlagBytes = 64;
constexpr size_t kFixedSize = 887;
constexpr int32_t kMaxMembers = 50;
// Inside the record: the map number field, read by the slot list as the
// negated number of the last map, and the rating (the play time in frames).
constexpr size_t kMapAt = 12;
constexpr size_t kRatingAt = 298;
constexpr size_t kTownSceneAt = 819;

constexpr size_t RecordSize(int32_t members) {
  return kFixedSize + kMemberSize * static_cast<size_t>(members);
}

int32_t ReadI32(ByteSpan in, size_t at);  // 0 when outside
void WriteI32(Bytes& out, size_t at, int32_t v);

// The size of the record at the head of file when its member count is
// 0-50 and the whole record lies inside the file; 0 otherwise.
size_t CheckRecord(ByteSpan file);

// Whether a record's town number names a town a game can resume in: 1 or
// more (town 0 is the title), with its script "City%02d.dat" and its texts
// "City%02d.txt" in the "City" folder. Slot files and battle saves are both
// refused without one.
bool TownStands(int32_t town);

// Play time in whole seconds of the rating stored in a record (frames / 25),
// the counters' constant removed in 64 bits; 0 for a rating below the
// constant (damaged).
int64_t PlaySeconds(int32_t storedRating);

// The whole file, found case-insensitively in the base data directory;
// nullopt when there is none (or it cannot be read).
std::optional<Bytes> ReadSaveFile(const std::string& name);
bool SaveFileExists(const std::string& name);
// Writes a save file whole through the platform's safe writer; a failure logs
// "無法寫入存檔: <name>" and answers false (the old file stays whole).
bool WriteSaveFile(const std::string& name, const Bytes& data);
// Logs "存檔資料不正確: <name>".
void LogBadSave(const std::string& name);

}  // namespace saved_game

class PartyList;

// What a battle save needs of the town above the battle scene: its saved game
// record and its party, and the title picture released once a battle resumes.
class SavedGameHost {
 public:
  virtual ~SavedGameHost() = default;
  virtual PartyList& GetParty() = 0;
  // The record (887 + 610 N bytes) into out, resized to it.
  virtual void SaveGame(Bytes& out) = 0;
  // Party, campaign record and flags from a checked record.
  virtual void RestoreGame(ByteSpan record) = 0;
  virtual void ReleaseTitle() = 0;
};
