// Section 0 of a fixed-table container: fixed-length records back to back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>
#include <array>

#include "engine/types.h"

struct TableSection {
  bool hasSection = false;  // the container has a section 0
  bool hasData = false;     // its data offset lies inside the file
  int32_t count = 0;        // the section's record count, as stored
  ByteSpan data;            // from the data offset to the end of the file
  // True when count records of recordSize bytes fit in data (count >= 0).
  bool Fits(size_t recordSize) const {
    if (count < 0) return false;
    return static_cast<uint64_t>(count) * recordSize <= data.size();
  }
  ByteSpan Record(int32_t i, size_t recordSize) const {
    return data.subspan(static_cast<size_t>(i) * recordSize, recordSize);
  }
};

TableSection ReadTableSection(ByteSpan file);

// A zero-terminated text inside a fixed field, never read past the field.
template <size_t N>
void CopyField(std::array<char, N>& out, ByteSpan field) {
  out.fill(0);
  for (size_t i = 0; i + 1 < N && i < field.size() && field[i] != 0; ++i) out[i] = static_cast<char>(field[i]);
}

// The folder every fixed table lives in.
inline constexpr char kTableFolder[] = "Data";

// LoadDataFile of a table; when missing, logs missingFormat (one %s, the
// folder word) and gives nullopt.
std::optional<Bytes> LoadTableFile(const char* name, const char* missingFormat);

// Section 0 of a base, class, terrain or property table: logs the malformed
// line "不正確的資料結構:Data\<name>" or the empty-table line emptyFormat (one
// %s, the folder word) and gives nullopt, else the section whose count >= 1
// records of recordSize bytes all lie inside the file.
std::optional<TableSection> CheckFixedTable(ByteSpan file, size_t recordSize, const char* name,
                                            const char* emptyFormat);

// The records of a table object: a signed record count and a heap copy of the
// records. Free releases them (every load starts with it; a failed load leaves
// the table empty).
template <class Record>
class TableRecords {
 public:
  void Free() {
    records_.clear();
    records_.shrink_to_fit();
    count_ = 0;
  }
  int32_t GetCount() const { return count_; }

 protected:
  // The record, or null when n is outside 0 ... count - 1.
  const Record* At(int32_t n) const { return n >= 0 && n < count_ ? &records_[static_cast<size_t>(n)] : nullptr; }
  // Section 0 of a base, class, terrain or property table, checked as
  // CheckFixedTable does, each record turned into a Record by parse.
  template <class Parse>
  bool FillFixed(ByteSpan file, size_t recordSize, const char* name, const char* emptyFormat, Parse&& parse) {
    Free();
    auto t = CheckFixedTable(file, recordSize, name, emptyFormat);
    if (!t) return false;
    records_.reserve(static_cast<size_t>(t->count));
    for (int32_t i = 0; i < t->count; ++i) records_.push_back(parse(i, t->Record(i, recordSize)));
    count_ = t->count;
    return true;
  }
  // Load: releases the table, reads the file (logging missingFormat when it
  // is missing) and hands it to loadFrom.
  template <class Self>
  static bool LoadNamed(Self& self, const char* name, const char* missingFormat) {
    self.Free();
    auto file = LoadTableFile(name, missingFormat);
    return file && self.LoadFrom(*file);
  }

  int32_t count_ = 0;
  std::vector<Record> records_;
};
