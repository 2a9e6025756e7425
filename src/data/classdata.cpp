/*
 * Decodes the 57-byte class records into ClassRecord and answers lookups by class number. Load and
 * LoadFrom fill the table, and lookups outside it log and return harmless defaults.
 */
#include "data/classdata.h"

#include "data/tablefile.h"
#include "engine/log.h"

clClassData gClassData;

bool clClassData::Load() { return LoadNamed(*this, "Class.dat", "找不到職業資料檔:%s\\Class.dat"); }

bool clClassData::LoadFrom(ByteSpan file) {
  return FillFixed(file, kRecordSize, "Class.dat", "無職業資料:%s\\Class.dat", [](int32_t i, ByteSpan b) {
    LeReader r{b};
    ClassRecord c;
    // Repairs are reported and kept; the load still succeeds.
    for (int k = 0; k < 16; ++k) c.name[k] = static_cast<char>(b[k]);
    c.name[16] = 0;
    if (b[16] != 0) AddLogLinef(-1, "第%d筆職業名稱過長,修正為:%s", i, c.name.data());
    for (int k = 0; k < 16; ++k) {
      c.moveCost[k] = b[17 + k];
      // A cost of 0 would let a tile be entered for free, so it becomes 1.
      if (c.moveCost[k] == 0) {
        c.moveCost[k] = 1;
        AddLogLinef(-1, "第%d筆職業有移動力為0的參數,修正為:1", i);
      }
    }
    c.field[kFlying] = r.U8(33);
    c.field[kCritical] = r.U8(34);
    // Eleven 16-bit values follow the two single bytes: k = 2 reads offset 35 and k = 12 reads
    // offset 55, ending the record at 57.
    for (int k = kReduceType0; k < kFieldCount; ++k) c.field[k] = r.I16(35 + 2 * (k - kReduceType0));
    return c;
  });
}

int32_t clClassData::GetData(int32_t cls, int32_t field) const {
  const ClassRecord* c = At(cls);
  if (!c) {
    AddLogLinef(-1, "嘗試讀取超出範圍的職業資料:%d", cls);
    return 0;
  }
  if (field < 0 || field >= kFieldCount) {
    AddLogLinef(-1, "不正確的職業資料參數:%d", field);
    return 0;
  }
  return c->field[static_cast<size_t>(field)];
}

std::array<uint8_t, 16> clClassData::GetMoveCost(int32_t cls) const {
  const ClassRecord* c = At(cls);
  if (!c) {
    AddLogLinef(-1, "嘗試讀取超出範圍的職業資料:%d", cls);
    // An unknown class moves at cost 1 on each of the 16 terrain types.
    std::array<uint8_t, 16> ones;
    ones.fill(1);
    return ones;
  }
  return c->moveCost;
}
