// Message text files: tokens, messages closed by "EN", the limits of a
// message and of a token, number operands, digit-by-digit numbers and the
// plain text of a message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogue/message.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/message_builder.h"
#include "harness.h"

namespace {

using Messages = std::vector<std::vector<std::string>>;

class MessageTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::ResetAllForTests();
    dir_ = qt::MakeTempDir();
    // Set after the reset, so that the reset cannot undo it; the archive that LoadText writes is
    // looked up here.
    gBaseDir = dir_;
  }
  void TearDown() override {
    qt::ResetAllForTests();
    qt::RemoveTree(dir_);
  }
  // Replaces the archive on each call, so one test can load several texts in turn. The entry is
  // stored in capitals but asked for as "City01.txt", so a load also depends on the name lookup
  // ignoring case.
  bool LoadText(const fx::Bytes& text) {
    fx::WriteFile(dir_ + "/City.dat", fx::BuildArchive({{"CITY01.TXT", text}}));
    return gMessage.Load("City", "City01.txt");
  }
  bool LoadText(const std::string& text) { return LoadText(fx::Bytes(text.begin(), text.end())); }
  static Messages Held() {
    Messages out;
    for (int32_t n = 0; n < gMessage.GetMessageCount(); ++n) {
      // The inner vector is added before any token is read, so a message without tokens still
      // appears, as {}.
      out.emplace_back();
      for (int32_t i = 0; i < gMessage.GetTokenCount(n); ++i) out.back().push_back(gMessage.GetToken(n, i));
    }
    return out;
  }
  // Index 0 is the newest line, so the result runs from newest to oldest; empty slots are skipped.
  static std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < kLogLines; ++i) {
      if (!GetLogLine(i).empty()) lines.push_back(GetLogLine(i));
    }
    return lines;
  }
  // Shows message n over a do-nothing screen so that its tokens become the shown message.
  void ShowMessage(int32_t n) { gMessage.Show(n, &caller_); }

  std::string dir_;
  clProcess caller_;
};

struct TextLoadCase {
  const char* what;
  std::string file;
  bool loads;
  Messages messages;
  std::vector<std::string> log;
};

TEST_F(MessageTextTest, FilesBecomeMessagesOfTokens) {
  const std::string big = fx::RepeatChar("\xA4\x40", 150);  // 300 bytes of double-byte characters
  // The leading single byte shifts the pairs. A token keeps at most 255 bytes: here 1 + 127 * 2 =
  // 255 fits exactly, while in the unshifted text a 128th character would need 256, so it stops at
  // 254.
  const std::string odd = "x" + fx::RepeatChar("\xA4\x40", 150);
  // 256 tokens is the most a message may hold; one more fails the whole load, even when the
  // message before it was good. The number in the logged line counts messages from 0.
  std::string many256 = fx::NumberedTokens(256), many257 = fx::NumberedTokens(257);
  std::vector<std::string> tokens256;
  for (int i = 0; i < 256; ++i) tokens256.push_back(std::string("t").append(std::to_string(i)));
  const std::vector<TextLoadCase> cases = {
      {"tail dropped", "a b EN c EN d", true, {{"a", "b"}, {"c"}}, {}},
      {"last EN without line end", "a EN\nb EN", true, {{"a"}, {"b"}}, {}},
      {"two EN make an empty message", "EN EN", true, {{}, {}}, {}},
      {"CRLF, tabs and the other separators", "a\tb\r\nEN\r\nc\x0b\x0c d\x0d EN\r\n", true, {{"a", "b"}, {"c", "d"}}, {}},
      {"only a tail", "a b", true, {}, {}},
      {"256 tokens", "x EN " + many256 + " EN", true, {{"x"}, tokens256}, {}},
      {"257 tokens", "x EN " + many257 + " EN", false, {}, {"第1段訊息欄過長"}},
      {"257 tokens in the first message", many257 + " EN", false, {}, {"第0段訊息欄過長"}},
      {"300-byte token cut on a character", big + " EN", true, {{fx::RepeatChar("\xA4\x40", 127)}}, {}},
      {"300 bytes after a single byte", odd + " EN", true, {{"x" + fx::RepeatChar("\xA4\x40", 127)}}, {}},
      {"300 single bytes", std::string(300, 'a') + " EN", true, {{std::string(255, 'a')}}, {}},
      {"EN inside a word is text", "ENd aEN EN", true, {{"ENd", "aEN"}}, {}},
  };
  for (const TextLoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    // A failed load keeps nothing of what an earlier load held.
    ASSERT_TRUE(LoadText(std::string("old EN")));
    // The load has to run before Held and LogLines, which read what it left behind.
    EXPECT_EQ(LoadText(c.file), c.loads);
    EXPECT_EQ(Held(), c.messages);
    EXPECT_EQ(LogLines(), c.log);
  }
}

TEST_F(MessageTextTest, BuilderOptionsReadBack) {
  fx::MessageTextOptions crlf;
  crlf.lineEnd = fx::LineEnd::CrLf;
  crlf.tabs = true;
  crlf.finalLineEnd = false;
  ASSERT_TRUE(LoadText(fx::BuildMessageText({"a b", "", "c"}, crlf)));
  EXPECT_EQ(Held(), (Messages{{"a", "b"}, {}, {"c"}}));
  fx::MessageTextOptions tail;
  tail.tail = "d e";
  ASSERT_TRUE(LoadText(fx::BuildMessageText({"a"}, tail)));
  EXPECT_EQ(Held(), (Messages{{"a"}}));
}

// The archive is there but the entry is not. The earlier message is dropped all the same, and
// nothing is logged.
TEST_F(MessageTextTest, MissingFileFailsWithoutALine) {
  ASSERT_TRUE(LoadText(std::string("a EN")));
  EXPECT_FALSE(gMessage.Load("City", "City02.txt"));
  EXPECT_EQ(gMessage.GetMessageCount(), 0);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(MessageTextTest, LoadSetsTheWindowDefaults) {
  gMessage.SetMaxLines(3);
  ASSERT_TRUE(LoadText(std::string("a EN")));
  EXPECT_TRUE(gMessage.IsFinished());
  EXPECT_EQ(gMessage.GetShownCount(), 0);
  EXPECT_EQ(gMessage.GetCovered(), nullptr);
  EXPECT_EQ(gMessage.GetState(), clMessage::kText);
  EXPECT_EQ(gMessage.GetMaxLines(), 3);  // kept from before the load
  gMessage.SetMaxLines(1);
  EXPECT_EQ(gMessage.GetMaxLines(), 3);  // taken only above 1
  gMessage.SetMaxLines(2);
  EXPECT_EQ(gMessage.GetMaxLines(), 2);
}

TEST_F(MessageTextTest, GetNumberReadsDigitsMinusAndX) {
  // An "x" ends the number quietly, so "12x" gives 12 and "0x1" gives 0, whereas another letter,
  // as in "1a", gives 0 and a log line. Values beyond 32 bits stop at the nearest limit. The
  // message has tokens 0 to 8, so 9 and -1 are out of range.
  ASSERT_TRUE(LoadText(std::string("12x 0x1 1a -205 x 99999999999 -99999999999 - --3 EN")));
  ShowMessage(0);
  struct Case {
    int32_t token;
    int32_t value;
    const char* line;  // expected newest log line, or null for none
  } cases[] = {
      {0, 12, nullptr},
      {1, 0, nullptr},
      {2, 0, "clMessage::GetNumber 嘗試讀取非數字: 1a"},
      {3, -205, nullptr},
      {4, 0, nullptr},
      {5, 2147483647, nullptr},
      {6, -2147483647 - 1, nullptr},
      {7, 0, nullptr},
      {8, 0, nullptr},
      {9, 0, "clMessage::GetNumber 嘗試讀取超出資料長度的值"},
      {-1, 0, "clMessage::GetNumber 嘗試讀取超出資料長度的值"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    ClearLog();
    EXPECT_EQ(gMessage.GetNumber(c.token), c.value);
    // With no complaint the cleared log still has an empty newest line, hence "" for null.
    EXPECT_EQ(GetLogLine(0), c.line ? c.line : "");
  }
}

TEST_F(MessageTextTest, NumStrSpellsDigitsOneByOne) {
  char out[clMessage::kNumStrBytes];
  // The table is 11 double-byte glyphs, 22 bytes: the minus sign first, then the digits 0 to 9. A
  // digit d is therefore glyph d + 1, and -205 becomes the minus glyph followed by those for 2, 0
  // and 5.
  clMessage::NumStr(-205, "負零一二三四五六七八九", out, sizeof out);
  EXPECT_STREQ(out, "負二零五");
  clMessage::NumStr(-12, "－０１２３４５６７８９", out, sizeof out);
  EXPECT_STREQ(out, "－１２");
  // The lowest 32-bit value has no positive counterpart, so simply negating it would overflow.
  clMessage::NumStr(-2147483647 - 1, "－０１２３４５６７８９", out, sizeof out);
  EXPECT_STREQ(out, "－２１４７４８３６４８");
  EXPECT_TRUE(LogLines().empty());
  // Room for two glyphs and the terminator.
  char small[5];
  // Three digits need 6 bytes plus the terminator; with 5 the last glyph is left out whole.
  clMessage::NumStr(305, "負零一二三四五六七八九", small, sizeof small);
  EXPECT_STREQ(small, "三零");
  // A table of 20 bytes.
  std::strcpy(out, "old");
  // Ten glyphs lack the minus sign. The old content must be gone, not just left alone, when the
  // table is refused.
  clMessage::NumStr(7, "零一二三四五六七八九", out, sizeof out);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetLogLine(0), "clMessage::NumStr 輸入字串長度不合");
}

TEST_F(MessageTextTest, GetTextJoinsTokens) {
  // Message 2 spreads its 150 characters over two tokens, because a single token would be cut at
  // 127.
  ASSERT_TRUE(LoadText(std::string("a_b CR c EN \xA4\x5F_x NAME 3 EN ") + fx::RepeatChar("\xA4\x40", 127) + " " +
                       fx::RepeatChar("\xA4\x40", 23) + " EN x " + fx::RepeatChar("\xA4\x40", 30) + " EN"));
  char buffer[200];
  // Tokens are joined without a space between them; a blank comes only from "_", and "CR" turns
  // into "\n\r".
  gMessage.GetText(0, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), std::string("a b\n\rc"));
  // The trail byte 0x5F of a double-byte character stays; other commands are copied.
  gMessage.GetText(1, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), std::string("\xA4\x5F x") + "NAME3");
  // 300 bytes into a 41-byte field: 20 characters.
  char field[41];
  // 40 bytes remain beside the terminator, which is 20 whole characters.
  gMessage.GetText(2, field, sizeof field);
  EXPECT_EQ(std::string(field), fx::RepeatChar("\xA4\x40", 20));
  // After one single byte only 19 characters fit.
  gMessage.GetText(3, field, sizeof field);
  EXPECT_EQ(std::string(field), "x" + fx::RepeatChar("\xA4\x40", 19));
  // A bad number: the complaint goes to the buffer, not to the log.
  gMessage.GetText(4, buffer, sizeof buffer);
  // Max is the message count, so the highest valid number is 3.
  EXPECT_STREQ(buffer, "不正確的編號:4(Max4)");
  gMessage.GetText(-1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "不正確的編號:-1(Max4)");
  EXPECT_TRUE(LogLines().empty());
  // Cut on a character boundary there too.
  char tiny[4];
  // Three usable bytes hold one double-byte character, and the spare byte stays unused.
  gMessage.GetText(9, tiny, sizeof tiny);
  EXPECT_EQ(std::string(tiny), "\xA4\xA3");  // "不" in Big5
}

TEST_F(MessageTextTest, SampleMapTextsHoldVictoryAndDefeatTexts) {
  ASSERT_TRUE(LoadText(fx::BuildMessageText(fx::SampleMap01Texts())));
  EXPECT_EQ(gMessage.GetMessageCount(), static_cast<int32_t>(fx::SampleMap01Texts().size()));
  char buffer[200];
  for (int32_t n : {0, 1}) {
    // The buffer is much larger than 41 bytes, so the length check sees an overlong text instead
    // of one already cut to fit.
    gMessage.GetText(n, buffer, sizeof buffer);
    EXPECT_GT(std::strlen(buffer), 0u);
    EXPECT_LE(std::strlen(buffer), 40u);  // fits the campaign record's 41-byte fields
  }
  fx::MessageTextOptions town;
  town.lineEnd = fx::LineEnd::CrLf;
  ASSERT_TRUE(LoadText(fx::BuildMessageText(fx::SampleCity07Texts(), town)));
  EXPECT_EQ(gMessage.GetMessageCount(), static_cast<int32_t>(fx::SampleCity07Texts().size()));
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
