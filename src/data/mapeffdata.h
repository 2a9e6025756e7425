// The terrain table "MapEff.dat": attack and defence modifiers per terrain type.
#pragma once
#include <cstdint>
#include <vector>

#include "data/tablefile.h"
#include "engine/types.h"

struct MapEffRecord {
  int8_t attack = 0;   // percent
  int8_t defence = 0;  // percent
};

class clMapEffData : public TableRecords<MapEffRecord> {
 public:
  static constexpr size_t kRecordSize = 11;

  bool Load();
  bool LoadFrom(ByteSpan file);
  void Reset() { Free(); }

  int32_t GetAttack(int32_t type) const;
  int32_t GetDefence(int32_t type) const;

 private:
  const MapEffRecord* Find(int32_t type) const;

};

extern clMapEffData gMapEffData;
