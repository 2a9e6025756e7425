// The colour tables of the translucent and light effects, built once at start.
#include <algorithm>
#include <memory>
#include <new>

#include "engine/image.h"
#include "engine/tiledraw.h"

// These five pointers are what readers use, while the stores below own the memory. They are null
// until BuildMixTables succeeds and again after FreeMixTables.
const uint8_t* gAlphaTable = nullptr;
const uint8_t* gBrightTable = nullptr;
const uint8_t* gAddTable = nullptr;
const uint16_t* gMaxChannelTable = nullptr;
const uint16_t* gDarkTable = nullptr;

namespace {

std::unique_ptr<uint8_t[]> gAlphaStore;
std::unique_ptr<uint8_t[]> gBrightStore;
std::unique_ptr<uint8_t[]> gAddStore;
std::unique_ptr<uint16_t[]> gMaxStore;
std::unique_ptr<uint16_t[]> gDarkStore;

}  // namespace

// Fills local owners first and publishes them together at the end, so a failed allocation returns
// false with every global unchanged. A non-null gAlphaTable marks the set as built, which makes a
// repeated call return at once.
bool BuildMixTables() {
  if (gAlphaTable) return true;
  std::unique_ptr<uint8_t[]> alpha(new (std::nothrow) uint8_t[kAlphaLevels * 1024]);
  std::unique_ptr<uint8_t[]> bright(new (std::nothrow) uint8_t[kBrightRows * 32]);
  std::unique_ptr<uint8_t[]> add(new (std::nothrow) uint8_t[1024]);
  std::unique_ptr<uint16_t[]> maxc(new (std::nothrow) uint16_t[32768]);
  std::unique_ptr<uint16_t[]> dark(new (std::nothrow) uint16_t[32 * 32]);
  if (!alpha || !bright || !add || !maxc || !dark) return false;

  // Block L: the destination channel x keeps L sixteenths against source y.
  for (int l = 0; l < kAlphaLevels; ++l)
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 32; ++y) alpha[l * 1024 + x * 32 + y] = static_cast<uint8_t>((x * l + y * (16 - l)) >> 4);
  // Row k scales a channel by k sixteenths: 16 leaves it alone, and at k = 24 the formula turns 10
  // into 15, while 30 gives 45 and is capped at 31.
  for (int k = 0; k < kBrightRows; ++k)
    for (int j = 0; j < 32; ++j) bright[k * 32 + j] = static_cast<uint8_t>(std::min(31, j * k / 16));
  // The sum saturates, since 20 + 15 = 35 would no longer fit a five-bit channel.
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y) add[x * 32 + y] = static_cast<uint8_t>(std::min(31, x + y));
  for (int c = 0; c < 32768; ++c)
    maxc[c] = static_cast<uint16_t>(std::max({(c >> 10) & 31, (c >> 5) & 31, c & 31}));
  // Row 0 keeps the channel and row 31 gives 0; row 15 turns 31 into 16.
  for (int k = 0; k < 32; ++k)
    for (int j = 0; j < 32; ++j) dark[k * 32 + j] = static_cast<uint16_t>(j * (31 - k) / 31);

  gAlphaStore = std::move(alpha);
  gBrightStore = std::move(bright);
  gAddStore = std::move(add);
  gMaxStore = std::move(maxc);
  gDarkStore = std::move(dark);
  gAlphaTable = gAlphaStore.get();
  gBrightTable = gBrightStore.get();
  gAddTable = gAddStore.get();
  gMaxChannelTable = gMaxStore.get();
  gDarkTable = gDarkStore.get();
  SetTileMixTables(gBrightTable, gAddTable);
  return true;
}

// Replaces the tile drawer's pointers before the memory behind them is released. Clearing
// gAlphaTable also lets a later BuildMixTables build the set again.
void FreeMixTables() {
  SetTileMixTables(nullptr, nullptr);
  gAlphaTable = gBrightTable = gAddTable = nullptr;
  gMaxChannelTable = gDarkTable = nullptr;
  gAlphaStore.reset();
  gBrightStore.reset();
  gAddStore.reset();
  gMaxStore.reset();
  gDarkStore.reset();
}
