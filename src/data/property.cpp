#include "data/property.h"

#include "data/tablefile.h"
#include "engine/log.h"

clProperty gProperty;

void clProperty::Free() {
  records_.clear();
  records_.shrink_to_fit();
  count_ = 0;
}

bool clProperty::Load() {
  Free();
  auto file = LoadTableFile("Property.dat", "找不到屬性資料檔:%s\\Property.dat");
  if (!file) return false;
  return LoadFrom(*file);
}

bool clProperty::LoadFrom(ByteSpan file) {
  Free();
  auto t = CheckFixedTable(file, kRecordSize, "Property.dat", "無屬性資料:%s\\Property.dat");
  if (!t) return false;
  records_.reserve(static_cast<size_t>(t->count));
  for (int32_t i = 0; i < t->count; ++i) {
    const ByteSpan b = t->Record(i, kRecordSize);
    LeReader r{b};
    PropertyRecord p;
    CopyField(p.name, b.subspan(0, 17));
    for (int k = 0; k < 6; ++k) p.factor[k] = r.I16(17 + 2 * k);
    p.move = r.I8(29);
    for (int k = 0; k < 3; ++k) p.flags[k] = r.I8(30 + k);
    records_.push_back(p);
  }
  count_ = t->count;
  return true;
}

const char* clProperty::GetName(int32_t n) const {
  if (n < 0 || n >= count_) {
    AddLogLinef(-1, "clProperty::GetName超出範圍:%d", n);
    return "";
  }
  return records_[static_cast<size_t>(n)].name.data();
}

int32_t clProperty::GetData(int32_t n, int32_t field) const {
  if (n < 0 || n >= count_) {
    AddLogLinef(-1, "clProperty::GetData編號超出範圍:%d", n);
    return 0;
  }
  if (field < 0 || field > kMove) {
    AddLogLinef(-1, "clProperty::GetData不正確的參數:%d", field);
    return 0;
  }
  const PropertyRecord& p = records_[static_cast<size_t>(n)];
  return field == kMove ? p.move : p.factor[static_cast<size_t>(field)];
}

std::array<int8_t, 3> clProperty::GetFlag(int32_t n) const {
  if (n < 0 || n >= count_) {
    AddLogLinef(-1, "clProperty::GetFlag編號超出範圍:%d", n);
    // Code 0 is a live flag code; a bad number must not put its status in force.
    return {-1, -1, -1};
  }
  return records_[static_cast<size_t>(n)].flags;
}
