// The property table "Property.dat": innate traits and statuses that a
// character holds in its six property slots.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "data/tablefile.h"
#include "engine/types.h"

struct PropertyRecord {
  std::array<char, 18> name{};   // 17-byte field, always terminated here
  std::array<int16_t, 6> factor{};  // fields 0-5
  int8_t move = 0;                  // field 6
  std::array<int8_t, 3> flags{};    // flag codes; -1 = none (0 is a live code)
};

class clProperty : public TableRecords<PropertyRecord> {
 public:
  static constexpr size_t kRecordSize = 33;
  // Fields of GetData.
  enum Field : int32_t {
    kAttack = 0, kDefence = 1, kHitEvasion = 2, kMagic = 3, kMaxHP = 4, kMaxMP = 5, kMove = 6,
  };

  bool Load();
  bool LoadFrom(ByteSpan file);
  void Reset() { Free(); }

  const char* GetName(int32_t n) const;
  int32_t GetData(int32_t n, int32_t field) const;
  // The three flag codes; a bad number holds no flag (three -1).
  std::array<int8_t, 3> GetFlag(int32_t n) const;

 private:
};

extern clProperty gProperty;
