// The shops' pictures, written with the sample font. Window frames are drawn
// at the view's origin and carry their own offsets; their panes sit where the
// shops draw their rows and where the mouse finds them (view = work image
// less one 48-pixel tile).
#include "shop_frames.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "canvas_text.h"
#include "fixtures/font_builder.h"
#include "list_window_frames.h"

namespace {

using fx::Bytes;
using sample::Canvas;
using sample::Rgb;

const uint16_t kDark = Rgb(2, 4, 12), kPane = Rgb(1, 2, 7), kGold = Rgb(29, 26, 18), kEdge = Rgb(12, 14, 22),
               kLabel = Rgb(24, 24, 28);

struct Pane {
  int x, y, w, h;  // view pixels
};
struct Label {
  std::string text;
  int x, y;  // view pixels
};

// Step 3 is the whole window (x, y, w, h in the view) with its panes, rules
// and labels; earlier steps grow from its middle. A label written down a
// column has one character below the other.
struct Window {
  int x, y, w, h;
  std::vector<Pane> panes;
  std::vector<Pane> rules;  // lines of the frame's gold
  std::vector<Label> labels;
  std::vector<Label> columns;
};

void ShopWindow(fx::Sf2Bank& bank, int step, const Bytes* font, const Window& win) {
  const int sw = win.w * (step + 1) / 4, sh = win.h * (step + 1) / 4;
  Canvas c(sw, sh, kDark);
  c.Border(kGold, 2);
  if (step == 3) {
    for (const Pane& p : win.panes) {
      c.Fill(p.x - win.x, p.y - win.y, p.w, p.h, kPane);
      c.Border(p.x - win.x, p.y - win.y, p.w, p.h, kEdge, 1);
    }
    for (const Pane& r : win.rules) c.Fill(r.x - win.x, r.y - win.y, r.w, r.h, kGold);
    for (const Label& l : win.labels) sample::WriteText(c, font, l.x - win.x, l.y - win.y, l.text, kLabel);
    for (const Label& l : win.columns)
      for (size_t k = 0; k + 1 < l.text.size(); k += 2)
        sample::WriteText(c, font, l.x - win.x, l.y - win.y + 26 * static_cast<int>(k / 2), l.text.substr(k, 2), kLabel);
  }
  sample::AddPadded(bank, c, win.x + (win.w - sw) / 2, win.y + (win.h - sh) / 2);
}

// The buy window covers the view. The goods list (rows from view y 30, 26
// apart, the mouse cells 33 <= x < 261; the cursor bars at x 24 and 255);
// beside it "購買" and "持有" down the columns and the money (its number at
// view (285, 173)); the holder's items (from (388, 33), 25 apart); the holder
// row (portraits from view (320, 323), clicks 320 < y < 352) with the
// holder's name beneath (centred on x 462 at y 356). Below, the member's
// value table: its labels stand left of the numbers (current values from view
// x 57, previews beside them, the movement and resistances from x 388).
void BuyWindow(fx::Sf2Bank& bank, int step, const Bytes* font) {
  Window w{0, 0, 640, 480, {{16, 26, 262, 282}, {380, 26, 240, 284}, {312, 316, 308, 72}},
           {{2, 360, 310, 2}}, {{"金錢", 302, 138}}, {{"購買", 284, 34}, {"持有", 352, 34}}};
  for (const auto& [text, at] : sample::StatLabels(true)) w.labels.push_back({text, at.first, at.second});
  ShopWindow(bank, step, font, w);
}

// The sell window: the list rows from view y 35, 25 apart (mouse cells
// 55 <= x <= 290, the cursor bars at x 43 and 274) in a pane wide enough for
// the bag's page arrows at its sides (view x 23-44 and 285-306, y 181-191,
// in their clicks at x 21-49 and 281-309, y 181-204), the holder grid (three columns from view x 377, rows from y 110) under "賣出" and
// "持有", the holder's name (centred on x 423 at y 219) and the money (view
// (527, 395)).
void SellWindow(fx::Sf2Bank& bank, int step, const Bytes* font) {
  const Window w{8, 8, 624, 464, {{16, 28, 296, 338}, {372, 104, 104, 108}, {336, 212, 278, 36}, {480, 384, 130, 32}},
                 {}, {{"賣出", 380, 20}, {"持有", 380, 72}, {"金錢", 480, 352}}, {}};
  ShopWindow(bank, step, font, w);
}

}  // namespace

namespace sample {

bool IsShopWindowFrame(int frame) { return frame >= 188 && frame <= 195; }

void AddShopWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s) {
  const Bytes* font = sample::FontOf(s);
  if (frame < 192) BuyWindow(bank, frame - 188, font);
  else SellWindow(bank, frame - 192, font);
}

bool IsShopMark(int bank, int frame) {
  return (bank == 1 && frame == 120) || (bank == 3 && (frame == 25 || (frame >= 77 && frame <= 90)));
}

void AddShopMark(fx::Sf2Bank& bank, int n, int frame) {
  if (n == 1) {
    // The price mark: a gold coin after the price.
    Canvas c(10, 10);
    c.Disc(5, 5, 4, Rgb(30, 24, 6));
    c.Disc(5, 5, 2, Rgb(24, 18, 2));
    sample::AddPadded(bank, c, 0, 0);
    return;
  }
  if (frame == 25) {
    // The shared item bag's portrait: a chest.
    Canvas c(32, 32);
    c.Fill(3, 8, 26, 20, Rgb(16, 9, 3));
    c.Fill(3, 8, 26, 7, Rgb(20, 12, 4));
    c.Border(3, 8, 26, 20, Rgb(29, 24, 8), 2);
    c.Fill(3, 14, 26, 2, Rgb(29, 24, 8));
    c.Fill(14, 13, 4, 6, Rgb(31, 30, 20));
    sample::AddPadded(bank, c, 0, 0);
    return;
  }
  // Corner brackets round a 32 x 32 portrait, closing in and out over seven
  // frames. The marker is drawn away from its portrait: the holders' marker
  // 318 pixels left of and 225 above it; the roster's 230 and 139 back from
  // the place of the table, whose portrait lies one 48-pixel tile further on.
  const int k = (frame - 77) % 7;
  const int in = k < 4 ? k : 7 - k;
  Canvas c(40, 40);
  const uint16_t colour = frame < 84 ? Rgb(31, 28, 8) : Rgb(8, 30, 31);
  const int lo = in, hi = 39 - in, len = 8;
  c.Fill(lo, lo, len, 2, colour);
  c.Fill(lo, lo, 2, len, colour);
  c.Fill(hi - len + 1, lo, len, 2, colour);
  c.Fill(hi - 1, lo, 2, len, colour);
  c.Fill(lo, hi - 1, len, 2, colour);
  c.Fill(lo, hi - len + 1, 2, len, colour);
  c.Fill(hi - len + 1, hi - 1, len, 2, colour);
  c.Fill(hi - 1, hi - len + 1, 2, len, colour);
  if (frame < 84) sample::AddPadded(bank, c, 230 + 48 - 4, 139 + 48 - 4);
  else sample::AddPadded(bank, c, 318 - 4, 225 - 4);
}

}  // namespace sample
