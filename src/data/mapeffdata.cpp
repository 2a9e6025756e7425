#include "data/mapeffdata.h"

#include "data/tablefile.h"
#include "engine/log.h"

clMapEffData gMapEffData;

void clMapEffData::Free() {
  records_.clear();
  records_.shrink_to_fit();
  count_ = 0;
}

bool clMapEffData::Load() {
  Free();
  auto file = LoadTableFile("MapEff.dat", "找不到地形資料檔:%s\\MapEff.dat");
  if (!file) return false;
  return LoadFrom(*file);
}

bool clMapEffData::LoadFrom(ByteSpan file) {
  Free();
  auto t = CheckFixedTable(file, kRecordSize, "MapEff.dat", "無地形威力資料:%s\\MapEff.dat");
  if (!t) return false;
  records_.reserve(static_cast<size_t>(t->count));
  for (int32_t i = 0; i < t->count; ++i) {
    LeReader r{t->Record(i, kRecordSize)};
    records_.push_back({r.I8(9), r.I8(10)});
  }
  count_ = t->count;
  return true;
}

const MapEffRecord* clMapEffData::Find(int32_t type) const {
  if (type < 0 || type >= count_) {
    AddLogLinef(-1, "嘗試讀取超出範圍的地形威力資料:%d", type);
    return nullptr;
  }
  return &records_[static_cast<size_t>(type)];
}

int32_t clMapEffData::GetAttack(int32_t type) const {
  const MapEffRecord* m = Find(type);
  return m ? m->attack : 0;
}

int32_t clMapEffData::GetDefence(int32_t type) const {
  const MapEffRecord* m = Find(type);
  return m ? m->defence : 0;
}
