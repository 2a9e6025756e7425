// The terrain table "MapEff.dat": attack and defence modifiers per terrain type.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/types.h"

struct MapEffRecord {
  int8_t attack = 0;   // percent
  int8_t defence = 0;  // percent
};

class clMapEffData {
 public:
  static constexpr size_t kRecordSize = 11;

  bool Load();
  bool LoadFrom(ByteSpan file);
  void Free();
  void Reset() { Free(); }

  int32_t GetCount() const { return count_; }
  int32_t GetAttack(int32_t type) const;
  int32_t GetDefence(int32_t type) const;

 private:
  const MapEffRecord* Find(int32_t type) const;

  int32_t count_ = 0;
  std::vector<MapEffRecord> records_;
};

extern clMapEffData gMapEffData;
