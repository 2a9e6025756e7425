// The story flags: 512 named bits from the flag table "BitMap.dat", each with
// an initial value and a keep-on-reset byte. "無" and "NONE" always read set.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/tablefile.h"
#include "engine/types.h"

struct FlagRecord {
  std::array<char, 17> name{};
  uint8_t initial = 0;  // 0 or 1
  uint8_t keep = 0;     // 0 or 1
};

class clFlagMap : public TableRecords<FlagRecord> {
 public:
  static constexpr int kFlagCount = 512;
  static constexpr int kBitBytes = 64;
  static constexpr size_t kRecordSize = 19;

  bool Load();
  bool LoadFrom(ByteSpan file);
  // Every flag (all) or every flag without the keep byte takes its initial value.
  void Reset(bool all);
  // The bits as the table's load leaves them: every flag of the table at its
  // initial value, every bit without a record clear.
  void Restart();
  // Program start: no table, every bit clear.
  void Reset();

  bool IsDefined(std::string_view name) const;
  bool GetFlag(std::string_view name) const;
  void SetFlag(std::string_view name, bool value);
  bool GetBit(int32_t number) const;
  void SetBit(int32_t number, bool value);
  void SaveBits(uint8_t* out) const;      // kBitBytes bytes
  void LoadBits(const uint8_t* in);       // kBitBytes bytes

 private:
  int32_t Find(std::string_view name) const;  // first record, -1 none

  std::array<uint8_t, kBitBytes> bits_{};
};

extern clFlagMap gFlagMap;
