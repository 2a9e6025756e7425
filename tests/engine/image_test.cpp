// clImage: clipping, copies, fills, blends, mosaic, quadrilaterals and lines,
// with pixels worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/image.h"
#include "fixtures/rle_encoder.h"
#include "fixtures/transition_builder.h"

namespace {

// Neither 0, which a new picture holds, nor a value that Number puts into the small sources copied
// over it, so an untouched pixel can be told from both.
constexpr uint16_t kFill = 0x0421;  // (1,1,1)

// A source whose every pixel names its position: 100 * y + x + 1.
void Number(clImage& img) {
  // Values start at 1, so a numbered pixel is never mistaken for an empty or transparent one. They
  // stay distinct only up to 100 columns, since column 100 of row 0 would equal column 0 of row 1.
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) img.PutPixel(x, y, static_cast<uint16_t>(100 * y + x + 1));
}
// Gives the value Number stores at a position without reading a picture: At(3, 2) is 204.
// Expectations therefore do not depend on GetPixel working on the source.
uint16_t At(int x, int y) { return static_cast<uint16_t>(100 * y + x + 1); }

// Checks that dst holds src's (sx, sy, w, h) at (dx, dy) and kFill elsewhere.
void ExpectCopied(const clImage& dst, int sx, int sy, int w, int h, int dx, int dy) {
  // Walks the whole destination, so a pixel written outside the expected rectangle fails as surely
  // as a missing one. With w and h of 0 nothing counts as inside, and the check becomes that
  // nothing was drawn.
  for (int y = 0; y < dst.GetHeight(); ++y)
    for (int x = 0; x < dst.GetWidth(); ++x) {
      const bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
      const uint16_t want = inside ? At(sx + x - dx, sy + y - dy) : kFill;
      ASSERT_EQ(dst.GetPixel(x, y), want) << "at " << x << "," << y;
    }
}

TEST(Image, CreateAndRelease) {
  clImage img;
  EXPECT_EQ(img.GetPixels(), nullptr);
  ASSERT_TRUE(img.Create(3, 2, 2));
  EXPECT_EQ(img.GetWidth(), 3);
  EXPECT_EQ(img.GetHeight(), 2);
  EXPECT_FALSE(img.IsBorrowed());
  // Create clears the pixels it allocates. Many tests below rely on this and read 0 as untouched.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(img.GetPixels()[i], 0);
  uint16_t foreign[4] = {1, 2, 3, 4};
  // A fourth argument makes the picture use the caller's memory instead of its own. Writes then go
  // straight to that array, and Release lets go of it without freeing or clearing it.
  ASSERT_TRUE(img.Create(2, 2, 2, foreign));
  EXPECT_TRUE(img.IsBorrowed());
  EXPECT_EQ(img.GetPixel(1, 1), 4);
  img.PutPixel(0, 0, 9);
  EXPECT_EQ(foreign[0], 9);
  img.Release();
  EXPECT_EQ(img.GetPixels(), nullptr);
  EXPECT_EQ(foreign[3], 4);  // borrowed pixels are left alone
  // A side of 0 or below and a depth of 3 or 0 are refused, and the picture is left without
  // pixels. The first entry names the tuple type, which the bare braces after it take on.
  for (auto [w, h, bpp] : {std::tuple{0, 2, 2}, {2, -1, 2}, {2, 2, 3}, {2, 2, 0}}) {
    EXPECT_FALSE(img.Create(w, h, bpp));
    EXPECT_EQ(img.GetPixels(), nullptr);
  }
}

// A missing source, a null source and a missing destination all answer false, or 0 for GetPixel.
// This differs from a rectangle clipped away to nothing, which answers true.
TEST(Image, OperationsWithoutPixelsDoNothing) {
  clImage empty, img;
  ASSERT_TRUE(img.Create(4, 4, 2));
  img.Clear(kFill);
  EXPECT_FALSE(img.Blit(&empty, 0, 0, 2, 2, 0, 0));
  EXPECT_FALSE(img.Blit(nullptr, 0, 0, 2, 2, 0, 0));
  EXPECT_FALSE(empty.Blit(&img, 0, 0, 2, 2, 0, 0));
  EXPECT_FALSE(img.StretchBlit(&empty, 0, 0, 2, 2, 0, 0, 4, 4));
  EXPECT_FALSE(img.AlphaBlit(&empty, 0, 0, 2, 2, 0, 0, 8));
  EXPECT_FALSE(img.BlendBlit(&empty, 0, 0, 2, 2, 0, 0, 8, 8));
  EXPECT_FALSE(img.Mosaic(&empty, 0, 0, 2, 2, 0, 0, 2, 2));
  // The shape is a valid picture here, so it is the empty source alone that causes the refusal.
  EXPECT_FALSE(img.KeyBlit(&img, &empty, 0, 0, 2, 2, 0, 0));
  empty.FillRect(1, 0, 0, 2, 2);
  empty.PutPixel(0, 0, 1);
  EXPECT_EQ(empty.GetPixel(0, 0), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(img.GetPixels()[i], kFill);
}

TEST(Image, BlitClipping) {
  // Source 8 x 6 numbered, destination 10 x 8 filled.
  struct Case {
    const char* what;
    int sx, sy, w, h, dx, dy;     // the call
    int esx, esy, ew, eh, edx, edy;  // what lands: source corner, size, destination corner
  };
  // Every cut at the left or top moves the source corner and the destination corner together. In
  // the last case sx -1 becomes 0 and dx -2 becomes -1, then dx becomes 0 and sx 1. From column 1
  // the source has 7 columns left, and from row 1 it has 5 rows.
  const Case cases[] = {
      {"inside", 1, 2, 3, 2, 4, 5, 1, 2, 3, 2, 4, 5},
      {"negative sx", -2, 0, 4, 1, 3, 0, 0, 0, 2, 1, 5, 0},
      {"negative sy", 0, -3, 2, 5, 0, 1, 0, 0, 2, 2, 0, 4},
      {"past source right", 6, 0, 5, 1, 0, 0, 6, 0, 2, 1, 0, 0},
      {"past source bottom", 0, 4, 1, 9, 0, 0, 0, 4, 1, 2, 0, 0},
      {"negative dx", 0, 0, 8, 1, -3, 0, 3, 0, 5, 1, 0, 0},
      {"negative dy", 2, 0, 1, 6, 0, -4, 2, 4, 1, 2, 0, 0},
      {"past destination right", 0, 0, 8, 2, 6, 0, 0, 0, 4, 2, 6, 0},
      {"past destination bottom", 0, 0, 2, 6, 0, 5, 0, 0, 2, 3, 0, 5},
      {"both sides", -1, -1, 20, 20, -2, -2, 1, 1, 7, 5, 0, 0},
  };
  clImage src, dst;
  ASSERT_TRUE(src.Create(8, 6, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(10, 8, 2));
  for (const Case& c : cases) {
    // ExpectCopied reports coordinates only, so the trace is what names the failing case.
    SCOPED_TRACE(c.what);
    // The picture is shared by all cases, so the previous copy has to be wiped first.
    dst.Clear(kFill);
    EXPECT_TRUE(dst.Blit(&src, c.sx, c.sy, c.w, c.h, c.dx, c.dy));
    ExpectCopied(dst, c.esx, c.esy, c.ew, c.eh, c.edx, c.edy);
  }
}

TEST(Image, BlitNothingLeftReturnsTrue) {
  struct Case {
    int sx, sy, w, h, dx, dy;
  };
  // Starts just past each far edge, a rectangle that ends exactly where the picture begins (dx -2,
  // width 2), sizes of zero and below, and a source wholly to the left. A clip that leaves nothing
  // is a success with nothing to do.
  const Case cases[] = {{8, 0, 2, 2, 0, 0}, {0, 6, 2, 2, 0, 0}, {0, 0, 2, 2, 10, 0}, {0, 0, 2, 2, 0, 8},
                        {0, 0, 2, 2, -2, 0}, {0, 0, 0, 2, 0, 0}, {0, 0, 2, -1, 0, 0}, {-9, 0, 3, 2, 0, 0}};
  clImage src, dst;
  ASSERT_TRUE(src.Create(8, 6, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(10, 8, 2));
  for (const Case& c : cases) {
    dst.Clear(kFill);
    EXPECT_TRUE(dst.Blit(&src, c.sx, c.sy, c.w, c.h, c.dx, c.dy));
    ExpectCopied(dst, 0, 0, 0, 0, 0, 0);
  }
}

TEST(Image, BlitDxMinusTenStartsAtSourceColumnTen) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(100, 1, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(100, 1, 2));
  // Ten columns are cut from the left, so 90 remain and land on 0 to 89. Column 90 keeps the 0
  // from Create.
  EXPECT_TRUE(dst.BlitAll(&src, -10, 0));
  EXPECT_EQ(dst.GetPixel(0, 0), At(10, 0));
  EXPECT_EQ(dst.GetPixel(89, 0), At(99, 0));
  EXPECT_EQ(dst.GetPixel(90, 0), 0);
}

TEST(Image, BlitBetweenDepthsFails) {
  clImage bytes, words;
  ASSERT_TRUE(bytes.Create(4, 4, 1));
  ASSERT_TRUE(words.Create(4, 4, 2));
  words.Clear(kFill);
  bytes.Clear(7);
  // Both directions are tried, and afterwards neither picture may have changed: the refusal has to
  // come before the first pixel is written.
  EXPECT_FALSE(words.Blit(&bytes, 0, 0, 4, 4, 0, 0));
  EXPECT_FALSE(bytes.Blit(&words, 0, 0, 4, 4, 0, 0));
  EXPECT_EQ(words.GetPixel(0, 0), kFill);
  EXPECT_EQ(bytes.GetPixel(0, 0), 7);
  // Wholly outside still answers true.
  clImage other;
  ASSERT_TRUE(other.Create(4, 4, 2));
  EXPECT_TRUE(words.Blit(&other, 0, 0, 4, 4, 50, 50));
}

TEST(Image, BlitThroughTheTranslationTableUsesFifteenBits) {
  // The table has an entry for each 15-bit colour and no more. A source pixel such as 0x8001 must
  // lose bit 15 before the lookup, or it would index past the end.
  std::vector<uint16_t> table(32768);
  for (int i = 0; i < 32768; ++i) table[i] = static_cast<uint16_t>(i ^ 0x5555);
  clImage src, dst;
  ASSERT_TRUE(src.Create(3, 1, 2));
  src.PutPixel(0, 0, 0x0001);
  src.PutPixel(1, 0, 0x7FFF);
  src.PutPixel(2, 0, 0x8001);  // bit 15 is not part of the colour
  // A null pixel pointer with a table gives a picture that owns its pixels and translates what is
  // copied into it. GetPixel returns the translated value as stored: 0x7FFF ^ 0x5555 = 0x2AAA.
  ASSERT_TRUE(dst.Create(3, 2, 2, nullptr, table.data()));
  EXPECT_TRUE(dst.BlitAll(&src, 0, 0));
  EXPECT_EQ(dst.GetPixel(0, 0), 0x5554);
  EXPECT_EQ(dst.GetPixel(1, 0), 0x2AAA);
  EXPECT_EQ(dst.GetPixel(2, 0), 0x5554);
  // The same row at its own size through the stretching path, which must apply the table and drop
  // bit 15 just as the plain copy does.
  EXPECT_TRUE(dst.StretchBlit(&src, 0, 0, 3, 1, 0, 1, 3, 1));
  EXPECT_EQ(dst.GetPixel(1, 1), 0x2AAA);
  EXPECT_EQ(dst.GetPixel(2, 1), 0x5554);
}

TEST(Image, StretchPicksNearestColumns) {
  struct Case {
    int dw;
    std::vector<int> columns;
  };
  // Destination column i takes source column i * 4 / dw, rounded down. For dw = 6 that is 0, 4/6,
  // 8/6, 12/6, 16/6 and 20/6, so columns 0 0 1 2 2 3.
  const Case cases[] = {
      {8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {2, {0, 2}},
      {3, {0, 1, 2}},
      {4, {0, 1, 2, 3}},
      {6, {0, 0, 1, 2, 2, 3}},
  };
  clImage src, dst;
  ASSERT_TRUE(src.Create(4, 1, 2));
  Number(src);
  for (const Case& c : cases) {
    ASSERT_TRUE(dst.Create(10, 1, 2));
    EXPECT_TRUE(dst.StretchBlit(&src, 0, 0, 4, 1, 0, 0, c.dw, 1));
    for (int i = 0; i < c.dw; ++i) EXPECT_EQ(dst.GetPixel(i, 0), At(c.columns[i], 0)) << c.dw << " " << i;
    // The column just past the stretched width must still be empty.
    EXPECT_EQ(dst.GetPixel(c.dw, 0), 0);
  }
}

TEST(Image, StretchClipsBothSidesProportionally) {
  // 4 pixels onto 8 gives columns 0 0 1 1 2 2 3 3; each cut keeps that
  // mapping for what is left.
  struct Case {
    const char* what;
    int sx, sw, dx, dw, dstW;
    std::vector<int> row;  // source column per destination pixel, -1 untouched
  };
  // A source column that does not exist leaves its share of the destination untouched, and the
  // rest is not stretched to fill the gap. With sx = -1 the columns are -1 0 1 2, two pixels each,
  // so the first two pixels stay 0. In the last case 4 onto 2 picks columns 0 and 2, and the cut
  // leaves only 2.
  const Case cases[] = {
      {"two cut on the left of the destination", 0, 4, -2, 8, 8, {1, 1, 2, 2, 3, 3, -1, -1}},
      {"two cut on the right of the destination", 0, 4, 0, 8, 6, {0, 0, 1, 1, 2, 2}},
      {"one cut on the left of the source", -1, 4, 0, 8, 8, {-1, -1, 0, 0, 1, 1, 2, 2}},
      {"one cut on the right of the source", 1, 4, 0, 8, 8, {1, 1, 2, 2, 3, 3, -1, -1}},
      {"shrink with a cut", 0, 4, -1, 2, 4, {2, -1, -1, -1}},
  };
  clImage src, dst;
  ASSERT_TRUE(src.Create(4, 1, 2));
  Number(src);
  for (const Case& c : cases) {
    ASSERT_TRUE(dst.Create(c.dstW, 1, 2));
    EXPECT_TRUE(dst.StretchBlit(&src, c.sx, 0, c.sw, 1, c.dx, 0, c.dw, 1)) << c.what;
    for (int i = 0; i < c.dstW; ++i)
      EXPECT_EQ(dst.GetPixel(i, 0), c.row[i] < 0 ? 0 : At(c.row[i], 0)) << c.what << " at " << i;
  }
}

TEST(Image, StretchRows) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(1, 2, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(2, 4, 2));
  EXPECT_TRUE(dst.StretchBlit(&src, 0, 0, 1, 2, 0, 0, 2, 4));
  // Row j takes source row j * 2 / 4, rounded down, while the single source column is repeated
  // across both columns.
  const int rows[4] = {0, 0, 1, 1};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(dst.GetPixel(i, j), At(0, rows[j]));
}

TEST(Image, StretchClipsRowsLikeColumns) {
  // A 4-row column onto 8 rows gives rows 0 0 1 1 2 2 3 3; cut from above by
  // 2 in the destination, and from below by the source running out.
  clImage src, dst;
  ASSERT_TRUE(src.Create(1, 4, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(1, 8, 2));
  EXPECT_TRUE(dst.StretchBlit(&src, 0, 0, 1, 4, 0, -2, 1, 8));
  // Two of the eight stretched rows lie above the picture. The remaining six move up to rows 0-5,
  // and rows 6 and 7 are never reached.
  const int rows[8] = {1, 1, 2, 2, 3, 3, -1, -1};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(dst.GetPixel(0, j), rows[j] < 0 ? 0 : At(0, rows[j])) << j;
  ASSERT_TRUE(dst.Create(1, 8, 2));
  EXPECT_TRUE(dst.StretchBlit(&src, 0, 2, 1, 4, 0, 0, 1, 8));  // source rows 4, 5 do not exist
  // Source rows 2 to 5 get two destination rows each. Rows 4 and 5 are missing, so the last four
  // destination rows stay empty.
  const int rows2[8] = {2, 2, 3, 3, -1, -1, -1, -1};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(dst.GetPixel(0, j), rows2[j] < 0 ? 0 : At(0, rows2[j])) << j;
}

TEST(Image, StretchOfNothingIsRefused) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(4, 4, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(4, 4, 2));
  // One size at a time is zero or negative. Unlike Blit, which answers true for an empty
  // rectangle, stretching needs all four sizes above zero. Any pixel drawn at the corner would be
  // 1, not 0.
  for (auto [sw, sh, dw, dh] : {std::tuple{0, 4, 4, 4}, {4, 0, 4, 4}, {4, 4, 0, 4}, {4, 4, 4, -2}, {-4, 4, 4, 4}}) {
    EXPECT_FALSE(dst.StretchBlit(&src, 0, 0, sw, sh, 0, 0, dw, dh));
    EXPECT_EQ(dst.GetPixel(0, 0), 0);
  }
}

TEST(Image, KeyBlitSkipsZeroAndChecksTheShape) {
  clImage src, shape, badShape, dst;
  ASSERT_TRUE(src.Create(3, 1, 2));
  src.PutPixel(0, 0, 5);
  src.PutPixel(2, 0, 7);
  // Nothing is ever put into this shape, so it is all 0, and the copy below still draws 5 and 7.
  // It is the zeros of the source that are skipped; the shape's size is what gets checked.
  ASSERT_TRUE(shape.Create(3, 1, 2));
  ASSERT_TRUE(badShape.Create(2, 1, 2));
  ASSERT_TRUE(dst.Create(4, 1, 2));
  dst.Clear(kFill);
  // The shape is two columns wide against the source's three, which is refused before any pixel is
  // written.
  EXPECT_FALSE(dst.KeyBlit(&badShape, &src, 0, 0, 3, 1, 1, 0));
  EXPECT_EQ(dst.GetPixel(1, 0), kFill);
  EXPECT_TRUE(dst.KeyBlit(&shape, &src, 0, 0, 3, 1, 1, 0));
  EXPECT_EQ(dst.GetPixel(0, 0), kFill);
  EXPECT_EQ(dst.GetPixel(1, 0), 5);
  EXPECT_EQ(dst.GetPixel(2, 0), kFill);
  EXPECT_EQ(dst.GetPixel(3, 0), 7);
  // Clipped like Blit: from dx = -2 only source column 2 lands, at 0.
  dst.Clear(kFill);
  EXPECT_TRUE(dst.KeyBlit(&shape, &src, 0, 0, 3, 1, -2, 0));
  EXPECT_EQ(dst.GetPixel(0, 0), 7);
  EXPECT_EQ(dst.GetPixel(1, 0), kFill);
}

TEST(Image, FillOneAndTwoBytesPerPixel) {
  clImage words, bytes;
  ASSERT_TRUE(words.Create(5, 3, 2));
  // Columns -1 to 2 and rows 1 to 5 are asked for; columns 0 to 2 and rows 1 and 2 exist.
  words.FillRect(0x1234, -1, 1, 4, 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(words.GetPixel(x, y), (y >= 1 && x < 3) ? 0x1234 : 0) << x << "," << y;
  ASSERT_TRUE(bytes.Create(5, 3, 1));
  // With one byte per pixel only the low byte of the colour, 0x34, is stored. Width 9 from column
  // 3 is cut to two pixels; byte 5 is the first of the next row and shows that the fill stopped at
  // the edge.
  bytes.FillRect(0x1234, 3, 0, 9, 1);
  EXPECT_EQ(bytes.GetBytes()[2], 0);
  EXPECT_EQ(bytes.GetBytes()[3], 0x34);
  EXPECT_EQ(bytes.GetBytes()[4], 0x34);
  EXPECT_EQ(bytes.GetBytes()[5], 0);
  // Odd widths and odd starts fill every pixel of the row.
  for (int x0 = 0; x0 < 3; ++x0)
    for (int w = 1; w < 5 - x0; ++w) {
      words.Clear(0);
      words.FillRect(0x7FFF, x0, 0, w, 1);
      for (int x = 0; x < 5; ++x) EXPECT_EQ(words.GetPixel(x, 0), (x >= x0 && x < x0 + w) ? 0x7FFF : 0);
    }
}

TEST(Image, XorRect) {
  clImage img;
  ASSERT_TRUE(img.Create(3, 2, 2));
  img.Clear(0x1234);
  // The width of 5 is cut to the two columns that exist. Bit by bit, 0x1234 ^ 0x7FFF = 0x6DCB.
  img.XorRect(0x7FFF, 1, 0, 5, 1);
  EXPECT_EQ(img.GetPixel(0, 0), 0x1234);
  EXPECT_EQ(img.GetPixel(1, 0), 0x6DCB);
  EXPECT_EQ(img.GetPixel(2, 0), 0x6DCB);
  EXPECT_EQ(img.GetPixel(2, 1), 0x1234);
}

TEST(Image, GreyRect) {
  struct Case {
    int addend, mask;
    uint16_t before, after;
  };
  // A negative mask or one above 32767 averages the channels, then adds, then keeps the low five
  // bits of the sum. A mask from 0 to 32767 skips the average: each channel gets the addend and is
  // then cut down by its own five bits of the mask, so mask 0 always gives black.
  const Case cases[] = {
      {0, -1, 0x7C00, 0x294A},      // grey (31+0+0)/3 = 10
      {0, 32768, 0x7C00, 0x294A},   // above 32767 is grey too
      {5, -1, 0x7FFF, 0x1084},      // (31 + 5) mod 32 = 4
      {-1, -1, 0x7C00, 0x2529},     // (10 - 1) = 9
      {-12, -1, 0x7C00, 0x7BDE},    // (10 - 12) mod 32 = 30
      {1, 0x7FFF, 0x7FFF, 0x0000},  // channel masks 31: each channel wraps
      {2, 0x7C00, 0x0C63, 0x1400},  // (3,3,3)+2 = 5 kept in red only
      {0, 0, 0x7FFF, 0x0000},
  };
  for (const Case& c : cases) {
    clImage img;
    ASSERT_TRUE(img.Create(2, 1, 2));
    img.Clear(c.before);
    // Only the second pixel is in the rectangle. The first must keep its colour.
    img.GreyRect(c.addend, c.mask, 1, 0, 1, 1);
    EXPECT_EQ(img.GetPixel(0, 0), c.before);
    EXPECT_EQ(img.GetPixel(1, 0), c.after) << c.addend << " " << c.mask;
  }
}

class Blend : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables must exist before the blending tests draw, so they are asked for before each one.
    ASSERT_TRUE(BuildMixTables());
    ASSERT_TRUE(src.Create(2, 1, 2));
    ASSERT_TRUE(dst.Create(2, 1, 2));
  }
  clImage src, dst;
};

TEST_F(Blend, AlphaLevels) {
  // Destination (8,8,8), source (31,0,16): channel = (d*L + s*(16-L)) >> 4.
  struct Case {
    int level;
    uint16_t expect;
  };
  // The level is brought into 0-16 by a modulus that never goes negative; the plain C++ remainder
  // of -1 by 17 would be -1. At level 8 red is (8*8 + 31*8) >> 4 = 312 >> 4 = 19, green 64 >> 4 =
  // 4 and blue 192 >> 4 = 12.
  const Case cases[] = {
      {0, 0x7C10},   // the source
      {16, 0x2108},  // the destination
      {17, 0x7C10},  // 17 acts as 0
      {8, 0x4C8C},   // (19,4,12)
      {25, 0x4C8C},  // 25 mod 17 = 8
      {-1, 0x2108},  // -1 mod 17 = 16
      {-9, 0x4C8C},  // -9 mod 17 = 8
  };
  src.Clear(0x7C10);
  for (const Case& c : cases) {
    dst.Clear(0x2108);
    // Drawn from column 1, so one source column is clipped away and pixel 0 shows that nothing
    // spills to the left.
    EXPECT_TRUE(dst.AlphaBlitAll(&src, 1, 0, c.level));
    EXPECT_EQ(dst.GetPixel(0, 0), 0x2108);
    EXPECT_EQ(dst.GetPixel(1, 0), c.expect) << c.level;
  }
}

TEST_F(Blend, BlendWeights) {
  struct Case {
    uint16_t s, d;
    int ws, wd;
    uint16_t expect;
  };
  // The weights are sixteenths and need not add up to 16. In the second case red is 31 * 8 / 16 =
  // 15, rounded down. In the last, a channel of 1 on both sides gives 200000000 / 16, far above
  // 31, and has to stop at 31 and not run into the next channel.
  const Case cases[] = {
      {0x7FFF, 0x7FFF, 16, 16, 0x7FFF},  // white stays white
      {0x7C00, 0x001F, 8, 8, 0x3C0F},    // (15,0,15)
      {0x4210, 0x2108, 16, 0, 0x4210},
      {0x4210, 0x2108, 0, 16, 0x2108},
      {0x4210, 0x2108, 12, 4, 0x39CE},   // (16*12 + 8*4) / 16 = 14
      {0x4210, 0x2108, -5, 16, 0x2108},  // a negative weight takes nothing
      {0x4210, 0x2108, 16, -7, 0x4210},
      {0x0421, 0x0421, 100000000, 100000000, 0x7FFF},  // large weights saturate
  };
  for (const Case& c : cases) {
    src.Clear(c.s);
    dst.Clear(c.d);
    EXPECT_TRUE(dst.BlendBlitAll(&src, 0, 0, c.ws, c.wd));
    EXPECT_EQ(dst.GetPixel(0, 0), c.expect) << c.ws << " " << c.wd;
  }
}

TEST_F(Blend, EveryChannelPairFollowsTheRule) {
  // Destination (x, y, x), source (y, x, 31 - y) for every x, y, checked
  // against min(31, (d * wd + s * ws) / 16) per channel.
  ASSERT_TRUE(src.Create(32, 32, 2));
  ASSERT_TRUE(dst.Create(32, 32, 2));
  for (auto [ws, wd] : {std::pair{16, 16}, {17, 16}, {3, 30}, {0, 33}, {9, 1}, {40, 2}, {1, 0}}) {
    // Both pictures are filled again for each pair of weights, because the previous blend
    // overwrote the destination.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        src.PutPixel(x, y, static_cast<uint16_t>((y << 10) | (x << 5) | (31 - y)));
        dst.PutPixel(x, y, static_cast<uint16_t>((x << 10) | (y << 5) | x));
      }
    EXPECT_TRUE(dst.BlendBlitAll(&src, 0, 0, ws, wd));
    // For x = 10, y = 20 and weights 3 and 30, red is (300 + 60) / 16 = 22, green is 630 / 16 = 39
    // and so 31, and blue, with source 11, is 333 / 16 = 20.
    auto rule = [&](int d, int s) { return std::min(31, (d * wd + s * ws) / 16); };
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(dst.GetPixel(x, y), (rule(x, y) << 10) | (rule(y, x) << 5) | rule(x, 31 - y))
            << ws << "/" << wd << " at " << x << "," << y;
  }
}

// The two depths match here, so the refusal is about the depth itself: these operations work on
// 5-bit channels, which a one-byte pixel does not hold.
TEST_F(Blend, OneBytePerPixelIsRefused) {
  clImage a, b;
  ASSERT_TRUE(a.Create(2, 2, 1));
  ASSERT_TRUE(b.Create(2, 2, 1));
  EXPECT_FALSE(a.AlphaBlitAll(&b, 0, 0, 8));
  EXPECT_FALSE(a.BlendBlitAll(&b, 0, 0, 8, 8));
  EXPECT_FALSE(a.MosaicAll(&b, 0, 0, 2, 2));
}

TEST(Image, MosaicFourByFourOverTenColumns) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(10, 10, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(10, 10, 2));
  EXPECT_TRUE(dst.MosaicAll(&src, 0, 0, 4, 4));
  // Blocks: columns 0-3 from 2, 4-7 from 6, 8-9 from 8; rows likewise.
  const int pick[10] = {2, 2, 2, 2, 6, 6, 6, 6, 8, 8};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(dst.GetPixel(x, y), At(pick[x], pick[y])) << x << "," << y;
}

TEST(Image, MosaicBlocksStartAtTheClippedCorner) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(10, 1, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(6, 1, 2));
  // dx = -3 cuts source columns 0-2; blocks of 3 cover columns 3-5, 6-8 of the
  // source (picks 4 and 7).
  EXPECT_TRUE(dst.Mosaic(&src, 0, 0, 10, 1, -3, 0, 3, 0));
  const int pick[6] = {4, 4, 4, 7, 7, 7};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.GetPixel(x, 0), At(pick[x], 0)) << x;
}

TEST(Image, MosaicOfOneIsACopy) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(3, 2, 2));
  Number(src);
  // Block sides of zero and below act as 1, so each pixel is its own block.
  for (auto [bw, bh] : {std::pair{1, 1}, {0, 0}, {-3, 1}}) {
    ASSERT_TRUE(dst.Create(3, 2, 2));
    EXPECT_TRUE(dst.MosaicAll(&src, 0, 0, bw, bh));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.GetPixel(x, y), At(x, y));
  }
}

TEST(Image, PutAndGetPixel) {
  clImage img;
  ASSERT_TRUE(img.Create(10, 10, 2));
  Number(img);
  // Reading outside the picture is clamped to the nearest edge: x -5 becomes 0 and y 1000 becomes
  // 9.
  EXPECT_EQ(img.GetPixel(-5, 1000), At(0, 9));
  EXPECT_EQ(img.GetPixel(1000, -5), At(9, 0));
  // Writing is not clamped but dropped. The two pixels checked next are those where a clamped
  // write would have landed.
  img.PutPixel(-1, 0, 1);
  img.PutPixel(10, 0, 1);
  EXPECT_EQ(img.GetPixel(0, 0), At(0, 0));
  EXPECT_EQ(img.GetPixel(9, 0), At(9, 0));
  img.PutPixelRGB(2, 3, 1, 2, 3);
  EXPECT_EQ(img.GetPixel(2, 3), 1 * 1024 + 2 * 32 + 3);
  // A larger dot is a clipped fill.
  img.PutPixel(8, 8, 0x7FFF, 3, 3);
  EXPECT_EQ(img.GetPixel(8, 8), 0x7FFF);
  EXPECT_EQ(img.GetPixel(9, 9), 0x7FFF);
  EXPECT_EQ(img.GetPixel(7, 9), At(7, 9));
}

TEST(Image, QuadIdentityMirrorAndScale) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(4, 2, 2));
  Number(src);
  struct Case {
    const char* what;
    // The corners are where the source's top left, top right, bottom left and bottom right go, in
    // that order. The far edges are not part of the shape: corners at 2 and 6 cover pixels 2 to 5,
    // as many as the source has columns.
    int cx[4], cy[4];
    // Expected source (column, row) of destination pixels in a 10 x 6 area;
    // -1 for untouched.
    std::vector<std::tuple<int, int, int, int>> checks;  // dx, dy, sx, sy
  };
  const Case cases[] = {
      {"identity at (2,1)",
       {2, 6, 2, 6},
       {1, 1, 3, 3},
       {{2, 1, 0, 0}, {5, 1, 3, 0}, {2, 2, 0, 1}, {5, 2, 3, 1}, {1, 1, -1, -1}, {6, 1, -1, -1}, {2, 3, -1, -1}}},
      {"mirrored left to right",
       {6, 2, 6, 2},
       {1, 1, 3, 3},
       {{2, 1, 3, 0}, {3, 1, 2, 0}, {4, 1, 1, 0}, {5, 1, 0, 0}, {5, 2, 0, 1}, {6, 1, -1, -1}}},
      {"upside down",
       {0, 4, 0, 4},
       {2, 2, 0, 0},
       {{0, 0, 0, 1}, {3, 0, 3, 1}, {0, 1, 0, 0}, {3, 1, 3, 0}, {0, 2, -1, -1}}},
      {"twice the size",
       {0, 8, 0, 8},
       {0, 0, 4, 4},
       {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {7, 3, 3, 1}, {6, 2, 3, 1}, {5, 2, 2, 1}, {8, 0, -1, -1}}},
  };
  for (const Case& c : cases) {
    // A fresh picture for each case. No numbered source pixel is 0, so 0 can only mean untouched.
    ASSERT_TRUE(dst.Create(10, 6, 2));
    dst.DrawQuad(&src, 0, 0, 4, 2, c.cx, c.cy);
    for (auto [dx, dy, sx, sy] : c.checks)
      EXPECT_EQ(dst.GetPixel(dx, dy), sx < 0 ? 0 : At(sx, sy)) << c.what << " at " << dx << "," << dy;
  }
}

TEST(Image, QuadKeepsBlackTransparentAndSkipsOutsideRows) {
  clImage src, dst;
  ASSERT_TRUE(src.Create(2, 2, 2));
  src.PutPixel(0, 0, 5);  // (1,0), (0,1), (1,1) stay 0
  src.PutPixel(1, 1, 6);
  ASSERT_TRUE(dst.Create(4, 4, 2));
  dst.Clear(kFill);
  // The shape covers -1 to 0 on both axes at the source's own size, so only its last pixel, source
  // (1, 1), falls into the picture. Pixels (1, 0) and (0, 1) are already past its far edges.
  const int cx[4] = {-1, 1, -1, 1}, cy[4] = {-1, -1, 1, 1};
  dst.DrawQuad(&src, 0, 0, 2, 2, cx, cy);
  EXPECT_EQ(dst.GetPixel(0, 0), 6);
  EXPECT_EQ(dst.GetPixel(1, 0), kFill);
  EXPECT_EQ(dst.GetPixel(0, 1), kFill);
  // Corners far outside: only the rows inside are walked; every pixel maps
  // to the source's middle.
  const int fx[4] = {-2000000000, 2000000000, -2000000000, 2000000000};
  const int fy[4] = {-2000000000, -2000000000, 2000000000, 2000000000};
  dst.Clear(kFill);
  dst.DrawQuad(&src, 0, 0, 2, 2, fx, fy);
  EXPECT_EQ(dst.GetPixel(0, 0), 6);
  EXPECT_EQ(dst.GetPixel(3, 3), 6);
}

TEST(Image, QuadRotatedHalfTurnAboutItsCentre) {
  // Corners of a 4 x 2 box at (2,2) turned by 180 degrees about (4,3).
  clImage src, dst;
  ASSERT_TRUE(src.Create(4, 2, 2));
  Number(src);
  ASSERT_TRUE(dst.Create(10, 6, 2));
  // The source's top left goes to (6, 4) and its bottom right to (2, 2), so both axes run
  // backwards and source pixel (3, 1) ends up first.
  const int cx[4] = {6, 2, 6, 2}, cy[4] = {4, 4, 2, 2};
  dst.DrawQuad(&src, 0, 0, 4, 2, cx, cy);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.GetPixel(2 + x, 2 + y), At(3 - x, 1 - y)) << x << "," << y;
}

// Red channel along a row (or column) after a line from colour a to colour b.
std::vector<int> Reds(const clImage& img, bool horizontal, int n) {
  // Reads row 0 or column 0 only, so the lines it is used on must start at the origin.
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back((img.GetPixel(horizontal ? i : 0, horizontal ? 0 : i) >> 10) & 31);
  return out;
}

TEST(Image, LineColourSteps) {
  // n = 4, step = 16/4 = 4 per dot; three pairs from the ends.
  clImage img;
  ASSERT_TRUE(img.Create(5, 5, 2));
  // Dots are set in pairs, one from each end, moving inwards. The ends get 0 and 16, the next pair
  // 4 and 12, and the last pair meets on dot 2 with 8 from both sides.
  img.DrawLine(0, 0, 0, 0, 0, 4, 0, 16, 0, 0, 1, 1);
  // Horizontal: each pair is drawn before the colours step.
  EXPECT_EQ(Reds(img, true, 5), (std::vector<int>{0, 4, 8, 12, 16}));
  ASSERT_TRUE(img.Create(5, 5, 2));
  // Because the colours move first, the pairs are 4 and 12, 8 and 8, then 12 and 4. The third pair
  // shares dot 2, where the 4 from the far end is written over the 12.
  img.DrawLine(0, 0, 0, 0, 0, 0, 4, 16, 0, 0, 1, 1);
  // Vertical: the colours step first; the middle dot from the end comes last.
  EXPECT_EQ(Reds(img, false, 5), (std::vector<int>{4, 8, 4, 8, 12}));
}

TEST(Image, LineDotsAndSinglePoint) {
  clImage img;
  ASSERT_TRUE(img.Create(6, 4, 2));
  // Both ends fall on one point, so a single dot in the first colour is expected and the second
  // colour must not appear. The dot of two by two covers columns 2-3 and rows 1-2.
  img.DrawLine(2, 1, 3, 4, 5, 2, 1, 9, 9, 9, 2, 2);
  EXPECT_EQ(img.GetPixel(2, 1), 3 * 1024 + 4 * 32 + 5);
  EXPECT_EQ(img.GetPixel(3, 2), 3 * 1024 + 4 * 32 + 5);
  EXPECT_EQ(img.GetPixel(4, 1), 0);
  // A shallow line: one dot per column, both ends meeting in the middle.
  ASSERT_TRUE(img.Create(6, 4, 2));
  // One colour at both ends, so that only the position of the dots matters here.
  img.DrawLine(0, 0, 31, 31, 31, 4, 2, 31, 31, 31, 1, 1);
  int dots = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) dots += img.GetPixel(x, y) != 0;
  EXPECT_EQ(dots, 5);
  for (int x = 0; x <= 4; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 4; ++y) inColumn += img.GetPixel(x, y) != 0;
    EXPECT_EQ(inColumn, 1) << x;
  }
  EXPECT_EQ(img.GetPixel(0, 0), 0x7FFF);
  EXPECT_EQ(img.GetPixel(4, 2), 0x7FFF);
  EXPECT_EQ(img.GetPixel(2, 1), 0x7FFF);
}

}  // namespace

namespace {

// Transition frames: pixel numbers count along the pool's rows.
class Transition : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two rows of 640 make pixel numbers 0 to 1279 valid; 1280 is the first one past the pool.
    ASSERT_TRUE(pool.Create(640, 2, 2));
    // Row 0 holds 1 to 640 and row 1 holds 1001 to 1640. Pixel number 696 therefore equals kFill
    // (1057), so a test cannot use it to show that something was painted.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 640; ++x) pool.PutPixel(x, y, static_cast<uint16_t>(y * 1000 + x + 1));
    ASSERT_TRUE(dst.Create(10, 4, 2));
    dst.Clear(kFill);
  }
  // Works out the value from the number alone: 641 is row 1, column 1, so 1002.
  uint16_t Pool(uint32_t number) const { return static_cast<uint16_t>((number / 640) * 1000 + number % 640 + 1); }
  // The expected row must have ten entries, one for each column of dst.
  void ExpectRow(int y, const std::vector<uint16_t>& row) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.GetPixel(x, y), row[x]) << x << "," << y;
  }
  clImage pool, dst;
};

TEST_F(Transition, RunKinds) {
  using fx::Cat;
  // The runs of each row add up to the frame's width of 8: 6 + 2 here, 4 + 2 + 2 in the next row.
  // Drawn at (1, 1), they cover columns 1 to 8.
  const fx::Bytes row0 = Cat({fx::FbxSkip(6), fx::FbxRepeat(2, 0)});
  const fx::Bytes row1 = Cat({fx::FbxSequence(4, 640), fx::FbxList({5, 7}), fx::FbxRepeat(2, 1)});
  const fx::Bytes file = fx::BuildTransition({{8, 2, Cat({row0, row1})}});
  dst.DrawRle(&pool, 1, 1, ByteSpan(file), 0);
  const uint16_t F = kFill;
  ExpectRow(0, {F, F, F, F, F, F, F, F, F, F});
  // 0x45 leaves six pixels of the picture; then two of pixel 0.
  ExpectRow(1, {F, F, F, F, F, F, F, Pool(0), Pool(0), F});
  ExpectRow(2, {F, Pool(640), Pool(641), Pool(642), Pool(643), Pool(5), Pool(7), Pool(1), Pool(1), F});
  ExpectRow(3, {F, F, F, F, F, F, F, F, F, F});
}

TEST_F(Transition, RepeatOfIndexZeroPaintsFourTopLeftPixels) {
  // The top two bits of 0xC3 mean repeat, and the lower six hold 3, one less than the length. The
  // four bytes after it are the pixel number, low byte first.
  const fx::Bytes runs = {0xC3, 0, 0, 0, 0};
  const fx::Bytes file = fx::BuildTransition({{4, 1, runs}});
  dst.DrawRle(&pool, 0, 0, ByteSpan(file), 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.GetPixel(x, 0), pool.GetPixel(0, 0));
  EXPECT_EQ(dst.GetPixel(4, 0), kFill);
}

TEST_F(Transition, OutsideTheImageOrThePoolIsNotDrawn) {
  using fx::Cat;
  // Starts at x = 7: only three of the eight fit; number 1280 is past the pool.
  const fx::Bytes runs = Cat({fx::FbxSequence(4, 10), fx::FbxList({1280, 3, 4, 5})});
  const fx::Bytes file = fx::BuildTransition({{8, 1, runs}});
  dst.DrawRle(&pool, 7, 3, ByteSpan(file), 0);
  const uint16_t F = kFill;
  ExpectRow(3, {F, F, F, F, F, F, F, Pool(10), Pool(11), Pool(12)});
  dst.Clear(kFill);
  // The first row lies above the picture, but its runs still have to be read to find where the
  // second begins. Of that row, columns -3 to -1 are cut, so pool pixel 13 lands at 0, number 1280
  // leaves column 1 alone, and 3, 4 and 5 follow.
  dst.DrawRle(&pool, -3, -1, ByteSpan(fx::BuildTransition({{8, 2, Cat({runs, runs})}})), 0);
  ExpectRow(0, {Pool(13), F, Pool(3), Pool(4), Pool(5), F, F, F, F, F});
}

TEST_F(Transition, FramesAndMalformedFiles) {
  using fx::Cat;
  const fx::Bytes one = fx::FbxRepeat(4, 2), two = fx::FbxRepeat(4, 3);
  const fx::Bytes file = fx::BuildTransition({{4, 1, one}, {4, 1, two}});
  struct Case {
    const char* what;
    fx::Bytes file;
    int frame;
    int painted;  // pixels of row 0 painted, from the left
    uint32_t number;
  };
  // A bad frame number or a number cut in the middle paints nothing. The cut list asks for four
  // pixels but has only one whole number, so one is painted. The last case promises a million rows
  // with data for one: drawing has to stop where the data ends.
  const std::vector<Case> cases = {
      {"frame 0", file, 0, 4, 2},
      {"frame 1", file, 1, 4, 3},
      {"frame past the count", file, 2, 0, 0},
      {"negative frame", file, -1, 0, 0},
      {"count 0", fx::BuildTransition({{4, 1, one}}, 0), 0, 0, 0},
      {"count past the entries", fx::BuildTransition({{4, 1, one}}, 5), 3, 0, 0},
      {"number cut short", fx::Bytes(file.begin(), file.end() - 2), 1, 0, 0},
      {"list cut short", fx::BuildTransition({{4, 1, {0x83, 9, 0, 0, 0, 9}}}), 0, 1, 9},
      {"width 0", fx::BuildTransition({{0, 1000000, one}}), 0, 0, 0},
      {"rows past the data", fx::BuildTransition({{4, 1000000, one}}), 0, 4, 2},
  };
  for (const Case& c : cases) {
    dst.Clear(kFill);
    dst.DrawRle(&pool, 0, 0, ByteSpan(c.file), c.frame);
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(dst.GetPixel(x, 0), x < c.painted ? Pool(c.number) : kFill) << c.what << " at " << x;
    // No case may reach the second row, not even the one that claims a million rows.
    ExpectRow(1, std::vector<uint16_t>(10, kFill));
  }
}

}  // namespace

// The display's RGB565 table is computed instead of looked up once it is
// marked; every colour must come out as the table says: red and green move up
// one bit, blue stays, the lowest green bit is 0.
TEST(ImageRgb565, MarkedTableGivesTheTablesOwnValuesForEveryColour) {
  std::vector<uint16_t> table(32768);
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t g = 0; g < 32; ++g)
      for (uint32_t b = 0; b < 32; ++b) table[r * 1024 + g * 32 + b] = static_cast<uint16_t>(r * 2048 + g * 64 + b);
  clImage src;
  ASSERT_TRUE(src.Create(256, 256, 2));
  // 65536 pixels take every 16-bit value once, and a value's own number is also its place in the
  // picture.
  for (int32_t i = 0; i < 65536; ++i) src.GetPixels()[i] = static_cast<uint16_t>(i);  // bit 15 set in half
  // The same copy runs once by lookup and once with the table marked, and both must meet the same
  // expectations.
  for (bool marked : {false, true}) {
    MarkRgb565Table(marked ? table.data() : nullptr);
    clImage dst;
    ASSERT_TRUE(dst.Create(256, 256, 2, nullptr, table.data()));
    ASSERT_TRUE(dst.BlitAll(&src, 0, 0));
    // Pixel i is at column i % 256 and row i / 256. Pure red, 0x7C00, is 31 * 2048 = 0xF800 in the
    // table.
    EXPECT_EQ(dst.GetPixel(0x7C00 % 256, 0x7C00 / 256), 0xF800) << marked;
    EXPECT_EQ(dst.GetPixel(0x7FFF % 256, 0x7FFF / 256), 0xFFDF) << marked;
    for (int32_t i = 0; i < 65536; ++i) {
      // Both halves of the source must give the same colours, since bit 15 is dropped: 0x8001
      // comes out like 0x0001.
      ASSERT_EQ(dst.GetPixels()[i], table[i & 0x7FFF]) << "pixel " << i << " marked " << marked;
    }
  }
  // The table belongs to this test, so the mark must not outlive it.
  MarkRgb565Table(nullptr);
}
