// The party screens' windows, written with the sample font. Frames are drawn
// at the view's origin (work image less one 48-pixel tile) and carry their
// own offsets, so every place below is a view pixel.
#include "party_screen_frames.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "canvas_text.h"
#include "list_window_frames.h"
#include "fixtures/font_builder.h"

namespace {

using fx::Bytes;
using sample::Canvas;
using sample::Rgb;

const uint16_t kDark = Rgb(2, 4, 12), kGold = Rgb(29, 26, 18), kLabel = Rgb(24, 24, 28), kPane = Rgb(4, 7, 16),
               kCell = Rgb(10, 10, 14), kSlot = Rgb(6, 6, 10);

struct Box {
  int x, y, w, h;  // view pixels
};

// The window of a screen: a panel of w x h at (x, y) in the view that grows
// from its middle over steps 0-2; the open step carries the boxes, grid
// cells and labels.
void Window(fx::Sf2Bank& bank, int step, int x, int y, int w, int h, const Bytes* font, const std::vector<Box>& panes,
            const std::vector<Box>& cells, const std::vector<std::pair<std::string, std::pair<int, int>>>& labels) {
  const int sw = w * (step + 1) / 4, sh = h * (step + 1) / 4;
  Canvas c(sw, sh, kDark);
  c.Border(kGold, 2);
  if (step == 3) {
    for (const Box& b : panes) {
      c.Fill(b.x - x, b.y - y, b.w, b.h, kPane);
      c.Border(b.x - x, b.y - y, b.w, b.h, kGold, 1);
    }
    for (const Box& b : cells) c.Border(b.x - x, b.y - y, b.w, b.h, kCell, 1);
    for (const auto& [text, at] : labels) sample::WriteText(c, font, at.first - x, at.second - y, text, kLabel);
  }
  sample::AddPadded(bank, c, x + (w - sw) / 2, y + (h - sh) / 2);
}

// Grid cells of 32 pixels, three to a row, from (x, y).
void GridCells(std::vector<Box>& out, int x, int y, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < 3; ++k) out.push_back({x + 32 * k, y + 32 * r, 32, 32});
}

// The transfer: the upper pane's holder grid (view 58-154 x 49-145) with
// the holder's name under it (centred on x 104 at y 159, room for six
// characters) and items (two columns from x 197 and 382, rows 27 apart from
// y 38), the bag's scroll arrows showing at x 370 above and below; the lower
// pane mirrored: items from (82, 279), holder grid from (482, 287), the name
// centred on x 528 at y 399, arrows at x 246.
void TransferWindow(fx::Sf2Bank& bank, int step, const Bytes* font) {
  std::vector<Box> cells;
  GridCells(cells, 58, 49, 3);
  GridCells(cells, 482, 287, 3);
  Window(bank, step, 16, 8, 608, 464, font,
         {{52, 43, 108, 108}, {190, 34, 374, 166}, {28, 153, 152, 32}, {76, 274, 360, 166}, {476, 281, 108, 108},
          {452, 393, 152, 32}},
         cells, {{"整理道具", {330, 444}}});
}

// The equipment screen, covering the view: the items (rows 25 apart from
// view y 45, x 115-276), the holder grid from (377, 110), the member's name
// under it (centred on x 423 at y 219), and below a rule the labels of the
// value table (current values from view x 57, previews and resistances
// beside them).
void EquipWindow(fx::Sf2Bank& bank, int step, const Bytes* font) {
  std::vector<Box> cells;
  GridCells(cells, 377, 110, 3);
  Window(bank, step, 0, 0, 640, 480, font,
         {{100, 38, 236, 312}, {371, 104, 106, 108}, {327, 212, 192, 36}, {2, 358, 636, 2}}, cells,
         sample::EquipValueLabels("裝備", {380, 40}));
}

// The roster: a frame on each of the fifteen places where the portraits land
// when open, and the name plate under the middle (names end at view x 320).
void RosterWindow(fx::Sf2Bank& bank, int step, const Bytes* font) {
  static constexpr int kPlaces[15][2] = {{279, 149}, {189, 94}, {369, 94}, {100, 41}, {458, 41},
                                         {135, 214}, {423, 214}, {110, 333}, {448, 333}, {9, 7},
                                         {550, 7},   {18, 170},  {540, 170}, {14, 382}, {545, 382}};
  std::vector<Box> cells;
  for (const auto& p : kPlaces) cells.push_back({p[0] - 4, p[1] - 4, 40, 40});
  Window(bank, step, 0, 0, 640, 480, font, {{200, 300, 240, 36}}, cells, {{"隊伍", {296, 440}}});
}

}  // namespace

namespace sample {

bool IsPartyScreenFrame(int frame) { return (frame >= 196 && frame <= 203) || (frame >= 208 && frame <= 211); }

void AddPartyScreenFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s) {
  const Bytes* font = sample::FontOf(s);
  if (frame >= 196 && frame <= 199) {
    EquipWindow(bank, frame - 196, font);
  } else if (frame >= 200 && frame <= 203) {
    TransferWindow(bank, frame - 200, font);
  } else {
    RosterWindow(bank, frame - 208, font);
  }
}

}  // namespace sample
