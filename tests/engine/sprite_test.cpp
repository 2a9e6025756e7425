/*
 * Drives clSprite through its whole life: loading a bank, placing and drawing it, stepping frames,
 * resetting and releasing. Each test builds a small SF2 bank in memory, wraps it in a SpriteRecord
 * that points at a test image, and then checks either the sprite's getters or the pixels it left
 * in that image. The draw list in gEngine and the frame sound player are shared by the whole
 * program, so the fixture clears the list around each test and removes the player afterwards. Init
 * has to succeed before a sprite can draw, step or reset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/sprite.h"
#include "fixtures/sf2_builder.h"

namespace {

std::shared_ptr<const Bytes> Share(const fx::Bytes& b) { return std::make_shared<const Bytes>(b); }

// 8 x 8 tiles; frame k shows a solid tile of colour k + 1 at the origin.
std::shared_ptr<const Bytes> ColourFrames(int n, int delay = 1) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 8;
  for (int k = 0; k < n; ++k) {
    // Colours start at 1 because the tests read 0 as a pixel that nothing has drawn.
    b.AddSolidTile(static_cast<uint16_t>(k + 1));
    b.AddSprite(1, 1, {static_cast<uint16_t>(k)});
    b.AddSpriteFrame(k, 0, 0, delay);
  }
  return Share(fx::BuildSf2(b));
}

struct Screen {
  clImage img;
  // The default size is a 640 x 480 view with a 48 pixel margin on each side: 640 + 96 = 736 and
  // 480 + 96 = 576. Map position 0 therefore lands on pixel 48.
  Screen(int w = 736, int h = 576) { img.Create(w, h, 2); }
  // There is no bounds check, so x and y must lie inside the image.
  uint16_t At(int x, int y) const { return img.GetPixels()[y * img.GetWidth() + x]; }
};

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildMixTables());
    gEngine.ClearDraw();
  }
  // The draw list holds the addresses of sprites that are locals of the test body. They are gone
  // by now, so the list must not keep them for the next test.
  void TearDown() override {
    gEngine.ClearDraw();
    SetFrameSoundPlayer(nullptr);
  }
  // Fields not set here keep the defaults of SpriteRecord. The record holds a plain pointer to
  // dst, which is why the tests declare the Screen before the sprite.
  SpriteRecord Record(clImage* dst, std::shared_ptr<const Bytes> image) {
    SpriteRecord r;
    r.dst = dst;
    r.image = std::move(image);
    return r;
  }
};

TEST_F(SpriteTest, InitNeedsADestinationAndAGoodBank) {
  Screen s;
  clSprite sp;
  // All three Init calls use one sprite on purpose: a refused record must leave it unloaded but
  // still fit for a later good one.
  EXPECT_FALSE(sp.Init(Record(nullptr, ColourFrames(1))));
  EXPECT_FALSE(sp.IsLoaded());
  fx::Sf2Options bad;
  bad.badMagic = true;
  EXPECT_FALSE(sp.Init(Record(&s.img, Share(fx::BuildSf2(fx::Sf2Bank{}, bad)))));
  EXPECT_FALSE(sp.IsLoaded());
  EXPECT_TRUE(sp.Init(Record(&s.img, ColourFrames(1))));
  EXPECT_TRUE(sp.IsLoaded());
  EXPECT_FALSE(sp.IsFinished());
  // The scaled size starts at the 640 x 480 view and not at the image's size, while the row table
  // has one entry for each of the image's 576 rows.
  EXPECT_EQ(sp.GetScaledWidth(), 640);
  EXPECT_EQ(sp.GetScaledHeight(), 480);
  EXPECT_EQ(sp.GetRowOffsetCount(), 576);
}

struct PositionCase {
  const char* name;
  int x, y, offX, offY;
  bool camera;
  int camX, camY;
  int expectX, expectY;
};

TEST_F(SpriteTest, DrawPositionAddsOffsetsAndTheMarginAndTakesTheCamera) {
  // Expected values are position + offset - camera + 48. For "camera and offsets" that is x = 100
  // + 5 - 96 + 48 = 57 and y = 50 + 5 - 48 + 48 = 55.
  const PositionCase cases[] = {
      {"plain map position", 100, 50, 0, 0, false, 0, 0, 148, 98},
      {"offsets", 100, 50, -10, 7, false, 0, 0, 138, 105},
      {"camera", 100, 50, 0, 0, true, 30, 20, 118, 78},
      {"camera and offsets", 100, 50, 5, 5, true, 96, 48, 57, 55},
      {"negative position", -40, -40, 0, 0, false, 0, 0, 8, 8},
  };
  for (const PositionCase& c : cases) {
    Screen s;
    int32_t camX = c.camX, camY = c.camY;
    SpriteRecord r = Record(&s.img, ColourFrames(1));
    r.x = c.x;
    r.y = c.y;
    if (c.camera) {
      r.cameraX = &camX;
      r.cameraY = &camY;
    }
    clSprite sp;
    ASSERT_TRUE(sp.Init(r));
    sp.SetOffsetX(c.offX);
    sp.SetOffsetY(c.offY);
    EXPECT_EQ(sp.GetDrawX(), c.expectX) << c.name;
    EXPECT_EQ(sp.GetDrawY(), c.expectY) << c.name;
    sp.Draw();
    // The tile covers 8 pixels from the draw position, so +7 is its last column and row. The
    // pixels at -1 and +8 must stay blank, which pins the place exactly.
    EXPECT_EQ(s.At(c.expectX, c.expectY), 1) << c.name;
    EXPECT_EQ(s.At(c.expectX - 1, c.expectY), 0) << c.name;
    EXPECT_EQ(s.At(c.expectX + 7, c.expectY + 7), 1) << c.name;
    EXPECT_EQ(s.At(c.expectX + 8, c.expectY), 0) << c.name;
  }
}

TEST_F(SpriteTest, CameraIsReadAtEveryDraw) {
  Screen s;
  int32_t camX = 0, camY = 0;
  SpriteRecord r = Record(&s.img, ColourFrames(1));
  r.x = 200;
  r.cameraX = &camX;
  r.cameraY = &camY;
  clSprite sp;
  ASSERT_TRUE(sp.Init(r));
  EXPECT_EQ(sp.GetDrawX(), 248);
  // The record holds the camera's address and not its value, so this change counts without another
  // Init: 200 - 48 + 48 = 200.
  camX = 48;
  EXPECT_EQ(sp.GetDrawX(), 200);
}

TEST_F(SpriteTest, ScaledModeMovesThePositionByTheScaleCentre) {
  Screen s;
  SpriteRecord r = Record(&s.img, ColourFrames(1));
  r.x = 100;
  r.y = 100;
  clSprite sp;
  ASSERT_TRUE(sp.Init(r));
  // The first call stores the width and switches to mode 2; the second passes -1 as the mode,
  // which stores the height and leaves the mode alone.
  sp.SetEffect(0, 1280, 2);
  sp.SetEffect(1, 960, -1);
  EXPECT_EQ(sp.GetMode(), 2);
  EXPECT_EQ(sp.GetScaledWidth(), 1280);
  EXPECT_EQ(sp.GetScaledHeight(), 960);
  sp.SetScaleCenter(320, 240);
  // x' = 148 - (1280 - 640) * 320 / 640 = -172; y' = 148 - (960 - 480) * 240 / 480 = -92.
  EXPECT_EQ(sp.GetDrawX(), -172);
  EXPECT_EQ(sp.GetDrawY(), -92);
  sp.SetEffect(0, 320, -1);
  sp.SetEffect(1, 240, -1);
  // x' = 148 + 320 * 320 / 640 = 308; y' = 148 + 240 * 240 / 480 = 268.
  EXPECT_EQ(sp.GetDrawX(), 308);
  EXPECT_EQ(sp.GetDrawY(), 268);
  // Index -1 stores no parameter, so only the mode changes. The last scaled width, 320, stays
  // readable although the position ignores it now.
  sp.SetEffect(-1, 0, 0);  // leaving mode 2: the centre no longer counts
  EXPECT_EQ(sp.GetDrawX(), 148);
  EXPECT_EQ(sp.GetScaledWidth(), 320);
}

TEST_F(SpriteTest, SetEffectIndexAndModeRules) {
  Screen s;
  clSprite sp;
  ASSERT_TRUE(sp.Init(Record(&s.img, ColourFrames(1))));
  sp.SetEffect(2, 77, -1);
  EXPECT_EQ(sp.GetMode(), 0);
  EXPECT_EQ(sp.GetParams()[2], 77);
  // The mode is taken even though the index is refused, so the two arguments are handled
  // independently.
  sp.SetEffect(5, 99, 3);  // index 5 is no parameter
  EXPECT_EQ(sp.GetMode(), 3);
  EXPECT_EQ(sp.GetParams()[4], 0);
  sp.SetEffect(0, 0x7FFF, -5);
  EXPECT_EQ(sp.GetMode(), 3);
  EXPECT_EQ(sp.GetParams()[0], 0x7FFF);
  EXPECT_EQ(sp.GetScaledWidth(), 640);  // not in mode 2
}

TEST_F(SpriteTest, EnterDrawListRegistersVisibleLoadedSpritesAtTheirDepth) {
  Screen s;
  SpriteRecord r = Record(&s.img, ColourFrames(1));
  r.depth = 1234;
  clSprite shown, hidden, empty;
  ASSERT_TRUE(shown.Init(r));
  ASSERT_TRUE(hidden.Init(r));
  hidden.SetVisible(false);
  shown.EnterDrawList();
  hidden.EnterDrawList();
  // A sprite that was never loaded is skipped quietly, as the hidden one is, so the count below is
  // 1.
  empty.EnterDrawList();
  ASSERT_EQ(gEngine.GetDrawCount(), 1);
  EXPECT_EQ(gEngine.GetDrawObject(0), &shown);
  EXPECT_EQ(gEngine.GetDrawDepth(0), 1234);
  shown.SetDepth(-5);
  // Entering again appends a second entry for the same sprite with the depth it has at that
  // moment; the list does not merge duplicates.
  shown.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawDepth(1), -5);
}

TEST_F(SpriteTest, PostUpdateStepsAndReportsTheEndWithoutLoop) {
  // Three frames starting at 0. Going forward, the third step passes the last frame: without loop
  // it stays on 2, with loop it wraps to 0, and both report the end. Going backward, the first
  // step already wraps from 0 to 2, and the end is reported on all three steps.
  const struct {
    const char* name;
    int loop, step;
    std::vector<int> frames;
    std::vector<bool> finished;
  } cases[] = {
      {"forward, holding", 0, 1, {1, 2, 2}, {false, false, true}},
      {"forward, looping", 1, 1, {1, 2, 0}, {false, false, true}},
      {"still", 0, 0, {0, 0, 0}, {false, false, false}},
      {"backward, looping", 1, -1, {2, 1, 0}, {true, true, true}},
  };
  for (const auto& c : cases) {
    Screen s;
    // The frames have a delay of 1, so each PostUpdate moves by a full step.
    SpriteRecord r = Record(&s.img, ColourFrames(3));
    r.loop = static_cast<uint8_t>(c.loop);
    r.frameStep = c.step;
    clSprite sp;
    ASSERT_TRUE(sp.Init(r));
    for (size_t i = 0; i < c.frames.size(); ++i) {
      sp.PostUpdate();
      EXPECT_EQ(sp.GetAni().GetFrame(), c.frames[i]) << c.name << " " << i;
      EXPECT_EQ(sp.IsFinished(), c.finished[i]) << c.name << " " << i;
    }
  }
}

TEST_F(SpriteTest, ResetRestoresTheRecordAndRestartsTheBank) {
  Screen s;
  SpriteRecord r = Record(&s.img, ColourFrames(3));
  r.x = 10;
  r.y = 20;
  r.depth = 5;
  r.frameStep = 1;
  clSprite sp;
  // Without a successful Init there is no record to go back to, so Reset reports failure.
  EXPECT_FALSE(sp.Reset());
  ASSERT_TRUE(sp.Init(r));
  // Three updates on three frames without loop reach the end, so Reset has a finished state to
  // undo as well as the changed fields below.
  sp.PostUpdate();
  sp.PostUpdate();
  sp.PostUpdate();
  sp.SetX(99);
  sp.SetOffsetY(4);
  sp.SetDepth(8);
  sp.SetVisible(false);
  sp.EnableRowOffsets(true);
  sp.GetRowOffsets()[3] = 17;
  sp.SetEffect(0, 5, 7);
  ASSERT_TRUE(sp.IsFinished());
  ASSERT_TRUE(sp.Reset());
  EXPECT_EQ(sp.GetX(), 10);
  EXPECT_EQ(sp.GetOffsetY(), 0);
  EXPECT_EQ(sp.GetDepth(), 5);
  EXPECT_TRUE(sp.IsVisible());
  EXPECT_FALSE(sp.IsFinished());
  EXPECT_EQ(sp.GetMode(), 0);
  EXPECT_EQ(sp.GetParams()[0], 0);
  EXPECT_EQ(sp.GetAni().GetFrame(), 0);
  EXPECT_EQ(sp.GetRowOffsets()[3], 0);
}

TEST_F(SpriteTest, InitAgainReusesTheRowTable) {
  Screen s;
  clSprite sp;
  ASSERT_TRUE(sp.Init(Record(&s.img, ColourFrames(1))));
  int32_t* table = sp.GetRowOffsets();
  table[10] = 3;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(sp.Init(Record(&s.img, ColourFrames(1))));
  // The same address after a hundred further Inits shows that the table is kept, and entry 10 back
  // at 0 shows that it is cleared each time.
  EXPECT_EQ(sp.GetRowOffsets(), table);
  EXPECT_EQ(sp.GetRowOffsets()[10], 0);
}

TEST_F(SpriteTest, ReleaseDropsOnlyItsOwnHoldOnASharedImage) {
  Screen s;
  auto image = ColourFrames(2);
  clAni other;
  ASSERT_TRUE(other.Attach(image, false));
  {
    clSprite sp;
    // The temporary record is destroyed at the end of this statement, so its own hold on the image
    // does not show in the count below.
    ASSERT_TRUE(sp.Init(Record(&s.img, image)));
    EXPECT_EQ(image.use_count(), 4);  // here, the record kept by the sprite, its bank and the other bank
    sp.Release();
    EXPECT_FALSE(sp.IsLoaded());
    EXPECT_EQ(sp.GetRowOffsets(), nullptr);
    EXPECT_EQ(image.use_count(), 2);
  }
  EXPECT_EQ(other.GetFrameCount(), 2);
  EXPECT_EQ(image.use_count(), 2);
}

TEST_F(SpriteTest, RowOffsetsApplyOnlyWhenEnabled) {
  Screen s(100, 100);
  SpriteRecord r = Record(&s.img, ColourFrames(1));
  r.x = 0;
  r.y = 0;
  clSprite sp;
  ASSERT_TRUE(sp.Init(r));
  // The image is 100 rows high, so the table has 100 entries, and this fills all of them.
  for (int k = 0; k < 100; ++k) sp.GetRowOffsets()[k] = 5;
  sp.Draw();
  EXPECT_EQ(s.At(48, 48), 1);
  // Without this the pixel from the first draw would still be at 48, and the check that the row
  // has moved right to 53 would fail.
  s.img.Clear(0);
  sp.EnableRowOffsets(true);
  sp.Draw();
  EXPECT_EQ(s.At(48, 48), 0);
  EXPECT_EQ(s.At(53, 48), 1);
}

// Grows by one entry per call, so its size is the number of sounds played. It is a global because
// the player is a plain function with no argument for a test's own data.
std::vector<int> gSoundFrames;
void CountSpriteSound(int32_t, int32_t, int32_t, const uint8_t*, int32_t) { gSoundFrames.push_back(1); }

TEST_F(SpriteTest, SoundSwitchIsTakenWhenEnteringTheDrawList) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 8;
  b.AddSolidTile(1);
  b.AddSprite(1, 1, {0});
  b.AddSound({1, 8, 8000, {1, 2}});
  fx::Sf2Frame f;
  f.sound = 0;
  f.parts = {{0, 0, 0}};
  b.AddFrame(f);
  Screen s;
  SpriteRecord r = Record(&s.img, Share(fx::BuildSf2(b)));
  r.soundOn = 1;
  clSprite sp;
  ASSERT_TRUE(sp.Init(r));
  SetFrameSoundPlayer(CountSpriteSound);
  gSoundFrames.clear();
  // The record already has soundOn set, but the draw uses the switch as it was copied by
  // EnterDrawList.
  sp.Draw();  // not entered yet: no sound for this draw
  EXPECT_EQ(gSoundFrames.size(), 0u);
  sp.EnterDrawList();
  sp.Draw();
  EXPECT_EQ(gSoundFrames.size(), 1u);
  sp.SetSoundOn(false);
  // Entering again is what carries the switched-off sound to the next draw, so the count stays at
  // 1.
  sp.EnterDrawList();
  sp.Draw();
  EXPECT_EQ(gSoundFrames.size(), 1u);
}

}  // namespace
