// Data files: folder archives ("<folder>.dat") or loose files in the folder,
// and the sectioned container shared by tables, town scripts and map files.
#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/types.h"

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The whole file or archive member; nullopt when missing, unreadable or short.
std::optional<Bytes> LoadDataFile(std::string_view folder, std::string_view name);
// An open stream over the file or member (members come through an anonymous
// temporary stream); null when missing.
FilePtr OpenDataFile(std::string_view folder, std::string_view name, const char* mode);
// The root of both archive and loose-file paths (the folder is not used).
std::string GetDataDir(std::string_view folder);

// A name taken from data may not leave its folder.
bool IsSafeDataName(std::string_view name);
// Opens a file below the base directory, matching each path component
// case-insensitively. Components are joined with '/'.
FilePtr OpenFileNoCase(const std::string& dir, std::string_view relative, const char* mode);
// The real path of a file below dir, matched case-insensitively; empty when missing.
std::string FindFileNoCase(const std::string& dir, std::string_view relative);

// Sectioned container. Every offset and count is checked against the size.
struct SectionRecord {
  uint32_t dataOffset = 0;
  int32_t count = 0;
};
int32_t GetSectionCount(ByteSpan file);  // -1 when the header does not fit
std::optional<SectionRecord> GetSection(ByteSpan file, int32_t s);
// The bytes from the section's data offset to the end of the file; empty
// optional when there is no such section, the offset is 0 or outside the file.
std::optional<ByteSpan> GetSectionData(ByteSpan file, int32_t s);
// The bytes from record j's offset (entry j of the section's offset table) to
// the end of the file; empty optional when out of range.
std::optional<ByteSpan> GetSectionRecord(ByteSpan file, int32_t s, int32_t j);
// File offset of a section's data / record, for readers that need positions.
std::optional<size_t> GetSectionDataOffset(ByteSpan file, int32_t s);
std::optional<size_t> GetSectionRecordOffset(ByteSpan file, int32_t s, int32_t j);
