// Section 0 of a fixed-table container: fixed-length records back to back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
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
