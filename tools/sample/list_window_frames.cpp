// The battle list windows' pictures, written with the sample font. Frames
// are drawn at the view's origin and carry their own offsets; places follow
// the windows' rows and mouse cells (view = work image less one 48-pixel tile).
#include "list_window_frames.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "canvas_text.h"
#include "fixtures/font_builder.h"

namespace {

using fx::Bytes;

using sample::Canvas;
using sample::Rgb;

const uint16_t kDark = Rgb(2, 4, 12), kGold = Rgb(29, 26, 18), kLabel = Rgb(24, 24, 28);

// A list window opening in four steps: step 3 is the whole panel of w x h at
// (x, y) in the view; earlier steps grow from its middle.
void ListWindow(fx::Sf2Bank& bank, int step, int x, int y, int w, int h, const Bytes* font,
                const std::vector<std::pair<std::string, std::pair<int, int>>>& labels) {
  const int sw = w * (step + 1) / 4, sh = h * (step + 1) / 4;
  Canvas c(sw, sh, kDark);
  c.Border(kGold, 2);
  if (step == 3)
    for (const auto& [text, at] : labels) sample::WriteText(c, font, at.first - x, at.second - y, text, kLabel);
  sample::AddPadded(bank, c, x + (w - sw) / 2, y + (h - sh) / 2);
}

}  // namespace

namespace sample {

bool IsListWindowFrame(int frame) {
  return (frame >= 24 && frame <= 47) || (frame >= 82 && frame <= 85) || (frame >= 110 && frame <= 113) ||
         (frame >= 180 && frame <= 183) || (frame >= 204 && frame <= 207) || (frame >= 212 && frame <= 223);
}

void AddListWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s) {
  const Bytes* font = sample::FontOf(s);
  if (frame >= 24 && frame <= 39) {
    // The sub-menu's highlights, (9 - row) x 4 + step, drawn at work-image
    // (535, 201 + 30 x row): a bar around the row's label.
    const int step = frame % 4;
    Canvas c(112, 28);
    const uint16_t colour = Rgb(12 + 6 * step, 10 + 6 * step, 4 + 2 * step);
    c.Border(colour, 2);
    sample::AddPadded(bank, c, 2, -1);
  } else if (frame >= 40 && frame <= 47) {
    // The yes/no box's highlights: around "是" (40-43) or "否" (44-47).
    const int step = frame % 4;
    Canvas c(80, 36);
    c.Border(Rgb(14 + 5 * step, 12 + 5 * step, 4 + 2 * step), 2);
    sample::AddPadded(bank, c, 20, -4);
  } else if (frame >= 82 && frame <= 85) {
    // The yes/no box, drawn 18 pixels further left each step: open it spans
    // view x 296-395, y 230-369, "是" over the yes cells (x 306-384, y
    // 246-299), "否" over the no cells (y 316-359).
    const int step = frame - 82;
    Canvas c(46 + 18 * step, 140, kDark);
    c.Border(kGold, 2);
    if (step == 3) {
      sample::WriteText(c, font, 36, 36, "是", kLabel);
      sample::WriteText(c, font, 36, 104, "否", kLabel);
    }
    sample::AddPadded(bank, c, 0, 0);
  } else if (frame >= 110 && frame <= 113) {
    // The sub-menu: a panel beside the command menu's place, its rows from
    // view y 150, 30 apart, where the mouse rows find them.
    const int step = frame - 110;
    const int h = 160 * (step + 1) / 4;
    Canvas c(136, h, kDark);
    c.Border(kGold, 2);
    const char* labels[4] = {"使用", "交換", "裝備", "丟棄"};
    for (int row = 0; row < 4 && step == 3; ++row) sample::WriteText(c, font, 30, 150 + 30 * row + 3 - 130, labels[row], kLabel);
    sample::AddPadded(bank, c, 470, 130);
  } else if (frame >= 180 && frame <= 183) {
    // The headings above the first row's name and cost (view y 47 and 53).
    ListWindow(bank, frame - 180, 24, 24, 592, 440, font, {{"法術", {40, 28}}, {"消耗", {392, 28}}});
  } else if (frame >= 204 && frame <= 207) {
    ListWindow(bank, frame - 204, 24, 40, 592, 400, font, {{"交出", {40, 72}}, {"接收", {366, 72}}});
  } else if (frame >= 212 && frame <= 215) {
    ListWindow(bank, frame - 212, 40, 16, 240, 360, font, {{"丟棄", {64, 14}}});
  } else if (frame >= 216 && frame <= 219) {
    // The equip screen: the labels beside the value table (current values
    // from view x 57, previews and resistances beside them); the window
    // covers the view, so that the first labels find room before x 57.
    ListWindow(bank, frame - 216, 0, 0, 640, 480, font,
               sample::EquipValueLabels("裝備", {40, 12}));
  } else if (frame >= 220 && frame <= 223) {
    ListWindow(bank, frame - 220, 24, 24, 592, 440, font, {{"道具", {40, 34}}});
  }
}

int ListWindowMarkSprite(fx::Sf2Bank& bank, int n, int frame) {
  auto sprite = [&](const Canvas& c) { return bank.AddPicture(c.w, c.h, c.px); };
  if (n == 1 && (frame == 116 || frame == 118)) {
    // The cost kind beside a skill's cost: a red drop for HP, a blue one for MP.
    Canvas c(16, 16);
    const uint16_t colour = frame == 116 ? Rgb(30, 6, 6) : Rgb(8, 14, 31);
    for (int y = 2; y < 14; ++y) {
      const int half = y < 7 ? (y - 2) / 2 + 1 : 5 - (y - 7) / 3;
      c.Fill(8 - half, y, 2 * half, 1, colour);
    }
    return sprite(c);
  }
  if (n == 3 && frame >= 2 && frame <= 12) {
    // Item icons: a framed square, one colour per icon number.
    Canvas c(16, 16);
    const int k = frame - 2;
    c.Fill(2, 2, 12, 12, Rgb((k * 7) % 24 + 6, (k * 13) % 24 + 6, (k * 5) % 24 + 6));
    c.Fill(2, 2, 12, 1, Rgb(30, 30, 30));
    c.Fill(2, 2, 1, 12, Rgb(30, 30, 30));
    return sprite(c);
  }
  if (n == 3 && frame == 18) {
    // The equipped mark: a small "E" over the icon's corner.
    Canvas c(16, 16);
    c.Fill(9, 8, 6, 7, Rgb(2, 2, 2));
    c.Fill(10, 9, 4, 1, Rgb(31, 31, 8));
    c.Fill(10, 11, 3, 1, Rgb(31, 31, 8));
    c.Fill(10, 13, 4, 1, Rgb(31, 31, 8));
    c.Fill(10, 9, 1, 5, Rgb(31, 31, 8));
    return sprite(c);
  }
  return -1;
}

std::vector<std::pair<std::string, std::pair<int, int>>> StatLabels(bool buyShop) {
  // Each label ends left of its numbers and is centred on their row (numbers
  // are 9 pixels high, labels 24): the first column before the current values
  // from view x 57, the second before x 228, the third before the movement
  // and the first resistances, the fourth before the last resistances.
  std::vector<std::pair<std::string, std::pair<int, int>>> out = {
      {"生命", {6, 368}},   {"法力", {6, 390}},   {"攻擊", {6, 411}},   {"防禦", {6, 435}},
      {"魔力", {172, 366}}, {"抗魔", {172, 388}}, {"命中", {172, 410}}, {"迴避", {172, 432}},
  };
  if (buyShop) {
    out.insert(out.end(), {{"移動", {330, 392}}, {"抗毒", {330, 412}}, {"抗睡", {330, 434}},
                           {"抗混", {506, 390}}, {"抗封", {506, 412}}, {"抗石", {506, 432}}});
  } else {
    out.insert(out.end(), {{"移動", {326, 366}}, {"抗毒", {326, 389}}, {"抗睡", {326, 410}},
                           {"抗混", {326, 432}}, {"抗封", {506, 367}}, {"抗石", {506, 389}}});
  }
  return out;
}

std::vector<std::pair<std::string, std::pair<int, int>>> EquipValueLabels(const char* title, std::pair<int, int> at) {
  std::vector<std::pair<std::string, std::pair<int, int>>> out = {{title, at}};
  for (const auto& l : StatLabels(false)) out.push_back(l);
  return out;
}

}  // namespace sample
