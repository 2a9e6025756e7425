// Item and skill records: every command read at its offset, width and sign,
// the texts, and the order of the reading errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data_test_support.h"

namespace {

using fx::Bytes;

// A record whose byte at offset o holds 0x80 + o: every field has its sign bit
// set and a value of its own. Bytes that the load checks read are fixed.
Bytes SignedRecord(size_t size, const std::vector<std::pair<size_t, uint8_t>>& fixed) {
  Bytes r(size, 0);
  // The fields start at 17, after the name. A field at offset 19 reads 0x93 = 147 when unsigned; a
  // signed one at 21 reads 0x95 - 0x100 = -107. From offset 128 on the sum wraps past a byte, and
  // the callers clear the text bytes there.
  for (size_t o = 17; o < size; ++o) r[o] = static_cast<uint8_t>(0x80 + o);
  r[0] = 'n';
  for (auto [o, v] : fixed) r[o] = v;
  return r;
}

struct FieldCase {
  int command, entry;
  int32_t expected;
};

class ItemSkillTest : public dt::TablesTest {};

TEST_F(ItemSkillTest, EveryItemCommandAtItsWidthAndSign) {
  // The area kinds (offsets 48 and 69) must be 0 or 1 to load.
  Bytes rec = SignedRecord(176, {{48, 1}, {69, 1}});
  // Text fields hold plain text.
  for (size_t o = 74; o < 176; ++o) rec[o] = 0;
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile({rec})));
  const FieldCase cases[] = {
      {0, 0, 37521},   {1, 0, 147},     {2, 0, 148},     {3, 0, -107},    {4, 0, -26730},  {5, 0, -26216},
      {6, 0, -25702},  {7, 0, -25188},  {8, 0, -24674},  {9, 0, -24160},  {10, 0, -23646}, {11, 0, -23132},
      {12, 0, -22618}, {13, 0, -88},    {14, 0, 169},    {14, 1, 170},    {14, 2, 171},    {15, 0, -84},
      {16, 0, -83},    {17, 0, 174},    {18, 0, 175},    {19, 0, 1},      {20, 0, 177},    {21, 0, 178},
      {22, 0, 179},    {23, 0, 180},    {24, 0, 181},    {25, 0, 182},    {26, 0, 47287},  {27, 0, 185},
      {28, 0, -17478}, {29, 0, -16964}, {30, 0, 190},    {31, 0, 191},    {31, 1, 192},    {31, 2, 193},
      {32, 0, 194},    {32, 1, 195},    {32, 2, 196},    {33, 0, 1},      {34, 0, 198},    {35, 0, 199},
      {36, 0, 200},    {37, 0, 201},
  };
  for (const FieldCase& k : cases) {
    // Cleared before each read, so a log line can be traced to its command. Command 0 reads the
    // bytes 0x91 and 0x92 at 17 and 18 as 0x9291 = 37521, which fixes both width and byte order.
    ClearLog();
    EXPECT_EQ(ItemData.GetData(0, k.command, k.entry), k.expected) << "command " << k.command << " entry " << k.entry;
    EXPECT_EQ(GetLogLine(0), "") << "command " << k.command;
  }
}

TEST_F(ItemSkillTest, EverySkillCommandAtItsWidthAndSign) {
  // The area kind (offset 38) must be 0 or 1 to load.
  Bytes rec = SignedRecord(147, {{38, 0}});
  // The two texts of a skill start at 45 and take the remaining 102 bytes.
  for (size_t o = 45; o < 147; ++o) rec[o] = 0;
  ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile({rec})));
  const FieldCase cases[] = {
      {0, 0, -111},   {1, 0, 146},  {2, 0, 147},  {3, 0, 148},  {4, 0, 38549}, {5, 0, 151},  {6, 0, 152},
      {7, 0, -25959}, {8, 0, 155},  {9, 0, -25188}, {10, 0, 158}, {11, 0, 159}, {11, 1, 160}, {11, 2, 161},
      {12, 0, 162},   {12, 1, 163}, {12, 2, 164}, {13, 0, 165}, {14, 0, 0},   {15, 0, 167}, {16, 0, 168},
      {17, 0, 169},   {18, 0, 172}, {19, 0, -21590},
  };
  for (const FieldCase& k : cases) {
    ClearLog();
    // Command 19 gives 0xABAA as a signed 16-bit value, -21590, from offsets 42 and 43; command 18
    // gives 172 from the byte after them.
    EXPECT_EQ(SkillData.GetData(0, k.command, k.entry), k.expected) << "command " << k.command << " entry " << k.entry;
    EXPECT_EQ(GetLogLine(0), "") << "command " << k.command;
  }
}

TEST_F(ItemSkillTest, CategoryIsSignedWhileEquipKindIsNot) {
  // Both fields hold the byte 0xFF, so the two results differ by the sign of the read alone.
  fx::ItemSpec s{.name = "x", .equipKind = 0xFF, .category = -1};
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile({fx::ItemRecord(s)})));
  EXPECT_EQ(ItemData.GetData(0, 3, 0), -1);
  EXPECT_EQ(ItemData.GetData(0, 2, 0), 255);
}

struct ErrorCase {
  const char* what;
  // The read is wrapped in a function so that it runs inside the loop, after the log has been
  // cleared, and not while the case list is built.
  std::function<int32_t()> read;
  const char* log;
};

// The item or skill number is checked first, then the command, then the entry. A call with several
// bad arguments reports the first of them: number 2 with command 99 and entry 9 logs the item
// number.
TEST_F(ItemSkillTest, ReadingErrorsInTheirOrder) {
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile(dt::Items({{.name = "a", .price = 5}, {.name = "b", .price = 6}}))));
  ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile(dt::Skills({{.name = "a", .cost = 7}}))));
  const ErrorCase cases[] = {
      {"item number = count", [] { return ItemData.GetData(2, 0, 0); }, "嘗試讀取不正確的道具編號:2(Max2)"},
      {"negative item number", [] { return ItemData.GetData(-1, 0, 0); }, "嘗試讀取不正確的道具編號:-1(Max2)"},
      {"number before command", [] { return ItemData.GetData(2, 99, 9); }, "嘗試讀取不正確的道具編號:2(Max2)"},
      {"command 38", [] { return ItemData.GetData(0, 38, 0); }, "ItemData.GetData( int Command, int Para )不正確的Command參數"},
      {"command -1", [] { return ItemData.GetData(0, -1, 0); }, "ItemData.GetData( int Command, int Para )不正確的Command參數"},
      {"command before entry", [] { return ItemData.GetData(0, 40, 7); }, "ItemData.GetData( int Command, int Para )不正確的Command參數"},
      {"equip effect entry 3", [] { return ItemData.GetData(0, 14, 3); }, "嘗試讀取不正確的道具裝備特效:3"},
      {"use effect chance entry -1", [] { return ItemData.GetData(0, 31, -1); }, "嘗試讀取不正確的道具使用特效發生率:-1"},
      {"use effect entry 3", [] { return ItemData.GetData(1, 32, 3); }, "嘗試讀取不正確的道具使用特效:3"},
      {"skill number = count", [] { return SkillData.GetData(1, 0, 0); }, "嘗試讀取不正確的魔法特技編號:1(Max1)"},
      {"skill command 20", [] { return SkillData.GetData(0, 20, 0); }, "SkillData.GetData: 不正確的Command參數"},
      {"skill effect entry 3", [] { return SkillData.GetData(0, 11, 3); }, "嘗試讀取不正確的特技特效:3"},
      {"skill effect chance entry 5", [] { return SkillData.GetData(0, 12, 5); }, "嘗試讀取不正確的特技特效出現率:5"},
  };
  for (const ErrorCase& k : cases) {
    ClearLog();
    EXPECT_EQ(k.read(), 0) << k.what;
    EXPECT_EQ(GetLogLine(0), k.log) << k.what;
    EXPECT_EQ(GetLogLine(1), "") << k.what << ": one line only";
  }
  // Entries are only read by the list commands.
  ClearLog();
  // Commands that read a single value ignore the entry, so even 99 and -4 give the stored price
  // and cost without a log line.
  EXPECT_EQ(ItemData.GetData(1, 0, 99), 6);
  EXPECT_EQ(SkillData.GetData(0, 4, -4), 7);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(ItemSkillTest, NamesAndTextsStayWithinTheirFields) {
  // 51 characters fill the field completely and leave no room for a terminator. Reading must stop
  // at the field's end, or the second text would be appended to the first.
  const std::string full51(51, 'T');
  fx::ItemSpec it{.name = "短劍", .text1 = full51, .text2 = "第二行"};
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile({fx::ItemRecord(it)})));
  EXPECT_STREQ(ItemData.GetName(0), "短劍");
  EXPECT_EQ(std::string(ItemData.GetText1(0)), full51);
  EXPECT_STREQ(ItemData.GetText2(0), "第二行");
  ClearLog();
  // A bad number gives an empty string, not a null pointer, and is logged like a bad number in
  // GetData.
  EXPECT_STREQ(ItemData.GetText1(1), "");
  EXPECT_EQ(GetLogLine(0), "嘗試讀取不正確的道具編號:1(Max1)");

  fx::SkillSpec sk{.name = "火球", .desc = "說明", .note = std::string(60, 'N')};
  ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile({fx::SkillRecord(sk)})));
  EXPECT_STREQ(SkillData.GetName(0), "火球");
  EXPECT_STREQ(SkillData.GetDesc(0), "說明");
  // The 60 characters given for the note are cut to the 51 that the field holds.
  EXPECT_EQ(std::string(SkillData.GetNote(0)), std::string(51, 'N'));
  EXPECT_STREQ(SkillData.GetName(-1), "");
  EXPECT_EQ(GetLogLine(0), "嘗試讀取不正確的魔法特技編號:-1(Max1)");
}

TEST_F(ItemSkillTest, ListCommandsKeepTheirOrderInEachTable) {
  // Items store chances (31) before codes (32); skills codes (11) before
  // chances (12); skills store command 19 before 18.
  fx::ItemSpec it{.name = "i", .useEffectChance = {10, 20, 30}, .useEffect = {1, 2, 3}};
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile({fx::ItemRecord(it)})));
  fx::SkillSpec sk{.name = "s", .effect = {4, 5, 6}, .effectChance = {40, 50, 60}, .quickAni = 300, .presentation = 6};
  ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile({fx::SkillRecord(sk)})));
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(ItemData.GetData(0, 31, e), 10 * (e + 1));
    EXPECT_EQ(ItemData.GetData(0, 32, e), e + 1);
    EXPECT_EQ(SkillData.GetData(0, 11, e), e + 4);
    EXPECT_EQ(SkillData.GetData(0, 12, e), 10 * (e + 4));
  }
  // 300 does not fit in one byte, so this read also needs both bytes of its field.
  EXPECT_EQ(SkillData.GetData(0, 19, 0), 300);
  EXPECT_EQ(SkillData.GetData(0, 18, 0), 6);
}

TEST_F(ItemSkillTest, FreeEmptiesTheTable) {
  ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile(dt::Skills({{.name = "a"}}))));
  // After Free the count is 0, so even skill 0 is out of range: the read returns 0 and logs a
  // maximum of 0.
  SkillData.Free();
  EXPECT_EQ(SkillData.GetCount(), 0);
  ClearLog();
  EXPECT_EQ(SkillData.GetData(0, 1, 0), 0);
  EXPECT_EQ(GetLogLine(0), "嘗試讀取不正確的魔法特技編號:0(Max0)");
}

}  // namespace
