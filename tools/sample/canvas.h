// The pictures the sample's window and town steps paint: a 15-bit colour
// and a w x h canvas of such colours (0 = clear).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sample {

inline uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}

struct Canvas {
  int w, h;
  std::vector<uint16_t> px;
  Canvas(int width, int height, uint16_t fill = 0) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  void Put(int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  void Fill(int x, int y, int rw, int rh, uint16_t c) {
    for (int j = y; j < y + rh; ++j)
      for (int i = x; i < x + rw; ++i) Put(i, j, c);
  }
  void Disc(int cx, int cy, int r, uint16_t c) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Put(x, y, c);
  }
  // A frame t pixels thick round the rectangle, or round the whole canvas.
  void Border(int x, int y, int rw, int rh, uint16_t c, int t = 1) {
    Fill(x, y, rw, t, c);
    Fill(x, y + rh - t, rw, t, c);
    Fill(x, y, t, rh, c);
    Fill(x + rw - t, y, t, rh, c);
  }
  void Border(uint16_t c, int t) { Border(0, 0, w, h, c, t); }
};

// The one highlight of every menu and list: the selected row's text white
// (the engine's 32767), the others gold (its 30546, a shade off the border
// gold so that a label's strokes never read as a frame's line), and where a
// picture marks the row, the yellow pointers of the list markers (frames
// 29-52 of the third interface bank) on both sides.
inline uint16_t SelectedInk() { return Rgb(31, 31, 31); }
inline uint16_t PlainInk() { return Rgb(29, 26, 17); }
inline uint16_t PointerInk() { return Rgb(31, 28, 8); }

// A pointer 6 pixels wide and 11 high with its top left at (x, y), pointing
// right (toward a row after it), or left when `pointsLeft`.
inline void RowPointer(Canvas& c, int x, int y, bool pointsLeft) {
  for (int i = 0; i < 6; ++i) c.Fill(pointsLeft ? x + 5 - i : x + i, y + i, 1, 11 - 2 * i, PointerInk());
}

}  // namespace sample
