// The option menu and the tint over the town.
#include <gtest/gtest.h>

#include "data/flagmap.h"
#include "engine/colorbox.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "fixtures/sf2_builder.h"
#include "town/city_fade.h"
#include "town/city_option.h"
#include "town_test_support.h"

namespace {

// Three marker colours, distinct so that a pixel shows which frame was drawn, and not 0, because
// WindowFrames takes 0 to mean an empty frame.
constexpr uint16_t kTop = 0x0C01, kMiddle = 0x0C02, kBottom = 0x0C03;  // window frames 156-158

// Builds a bank of 159 frames, just enough for index 158 to exist. The frames before 156 are empty
// and serve to put the three pieces at the right indexes.
fx::Bytes WindowFrames() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int f = 0; f < 159; ++f) {
    const uint16_t colour = f == 156 ? kTop : f == 157 ? kMiddle : f == 158 ? kBottom : 0;
    if (colour == 0) {
      b.AddFrame(fx::Sf2Frame{});
    } else {
      b.AddSpriteFrame(b.AddPicture(16, 16, std::vector<uint16_t>(256, colour)), 0, 0);
    }
  }
  return fx::BuildSf2(b);
}

// A background of two frames, each filling the view in one grey.
fx::Bytes Background(uint16_t first, uint16_t second) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  b.AddSpriteFrame(b.AddPicture(640, 480, std::vector<uint16_t>(640 * 480, first)), 0, 0, 1);
  b.AddSpriteFrame(b.AddPicture(640, 480, std::vector<uint16_t>(640 * 480, second)), 0, 0, 1);
  return fx::BuildSf2(b);
}

// Puts v into all three 5-bit channels, so v must lie in 0 to 31. Grey(4) is 4096 + 128 + 4 =
// 4228.
uint16_t Grey(int v) { return static_cast<uint16_t>((v << 10) | (v << 5) | v); }

class CityOverlay : public tt::TownTest {
 protected:
  bool WantFont() override { return true; }
  std::vector<qt::ExtraMember> ExtraData() override { return {{"Data", "ComAni.sf2", WindowFrames()}}; }
  void LoadWithBackground(const std::string& script, uint16_t first, uint16_t second) {
    WriteTown(1, script, {"好"}, {{"BACK.SF2", Background(first, second)}});
    gCity.LoadCity(1);
  }
  // Takes view coordinates. The view begins at (48, 48) of the screen, so its corner (639, 479) is
  // read at (687, 527).
  uint16_t ViewPixel(int x, int y) const { return gScreen.GetPixel(x + 48, y + 48); }
};

// Alternates a menu of three rows with one of two without end, so a test can see what happens to
// the cursor when the row count shrinks and grows.
const char* kThreeOptions =
    "scene 0\n bg back\nagain:\n option 3\n choice A 無\n choice B 無\n choice C 無\n endoption\n"
    " option 2\n choice A 無\n choice B 無\n goto again\n";

TEST_F(CityOverlay, CursorIsKeptBetweenOpeningsUntilTheRowsAreFewer) {
  LoadWithBackground(kThreeOptions, Grey(4), Grey(5));
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
  EXPECT_EQ(gCityOption.GetRowCount(), 3);
  EXPECT_EQ(gCityOption.GetCursor(), 0);
  Press(clKeyInput::kDown);
  Press(clKeyInput::kDown);
  Press(13);
  EXPECT_EQ(gCity.GetChosenOption(), 2);
  h_->RunFrames(1);  // the next option command: two rows, the cursor starts over
  ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
  EXPECT_EQ(gCityOption.GetRowCount(), 2);
  // The cursor was on row 2, which a menu of two rows does not have, so it returns to 0.
  EXPECT_EQ(gCityOption.GetCursor(), 0);
  Press(clKeyInput::kDown);
  // The right button cancels: the choice is -1, yet the cursor keeps the row it had moved to.
  h_->RButtonDown(10, 10);
  EXPECT_EQ(gCity.GetChosenOption(), -1);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  h_->RunFrames(1);  // back to three rows: the cursor on row 1 stays
  ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
  EXPECT_EQ(gCityOption.GetCursor(), 1);
  h_->LButtonDown(600, 470);  // a click anywhere takes the cursor's row
  EXPECT_EQ(gCity.GetChosenOption(), 1);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CityOverlay, MouseRows) {
  LoadWithBackground(kThreeOptions, Grey(4), Grey(5));
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
  struct Move {
    int x, y, cursor;
  };
  // Row = (y - 80) / 30 truncated toward zero; columns 60-187.
  const std::vector<Move> moves = {{100, 140, 2}, {100, 110, 1}, {59, 85, 1},  {188, 85, 1}, {60, 85, 0},
                                   {187, 169, 2}, {100, 79, 0},  {100, 51, 0}, {100, 200, 0}, {100, 49, 0}};
  // The order of the moves matters, because a point outside the rows leaves the cursor where the
  // last move put it. At y = 79, -1 / 30 truncates to row 0, while y = 49 gives -1 and y = 200
  // gives 4, both outside, so the 0 stays. The points at x = 59 and 188 keep row 1 in the same
  // way.
  for (const Move& m : moves) {
    h_->MouseMove(m.x, m.y);
    EXPECT_EQ(gCityOption.GetCursor(), m.cursor) << m.x << "," << m.y;
  }
}

TEST_F(CityOverlay, DrawsTheWindowAndTheRowsOverTheAnimatedTown) {
  std::string script = "scene 0\n bg back\n option 6\n";
  for (const char* c : {"A", "B", "C", "D", "E", "F"}) script += std::string(" choice ") + c + " 無\n";
  LoadWithBackground(script + " save\n", Grey(4), Grey(5));
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gCityOption);
  const int backgroundFrame = gCity.GetBackground().GetAni().GetFrame();
  Press(clKeyInput::kDown);
  h_->RunFrames(1);
  // The town's background goes on animating beneath the menu.
  EXPECT_NE(gCity.GetBackground().GetAni().GetFrame(), backgroundFrame);
  // Frame 156 at (90, 104), 157 for rows five and six at (95, 194) and
  // (95, 224), 158 at (90, 254).
  EXPECT_EQ(gScreen.GetPixel(90, 104), kTop);
  EXPECT_EQ(gScreen.GetPixel(95, 194), kMiddle);
  EXPECT_EQ(gScreen.GetPixel(95, 224), kMiddle);
  EXPECT_EQ(gScreen.GetPixel(90, 254), kBottom);
  // Middle pieces are 30 apart, so one too many would show up here.
  EXPECT_NE(gScreen.GetPixel(95, 284), kMiddle);
  // Row i's text at (108, 138 + 30 i): the cursor's row in 32767, the others 30546.
  for (int i = 0; i < 6; ++i) {
    // One press of Down has put the cursor on row 1, whose letter B is read at y = 168.
    const uint16_t colour = i == 1 ? 32767 : 30546;
    EXPECT_EQ(fx::ReadGlyphIdentity(gScreen.GetPixels(), gScreen.GetWidth(), 108, 138 + 30 * i, colour), 'A' + i)
        << i;
  }
}

// A tint from 16 to 0 over 25 frames: frame 1 draws 16, frame k >= 2 draws
// 16 - 16 (k - 2) / 25; then the town is current and the box gone.
TEST_F(CityOverlay, TintStepsFromLevelToLevel) {
  LoadWithBackground("scene 0\n bg back\n tint 16 0 20000000 25\n setflag 雲霧 1\n save\n", Grey(16), Grey(16));
  for (int k = 1; k <= 25; ++k) {
    h_->RunFrames(1);
    // A tint scales each channel by level / 16, so over a grey of 16 the pixel equals the level.
    // The division truncates: at frame 25, 16 x 23 / 25 is 14, which leaves 2 and not 0.
    const int level = k == 1 ? 16 : 16 - 16 * (k - 2) / 25;
    EXPECT_EQ(ViewPixel(320, 240), Grey(level)) << "frame " << k;
    EXPECT_EQ(ViewPixel(0, 0), Grey(level)) << "frame " << k;
    // Frame 25 still draws the tint but has already handed control back, so the fade is not
    // expected to be current there.
    if (k < 25) {
      EXPECT_EQ(gEngine.GetProcess(), &gCityFade) << "frame " << k;
    }
  }
  EXPECT_EQ(ViewPixel(639, 479), Grey(2));
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  EXPECT_EQ(ViewPixel(320, 240), Grey(16));
  for (int i = 0; i < clColorBoxPool::kUsable; ++i) EXPECT_FALSE(gColorBoxPool.GetBox(i)->IsCreated()) << i;
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CityOverlay, TintStandsTheTownStill) {
  LoadWithBackground("scene 0\n bg back\n tint 16 16 0 6\n save\n", Grey(3), Grey(9));
  h_->RunFrames(1);
  const int frame = gCity.GetBackground().GetAni().GetFrame();
  // With the frame before the loop these make five of the tint's six, so the fade is in charge
  // throughout. The two background frames would otherwise alternate.
  for (int k = 0; k < 4; ++k) {
    h_->RunFrames(1);
    EXPECT_EQ(gCity.GetBackground().GetAni().GetFrame(), frame);
  }
}

TEST_F(CityOverlay, TintLevelsAboveThirtyTwoActAsThirtyTwo) {
  LoadWithBackground("scene 0\n bg back\n tint 200 40 0 3\n save\n", Grey(10), Grey(10));
  for (int k = 1; k <= 3; ++k) {
    h_->RunFrames(1);
    // 32 is double brightness: 10 x 32 / 16 = 20. An uncapped 200 would give another value.
    EXPECT_EQ(ViewPixel(100, 100), Grey(20)) << k;
  }
  EXPECT_EQ(gCityFade.GetFrom(), 32);
  EXPECT_EQ(gCityFade.GetTo(), 32);
}

TEST_F(CityOverlay, TintOfNoFramesHandsBackAtOnce) {
  LoadWithBackground("scene 0\n bg back\n tint 16 0 0 0\n setflag 雲霧 1\n save\n", Grey(8), Grey(8));
  h_->RunFrames(1);
  // With no frames to draw, the town is current again within the same frame, and the script goes
  // on in the next.
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  EXPECT_TRUE(LogLines().empty());
}

// Boxes left over from a battle do not reach the town: the load releases them.
TEST_F(CityOverlay, LoadingATownReleasesLeftoverBoxes) {
  ColorBoxRecord box;
  box.dst = &gScreen;
  box.width = box.height = 8;
  box.lifetime = 1000;
  // Fills every usable slot, with a lifetime far longer than the test, so a free slot later can
  // only come from the load.
  for (int i = 0; i < clColorBoxPool::kUsable; ++i) ASSERT_EQ(gColorBoxPool.Add(box), i);
  LoadWithBackground("scene 0\n bg back\n tint 16 8 0 4\n save\n", Grey(8), Grey(8));
  h_->RunFrames(2);
  // The fade got slot 0, which was taken before the load.
  EXPECT_EQ(gCityFade.GetBox(), 0);
  EXPECT_EQ(ViewPixel(10, 10), Grey(8));
  h_->RunFrames(1);  // frame 3: level 16 - 8 x 1 / 4 = 14 over a grey of 8
  // The channels become 8 x 14 / 16 = 7.
  EXPECT_EQ(ViewPixel(10, 10), Grey(7));
}

// A missing background keeps the one shown.
TEST_F(CityOverlay, MissingBackgroundKeepsTheOldOne) {
  LoadWithBackground("scene 0\n bg back\n bg nothing\n save\n", Grey(6), Grey(6));
  h_->RunFrames(1);
  // The failed line logs one message and does not stop the script or clear the picture.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"找不到背景檔:City\\nothing.sf2"});
  EXPECT_EQ(ViewPixel(5, 5), Grey(6));
}

}  // namespace
