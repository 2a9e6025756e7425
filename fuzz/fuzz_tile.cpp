// Fuzzes the run-length tile drawer: a small header chooses the tile size,
// the mode and its parameters; the rest is the tile's data, drawn into an
// image big enough for the declared size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/image.h"
#include "engine/tiledraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  static const bool tables = BuildMixTables();
  if (!tables) std::abort();
  static const int32_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 21, 22, 99};
  const int32_t tw = data[0] % 64 + 1, th = data[1] % 64 + 1;
  const int32_t mode = kModes[data[2] % (sizeof kModes / sizeof kModes[0])];
  const int32_t a = static_cast<int8_t>(data[3]) * 3, b = static_cast<int8_t>(data[4]) * 3;
  const uint16_t colour = static_cast<uint16_t>(data[5] | (data[6] << 8));
  const int32_t offset = data[7] % 4;  // also try boxes that do not fit
  ByteSpan tile(data + 8, size - 8);

  clImage dst, pic;
  const int32_t w = tw + 2 + (mode == 2 ? 128 : 0), h = th + 2 + (mode == 2 ? 128 : 0);
  if (!dst.Create(w, h, 2) || !pic.Create(w, h, 2)) return 0;
  dst.Clear(0x1234);
  EffectParams p;
  switch (mode) {
    case 1: case 7: p[0] = reinterpret_cast<intptr_t>(gAlphaTable); p[1] = a; p[2] = colour; break;
    case 4: p[0] = reinterpret_cast<intptr_t>(gAlphaTable); p[1] = a; p[2] = colour; break;
    case 8: p[0] = reinterpret_cast<intptr_t>(gAlphaTable); p[1] = a; p[2] = colour; p[3] = b; break;
    case 13: p[0] = reinterpret_cast<intptr_t>(gAlphaTable); p[1] = reinterpret_cast<intptr_t>(gMaxChannelTable); break;
    case 14: p[0] = reinterpret_cast<intptr_t>(gDarkTable); p[1] = reinterpret_cast<intptr_t>(gMaxChannelTable); break;
    case 17: p[0] = reinterpret_cast<intptr_t>(&pic); break;
    default: p[0] = a; p[1] = b; p[2] = colour; p[3] = colour; break;
  }
  DrawTileRle(tile, tw, th, &dst, offset, offset, mode, p);
  const size_t used = TileRleSize(tile, tw, th);
  if (used > tile.size()) std::abort();
  return 0;
}
