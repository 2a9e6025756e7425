// The on-screen message log.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

namespace {

// The log is global, so it is cleared on both sides of each test to keep lines from leaking into
// the next one.
class MessageLog : public ::testing::Test {
 protected:
  void SetUp() override { ClearLog(); }
  void TearDown() override { ClearLog(); }
};

TEST_F(MessageLog, NumberedLineReplacesOnlyThatLine) {
  // Pushing "19" first and "0" last leaves text k on line k, so any line that moves is noticed.
  for (int i = 0; i < 20; ++i) AddLogLine(std::to_string(19 - i).c_str(), -1);
  AddLogLine("three", 3);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(GetLogLine(k), k == 3 ? "three" : std::to_string(k)) << k;
}


class MessageLogPush : public MessageLog, public ::testing::WithParamInterface<int> {};

TEST_P(MessageLogPush, AnyOtherNumberPushesTheTextInAsLineZero) {
  for (int i = 0; i < 20; ++i) AddLogLine(std::to_string(19 - i).c_str(), -1);
  // Lines now read 0..19 from newest to oldest.
  AddLogLine("new", GetParam());
  EXPECT_EQ(GetLogLine(0), "new");
  for (int k = 1; k < 20; ++k) EXPECT_EQ(GetLogLine(k), std::to_string(k - 1)) << k;  // old 19 dropped
}

// Lines are numbered 0 to 19, so 20 is the first number past the end; the negative values show
// that -1 is not the only one that pushes.
INSTANTIATE_TEST_SUITE_P(Log, MessageLogPush, ::testing::Values(-1, 20, 100, -20));

struct CutCase {
  const char* name;
  std::string text;
  std::string kept;
};

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class MessageLogCut : public MessageLog, public ::testing::WithParamInterface<CutCase> {};

// A pair that would straddle the limit is dropped whole. Fifty pairs take 100 bytes, so 49 pairs
// or 98 bytes remain; with one leading "a", 49 pairs end exactly at byte 99 and all 99 are kept.
TEST_P(MessageLogCut, KeepsAtMost99BytesWithoutSplittingACharacter) {
  AddLogLine(GetParam().text.c_str(), 0);
  EXPECT_EQ(GetLogLine(0), GetParam().kept);
}

// "無" is the Big5 pair B5 4C.
INSTANTIATE_TEST_SUITE_P(
    Log, MessageLogCut,
    ::testing::Values(CutCase{"Ascii99", Times("a", 99), Times("a", 99)},
                      CutCase{"Ascii100", Times("a", 100), Times("a", 99)},
                      CutCase{"Ascii150", Times("a", 150), Times("a", 99)},
                      CutCase{"Big5Exactly98", Times("無", 49), Times("無", 49)},
                      CutCase{"Big5Pair98PlusTwo", Times("無", 49) + "xy", Times("無", 49) + "x"},
                      CutCase{"Big5PairAcross99", Times("無", 50), Times("無", 49)},
                      CutCase{"OddStartThenPairs", std::string("a").append(Times("無", 50)), std::string("a").append(Times("無", 49))},
                      CutCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(MessageLog, ClearEmptiesEveryLine) {
  for (int i = 0; i < 20; ++i) AddLogLine("x", -1);
  ClearLog();
  for (int k = 0; k < 20; ++k) EXPECT_EQ(GetLogLine(k), "");
}

TEST_F(MessageLog, FormattedLine) {
  AddLogLinef(-1, "找不到檔案: %s\\%s", "City", "C001.dat");
  EXPECT_EQ(GetLogLine(0), "找不到檔案: City\\C001.dat");
}

// A line of the log itself may be pushed in again: the text is taken before
// the lines move, so line 0 and line 1 both hold it afterwards.
TEST_F(MessageLog, PushingOneOfItsOwnLinesKeepsThatText) {
  AddLogLine("第一", -1);
  AddLogLine("second", -1);
  AddLogLine(gLogLines[1].data(), -1);  // "第一"
  EXPECT_EQ(GetLogLine(0), "第一");
  EXPECT_EQ(GetLogLine(1), "second");
  EXPECT_EQ(GetLogLine(2), "第一");
}

}  // namespace
