/*
 * Holds the music file as raw bytes, two per map, and picks one by map number and phase, falling
 * back to music 1 for a map outside the file.
 */
#include "data/musicdata.h"

#include "data/tablefile.h"
#include "engine/log.h"

clMusicData gMusicData;

void clMusicData::Free() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  count_ = 0;
}

bool clMusicData::Load() {
  Free();
  auto file = LoadTableFile("MUSIC.dat", "找不到場景音樂資料:%s\\music.dat");
  if (!file) return false;
  return LoadFrom(*file);
}

bool clMusicData::LoadFrom(ByteSpan file) {
  Free();
  // Division drops an incomplete last record: 7 bytes give 3 maps.
  count_ = static_cast<int32_t>(file.size() / kRecordSize);
  bytes_.assign(file.begin(), file.begin() + static_cast<ptrdiff_t>(count_) * kRecordSize);
  return true;
}

int32_t clMusicData::Get(int32_t map, int which, const char* method) const {
  if (map < 0) return 1;
  if (map >= count_) {
    // A map past the end of the file answers like a negative one.
    AddLogLinef(-1, "clMusicData::%s超出範圍:%d", method, map);
    return 1;
  }
  // For map 2 in the enemy phase this reads byte 2 * 2 + 1 = 5.
  return bytes_[static_cast<size_t>(map) * kRecordSize + static_cast<size_t>(which)];
}

int32_t clMusicData::GetMusic(int32_t map) const { return Get(map, 0, "GetMusic"); }
int32_t clMusicData::GetEnemyMusic(int32_t map) const { return Get(map, 1, "GetEnemyMusic"); }
