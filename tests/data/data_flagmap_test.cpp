// Story flags: bit order, initial values, the keep byte, name lookup.
#include <gtest/gtest.h>

#include <string>

#include "data_test_support.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

// A flag's number is the position of its record in this list. The two values after the name are
// the initial value and the keep byte.
fx::Bytes Flags(const std::vector<fx::FlagSpec>& specs) {
  std::vector<fx::Bytes> recs;
  for (const auto& s : specs) recs.push_back(fx::FlagRecord(s));
  return fx::TableFile(recs);
}

using FlagMapTest = dt::TablesTest;

TEST_F(FlagMapTest, FlagNumbersMapToBitsLowestFirst) {
  std::vector<fx::FlagSpec> specs;
  // Twenty records, all starting at 0, so the bits found below come from the three set calls
  // alone.
  for (int i = 0; i < 20; ++i) specs.push_back({std::string("f").append(std::to_string(i)), 0, 0});
  ASSERT_TRUE(gFlagMap.LoadFrom(Flags(specs)));
  gFlagMap.SetFlag("f8", true);
  gFlagMap.SetFlag("f13", true);
  gFlagMap.SetBit(2, true);
  uint8_t bits[64];
  // The array is not initialised, so the zero checks also show that SaveBits writes all 64 bytes.
  // Flag 2 gives 1 << 2 = 0x04 in the first one.
  gFlagMap.SaveBits(bits);
  EXPECT_EQ(bits[0], 0x04);
  EXPECT_EQ(bits[1], 0x21);  // flag 8 is bit 0 of byte 1, flag 13 bit 5
  for (int i = 2; i < 64; ++i) EXPECT_EQ(bits[i], 0) << i;
  uint8_t in[64] = {};
  in[63] = 0x80;  // flag 511
  in[2] = 0x02;   // flag 17
  // Loading replaces the whole set, so f8 is off afterwards. Flag 511 is bit 7 of byte 63 and can
  // be read by number although the table has just 20 names.
  gFlagMap.LoadBits(in);
  EXPECT_TRUE(gFlagMap.GetBit(511));
  EXPECT_TRUE(gFlagMap.GetFlag("f17"));
  EXPECT_FALSE(gFlagMap.GetFlag("f8"));
  EXPECT_FALSE(gFlagMap.GetBit(512));
  EXPECT_FALSE(gFlagMap.GetBit(-1));
  // Writes outside 0 to 511 are dropped without a log line; the comparison below shows that no
  // saved byte changed.
  gFlagMap.SetBit(512, true);
  gFlagMap.SetBit(-1, true);
  gFlagMap.SaveBits(bits);
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 64), std::vector<uint8_t>(in, in + 64));
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(FlagMapTest, InitialValuesAndTheKeepByte) {
  // Initial and keep bytes other than 0 and 1 count as set.
  ASSERT_TRUE(gFlagMap.LoadFrom(Flags({{"kept", 0, 9}, {"reset1", 5, 0}, {"reset0", 0, 0}, {"keptOn", 1, 1}})));
  EXPECT_FALSE(gFlagMap.GetFlag("kept"));
  EXPECT_TRUE(gFlagMap.GetFlag("reset1"));
  EXPECT_FALSE(gFlagMap.GetFlag("reset0"));
  EXPECT_TRUE(gFlagMap.GetFlag("keptOn"));
  // Each flag is turned to the opposite of its initial value, so a flag that Reset restores can be
  // told from one it leaves alone.
  gFlagMap.SetFlag("kept", true);
  gFlagMap.SetFlag("reset1", false);
  gFlagMap.SetFlag("reset0", true);
  gFlagMap.SetFlag("keptOn", false);
  // With false, flags whose keep byte is set hold their current value: kept stays on and keptOn
  // stays off. The other two return to 1 and 0.
  gFlagMap.Reset(false);
  EXPECT_TRUE(gFlagMap.GetFlag("kept"));
  EXPECT_TRUE(gFlagMap.GetFlag("reset1"));
  EXPECT_FALSE(gFlagMap.GetFlag("reset0"));
  EXPECT_FALSE(gFlagMap.GetFlag("keptOn"));
  // With true the keep byte is ignored, and the initial values come back for these flags as well.
  gFlagMap.Reset(true);
  EXPECT_FALSE(gFlagMap.GetFlag("kept"));
  EXPECT_TRUE(gFlagMap.GetFlag("keptOn"));
}

TEST_F(FlagMapTest, ATableBeyond512FlagsKnowsTheNamesOnly) {
  std::vector<fx::FlagSpec> specs;
  // Every initial value is 1, so f550 reading false shows that it has no bit behind it. The last
  // flag with one is f511.
  for (int i = 0; i < 600; ++i) specs.push_back({std::string("f").append(std::to_string(i)), 1, 0});
  ASSERT_TRUE(gFlagMap.LoadFrom(Flags(specs)));
  EXPECT_EQ(gFlagMap.GetCount(), 600);
  EXPECT_TRUE(gFlagMap.IsDefined("f550"));
  EXPECT_FALSE(gFlagMap.GetFlag("f550"));
  gFlagMap.SetFlag("f550", true);
  EXPECT_FALSE(gFlagMap.GetFlag("f550"));
  EXPECT_TRUE(gFlagMap.GetFlag("f511"));
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(FlagMapTest, AlwaysSetNamesAndDuplicates) {
  ASSERT_TRUE(gFlagMap.LoadFrom(Flags({{"a", 0, 0}, {"NONE", 0, 0}, {"b", 0, 0}, {"雙", 0, 0}, {"c", 0, 0},
                                       {"d", 0, 0}, {"e", 0, 0}, {"f", 0, 0}, {"g", 0, 0}, {"雙", 0, 0}})));
  EXPECT_TRUE(gFlagMap.GetFlag("NONE"));
  // NONE is record 1, yet its bit stays off: the name reads as set without looking at the bit, and
  // setting it by name does not touch the bit either.
  EXPECT_FALSE(gFlagMap.GetBit(1));
  gFlagMap.SetFlag("NONE", false);
  gFlagMap.SetFlag("無", false);
  EXPECT_TRUE(gFlagMap.GetFlag("無"));
  EXPECT_TRUE(gFlagMap.IsDefined("無"));
  EXPECT_FALSE(gFlagMap.GetBit(1));
  // Names compare exactly: "none" is not "NONE".
  EXPECT_FALSE(gFlagMap.IsDefined("none"));
  // Records 3 and 9 share a name: the name means flag 3.
  gFlagMap.SetFlag("雙", true);
  EXPECT_TRUE(gFlagMap.GetBit(3));
  EXPECT_FALSE(gFlagMap.GetBit(9));
  // Bits 3 and 9 are now the reverse of before, and the name follows bit 3.
  gFlagMap.SetBit(3, false);
  gFlagMap.SetBit(9, true);
  EXPECT_FALSE(gFlagMap.GetFlag("雙"));
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(FlagMapTest, UndefinedNamesAreReported) {
  ClearLog();
  // With no table only the two fixed names exist.
  EXPECT_TRUE(gFlagMap.GetFlag("NONE"));
  EXPECT_FALSE(gFlagMap.IsDefined("雲霧"));
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  EXPECT_EQ(GetLogLine(0), "試圖讀取沒定義的BITMAP: 雲霧");
  gFlagMap.SetFlag("雲霧", true);
  EXPECT_EQ(GetLogLine(0), "試圖設定沒定義的BITMAP: 雲霧");
  ASSERT_TRUE(gFlagMap.LoadFrom(*fx::MinimalTables().Find("BitMap.dat")));
  EXPECT_TRUE(gFlagMap.IsDefined("雲霧"));
  EXPECT_TRUE(gFlagMap.GetFlag("開始"));
}

TEST_F(FlagMapTest, AFailedLoadLeavesNoNames) {
  ASSERT_TRUE(gFlagMap.LoadFrom(Flags({{"a", 1, 0}})));
  // The second record fails on its 17-character name. The valid record before it is dropped too,
  // and the table from the earlier load is not brought back.
  EXPECT_FALSE(gFlagMap.LoadFrom(Flags({{"b", 0, 0}, {"12345678901234567", 0, 0}})));
  EXPECT_EQ(gFlagMap.GetCount(), 0);
  EXPECT_FALSE(gFlagMap.IsDefined("b"));
  EXPECT_FALSE(gFlagMap.IsDefined("a"));
}

TEST_F(FlagMapTest, AMissingFileAlsoLeavesNoNames) {
  ASSERT_TRUE(gFlagMap.LoadFrom(Flags({{"a", 1, 0}})));
  const std::string dir = qt::MakeTempDir();
  const std::string savedBase = gBaseDir;
  // Load looks below gBaseDir, and the fresh directory has no table file. The old path is put back
  // right after the call, before any check, so later tests find their files.
  gBaseDir = dir;
  ClearLog();
  EXPECT_FALSE(gFlagMap.Load());
  gBaseDir = savedBase;
  qt::RemoveTree(dir);
  EXPECT_EQ(GetLogLine(0), "找不到BITMAP描述檔案: Data\\BitMap.dat");
  EXPECT_EQ(gFlagMap.GetCount(), 0);
  EXPECT_FALSE(gFlagMap.IsDefined("a"));
}

}  // namespace
