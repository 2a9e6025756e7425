// The two screen transitions of the combat scenes ("Data\L1.fbx" for an
// enemy's action, "Data\R1.fbx" for everybody else's): the old picture
// breaks into 32-pixel blocks that slide and fall to the left (L1) or the
// right (R1), column after column, while the new screen shows through the
// gaps. A few blocks turn over as they fall (listed pixels) and a few crumble
// into one colour (repeated pixels), so every kind of run is used.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fixtures/transition_builder.h"
#include "../sample_set.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kBlock = 32, kFrames = 12;
constexpr int kCols = kWidth / kBlock, kRows = kHeight / kBlock;

void Append(fx::Bytes& out, const fx::Bytes& run) { out.insert(out.end(), run.begin(), run.end()); }

// One row of snapshot pixel numbers (-1: the new screen shows) as runs.
void EncodeRow(const int64_t* row, fx::Bytes& out) {
  int x = 0;
  while (x < kWidth) {
    auto runLength = [&](auto same) {
      int n = 1;
      while (x + n < kWidth && n < 64 && same(row[x + n - 1], row[x + n])) ++n;
      return n;
    };
    if (row[x] < 0) {
      const int n = runLength([](int64_t, int64_t b) { return b < 0; });
      Append(out, fx::FbxSkip(n));
      x += n;
    } else if (x + 1 < kWidth && row[x + 1] == row[x] + 1) {
      const int n = runLength([](int64_t a, int64_t b) { return b == a + 1; });
      Append(out, fx::FbxSequence(n, static_cast<uint32_t>(row[x])));
      x += n;
    } else if (x + 1 < kWidth && row[x + 1] == row[x]) {
      const int n = runLength([](int64_t a, int64_t b) { return b == a; });
      Append(out, fx::FbxRepeat(n, static_cast<uint32_t>(row[x])));
      x += n;
    } else {
      std::vector<uint32_t> list;
      while (x < kWidth && list.size() < 64 && row[x] >= 0) {
        if (!list.empty() && x + 1 < kWidth && (row[x + 1] == row[x] + 1 || row[x + 1] == row[x])) break;
        list.push_back(static_cast<uint32_t>(row[x]));
        ++x;
      }
      Append(out, fx::FbxList(list));
    }
  }
}

fx::Bytes BuildShatter(int dir) {
  std::vector<fx::FbxFrame> frames;
  std::vector<int64_t> map(static_cast<size_t>(kWidth) * kHeight);
  for (int f = 0; f < kFrames; ++f) {
    std::fill(map.begin(), map.end(), -1);
    for (int by = 0; by < kRows; ++by) {
      for (int bx = 0; bx < kCols; ++bx) {
        // The leading edge goes first; rows start a little apart.
        const int lead = dir < 0 ? bx : kCols - 1 - bx;
        const int t = f + 1 - (lead + by % 3) / 3;
        const int dx = t > 0 ? dir * t * 5 : 0;
        const int dy = t > 0 ? t * t * 4 : 0;
        const bool turns = (bx * 7 + by * 3) % 11 == 0 && t > 0;
        const bool crumbles = (bx * 5 + by * 2) % 13 == 0 && t > 2;
        for (int y = 0; y < kBlock; ++y) {
          const int ty = by * kBlock + y + dy;
          if (ty < 0 || ty >= kHeight) continue;
          for (int x = 0; x < kBlock; ++x) {
            const int tx = bx * kBlock + x + dx;
            if (tx < 0 || tx >= kWidth) continue;
            const int sx = crumbles ? kBlock / 2 : (turns ? kBlock - 1 - x : x);
            const int sy = crumbles ? kBlock / 2 : y;
            map[static_cast<size_t>(ty) * kWidth + tx] = int64_t{by * kBlock + sy} * kWidth + bx * kBlock + sx;
          }
        }
      }
    }
    fx::FbxFrame frame;
    frame.width = kWidth;
    frame.rows = kHeight;
    for (int y = 0; y < kHeight; ++y) EncodeRow(&map[static_cast<size_t>(y) * kWidth], frame.runs);
    frames.push_back(std::move(frame));
  }
  return fx::BuildTransition(frames);
}

const sample::Register reg("52_transitions", [](sample::SampleSet& s) {
  s.Add("Data", "L1.fbx", BuildShatter(-1));
  s.Add("Data", "R1.fbx", BuildShatter(1));
});

}  // namespace
