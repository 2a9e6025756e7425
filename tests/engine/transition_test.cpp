// Screen transitions through the real frame: the snapshot, exactly one file
// frame over each new picture, skipped draw passes, restarts, short files and
// the missing-file line.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/transition_builder.h"
#include "harness.h"

namespace {

// A screen whose picture is one colour over the whole work image.
class Painter : public clProcess {
 public:
  uint16_t colour = 0x1234;
  void EnterDrawList() override { gEngine.AddDraw(this, 0); }
  void Draw() override { gScreen.Clear(colour); }
};

// Frame k paints four copies of snapshot pixel k (row 0, column k) over the
// first four view pixels, then skips six; the second row copies the four
// pixels from column 8 on.
fx::FbxFrame Frame(uint32_t k) {
  fx::FbxFrame f;
  f.width = 10;
  f.rows = 2;
  f.runs = fx::FbxRepeat(4, k);
  for (uint8_t b : fx::FbxSkip(6)) f.runs.push_back(b);
  for (uint8_t b : fx::FbxSequence(4, 8)) f.runs.push_back(b);
  for (uint8_t b : fx::FbxList({640, 641, 642, 643, 644, 645})) f.runs.push_back(b);
  return f;
}

class ScreenTransition : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::HarnessOptions options;
    options.writeData = false;
    h_ = std::make_unique<qt::Harness>(options);
    auto three = fx::BuildTransition({Frame(0), Frame(1), Frame(2)});
    auto none = fx::BuildTransition({Frame(0)}, 0);
    auto overstated = fx::BuildTransition({Frame(0), Frame(1)}, 1000);
    qt::WriteStartupData(h_->DataDir(), {},
                         {{"Data", "T3.fbx", three},
                          {"Data", "T0.fbx", none},
                          {"Data", "Big.fbx", overstated},
                          {"Data", "Tiny.fbx", fx::Bytes{2, 0}}});
    ASSERT_TRUE(h_->Start());
    gEngine.SetProcess(&painter_);
    ClearLog();
  }
  // The last picture: view row 0 columns 0-9 hold 100 + column, row 1 holds
  // 200 + column.
  static void OldPicture() {
    gScreen.Clear(0);
    for (int32_t c = 0; c < 10; ++c) {
      gScreen.PutPixel(48 + c, 48, static_cast<uint16_t>(100 + c));
      gScreen.PutPixel(48 + c, 49, static_cast<uint16_t>(200 + c));
    }
  }
  // What the view shows in row r, columns 0-9, after a frame.
  static std::vector<uint16_t> Row(int32_t r) {
    std::vector<uint16_t> v;
    for (int32_t c = 0; c < 10; ++c) v.push_back(gScreen.GetPixel(48 + c, 48 + r));
    return v;
  }
  static std::vector<uint16_t> Painted(uint16_t first, uint16_t rest) {
    return {first, first, first, first, rest, rest, rest, rest, rest, rest};
  }
  std::unique_ptr<qt::Harness> h_;
  Painter painter_;
};

constexpr uint16_t kNew = 0x1234;

TEST_F(ScreenTransition, ThreeFramesPaintExactlyTheNextThreePictures) {
  OldPicture();
  ASSERT_TRUE(gEngine.LoadTransition("T3.fbx"));
  for (uint16_t k = 0; k < 3; ++k) {
    h_->RunFrames(1);
    EXPECT_EQ(Row(0), Painted(static_cast<uint16_t>(100 + k), kNew)) << k;
    EXPECT_EQ(Row(1), (std::vector<uint16_t>{108, 109, 0, 0, 200, 201, 202, 203, 204, 205})) << k;
    // Nothing is painted past the frame's width.
    EXPECT_EQ(gScreen.GetPixel(58, 48), kNew);
  }
  // The presented picture carries the transition frame.
  const auto* shown = h_->LastPresented();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->At(0, 0), 102);
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(kNew, kNew));
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(ScreenTransition, SkippedDrawPassesStillAdvanceIt) {
  OldPicture();
  ASSERT_TRUE(gEngine.LoadTransition("T3.fbx"));
  gFrameSkip = 1;
  gFrameTimer.framesOwed = 2;
  painter_.colour = 0x0555;
  h_->RunFrames(2);  // both draw passes skipped
  EXPECT_EQ(Row(0)[0], 101);
  EXPECT_EQ(Row(0)[4], 104);  // the old picture stays where nothing is painted
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(102, 0x0555));
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(0x0555, 0x0555));
  gFrameSkip = 0;
}

TEST_F(ScreenTransition, CountZeroPlaysNothingButTakesTheSnapshot) {
  OldPicture();
  ASSERT_TRUE(gEngine.LoadTransition("T0.fbx"));
  EXPECT_EQ(gEngine.GetTransitionFrameCount(), 0);
  EXPECT_EQ(gEngine.GetSnapshot().GetPixel(3, 0), 103);
  EXPECT_EQ(gEngine.GetSnapshot().GetPixel(2, 1), 202);
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(kNew, kNew));
}

TEST_F(ScreenTransition, ASecondStartRestartsWithANewSnapshot) {
  OldPicture();
  ASSERT_TRUE(gEngine.LoadTransition("T3.fbx"));
  h_->RunFrames(2);
  EXPECT_EQ(gEngine.GetTransitionNextFrame(), 2);
  // The picture now shown (frame 1 over the new screen) becomes the snapshot.
  ASSERT_TRUE(gEngine.LoadTransition("T3.fbx"));
  EXPECT_EQ(gEngine.GetTransitionNextFrame(), 0);
  EXPECT_EQ(gEngine.GetSnapshot().GetPixel(0, 0), 101);
  EXPECT_EQ(gEngine.GetSnapshot().GetPixel(5, 0), kNew);
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(101, kNew));
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(101, kNew));  // snapshot pixels 0-3 are 101
  EXPECT_EQ(gEngine.GetSnapshot().GetPixel(0, 1), 108);
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(101, kNew));
  EXPECT_EQ(gEngine.GetTransitionNextFrame(), 3);
  h_->RunFrames(1);
  EXPECT_EQ(Row(0), Painted(kNew, kNew));
}

TEST_F(ScreenTransition, ShortFilesAndMissingFiles) {
  struct Row {
    const char* name;
    int32_t count;
    bool started;
    const char* log;
  };
  // Big.fbx claims 1000 frames in 108 bytes (4 + 2 entries of 16 + two
  // frames of 36 run bytes): 6 entries fit.
  for (Row row : {Row{"Big.fbx", 6, true, ""}, Row{"Tiny.fbx", 0, true, ""},
                  Row{"None.fbx", 0, false, "找不到效果檔:Data\\None.fbx"}}) {
    ClearLog();
    ASSERT_TRUE(gEngine.LoadTransition("T3.fbx"));
    EXPECT_EQ(gEngine.LoadTransition(row.name), row.started) << row.name;
    EXPECT_EQ(gEngine.GetTransitionFrameCount(), row.count) << row.name;
    EXPECT_EQ(gEngine.GetTransitionNextFrame(), 0) << row.name;
    EXPECT_EQ(GetLogLine(0), row.log) << row.name;
    h_->RunFrames(3);
    EXPECT_EQ(GetLogLine(0), row.log) << row.name;
  }
}

}  // namespace
