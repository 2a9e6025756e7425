// "MUSIC.dat": the music numbers of each battle map's phases, 2 bytes per map.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/types.h"

class clMusicData {
 public:
  static constexpr size_t kRecordSize = 2;

  bool Load();
  // The file has no header: its size gives the number of maps.
  bool LoadFrom(ByteSpan file);
  void Free();
  void Reset() { Free(); }

  int32_t GetCount() const { return count_; }
  int32_t GetMusic(int32_t map) const;       // the player's phase
  int32_t GetEnemyMusic(int32_t map) const;  // the enemy phase

 private:
  int32_t Get(int32_t map, int which, const char* method) const;

  int32_t count_ = 0;
  std::vector<uint8_t> bytes_;
};

extern clMusicData gMusicData;
