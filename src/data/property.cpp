/*
 * Turns the 33-byte records of the property table into PropertyRecords and answers lookups by
 * record number. Load reads the file and passes it to LoadFrom, where FillFixed checks the section
 * before the parser sees any record. The getters go through At, so a bad number logs a line and
 * gives a fallback value.
 */
#include "data/property.h"

#include "data/tablefile.h"
#include "engine/log.h"

clProperty gProperty;

bool clProperty::Load() { return LoadNamed(*this, "Property.dat", "找不到屬性資料檔:%s\\Property.dat"); }

bool clProperty::LoadFrom(ByteSpan file) {
  return FillFixed(file, kRecordSize, "Property.dat", "無屬性資料:%s\\Property.dat", [](int32_t, ByteSpan b) {
    LeReader r{b};
    PropertyRecord p;
    CopyField(p.name, b.subspan(0, 17));
    for (int k = 0; k < 6; ++k) p.factor[k] = r.I16(17 + 2 * k);
    p.move = r.I8(29);
    for (int k = 0; k < 3; ++k) p.flags[k] = r.I8(30 + k);
    return p;
  });
}

const char* clProperty::GetName(int32_t n) const {
  const PropertyRecord* p = At(n);
  if (!p) {
    AddLogLinef(-1, "clProperty::GetName超出範圍:%d", n);
    return "";
  }
  return p->name.data();
}

int32_t clProperty::GetData(int32_t n, int32_t field) const {
  const PropertyRecord* p = At(n);
  if (!p) {
    AddLogLinef(-1, "clProperty::GetData編號超出範圍:%d", n);
    return 0;
  }
  // Past this test the factor index stays within 0-5: field 4 gives factor[4], read from bytes
  // 25-26, and 6 gives move.
  if (field < 0 || field > kMove) {
    AddLogLinef(-1, "clProperty::GetData不正確的參數:%d", field);
    return 0;
  }
  return field == kMove ? p->move : p->factor[static_cast<size_t>(field)];
}

std::array<int8_t, 3> clProperty::GetFlag(int32_t n) const {
  const PropertyRecord* p = At(n);
  if (!p) {
    AddLogLinef(-1, "clProperty::GetFlag編號超出範圍:%d", n);
    // Code 0 is a live flag code; a bad number must not put its status in force.
    return {-1, -1, -1};
  }
  return p->flags;
}
