// The class table "Class.dat": terrain costs, critical rate, reductions and
// resistances per class.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "data/tablefile.h"
#include "engine/types.h"

struct ClassRecord {
  std::array<char, 17> name{};
  std::array<uint8_t, 16> moveCost{};  // terrain types 0-15, never 0
  std::array<int32_t, 13> field{};     // GetData fields 0-12
};

class clClassData : public TableRecords<ClassRecord> {
 public:
  static constexpr size_t kRecordSize = 57;
  // Fields of GetData.
  enum Field : int32_t {
    kCritical = 0,      // base of attribute 52
    kFlying = 1,        // flying class when not 0
    kReduceType0 = 2,   // base of attribute 58
    kReduceType1 = 3,   // base of attribute 59
    kResist69 = 4,      // attribute 60
    kResist70 = 5,      // attribute 61
    kResist74 = 6,      // attribute 65
    kResist75 = 7,      // attribute 66
    kResistSpecial = 8, // attribute 67
    kResistDrain = 9,   // attribute 68
    kResist71 = 10,     // attribute 62
    kResist72 = 11,     // attribute 63
    kResist73 = 12,     // attribute 64
    kFieldCount = 13,
  };

  bool Load();
  bool LoadFrom(ByteSpan file);
  void Reset() { Free(); }

  int32_t GetData(int32_t cls, int32_t field) const;
  std::array<uint8_t, 16> GetMoveCost(int32_t cls) const;

 private:
};

extern clClassData gClassData;
