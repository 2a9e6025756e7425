// The sample game puts every command of its script languages in play: each
// town opcode, each battle event command with each of its sub-operations,
// each computer mode and each combat code appears at least once in the data
// set the tools build. The test reads the built files themselves (town
// scripts, event files, map units, combat descriptions and the frames of the
// combat banks) and names whatever none of them uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "combat/command_table.h"
#include "engine/ani.h"
#include "engine/datafile.h"
#include "fixtures/archive_builder.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using Member = std::pair<std::string, Bytes>;

uint32_t U32(const Bytes& b, size_t at) {
  if (at + 4 > b.size()) return 0xFFFFFFFFu;
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every member of a folder of the game: its archive "<folder>.dat" (entry
// count at 12, 39-byte entries from 49: size at 2, name at 10, offset at 35),
// or, without one, the loose files of the sub-folder. Names upper-cased.
std::vector<Member> FolderMembers(const std::string& folder) {
  const std::string game = QIR_GAME_DIR;
  std::vector<Member> members;
  const std::string archive = game + "/" + folder + ".dat";
  if (std::filesystem::exists(archive)) {
    const fx::Bytes file = fx::ReadFile(archive);
    const Bytes data(file.begin(), file.end());
    const uint32_t count = U32(data, 12);
    for (uint32_t k = 0; k < count && count < 100000; ++k) {
      const size_t e = 49 + 39 * static_cast<size_t>(k);
      if (e + 39 > data.size()) break;
      const uint32_t size = U32(data, e + 2), offset = U32(data, e + 35);
      std::string name(reinterpret_cast<const char*>(&data[e + 10]), 25);
      name.resize(std::strlen(name.c_str()));
      if (offset > data.size() || size > data.size() - offset) continue;
      members.emplace_back(Upper(name), Bytes(data.begin() + offset, data.begin() + offset + size));
    }
    return members;
  }
  if (!std::filesystem::is_directory(game + "/" + folder)) return members;
  for (const auto& e : std::filesystem::directory_iterator(game + "/" + folder)) {
    const fx::Bytes file = fx::ReadFile(e.path().string());
    members.emplace_back(Upper(e.path().filename().string()), Bytes(file.begin(), file.end()));
  }
  return members;
}

// Every record (line) of every section of a sectioned container.
std::vector<Bytes> Records(const Bytes& file) {
  std::vector<Bytes> lines;
  const ByteSpan span(file.data(), file.size());
  for (int32_t s = 0; s < GetSectionCount(span); ++s) {
    const auto section = GetSection(span, s);
    if (!section) continue;
    for (int32_t j = 0; j < section->count; ++j) {
      const auto record = GetSectionRecord(span, s, j);
      if (record) lines.emplace_back(record->begin(), record->end());
    }
  }
  return lines;
}

// What the set misses of the wanted keys, one per line.
template <typename Key>
std::string Missing(const std::set<Key>& wanted, const std::set<Key>& used, const std::string& what) {
  std::ostringstream out;
  for (const Key& k : wanted)
    if (!used.count(k)) out << what << " " << k << " is used nowhere\n";
  return out.str();
}

std::set<int> Range(int from, int to) {
  std::set<int> r;
  for (int k = from; k <= to; ++k) r.insert(k);
  return r;
}

class SampleCommandCoverage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(std::string(QIR_GAME_DIR) + "/City.dat"))
        << "the sample game is built with the tools";
  }
};

TEST_F(SampleCommandCoverage, EveryTownOpcode) {
  std::set<int> used;
  int towns = 0;
  for (const auto& [name, data] : FolderMembers("City")) {
    if (name.rfind("CITY", 0) != 0 || !EndsWith(name, ".DAT")) continue;
    ++towns;
    for (const Bytes& line : Records(data)) used.insert(static_cast<int>(U32(line, 0)));
  }
  EXPECT_GE(towns, 3);
  EXPECT_EQ(Missing(Range(0, 38), used, "town opcode"), "");
}

TEST_F(SampleCommandCoverage, EveryEventCommandAndSubOperation) {
  // (command, sub-operation): -1 stands for the command itself. The system
  // command's sub-operations are those that do something (1, 4, 6, 9 and 10
  // are empty).
  std::set<std::pair<int, int>> used;
  int files = 0;
  for (const auto& [name, data] : FolderMembers("Scene")) {
    if (name.rfind("EVE", 0) != 0 || !EndsWith(name, ".DAT")) continue;
    ++files;
    for (const Bytes& line : Records(data)) {
      const int id = static_cast<int>(U32(line, 0));
      used.insert({id, -1});
      if ((id == 0 || id == 7 || id == 10 || id == 13 || id == 14) && line.size() > 4) used.insert({id, line[4]});
    }
  }
  EXPECT_GE(files, 2);
  std::ostringstream missing;
  const char* const names[17] = {"system", "message", "flag", "", "play sprite", "load sprite bank",
                                 "free sprite bank", "sprite control", "walk by directions", "move through points",
                                 "unit", "set unit parameter", "reinforcement", "cursor", "screen", "jump",
                                 "variable"};
  for (int id = 0; id <= 16; ++id)
    if (id != 3 && !used.count({id, -1})) missing << "event command " << id << " (" << names[id] << ") is used nowhere\n";
  const std::map<int, std::set<int>> subs = {
      {0, {0, 2, 3, 5, 7, 8, 11}}, {7, Range(0, 4)}, {10, Range(0, 16)}, {13, Range(0, 5)}, {14, Range(0, 11)}};
  for (const auto& [id, wanted] : subs)
    for (int sub : wanted)
      if (!used.count({id, sub}))
        missing << "event command " << id << " (" << names[id] << ") sub-operation " << sub << " is used nowhere\n";
  EXPECT_EQ(missing.str(), "");
}

TEST_F(SampleCommandCoverage, EveryComputerMode) {
  // The modes that plan something (1-6): in the units of the maps
  // (57-byte records one after another in section 1, the mode at 52) or given by an event's
  // unit command (sub-operation 15, the mode in A at 9).
  std::set<int> used;
  for (const auto& [name, data] : FolderMembers("Scene")) {
    if (name.rfind("MAP", 0) == 0 && EndsWith(name, ".DAT")) {
      const ByteSpan span(data.data(), data.size());
      const auto section = GetSection(span, 1);
      const auto units = GetSectionData(span, 1);
      if (!section || !units) continue;
      for (int32_t j = 0; j < section->count; ++j) {
        const size_t at = 57 * static_cast<size_t>(j) + 52;
        if (at < units->size()) used.insert((*units)[at]);
      }
    } else if (name.rfind("EVE", 0) == 0 && EndsWith(name, ".DAT")) {
      for (const Bytes& line : Records(data))
        if (U32(line, 0) == 10 && line.size() > 12 && line[4] == 15) used.insert(static_cast<int>(U32(line, 9)));
    }
  }
  EXPECT_EQ(Missing(Range(1, 6), used, "computer mode"), "");
}

TEST_F(SampleCommandCoverage, EveryCombatCode) {
  std::set<int> used;
  // The macros of the descriptions: command words after "Macro資料:".
  int descriptions = 0;
  for (const auto& [name, data] : FolderMembers("ComTxt")) {
    if (!EndsWith(name, ".CAI")) continue;
    ++descriptions;
    std::istringstream in(std::string(data.begin(), data.end()));
    std::string word;
    bool macros = false;
    while (in >> word) {
      if (word == "Macro資料:") macros = true;
      if (!macros) continue;
      const int32_t code = FindCommand(word);
      if (code >= 0) used.insert(code);
    }
  }
  EXPECT_GT(descriptions, 0);
  // The codes in the frames of the combat banks: value 0 ends a frame's
  // list, a negative value calls a macro, a code is followed by its
  // parameters.
  for (const auto& [name, data] : FolderMembers("ComAni")) {
    if (!EndsWith(name, ".SF2") || name == "COMANI.SF2") continue;
    clAni bank;
    if (!bank.Attach(std::make_shared<const Bytes>(data), false)) continue;
    for (int32_t f = 0; f < bank.GetFrameCount(); ++f) {
      for (int32_t k = 0; k < 12; ++k) {
        const int32_t v = bank.GetFrameValue(f, k);
        if (v == 0 || v >= 110) break;
        if (v < 0) continue;
        used.insert(v);
        k += GetCommandParamCount(v);
      }
    }
  }
  std::set<int> named;
  for (int code = 0; code < 110; ++code) {
    const CommandInfo* info = GetCommandInfo(code);
    if (info != nullptr && info->name[0] != '\0') named.insert(code);
  }
  EXPECT_EQ(named.size(), 55u);
  EXPECT_EQ(Missing(named, used, "combat code"), "");
}

}  // namespace
