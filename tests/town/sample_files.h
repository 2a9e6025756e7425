// Reads the built sample game's files byte by byte at their offsets, without
// the game's own readers: the folder archives, sectioned containers (fixed
// records and script lines) and text files. The sample checks that look at
// what a player meets across the whole game (bags, the ending) share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace sample_files {

using Bytes = std::vector<uint8_t>;

// A little-endian value of 1, 2 or 4 bytes, signed; -99999 past the end.
inline int32_t Le(const Bytes& b, size_t at, int width) {
  if (at + static_cast<size_t>(width) > b.size()) return -99999;
  uint32_t v = 0;
  for (int k = width - 1; k >= 0; --k) v = (v << 8) | b[at + static_cast<size_t>(k)];
  if (width == 2) return static_cast<int16_t>(v);
  if (width == 1) return static_cast<int8_t>(v);
  return static_cast<int32_t>(v);
}

// The members of a folder archive "<folder>.dat" of the game: entry count at
// 12, 39-byte entries from 49 (size at 2, name at 10, offset at 35); names
// upper-cased.
inline std::map<std::string, Bytes> Folder(const std::string& folder) {
  std::map<std::string, Bytes> out;
  const fx::Bytes file = fx::ReadFile(std::string(QIR_GAME_DIR) + "/" + folder + ".dat");
  const Bytes data(file.begin(), file.end());
  const int32_t count = Le(data, 12, 4);
  for (int32_t k = 0; k < count && k < 100000; ++k) {
    const size_t e = 49 + 39 * static_cast<size_t>(k);
    if (e + 39 > data.size()) break;
    const uint32_t size = static_cast<uint32_t>(Le(data, e + 2, 4));
    const uint32_t offset = static_cast<uint32_t>(Le(data, e + 35, 4));
    std::string name(reinterpret_cast<const char*>(&data[e + 10]), 25);
    name.resize(std::strlen(name.c_str()));
    if (offset > data.size() || size > data.size() - offset) continue;
    out[fx::Upper(name)] = Bytes(data.begin() + offset, data.begin() + offset + size);
  }
  return out;
}

// A sectioned container: i32 section count at 0, 16-byte section records
// from 8 (u32 data offset, i32 record count).
struct Section {
  size_t offset = 0;
  int32_t count = 0;
};
inline std::vector<Section> Sections(const Bytes& file) {
  std::vector<Section> out;
  const int32_t n = Le(file, 0, 4);
  for (int32_t s = 0; s < n && s < 1000; ++s) {
    const size_t rec = 8 + 16 * static_cast<size_t>(s);
    if (rec + 16 > file.size()) break;
    out.push_back({static_cast<uint32_t>(Le(file, rec, 4)), Le(file, rec + 4, 4)});
  }
  return out;
}

// The records of a fixed section, `size` bytes each.
inline std::vector<Bytes> Fixed(const Bytes& file, size_t section, size_t size) {
  std::vector<Bytes> out;
  const std::vector<Section> sections = Sections(file);
  if (section >= sections.size()) return out;
  for (int32_t j = 0; j < sections[section].count; ++j) {
    const size_t at = sections[section].offset + size * static_cast<size_t>(j);
    if (at + size > file.size()) break;
    out.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  return out;
}

// Every line of every section of a variable container (town scripts, event
// files): each section's data opens with one u32 per record, the record's
// offset in the file; a line runs to the end of the file (its operands are
// read at their offsets).
inline std::vector<Bytes> Lines(const Bytes& file) {
  std::vector<Bytes> out;
  for (const Section& s : Sections(file)) {
    for (int32_t j = 0; j < s.count; ++j) {
      const int32_t at = Le(file, s.offset + 4 * static_cast<size_t>(j), 4);
      if (at < 0 || static_cast<size_t>(at) >= file.size()) continue;
      out.emplace_back(file.begin() + at, file.end());
    }
  }
  return out;
}

}  // namespace sample_files
