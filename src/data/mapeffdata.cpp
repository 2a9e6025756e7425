/*
 * Keeps only the two signed modifiers of each terrain record and returns 0, meaning no change, for
 * a terrain type outside the table.
 */
#include "data/mapeffdata.h"

#include "data/tablefile.h"
#include "engine/log.h"

clMapEffData gMapEffData;

bool clMapEffData::Load() { return LoadNamed(*this, "MapEff.dat", "找不到地形資料檔:%s\\MapEff.dat"); }

bool clMapEffData::LoadFrom(ByteSpan file) {
  return FillFixed(file, kRecordSize, "MapEff.dat", "無地形威力資料:%s\\MapEff.dat", [](int32_t, ByteSpan b) {
    LeReader r{b};
    // These are the last two bytes of the 11-byte record; the nine before them are not kept.
    return MapEffRecord{r.I8(9), r.I8(10)};
  });
}

const MapEffRecord* clMapEffData::Find(int32_t type) const {
  const MapEffRecord* m = At(type);
  if (!m) AddLogLinef(-1, "嘗試讀取超出範圍的地形威力資料:%d", type);
  return m;
}

int32_t clMapEffData::GetAttack(int32_t type) const {
  const MapEffRecord* m = Find(type);
  return m ? m->attack : 0;
}

int32_t clMapEffData::GetDefence(int32_t type) const {
  const MapEffRecord* m = Find(type);
  return m ? m->defence : 0;
}
