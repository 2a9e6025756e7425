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

namespace {

using fx::Bytes;
using sample::Canvas;
using sample::Rgb;

const uint16_t kDark = Rgb(2, 4, 12), kPane = Rgb(1, 2, 7), kGold = Rgb(29, 26, 18), kEdge = Rgb(12, 14, 22),
               kLabel = Rgb(24, 24, 28);

// The window's place in the view when open.
constexpr int kX = 8, kY = 8, kW = 624, kH = 464;

struct Pane {
  int x, y, w, h;  // view pixels
};
struct Label {
  std::string text;
  int x, y;  // view pixels
};

// Step 3 is the whole window with its panes and labels; earlier steps grow
// from its middle.
void ShopWindow(fx::Sf2Bank& bank, int step, const Bytes* font, const std::vector<Pane>& panes,
                const std::vector<Label>& labels) {
  const int sw = kW * (step + 1) / 4, sh = kH * (step + 1) / 4;
  Canvas c(sw, sh, kDark);
  c.Border(kGold, 2);
  if (step == 3) {
    for (const Pane& p : panes) {
      c.Fill(p.x - kX, p.y - kY, p.w, p.h, kPane);
      c.Border(p.x - kX, p.y - kY, p.w, p.h, kEdge, 1);
    }
    for (const Label& l : labels) sample::WriteText(c, font, l.x - kX, l.y - kY, l.text, kLabel);
  }
  sample::AddPadded(bank, c, kX + (kW - sw) / 2, kY + (kH - sh) / 2);
}

// The buy window: the goods list (rows from view y 30, 26 apart, the mouse
// cells 33 <= x < 261), the money, the holder's items, the holder row (view
// x 320 + 32 k, y 323; clicks 320 < y < 352), its name, and the value table
// of the member (current values from view x 57, previews beside them).
void BuyWindow(fx::Sf2Bank& bank, int step, const Bytes* font) {
  std::vector<Pane> panes{{24, 26, 250, 316}, {280, 150, 92, 44}, {380, 26, 240, 284},
                          {316, 318, 304, 40}, {380, 350, 240, 30}, {12, 368, 616, 96}};
  std::vector<Label> labels{{"購買", 32, 10},  {"金錢", 290, 130}, {"持有", 388, 10},
                            {"HP", 20, 374},   {"MP", 20, 396},    {"攻", 50, 416},  {"防", 50, 440},
                            {"魔", 202, 372},  {"抗", 202, 394},   {"命", 202, 416}, {"迴", 202, 438},
                            {"移", 360, 396},  {"R1", 366, 418},   {"R2", 366, 440}, {"R3", 534, 396},
                            {"R4", 534, 418},  {"R5", 534, 438}};
  ShopWindow(bank, step, font, panes, labels);
}

// The sell window: the list rows from view y 35, 25 apart (mouse cells
// 55 <= x <= 290), the bag's page arrows (view x 21-49 and 281-309, y
// 181-204), the holder grid (three columns from view x 377, rows from y 110),
// the holder's name and the money.
void SellWindow(fx::Sf2Bank& bank, int step, const Bytes* font) {
  std::vector<Pane> panes{{52, 30, 226, 332}, {20, 180, 30, 26}, {280, 180, 30, 26},
                          {372, 104, 104, 108}, {340, 214, 270, 32}, {480, 384, 130, 32}};
  std::vector<Label> labels{{"賣出", 60, 8}, {"<", 28, 184}, {">", 288, 184}, {"持有", 380, 80}, {"金錢", 480, 358}};
  ShopWindow(bank, step, font, panes, labels);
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
  // 318 pixels left of and 225 above it, the roster's 230 and 139.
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
  if (frame < 84) sample::AddPadded(bank, c, 230 - 4, 139 - 4);
  else sample::AddPadded(bank, c, 318 - 4, 225 - 4);
}

}  // namespace sample
