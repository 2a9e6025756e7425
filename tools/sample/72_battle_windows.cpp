// The sample game's battle windows: the system menu with its rows and panel,
// the options, the goal window and the unit status screen in "ComAni.sf2",
// and the phase banners "EPH.sf2" and "PPH.sf2" that slide in between the
// sides' phases.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "canvas_text.h"
#include "fixtures/font_builder.h"
#include "fixtures/sf2_builder.h"
#include "../sample_set.h"
#include "battle_window_frames.h"

namespace {

using fx::Bytes;

using sample::Canvas;
using sample::Rgb;

// Text in the sample font (24 x 24 glyphs).
// Text with a dark shadow one scale step down and right.
class Writer : public sample::TextWriter {
 public:
  using TextWriter::TextWriter;
  int Write(Canvas& c, int x, int y, const std::string& text, uint16_t colour, int scale = 1) const {
    return TextWriter::Write(c, x, y, text, colour, scale, Rgb(1, 1, 2));
  }
};

const uint16_t kGold = Rgb(29, 26, 18), kBody = Rgb(2, 4, 12), kInk = Rgb(30, 30, 28);
// The labels' gold, a little warmer than the borders'.
const uint16_t kLabelInk = Rgb(30, 27, 14);
// The page arrows' yellow, the row markers'.
const uint16_t kArrow = Rgb(31, 28, 8);

// Text at two thirds of the font's size (16-pixel cells): each glyph
// written at full size and sampled down on a grid of half pixels, a pixel
// inked where a third of what it stands for is ink; a dark shadow one pixel
// down and right. Returns the width written.
int WriteSmall(const Writer& w, Canvas& c, int x, int y, const std::string& text, uint16_t colour) {
  Canvas big(static_cast<int>(text.size()) * 24 + 24, 24);
  const int width = w.sample::TextWriter::Write(big, 0, 0, text, 1);
  const int sw = (width * 2 + 2) / 3;
  Canvas small(sw, 16);
  for (int oy = 0; oy < 16; ++oy)
    for (int ox = 0; ox < sw; ++ox) {
      int ink = 0;
      for (int sy = 3 * oy; sy < 3 * oy + 3; ++sy)
        for (int sx = 3 * ox; sx < 3 * ox + 3; ++sx)
          if (sx / 2 < big.w && big.px[static_cast<size_t>(sy / 2) * big.w + sx / 2] != 0) ++ink;
      if (ink >= 3) small.Put(ox, oy, 1);
    }
  for (int pass = 0; pass < 2; ++pass)
    for (int oy = 0; oy < 16; ++oy)
      for (int ox = 0; ox < sw; ++ox)
        if (small.px[static_cast<size_t>(oy) * sw + ox] != 0) {
          if (pass == 0) c.Put(x + ox + 1, y + oy + 1, Rgb(1, 1, 2));
          if (pass == 1) c.Put(x + ox, y + oy, colour);
        }
  return sw;
}

// The canvas padded to whole tiles as one part at (x, y) from the frame origin.
void AddPart(fx::Sf2Frame& f, fx::Sf2Bank& bank, const Canvas& c, int x, int y) {
  Canvas padded((c.w + bank.tileW - 1) / bank.tileW * bank.tileW, (c.h + bank.tileH - 1) / bank.tileH * bank.tileH);
  for (int py = 0; py < c.h; ++py)
    for (int px = 0; px < c.w; ++px) padded.Put(px, py, c.px[static_cast<size_t>(py) * c.w + px]);
  f.parts.push_back({.sprite = bank.AddPicture(padded.w, padded.h, padded.px), .x = x, .y = y});
}
void AddOne(fx::Sf2Bank& bank, const Canvas& c, int x, int y) {
  fx::Sf2Frame f;
  AddPart(f, bank, c, x, y);
  bank.AddFrame(f);
}
void AddEmpty(fx::Sf2Bank& bank) { bank.AddFrame(fx::Sf2Frame{}); }

Canvas Panel(int w, int h) {
  Canvas c(w, h, kBody);
  c.Border(0, 0, w, h, kGold, 2);
  c.Border(3, 3, w - 6, h - 6, Rgb(12, 10, 6));
  return c;
}

// ---- The system menu: drawn at (-22, 78) of the work image, i.e. view
// (-70, 30); its rows lie where the mouse finds them: view x 71-169, row r
// from y 91 + 30 r (row 0 from y 62).
constexpr int kMenuDrawX = -70, kMenuDrawY = 30;
constexpr int kMenuLeft = 60, kMenuTop = 52, kMenuW = 122, kMenuH = 258;
const char* const kRowLabels[7] = {"結束回合", "全軍移動", "儲存戰局", "讀取戰局", "遊戲設定", "勝利條件", "離開遊戲"};
// Per row: X, Y of the drawing call; label and highlight frames.
constexpr int kRowX[7] = {0, 10, 18, 31, 40, 76, 48}, kRowY[7] = {0, -4, -7, -11, -14, 159, 12};
constexpr int kLabel[7] = {48, 53, 58, 63, 68, 159, 73}, kHighlight[7] = {49, 54, 59, 64, 69, 146, 74};

int RowOfLabel(int frame) {
  for (int r = 0; r < 7; ++r)
    if (kLabel[r] == frame) return r;
  return -1;
}
int RowOfHighlight(int frame) {
  for (int r = 0; r < 7; ++r)
    if (frame >= kHighlight[r] && frame < kHighlight[r] + 4) return r;
  return -1;
}

void AddMenuFrame(fx::Sf2Bank& b, int frame, const Writer& w) {
  if (frame >= 150 && frame <= 153) {
    const int step = frame - 150, h = kMenuH * (step + 1) / 4;
    AddOne(b, Panel(kMenuW, h), kMenuLeft - kMenuDrawX, kMenuTop - kMenuDrawY + (kMenuH - h) / 2);
    return;
  }
  if (frame == 154) {
    // The panel at (488, 354): view (440, 306). Digits (9 pixels high) at
    // view x 547 (turn, camps) and 514 (money), y 332, 356, 380, 402 and
    // 435; each label in small type on its digits' line, before them. The
    // panel spans view x 452-601 and y 314-461, a rule above the money.
    constexpr int left = 452, top = 314;
    Canvas c = Panel(150, 148);
    const int labelY[4] = {332, 356, 380, 402};
    const char* const labels[4] = {"回合", "友軍", "敵軍", "我軍"};
    for (int i = 0; i < 4; ++i) WriteSmall(w, c, 466 - left, labelY[i] - 4 - top, labels[i], kLabelInk);
    c.Fill(10, 421 - top, 130, 1, Rgb(12, 10, 6));
    WriteSmall(w, c, 466 - left, 435 - 4 - top, "金錢", kLabelInk);
    AddOne(b, c, left - 440, top - 306);
    return;
  }
  const int label = RowOfLabel(frame), high = RowOfHighlight(frame);
  const int r = label >= 0 ? label : high;
  // Label at (X + 4, Y + 131), highlight at (X + 4, Y + 130) of the work image.
  const int viewX = kRowX[r] + 4 - 48, viewY = kRowY[r] + 131 - 48;
  const int rowTop = 91 + 30 * r;
  if (label >= 0) {
    Canvas c(96, 26);
    w.Write(c, 0, 0, kRowLabels[r], sample::PlainInk());
    AddOne(b, c, 74 - viewX, rowTop + 2 - viewY);
  } else {
    // The menus' one highlight: the label (view x 74-170) white over its
    // gold one, between the pointers, which close in over the four steps
    // (inside the panel's border, view x 62-179).
    const int k = frame - kHighlight[r];
    Canvas c(120, 30);
    w.Write(c, 12, 2, kRowLabels[r], sample::SelectedInk());
    sample::RowPointer(c, 1 + k, 9, false);
    sample::RowPointer(c, 114 - k, 9, true);
    AddOne(b, c, 62 - viewX, rowTop - (viewY - 1));
  }
}

// ---- The options: window 160-163 at view (0, 0); rows between the mouse
// bands (90, 120, 160, 195, 230, 320, 390), switches on their buttons.
const int kBandTop[6] = {90, 120, 160, 195, 230, 320}, kBandBottom[6] = {119, 159, 194, 229, 319, 390};
const char* const kOptionRows[6] = {"音樂", "音效", "雲霧", "跳格", "速度", "軌跡"};

void AddOptionFrame(fx::Sf2Bank& b, int frame, const Writer& w) {
  if (frame >= 160 && frame <= 163) {
    // Open, the window spans view x 184-445 and y 74-405 round the rows'
    // cursors (x 200-429, y 90-390); it opens about its middle.
    constexpr int left = 184, top = 74, fullW = 262, fullH = 332;
    const int step = frame - 160, wd = fullW * (step + 1) / 4, ht = fullH * (step + 1) / 4;
    Canvas c = Panel(wd, ht);
    if (step == 3) {
      // Each label at view x 210, inside its row's cursor (x 200-429 over
      // the row's band): centred in the bands of the switches, at the top
      // of the speed's and the trail's, above their buttons.
      for (int r = 0; r < 6; ++r) {
        const int y = r < 4 ? (kBandTop[r] + kBandBottom[r]) / 2 - 12 : kBandTop[r] + 6;
        w.Write(c, 210 - left, y - top, kOptionRows[r], kLabelInk);
      }
      // The lower and raise buttons of rows 4 and 5.
      const int tops[2] = {271, 351}, heights[2] = {49, 29};
      for (int i = 0; i < 2; ++i) {
        c.Border(221 - left, tops[i] - top, 44, heights[i], kGold, 2);
        w.Write(c, 221 - left + 8, tops[i] - top + heights[i] / 2 - 12, "－", kInk);
        c.Border(376 - left, tops[i] - top, 49, heights[i], kGold, 2);
        w.Write(c, 376 - left + 12, tops[i] - top + heights[i] / 2 - 12, "＋", kInk);
      }
    }
    AddOne(b, c, left + (fullW - wd) / 2, top + (fullH - ht) / 2);
    return;
  }
  if (frame >= 164 && frame <= 171) {
    // Off (164-167) drawn at view (342, y - 48 + 48); on (168-171) at (286, ...):
    // each lands on its button, x 376-424 or 336-364.
    const bool on = frame >= 168;
    const int k = (frame - 164) % 4;
    Canvas c(on ? 29 : 49, 29, on ? Rgb(4 + 4 * k, 14 + 4 * k, 6) : Rgb(14 + 4 * k, 4, 4));
    c.Border(0, 0, c.w, c.h, kGold);
    w.Write(c, on ? 2 : 5, 2, on ? "開" : "關", kInk);
    if (on) {
      AddOne(b, c, 336 - 286, -1);
    } else {
      AddOne(b, c, 376 - 342, 1);
    }
    return;
  }
  if (frame >= 241 && frame <= 259) {
    // 241-245 the speed 0-4, 246-259 the trail 1-14: filled cells between the buttons.
    const bool speed = frame <= 245;
    const int value = speed ? frame - 241 : frame - 245, cells = speed ? 5 : 14;
    const int top = speed ? 285 : 355, left = 270, width = 100;
    Canvas c(width, 20);
    for (int i = 0; i < cells; ++i) {
      const int x0 = i * width / cells, x1 = (i + 1) * width / cells - 2;
      c.Fill(x0, 0, x1 - x0, 20, i < value + (speed ? 1 : 0) ? Rgb(28, 24, 8) : Rgb(6, 6, 8));
    }
    AddOne(b, c, left, top);
    return;
  }
  // 260-283: row highlights, four steps a row, drawn at (216, y) of the work image.
  const int r = (frame - 260) / 4, k = (frame - 260) % 4;
  const int drawY[6] = {139, 176, 213, 251, 287, 374};
  Canvas c(230, kBandBottom[r] - kBandTop[r] + 1);
  c.Border(0, 0, c.w, c.h, Rgb(12 + 6 * k, 10 + 6 * k, 4 + 2 * k), 2);
  AddOne(b, c, 200 - 168, kBandTop[r] - (drawY[r] - 48));
}

// ---- The goal window 176-179 at view (0, 0): texts at view (112, 112) and
// (112, 312). Open, the panel spans view y 20-459, 20 pixels clear of the
// view's top and bottom.
void AddGoalFrame(fx::Sf2Bank& b, int frame, const Writer& w) {
  const int step = frame - 176, wd = 280 + 88 * step, ht = 200 + 80 * step;
  Canvas c = Panel(wd, ht);
  if (step == 3) {
    w.Write(c, 20, 20, "勝利條件", kLabelInk);
    w.Write(c, 20, 220, "失敗條件", kLabelInk);
  }
  AddOne(b, c, (640 - wd) / 2, 20 + (440 - ht) / 2);
}

// ---- The status screen: 286 covers the view; 287-295 pages and tabs; 296-297 page
// arrows; 298-314 marks.
// The tabs as drawn, inside their click areas (page 0 x 510-545 y 370-404,
// 1 x 550-590 y 356-393, 2 x 503-537 y 412-445, 3 x 541-584 y 400-437):
// page 3's tab leaves the corner it shares with page 0's.
constexpr int kTabs[4][4] = {{510, 370, 545, 404}, {550, 356, 590, 393}, {503, 412, 537, 445}, {547, 406, 584, 437}};
void AddStatusFrame(fx::Sf2Bank& b, int frame, const Writer& w) {
  if (frame == 286) {
    Canvas c = Panel(640, 480);
    // A rule under the portrait and one beside the figures (the page
    // arrows are frames 296 and 297).
    c.Fill(40, 280, 200, 2, kGold);
    c.Fill(290, 48, 2, 400, kGold);
    const auto& tabs = kTabs;
    const char* const names[4] = {"能", "物", "技", "法"};
    for (int t = 0; t < 4; ++t) {
      c.Fill(tabs[t][0], tabs[t][1], tabs[t][2] - tabs[t][0] + 1, tabs[t][3] - tabs[t][1] + 1, Rgb(4, 6, 16));
      c.Border(tabs[t][0], tabs[t][1], tabs[t][2] - tabs[t][0] + 1, tabs[t][3] - tabs[t][1] + 1, kGold);
      w.Write(c, tabs[t][0] + 6, tabs[t][1] + 6, names[t], kLabelInk);
    }
    // Labels beside the figures (view pixels: the work image less 48).
    // Level and experience: small labels before their digits at view
    // (57, 294) and (236, 294).
    WriteSmall(w, c, 18, 290, "等級", kLabelInk);
    WriteSmall(w, c, 198, 290, "經驗", kLabelInk);
    const char* const labels[13] = {"生命", "法力", "攻擊", "防禦", "魔力", "抗魔", "力量", "智力",
                                    "敏捷", "體力", "迴避", "命中", "移動"};
    const int ys[13] = {55, 90, 142, 168, 196, 224, 270, 296, 322, 348, 374, 400, 426};
    for (int i = 0; i < 13; ++i) w.Write(c, 300, ys[i] - 6, labels[i], kLabelInk);
    const char* const resist[5] = {"抗毒", "抗睡", "抗混", "抗封", "抗石"};
    for (int i = 0; i < 5; ++i) w.Write(c, 486, 200 + 26 * i - 6, resist[i], kLabelInk);
    AddOne(b, c, 0, 0);
    return;
  }
  if (frame == 288) {
    // The page of the other three: an L that covers page 0's figures and
    // their labels (view x 290-611, y 40-349, and below it x 290-495 down
    // to y 451) and leaves the tabs (x 503-590, y 356-445) and the arrow
    // to the next page (x 613-634) free; its left edge lies on the rule
    // at x 290.
    constexpr int x0 = 290, y0 = 40, x1 = 611, y1 = 451, xMid = 495, yMid = 349;
    Canvas c(x1 - x0 + 1, y1 - y0 + 1);
    c.Fill(0, 0, c.w, yMid - y0 + 1, kBody);
    c.Fill(0, 0, xMid - x0 + 1, c.h, kBody);
    const uint16_t dark = Rgb(12, 10, 6);
    for (int t = 0; t < 2; ++t) {
      const uint16_t col = kGold;
      c.Fill(0, t, c.w, 1, col);                                  // top
      c.Fill(t, 0, 1, c.h, col);                                  // left
      c.Fill(c.w - 1 - t, 0, 1, yMid - y0 + 1, col);              // right, upper part
      c.Fill(xMid - x0 + 1 - 1 - t, yMid - y0, 1, y1 - yMid + 1, col);  // right, lower part
      c.Fill(xMid - x0 - t, yMid - y0 - t, x1 - xMid + t + 1, 1, col);  // the step
      c.Fill(0, c.h - 1 - t, xMid - x0 + 1, 1, col);              // bottom
    }
    c.Fill(3, 3, c.w - 6, 1, dark);
    c.Fill(3, 3, 1, c.h - 6, dark);
    AddOne(b, c, x0, y0);
    return;
  }
  if (frame >= 289 && frame <= 291) {
    // Page headings: 289 skills of other types, 290 skills of type 0, 291 items.
    const char* const heads[3] = {"特技", "魔法", "道具與屬性"};
    Canvas c(200, 28);
    w.Write(c, 0, 0, heads[frame - 289], kLabelInk);
    AddOne(b, c, 310, 62);
    return;
  }
  if (frame >= 292 && frame <= 295) {
    // The selected page's tab outlined.
    const auto& tabs = kTabs;
    const int* t = tabs[frame - 292];
    Canvas c(t[2] - t[0] + 1, t[3] - t[1] + 1);
    c.Border(0, 0, c.w, c.h, Rgb(31, 31, 8), 2);
    AddOne(b, c, t[0], t[1]);
    return;
  }
  if (frame == 296 || frame == 297) {
    // The page arrows, 297 back and 296 on, which the sell shop's bag list
    // shares: drawn at (48, 56) they lie in the status page's clicks (view
    // x 1-34 and 598-638, y 164-203); the shop draws 297 at (64, 70) and 296
    // at (-280, 70), which puts them in its page clicks (x 21-49 and
    // 281-309, y 181-204). Eleven rows high, they stay between the shop's
    // row markers of rows 5 and 6 (view y 167-177 and 192-202).
    Canvas c(22, 11);
    for (int k = 0; k < 10; ++k) {
      const int half = 5 - k / 2, x = frame == 296 ? 12 + k : 9 - k;
      c.Fill(x, 5 - half, 1, 2 * half + 1, kArrow);
    }
    c.Fill(frame == 296 ? 0 : 10, 4, 12, 3, kArrow);
    AddOne(b, c, frame == 296 ? 613 : 7, 159);
    return;
  }
  if (frame == 287) {
    AddEmpty(b);
    return;
  }
  // 298-314: small marks.
  Canvas c(16, 16);
  const int k = frame - 298;
  c.Fill(2, 2, 12, 12, Rgb((k * 7) % 24 + 6, (k * 13) % 24 + 6, (k * 5) % 24 + 6));
  c.Border(2, 2, 12, 12, kInk);
  const bool up = frame == 298 || frame == 304 || frame == 306;
  const bool down = frame == 299 || frame == 305 || frame == 307;
  for (int i = 0; i < 4; ++i) {
    if (up) c.Fill(8 - i, 5 + i, 2 * i + 1, 1, kInk);
    if (down) c.Fill(8 - i, 10 - i, 2 * i + 1, 1, kInk);
  }
  AddOne(b, c, 0, 0);
}

// ---- The phase banners: the caption slides in from the left over about a
// second and rests, the first frame with a sound.
Bytes Banner(const Writer& w, const std::string& caption, uint16_t colour, int tone) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  fx::Sf2Sound s;
  s.rate = 11025;
  for (int i = 0; i < 3000; ++i) s.pcm.push_back(static_cast<uint8_t>(128 + ((i / tone) % 2 ? 40 : -40) * (3000 - i) / 3000));
  b.AddSound(s);
  Canvas strip(640, 80);
  for (int y = 0; y < 80; ++y) strip.Fill(0, y, 640, 1, Rgb(2 + y / 10, 2, 6));
  strip.Border(0, 0, 640, 80, kGold, 2);
  w.Write(strip, 20, 4, caption, colour, 3);
  const int steps = 12;
  for (int k = 0; k <= steps; ++k) {
    fx::Sf2Frame f;
    f.delay = k == steps ? 12 : 1;
    f.sound = k == 0 ? 0 : -1;
    AddPart(f, b, strip, -640 + 640 * k / steps, 200 - 48);
    b.AddFrame(f);
  }
  b.groups[0] = steps + 1;
  return fx::BuildSf2(b);
}

const sample::Register reg("72_battle_windows", [](sample::SampleSet& s) {
  // Both made before either is added: adding moves the font the writer reads.
  const Writer w(s);
  Bytes enemies = Banner(w, "敵軍回合", Rgb(31, 10, 8), 9);
  Bytes own = Banner(w, "我軍回合", Rgb(10, 20, 31), 6);
  s.Add("Data", "EPH.sf2", std::move(enemies));
  s.Add("Data", "PPH.sf2", std::move(own));
});

}  // namespace

namespace sample {

bool IsBattleWindowFrame(int frame) {
  return (frame >= 48 && frame <= 77) || (frame >= 146 && frame <= 154) || (frame >= 159 && frame <= 171) ||
         (frame >= 176 && frame <= 179) || (frame >= 241 && frame <= 283) || (frame >= 286 && frame <= 314);
}

Canvas SmallLabel(const SampleSet& s, const std::string& text) {
  const Writer w(s);
  Canvas c(static_cast<int>(text.size()) * 16 + 2, 17);
  WriteSmall(w, c, 0, 0, text, kLabelInk);
  return c;
}

void AddBattleWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s) {
  const Writer w(s);
  if (frame >= 176 && frame <= 179) {
    AddGoalFrame(bank, frame, w);
  } else if (frame >= 286) {
    AddStatusFrame(bank, frame, w);
  } else if ((frame >= 160 && frame <= 171) || frame >= 241) {
    AddOptionFrame(bank, frame, w);
  } else {
    AddMenuFrame(bank, frame, w);
  }
}

}  // namespace sample
