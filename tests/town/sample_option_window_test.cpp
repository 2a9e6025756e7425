// The sample game's option menu window: its three pieces of "ComAni.sf2"
// (156 the top at (90, 104), one 157 per row beyond the fourth at
// (95, 194 + 30 k), 158 the bottom at (90, 194 + 30 x max(0, rows - 4)))
// join into one window for any row count. The real engine headless on the
// built data set, with a town of the test's own that opens a menu of n rows;
// the test reads the presented picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fixtures/archive_builder.h"
#include "fixtures/message_builder.h"
#include "fixtures/town_assembler.h"
#include "harness.h"
#include "media_fakes.h"
#include "town/city.h"
#include "town/city_option.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

constexpr uint16_t WindowRgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// Screen coordinates (the view starts one 48-pixel tile into the work image):
// the window's outer columns are x 42 and 265 (frames at x 90, 224 wide), its
// top row y 56; row i's text starts at (60, 90 + 30 i), 24 pixels high.
constexpr int kWindowLeft = 42, kWindowRight = 265, kTop = 56, kRowY = 90, kRowH = 30, kGlyphH = 24;
constexpr uint16_t kBorder = WindowRgb(28, 26, 18);
constexpr uint16_t kTextColour = 30546, kCursorColour = 32767;

class SampleOptionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/ComAni.dat")) << "the sample game is built with the tools";
    dir_ = qt::MakeTempDir();
    for (const auto& e : std::filesystem::directory_iterator(game))
      if (e.path().filename() != "City.dat")
        std::filesystem::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    // Towns 1-16: town n opens a menu of n rows, on a black view.
    std::vector<fx::ArchiveMember> towns;
    for (int n = 1; n <= 16; ++n) {
      std::string script = "scene 0\nmenu:\n option " + std::to_string(n) + "\n";
      for (int r = 0; r < n; ++r) script += " choice 選項" + std::to_string(r) + " 無\n";
      script += " goto menu\n";
      char dat[24], txt[24];
      std::snprintf(dat, sizeof dat, "CITY%02d.DAT", n);
      std::snprintf(txt, sizeof txt, "CITY%02d.TXT", n);
      towns.push_back({dat, fx::AssembleTown(script)});
      towns.push_back({txt, fx::BuildMessageText({"好"})});
    }
    ASSERT_TRUE(fx::WriteFile(dir_ + "/City.dat", fx::BuildArchive(towns)));
    // No movie opens (the fake library knows none): the title comes at once.
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, dir_);
    ASSERT_TRUE(h_->Start());
  }
  void TearDown() override {
    h_.reset();
    qt::RemoveTree(dir_);
  }
  uint16_t At(int x, int y) const { return h_->LastPresented()->At(x, y); }

  std::string dir_;
  fake::FakeMedia media_;
  std::unique_ptr<qt::Harness> h_;
};

TEST_F(SampleOptionWindow, PiecesJoinIntoOneWindowAroundEveryRow) {
  for (int rows : {1, 4, 5, 10, 16}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    gCity.LoadCity(rows);
    for (int f = 0; f < 10 && gEngine.GetProcess() != &gCityOption; ++f) h_->RunFrames(1);
    ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
    ASSERT_EQ(gCityOption.GetRowCount(), rows);
    h_->RunFrames(1);
    // The bottom piece ends 76 pixels below its place: y 194 + 30 x
    // max(0, rows - 4) + 75 in the work image.
    const int bottom = 194 + 30 * std::max(0, rows - 4) + 75 - 48;
    const int lastY = std::min(bottom, 479);
    // The top edge, then both side borders without a gap down to the bottom
    // edge (or the view's last line).
    for (int x = kWindowLeft; x <= kWindowRight; x += 7) EXPECT_EQ(At(x, kTop), kBorder) << "top edge at x " << x;
    for (int y = kTop; y <= lastY; ++y) {
      ASSERT_EQ(At(kWindowLeft, y), kBorder) << "left border at y " << y;
      ASSERT_EQ(At(kWindowRight, y), kBorder) << "right border at y " << y;
    }
    if (bottom <= 479) {
      for (int x = kWindowLeft; x <= kWindowRight; x += 7) EXPECT_EQ(At(x, bottom), kBorder) << "bottom edge at x " << x;
      if (bottom < 479) {
        EXPECT_NE(At(kWindowLeft, bottom + 1), kBorder) << "the window ends at its bottom edge";
      }
    }
    EXPECT_NE(At(kWindowLeft - 1, kTop + 10), kBorder);
    EXPECT_NE(At(kWindowRight + 1, kTop + 10), kBorder);
    // Every pixel in a text colour lies inside the window's borders; each
    // row that the view shows has its text, in its own band.
    std::vector<int> inRow(static_cast<size_t>(rows), 0);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint16_t c = At(x, y);
        if (c != kTextColour && c != kCursorColour) continue;
        ASSERT_TRUE(x > kWindowLeft + 4 && x < kWindowRight - 4 && y > kTop + 4 && y < bottom - 4)
            << "text colour outside the window at (" << x << ", " << y << ")";
        const int row = (y - kRowY) / kRowH;
        ASSERT_GE(y, kRowY);
        ASSERT_LT(row, rows);
        ASSERT_LT(y - kRowY - row * kRowH, kGlyphH) << "text between rows at y " << y;
        ++inRow[static_cast<size_t>(row)];
      }
    }
    for (int r = 0; r < rows; ++r)
      if (kRowY + r * kRowH + kGlyphH <= 480) {
        EXPECT_GT(inRow[static_cast<size_t>(r)], 0) << "row " << r;
      }
  }
}

}  // namespace
