// The fast image loops against the plain per-pixel loops they replace, over
// random sizes, clips, levels, weights, masks and corners: every pixel equal.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/image.h"

namespace {

// One trial's pictures. A method of clImage draws src into dst, the imageref function of the same
// name draws it into dstRef, and the two results are compared. That works only because Make gives
// both destinations the same pixels first.
struct Pictures {
  clImage src, dst, dstRef;
};

// Random pixels; about one in eight is 0 (transparent for the quadrilateral).
void Randomise(clImage& img, std::mt19937& rng) {
  uint16_t* p = img.GetPixels();
  // Zeros come from the first draw. Of the other pixels about a quarter keep all 16 bits, so some
  // carry bit 15, which lies above the three 5-bit channels.
  for (int32_t i = 0; i < img.GetWidth() * img.GetHeight(); ++i)
    p[i] = rng() % 8 == 0 ? 0 : static_cast<uint16_t>(rng() & (rng() % 4 == 0 ? 0xFFFF : 0x7FFF));
}

// The ASSERT macros need a function that returns void, so the pictures are filled in through a
// reference. Sides are at least 1, up to 70 by 40.
void Make(Pictures& p, std::mt19937& rng) {
  auto side = [&](int most) { return 1 + static_cast<int>(rng() % most); };
  ASSERT_TRUE(p.src.Create(side(70), side(40), 2));
  ASSERT_TRUE(p.dst.Create(side(70), side(40), 2));
  ASSERT_TRUE(p.dstRef.Create(p.dst.GetWidth(), p.dst.GetHeight(), 2));
  Randomise(p.src, rng);
  Randomise(p.dst, rng);
  // A new picture is all 0, so without this copy every pixel that the operation leaves alone would
  // count as a difference. The size takes rows to be packed, two bytes a pixel.
  std::memcpy(p.dstRef.GetPixels(), p.dst.GetPixels(), static_cast<size_t>(p.dst.GetWidth()) * p.dst.GetHeight() * 2);
}

// Stops at the first pixel that differs. Each test seeds its generator with a constant, so the
// trial number in the message leads back to the same case on the next run.
void ExpectSame(const clImage& a, const clImage& b, int trial) {
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    for (int32_t x = 0; x < a.GetWidth(); ++x)
      ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << "trial " << trial << " at " << x << "," << y;
}

// A rectangle that may start before, inside or past either picture.
struct Clip {
  int32_t sx, sy, w, h, dx, dy;
};
Clip RandomClip(std::mt19937& rng) {
  // Both ends are included: v(-20, 60) takes a remainder by 81, which is 0 to 80, and so gives -20
  // to 60. The remainder is cast to signed before lo is added.
  auto v = [&](int lo, int hi) { return lo + static_cast<int32_t>(rng() % (hi - lo + 1)); };
  // The draws inside braces run from left to right, so a seed gives the same clips everywhere.
  // Sizes reach 90 by 50, larger than any picture from Make, and go below zero.
  return Clip{v(-20, 60), v(-20, 40), v(-5, 90), v(-5, 50), v(-20, 60), v(-20, 40)};
}

constexpr int kTrials = 300;

TEST(ImageFast, AlphaBlitMatchesThePlainLoop) {
  ASSERT_TRUE(BuildMixTables());
  std::mt19937 rng(1);
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    const Clip c = RandomClip(rng);
    // Levels run from -20 to 39, so both negative levels and levels above 16 have to be brought
    // into range the same way by both loops.
    const int32_t level = static_cast<int32_t>(rng() % 60) - 20;
    const bool a = p.dst.AlphaBlit(&p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, level);
    const bool b = imageref::AlphaBlit(&p.dstRef, &p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, level);
    EXPECT_EQ(a, b);
    ExpectSame(p.dst, p.dstRef, t);
  }
}

TEST(ImageFast, BlendBlitMatchesThePlainLoopForEveryKindOfWeight) {
  std::mt19937 rng(2);
  // The list holds weights below zero, at zero and so large that a product with a channel of 31 no
  // longer fits 32 bits. At 512 even a channel of 1 passes the limit, as 512 / 16 = 32 is more
  // than 31.
  const int32_t special[] = {-7, 0, 1, 15, 16, 17, 33, 34, 200, 511, 512, 513, 1000, 1 << 20, INT32_MAX};
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    const Clip c = RandomClip(rng);
    auto weight = [&] {
      return rng() % 2 ? special[rng() % std::size(special)] : static_cast<int32_t>(rng() % 40);
    };
    const int32_t ws = weight(), wd = weight();
    // The compiler may run the two calls in either order. That does not matter, because each one
    // draws into its own picture.
    EXPECT_EQ(p.dst.BlendBlit(&p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, ws, wd),
              imageref::BlendBlit(&p.dstRef, &p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, ws, wd));
    ExpectSame(p.dst, p.dstRef, t);
  }
}

TEST(ImageFast, GreyRectMatchesThePlainLoopForGreyAndChannelMasks) {
  std::mt19937 rng(3);
  // The first four values are negative or above 32767 and ask for grey. The other five are channel
  // masks: 0x7C1F keeps red and blue, 0x03E0 keeps green, and 0x4210 keeps the top bit of each
  // channel.
  const int32_t masks[] = {-1, INT32_MIN, 32768, 99999, 0x7FFF, 0x7C1F, 0x03E0, 0, 0x4210};
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    const Clip c = RandomClip(rng);
    const int32_t mask = rng() % 2 ? masks[rng() % std::size(masks)] : static_cast<int32_t>(rng() % 32768);
    // From -100 to 99, well beyond a channel's 0 to 31, so sums wrap in both directions.
    const int32_t addend = static_cast<int32_t>(rng() % 200) - 100;
    p.dst.GreyRect(addend, mask, c.dx, c.dy, c.w, c.h);
    imageref::GreyRect(&p.dstRef, addend, mask, c.dx, c.dy, c.w, c.h);
    ExpectSame(p.dst, p.dstRef, t);
  }
}

TEST(ImageFast, DrawQuadMatchesThePlainLoop) {
  std::mt19937 rng(4);
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    auto v = [&](int lo, int hi) { return lo + static_cast<int32_t>(rng() % (hi - lo + 1)); };
    int32_t cx[4], cy[4];
    // Each corner is drawn on its own, so the shape may be crossed over, folded flat or wholly
    // outside the picture.
    for (int k = 0; k < 4; ++k) {
      cx[k] = v(-40, 110);
      cy[k] = v(-30, 70);
    }
    const int32_t sx = v(-5, 30), sy = v(-5, 20), sw = v(-3, 80), sh = v(-3, 50);
    p.dst.DrawQuad(&p.src, sx, sy, sw, sh, cx, cy);
    imageref::DrawQuad(&p.dstRef, &p.src, sx, sy, sw, sh, cx, cy);
    ExpectSame(p.dst, p.dstRef, t);
  }
}

// Source and destination are the same picture here, so where the rectangles overlap a pixel
// already written may be read again as source. A loop that reads ahead in blocks gives other
// results than the plain one unless it keeps the plain order.
TEST(ImageFast, OperationsWithinOnePictureReadAndWriteInThePlainOrder) {
  ASSERT_TRUE(BuildMixTables());
  std::mt19937 rng(5);
  for (int t = 0; t < 60; ++t) {
    Pictures p;
    Make(p, rng);
    std::memcpy(p.dstRef.GetPixels(), p.dst.GetPixels(), static_cast<size_t>(p.dst.GetWidth()) * p.dst.GetHeight() * 2);
    const Clip c = RandomClip(rng);
    // Top left, top right, bottom left and bottom right: a slanted shape close to the clip's
    // destination, so that it can overlap the 20 by 20 source.
    const int32_t cx[4] = {c.dx, c.dx + 30, c.dx - 3, c.dx + 40}, cy[4] = {c.dy, c.dy + 2, c.dy + 25, c.dy + 30};
    switch (t % 3) {
      case 0:
        p.dst.AlphaBlit(&p.dst, c.sx, c.sy, c.w, c.h, c.dx, c.dy, 5);
        imageref::AlphaBlit(&p.dstRef, &p.dstRef, c.sx, c.sy, c.w, c.h, c.dx, c.dy, 5);
        break;
      case 1:
        p.dst.BlendBlit(&p.dst, c.sx, c.sy, c.w, c.h, c.dx, c.dy, 9, 12);
        imageref::BlendBlit(&p.dstRef, &p.dstRef, c.sx, c.sy, c.w, c.h, c.dx, c.dy, 9, 12);
        break;
      default:
        p.dst.DrawQuad(&p.dst, c.sx, c.sy, 20, 20, cx, cy);
        imageref::DrawQuad(&p.dstRef, &p.dstRef, c.sx, c.sy, 20, 20, cx, cy);
        break;
    }
    ExpectSame(p.dst, p.dstRef, t);
  }
}

TEST(ImageFast, Rgb565PresentMatchesTheTable) {
  std::vector<uint16_t> table(32768);
  // Red and green move up one bit and blue stays: 0x7FFF becomes 31 * 2048 + 31 * 64 + 31 =
  // 0xFFDF.
  for (int c = 0; c < 32768; ++c)
    table[c] = static_cast<uint16_t>(((c >> 10) & 31) * 2048 + ((c >> 5) & 31) * 64 + (c & 31));
  MarkRgb565Table(table.data());
  std::mt19937 rng(6);
  for (int t = 0; t < 100; ++t) {
    clImage src;
    ASSERT_TRUE(src.Create(1 + static_cast<int32_t>(rng() % 90), 3, 2));
    Randomise(src, rng);
    const int32_t w = src.GetWidth();
    // Both buffers start with the same value and hold exactly three rows, so comparing the vectors
    // whole covers the picture.
    std::vector<uint16_t> shown(static_cast<size_t>(w) * 3, 0x5555), want(static_cast<size_t>(w) * 3, 0x5555);
    clImage display;
    // The display borrows the memory of shown, which is how the result can be read from the
    // vector. It is declared after the vectors and so is destroyed before them.
    ASSERT_TRUE(display.Create(w, 3, 2, shown.data(), table.data()));
    ASSERT_TRUE(display.BlitAll(&src, 0, 0));
    for (int32_t y = 0; y < 3; ++y)
      imageref::Translate(table.data(), src.GetPixels() + y * w, want.data() + y * w, w);
    ASSERT_EQ(shown, want) << "width " << w;
  }
  // The mark is not tied to one picture and would outlast this test, while the table is freed at
  // its end.
  MarkRgb565Table(nullptr);
}

TEST(ImageFast, StretchBlitMatchesThePlainLoop) {
  std::mt19937 rng(7);
  std::vector<uint16_t> table(32768);
  // The exclusive or changes every colour and keeps them all distinct, so a pixel stored without
  // the lookup, or looked up twice, shows up.
  for (int c = 0; c < 32768; ++c) table[static_cast<size_t>(c)] = static_cast<uint16_t>(c ^ 0x1234);
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    // Every third trial through a translation table.
    if (t % 3 == 0) {
      p.dst.SetTranslation(table.data());
      p.dstRef.SetTranslation(table.data());
    }
    auto v = [&](int lo, int hi) { return lo + static_cast<int32_t>(rng() % (hi - lo + 1)); };
    // Sizes of zero and below are drawn too, which makes the returned answers worth comparing as
    // well as the pixels.
    const int32_t sx = v(-30, 60), sy = v(-20, 40), sw = v(-2, 100), sh = v(-2, 60);
    const int32_t dx = v(-40, 60), dy = v(-30, 40), dw = v(-2, 140), dh = v(-2, 90);
    EXPECT_EQ(p.dst.StretchBlit(&p.src, sx, sy, sw, sh, dx, dy, dw, dh),
              imageref::StretchBlit(&p.dstRef, &p.src, sx, sy, sw, sh, dx, dy, dw, dh));
    ExpectSame(p.dst, p.dstRef, t);
  }
}

TEST(ImageFast, MosaicMatchesThePlainLoop) {
  std::mt19937 rng(8);
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    const Clip c = RandomClip(rng);
    // Block sides run from -1 to 10, which takes in sides below 1.
    const int32_t bw = static_cast<int32_t>(rng() % 12) - 1, bh = static_cast<int32_t>(rng() % 12) - 1;
    // Every fourth trial within one picture.
    if (t % 4 == 0) {
      std::memcpy(p.dstRef.GetPixels(), p.dst.GetPixels(),
                  static_cast<size_t>(p.dst.GetWidth()) * p.dst.GetHeight() * 2);
      p.dst.Mosaic(&p.dst, c.sx, c.sy, c.w, c.h, c.dx, c.dy, bw, bh);
      imageref::Mosaic(&p.dstRef, &p.dstRef, c.sx, c.sy, c.w, c.h, c.dx, c.dy, bw, bh);
    } else {
      EXPECT_EQ(p.dst.Mosaic(&p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, bw, bh),
                imageref::Mosaic(&p.dstRef, &p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, bw, bh));
    }
    ExpectSame(p.dst, p.dstRef, t);
  }
}

TEST(ImageFast, KeyBlitMatchesThePlainLoop) {
  std::mt19937 rng(10);
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    uint16_t* sp = p.src.GetPixels();
    const int32_t n = p.src.GetWidth() * p.src.GetHeight();
    switch (t % 4) {
      case 1:  // wholly opaque: every block is stored as it is
        for (int32_t i = 0; i < n; ++i) sp[i] = sp[i] == 0 ? 0x8000 : sp[i];
        break;
      case 2:  // long opaque stretches with a few holes and transparent runs
        // Counted over the whole picture, pixels 0-22 are transparent, 23-68 opaque but for the
        // holes, 69-91 transparent again. The lowest bit is set so that a random 0 inside an
        // opaque stretch does not make another hole.
        for (int32_t i = 0; i < n; ++i) sp[i] = (i / 23) % 3 == 0 || rng() % 40 == 0 ? 0 : (sp[i] | 1);
        break;
      default:  // about one pixel in eight transparent
        break;
    }
    const Clip c = RandomClip(rng);
    // These trials take shape and source from dst, so the changes made to src above have no effect
    // on them. As 5 and 4 share no factor, every pattern still gets trials of its own.
    if (t % 5 == 0) {
      // Within one picture, in the plain order.
      p.dst.KeyBlit(&p.dst, &p.dst, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
      imageref::KeyBlit(&p.dstRef, &p.dstRef, &p.dstRef, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    } else {
      EXPECT_EQ(p.dst.KeyBlit(&p.src, &p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy),
                imageref::KeyBlit(&p.dstRef, &p.src, &p.src, c.sx, c.sy, c.w, c.h, c.dx, c.dy));
    }
    ExpectSame(p.dst, p.dstRef, t);
  }
}

TEST(ImageFast, TransitionFramesMatchThePlainLoop) {
  std::mt19937 rng(9);
  auto u32 = [](std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first, whatever the byte order of the machine.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  for (int t = 0; t < kTrials; ++t) {
    Pictures p;
    Make(p, rng);
    const uint32_t poolSize = static_cast<uint32_t>(p.src.GetWidth() * p.src.GetHeight());
    // One frame of random runs: sequences, skips, lists and repeats, with
    // pixel numbers inside, at the end of and past the pool (some wrapping
    // round 2^32), rows that may run past the picture on every side.
    const uint32_t width = 1 + rng() % 90, rows = 1 + rng() % 50;
    std::vector<uint8_t> file;
    u32(file, 1);
    u32(file, width);
    u32(file, rows);
    u32(file, 0);
    // Five words of four bytes make 20, the offset at which the run bytes begin.
    u32(file, 20);
    // Half the numbers fall between 0 and 19 past the pool's end. The others sit at its last
    // pixels or just below 2^32, where a sequence counts on through 0. In a pool of fewer than
    // eight pixels the first case can wrap below 0 as well.
    auto number = [&]() -> uint32_t {
      switch (rng() % 4) {
        case 0: return poolSize - 1 - rng() % 8;
        case 1: return 0xFFFFFFFFu - rng() % 40;
        default: return rng() % (poolSize + 20);
      }
    };
    for (uint32_t row = 0; row < rows; ++row)
      for (uint32_t col = 0; col < width;) {
        const uint32_t n = 1 + rng() % 64, kind = rng() % 4;
        // The kind takes the top two bits and the length less one the lower six, so lengths 1 to
        // 64 fit: kind 3 with length 4 is 0xC3.
        file.push_back(static_cast<uint8_t>(kind << 6 | (n - 1)));
        // A list carries one number per pixel, a skip (kind 1) none, and a sequence or repeat a
        // single one.
        if (kind == 2) {
          for (uint32_t k = 0; k < n; ++k) u32(file, number());
        } else if (kind != 1) {
          u32(file, number());
        }
        col += n;
      }
    // Some files end inside a run.
    if (t % 5 == 0) file.resize(file.size() - rng() % (file.size() - 20));
    const int32_t x = static_cast<int32_t>(rng() % 80) - 30, y = static_cast<int32_t>(rng() % 60) - 20;
    p.dst.DrawRle(&p.src, x, y, ByteSpan(file.data(), file.size()), 0);
    imageref::DrawRle(&p.dstRef, &p.src, x, y, ByteSpan(file.data(), file.size()), 0);
    ExpectSame(p.dst, p.dstRef, t);
  }
}

}  // namespace

// Gradient rows, from either end, starting and ending before, inside or past
// the picture, with channels inside and outside 0-31; and a few lines that
// are no row, which take the walk itself.
TEST(ImageFast, DrawLineMatchesThePlainLoop) {
  std::mt19937 rng(12);
  for (int t = 0; t < kTrials * 4; ++t) {
    Pictures p;
    Make(p, rng);
    auto v = [&](int lo, int hi) { return lo + static_cast<int32_t>(rng() % (hi - lo + 1)); };
    // Every third trial takes channels far outside 0-31, the others stay within.
    auto channel = [&] { return t % 3 == 0 ? v(-300, 300) : v(0, 31); };
    // A far end falls on x1 or on x2, never on both in one trial.
    const int32_t x1 = t % 50 == 0 ? v(-100000, 100000) : v(-30, 100);
    const int32_t x2 = t % 50 == 1 ? v(-100000, 100000) : v(-30, 100);
    const int32_t y1 = v(-3, 42);
    // Equal rows make the line horizontal. Every seventh trial draws y2 separately, which nearly
    // always gives a slope.
    const int32_t y2 = t % 7 == 0 ? v(-3, 42) : y1;
    const int32_t dot = t % 11 == 0 ? v(1, 3) : 1;
    const int32_t r1 = channel(), g1 = channel(), b1 = channel(), r2 = channel(), g2 = channel(), b2 = channel();
    p.dst.DrawLine(x1, y1, r1, g1, b1, x2, y2, r2, g2, b2, dot, dot);
    imageref::DrawLine(&p.dstRef, x1, y1, r1, g1, b1, x2, y2, r2, g2, b2, dot, dot);
    ExpectSame(p.dst, p.dstRef, t);
  }
}
