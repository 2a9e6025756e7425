// Background layers: load checks, picture geometry with parallax, drift and
// wrap, the blends, visibility by story flag, offsets, and the animated page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/flagmap.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/map_builders.h"
#include "fixtures/rle_encoder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "harness.h"

namespace {

// Six solid tiles of a 3 x 2 map; tile i sits at column i % 3, row i / 3.
const std::vector<uint16_t> kSix = {0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006};
// Differs from the tile colours used in these tests, so reading it back from the screen shows that
// no layer touched that pixel.
constexpr uint16_t kBackground = 0x1234;

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::ResetAllForTests();
    dir_ = qt::MakeTempDir();
    gBaseDir = dir_;
    ASSERT_TRUE(gFlagMap.LoadFrom(fx::TableFile({fx::FlagRecord({"雲霧", 1, 1}), fx::FlagRecord({"夜晚", 0, 0})})));
    ASSERT_TRUE(BuildMixTables());
    ASSERT_TRUE(gScreen.Create(736, 576, 2));
    gScreen.Clear(kBackground);
    gEngine.ClearDraw();
    // Cell i holds tile i, so a colour read from the screen names its cell directly. The world is
    // 3 * 48 = 144 pixels wide and 2 * 48 = 96 high, the distances after which the picture
    // repeats.
    Put("six.fb2", fx::SolidFb2(48, 48, kSix));
    Put("six.mpl", fx::BuildMpl(3, 2, {0, 1, 2, 3, 4, 5}));
    ClearLog();
  }
  void TearDown() override {
    qt::ResetAllForTests();
    qt::RemoveTree(dir_);
  }
  void Put(const std::string& name, const fx::Bytes& data) { fx::WriteLoose(dir_, {{"Map", name, data}}); }

  // Reports a bad record with EXPECT, because ASSERT returns without a value and cannot be used in
  // a function that returns a record.
  static PicLayerRecord Pic(const fx::PicPageSpec& spec) {
    PicLayerRecord r;
    EXPECT_TRUE(ReadPicLayerRecord(fx::PicPageRecord(spec), r));
    return r;
  }
  static AniLayerRecord Ani(const fx::AniPageSpec& spec) {
    AniLayerRecord r;
    EXPECT_TRUE(ReadAniLayerRecord(fx::AniPageRecord(spec), r));
    return r;
  }
  // The colour of the six-tile map at screen pixel (x, y).
  static uint16_t At(int32_t x, int32_t y) { return gScreen.GetPixel(x, y); }

  std::string dir_;
  // Layers take the addresses of these at Load, so changing them afterwards scrolls a layer that
  // is already loaded. They must outlive the layers, which holds because the tests keep their
  // layers as locals.
  int32_t viewX_ = 0, viewY_ = 0;
};

TEST_F(LayerTest, RecordsReadEveryFieldAtItsOffset) {
  // Negative numbers sit beside positive ones so that a field read with the wrong sign or width
  // shows up.
  PicLayerRecord p;
  ASSERT_TRUE(ReadPicLayerRecord(fx::PicPageRecord({.name = "abc", .stepX = -7, .stepY = 300, .parallaxX = 500,
                                                    .parallaxY = -20, .depth = -123456, .unused = 9, .blend = 2,
                                                    .flag = "雲霧"}),
                                 p));
  EXPECT_STREQ(p.name.data(), "abc");
  EXPECT_EQ(p.stepX, -7);
  EXPECT_EQ(p.stepY, 300);
  EXPECT_EQ(p.parallaxX, 500);
  EXPECT_EQ(p.parallaxY, -20);
  EXPECT_EQ(p.depth, -123456);
  EXPECT_EQ(p.blend, 2);
  EXPECT_STREQ(p.flag.data(), "雲霧");
  AniLayerRecord a;
  ASSERT_TRUE(ReadAniLayerRecord(fx::AniPageRecord({.name = "fire", .x = 100, .y = -5, .parallaxX = 1, .parallaxY = 2,
                                                    .depth = 77, .flag = "夜晚"}),
                                 a));
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, -5);
  EXPECT_EQ(a.depth, 77);
  EXPECT_STREQ(a.flag.data(), "夜晚");
  // A record one byte short must be refused, not read in part.
  fx::Bytes shortRecord = fx::AniPageRecord({});
  shortRecord.pop_back();
  EXPECT_FALSE(ReadAniLayerRecord(shortRecord, a));
}

struct LoadCase {
  const char* what;
  fx::PicPageSpec spec;
  const char* line;
};

TEST_F(LayerTest, PictureLoadFailuresLogTheirLineAndLeaveTheLayerUnloaded) {
  Put("wide.fb2", fx::SolidFb2(48, 48, kSix));
  // Each broken picture is paired with a valid 1 x 1 tile map, and each broken tile map further
  // down with a valid picture, so only the intended check can fail.
  Put("zero.fb2", fx::BuildFb2(48, 48, {}, {.tileW = 0}));
  Put("zero.mpl", fx::BuildMpl(1, 1, {0}));
  Put("past.fb2", fx::BuildFb2(48, 48, {fx::EncodeTile(std::vector<uint16_t>(48 * 48, 1), 48, 48)}, {.tilePastEnd = 0}));
  Put("past.mpl", fx::BuildMpl(1, 1, {0}));
  // The header claims 50 tiles while the file holds none, so the offset table itself would run
  // past the end.
  Put("table.fb2", fx::BuildFb2(48, 48, {}, {.countOverride = 50}));
  Put("table.mpl", fx::BuildMpl(1, 1, {0}));
  Put("cols.fb2", fx::SolidFb2(48, 48, {1}));
  Put("cols.mpl", fx::BuildMpl(0, 2, {}));
  Put("short.fb2", fx::SolidFb2(48, 48, {1}));
  // A 3 x 2 map needs six cells and this one has five.
  Put("short.mpl", fx::BuildMpl(3, 2, {0, 0, 0, 0, 0}));
  Put("nompl.fb2", fx::SolidFb2(48, 48, {1}));
  // Names and flags of 17 letters leave no room for a terminator in their field; the message shows
  // the first 16. The flag cases use the good "six" files, which leaves the flag as the only
  // reason to fail.
  const std::vector<LoadCase> cases = {
      {"name fills 17 bytes", {.name = "ABCDEFGHIJKLMNOPQ"}, "場景圖檔名稱過長: ABCDEFGHIJKLMNOP"},
      {"flag fills 17 bytes", {.name = "six", .flag = "ABCDEFGHIJKLMNOPQ"}, "場景顯示旗標名稱過長: ABCDEFGHIJKLMNOP"},
      {"flag unknown", {.name = "six", .flag = "白天"}, "場景顯示旗標名稱不存在: 白天"},
      {"no picture", {.name = "none"}, "找不到場景SHAPE檔: Map\\none.fb2"},
      {"no tile map", {.name = "nompl"}, "找不到場景地圖檔: Map\\nompl.mpl"},
      {"tile width 0", {.name = "zero"}, "不正確的場景SHAPE檔格式: Map\\zero.fb2"},
      {"tile offset past the end", {.name = "past"}, "不正確的場景SHAPE檔格式: Map\\past.fb2"},
      {"offset table past the end", {.name = "table"}, "不正確的場景SHAPE檔格式: Map\\table.fb2"},
      {"no columns", {.name = "cols"}, "不正確的場景地圖檔格式: Map\\cols.mpl"},
      {"tile map shorter than its cells", {.name = "short"}, "不正確的場景地圖檔格式: Map\\short.mpl"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a case that logs nothing could pass or fail on the line left by the case
    // before it.
    ClearLog();
    clPicLayer layer;
    EXPECT_FALSE(layer.Load(Pic(c.spec), &viewX_, &viewY_));
    EXPECT_EQ(GetLogLine(0), c.line);
    EXPECT_FALSE(layer.IsLoaded());
    // A layer that failed to load must ignore this call, so the draw count stays 0 through the
    // whole loop.
    layer.EnterDrawList();
    EXPECT_EQ(gEngine.GetDrawCount(), 0);
  }
  clPicLayer ok;
  EXPECT_TRUE(ok.Load(Pic({.name = "six"}), &viewX_, &viewY_));
  EXPECT_EQ(ok.GetColumns(), 3);
  EXPECT_EQ(ok.GetRows(), 2);
}

TEST_F(LayerTest, ParallaxFollowsTheViewWrapsAndRepeats) {
  clPicLayer full, half;
  // Parallax is in thousandths of the view's movement: 1000 moves the picture with the view, 500
  // half as far.
  ASSERT_TRUE(full.Load(Pic({.name = "six", .parallaxX = 1000, .parallaxY = 1000}), &viewX_, &viewY_));
  ASSERT_TRUE(half.Load(Pic({.name = "six", .parallaxX = 500, .parallaxY = 500}), &viewX_, &viewY_));
  viewX_ = 96;
  viewY_ = 48;
  // Parallax 1000: offset (96, 48) starts at column 2, row 1; x starts 8 pixels in.
  full.Draw();
  // Offset (96, 48) is column 2, row 1, hence tile 1 * 3 + 2 = 5. Its 48 pixels run from 56 to 103
  // across and from 48 to 95 down.
  EXPECT_EQ(At(56, 48), kSix[5]);
  EXPECT_EQ(At(103, 95), kSix[5]);
  EXPECT_EQ(At(104, 48), kSix[3]);   // map column 3 repeats column 0
  EXPECT_EQ(At(200, 48), kSix[5]);   // and column 5 column 2
  EXPECT_EQ(At(56, 96), kSix[2]);    // row 2 repeats row 0
  EXPECT_EQ(At(55, 100), kBackground);  // the 8-pixel strip on the left is left alone
  EXPECT_EQ(At(48, 48), kBackground);
  // Parallax 500 moves half as far: offset (48, 24).
  gScreen.Clear(kBackground);
  half.Draw();
  // Vertical offset 24 puts row 0 at 48 - 24 = 24, so the partly scrolled row is drawn whole,
  // above y 48, and row 1 begins at 72. Across, offset 48 is exactly column 1.
  EXPECT_EQ(At(56, 24), kSix[1]);
  EXPECT_EQ(At(56, 71), kSix[1]);
  EXPECT_EQ(At(56, 72), kSix[4]);
  EXPECT_EQ(At(104, 72), kSix[5]);
  int32_t page = 0;
  const int32_t* info = half.GetLayerInfo(&page);
  EXPECT_EQ(info[1], 48);
  EXPECT_EQ(info[2], 24);
}

TEST_F(LayerTest, APositiveScrollStepDriftsThePictureRight) {
  clPicLayer layer;
  // Steps are in hundredths of a pixel, so 100 moves the picture one pixel per Update. The drift
  // is subtracted from the offset, which is why a positive step goes right.
  ASSERT_TRUE(layer.Load(Pic({.name = "six", .stepX = 100, .parallaxX = 0, .parallaxY = 0}), &viewX_, &viewY_));
  viewX_ = 500;  // parallax 0: the view does not matter
  layer.Draw();
  EXPECT_EQ(At(56, 48), kSix[0]);
  for (int i = 0; i < 3; ++i) layer.Update();
  gScreen.Clear(kBackground);
  layer.Draw();
  // Offset -3: column 0 now starts three pixels further right, column 2 before it.
  EXPECT_EQ(At(58, 48), kSix[2]);
  EXPECT_EQ(At(59, 48), kSix[0]);
  EXPECT_EQ(At(106, 48), kSix[0]);
  EXPECT_EQ(At(107, 48), kSix[1]);
  EXPECT_EQ(layer.GetLayerInfo(nullptr)[1], -3);
}

TEST_F(LayerTest, OffsetMinusOneShowsTheWorldsLastColumnFirst) {
  clPicLayer layer;
  ASSERT_TRUE(layer.Load(Pic({.name = "six"}), &viewX_, &viewY_));
  // C++ remainder keeps the sign, so -1 has to be wrapped up to 143, the last pixel of column 2.
  // That column then starts at 56 - 47 = 9.
  viewX_ = -1;
  layer.Draw();
  // Column 2 starts at 9, so its last pixel column (the world's last) is at 56.
  EXPECT_EQ(At(9, 48), kSix[2]);
  EXPECT_EQ(At(56, 48), kSix[2]);
  EXPECT_EQ(At(57, 48), kSix[0]);
  EXPECT_EQ(At(8, 48), kBackground);
}

TEST_F(LayerTest, BlendModesMixWithTheScreen) {
  // Blend 2 keeps 14/16 of the screen: (d * 14 + s * 2) / 16 per channel.
  Put("red.fb2", fx::SolidFb2(48, 48, {static_cast<uint16_t>(31 << 10)}));
  Put("red.mpl", fx::BuildMpl(1, 1, {0}));
  // Blend 1 darkens the screen by the source's brightest channel and adds the
  // source: d * (31 - m) / 31 + s per channel, m the largest source channel.
  Put("blue.fb2", fx::SolidFb2(48, 48, {8}));
  Put("blue.mpl", fx::BuildMpl(1, 1, {0}));
  clPicLayer faint, light;
  ASSERT_TRUE(faint.Load(Pic({.name = "red", .blend = 2}), &viewX_, &viewY_));
  ASSERT_TRUE(light.Load(Pic({.name = "blue", .blend = 1}), &viewX_, &viewY_));
  const uint16_t grey = (16 << 10) | (16 << 5) | 16;
  gScreen.Clear(grey);
  faint.Draw();
  // Red becomes (224 + 62) / 16 = 17 and the other two channels 224 / 16 = 14. The 1 x 1 map
  // repeats, so (300, 300) is covered.
  EXPECT_EQ(At(300, 300), ((16 * 14 + 31 * 2) / 16 << 10) | (14 << 5) | 14);
  gScreen.Clear(grey);
  light.Draw();
  // The integer division drops the remainder: 368 / 31 gives 11, and blue ends at 11 + 8 = 19.
  const int dark = 16 * (31 - 8) / 31;  // 11
  EXPECT_EQ(At(300, 300), (dark << 10) | (dark << 5) | (dark + 8));
  // Any other blend value draws opaque.
  clPicLayer other;
  ASSERT_TRUE(other.Load(Pic({.name = "blue", .blend = 7}), &viewX_, &viewY_));
  // The screen still holds the previous blend here; reading exactly 8 shows that nothing of it was
  // mixed in.
  other.Draw();
  EXPECT_EQ(At(300, 300), 8);
}

TEST_F(LayerTest, VisibilityFollowsTheFlagEveryFrame) {
  clPicLayer layer;
  ASSERT_TRUE(layer.Load(Pic({.name = "six", .depth = 42, .flag = "夜晚"}), &viewX_, &viewY_));
  layer.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  // The flag changes after Load, so the layer has to look it up on each EnterDrawList instead of
  // keeping the answer from loading.
  gFlagMap.SetFlag("夜晚", true);
  layer.EnterDrawList();
  ASSERT_EQ(gEngine.GetDrawCount(), 1);
  EXPECT_EQ(gEngine.GetDrawDepth(0), 42);
  gEngine.ClearDraw();
  gFlagMap.SetFlag("夜晚", false);
  layer.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
}

TEST_F(LayerTest, LayerInfoLogsOnlyForANonZeroPage) {
  clPicLayer layer;
  ASSERT_TRUE(layer.Load(Pic({.name = "six", .stepY = -250, .parallaxX = 2000, .parallaxY = 0}), &viewX_, &viewY_));
  // -7 * 2000 / 1000 gives -14. The info reports that raw offset, where drawing would wrap it into
  // the 144-pixel world.
  viewX_ = -7;
  layer.Update();
  int32_t zero = 0, one = 1;
  const int32_t* info = layer.GetLayerInfo(nullptr);
  EXPECT_EQ(info[1], -14);  // unwrapped
  EXPECT_EQ(info[2], 2);    // -(-250 / 100)
  // A null page and page 0 are both accepted silently; page 1 is what produces the message.
  layer.GetLayerInfo(&zero);
  EXPECT_EQ(GetLogLine(0), "");
  layer.GetLayerInfo(&one);
  EXPECT_EQ(GetLogLine(0), "讀取層頁時不正確的參數");
}

// Builds a two-frame animation: frame 0 shows colour 0x001F and carries a sound, frame 1 shows
// 0x03E0 without one. Both parts sit at (10, 20), so one screen pixel tells which frame was drawn.
fx::Bytes FireBank() {
  fx::Sf2Bank b;
  const int32_t a = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(0x001F))});
  const int32_t c = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(0x03E0))});
  fx::Sf2Sound snd;
  snd.pcm = fx::Bytes(10, 128);
  const int32_t s = b.AddSound(snd);
  fx::Sf2Frame f0;
  f0.sound = s;
  f0.parts.push_back({.sprite = a, .x = 10, .y = 20});
  b.AddFrame(f0);
  b.AddSpriteFrame(c, 10, 20);
  return fx::BuildSf2(b);
}

// Counts calls of CountSound, which is a plain function and has nowhere else to keep state. The
// test zeroes it before drawing.
int gSounds = 0;
void CountSound(int32_t, int32_t, int32_t, const uint8_t*, int32_t) { ++gSounds; }

TEST_F(LayerTest, AnimatedPageDrawsAtItsPositionWithDepthAndSound) {
  Put("fire.sf2", FireBank());
  Put("bad.sf2", fx::Bytes{'S', 'F', '2', 0});
  clAniLayer layer;
  ASSERT_TRUE(layer.Load(Ani({.name = "fire", .x = 200, .y = 100, .parallaxX = 500, .parallaxY = 1000, .depth = 1000}),
                         &viewX_, &viewY_));
  viewX_ = 40;
  viewY_ = 30;
  layer.EnterDrawList();
  ASSERT_EQ(gEngine.GetDrawCount(), 1);
  // The depth uses the page's own y of 100, not the scrolled 70, plus the record's depth and 11. A
  // picture layer enters with its record's depth unchanged.
  EXPECT_EQ(gEngine.GetDrawDepth(0), 100 + 1000 + 11);
  gSounds = 0;
  SetFrameSoundPlayer(CountSound);
  layer.Draw();
  // Origin (200 - 20 + 48, 100 - 30 + 48), the part 10 right and 20 down.
  EXPECT_EQ(At(238, 138), 0x001F);
  EXPECT_EQ(At(237, 138), kBackground);
  EXPECT_EQ(gSounds, 1);
  const int32_t* info = layer.GetLayerInfo(nullptr);
  // Position less the scrolled view: 200 - 40 * 500 / 1000 = 180, and 100 - 30 = 70.
  EXPECT_EQ(info[1], 180);
  EXPECT_EQ(info[2], 70);
  // PostUpdate moves the animation on, while Draw only shows the current frame. The sound count
  // stays at 1 because frame 1 has no sound.
  layer.PostUpdate();
  EXPECT_EQ(layer.GetAni().GetFrame(), 1);
  layer.Draw();
  EXPECT_EQ(At(238, 138), 0x03E0);
  EXPECT_EQ(gSounds, 1);

  clAniLayer missing, bad;
  EXPECT_FALSE(missing.Load(Ani({.name = "gone"}), &viewX_, &viewY_));
  EXPECT_EQ(GetLogLine(0), "找不到場景動畫檔: Map\\gone.sf2");
  EXPECT_FALSE(bad.Load(Ani({.name = "bad"}), &viewX_, &viewY_));
  EXPECT_EQ(GetLogLine(0), "不正確的動畫檔格式: Map\\bad.sf2");
  // The file is the good one this time, so the overlong flag alone makes the load fail.
  EXPECT_FALSE(bad.Load(Ani({.name = "fire", .flag = "ABCDEFGHIJKLMNOPQ"}), &viewX_, &viewY_));
  EXPECT_EQ(GetLogLine(0), "場景顯示旗標名稱過長: ABCDEFGHIJKLMNOP");
}

}  // namespace
