/*
 * Loads the flag table and keeps one bit per record, found by name. A record's index is its bit
 * number, so the order of the table gives saved bits their meaning. Loading fills the records
 * first and then restarts the bits, while SaveBits and LoadBits copy the 64 bytes alone, without
 * names.
 */
#include "data/flagmap.h"

#include <cstring>
#include <string>

#include "data/tablefile.h"
#include "engine/log.h"

clFlagMap gFlagMap;

namespace {
// These two names need no record: they count as defined, read as set and ignore writes. A chest
// that names one therefore reads as opened from the start.
bool IsAlwaysSet(std::string_view name) { return name == "無" || name == "NONE"; }
}  // namespace

void clFlagMap::Reset() {
  bits_.fill(0);
  Free();
}

bool clFlagMap::Load() {
  // The old records go before the file is looked for: a missing file leaves no table either.
  Free();
  auto file = LoadTableFile("BitMap.dat", "找不到BITMAP描述檔案: %s\\BitMap.dat");
  if (!file) return false;
  return LoadFrom(*file);
}

bool clFlagMap::LoadFrom(ByteSpan file) {
  // The old records go first, so a failed load leaves no table.
  Free();
  const TableSection t = ReadTableSection(file);
  if (!t.hasSection || !t.hasData || !t.Fits(kRecordSize)) {
    AddLogLinef(-1, "不正確的BITMAP描述檔格式: %s\\BitMap.dat", kTableFolder);
    return false;
  }
  records_.reserve(static_cast<size_t>(t.count));
  for (int32_t i = 0; i < t.count; ++i) {
    const ByteSpan b = t.Record(i, kRecordSize);
    // Find compares names as terminated strings, so byte 16 must be 0. One overlong name rejects
    // the whole table.
    if (b[16] != 0) {
      AddLogLinef(-1, "BitMap描述檔BITMAP.dat第%d筆資料名稱過長", i);
      Free();
      return false;
    }
    FlagRecord r;
    CopyField(r.name, b.subspan(0, 17));
    r.initial = b[17] != 0 ? 1 : 0;
    r.keep = b[18] != 0 ? 1 : 0;
    records_.push_back(r);
  }
  // The count has to be set before Restart, whose loop over the records runs up to it.
  count_ = t.count;
  Restart();
  return true;
}

void clFlagMap::Restart() {
  bits_.fill(0);
  // The call with an argument keeps the table; the one without would free it.
  Reset(true);
}

void clFlagMap::Reset(bool all) {
  for (int32_t i = 0; i < count_; ++i) {
    const FlagRecord& r = records_[static_cast<size_t>(i)];
    // Flags with the keep byte hold their present value unless all is true.
    if (all || r.keep == 0) SetBit(i, r.initial != 0);
  }
}

int32_t clFlagMap::Find(std::string_view name) const {
  // With a duplicate name the first record wins, for reads and writes alike.
  for (int32_t i = 0; i < count_; ++i)
    if (name == records_[static_cast<size_t>(i)].name.data()) return i;
  return -1;
}

bool clFlagMap::IsDefined(std::string_view name) const { return IsAlwaysSet(name) || Find(name) >= 0; }

bool clFlagMap::GetFlag(std::string_view name) const {
  if (IsAlwaysSet(name)) return true;
  const int32_t i = Find(name);
  if (i < 0) {
    AddLogLinef(-1, "試圖讀取沒定義的BITMAP: %s", std::string(name).c_str());
    return false;
  }
  return GetBit(i);
}

void clFlagMap::SetFlag(std::string_view name, bool value) {
  if (IsAlwaysSet(name)) return;
  const int32_t i = Find(name);
  if (i < 0) {
    AddLogLinef(-1, "試圖設定沒定義的BITMAP: %s", std::string(name).c_str());
    return;
  }
  SetBit(i, value);
}

bool clFlagMap::GetBit(int32_t number) const {
  if (number < 0 || number >= kFlagCount) return false;
  // Flag 13 lies in byte 13 / 8 = 1 at bit 13 % 8 = 5, counted from the lowest bit.
  return (bits_[static_cast<size_t>(number / 8)] >> (number % 8)) & 1;
}

void clFlagMap::SetBit(int32_t number, bool value) {
  if (number < 0 || number >= kFlagCount) return;
  const uint8_t mask = static_cast<uint8_t>(1u << (number % 8));
  uint8_t& byte = bits_[static_cast<size_t>(number / 8)];
  byte = value ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

void clFlagMap::SaveBits(uint8_t* out) const { std::memcpy(out, bits_.data(), bits_.size()); }
void clFlagMap::LoadBits(const uint8_t* in) { std::memcpy(bits_.data(), in, bits_.size()); }
