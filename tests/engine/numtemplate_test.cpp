/*
 * Checks templates that mix literal text with number fields, and the small string class next to
 * them. Parse splits a template into segments, each either text or a run of one placeholder
 * character, and Format then fills every run from an array of ten values, so one parsed template
 * can be formatted repeatedly. A refused Parse keeps the previous segments until Free drops them.
 * The string class follows the same rule: a refused Format leaves the old text in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/clstring.h"
#include "engine/numtemplate.h"

namespace {

struct TemplateCase {
  const char* name;
  std::string tmpl;
  // The cases list only the first few values; the language sets the rest to zero.
  int values[10];
  std::string expected;
};

TEST(NumTemplateTest, FillsPlaceholdersZeroPaddedToTheirRunLength) {
  // The run length is the exact width of the output. 123 in two places keeps its leading digits,
  // 12, and the minus sign takes one of the places, so -5 in three gives -05.
  const TemplateCase cases[] = {
      {"two-digit field", "LV??", {7}, "LV07"},
      {"a longer number keeps its first digits", "LV??", {123}, "LV12"},
      {"value 1", "a!b", {0, 5}, "a5b"},
      {"every placeholder", "?!@#$%^&*(", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "0123456789"},
      {"two fields of one value", "??:??", {42}, "42:42"},
      {"neighbouring fields split by character", "?\?!!!", {3, 45}, "03045"},
      {"negative numbers keep the sign", "[???]", {-5}, "[-05]"},
      {"literal only", "HP/MP", {1, 2}, "HP/MP"},
      {"empty", "", {1}, ""},
      {"twenty characters", "????????????????????", {12345}, "00000000000000012345"},
  };
  for (const TemplateCase& c : cases) {
    clNumTemplate t;
    ASSERT_TRUE(t.Parse(c.tmpl.c_str())) << c.name;
    EXPECT_EQ(t.Format(c.values), c.expected) << c.name;
  }
}

TEST(NumTemplateTest, RunsBecomeSegments) {
  clNumTemplate t;
  // The backslash keeps the two question marks and the slash from being read as a trigraph, which
  // older language modes turn into a backslash.
  ASSERT_TRUE(t.Parse("Lv?\?/!!!x"));
  const auto& s = t.GetSegments();
  ASSERT_EQ(s.size(), 5u);
  // An index of -1 marks literal text.
  EXPECT_EQ(s[0].value, -1);
  EXPECT_EQ(s[0].text, "Lv");
  EXPECT_EQ(s[1].value, 0);
  EXPECT_EQ(s[1].width, 2);
  EXPECT_EQ(s[2].text, "/");
  EXPECT_EQ(s[3].value, 1);
  EXPECT_EQ(s[3].width, 3);
  EXPECT_EQ(s[4].text, "x");
}

TEST(NumTemplateTest, TemplatesOverTwentyCharactersAreRefusedAndKeepTheOldOnes) {
  clNumTemplate t;
  ASSERT_TRUE(t.Parse("?"));
  EXPECT_FALSE(t.Parse("?????????????????????"));  // 21
  EXPECT_FALSE(t.Parse(nullptr));
  const int v[10] = {4};
  EXPECT_EQ(t.Format(v), "4");
  t.Free();
  EXPECT_EQ(t.Format(v), "");
}

TEST(NumTemplateTest, Big5TrailBytesAreNotPlaceholders) {
  // A4 40 is one Big5 character whose trail byte is '@' (placeholder 2);
  // A1 3F is not a character (3F cannot be a trail byte), so '?' stays a field.
  const std::string tmpl = "\xA4\x40@\xA1?";
  clNumTemplate t;
  ASSERT_TRUE(t.Parse(tmpl.c_str()));
  const int v[10] = {8, 0, 6};
  // The literal is split because a hex escape takes in every hex digit after it: the 6 would
  // become part of \x40 and the 8 part of \xA1.
  EXPECT_EQ(t.Format(v), "\xA4\x40" "6\xA1" "8");
}

TEST(NumTemplateTest, FormatIntoABufferCutsAndTerminates) {
  clNumTemplate t;
  ASSERT_TRUE(t.Parse("AB???"));
  const int v[10] = {42};
  char out[4] = {'x', 'x', 'x', 'x'};
  // Four bytes hold three characters and the terminator, so AB042 is cut to AB0.
  t.Format(out, sizeof out, v);
  EXPECT_STREQ(out, "AB0");
  char whole[16];
  t.Format(whole, sizeof whole, v);
  EXPECT_STREQ(whole, "AB042");
}

TEST(NumTemplateTest, PlaceholderIndex) {
  const struct {
    char c;
    int index;
  } cases[] = {{'?', 0}, {'!', 1}, {'@', 2}, {'#', 3}, {'$', 4}, {'%', 5}, {'^', 6},
               {'&', 7}, {'*', 8}, {'(', 9}, {')', -1}, {'a', -1}, {'0', -1}, {'\0', -1}};
  for (const auto& c : cases) EXPECT_EQ(clNumTemplate::GetPlaceholderIndex(c.c), c.index) << c.c;
}

TEST(ClStringTest, SetCopyAndFree) {
  clString a, b;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_FALSE(a.Set(nullptr));
  ASSERT_TRUE(a.Set("劍"));
  EXPECT_STREQ(a.Get(), "劍");
  b.Copy(a);
  a.Set("x");
  EXPECT_STREQ(b.Get(), "劍");
  clString empty;
  b.Copy(empty);
  EXPECT_TRUE(b.IsEmpty());
  a.Free();
  EXPECT_TRUE(a.IsEmpty());
}

// A copy that freed its target before reading the source would lose the text here.
TEST(ClStringTest, CopyOntoItselfKeepsTheText) {
  clString a;
  ASSERT_TRUE(a.Set("abc"));
  a.Copy(a);
  EXPECT_STREQ(a.Get(), "abc");
}

// Accepts a format only if it consumes exactly one int. %% consumes nothing and may stay, while
// %s, %n, %ld, a star or a second conversion would read an argument of another type or one that
// was never passed.
TEST(ClStringTest, FormatTakesOneIntegerConversionOnly) {
  const struct {
    const char* format;
    int value;
    bool ok;
    const char* expected;
  } cases[] = {
      {"%d", 42, true, "42"},
      {"%03d", 7, true, "007"},
      {"Lv%2d%%", 5, true, "Lv 5%"},
      {"%x", 255, true, "ff"},
      {"%s", 1, false, nullptr},
      {"%d%d", 1, false, nullptr},
      {"%n", 1, false, nullptr},
      {"%*d", 1, false, nullptr},
      {"%ld", 1, false, nullptr},
      {"no number", 1, false, nullptr},
      {"%", 1, false, nullptr},
  };
  for (const auto& c : cases) {
    clString s;
    s.Set("old");
    EXPECT_EQ(s.Format(c.value, c.format), c.ok) << c.format;
    EXPECT_STREQ(s.Get(), c.ok ? c.expected : "old") << c.format;
  }
}

}  // namespace
