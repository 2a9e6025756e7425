// The ending's files: "Fin.txt" cut into lines (the "_" rule, one line per
// token, short files, long tokens) and what a missing file does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "ending_test_support.h"

namespace {

using et::EndingTest;

std::vector<std::string> LinesOf(const std::string& text) {
  gEnding.LoadLines(ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  std::vector<std::string> lines;
  for (int k = 0; k < gEnding.GetLineCount(); ++k) lines.emplace_back(gEnding.GetLine(k));
  return lines;
}

struct LineCase {
  const char* name;
  std::string token;
  std::string line;
};

TEST(EndingLines, BlankRule) {
  const std::string a49(49, 'a'), a50(50, 'a');
  const std::vector<LineCase> cases = {
      {"between letters", "A_B", "A B"},
      {"first", "_AB", " AB"},
      {"two in a row", "__x", "  x"},
      {"last", "ab_", "ab "},
      {"after a byte of 127", "\x7F_", "\x7F "},
      // A double-byte character whose second byte is "_" is kept.
      {"second byte of a character", "\xA4_\xA4\x40", "\xA4_\xA4\x40"},
      // After a byte of 128 or more the "_" stays, even after a whole character.
      {"after a whole character", "\xA4\xA4_", "\xA4\xA4_"},
      // The "_" kept as a second byte is itself a byte below 128.
      {"after a kept second byte", "\xA4__", "\xA4_ "},
      {"byte 50", a49 + "_", a49 + " "},
      {"byte 51 stays", a50 + "_b", a50 + "_b"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf(c.token), std::vector<std::string>{c.line});
  }
}

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(EndingLines, OneLinePerToken) {
  const std::vector<SplitCase> cases = {
      {"line ends", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"trailing blanks and line ends", "one two\r\n\r\n \t \r\n  ", {"one", "two"}},
      {"leading blanks, tabs and form feeds", " \t\f\vone\ttwo", {"one", "two"}},
      {"no line end after the last", "one\ntwo", {"one", "two"}},
      {"only blanks", " \r\n\t ", {}},
      {"empty", "", {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf(c.text), c.lines);
  }
}

TEST(EndingLines, LongTokensCutAt60BytesOnACharacterBoundary) {
  const std::string a(70, 'a');
  std::string big5;  // 31 characters, 62 bytes
  for (int i = 0; i < 31; ++i) big5 += "\xA4\xA4";
  std::string low;  // lead bytes from 0x81 take two bytes too
  for (int i = 0; i < 31; ++i) low += "\x81\x40";
  const std::vector<LineCase> cases = {
      {"ascii", a, std::string(60, 'a')},
      {"exactly 60", std::string(60, 'b'), std::string(60, 'b')},
      {"double-byte", big5, big5.substr(0, 60)},
      // One byte before the characters: the 30th would end at byte 61.
      {"double-byte shifted", std::string("x").append(big5), std::string("x").append(big5, 0, 58)},
      {"low lead bytes shifted", std::string("x").append(low), std::string("x").append(low, 0, 58)},
      // A lead byte at byte 60 with its trail past the room is dropped.
      {"lead at the edge", std::string(59, 'c') + "\xA4\xA4", std::string(59, 'c')},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf(c.token + " next"), (std::vector<std::string>{c.line, "next"}));
  }
  // A very long token takes one line; the token after it is whole.
  EXPECT_EQ(LinesOf(std::string(5000, 'z') + "\r\nafter").size(), 2u);
  EXPECT_EQ(gEnding.GetLine(1), std::string("after"));
  // A line that was not in the file is empty.
  EXPECT_EQ(gEnding.GetLine(2), std::string(""));
  EXPECT_EQ(gEnding.GetLine(-1), std::string(""));
}

class EndingShortText : public EndingTest {
 protected:
  void SetUp() override {
    tokens_ = fx::EndingLineTokens(10);
    tokens_.push_back(std::string(80, 'y'));  // line 10, cut
    EndingTest::SetUp();
  }
};

TEST_F(EndingShortText, CaptionsPastTheFileAreEmptyAndTheTimelineRunsToItsEnd) {
  ASSERT_TRUE(OpenIn(1));
  EXPECT_EQ(gEnding.GetLineCount(), 11);
  EXPECT_EQ(gEnding.GetLine(10), std::string(60, 'y'));
  ASSERT_TRUE(RunStepAt(125));
  EXPECT_EQ(gEnding.GetText(2), std::string(""));
  ASSERT_TRUE(RunStepAt(1200));
  EXPECT_EQ(gEnding.GetText(2), std::string(""));
  EXPECT_EQ(gEnding.GetText(3), std::string(""));
  ASSERT_TRUE(RunStepAt(3600));
  EXPECT_EQ(gEnding.GetText(1), std::string("L08"));
  EXPECT_EQ(gEnding.GetText(2), std::string("L09"));
  EXPECT_EQ(gEnding.GetText(3), std::string(60, 'y'));
  int updates = 0;
  while (gEngine.GetProcess() == &gEnding && updates < 7000) {
    gEnding.Update();
    ++updates;
  }
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_TRUE(h_->Log().front().empty());
}

class EndingWithoutPicture : public EndingTest {
 protected:
  void SetUp() override {
    withPicture_ = false;
    EndingTest::SetUp();
  }
};

TEST_F(EndingWithoutPicture, TheTownStaysCurrentWithTrackOne) {
  WriteEndingTown(1);
  gCity.LoadCity(1);
  h_->RunFrames(1);
  EXPECT_NE(gEngine.GetProcess(), &gEnding);
  EXPECT_FALSE(gEnding.HasPicture());
  EXPECT_EQ(GetMusicTrack(), 1);
  EXPECT_TRUE(h_->Log().front().empty());
  EXPECT_EQ(gShowCursor, 1);
  // The script goes on with its next line.
  EXPECT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gMessage; }, 5));
}

class EndingWithoutText : public EndingTest {
 protected:
  void SetUp() override {
    withText_ = false;
    EndingTest::SetUp();
  }
};

TEST_F(EndingWithoutText, LogsTheFileAndTheTownGoesOn) {
  WriteEndingTown(1);
  gCity.LoadCity(1);
  h_->RunFrames(1);
  EXPECT_NE(gEngine.GetProcess(), &gEnding);
  EXPECT_TRUE(h_->LogContains("找不到檔案: Data\\Fin.txt"));
  EXPECT_FALSE(gEnding.HasPicture());
  EXPECT_EQ(GetMusicTrack(), 1);
  EXPECT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gMessage; }, 5));
}

}  // namespace
