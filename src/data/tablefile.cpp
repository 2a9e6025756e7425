/*
 * Reads section 0 of a table file and decides whether its records can be used. ReadTableSection
 * only reports what it found, leaving callers to choose their checks and log lines;
 * CheckFixedTable applies one strict set of them.
 */
#include "data/tablefile.h"

#include "engine/datafile.h"
#include "engine/log.h"

TableSection ReadTableSection(ByteSpan file) {
  TableSection t;
  auto sec = GetSection(file, 0);
  if (!sec) return t;
  t.hasSection = true;
  t.count = sec->count;
  auto data = GetSectionData(file, 0);
  // The count is already stored here, so a caller can still tell an empty table from one lacking
  // its data.
  if (!data) return t;
  t.hasData = true;
  t.data = *data;
  return t;
}

std::optional<Bytes> LoadTableFile(const char* name, const char* missingFormat) {
  auto file = LoadDataFile(kTableFolder, name);
  if (!file) AddLogLinef(-1, missingFormat, kTableFolder);
  return file;
}

std::optional<TableSection> CheckFixedTable(ByteSpan file, size_t recordSize, const char* name,
                                            const char* emptyFormat) {
  const TableSection t = ReadTableSection(file);
  if (!t.hasSection || !t.hasData) {
    AddLogLinef(-1, "不正確的資料結構:%s\\%s", kTableFolder, name);
    return std::nullopt;
  }
  if (t.count < 1) {
    AddLogLinef(-1, emptyFormat, kTableFolder);
    return std::nullopt;
  }
  // Records that would run past the end of the file make the table unusable.
  if (!t.Fits(recordSize)) {
    AddLogLinef(-1, "不正確的資料結構:%s\\%s", kTableFolder, name);
    return std::nullopt;
  }
  return t;
}
