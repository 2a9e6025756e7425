// The sample game's ending names only people of the game: every name in the
// lines of "Fin.txt" belongs to someone who joins the party (a town's join
// line or a map unit an event makes join), and each protagonist's ending, the
// lines its timeline shows, names the protagonist who led and never the
// other. The test reads the built game's files byte by byte (the folder
// archives, "Name.txt", the town scripts, maps and event files), without the
// game's own readers.
//
// A name is told from other words by its characters: a run of two or more
// of the characters used to write foreign names (艾, 倫, 莉, 莎, 雷, 恩 ...)
// is taken for a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using FinBytes = std::vector<uint8_t>;

int32_t FinLe(const FinBytes& b, size_t at, int width) {
  if (at + static_cast<size_t>(width) > b.size()) return -99999;
  uint32_t v = 0;
  for (int k = width - 1; k >= 0; --k) v = (v << 8) | b[at + static_cast<size_t>(k)];
  if (width == 2) return static_cast<int16_t>(v);
  if (width == 1) return static_cast<int8_t>(v);
  return static_cast<int32_t>(v);
}

// The members of the game's folder archive "<folder>.dat": entry count at
// 12, 39-byte entries from 49 (size at 2, name at 10, offset at 35); names
// upper-cased.
std::map<std::string, FinBytes> FinFolder(const std::string& folder) {
  std::map<std::string, FinBytes> out;
  const fx::Bytes file = fx::ReadFile(std::string(QIR_GAME_DIR) + "/" + folder + ".dat");
  const FinBytes data(file.begin(), file.end());
  const int32_t count = FinLe(data, 12, 4);
  for (int32_t k = 0; k < count && k < 100000; ++k) {
    const size_t e = 49 + 39 * static_cast<size_t>(k);
    if (e + 39 > data.size()) break;
    const uint32_t size = static_cast<uint32_t>(FinLe(data, e + 2, 4));
    const uint32_t offset = static_cast<uint32_t>(FinLe(data, e + 35, 4));
    std::string name(reinterpret_cast<const char*>(&data[e + 10]), 25);
    name.resize(std::strlen(name.c_str()));
    if (offset > data.size() || size > data.size() - offset) continue;
    out[fx::Upper(name)] = FinBytes(data.begin() + offset, data.begin() + offset + size);
  }
  return out;
}

// Whitespace-separated tokens of a text file.
std::vector<std::string> FinTokens(const FinBytes& text) {
  std::vector<std::string> out;
  std::string token;
  for (uint8_t c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!token.empty()) out.push_back(token);
      token.clear();
    } else {
      token.push_back(static_cast<char>(c));
    }
  }
  if (!token.empty()) out.push_back(token);
  return out;
}

// A sectioned container: i32 section count at 0, 16-byte section records
// from 8 (u32 data offset, i32 record count).
struct FinSection {
  size_t offset = 0;
  int32_t count = 0;
};
std::vector<FinSection> FinSections(const FinBytes& file) {
  std::vector<FinSection> out;
  const int32_t n = FinLe(file, 0, 4);
  for (int32_t s = 0; s < n && s < 1000; ++s) {
    const size_t rec = 8 + 16 * static_cast<size_t>(s);
    if (rec + 16 > file.size()) break;
    out.push_back({static_cast<uint32_t>(FinLe(file, rec, 4)), FinLe(file, rec + 4, 4)});
  }
  return out;
}
// The number of records of a fixed section.
size_t FinCount(const FinBytes& file, size_t section) {
  const std::vector<FinSection> sections = FinSections(file);
  return section < sections.size() && sections[section].count > 0 ? static_cast<size_t>(sections[section].count) : 0;
}
// Record j of a fixed section of `size`-byte records (empty when outside).
FinBytes FinRecord(const FinBytes& file, size_t section, size_t size, size_t j) {
  const std::vector<FinSection> sections = FinSections(file);
  if (section >= sections.size() || j >= static_cast<size_t>(std::max(sections[section].count, 0))) return {};
  const size_t at = sections[section].offset + size * j;
  if (at + size > file.size()) return {};
  return FinBytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size));
}
// Every line of a variable container (town scripts, event files): each
// section's data opens with one u32 per record, the record's offset in the
// file; a line runs to the end of the file (its operands are read at their
// offsets).
std::vector<FinBytes> FinLines(const FinBytes& file) {
  std::vector<FinBytes> out;
  for (const FinSection& s : FinSections(file)) {
    for (int32_t j = 0; j < s.count; ++j) {
      const int32_t at = FinLe(file, s.offset + 4 * static_cast<size_t>(j), 4);
      if (at < 0 || static_cast<size_t>(at) >= file.size()) continue;
      out.emplace_back(file.begin() + at, file.end());
    }
  }
  return out;
}

// Characters that write foreign names (Big5 literals, two bytes each).
const std::set<std::string>& NameCharacters() {
  static const std::set<std::string> chars = [] {
    const std::string all =
        "艾倫莉莎卡爾希格雷米亞恩范斯德溫娜瑞羅伊麗絲琳凱薇妮蒂芬菲蘭瑪諾歐奧貝塔湯姆傑喬森約翰漢亨"
        "哈赫雅茲柯科庫朵露摩佩賽托沃韋薩蕾黛琪珊芙萊迪";
    std::set<std::string> out;
    for (size_t k = 0; k + 1 < all.size(); k += 2) out.insert(all.substr(k, 2));
    return out;
  }();
  return chars;
}

// The names in a line: each run of two or more name characters.
std::vector<std::string> NamesIn(const std::string& line) {
  std::vector<std::string> names;
  std::string run;
  int runLength = 0;
  const auto close = [&] {
    if (runLength >= 2) names.push_back(run);
    run.clear();
    runLength = 0;
  };
  for (size_t k = 0; k < line.size();) {
    const uint8_t c = static_cast<uint8_t>(line[k]);
    if (c >= 0x81 && k + 1 < line.size()) {
      const std::string ch = line.substr(k, 2);
      if (NameCharacters().count(ch) != 0) {
        run += ch;
        ++runLength;
      } else {
        close();
      }
      k += 2;
    } else {
      close();
      ++k;
    }
  }
  close();
  return names;
}

// The lines the ending's timeline shows, with the flags "男女旗標" and "皇帝"
// and the town it starts in: lines 37-40, then 30-33 (34-36 for the
// emperor), 22 and 41, 23-25, 26-29, 18-21 (14-17 with "男女旗標"), 0-3
// (0 and 4-6 in town 33), 7-10 (7 and 11-13 in town 33), and the credits:
// 42-45 (42 and 46-48 in town 33), 49-52 (49 and 53-55 for the emperor),
// 56-59 (56 and 60-62 in town 33).
std::vector<int> EndingLines(bool gender, bool emperor, bool town33) {
  std::vector<int> out = {37, 38, 39, 40, 30};
  for (int k : emperor ? std::vector<int>{34, 35, 36} : std::vector<int>{31, 32, 33}) out.push_back(k);
  for (int k : {22, 41, 23, 24, 25, 26, 27, 28, 29}) out.push_back(k);
  for (int k = 0; k < 4; ++k) out.push_back((gender ? 14 : 18) + k);
  out.push_back(0);
  for (int k = 1; k < 4; ++k) out.push_back(town33 ? k + 3 : k);
  out.push_back(7);
  for (int k = 8; k < 11; ++k) out.push_back(town33 ? k + 3 : k);
  out.push_back(42);
  for (int k = 43; k < 46; ++k) out.push_back(town33 ? k + 3 : k);
  out.push_back(49);
  for (int k = 50; k < 53; ++k) out.push_back(emperor ? k + 3 : k);
  out.push_back(56);
  for (int k = 57; k < 60; ++k) out.push_back(town33 ? k + 3 : k);
  return out;
}

TEST(SampleEnding, NamesOnlyThePartysPeople) {
  ASSERT_TRUE(std::filesystem::exists(std::string(QIR_GAME_DIR) + "/City.dat")) << "the sample game is built with the tools";
  std::map<std::string, FinBytes> data = FinFolder("Data");
  const std::vector<std::string> persons = FinTokens(data["NAME.TXT"]);
  const std::vector<std::string> lines = FinTokens(data["FIN.TXT"]);
  ASSERT_GE(lines.size(), 63u) << "the timeline reads lines 0-62";
  const auto personName = [&](int32_t base) {
    return base >= 0 && base < static_cast<int32_t>(persons.size()) ? persons[static_cast<size_t>(base)]
                                                                   : "base " + std::to_string(base);
  };

  // Who joins the party: the towns' join lines (base record at 4), the first
  // join of towns 7 and 20 being their protagonist, and the map units that
  // an event makes join (command 10, sub-operation 14, first unit at 5, last
  // at 7; a map's units are 57-byte records of section 1 with the base at 0,
  // numbered after its 8-byte party slots of section 2).
  std::set<std::string> party;
  std::map<int, std::string> protagonist;  // town -> name
  for (const auto& [name, file] : FinFolder("City")) {
    if (name.size() != 10 || name.rfind("CITY", 0) != 0 || name.substr(6) != ".DAT") continue;
    const int town = std::stoi(name.substr(4, 2));
    for (const FinBytes& line : FinLines(file)) {
      if (FinLe(line, 0, 4) != 23) continue;
      const std::string who = personName(FinLe(line, 4, 2));
      party.insert(who);
      if (protagonist.count(town) == 0) protagonist[town] = who;
    }
  }
  std::map<std::string, FinBytes> scene = FinFolder("Scene");
  for (const auto& [name, eve] : scene) {
    if (name.size() != 9 || name.rfind("EVE", 0) != 0 || name.substr(5) != ".DAT") continue;
    const FinBytes& map = scene["MAP" + name.substr(3)];
    const size_t slots = FinCount(map, 2), units = FinCount(map, 1);
    for (const FinBytes& line : FinLines(eve)) {
      if (FinLe(line, 0, 4) != 10 || line.size() < 9 || line[4] != 14) continue;
      const int32_t first = FinLe(line, 5, 2), last = FinLe(line, 7, 2);
      const int32_t to = last == -1 ? first : last < -1 ? static_cast<int32_t>(slots + units) - 1 : last;
      for (int32_t u = std::max(first, static_cast<int32_t>(slots)); u <= to; ++u) {
        const FinBytes unit = FinRecord(map, 1, 57, static_cast<size_t>(u) - slots);
        ASSERT_FALSE(unit.empty()) << name << " unit " << u;
        party.insert(personName(FinLe(unit, 0, 2)));
      }
    }
  }
  ASSERT_EQ(protagonist.count(7), 1u);
  ASSERT_EQ(protagonist.count(20), 1u);
  const std::string first = protagonist[7], second = protagonist[20];
  EXPECT_EQ(party, (std::set<std::string>{"卡爾", "艾希莉", "格雷", "米亞"}));

  // Every name in every line is one of the party's.
  std::ostringstream faults;
  for (size_t k = 0; k < lines.size(); ++k)
    for (const std::string& n : NamesIn(lines[k]))
      if (party.count(n) == 0) faults << "line " << k << " names " << n << ": " << lines[k] << "\n";
  EXPECT_EQ(faults.str(), "");

  // Each protagonist's ending: the first protagonist's game ends with
  // "男女旗標" clear, the second's with it set; whatever the other flag and
  // the town, it names the one who led and never the other.
  for (bool gender : {false, true}) {
    for (bool emperor : {false, true}) {
      for (bool town33 : {false, true}) {
        SCOPED_TRACE(testing::Message() << "男女旗標 " << gender << ", 皇帝 " << emperor << ", town 33 " << town33);
        const std::string& led = gender ? second : first;
        const std::string& other = gender ? first : second;
        int ledNamed = 0;
        for (int k : EndingLines(gender, emperor, town33)) {
          for (const std::string& n : NamesIn(lines[static_cast<size_t>(k)])) {
            ledNamed += n == led;
            EXPECT_NE(n, other) << "line " << k << ": " << lines[static_cast<size_t>(k)];
          }
        }
        EXPECT_GE(ledNamed, 1) << led << " is not named";
      }
    }
  }
}

// The reading of names itself: the names the sample's lines once had are
// names, the words round them are not.
TEST(SampleEnding, NamesAreToldFromWords) {
  EXPECT_EQ(NamesIn("艾倫回到了故鄉的村莊。"), std::vector<std::string>{"艾倫"});
  EXPECT_EQ(NamesIn("莉莎踏上了新的旅程。"), std::vector<std::string>{"莉莎"});
  EXPECT_EQ(NamesIn("雷恩與艾希莉"), (std::vector<std::string>{"雷恩", "艾希莉"}));
  EXPECT_EQ(NamesIn("哥布林的族人退到了山後。"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn("燒毀的森林慢慢恢復了生機。"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn("Sample_Canvas"), std::vector<std::string>{});
}

}  // namespace
