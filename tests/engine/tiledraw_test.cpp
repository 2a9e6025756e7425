// The run-length tile drawer: encoding, clipping of runs, and every drawing
// mode with pixels worked out by hand from the mode's rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/image.h"
#include "engine/tiledraw.h"
#include "fixtures/rle_encoder.h"

namespace {

using fx::Cat;
using fx::RleLiteral;
using fx::RleRepeat;
using fx::RleSkip;

constexpr uint16_t kGrey8 = 0x2108;  // 8, 8, 8

class TileDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildMixTables());
    ASSERT_TRUE(dst.Create(10, 6, 2));
    dst.Clear(kGrey8);
  }
  void Draw(const fx::Bytes& tile, int w, int h, int x, int y, int mode, EffectParams p = {}) {
    DrawTileRle(ByteSpan(tile), w, h, &dst, x, y, mode, p);
  }
  static intptr_t Ptr(const void* p) { return reinterpret_cast<intptr_t>(p); }
  // Every pixel of the image outside the listed ones still holds fill.
  void ExpectUntouchedExcept(const std::vector<std::pair<int, int>>& changed, uint16_t fill = kGrey8) {
    for (int y = 0; y < dst.GetHeight(); ++y)
      for (int x = 0; x < dst.GetWidth(); ++x) {
        bool listed = false;
        for (auto [cx, cy] : changed) listed |= (cx == x && cy == y);
        if (!listed) { EXPECT_EQ(dst.GetPixel(x, y), fill) << "at " << x << "," << y; }
      }
  }
  clImage dst;
};

// One row of four pixels: transparent, one literal, a repeat of two.
fx::Bytes OneRow(uint16_t lit, uint16_t rep) { return Cat({RleSkip(1), RleLiteral({lit}), RleRepeat(2, rep)}); }

TEST(TileRle, RowOfThreeRunKindsCoversSixteenPixels) {
  // 0x03: four transparent; 0x81: two literal colours; 0xC9: ten of one colour.
  const fx::Bytes row = {0x03, 0x81, 0x11, 0x11, 0x22, 0x22, 0xC9, 0x33, 0x33};
  EXPECT_EQ(TileRleSize(ByteSpan(row), 16, 1), 9u);
  // The same bytes are too short for a 17-pixel row.
  EXPECT_EQ(TileRleSize(ByteSpan(row), 17, 1), 0u);
  clImage img;
  ASSERT_TRUE(img.Create(18, 3, 2));
  img.Clear(0x0001);
  DrawTileRle(ByteSpan(row), 16, 1, &img, 1, 1, 0, {});
  const uint16_t expect[16] = {1, 1, 1, 1, 0x1111, 0x2222, 0x3333, 0x3333, 0x3333, 0x3333,
                               0x3333, 0x3333, 0x3333, 0x3333, 0x3333, 0x3333};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(img.GetPixel(1 + i, 1), expect[i]) << i;
  EXPECT_EQ(img.GetPixel(17, 1), 1);
}

TEST(TileRle, SizeCountsEveryRowAndRunKindsZeroToThree) {
  // b >> 6 == 1 is also a transparent run.
  const fx::Bytes tile = {0x41, 0xC1, 0x05, 0x00, 0x80, 0x07, 0x00, 0x02};
  // Row 0: 2 transparent + repeat of 2; row 1: one literal + 3 transparent.
  EXPECT_EQ(TileRleSize(ByteSpan(tile), 4, 2), 8u);
  // Three wide: the repeat is cut at the row end, the next row starts after it.
  EXPECT_EQ(TileRleSize(ByteSpan(tile), 3, 2), 8u);
  EXPECT_EQ(TileRleSize(ByteSpan(tile), 4, 1), 4u);
  EXPECT_EQ(TileRleSize(ByteSpan(tile), 4, 3), 0u);
  EXPECT_EQ(TileRleSize(ByteSpan(tile), 0, 3), 0u);
}

TEST_F(TileDraw, Mode0CopiesOpaquePixelsOnly) {
  Draw(OneRow(0x7C00, 0x03E0), 4, 1, 2, 2, 0);
  EXPECT_EQ(dst.GetPixel(2, 2), kGrey8);
  EXPECT_EQ(dst.GetPixel(3, 2), 0x7C00);
  EXPECT_EQ(dst.GetPixel(4, 2), 0x03E0);
  EXPECT_EQ(dst.GetPixel(5, 2), 0x03E0);
  ExpectUntouchedExcept({{3, 2}, {4, 2}, {5, 2}});
}

TEST_F(TileDraw, LiteralBlackIsOpaque) {
  Draw(RleLiteral({0, 0}), 2, 1, 1, 1, 0);
  EXPECT_EQ(dst.GetPixel(1, 1), 0);
  EXPECT_EQ(dst.GetPixel(2, 1), 0);
}

TEST_F(TileDraw, Mode1HalfWhiteOverBlackIs15) {
  dst.Clear(0);
  EffectParams p;
  p[0] = Ptr(gAlphaTable);
  p[1] = 8;
  Draw(RleRepeat(2, 0x7FFF), 2, 1, 1, 1, 1, p);
  EXPECT_EQ(dst.GetPixel(1, 1), 0x3DEF);
  EXPECT_EQ(dst.GetPixel(2, 1), 0x3DEF);
}

TEST_F(TileDraw, Mode1Levels) {
  // Destination (8,8,8), source (31,0,0) and (0,31,0); each channel is
  // (d*L + s*(16-L)) >> 4.
  struct Case {
    intptr_t level;
    uint16_t lit, rep;
  };
  const Case cases[] = {
      {8, 0x4C84, 0x1264},   // (19,4,4) and (4,19,4)
      {0, 0x7C00, 0x03E0},   // source only
      {16, kGrey8, kGrey8},  // destination only
      {40, kGrey8, kGrey8},  // past the table: clamped to 16
      {-3, 0x7C00, 0x03E0},  // below the table: clamped to 0
  };
  for (const Case& c : cases) {
    dst.Clear(kGrey8);
    EffectParams p;
    p[0] = Ptr(gAlphaTable);
    p[1] = c.level;
    Draw(OneRow(0x7C00, 0x03E0), 4, 1, 2, 2, 1, p);
    EXPECT_EQ(dst.GetPixel(2, 2), kGrey8) << c.level;
    EXPECT_EQ(dst.GetPixel(3, 2), c.lit) << c.level;
    EXPECT_EQ(dst.GetPixel(5, 2), c.rep) << c.level;
  }
}

TEST_F(TileDraw, Mode2ScalesFortyEightToTwentyFour) {
  // Each tile pixel names its own row and column.
  std::vector<uint16_t> px(48 * 48);
  for (int r = 0; r < 48; ++r)
    for (int c = 0; c < 48; ++c) px[r * 48 + c] = static_cast<uint16_t>(r * 64 + c + 1);
  const fx::Bytes tile = fx::EncodeTile(px, 48, 48);
  ASSERT_TRUE(dst.Create(60, 60, 2));
  EffectParams p;
  p[0] = 24;
  p[1] = 24;
  Draw(tile, 48, 48, 3, 4, 2, p);
  // Columns 1, 3, ..., 47 and rows 0, 2, ..., 46.
  for (int j = 0; j < 24; ++j)
    for (int i = 0; i < 24; ++i) ASSERT_EQ(dst.GetPixel(3 + i, 4 + j), (2 * j) * 64 + (2 * i + 1) + 1) << i << "," << j;
  EXPECT_EQ(dst.GetPixel(27, 4), 0);
  EXPECT_EQ(dst.GetPixel(3, 28), 0);
}

TEST_F(TileDraw, Mode2SmallTableAndTransparency) {
  // 4 x 2 tile -> 3 x 3: columns ((i+1)*4-1)/3 = 1, 2, 3; rows j*2/3 = 0, 0, 1.
  const fx::Bytes tile = Cat({RleLiteral({0x11, 0x12}), RleSkip(1), RleLiteral({0x14}),  //
                              RleLiteral({0x21, 0x22, 0x23, 0x24})});
  EffectParams p;
  p[0] = 3;
  p[1] = 3;
  Draw(tile, 4, 2, 1, 1, 2, p);
  const uint16_t expect[3][3] = {{0x12, kGrey8, 0x14}, {0x12, kGrey8, 0x14}, {0x22, 0x23, 0x24}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dst.GetPixel(1 + i, 1 + j), expect[j][i]) << i << "," << j;
  EXPECT_EQ(dst.GetPixel(4, 1), kGrey8);
  // Sizes of nothing draw nothing; a box past the image draws nothing.
  for (auto [w, h] : {std::pair{0, 3}, {3, -1}, {10, 3}}) {
    dst.Clear(kGrey8);
    p[0] = w;
    p[1] = h;
    Draw(tile, 4, 2, 1, 1, 2, p);
    ExpectUntouchedExcept({});
  }
}

TEST_F(TileDraw, Mode3Tints) {
  struct Case {
    intptr_t mask, addend;
    uint16_t src, expect;
  };
  const Case cases[] = {
      {0x7FFF, 1, 0x7FFF, 0x0000},   // every channel wraps
      {0x7C1F, 3, 0x78A1, 0x0404},   // (30,5,1)+3 = (1,8,4), green masked out
      {0x8000, 2, 0x5188, 0x4631},   // grey: 20/2 + 12/4 + 8/4 + 2 = 17
      {0xFFFF, 0, 0x7FFF, 0x77BD},   // grey: 15 + 7 + 7 = 29 in every channel
      {0x7FFF, -1, 0x0000, 0x7FFF},  // -1 wraps 0 to 31
  };
  for (const Case& c : cases) {
    dst.Clear(kGrey8);
    EffectParams p;
    p[0] = c.mask;
    p[1] = c.addend;
    Draw(Cat({RleLiteral({c.src}), RleRepeat(3, c.src)}), 4, 1, 1, 1, 3, p);
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(dst.GetPixel(x, 1), c.expect) << std::hex << c.mask << " " << c.src;
  }
}

TEST_F(TileDraw, Mode4BlendsWithColourAndOptionallyTheWholeBox) {
  // L = 4, colour (0,0,31) keeps 4/16: channel = (c*4 + s*12) >> 4.
  EffectParams p;
  p[0] = Ptr(gAlphaTable);
  p[1] = 4;
  p[2] = 0x001F;
  Draw(OneRow(0x4210, 0x4210), 4, 1, 2, 2, 4, p);
  EXPECT_EQ(dst.GetPixel(2, 2), kGrey8);   // transparent stays
  EXPECT_EQ(dst.GetPixel(3, 2), 0x3193);   // (12,12,19)
  EXPECT_EQ(dst.GetPixel(4, 2), 0x3193);
  dst.Clear(kGrey8);
  p[2] = 0x801F;  // flag: the transparent pixels blend the colour with d
  Draw(OneRow(0x4210, 0x4210), 4, 1, 2, 2, 4, p);
  EXPECT_EQ(dst.GetPixel(2, 2), 0x18CD);  // (6,6,13)
  EXPECT_EQ(dst.GetPixel(3, 2), 0x3193);
  ExpectUntouchedExcept({{2, 2}, {3, 2}, {4, 2}, {5, 2}});
}

TEST_F(TileDraw, Mode5MirrorsOnePixelRightAndDown) {
  // 4 x 2 tile: row 0 = 1 2 3 4, row 1 = 5 6 7 8, drawn at (2, 1).
  const fx::Bytes tile = Cat({RleLiteral({1, 2, 3, 4}), RleLiteral({5, 6, 7, 8})});
  struct Case {
    intptr_t kind;
    uint16_t rows[3][10];  // image rows 1..3, columns 0..9
  };
  const uint16_t G = kGrey8;
  const Case cases[] = {
      {0, {{G, G, G, 4, 3, 2, 1, G, G, G}, {G, G, G, 8, 7, 6, 5, G, G, G}, {G, G, G, G, G, G, G, G, G, G}}},
      {1, {{G, G, G, G, G, G, G, G, G, G}, {G, G, 5, 6, 7, 8, G, G, G, G}, {G, G, 1, 2, 3, 4, G, G, G, G}}},
      {2, {{G, G, G, G, G, G, G, G, G, G}, {G, G, G, 8, 7, 6, 5, G, G, G}, {G, G, G, 4, 3, 2, 1, G, G, G}}},
      {7, {{G, G, G, G, G, G, G, G, G, G}, {G, G, G, 8, 7, 6, 5, G, G, G}, {G, G, G, 4, 3, 2, 1, G, G, G}}},
  };
  for (const Case& c : cases) {
    dst.Clear(kGrey8);
    EffectParams p;
    p[0] = c.kind;
    Draw(tile, 4, 2, 2, 1, 5, p);
    for (int r = 0; r < 3; ++r)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.GetPixel(x, 1 + r), c.rows[r][x]) << c.kind << " " << x << "," << r;
  }
}

TEST_F(TileDraw, Mode5FortyEightWideAtTenWritesElevenToFiftyEight) {
  ASSERT_TRUE(dst.Create(60, 3, 2));
  std::vector<uint16_t> px(48);
  for (int c = 0; c < 48; ++c) px[c] = static_cast<uint16_t>(c + 1);
  EffectParams p;
  p[0] = 0;
  Draw(fx::EncodeTile(px, 48, 1), 48, 1, 10, 1, 5, p);
  EXPECT_EQ(dst.GetPixel(10, 1), 0);
  EXPECT_EQ(dst.GetPixel(11, 1), 48);  // tile column 47
  EXPECT_EQ(dst.GetPixel(58, 1), 1);   // tile column 0
  EXPECT_EQ(dst.GetPixel(59, 1), 0);
}

TEST_F(TileDraw, XorModes) {
  EffectParams p;
  p[0] = 0x7FFF;
  Draw(OneRow(0x7C00, 0x1234), 4, 1, 2, 2, 6, p);
  EXPECT_EQ(dst.GetPixel(2, 2), kGrey8);
  EXPECT_EQ(dst.GetPixel(3, 2), 0x03FF);
  EXPECT_EQ(dst.GetPixel(5, 2), 0x6DCB);
  dst.Clear(kGrey8);
  Draw(OneRow(0x7C00, 0x1234), 4, 1, 2, 2, 9, p);  // the source colour is not used
  EXPECT_EQ(dst.GetPixel(2, 2), kGrey8);
  EXPECT_EQ(dst.GetPixel(3, 2), 0x5EF7);
  EXPECT_EQ(dst.GetPixel(5, 2), 0x5EF7);
}

TEST_F(TileDraw, Mode7BlendsTheInvertedSource) {
  EffectParams p;
  p[0] = Ptr(gAlphaTable);
  p[1] = 8;
  p[2] = 0x7FFF;
  Draw(RleLiteral({0x7C00}), 1, 1, 1, 1, 7, p);
  // s XOR x = (0,31,31); half of it with (8,8,8) = (4,19,19).
  EXPECT_EQ(dst.GetPixel(1, 1), 0x1273);
}

TEST_F(TileDraw, Mode8AddsAcrossChannelsOrGreys) {
  struct Case {
    intptr_t level, mask, addend;
    uint16_t src, expect;
  };
  const Case cases[] = {
      {0, 0x7FFF, 1, 0x4210, 0x4631},  // (16,16,16) + 1057 = (17,17,17), source only
      {0, 0x7FFF, 1, 0x001F, 0x0440},  // blue 31 + 1 carries into green: (1,2,0)
      {8, 0x7FFF, 1, 0x001F, 0x10A4},  // (1,2,0) halved with (8,8,8): (4,5,4)
      {8, 0x8000, 0, 0x5188, 0x2D6B},  // grey 10+3+2 = 15, halved with 8: 11
  };
  for (const Case& c : cases) {
    dst.Clear(kGrey8);
    EffectParams p;
    p[0] = Ptr(gAlphaTable);
    p[1] = c.level;
    p[2] = c.mask;
    p[3] = c.addend;
    Draw(Cat({RleLiteral({c.src}), RleRepeat(2, c.src)}), 3, 1, 1, 1, 8, p);
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(dst.GetPixel(x, 1), c.expect) << std::hex << c.src << " " << c.mask;
  }
}

TEST_F(TileDraw, LightModes10To12) {
  struct Case {
    int mode;
    intptr_t p0, p1, p2;
    uint16_t dstFill, src, expect;
  };
  const Case cases[] = {
      {10, 16, 16, 0, 0x4210, 0x4210, 0x7FFF},  // 16+16 saturates
      {10, 8, 32, 0, kGrey8, 0x5146, 0x6AB3},   // (20,10,6)/2 + 8*2 = (26,21,19)
      {10, 99, -4, 0, kGrey8, 0x5146, 0x7E8C},  // rows clamped to 32 and 0: 2s = (31,20,12)
      {11, 16, 8, 0x7C0A, kGrey8, 0x129E, 0x4E9F},  // (4,20,30) + (31,0,10)/2 = (19,20,31)
      {12, 16, 16, 0x0443, kGrey8, 0x7FFF, 0x254B},  // (8,8,8) + (1,2,3); source unused
  };
  for (const Case& c : cases) {
    dst.Clear(c.dstFill);
    EffectParams p;
    p[0] = c.p0;
    p[1] = c.p1;
    p[2] = c.p2;
    Draw(Cat({RleSkip(1), RleLiteral({c.src}), RleRepeat(2, c.src)}), 4, 1, 1, 1, c.mode, p);
    EXPECT_EQ(dst.GetPixel(1, 1), c.dstFill) << c.mode;
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(dst.GetPixel(x, 1), c.expect) << c.mode << " " << x;
  }
}

TEST_F(TileDraw, Mode13LevelFromTheBrightestChannel) {
  EffectParams p;
  p[0] = Ptr(gAlphaTable);
  p[1] = Ptr(gMaxChannelTable);
  // (20,4,0): L = 10; channel = (8*10 + s*6) >> 4 = (12,6,5).
  Draw(Cat({RleLiteral({0x5080}), RleRepeat(2, 0x5080)}), 3, 1, 1, 1, 13, p);
  for (int x = 1; x <= 3; ++x) EXPECT_EQ(dst.GetPixel(x, 1), 0x30C5);
  // Bit 15 of a source pixel does not reach past the table.
  dst.Clear(kGrey8);
  Draw(RleLiteral({0xD080}), 1, 1, 1, 1, 13, p);
  EXPECT_EQ(dst.GetPixel(1, 1), 0x30C5);
}

TEST_F(TileDraw, Mode14DarkensByTheBrightestChannel) {
  struct Case {
    uint16_t src, expect;
  };
  const Case cases[] = {
      {0x5080, 0x58C2},  // M = 20: 8*11/31 = 2, + (20,4,0) = (22,6,2)
      {0x0000, kGrey8},  // black lets the destination through
      {0x7FFF, 0x7FFF},  // white covers
      {0xFFFF, 0x7FFF},  // bit 15 is not part of the colour
  };
  for (const Case& c : cases) {
    dst.Clear(kGrey8);
    EffectParams p;
    p[0] = Ptr(gDarkTable);
    p[1] = Ptr(gMaxChannelTable);
    Draw(Cat({RleLiteral({c.src}), RleRepeat(2, c.src)}), 3, 1, 1, 1, 14, p);
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(dst.GetPixel(x, 1), c.expect) << std::hex << c.src;
  }
}

TEST_F(TileDraw, Mode17TakesThePictureAtTheSamePosition) {
  clImage pic;
  ASSERT_TRUE(pic.Create(10, 6, 2));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) pic.PutPixel(x, y, static_cast<uint16_t>(100 * y + x));
  EffectParams p;
  p[0] = Ptr(&pic);
  Draw(Cat({OneRow(1, 1), RleRepeat(4, 1)}), 4, 2, 5, 3, 17, p);
  EXPECT_EQ(dst.GetPixel(5, 3), kGrey8);
  EXPECT_EQ(dst.GetPixel(6, 3), 306);
  EXPECT_EQ(dst.GetPixel(8, 3), 308);
  EXPECT_EQ(dst.GetPixel(5, 4), 405);
  EXPECT_EQ(dst.GetPixel(8, 4), 408);
  ExpectUntouchedExcept({{6, 3}, {7, 3}, {8, 3}, {5, 4}, {6, 4}, {7, 4}, {8, 4}});
  // A picture that does not cover the tile's box draws nothing.
  clImage small;
  ASSERT_TRUE(small.Create(6, 6, 2));
  dst.Clear(kGrey8);
  p[0] = Ptr(&small);
  Draw(Cat({OneRow(1, 1), RleRepeat(4, 1)}), 4, 2, 5, 3, 17, p);
  ExpectUntouchedExcept({});
}

// Blue channel values of a 4 x 4 destination for the blur modes.
constexpr uint16_t kBlurGrid[4][4] = {{0, 4, 8, 12}, {16, 20, 24, 28}, {1, 2, 3, 5}, {6, 7, 9, 10}};

TEST_F(TileDraw, Mode21AveragesOrthogonalNeighboursInPlace) {
  ASSERT_TRUE(dst.Create(4, 4, 2));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dst.PutPixel(x, y, kBlurGrid[y][x]);
  Draw(RleRepeat(2, 0x7FFF), 2, 1, 1, 1, 21);
  // (1,1): (4 + 16 + 24 + 2) >> 2 = 11; (2,1): (8 + 11 + 28 + 3) >> 2 = 12.
  EXPECT_EQ(dst.GetPixel(1, 1), 11);
  EXPECT_EQ(dst.GetPixel(2, 1), 12);
  EXPECT_EQ(dst.GetPixel(1, 2), 2);
}

TEST_F(TileDraw, Mode22AveragesDiagonalNeighboursInPlace) {
  ASSERT_TRUE(dst.Create(4, 4, 2));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dst.PutPixel(x, y, kBlurGrid[y][x]);
  Draw(Cat({RleRepeat(2, 1), RleLiteral({1, 1})}), 2, 2, 1, 1, 22);
  EXPECT_EQ(dst.GetPixel(1, 1), 3);   // (0 + 8 + 1 + 3) >> 2
  EXPECT_EQ(dst.GetPixel(2, 1), 5);   // (4 + 12 + 2 + 5) >> 2
  EXPECT_EQ(dst.GetPixel(1, 2), 9);   // (16 + 5 + 6 + 9) >> 2, (2,1) already averaged
  EXPECT_EQ(dst.GetPixel(2, 2), 12);  // (3 + 28 + 7 + 10) >> 2
}

TEST_F(TileDraw, BlurAveragesEachChannel) {
  ASSERT_TRUE(dst.Create(3, 3, 2));
  dst.PutPixel(1, 0, 0x7C00);
  dst.PutPixel(0, 1, 0x03E0);
  dst.PutPixel(2, 1, 0x001F);
  dst.PutPixel(1, 2, 0x7FFF);
  Draw(RleRepeat(1, 1), 1, 1, 1, 1, 21);
  // red (31+31)>>2 = 15, green 15, blue 15.
  EXPECT_EQ(dst.GetPixel(1, 1), 0x3DEF);
  // Four white neighbours: 124 >> 2 = 31 in every channel; diagonals of
  // (30,29,3): (120,116,12) >> 2 = (30,29,3).
  dst.Clear(0x7FFF);
  dst.PutPixel(1, 1, 0);
  Draw(RleRepeat(1, 1), 1, 1, 1, 1, 21);
  EXPECT_EQ(dst.GetPixel(1, 1), 0x7FFF);
  dst.Clear(0x7BA3);
  dst.PutPixel(1, 1, 0);
  Draw(RleRepeat(1, 1), 1, 1, 1, 1, 22);
  EXPECT_EQ(dst.GetPixel(1, 1), 0x7BA3);
}

TEST_F(TileDraw, UnknownModesDrawNothing) {
  for (int mode : {15, 16, 18, 19, 20, 23, -1, 1000}) {
    Draw(OneRow(0x7C00, 0x03E0), 4, 1, 2, 2, mode);
    ExpectUntouchedExcept({});
  }
}

TEST_F(TileDraw, MissingTablesDrawNothing) {
  for (int mode : {1, 4, 7, 8, 13, 14, 17}) {
    Draw(OneRow(0x7C00, 0x03E0), 4, 1, 2, 2, mode);
    ExpectUntouchedExcept({});
  }
}

TEST_F(TileDraw, RunsAreClippedToTheirRow) {
  // Row 0: a repeat of six in a four-wide tile; row 1 starts with the next run.
  const fx::Bytes tile = Cat({RleRepeat(6, 0x0111), RleLiteral({1, 2, 3}), RleLiteral({4, 5, 6})});
  Draw(tile, 4, 2, 2, 1, 0);
  for (int x = 2; x <= 5; ++x) EXPECT_EQ(dst.GetPixel(x, 1), 0x0111);
  // The literal run of three then one of three: the second is cut after one.
  EXPECT_EQ(dst.GetPixel(2, 2), 1);
  EXPECT_EQ(dst.GetPixel(4, 2), 3);
  EXPECT_EQ(dst.GetPixel(5, 2), 4);
  ExpectUntouchedExcept({{2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}});
}

TEST_F(TileDraw, DecodingStopsAtTheEndOfTheData) {
  struct Case {
    const char* what;
    fx::Bytes tile;
    std::vector<std::pair<int, int>> drawn;
  };
  const std::vector<Case> cases = {
      {"rows missing", RleRepeat(4, 7), {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"literal cut after one colour", {0x82, 0x07, 0x00, 0x07}, {{1, 1}}},
      {"repeat without its colour", {0x00, 0xC2, 0x07}, {}},
      {"run byte only", {0x83}, {}},
  };
  for (const Case& c : cases) {
    dst.Clear(kGrey8);
    Draw(c.tile, 4, 2, 1, 1, 0);
    for (auto [x, y] : c.drawn) EXPECT_EQ(dst.GetPixel(x, y), 7) << c.what;
    ExpectUntouchedExcept(c.drawn);
  }
}

TEST_F(TileDraw, BoxOutsideTheImageIsRefused) {
  struct Case {
    int mode, x, y;
    bool drawn;
  };
  const Case cases[] = {
      {0, 0, 0, true},  {0, 6, 5, true},   {0, 7, 5, false}, {0, 6, 6, false}, {0, -1, 0, false},
      {5, 5, 4, true},  {5, 6, 4, false},  {5, 0, 0, true},  {21, 1, 1, true}, {21, 0, 1, false},
      {21, 5, 1, true}, {21, 6, 1, false}, {22, 1, 4, true}, {22, 1, 5, false},
  };
  EffectParams p;
  p[0] = 0;  // mode 5: left-right
  for (const Case& c : cases) {
    // A pattern that every mode here changes where it draws.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) dst.PutPixel(x, y, static_cast<uint16_t>((x * x * 3 + y * y * 5 + x * y) & 31));
    std::vector<uint16_t> before(dst.GetPixels(), dst.GetPixels() + 60);
    Draw(RleRepeat(4, 0x7FFF), 4, 1, c.x, c.y, c.mode, p);
    const bool changed = !std::equal(before.begin(), before.end(), dst.GetPixels());
    EXPECT_EQ(changed, c.drawn) << "mode " << c.mode << " at " << c.x << "," << c.y;
  }
}

TEST(MixTables, EntriesFollowTheirRules) {
  ASSERT_TRUE(BuildMixTables());
  EXPECT_TRUE(BuildMixTables());  // second build succeeds
  // Alpha block L, entry 32x+y = (x*L + y*(16-L)) >> 4.
  EXPECT_EQ(gAlphaTable[8 * 1024 + 0 * 32 + 31], 15);
  EXPECT_EQ(gAlphaTable[16 * 1024 + 20 * 32 + 3], 20);
  EXPECT_EQ(gAlphaTable[0 * 1024 + 20 * 32 + 3], 3);
  EXPECT_EQ(gAlphaTable[5 * 1024 + 31 * 32 + 31], 31);
  // Brightness row k: min(31, j*k/16).
  EXPECT_EQ(gBrightTable[16 * 32 + 23], 23);
  EXPECT_EQ(gBrightTable[32 * 32 + 10], 20);
  EXPECT_EQ(gBrightTable[32 * 32 + 20], 31);
  EXPECT_EQ(gBrightTable[5 * 32 + 31], 9);
  EXPECT_EQ(gAddTable[20 * 32 + 20], 31);
  EXPECT_EQ(gAddTable[3 * 32 + 4], 7);
  EXPECT_EQ(gMaxChannelTable[0x5080], 20);
  EXPECT_EQ(gMaxChannelTable[0x001F], 31);
  EXPECT_EQ(gMaxChannelTable[0x0000], 0);
  EXPECT_EQ(gDarkTable[0 * 32 + 17], 17);
  EXPECT_EQ(gDarkTable[31 * 32 + 17], 0);
  EXPECT_EQ(gDarkTable[20 * 32 + 8], 2);
  FreeMixTables();
  EXPECT_EQ(gAlphaTable, nullptr);
  EXPECT_EQ(gMaxChannelTable, nullptr);
  ASSERT_TRUE(BuildMixTables());
  EXPECT_NE(gAlphaTable, nullptr);
}

TEST(MixTables, LightModesNeedTheHandedOverTables) {
  ASSERT_TRUE(BuildMixTables());
  FreeMixTables();
  clImage img;
  ASSERT_TRUE(img.Create(4, 3, 2));
  EffectParams p;
  p[0] = 16;
  p[1] = 16;
  DrawTileRle(ByteSpan(RleRepeat(2, 0x4210)), 2, 1, &img, 1, 1, 10, p);
  EXPECT_EQ(img.GetPixel(1, 1), 0);
  ASSERT_TRUE(BuildMixTables());
  DrawTileRle(ByteSpan(RleRepeat(2, 0x4210)), 2, 1, &img, 1, 1, 10, p);
  EXPECT_EQ(img.GetPixel(1, 1), 0x4210);
}

}  // namespace

namespace {

TEST(TileRle, EveryRunLengthWritesExactlyItsPixels) {
  // A 66-wide row: one transparent pixel, a run of n, transparent to the end.
  clImage img;
  ASSERT_TRUE(img.Create(68, 3, 2));
  for (int n = 1; n <= 64; ++n) {
    std::vector<uint16_t> lit(n);
    for (int i = 0; i < n; ++i) lit[i] = static_cast<uint16_t>(0x100 + i);
    for (bool repeat : {false, true}) {
      const fx::Bytes tile = Cat({RleSkip(1), repeat ? RleRepeat(n, 0x7777) : RleLiteral(lit), RleSkip(65 - n)});
      ASSERT_EQ(TileRleSize(ByteSpan(tile), 66, 1), tile.size());
      img.Clear(kGrey8);
      DrawTileRle(ByteSpan(tile), 66, 1, &img, 1, 1, 0, {});
      for (int x = 0; x < 68; ++x) {
        const bool inRun = x >= 2 && x < 2 + n;
        const uint16_t want = !inRun ? kGrey8 : repeat ? 0x7777 : static_cast<uint16_t>(0x100 + x - 2);
        ASSERT_EQ(img.GetPixel(x, 1), want) << "n " << n << (repeat ? " repeat" : " literal") << " at " << x;
      }
      // Mirrored: tile column k lands on 1 + 66 - k.
      img.Clear(kGrey8);
      EffectParams mirror;
      mirror[0] = 0;
      DrawTileRle(ByteSpan(tile), 66, 1, &img, 1, 1, 5, mirror);
      for (int x = 0; x < 68; ++x) {
        const int k = 67 - x;
        const bool inRun = k >= 1 && k <= n;
        const uint16_t want = !inRun ? kGrey8 : repeat ? 0x7777 : static_cast<uint16_t>(0x100 + k - 1);
        ASSERT_EQ(img.GetPixel(x, 1), want) << "mirrored n " << n << (repeat ? " repeat" : " literal") << " at " << x;
      }
    }
  }
}

TEST(TileRle, EncodedGridsDrawBackExactly) {
  // Grids of every run kind: zeros stay the destination, the rest shows.
  ASSERT_TRUE(BuildMixTables());
  uint32_t seed = 1;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  clImage img;
  ASSERT_TRUE(img.Create(52, 52, 2));
  for (int round = 0; round < 20; ++round) {
    std::vector<uint16_t> grid(48 * 48);
    for (size_t i = 0; i < grid.size();) {
      const size_t len = std::min<size_t>(grid.size() - i, 1 + next() % 70);
      const int kind = next() % 3;
      const uint16_t flat = static_cast<uint16_t>(1 + next() % 0x7FFE);
      for (size_t k = 0; k < len; ++k, ++i) grid[i] = kind == 0 ? 0 : kind == 1 ? flat : static_cast<uint16_t>(1 + next() % 0x7FFE);
    }
    const fx::Bytes tile = fx::EncodeTile(grid, 48, 48);
    ASSERT_EQ(TileRleSize(ByteSpan(tile), 48, 48), tile.size());
    img.Clear(kGrey8);
    DrawTileRle(ByteSpan(tile), 48, 48, &img, 2, 2, 0, {});
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const uint16_t g = grid[y * 48 + x];
        ASSERT_EQ(img.GetPixel(2 + x, 2 + y), g ? g : kGrey8) << round << ": " << x << "," << y;
      }
  }
}

}  // namespace

namespace {

TEST(TileBlend, AGivenTableIsTheOneUsed) {
  // A table whose every entry is 7: blends give (7,7,7) whatever the pixels.
  ASSERT_TRUE(BuildMixTables());
  std::vector<uint8_t> sevens(17 * 1024, 7);
  struct Case {
    int mode;
    intptr_t p2;
    int blended;  // pixels of the 3-pixel row that become (7,7,7), from the left
  };
  const Case cases[] = {{1, 0, 2}, {7, 0x7FFF, 2}, {8, 0x7FFF, 2}, {4, 0x001F, 2}, {4, 0x801F, 3}, {13, 0, 2}};
  for (const Case& c : cases) {
    clImage img;
    ASSERT_TRUE(img.Create(5, 3, 2));
    img.Clear(kGrey8);
    EffectParams p;
    p[0] = reinterpret_cast<intptr_t>(sevens.data());
    p[1] = c.mode == 13 ? reinterpret_cast<intptr_t>(gMaxChannelTable) : 5;
    p[2] = c.p2;
    // Opaque, opaque, transparent: a mode 4 tint with the flag covers all three.
    DrawTileRle(ByteSpan(Cat({RleRepeat(2, 0x4210), RleSkip(1)})), 3, 1, &img, 1, 1, c.mode, p);
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(img.GetPixel(1 + x, 1), x < c.blended ? 0x1CE7 : kGrey8) << c.mode << " " << x;
  }
}

TEST(TileBlend, EveryLevelAndChannelPairFollowsTheRule) {
  // Mode 1 over a row of 32 x 32 channel pairs: red x over y, green and blue
  // the other way round, checked against (d*L + s*(16-L)) >> 4.
  ASSERT_TRUE(BuildMixTables());
  clImage img;
  ASSERT_TRUE(img.Create(34, 34, 2));
  std::vector<uint16_t> src(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) src[y * 32 + x] = static_cast<uint16_t>((y << 10) | (x << 5) | (31 - y));
  // Literal pixels may be black; encode each row as one literal of 32.
  fx::Bytes tile;
  for (int y = 0; y < 32; ++y) {
    const fx::Bytes row = RleLiteral(std::vector<uint16_t>(src.begin() + y * 32, src.begin() + (y + 1) * 32));
    tile.insert(tile.end(), row.begin(), row.end());
  }
  for (int level = 0; level <= 16; ++level) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) img.PutPixel(1 + x, 1 + y, static_cast<uint16_t>((x << 10) | (y << 5) | x));
    EffectParams p;
    p[0] = reinterpret_cast<intptr_t>(gAlphaTable);
    p[1] = level;
    DrawTileRle(ByteSpan(tile), 32, 32, &img, 1, 1, 1, p);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // d = (x, y, x), s = (y, x, 31 - y)
        const int r = (x * level + y * (16 - level)) >> 4;
        const int g = (y * level + x * (16 - level)) >> 4;
        const int b = (x * level + (31 - y) * (16 - level)) >> 4;
        ASSERT_EQ(img.GetPixel(1 + x, 1 + y), (r << 10) | (g << 5) | b) << level << ": " << x << "," << y;
      }
  }
}

}  // namespace
