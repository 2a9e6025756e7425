// Rising numbers over units and the border mask of the battle view: slots,
// rises, the digit sets, the view's scroll, the frozen frame and the strips.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "battle/border_mask.h"
#include "battle/damage_numbers.h"
#include "battle/scene.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/combat_banks.h"
#include "harness.h"

namespace {

// A started engine whose first interface bank is a frame-ID bank (frame k a
// square of colour k + 1), on a 20 x 20 map with two units.
class Numbers : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::HarnessOptions options;
    options.writeData = false;
    h_ = std::make_unique<qt::Harness>(options);
    fx::FrameIdSpec digits;
    digits.frames = 80;
    digits.size = 6;
    qt::DataSetOptions data;
    data.omit = {"wbar1.sf2"};
    qt::WriteStartupData(h_->DataDir(), data, {{"Data", "wbar1.sf2", fx::BuildFrameIdBank(digits)}});
    ASSERT_TRUE(h_->Start());
    gScene.SetMapForTests(20, 20);
    for (auto [x, y] : {std::pair{96, 144}, std::pair{240, 48}}) {
      auto icon = std::make_unique<clIcon>();
      icon->SetPos(x, y);
      gScene.AddIcon(std::move(icon));
    }
    ClearLog();
  }
  // The frame a pixel of the screen shows (-1 for none).
  static int32_t FrameAt(int32_t x, int32_t y) { return fx::FrameFromColour(gScreen.GetPixel(x, y)); }
  static void Redraw() {
    gScreen.Clear(0);
    gDamageNumbers.Draw();
  }
  std::unique_ptr<qt::Harness> h_;
};

TEST_F(Numbers, ThirtySlotsTheThirtyFirstAndUnknownUnitsAreDropped) {
  gDamageNumbers.Add(2, 0, 5);
  gDamageNumbers.Add(-1, 0, 5);
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 0);
  for (int i = 0; i < 30; ++i) gDamageNumbers.Add(i % 2, 0, i);
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 30);
  gDamageNumbers.Add(0, 0, 99);
  EXPECT_EQ(gDamageNumbers.GetActiveCount(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(gDamageNumbers.GetSlot(i).value, i);
  // A freed slot is the lowest one taken next.
  gDamageNumbers.Reset();
  gDamageNumbers.Add(1, 3, 7);
  const clDamageNumbers::Slot& s = gDamageNumbers.GetSlot(0);
  EXPECT_EQ(s.x, 250);
  EXPECT_EQ(s.y, 28);
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.age, 0);
}

TEST_F(Numbers, ModeZeroRisesThirtyTwoPixelsOthersSixteen) {
  struct Row {
    int32_t mode, lastY, goneY;
  };
  // Unit 0 at y 144: the number starts at 124 and is drawn at ages 0-15.
  for (Row row : {Row{0, 124 - 30, 124 - 32}, Row{1, 124 - 15, 124 - 16}, Row{-4, 124 - 15, 124 - 16}}) {
    gDamageNumbers.Reset();
    gDamageNumbers.Add(0, row.mode, 1);
    for (int f = 0; f < 15; ++f) gDamageNumbers.PostUpdate();
    EXPECT_EQ(gDamageNumbers.GetSlot(0).active, 1) << row.mode;
    EXPECT_EQ(gDamageNumbers.GetSlot(0).y, row.lastY) << row.mode;
    gDamageNumbers.PostUpdate();
    EXPECT_EQ(gDamageNumbers.GetSlot(0).active, 0) << row.mode;
    EXPECT_EQ(gDamageNumbers.GetSlot(0).y, row.goneY) << row.mode;
  }
}

TEST_F(Numbers, DigitSetsByTheSignAndThePlaceFollowsTheView) {
  ASSERT_EQ(gSettings.tileWidth, 48);
  ASSERT_EQ(gSettings.tileHeight, 48);
  // Unit 0 at (96, 144): x 96 + 10 + 48 + 8 = 162, y 144 - 20 + 48 = 172.
  gDamageNumbers.Add(0, 0, -120);
  Redraw();
  EXPECT_EQ(FrameAt(163, 173), 23);  // "1" from frame 22
  EXPECT_EQ(FrameAt(172, 173), 24);  // "2", advance 9
  EXPECT_EQ(FrameAt(181, 173), 22);  // "0"
  EXPECT_EQ(FrameAt(190, 173), -1);
  gDamageNumbers.Reset();
  gDamageNumbers.Add(0, 0, 0);
  gDamageNumbers.Add(1, 0, 37);
  Redraw();
  EXPECT_EQ(FrameAt(163, 173), 12);
  // Unit 1 at (240, 48): x 306, y 76.
  EXPECT_EQ(FrameAt(307, 77), 15);
  EXPECT_EQ(FrameAt(316, 77), 19);
  gScene.SetViewPos(48, 24);
  Redraw();
  EXPECT_EQ(FrameAt(163 - 48, 173 - 24), 12);
  EXPECT_EQ(FrameAt(163, 173), -1);
}

TEST_F(Numbers, TheLowestValueShowsTheLargestMagnitude) {
  gDamageNumbers.Add(0, 0, INT32_MIN);
  Redraw();
  // 2147483647 from frame 22: "2" is frame 24.
  EXPECT_EQ(FrameAt(163, 173), 24);
  EXPECT_EQ(FrameAt(163 + 9 * 9, 173), 29);
}

// The scene with a freeze renewed every frame, as the overlays do.
class FrozenOverlay : public clProcess {
 public:
  void Update() override {
    gScene.Freeze();
    gScene.Update();
  }
  void EnterDrawList() override { gScene.EnterDrawList(); }
  void PostUpdate() override { gScene.PostUpdate(); }
};

bool InDrawList(const qt::Harness& h, const void* object, int32_t depth) {
  for (const auto& e : h.DrawList())
    if (e.object == object && e.depth == depth) return true;
  return false;
}

TEST_F(Numbers, TheSceneFrameEntersTheMaskAndAlwaysTheNumbers) {
  gEngine.SetProcess(&gScene);
  h_->RunFrames(3);  // two settling frames
  EXPECT_TRUE(InDrawList(*h_, &gBorderMask, 40000));
  EXPECT_TRUE(InDrawList(*h_, &gDamageNumbers, 100000));
  gDamageNumbers.Add(0, 0, 8);
  FrozenOverlay frozen;
  gEngine.SetProcess(&frozen);
  h_->RunFrames(1);
  EXPECT_FALSE(InDrawList(*h_, &gBorderMask, 40000));
  EXPECT_TRUE(InDrawList(*h_, &gDamageNumbers, 100000));
  // Drawn at age 0 and risen once while frozen.
  EXPECT_EQ(FrameAt(163, 173), 20);
  EXPECT_EQ(gDamageNumbers.GetSlot(0).y, 122);
  // Numbers rising when the map is released finish on the next one.
  gScene.SetMapForTests(5, 5);
  EXPECT_EQ(gDamageNumbers.GetSlot(0).active, 1);
  EXPECT_EQ(GetLogLine(0), "");
}

TEST_F(Numbers, TheMaskBlanksTheFirstAndLastEightColumnsOfTheView) {
  gScreen.Clear(0x7FFF);
  gBorderMask.Draw();
  for (int32_t y : {0, 47, 48, 300, 527, 528}) {
    for (int32_t x = 0; x < gScreen.GetWidth(); ++x) {
      const bool strip = y >= 48 && y < 528 && ((x >= 48 && x <= 55) || (x >= 680 && x <= 687));
      ASSERT_EQ(gScreen.GetPixel(x, y), strip ? 0 : 0x7FFF) << x << "," << y;
    }
  }
}

}  // namespace
