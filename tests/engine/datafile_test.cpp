// Data files: folder archives, loose files and the sectioned container.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/datafile.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/container_builder.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

fx::Bytes Text(const std::string& s) { return fx::Bytes(s.begin(), s.end()); }

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = qt::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    saved = gBaseDir;
    gBaseDir = dir;
  }
  void TearDown() override {
    gBaseDir = saved;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Archive(const std::string& file, const std::vector<fx::ArchiveMember>& members,
               const fx::ArchiveOptions& options = {}) {
    ASSERT_TRUE(fx::WriteFile(dir + "/" + file, fx::BuildArchive(members, options)));
  }
  void Loose(const std::string& relative, const std::string& text) {
    fs::create_directories(fs::path(dir + "/" + relative).parent_path());
    ASSERT_TRUE(fx::WriteFile(dir + "/" + relative, Text(text)));
  }
  // A marker of its own for missing files lets a test tell them from empty ones, which give an
  // empty string.
  static std::string Str(const std::optional<Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<null>"; }
  static std::string ReadAll(const FilePtr& f) {
    std::string out;
    // An int, because as a char the byte 0xFF could be taken for EOF and end the reading early.
    int c;
    while ((c = std::fgetc(f.get())) != EOF) out.push_back(static_cast<char>(c));
    return out;
  }
  std::string dir, saved;
};

TEST_F(DataFiles, ArchiveMembersByName) {
  Archive("Data.dat", {{"ITEM.DAT", Text("items")}, {"SKILL.DAT", Text("skills")}, {"EMPTY.DAT", {}}});
  struct Case {
    const char* name;
    const char* expect;
  };
  const Case cases[] = {
      {"ITEM.DAT", "items"}, {"Item.dat", "items"}, {"skill.dat", "skills"},
      {"EMPTY.DAT", ""},     {"ITEM", "<null>"},    {"ITEM.DAT ", "<null>"},
  };
  // Names match as a whole with case ignored: a missing extension or a trailing space makes a
  // different name. EMPTY.DAT is found with no bytes, which is not the same as missing.
  for (const Case& c : cases) EXPECT_EQ(Str(LoadDataFile("Data", c.name)), c.expect) << c.name;
}

TEST_F(DataFiles, MemberMissingFromAnExistingArchiveIsNotLookedForLoose) {
  // Data.dat exists, so it alone answers for the folder Data, even though a loose file with the
  // wanted name is there.
  Archive("Data.dat", {{"ITEM.DAT", Text("items")}});
  Loose("Data/Other.dat", "loose");
  EXPECT_FALSE(LoadDataFile("Data", "Other.dat"));
  EXPECT_FALSE(OpenDataFile("Data", "Other.dat", "rb"));
}

TEST_F(DataFiles, LooseFilesWithoutAnArchiveMatchCaseByComponent) {
  Loose("DATA/iTem.DAT", "loose items");
  Loose("city/Town.txt", "line 1\nline 2\n");
  // Folder and file name are both matched without regard to case, so DATA/iTem.DAT is found for
  // Data and Item.dat on a case-sensitive file system too.
  EXPECT_EQ(Str(LoadDataFile("Data", "Item.dat")), "loose items");
  EXPECT_EQ(Str(LoadDataFile("City", "TOWN.TXT")), "line 1\nline 2\n");
  EXPECT_FALSE(LoadDataFile("Data", "Missing.dat"));
  EXPECT_FALSE(LoadDataFile("Scene", "Item.dat"));
  FilePtr f = OpenDataFile("City", "town.txt", "rt");
  ASSERT_TRUE(f);
  EXPECT_EQ(ReadAll(f), "line 1\nline 2\n");
}

TEST_F(DataFiles, ArchiveFileNameMatchesAnyCase) {
  Archive("data.DAT", {{"ITEM.DAT", Text("items")}});
  EXPECT_EQ(Str(LoadDataFile("Data", "item.dat")), "items");
}

TEST_F(DataFiles, DuplicateNamesFirstInDirectoryOrderWins) {
  Archive("Data.dat", {{"A.DAT", Text("first")}, {"B.DAT", Text("b")}, {"A.DAT", Text("second")}});
  EXPECT_EQ(Str(LoadDataFile("Data", "a.dat")), "first");
  FilePtr f = OpenDataFile("Data", "A.DAT", "rt");
  ASSERT_TRUE(f);
  EXPECT_EQ(ReadAll(f), "first");
}

TEST_F(DataFiles, MalformedArchivesYieldNull) {
  const std::vector<fx::ArchiveMember> members = {{"A.DAT", Text("aaaa")}, {"B.DAT", Text("bbbb")}};
  // The two directory entries take 39 bytes each and the data 2 * 4, for 135 bytes in all. A cut
  // at 127 keeps both entries but no data; a count of five would need 5 * 39 = 195 bytes of
  // entries, so nothing is found.
  const size_t whole = fx::BuildArchive(members).size();  // 10 + 39 + 78 + 8
  struct Case {
    const char* what;
    fx::ArchiveOptions options;
    const char* a;
    const char* b;
  };
  auto opt = [](auto f) {
    fx::ArchiveOptions o;
    f(o);
    return o;
  };
  const Case cases[] = {
      {"whole", {}, "aaaa", "bbbb"},
      {"count says five, directory ends early",
       opt([](fx::ArchiveOptions& o) { o.countOverride = 5; o.truncateAt = 10 + 39 + 78; }), "<null>", "<null>"},
      {"count far past the file", opt([](fx::ArchiveOptions& o) { o.countOverride = 0x7FFFFFFF; }),
       "<null>", "<null>"},
      {"file cut inside the header", opt([](fx::ArchiveOptions& o) { o.truncateAt = 30; }), "<null>", "<null>"},
      {"count smaller than the entries", opt([](fx::ArchiveOptions& o) { o.countOverride = 1; }), "aaaa", "<null>"},
      {"count zero", opt([](fx::ArchiveOptions& o) { o.countOverride = 0; }), "<null>", "<null>"},
      {"member past the end", opt([](fx::ArchiveOptions& o) { o.memberPastEnd = 0; }), "<null>", "bbbb"},
      {"member longer than the file", opt([](fx::ArchiveOptions& o) { o.memberTooLong = 1; }), "aaaa", "<null>"},
      {"last member cut short", opt([&](fx::ArchiveOptions& o) { o.truncateAt = static_cast<uint32_t>(whole - 1); }),
       "aaaa", "<null>"},
  };
  // The same file is rewritten for each case, so a lookup must not answer from an earlier
  // directory. A damaged member is lost on its own: at 134 bytes B.DAT lacks its last byte and is
  // refused whole, while A.DAT still loads.
  for (const Case& c : cases) {
    Archive("Data.dat", members, c.options);
    EXPECT_EQ(Str(LoadDataFile("Data", "A.DAT")), c.a) << c.what;
    EXPECT_EQ(Str(LoadDataFile("Data", "B.DAT")), c.b) << c.what;
    EXPECT_EQ(OpenDataFile("Data", "B.DAT", "rb") != nullptr, std::string(c.b) != "<null>") << c.what;
  }
}

TEST_F(DataFiles, NamesCompareAtMostTwentyFiveBytes) {
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 bytes, no terminator in the field
  ASSERT_EQ(full.size(), 25u);
  Archive("Data.dat", {{full, Text("full"), false}, {"NEXT.DAT", Text("next")}});
  EXPECT_EQ(Str(LoadDataFile("Data", full)), "full");
  EXPECT_EQ(Str(LoadDataFile("Data", "abcdefghijklmnopqrstuvwxy")), "full");
  // The name field ends at 25 bytes, yet a longer request is not cut to fit: 26 characters fail,
  // and so does a prefix of 24.
  EXPECT_FALSE(LoadDataFile("Data", full + "Z"));
  EXPECT_FALSE(LoadDataFile("Data", full.substr(0, 24)));
  EXPECT_EQ(Str(LoadDataFile("Data", "NEXT.DAT")), "next");
}

TEST_F(DataFiles, OnlyAsciiLettersAreUpperCased) {
  // Stored names are upper case; bytes above 127 (Big5 lead bytes, Latin
  // letters of other code pages) are compared as they are.
  Archive("Data.dat", {{"\xE9T\xA4\x40.DAT", Text("kept")}, {"\xC9X.DAT", Text("upper")}});
  // Here t becomes T while 0xE9 stays as it is; it is not folded to 0xC9, so the next lookup finds
  // nothing.
  EXPECT_EQ(Str(LoadDataFile("Data", "\xE9t\xA4\x40.dat")), "kept");
  EXPECT_FALSE(LoadDataFile("Data", "\xE9x.dat"));
  EXPECT_EQ(Str(LoadDataFile("Data", "\xC9x.dat")), "upper");
}

TEST_F(DataFiles, NamesThatLeaveTheFolderAreRefused) {
  Loose("Data/Item.dat", "items");
  Loose("Secret.dat", "secret");
  Loose("Data/sub/Deep.dat", "deep");
  // Both kinds of slash, the parent folder and the empty name are turned down for loading and
  // opening alike, although Secret.dat and Deep.dat exist. A subfolder of the data folder is out
  // of reach as well.
  for (const char* name : {"../Secret.dat", "..\\Secret.dat", "sub/Deep.dat", "sub\\Deep.dat", "..", ""}) {
    EXPECT_FALSE(LoadDataFile("Data", name)) << name;
    EXPECT_FALSE(OpenDataFile("Data", name, "rb")) << name;
  }
  // The archive does hold members with these names, so they are refused for the name and not for
  // being absent.
  Archive("City.dat", {{"A/B", Text("slash")}, {"..", Text("dots")}});
  EXPECT_FALSE(LoadDataFile("City", "A/B"));
  EXPECT_FALSE(LoadDataFile("City", ".."));
  EXPECT_EQ(Str(LoadDataFile("Data", "Item.dat")), "items");
}

// A name cut short by a zero byte, or "." itself, would open the folder: a
// folder is not a file and yields nothing (no length, no bytes).
TEST_F(DataFiles, FoldersAreNotFiles) {
  Loose("ComAni/Hit.wav", "wave");
  Loose("ComAni/Sub/x", "x");
  // The explicit lengths keep the zero bytes in the names. To C file functions the second would
  // read as Hit.wav, an existing file, so a name must be judged at its full length.
  for (std::string name : {std::string("\0\0.wav", 6), std::string("Hit.wav\0x", 9), std::string("."), std::string("Sub")}) {
    EXPECT_FALSE(LoadDataFile("ComAni", name)) << name.size();
  }
  EXPECT_EQ(Str(LoadDataFile("ComAni", "Hit.wav")), "wave");
}

TEST_F(DataFiles, OpenDataFileGivesTheMemberBytesInAnyMode) {
  // 21 bytes: 12 up to the first line feed, 7 for the second line, then a zero and 0xFF. None may
  // be translated, dropped or taken as the end, even under rt.
  const std::string text("first line\r\nsecond\n\x00\xFF", 21);
  Archive("ComTxt.dat", {{"FIRE.CAI", fx::Bytes(text.begin(), text.end())}});
  for (const char* mode : {"rt", "rb"}) {
    FilePtr f = OpenDataFile("ComTxt", "fire.cai", mode);
    ASSERT_TRUE(f) << mode;
    EXPECT_EQ(ReadAll(f), text) << mode;
  }
  // Two streams at once are independent.
  Archive("ComTxt.dat", {{"A.CAI", Text("aaa")}, {"B.CAI", Text("bbb")}});
  FilePtr a = OpenDataFile("ComTxt", "A.CAI", "rt");
  FilePtr b = OpenDataFile("ComTxt", "B.CAI", "rt");
  ASSERT_TRUE(a && b);
  // b is read to its end before a is touched; a shared read position would spoil the result for a.
  EXPECT_EQ(ReadAll(b), "bbb");
  EXPECT_EQ(ReadAll(a), "aaa");
  EXPECT_FALSE(OpenDataFile("ComTxt", "C.CAI", "rt"));
}

TEST_F(DataFiles, DataDirIsTheBaseDirectory) {
  EXPECT_EQ(GetDataDir("Data"), dir);
  EXPECT_EQ(GetDataDir("anything"), dir);
}

// Sectioned container: 3 sections, a fixed one, a variable one, a fixed one.
fx::Bytes ThreeSections(const fx::ContainerOptions& options = {}, fx::ContainerSection middle = {}) {
  if (!middle.variable) middle = fx::ContainerSection::Variable({Text("rec0"), Text("rec1-long"), Text("r2")});
  return fx::BuildContainer({fx::ContainerSection::Fixed(Text("AAAABBBB"), 2), middle,
                             fx::ContainerSection::Fixed(Text("CC"), 1)},
                            options);
}

fx::ContainerOptions Cut(uint32_t size) {
  fx::ContainerOptions o;
  o.truncateAt = size;
  return o;
}
fx::ContainerOptions Count(int32_t sections) {
  fx::ContainerOptions o;
  o.sectionCount = sections;
  return o;
}

std::string Head(const std::optional<ByteSpan>& s, size_t n) {
  if (!s) return "<null>";
  return std::string(s->begin(), s->begin() + std::min(n, s->size()));
}

TEST(Container, SectionsOfAWellFormedFile) {
  const fx::Bytes file = ThreeSections();
  const ByteSpan f(file);
  EXPECT_EQ(GetSectionCount(f), 3);
  // Layout: header 8 + 3 * 16 = 56; section 0 data at 56, section 1 at 64.
  auto s0 = GetSection(f, 0);
  ASSERT_TRUE(s0);
  EXPECT_EQ(s0->dataOffset, 56u);
  EXPECT_EQ(s0->count, 2);
  auto s1 = GetSection(f, 1);
  ASSERT_TRUE(s1);
  EXPECT_EQ(s1->dataOffset, 64u);
  EXPECT_EQ(s1->count, 3);
  EXPECT_EQ(Head(GetSectionData(f, 0), 8), "AAAABBBB");
  EXPECT_EQ(Head(GetSectionData(f, 2), 2), "CC");
  EXPECT_EQ(Head(GetSectionRecord(f, 1, 0), 4), "rec0");
  EXPECT_EQ(Head(GetSectionRecord(f, 1, 1), 9), "rec1-long");
  EXPECT_EQ(Head(GetSectionRecord(f, 1, 2), 2), "r2");
  // Record offsets count from the start of the file. Section 1 opens with three 4-byte offsets, so
  // record 0 is at 64 + 12 = 76; its records take 4 + 9 + 2 bytes, which puts section 2 at 91.
  EXPECT_EQ(GetSectionRecordOffset(f, 1, 0), 64u + 12u);
  EXPECT_EQ(GetSectionDataOffset(f, 2), 64u + 12u + 4u + 9u + 2u);
}

TEST(Container, OutOfRangeQuestionsAreNull) {
  const fx::Bytes file = ThreeSections();
  const ByteSpan f(file);
  EXPECT_FALSE(GetSection(f, 3));
  EXPECT_FALSE(GetSection(f, -1));
  EXPECT_FALSE(GetSectionData(f, 3));
  EXPECT_FALSE(GetSectionRecord(f, 1, -1));
  EXPECT_FALSE(GetSectionRecord(f, 1, 3));
  EXPECT_FALSE(GetSectionRecord(f, 3, 0));
  EXPECT_FALSE(GetSection(ByteSpan(), 0));
  // -1 says that the header cannot be read, where 0 would look like a file without sections.
  EXPECT_EQ(GetSectionCount(ByteSpan()), -1);
  const fx::Bytes tiny = {3, 0, 0};
  EXPECT_EQ(GetSectionCount(ByteSpan(tiny)), -1);
  EXPECT_FALSE(GetSection(ByteSpan(tiny), 0));
}

TEST(Container, MalformedFiles) {
  // Two sections make the header 8 + 2 * 16 = 40 bytes. Section 0 has its 4 bytes at 40, section 1
  // its offset table at 44 and its records from 52, so the file ends at 60. With the table moved
  // to 58, the offset of record 1 would lie at 62, past the end.
  auto withOffset = [](int32_t section, uint32_t offset) {
    std::vector<fx::ContainerSection> s = {fx::ContainerSection::Fixed(Text("AAAA"), 1),
                                           fx::ContainerSection::Variable({Text("rec0"), Text("rec1")})};
    s[section].dataOffset = offset;
    return fx::BuildContainer(s);
  };
  // With one section the offset table is at 24, the records at 32 and the end at 40. An offset of
  // 0 counts as no record, just like 1000 beyond the end.
  auto recordAt = [](uint32_t offset) {
    auto v = fx::ContainerSection::Variable({Text("rec0"), Text("rec1")});
    v.recordOffsets = {{1, offset}};
    return fx::BuildContainer({v});
  };
  // The table still holds two offsets. Under a count of 50, record 40 is within the count, but its
  // entry would be at 24 + 40 * 4 = 184 in a file of 40 bytes.
  auto countOf = [](int32_t count) {
    auto v = fx::ContainerSection::Variable({Text("rec0"), Text("rec1")});
    v.countOverride = count;
    return fx::BuildContainer({v});
  };
  struct Case {
    const char* what;
    fx::Bytes file;
    int32_t section, record;
    // The three lookups go deeper one after the other: a section entry can be readable though its
    // data offset is bad, and data can start inside the file though the wanted record does not.
    bool section_, data, rec;  // GetSection, GetSectionData, GetSectionRecord found
  };
  const std::vector<Case> cases = {
      {"data offset 0", withOffset(0, 0), 0, 0, true, false, false},
      {"data offset past the file", withOffset(0, 5000), 0, 0, true, false, false},
      {"data offset at the file's end", withOffset(0, 60), 0, 0, true, false, false},
      {"variable section with data offset 0", withOffset(1, 0), 1, 0, true, false, false},
      {"record table past the file", withOffset(1, 58), 1, 1, true, true, false},
      {"record offset past the file", recordAt(1000), 0, 1, true, true, false},
      {"record offset 0", recordAt(0), 0, 1, true, true, false},
      {"record count larger than the table", countOf(50), 0, 40, true, true, false},
      {"negative record count", countOf(-2), 0, 0, true, true, false},
      {"section count past the table", ThreeSections(Count(9)), 8, 0, false, false, false},
      {"negative section count", ThreeSections(Count(-1)), 0, 0, false, false, false},
      {"file cut inside the section table", ThreeSections(Cut(40)), 2, 0, false, false, false},
      {"file cut inside the records", ThreeSections(Cut(78)), 1, 1, true, true, false},
  };
  // Cut at 78, the file keeps section 1's offset table at 64 to 75, but record 1 would start at
  // 80. Cut at 40, it has lost the entry of section 2, bytes 40 to 55.
  for (const Case& c : cases) {
    const ByteSpan f(c.file);
    EXPECT_EQ(GetSection(f, c.section).has_value(), c.section_) << c.what;
    EXPECT_EQ(GetSectionData(f, c.section).has_value(), c.data) << c.what;
    EXPECT_EQ(GetSectionRecord(f, c.section, c.record).has_value(), c.rec) << c.what;
  }
}

}  // namespace
