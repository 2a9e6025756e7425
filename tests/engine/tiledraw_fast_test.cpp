// The fast tile drawers (from the encoded data, and from tiles prepared as
// spans) against the plain per-run drawer they replace, over random tiles
// (every run kind and length, runs past the row's end, data that ends early),
// sizes, positions, levels, colours, tables and every mode.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/image.h"
#include "engine/tiledraw.h"

namespace {

// Random runs for tw x th pixels; a run may pass its row's end. Sometimes the
// data is cut short.
std::vector<uint8_t> RandomTile(std::mt19937& rng, int32_t tw, int32_t th) {
  // Each run starts with one byte: the kind in the top two bits and the length minus 1 in the low
  // six. Kind 2 is followed by one 16-bit colour per pixel and kind 3 by a single colour for the
  // whole run; kinds 0 and 1 carry no colours. A kind 3 run of 5 pixels starts with (3 << 6) | 4 =
  // 0xC4 and takes three bytes in all.
  std::vector<uint8_t> t;
  const int style = static_cast<int>(rng() % 4);  // 0: short runs, 1: long, 2: mostly clear, 3: mixed
  for (int32_t r = 0; r < th; ++r) {
    int32_t col = 0;
    while (col < tw) {
      // 64 is the longest run the six length bits can hold, stored as 63.
      const int32_t most = style == 1 ? 64 : style == 0 ? 4 : 20;
      const int32_t n = 1 + static_cast<int32_t>(rng() % most);
      int kind = static_cast<int>(rng() % 4);
      if (style == 2 && rng() % 3) kind = 0;
      t.push_back(static_cast<uint8_t>((kind << 6) | (n - 1)));
      auto colour = [&] {
        // One colour in five is 0 or 0xFFFF, so that the ends of the colour range turn up often.
        // The low byte is written first.
        const uint16_t c = static_cast<uint16_t>(rng() % 5 == 0 ? (rng() % 2 ? 0 : 0xFFFF) : rng());
        t.push_back(static_cast<uint8_t>(c));
        t.push_back(static_cast<uint8_t>(c >> 8));
      };
      if (kind == 2)
        for (int32_t i = 0; i < n; ++i) colour();
      if (kind == 3) colour();
      // n is not limited to what is left of the row, so the last run may pass tw. The next row
      // still starts with a run of its own.
      col += n;
    }
  }
  // Keeps between 1 byte and the full length, so the cut can fall between runs or in the middle of
  // a run's colours.
  if (rng() % 6 == 0 && !t.empty()) t.resize(rng() % t.size() + 1);
  return t;
}

EffectParams RandomParams(std::mt19937& rng, int mode, const uint8_t* otherTable, const clImage* picture) {
  EffectParams p;
  // Every slot first gets a number, usually below 40, sometimes a full random value, and sometimes
  // 20 less, which can make it negative. The switch then replaces the slots that must hold a
  // pointer or a chosen range for the mode; a random number must not be left where a table address
  // is read.
  for (size_t i = 0; i < 8; ++i) p[i] = static_cast<intptr_t>(rng() % 3 == 0 ? rng() : rng() % 40) - (rng() % 8 == 0 ? 20 : 0);
  auto ptr = [](const void* q) { return reinterpret_cast<intptr_t>(q); };
  const int pick = static_cast<int>(rng() % 8);
  switch (mode) {
    case 1: case 4: case 7: case 8: case 13:
      // Out of eight picks, one gives the other table, one gives null and six give the program's
      // own table, so the drawers are compared on all three kinds of input.
      p[0] = pick == 0 ? ptr(otherTable) : pick == 1 ? 0 : ptr(gAlphaTable);
      if (mode == 13) p[1] = pick == 2 ? 0 : ptr(gMaxChannelTable);
      break;
    case 2:
      // Gives -2 to 77, so values below zero are tried too.
      p[0] = static_cast<intptr_t>(rng() % 80) - 2;
      p[1] = static_cast<intptr_t>(rng() % 80) - 2;
      // 0x10000 + 20 has 20 in its low 16 bits and must draw the same as plain 20.
      if (pick == 0) p[0] = 0x10000 + 20;  // only the low 16 bits count
      break;
    case 3:
      // At least three picks in eight have bit 15 set; the others spread over the whole 16-bit
      // range.
      p[0] = pick < 3 ? 0x8000 | static_cast<intptr_t>(rng() % 0x8000) : static_cast<intptr_t>(rng() % 0x10000);
      break;
    case 14: {
      // Static because its address leaves this function inside p and is read later, during the
      // draw.
      static const uint16_t kOtherDark[32 * 32] = {};
      p[0] = pick == 0 ? ptr(kOtherDark) : pick == 1 ? 0 : ptr(gDarkTable);
      p[1] = pick == 2 ? ptr(static_cast<const uint16_t*>(nullptr)) : ptr(gMaxChannelTable);
      break;
    }
    case 17:
      p[0] = ptr(picture);
      break;
    default:
      break;
  }
  return p;
}

TEST(TileDrawFast, EveryModeMatchesThePlainDrawer) {
  ASSERT_TRUE(BuildMixTables());
  std::vector<uint8_t> otherTable(17 * 1024);
  // The mask keeps each entry within 0 to 31, the range of a five-bit colour channel.
  for (size_t i = 0; i < otherTable.size(); ++i) otherTable[i] = static_cast<uint8_t>((i * 7 + i / 1024) & 31);
  // The fixed seed makes each run repeat the same trials, so the trial number in a failure message
  // can be found again.
  std::mt19937 rng(11);
  // Twenty modes, so the 1600 trials below give each of them 80. The -1 checks that both drawers
  // also agree on a mode number below zero.
  const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 21, 22, -1};
  for (int t = 0; t < 1600; ++t) {
    const int mode = modes[t % std::size(modes)];
    // About one tile in fifty is 257 to 276 pixels wide, so widths that do not fit in a byte are
    // covered.
    const int32_t tw = rng() % 50 == 0 ? 257 + static_cast<int32_t>(rng() % 20) : 1 + static_cast<int32_t>(rng() % 70);
    const int32_t th = 1 + static_cast<int32_t>(rng() % 20);
    const std::vector<uint8_t> tile = RandomTile(rng, tw, th);
    clImage a, b, picture;
    // The image is at least two pixels larger than the tile each way, so there are places where
    // the tile fits whole, while x and y below range from -2 to one past the image's size.
    const int32_t w = tw + 2 + static_cast<int32_t>(rng() % 40), h = th + 2 + static_cast<int32_t>(rng() % 30);
    ASSERT_TRUE(a.Create(w, h, 2));
    ASSERT_TRUE(b.Create(w, h, 2));
    ASSERT_TRUE(picture.Create(w, h, 2));
    for (int32_t i = 0; i < w * h; ++i) {
      // Both images start from the same noise, so a pixel that only one drawer writes, or that is
      // mixed with the wrong background, shows up as a difference.
      a.GetPixels()[i] = b.GetPixels()[i] = static_cast<uint16_t>(rng());
      picture.GetPixels()[i] = static_cast<uint16_t>(rng());
    }
    const int32_t x = static_cast<int32_t>(rng() % (w + 4)) - 2, y = static_cast<int32_t>(rng() % (h + 4)) - 2;
    const EffectParams p = RandomParams(rng, mode, otherTable.data(), &picture);
    DrawTileRle(ByteSpan(tile), tw, th, &a, x, y, mode, p);
    tileref::DrawTileRle(ByteSpan(tile), tw, th, &b, x, y, mode, p);
    // Compares the whole image and not just the tile's area, so stray writes elsewhere in it are
    // caught too.
    ASSERT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), static_cast<size_t>(w) * h * 2))
        << "trial " << t << " mode " << mode << " tile " << tw << "x" << th << " at " << x << "," << y << " p0 "
        << p[0] << " p1 " << p[1] << " p2 " << p[2];
  }
}

// Prepared tiles drawn at every edge of the destination (just inside and
// one pixel past each side and corner) and at random places, in every mode,
// with the tile sets holding several tiles (one of them empty) of each size.
TEST(TileDrawFast, PreparedTilesMatchThePlainDrawer) {
  ASSERT_TRUE(BuildMixTables());
  std::vector<uint8_t> otherTable(17 * 1024);
  for (size_t i = 0; i < otherTable.size(); ++i) otherTable[i] = static_cast<uint8_t>((i * 5 + i / 1024) & 31);
  std::mt19937 rng(23);
  const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 21, 22, -1};
  for (int set = 0; set < 120; ++set) {
    // Every thirtieth set has a tile wider than 256 pixels, and the set before it has one 257 rows
    // high.
    const int32_t tw = set % 30 == 29 ? 257 + static_cast<int32_t>(rng() % 10) : 1 + static_cast<int32_t>(rng() % 70);
    const int32_t th = set % 30 == 28 ? 257 : 1 + static_cast<int32_t>(rng() % 24);
    std::vector<std::vector<uint8_t>> data;
    for (int k = 0; k < 4; ++k) data.push_back(RandomTile(rng, tw, th));
    data.emplace_back();  // an empty tile draws nothing
    std::vector<ByteSpan> tiles;
    for (const auto& d : data) tiles.push_back(ByteSpan(d));
    clTileSpans spans;
    // Prepared once and then drawn 40 times in changing modes, so the prepared form must not
    // depend on the mode or its parameters.
    ASSERT_TRUE(spans.Prepare(tiles, tw, th));
    ASSERT_EQ(5, spans.GetCount());

    const int32_t w = tw + 2 + static_cast<int32_t>(rng() % 40), h = th + 2 + static_cast<int32_t>(rng() % 30);
    clImage a, b, picture;
    ASSERT_TRUE(a.Create(w, h, 2));
    ASSERT_TRUE(b.Create(w, h, 2));
    ASSERT_TRUE(picture.Create(w, h, 2));
    for (int32_t i = 0; i < w * h; ++i) picture.GetPixels()[i] = static_cast<uint16_t>(rng());
    // x and y: each edge just inside and one past, then random.
    const int32_t xs[] = {0, -1, w - tw, w - tw + 1, 1, 0, w - tw, w - tw + 1, -1};
    const int32_t ys[] = {0, 0, 0, 0, h - th, h - th + 1, h - th, h - th + 1, -1};
    for (int trial = 0; trial < 40; ++trial) {
      // Forty trials go through the twenty modes twice, and adding the set number shifts which
      // mode meets which edge from one set to the next.
      const int mode = modes[(set + trial) % std::size(modes)];
      // Every fifth trial takes the empty tile at index 4; the others pick one of the four with
      // data.
      const int tile = trial % 5 == 4 ? 4 : static_cast<int>(rng() % 4);
      int32_t x, y;
      if (trial < static_cast<int>(std::size(xs))) {
        x = xs[trial];
        y = ys[trial];
      } else {
        x = static_cast<int32_t>(rng() % (w + 4)) - 2;
        y = static_cast<int32_t>(rng() % (h + 4)) - 2;
      }
      for (int32_t i = 0; i < w * h; ++i) a.GetPixels()[i] = b.GetPixels()[i] = static_cast<uint16_t>(rng());
      const EffectParams p = RandomParams(rng, mode, otherTable.data(), &picture);
      spans.Draw(tile, &a, x, y, mode, p);
      tileref::DrawTileRle(tiles[static_cast<size_t>(tile)], tw, th, &b, x, y, mode, p);
      ASSERT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), static_cast<size_t>(w) * h * 2))
          << "set " << set << " trial " << trial << " mode " << mode << " tile " << tile << " of " << tw << "x" << th
          << " at " << x << "," << y << " p0 " << p[0] << " p1 " << p[1] << " p2 " << p[2];
    }
    // A tile number outside the set draws nothing.
    std::memcpy(b.GetPixels(), a.GetPixels(), static_cast<size_t>(w) * h * 2);
    // The set holds tiles 0 to 4, so 5 is the first number past the end and -1 the last before the
    // start. b holds the picture from before these calls, and a must still equal it.
    spans.Draw(5, &a, 0, 0, 0, EffectParams{});
    spans.Draw(-1, &a, 0, 0, 0, EffectParams{});
    ASSERT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), static_cast<size_t>(w) * h * 2));
  }
}

// Light modes with tables other than the program's are looked up as they are.
TEST(TileDrawFast, PreparedTilesTakeOtherLightTables) {
  ASSERT_TRUE(BuildMixTables());
  std::vector<uint8_t> bright(33 * 32), add(1024);
  for (size_t i = 0; i < bright.size(); ++i) bright[i] = static_cast<uint8_t>((i * 13 + 5) & 31);
  for (size_t i = 0; i < add.size(); ++i) add[i] = static_cast<uint8_t>((i * 7) & 31);
  std::mt19937 rng(5);
  const std::vector<uint8_t> data = RandomTile(rng, 24, 10);
  clTileSpans spans;
  ASSERT_TRUE(spans.Prepare({ByteSpan(data)}, 24, 10));
  clImage a, b;
  ASSERT_TRUE(a.Create(30, 14, 2));
  ASSERT_TRUE(b.Create(30, 14, 2));
  // The same prepared tile is drawn with the test's tables first and the program's afterwards, so
  // nothing from either table may be fixed when the tile is prepared.
  for (const bool standard : {false, true}) {
    SetTileMixTables(standard ? gBrightTable : bright.data(), standard ? gAddTable : add.data());
    for (const int mode : {10, 11, 12}) {
      for (int32_t i = 0; i < 30 * 14; ++i) a.GetPixels()[i] = b.GetPixels()[i] = static_cast<uint16_t>(rng());
      EffectParams p{};
      p[0] = 20;
      p[1] = 9;
      p[2] = 0x4321;
      // The 24 x 10 tile covers columns 3 to 26 and rows 2 to 11 of the 30 x 14 image, so it fits
      // whole and only the table lookups are being tested.
      spans.Draw(0, &a, 3, 2, mode, p);
      tileref::DrawTileRle(ByteSpan(data), 24, 10, &b, 3, 2, mode, p);
      // EXPECT and not ASSERT: a fatal failure would leave the test before the tables are put back
      // below.
      EXPECT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), 30 * 14 * 2)) << "mode " << mode << " standard " << standard;
    }
  }
  // The choice of tables is shared by the whole program, so tests that run later would otherwise
  // draw with the ones set here.
  SetTileMixTables(gBrightTable, gAddTable);
}

}  // namespace
