// The engine start loads the name tables, then the fixed tables in order
// (flags, items, base data, classes, skills, terrain, properties, music);
// the first table that fails ends the start with its log line and no screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_test_support.h"
#include "engine/engine.h"
#include "harness.h"

namespace {

std::vector<qt::ExtraMember> Members(const fx::TableFiles& t) {
  std::vector<qt::ExtraMember> out;
  for (const fx::NamedFile& f : t.files) out.push_back({"Data", f.name, f.data});
  return out;
}

// Record counts of the fixed tables in their load order.
std::vector<int32_t> Counts() {
  return {gFlagMap.GetCount(), ItemData.GetCount(),   gBaseData.GetCount(),  gClassData.GetCount(),
          SkillData.GetCount(), gMapEffData.GetCount(), gProperty.GetCount(), gMusicData.GetCount()};
}

struct DropCase {
  const char* file;
  const char* log;
  int loaded;  // tables loaded before the one that fails
};

class StartupTables : public ::testing::TestWithParam<DropCase> {};

TEST_P(StartupTables, AMissingTableEndsTheStartThere) {
  const DropCase& k = GetParam();
  qt::Harness h;
  fx::TableFiles t = fx::MinimalTables();
  t.Drop(k.file);
  qt::WriteStartupData(h.DataDir(), {}, Members(t));
  ASSERT_TRUE(h.Start());
  EXPECT_TRUE(h.LogContains(k.log));
  EXPECT_EQ(GetLogLine(0), k.log);
  EXPECT_EQ(gEngine.GetProcess(), nullptr);
  const std::vector<int32_t> counts = Counts();
  const std::vector<int32_t> full = {3, 2, 2, 1, 1, 16, 1, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(counts[i], i < k.loaded ? full[i] : 0) << "table " << i;
  // Frames still run and show the log.
  h.RunFrames(2);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupTables,
    ::testing::Values(DropCase{"BitMap.dat", "找不到BITMAP描述檔案: Data\\BitMap.dat", 0},
                      DropCase{"Item.dat", "找不到道具資料檔: Data\\Item.dat", 1},
                      DropCase{"BaseData.dat", "找不到基本資料檔:Data\\BaseData.dat", 2},
                      DropCase{"Class.dat", "找不到職業資料檔:Data\\Class.dat", 3},
                      DropCase{"Skill.dat", "找不到魔法特技資料檔: Data\\Skill.dat", 4},
                      DropCase{"MapEff.dat", "找不到地形資料檔:Data\\MapEff.dat", 5},
                      DropCase{"Property.dat", "找不到屬性資料檔:Data\\Property.dat", 6},
                      DropCase{"MUSIC.dat", "找不到場景音樂資料:Data\\music.dat", 7}));

TEST(Startup, MissingNameTablesDoNotStopTheStart) {
  for (const char* dropped : {"Name.txt", "SceName.dat"}) {
    qt::Harness h;
    fx::TableFiles t = fx::MinimalTables();
    t.Drop(dropped);
    qt::WriteStartupData(h.DataDir(), {}, Members(t));
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(h.LogContains(std::string(dropped) == "Name.txt" ? "找不到名稱描述檔:Data\\Name.txt"
                                                                 : "找不到場景名稱檔: Data\\SceName.dat"))
        << dropped;
    EXPECT_EQ(Counts(), (std::vector<int32_t>{3, 2, 2, 1, 1, 16, 1, 2})) << dropped;
  }
}

TEST(Startup, AMalformedTableEndsTheStartLikeAMissingOne) {
  qt::Harness h;
  fx::TableFiles t = fx::MinimalTables();
  t.Set("Class.dat", fx::TableFile({fx::ClassRecord({.name = "a"})}, {.countOverride = true, .count = 0}));
  qt::WriteStartupData(h.DataDir(), {}, Members(t));
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(GetLogLine(0), "無職業資料:Data\\Class.dat");
  EXPECT_EQ(gEngine.GetProcess(), nullptr);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{3, 2, 2, 0, 0, 0, 0, 0}));
}

TEST(Startup, EveryTableLoadsFromTheMinimalSet) {
  qt::Harness h;
  qt::WriteStartupData(h.DataDir(), {}, Members(fx::MinimalTables()));
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(Counts(), (std::vector<int32_t>{3, 2, 2, 1, 1, 16, 1, 2}));
  EXPECT_EQ(gNameData.GetCount(), 2);
  EXPECT_TRUE(gFlagMap.GetFlag("開始"));
  // Every table loaded, so the start went on to town 0, whose title picture
  // this data set lacks: that is the only missing file.
  EXPECT_EQ(GetLogLine(0), "找不到Logo圖檔: Data\\Title.sf2");
  for (int k = 1; k < kLogLines; ++k) EXPECT_EQ(GetLogLine(k).find("Data\\"), std::string::npos) << GetLogLine(k);
}

}  // namespace
