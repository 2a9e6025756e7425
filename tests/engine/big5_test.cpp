#include <gtest/gtest.h>

#include <cstring>

// The program's texts are compiled to Big5. If the build loses the charset
// flag, every log line and caption turns into UTF-8 and this fails.
TEST(Big5Literals, ChineseTextIsCompiledToBig5) {
  const char* none = "無";
  ASSERT_EQ(std::strlen(none), 2u);
  EXPECT_EQ(static_cast<unsigned char>(none[0]), 0xB5);
  EXPECT_EQ(static_cast<unsigned char>(none[1]), 0x4C);
  const char* log = "無法註冊顯示圖檔";
  EXPECT_EQ(std::strlen(log), 16u);
}
