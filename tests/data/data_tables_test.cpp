// Loading the fixed tables: the checks in their order, each with its log
// line, result and the record count left behind; and the accessors of the
// base, class, terrain, property, music and name tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/chardata.h"
#include "data_test_support.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

using fx::Bytes;

// The ranges hold 1-2 for attack and 0-1 for use, so the record passes the loader as it stands. A
// case then changes a field or two, and the message it expects can come only from that change.
fx::ItemSpec GoodItem(const char* name) { return {.name = name, .attackMin = 1, .attackMax = 2, .useMin = 0, .useMax = 1}; }
fx::SkillSpec GoodSkill(const char* name) { return {.name = name, .minRange = 1, .maxRange = 2}; }

// The change goes to the second record, so the messages expected below speak of item number 1,
// counted from 0. That also shows that the loader checks records beyond the first. With attackMin
// set to 3 against the unchanged attackMax of 2, the message ends in Min(3)>Max(2); with 2 against
// 2 the table loads.
Bytes TwoItems(const std::function<void(fx::ItemSpec&)>& changeSecond) {
  fx::ItemSpec b = GoodItem("乙");
  changeSecond(b);
  return fx::TableFile({fx::ItemRecord(GoodItem("甲")), fx::ItemRecord(b)});
}
// Skills get the same treatment as items: record 0 stays good and record 1 carries the change. The
// good range is 1-2, so a case that sets minRange to 3 is refused and one that sets it to 2 is the
// accepted boundary.
Bytes TwoSkills(const std::function<void(fx::SkillSpec&)>& changeSecond) {
  fx::SkillSpec b = GoodSkill("乙");
  changeSecond(b);
  return fx::TableFile({fx::SkillRecord(GoodSkill("甲")), fx::SkillRecord(b)});
}
// Two records of size n, all zero but for their name.
Bytes TwoPlain(size_t n, const fx::TableOptions& o = {}) {
  // The name starts at byte 0 of a record, so one letter followed by zeros is a complete,
  // terminated name. The size n must match the table's record size, since the loader finds the
  // second record from it. These plain records suit the checks on section, count and offset, where
  // the fields inside do not matter.
  Bytes a(n, 0), b(n, 0);
  a[0] = 'a';
  b[0] = 'b';
  return fx::TableFile({a, b}, o);
}
// Replaces the count in the header while the records stay as they are. Count(3) over two records
// therefore announces data that the file does not hold, and Count(0) and Count(-1) test the lower
// limit.
fx::TableOptions Count(int32_t c) { return {.countOverride = true, .count = c}; }
// Replaces the position where the records are said to begin. For two items the file is 24 + 2 *
// 176 = 376 bytes long, so Offset(376) points at the first byte past the end and Offset(0) into
// the header.
fx::TableOptions Offset(uint32_t off) { return {.offsetOverride = true, .dataOffset = off}; }
fx::TableOptions NoSection() { return {.noSection = true}; }
// Shortens the finished file to the given size and leaves the header's count alone. Two items cut
// at 24 + 176 + 100 = 300 bytes keep record 0 whole and 100 bytes of record 1.
fx::TableOptions Cut(uint32_t size) { return {.truncateAt = size}; }

// The tables are globals of unrelated types, so a case cannot hold a pointer to a common base.
// Wrapping the two calls in functions lets a single loop drive all the tables.
struct Loader {
  std::function<bool(const Bytes&)> load;
  std::function<int32_t()> count;
};
// The name is compared exactly, capitals included, so the cases must write "MUSIC.dat" even though
// that table's own log line says "music.dat". A table added to the cases needs a branch here: the
// empty Loader at the end marks the test as failed, and calling its functions throws
// std::bad_function_call.
Loader For(const std::string& file) {
  if (file == "Item.dat") return {[](const Bytes& b) { return ItemData.LoadFrom(b); }, [] { return ItemData.GetCount(); }};
  if (file == "Skill.dat") return {[](const Bytes& b) { return SkillData.LoadFrom(b); }, [] { return SkillData.GetCount(); }};
  if (file == "BaseData.dat") return {[](const Bytes& b) { return gBaseData.LoadFrom(b); }, [] { return gBaseData.GetCount(); }};
  if (file == "Class.dat") return {[](const Bytes& b) { return gClassData.LoadFrom(b); }, [] { return gClassData.GetCount(); }};
  if (file == "MapEff.dat") return {[](const Bytes& b) { return gMapEffData.LoadFrom(b); }, [] { return gMapEffData.GetCount(); }};
  if (file == "Property.dat") return {[](const Bytes& b) { return gProperty.LoadFrom(b); }, [] { return gProperty.GetCount(); }};
  if (file == "BitMap.dat") return {[](const Bytes& b) { return gFlagMap.LoadFrom(b); }, [] { return gFlagMap.GetCount(); }};
  if (file == "MUSIC.dat") return {[](const Bytes& b) { return gMusicData.LoadFrom(b); }, [] { return gMusicData.GetCount(); }};
  ADD_FAILURE() << "no loader for " << file;
  return {};
}

// One load and what it must leave behind. The file name has two uses: it picks the Loader and it
// finds the good table that is loaded first.
struct LoadCase {
  const char* what;
  const char* file;
  Bytes data;
  const char* log;  // newest log line afterwards; "" = nothing logged
  bool result;
  // A refused file leaves 0 records, not the ones loaded before it. A count of 0 does not by
  // itself mean failure: an empty music file and a flag table with count 0 both load with the
  // result true.
  int32_t countAfter;
};

using LoadChecksTest = dt::TablesTest;

// The order of the checks is shown by cases that break two rules at once and expect the message of
// the earlier one. An item with attack area 5 and attackMin 9 reports the area; one with attackMin
// 9 and use area 9 reports the range 9 > 2. Swapping two checks in a loader would change these
// messages.
TEST_F(LoadChecksTest, EveryCheckInItsOrder) {
  // Record sizes in bytes of the tables built from plain records. Together with the 24 bytes
  // before the records they give the cut points: two classes end at 24 + 57 + 57 = 138, so the cut
  // at 24 + 57 + 56 = 137 takes just the last byte.
  const size_t kItem = 176, kSkill = 147, kBase = 103, kClass = 57, kEff = 11, kProp = 33, kFlag = 19;
  // Some inputs sit right on a limit. The item range 0x80 to 0x7F must be refused as 128 > 127;
  // read as signed bytes it would be -128 to 127 and pass. The plain class records have zero move
  // costs, so their good case still leaves a repair message, and the newest one names record 1.
  // Five music bytes make 5 / 2 = 2 records.
  const LoadCase cases[] = {
      // Items.
      {"good", "Item.dat", TwoItems([](auto&) {}), "", true, 2},
      {"no section", "Item.dat", TwoPlain(kItem, NoSection()), "錯誤的資料結構: Data\\Item.dat", false, 0},
      {"count 0", "Item.dat", TwoPlain(kItem, Count(0)), "無道具資料: Data\\Item.dat", false, 0},
      {"negative count", "Item.dat", TwoPlain(kItem, Count(-1)), "無道具資料: Data\\Item.dat", false, 0},
      {"count checked before the data offset", "Item.dat", TwoPlain(kItem, {.countOverride = true, .count = 0, .offsetOverride = true, .dataOffset = 0}),
       "無道具資料: Data\\Item.dat", false, 0},
      {"data offset 0", "Item.dat", TwoPlain(kItem, Offset(0)), "道具資料格式錯誤,找不到資料區: Data\\Item.dat", false, 0},
      {"data offset past the end", "Item.dat", TwoPlain(kItem, Offset(24 + 2 * 176)), "道具資料格式錯誤,找不到資料區: Data\\Item.dat", false, 0},
      {"records run past the end", "Item.dat", fx::TableFile({fx::ItemRecord(GoodItem("甲")), fx::ItemRecord(GoodItem("乙"))}, Count(3)),
       "道具資料格式錯誤,找不到資料區: Data\\Item.dat", false, 0},
      {"file cut inside the last record", "Item.dat", fx::TableFile({fx::ItemRecord(GoodItem("甲")), fx::ItemRecord(GoodItem("乙"))}, Cut(24 + 176 + 100)),
       "道具資料格式錯誤,找不到資料區: Data\\Item.dat", false, 0},
      {"last name fills its field", "Item.dat", TwoItems([](auto& s) { s.name = "12345678901234567"; }), "道具編號1名稱過長", false, 0},
      {"attack area kind 2", "Item.dat", TwoItems([](auto& s) { s.attackArea = 2; }), "道具編號1無效攻擊區域種類", false, 0},
      {"attack area kind 1", "Item.dat", TwoItems([](auto& s) { s.attackArea = 1; }), "", true, 2},
      {"attack range 3 > 2", "Item.dat", TwoItems([](auto& s) { s.attackMin = 3; }), "道具編號1攻擊範圍錯誤:Min(3)>Max(2)", false, 0},
      {"attack range 2 = 2", "Item.dat", TwoItems([](auto& s) { s.attackMin = 2; }), "", true, 2},
      {"ranges compare unsigned", "Item.dat", TwoItems([](auto& s) { s.attackMin = 0x80; s.attackMax = 0x7F; }),
       "道具編號1攻擊範圍錯誤:Min(128)>Max(127)", false, 0},
      {"use area kind 2", "Item.dat", TwoItems([](auto& s) { s.useArea = 2; }), "道具編號1無效使用區域種類", false, 0},
      {"use range 5 > 4", "Item.dat", TwoItems([](auto& s) { s.useMin = 5; s.useMax = 4; }), "道具編號1使用範圍錯誤(Min>Max)", false, 0},
      {"name checked before area", "Item.dat", TwoItems([](auto& s) { s.name = "12345678901234567"; s.attackArea = 5; }), "道具編號1名稱過長", false, 0},
      {"area checked before range", "Item.dat", TwoItems([](auto& s) { s.attackArea = 5; s.attackMin = 9; }), "道具編號1無效攻擊區域種類", false, 0},
      {"attack range checked before use area", "Item.dat", TwoItems([](auto& s) { s.attackMin = 9; s.useArea = 9; }),
       "道具編號1攻擊範圍錯誤:Min(9)>Max(2)", false, 0},
      // Skills.
      {"good", "Skill.dat", TwoSkills([](auto&) {}), "", true, 2},
      {"no section", "Skill.dat", TwoPlain(kSkill, NoSection()), "錯誤的資料結構: Data\\Skill.dat", false, 0},
      {"count 0", "Skill.dat", TwoPlain(kSkill, Count(0)), "無魔法特技資料: Data\\Skill.dat", false, 0},
      {"data offset 0", "Skill.dat", TwoPlain(kSkill, Offset(0)), "魔法特技資料格式錯誤,找不到資料區: Data\\Skill.dat", false, 0},
      {"records run past the end", "Skill.dat", TwoPlain(kSkill, Count(3)), "魔法特技資料格式錯誤,找不到資料區: Data\\Skill.dat", false, 0},
      {"last name fills its field", "Skill.dat", TwoSkills([](auto& s) { s.name = "12345678901234567"; }), "魔法特技編號1名稱過長", false, 0},
      {"area kind 2", "Skill.dat", TwoSkills([](auto& s) { s.area = 2; }), "魔法特技編號1無效攻擊區域種類", false, 0},
      {"range 3 > 2", "Skill.dat", TwoSkills([](auto& s) { s.minRange = 3; }), "魔法特技編號1攻擊範圍錯誤(Min>Max)", false, 0},
      {"range 2 = 2", "Skill.dat", TwoSkills([](auto& s) { s.minRange = 2; }), "", true, 2},
      // Base data, classes, terrain, properties.
      {"good", "BaseData.dat", TwoPlain(kBase), "", true, 2},
      {"no section", "BaseData.dat", TwoPlain(kBase, NoSection()), "不正確的資料結構:Data\\BaseData.dat", false, 0},
      {"no data", "BaseData.dat", TwoPlain(kBase, Offset(0)), "不正確的資料結構:Data\\BaseData.dat", false, 0},
      {"count 0", "BaseData.dat", TwoPlain(kBase, Count(0)), "無人物基本資料:Data\\BaseData.dat", false, 0},
      {"negative count", "BaseData.dat", TwoPlain(kBase, Count(-5)), "無人物基本資料:Data\\BaseData.dat", false, 0},
      {"records run past the end", "BaseData.dat", TwoPlain(kBase, Count(3)), "不正確的資料結構:Data\\BaseData.dat", false, 0},
      {"good", "Class.dat", TwoPlain(kClass), "第1筆職業有移動力為0的參數,修正為:1", true, 2},
      {"no section", "Class.dat", TwoPlain(kClass, NoSection()), "不正確的資料結構:Data\\Class.dat", false, 0},
      {"count 0", "Class.dat", TwoPlain(kClass, Count(0)), "無職業資料:Data\\Class.dat", false, 0},
      {"records run past the end", "Class.dat", TwoPlain(kClass, Cut(24 + 57 + 56)), "不正確的資料結構:Data\\Class.dat", false, 0},
      {"good", "MapEff.dat", TwoPlain(kEff), "", true, 2},
      {"no section", "MapEff.dat", TwoPlain(kEff, NoSection()), "不正確的資料結構:Data\\MapEff.dat", false, 0},
      {"count 0", "MapEff.dat", TwoPlain(kEff, Count(0)), "無地形威力資料:Data\\MapEff.dat", false, 0},
      {"records run past the end", "MapEff.dat", TwoPlain(kEff, Count(1000000)), "不正確的資料結構:Data\\MapEff.dat", false, 0},
      {"good", "Property.dat", TwoPlain(kProp), "", true, 2},
      {"no data", "Property.dat", TwoPlain(kProp, Offset(9999)), "不正確的資料結構:Data\\Property.dat", false, 0},
      {"count 0", "Property.dat", TwoPlain(kProp, Count(0)), "無屬性資料:Data\\Property.dat", false, 0},
      {"records run past the end", "Property.dat", TwoPlain(kProp, Count(INT32_MAX)), "不正確的資料結構:Data\\Property.dat", false, 0},
      // Story flags.
      {"good", "BitMap.dat", TwoPlain(kFlag), "", true, 2},
      {"no section", "BitMap.dat", TwoPlain(kFlag, NoSection()), "不正確的BITMAP描述檔格式: Data\\BitMap.dat", false, 0},
      {"no data", "BitMap.dat", TwoPlain(kFlag, Offset(0)), "不正確的BITMAP描述檔格式: Data\\BitMap.dat", false, 0},
      {"negative count", "BitMap.dat", TwoPlain(kFlag, Count(-1)), "不正確的BITMAP描述檔格式: Data\\BitMap.dat", false, 0},
      {"records run past the end", "BitMap.dat", TwoPlain(kFlag, Count(3)), "不正確的BITMAP描述檔格式: Data\\BitMap.dat", false, 0},
      {"count 0", "BitMap.dat", TwoPlain(kFlag, Count(0)), "", true, 0},
      {"last name fills its field", "BitMap.dat",
       fx::TableFile({fx::FlagRecord({"a", 1, 0}), fx::FlagRecord({"12345678901234567", 0, 0})}),
       "BitMap描述檔BITMAP.dat第1筆資料名稱過長", false, 0},
      // Music: the size gives the count; an odd last byte is not a record.
      {"five bytes", "MUSIC.dat", Bytes{1, 2, 3, 4, 5}, "", true, 2},
      {"empty", "MUSIC.dat", Bytes{}, "", true, 0},
  };
  const fx::TableFiles minimal = fx::MinimalTables();
  for (const LoadCase& k : cases) {
    Loader l = For(k.file);
    // Start from a loaded table so that a failure is seen to empty it.
    fx::TableFiles m = minimal;
    // Asserted, because a table that was empty beforehand would make the later check for 0 records
    // meaningless.
    ASSERT_TRUE(l.load(*m.Find(k.file))) << k.file;
    ASSERT_GT(l.count(), 0) << k.file;
    ClearLog();
    EXPECT_EQ(l.load(k.data), k.result) << k.file << ": " << k.what;
    EXPECT_EQ(GetLogLine(0), k.log) << k.file << ": " << k.what;
    EXPECT_EQ(l.count(), k.countAfter) << k.file << ": " << k.what;
  }
}

// Faults in a class record are repaired and the load succeeds, unlike the name and range errors of
// items and skills, which refuse the table. Record 1 has two zero costs and a 17-byte name; the
// costs become 1 and the name is cut to 16 bytes, which leaves room for its terminator.
TEST_F(LoadChecksTest, ClassRepairsAreReportedAndKept) {
  fx::ClassSpec c{.name = "12345678901234567"};
  c.moveCost[3] = 0;
  c.moveCost[15] = 0;
  ASSERT_TRUE(gClassData.LoadFrom(fx::TableFile({fx::ClassRecord({.name = "好"}), fx::ClassRecord(c)})));
  EXPECT_EQ(GetLogLine(0), "第1筆職業有移動力為0的參數,修正為:1");
  EXPECT_EQ(GetLogLine(1), "第1筆職業有移動力為0的參數,修正為:1");
  EXPECT_EQ(GetLogLine(2), "第1筆職業名稱過長,修正為:1234567890123456");
  // An empty fourth line shows that the repairs gave three messages in all and that the good
  // record 0 gave none.
  EXPECT_EQ(GetLogLine(3), "");
  // The table is read back rather than the input, so this shows that the replaced costs at 3 and
  // 15 are stored and the other fourteen are unchanged.
  const auto costs = gClassData.GetMoveCost(1);
  for (int t = 0; t < 16; ++t) EXPECT_EQ(costs[t], 1) << t;
}

// Missing files, each through the real data folder.
TEST_F(LoadChecksTest, MissingFilesAreReported) {
  // Load() looks below the global gBaseDir, so the test points it at an empty temporary directory.
  // The old value is kept and put back at the end, because later tests in the same process share
  // it.
  const std::string dir = qt::MakeTempDir();
  const std::string savedBase = gBaseDir;
  gBaseDir = dir;
  struct Case {
    std::function<bool()> load;
    const char* log;
  };
  // These run before any table is written, so each Load() meets a missing file. The texts differ
  // from table to table, some with a space after the colon and some without, and are compared
  // exactly.
  const Case cases[] = {
      {[] { return gFlagMap.Load(); }, "找不到BITMAP描述檔案: Data\\BitMap.dat"},
      {[] { return ItemData.Load(); }, "找不到道具資料檔: Data\\Item.dat"},
      {[] { return gBaseData.Load(); }, "找不到基本資料檔:Data\\BaseData.dat"},
      {[] { return gClassData.Load(); }, "找不到職業資料檔:Data\\Class.dat"},
      {[] { return SkillData.Load(); }, "找不到魔法特技資料檔: Data\\Skill.dat"},
      {[] { return gMapEffData.Load(); }, "找不到地形資料檔:Data\\MapEff.dat"},
      {[] { return gProperty.Load(); }, "找不到屬性資料檔:Data\\Property.dat"},
      {[] { return gMusicData.Load(); }, "找不到場景音樂資料:Data\\music.dat"},
      {[] { return gNameData.Load(); }, "找不到名稱描述檔:Data\\Name.txt"},
  };
  for (const Case& k : cases) {
    ClearLog();
    EXPECT_FALSE(k.load());
    EXPECT_EQ(GetLogLine(0), k.log);
  }
  // The whole minimal set loads from the archive, and from loose files.
  for (bool loose : {false, true}) {
    // The archive of the first pass has to go before the loose files are written. Otherwise the
    // second pass could be served from it and would prove nothing about loose files.
    if (loose) std::remove((dir + "/Data.dat").c_str());
    fx::WriteTables(dir, fx::MinimalTables(), loose);
    ClearLog();
    EXPECT_TRUE(gNameData.Load());
    // The chain stops at the first table that fails. The newest log line, checked next, then
    // belongs to that table and tells which one it was.
    EXPECT_TRUE(gFlagMap.Load() && ItemData.Load() && gBaseData.Load() && gClassData.Load() && SkillData.Load() &&
                gMapEffData.Load() && gProperty.Load() && gMusicData.Load());
    EXPECT_EQ(GetLogLine(0), "") << "loose " << loose;
    EXPECT_EQ(ItemData.GetCount(), 2);
    EXPECT_EQ(gMapEffData.GetCount(), 16);
    EXPECT_EQ(gNameData.GetCount(), 2);
  }
  // Names without "SceName.dat": the names read stay.
  std::remove((dir + "/Data/SceName.dat").c_str());
  ClearLog();
  // The names are read before the scene names, so a missing scene file gives the result false
  // while the names are already in place. A caller cannot take false to mean that the table is
  // empty.
  EXPECT_FALSE(gNameData.Load());
  EXPECT_EQ(GetLogLine(0), "找不到場景名稱檔: Data\\SceName.dat");
  EXPECT_STREQ(gNameData.GetName(1), "乙");
  gBaseDir = savedBase;
  qt::RemoveTree(dir);
}

// ---- accessors

struct AccessCase {
  const char* what;
  std::function<int32_t()> read;
  int32_t expected;
  const char* log;  // "" = nothing logged
};

// The log is cleared before each read, so a message left by one case cannot satisfy or spoil the
// next. An empty expected text is a check too: it requires that the read stays silent.
void RunAccess(const std::vector<AccessCase>& cases) {
  for (const AccessCase& k : cases) {
    ClearLog();
    EXPECT_EQ(k.read(), k.expected) << k.what;
    EXPECT_EQ(GetLogLine(0), k.log) << k.what;
  }
}

class AccessorTest : public dt::TablesTest {
 protected:
  // Loads tables with one or two records each, so that id 1 or 2 is already out of range. Many
  // values are negative or above 0x7F, because those show whether an accessor treats its field as
  // signed or unsigned.
  void SetUp() override {
    dt::TablesTest::SetUp();
    // The class 0x81 and the type 0x82 must read as 129 and 130, not as negative numbers, while
    // the shadow of -2 below must keep its sign. The -1 and -2 in the property list likewise have
    // to come back unchanged.
    fx::BaseSpec b{.name = "甲", .cls = 0x81, .type = 0x82, .flag = 3, .property = {4, -1, 0, -2}};
    b.equipKind = {1, 2, -1, -1, -1, -1, -1, 7};
    b.shadow = -2;
    b.moveSpeed = 0xC8;
    b.ccLevel = -3;
    b.ccList = {5, -1, 300, -300};
    // Level 1 costs the base value and every further level adds the step: level 5 gives 1000 + 4 *
    // 250 = 2000.
    b.expBase = 1000;
    b.expPerLevel = 250;
    ASSERT_TRUE(gBaseData.LoadFrom(fx::TableFile({fx::BaseRecord(b)})));
    fx::ClassSpec c{.name = "職", .flying = 0x90, .critical = 0xA0, .reduce0 = -2, .reduce1 = 300};
    // The nine resistances are fields 4 to 12 of GetData, so a field number less 4 is the index
    // here: field 7 reads entry 3, which is 4, and field 12 reads entry 8, which is -32768. Field
    // 13 is the first that is refused.
    c.resist = {-1, 2, 3, 4, 5, 6, 7, 8, -32768};
    c.moveCost = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255};
    ASSERT_TRUE(gClassData.LoadFrom(fx::TableFile({fx::ClassRecord(c)})));
    // Each record holds attack, then defence. The two records differ in both, so a read of the
    // wrong record or the wrong half gives a different number; -128 is the lowest value of a
    // signed byte.
    ASSERT_TRUE(gMapEffData.LoadFrom(fx::TableFile({fx::MapEffRecord(-20, 30), fx::MapEffRecord(5, -128)})));
    fx::PropertySpec p{.name = "12345678901234567", .attack = -1, .defence = 2, .hitEvasion = 3, .magic = 4, .maxHP = 5,
                       .maxMP = -32768, .move = -4, .flags = {0, 12, -1}};
    ASSERT_TRUE(gProperty.LoadFrom(fx::TableFile({fx::PropertyRecord(p)})));
    // Each pair is the music of a map followed by its enemy music. The 200 shows that a byte above
    // 127 is not taken as negative.
    ASSERT_TRUE(gMusicData.LoadFrom(fx::MusicFile({{7, 200}, {9, 10}})));
  }
};

// Single values fall back to 0 for a bad id, while the lists fall back to entries of -1. A caller
// may therefore index a returned list without checking the id first. The shadow read is the
// exception that logs nothing.
TEST_F(AccessorTest, BaseDataFieldsAndFallbacks) {
  RunAccess({
      {"type", [] { return gBaseData.GetType(0); }, 0x82, ""},
      {"type of a bad id", [] { return gBaseData.GetType(1); }, 0, "clBaseData::GetType超出範圍:1"},
      {"class", [] { return gBaseData.GetClass(0); }, 0x81, ""},
      {"class of a bad id", [] { return gBaseData.GetClass(-1); }, 0, "clBaseData::GetClass超出範圍:-1"},
      {"shadow is signed", [] { return gBaseData.GetShadowType(0); }, -2, ""},
      {"shadow of a bad id: no message", [] { return gBaseData.GetShadowType(9); }, 0, ""},
      {"walking speed", [] { return gBaseData.GetMoveSpeed(0); }, 200, ""},
      {"walking speed of a bad id", [] { return gBaseData.GetMoveSpeed(1); }, 0, "clBaseData::GetMoveSpeed超出範圍:1"},
      {"class-change level is signed", [] { return gBaseData.GetCCLv(0); }, -3, ""},
      {"class-change level of a bad id", [] { return gBaseData.GetCCLv(2); }, 0, "clBaseData::GetCCLv超出範圍:2"},
      {"class-change list", [] { return gBaseData.GetCCData(0)[2]; }, 300, ""},
      {"class-change list entry 3", [] { return gBaseData.GetCCData(0)[3]; }, -300, ""},
      {"class-change list of a bad id names GetCCLv", [] { return gBaseData.GetCCData(5)[0]; }, -1, "clBaseData::GetCCLv超出範圍:5"},
      {"property", [] { return gBaseData.GetProperty(0)[0]; }, 4, ""},
      {"property entry 3", [] { return gBaseData.GetProperty(0)[3]; }, -2, ""},
      {"property of a bad id", [] { return gBaseData.GetProperty(1)[2]; }, -1, "clBaseData::GetProperty超出範圍:1"},
      {"equipment categories", [] { return gBaseData.GetEquipKind(0)[7]; }, 7, ""},
      {"equipment of a bad id", [] { return gBaseData.GetEquipKind(1)[0]; }, -1, "嘗試讀取超出範圍的基本裝備表:1"},
      {"experience at level 1", [] { return gBaseData.GetExp(0, 1); }, 1000, ""},
      {"experience at level 5", [] { return gBaseData.GetExp(0, 5); }, 2000, ""},
      {"experience of a bad id", [] { return gBaseData.GetExp(3, 5); }, 0, "clBaseData::GetExp超出範圍:3"},
  });
}

// The fallbacks differ by table. Terrain costs of a bad class read 1, and music outside the table
// reads 1 too. Map -1 is a quiet request for that music, while an id past the end gets the same
// answer with a message.
TEST_F(AccessorTest, ClassTerrainPropertyAndMusic) {
  RunAccess({
      {"critical", [] { return gClassData.GetData(0, 0); }, 0xA0, ""},
      {"flying", [] { return gClassData.GetData(0, 1); }, 0x90, ""},
      {"reduction 0", [] { return gClassData.GetData(0, 2); }, -2, ""},
      {"reduction 1", [] { return gClassData.GetData(0, 3); }, 300, ""},
      {"resistance to status 69", [] { return gClassData.GetData(0, 4); }, -1, ""},
      {"resistance to status 75", [] { return gClassData.GetData(0, 7); }, 4, ""},
      {"drain resistance", [] { return gClassData.GetData(0, 9); }, 6, ""},
      {"resistance to status 73", [] { return gClassData.GetData(0, 12); }, -32768, ""},
      {"bad class", [] { return gClassData.GetData(1, 0); }, 0, "嘗試讀取超出範圍的職業資料:1"},
      {"bad field", [] { return gClassData.GetData(0, 13); }, 0, "不正確的職業資料參數:13"},
      {"negative field", [] { return gClassData.GetData(0, -1); }, 0, "不正確的職業資料參數:-1"},
      {"terrain cost 15", [] { return int32_t{gClassData.GetMoveCost(0)[15]}; }, 255, ""},
      {"terrain costs of a bad class", [] { return int32_t{gClassData.GetMoveCost(-1)[4]}; }, 1, "嘗試讀取超出範圍的職業資料:-1"},
      {"terrain attack", [] { return gMapEffData.GetAttack(0); }, -20, ""},
      {"terrain defence", [] { return gMapEffData.GetDefence(1); }, -128, ""},
      {"bad terrain", [] { return gMapEffData.GetAttack(2); }, 0, "嘗試讀取超出範圍的地形威力資料:2"},
      {"bad terrain defence", [] { return gMapEffData.GetDefence(-1); }, 0, "嘗試讀取超出範圍的地形威力資料:-1"},
      {"property field 0", [] { return gProperty.GetData(0, 0); }, -1, ""},
      {"property field 5", [] { return gProperty.GetData(0, 5); }, -32768, ""},
      {"property field 6 is a signed byte", [] { return gProperty.GetData(0, 6); }, -4, ""},
      {"bad property", [] { return gProperty.GetData(1, 0); }, 0, "clProperty::GetData編號超出範圍:1"},
      {"bad property field", [] { return gProperty.GetData(0, 7); }, 0, "clProperty::GetData不正確的參數:7"},
      {"flag codes", [] { return int32_t{gProperty.GetFlag(0)[1]}; }, 12, ""},
      {"flags of a bad property hold no code", [] { return int32_t{gProperty.GetFlag(2)[0]}; }, -1, "clProperty::GetFlag編號超出範圍:2"},
      {"music", [] { return gMusicData.GetMusic(0); }, 7, ""},
      {"enemy music is unsigned", [] { return gMusicData.GetEnemyMusic(0); }, 200, ""},
      {"music of map 1", [] { return gMusicData.GetEnemyMusic(1); }, 10, ""},
      {"music of map -1", [] { return gMusicData.GetMusic(-1); }, 1, ""},
      {"enemy music of map -1", [] { return gMusicData.GetEnemyMusic(-1); }, 1, ""},
      {"music past the end", [] { return gMusicData.GetMusic(2); }, 1, "clMusicData::GetMusic超出範圍:2"},
  });
  // The property name is read within its 17-byte field.
  EXPECT_STREQ(gProperty.GetName(0), "12345678901234567");
  ClearLog();
  EXPECT_STREQ(gProperty.GetName(1), "");
  EXPECT_EQ(GetLogLine(0), "clProperty::GetName超出範圍:1");
}

// Covers the table before it is loaded, after loading names, and after loading scene names. The
// steps build on one another, since the log lines of the first read are still looked at after
// LoadNames.
TEST_F(AccessorTest, NamesAndSceneNames) {
  ClearLog();
  EXPECT_STREQ(gNameData.GetName(0), "");
  EXPECT_EQ(GetLogLine(0), "試圖讀取未初始化的名稱資料");
  // A 16-byte token gives its first 12 bytes and one message.
  const std::string text = "  甲乙\t0123456789ABCDEF\r\n\r\n丙  ";
  // Spaces, tabs and line ends all separate names, and a run of them counts as one separator, so
  // the blank line adds no empty name and the text gives three.
  gNameData.LoadNames(fx::Bytes(text.begin(), text.end()));
  EXPECT_EQ(GetLogLine(0), "人物名稱過長: '0123456789ABCDEF'");
  EXPECT_EQ(GetLogLine(1), "試圖讀取未初始化的名稱資料");
  ASSERT_EQ(gNameData.GetCount(), 3);
  EXPECT_STREQ(gNameData.GetName(0), "甲乙");
  EXPECT_STREQ(gNameData.GetName(1), "0123456789AB");
  EXPECT_STREQ(gNameData.GetName(2), "丙");
  ClearLog();
  EXPECT_STREQ(gNameData.GetName(3), "");
  // The second number in the brackets is the count, so with 0-3 the last valid id is 2.
  EXPECT_EQ(GetLogLine(0), "試圖讀取範圍外的名稱資料: 3(0-3)");
  EXPECT_STREQ(gNameData.GetName(-1), "");
  EXPECT_EQ(GetLogLine(0), "試圖讀取範圍外的名稱資料: -1(0-3)");

  // Scene names: 41-byte entries; a full entry is read within its field; a
  // trailing partial entry is not a name.
  fx::Bytes scenes = fx::SceneNameFile({"序章", std::string(41, 'x')});
  // The data is now 2 * 41 + 1 = 83 bytes long. The odd byte must not raise the count to 3.
  scenes.push_back('y');
  gNameData.LoadSceneNames(scenes);
  EXPECT_EQ(gNameData.GetSceneCount(), 2);
  ClearLog();
  // A full entry has no terminator inside its 41 bytes, so the name has to end at the field's
  // edge. Without that limit the stray 'y' behind it would show up in the text.
  EXPECT_STREQ(gNameData.GetSceneName(1), std::string(41, 'x').c_str());
  // A negative number and one past the end both give entry 0, but only the latter is logged. The
  // empty log is checked between the two calls to keep them apart.
  EXPECT_STREQ(gNameData.GetSceneName(-5), "序章");
  EXPECT_EQ(GetLogLine(0), "");
  EXPECT_STREQ(gNameData.GetSceneName(2), "序章");
  EXPECT_EQ(GetLogLine(0), "clNameData::GetSceneName超出範圍:2");
}

}  // namespace
