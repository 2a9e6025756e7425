// The shared sprite banks of the sample game, drawn here pixel by pixel:
// window frames, digits, portraits, shadows, status animations, interface
// sounds and the mouse cursor.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/image.h"
#include "fixtures/sample_map.h"
#include "fixtures/sf2_builder.h"
#include "sample_set.h"
#include "sample/battle_window_frames.h"
#include "sample/canvas.h"
#include "sample/list_window_frames.h"
#include "sample/shop_frames.h"
#include "sample/party_screen_frames.h"
#include "sample/town_frames.h"

namespace {

using Pixels = std::vector<uint16_t>;

uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}

// A picture of w x h pixels, 0 = transparent.
struct Canvas {
  int w, h;
  Pixels px;
  Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
  void Put(int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  void Fill(int x, int y, int rw, int rh, uint16_t c) {
    for (int j = y; j < y + rh; ++j)
      for (int i = x; i < x + rw; ++i) Put(i, j, c);
  }
  void Frame(int x, int y, int rw, int rh, uint16_t c, int t = 1) {
    Fill(x, y, rw, t, c);
    Fill(x, y + rh - t, rw, t, c);
    Fill(x, y, t, rh, c);
    Fill(x + rw - t, y, t, rh, c);
  }
  void Disc(int cx, int cy, int rx, int ry, uint16_t c) {
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Put(x, y, c);
      }
  }
};

// Adds a canvas (padded to whole tiles) as one sprite; returns its number.
int AddCanvas(fx::Sf2Bank& bank, const Canvas& c) {
  const int cols = (c.w + bank.tileW - 1) / bank.tileW, rows = (c.h + bank.tileH - 1) / bank.tileH;
  Canvas padded(cols * bank.tileW, rows * bank.tileH);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) padded.Put(x, y, c.px[static_cast<size_t>(y) * c.w + x]);
  return bank.AddPicture(padded.w, padded.h, padded.px);
}

// A frame of one part: the sprite at (x, y) from the frame origin.
int AddFrame(fx::Sf2Bank& bank, int sprite, int x, int y, int delay = 1, int sound = -1, int effect = 0, int a = 0) {
  fx::Sf2Frame f;
  f.delay = delay;
  f.sound = sound;
  f.parts.push_back(fx::Sf2Part{sprite, x, y, effect, a, 0, 0});
  return bank.AddFrame(f);
}

// 5 x 7 digits, one row per byte (bit 4 = leftmost column).
constexpr std::array<std::array<uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

// A digit glyph scaled by s, in colour c with a dark outline.
Canvas Digit(int d, int s, uint16_t c) {
  Canvas g(5 * s + 2, 7 * s + 2);
  const uint16_t edge = Rgb(2, 2, 4);
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x) {
        if (!(kDigits[d][y] & (0x10 >> x))) continue;
        if (pass == 0) {
          g.Fill(x * s, y * s, s + 2, s + 2, edge);
        } else {
          g.Fill(x * s + 1, y * s + 1, s, s, c);
        }
      }
  return g;
}

// A window: a light border, a darker inner border and a blue body.
Canvas Window(int w, int h, uint16_t body) {
  Canvas c(w, h);
  c.Fill(0, 0, w, h, body);
  c.Frame(0, 0, w, h, Rgb(28, 26, 18), 2);
  c.Frame(2, 2, w - 4, h - 4, Rgb(10, 8, 4), 1);
  c.Frame(4, 4, w - 8, h - 8, Rgb(20, 18, 12), 1);
  return c;
}

// A piece of the town's option menu window, 224 pixels wide and h high
// (padded with transparent rows to whole tiles): the window's body and side
// borders, with the top or bottom border when the piece closes that edge.
constexpr int kMenuTopH = 90, kMenuBandH = 30, kMenuBottomH = 76;
Canvas MenuPiece(int h, bool top, bool bottom) {
  constexpr int w = 224;
  Canvas c(w, (h + 15) / 16 * 16);
  c.Fill(0, 0, w, h, Rgb(2, 4, 12));
  const uint16_t gold = Rgb(28, 26, 18), dark = Rgb(10, 8, 4), light = Rgb(20, 18, 12);
  // The side borders run the piece's whole height; a closed edge gets the
  // same three lines across.
  c.Fill(0, 0, 2, h, gold);
  c.Fill(w - 2, 0, 2, h, gold);
  c.Fill(2, 0, 1, h, dark);
  c.Fill(w - 3, 0, 1, h, dark);
  c.Fill(4, 0, 1, h, light);
  c.Fill(w - 5, 0, 1, h, light);
  if (top) {
    c.Fill(0, 0, w, 2, gold);
    c.Fill(2, 2, w - 4, 1, dark);
    c.Fill(4, 4, w - 8, 1, light);
    c.Fill(2, 2, 1, h - 2, dark);
    c.Fill(w - 3, 2, 1, h - 2, dark);
  }
  if (bottom) {
    c.Fill(0, h - 2, w, 2, gold);
    c.Fill(2, h - 3, w - 4, 1, dark);
    c.Fill(4, h - 5, w - 8, 1, light);
  }
  return c;
}

// The unit information panel, drawn with its top-left corner at the panel
// position: a portrait box at (33, 23) around the 32 x 32 portrait at
// (35, 25), the name line from x 90 under the name at y 20 (six characters
// from x 130 end at 274), the labels 等級, 生命 and 法力 in small type before
// the level at (166, 53) and the current values at (157, 75) and (164, 97),
// and a slash between each current value and its maximum at (205, 75) and
// (210, 97).
constexpr int kUnitPanelW = 292;
Canvas UnitPanel(const sample::SampleSet& set) {
  Canvas c(kUnitPanelW, 116);
  const Canvas w = Window(kUnitPanelW, 116, Rgb(3, 5, 12));
  c.px = w.px;
  c.Fill(33, 23, 36, 36, Rgb(1, 2, 5));
  c.Frame(33, 23, 36, 36, Rgb(28, 26, 18), 1);
  c.Fill(90, 46, kUnitPanelW - 106, 1, Rgb(20, 18, 12));
  const uint16_t label = Rgb(28, 26, 14);
  const char* const labels[3] = {"等級", "生命", "法力"};
  const int labelX[3] = {128, 119, 126}, labelY[3] = {49, 71, 93};
  for (int i = 0; i < 3; ++i) {
    const sample::Canvas t = sample::SmallLabel(set, labels[i]);
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x)
        if (const uint16_t px = t.px[static_cast<size_t>(y) * t.w + x]; px != 0) c.Put(labelX[i] + x, labelY[i] + y, px);
  }
  // Slashes in the gaps between current value and maximum.
  for (int i = 0; i < 8; ++i) {
    c.Fill(203 - i * 6 / 8, 76 + i, 2, 1, label);
    c.Fill(205 - i * 6 / 8, 98 + i, 2, 1, label);
  }
  return c;
}

// A small face in a frame; hue chosen by n.
Canvas Face(int size, int n) {
  Canvas c(size, size);
  const uint16_t skin = Rgb(28, 22, 16);
  const uint16_t hair = Rgb((n * 7) % 24 + 4, (n * 13) % 24 + 4, (n * 5) % 24 + 4);
  const uint16_t back = Rgb((n * 3) % 8 + 2, (n * 5) % 8 + 2, (n * 11) % 10 + 6);
  c.Fill(0, 0, size, size, back);
  c.Disc(size / 2, size / 2 + size / 10, size * 3 / 10, size * 7 / 20, skin);
  c.Fill(size / 5, size / 8, size * 3 / 5, size / 5, hair);
  c.Fill(size * 2 / 5 - size / 16, size / 2, std::max(1, size / 16), std::max(1, size / 12), Rgb(2, 2, 2));
  c.Fill(size * 3 / 5, size / 2, std::max(1, size / 16), std::max(1, size / 12), Rgb(2, 2, 2));
  c.Frame(0, 0, size, size, Rgb(28, 26, 18), std::max(1, size / 32));
  return c;
}

// A beep of n samples at the given period, 8-bit unsigned mono.
fx::Bytes Beep(int n, int period) {
  fx::Bytes pcm(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int fade = 127 * (n - i) / n;
    pcm[i] = static_cast<uint8_t>(128 + ((i / (period / 2)) % 2 ? fade / 2 : -fade / 2));
  }
  return pcm;
}

void Add(sample::SampleSet& s, const std::string& name, const fx::Sf2Bank& bank) {
  s.Add("Data", name, fx::BuildSf2(bank));
}

// ------------------------------------------------------------------ banks

fx::Sf2Bank MouseBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  // An arrow with its tip at the frame origin, glinting over four frames.
  for (int k = 0; k < 4; ++k) {
    Canvas c(16, 24);
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x <= y && x < 12; ++x) {
        const bool edge = x == 0 || x == y || y == 16 || (x == 11 && y >= 11);
        c.Put(x, y, edge ? Rgb(1, 1, 1) : (y == 4 + 3 * k ? Rgb(31, 31, 24) : Rgb(30, 30, 30)));
      }
    }
    for (int y = 12; y < 22; ++y) c.Fill(5 + (y - 12) / 3, y, 3, 1, Rgb(30, 30, 30));
    AddFrame(b, AddCanvas(b, c), 0, 0, 3);
  }
  return b;
}

fx::Sf2Bank IntFaceBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  // Group 0: interface icons; frames 8-14 carry the interface sounds.
  const int periods[7] = {40, 24, 60, 20, 16, 18, 50};
  for (int k = 0; k < 16; ++k) {
    Canvas c(16, 16);
    c.Fill(2, 2, 12, 12, Rgb(8 + k, 20 - k, 24));
    c.Frame(2, 2, 12, 12, Rgb(30, 30, 30));
    int sound = -1;
    if (k >= 8 && k <= 14) sound = b.AddSound({1, 8, 11025, Beep(k == 9 ? 2400 : 1200, periods[k - 8])});
    AddFrame(b, AddCanvas(b, c), -8, -8, 1, sound);
  }
  b.groups[0] = 16;
  // Groups 1-4: an arrow pointing down, left, up and right, pulsing over 4 frames.
  for (int dir = 0; dir < 4; ++dir) {
    for (int k = 0; k < 4; ++k) {
      Canvas c(32, 32);
      const uint16_t col = Rgb(31, 24 + 2 * k, 4);
      for (int i = 0; i < 12; ++i) {
        for (int j = -i; j <= i; ++j) {
          const int a = 16 + j, bpos = 4 + k + i;  // tip first
          switch (dir) {
            case 0: c.Put(a, 31 - bpos, col); break;  // down
            case 1: c.Put(bpos, a, col); break;       // left
            case 2: c.Put(a, bpos, col); break;       // up
            default: c.Put(31 - bpos, a, col); break; // right
          }
        }
      }
      // The unit banks' part offsets: drawn from a unit's place less
      // (274, 231), the arrow stands over the unit's head.
      AddFrame(b, AddCanvas(b, c), 274 + 8, 231 - 28, 2);
    }
    b.groups[1 + dir] = 4;
  }
  return b;
}

// Text in the sample font (Big5), drawn into a canvas of w x h in colour c;
// an empty canvas without the font.
Canvas Text(const fx::Bytes* font, const char* text, int w, int h, uint16_t c) {
  Canvas out(w, h);
  if (font == nullptr) return out;
  InitFont(*font, 24, 14, 24);
  clImage img;
  if (img.Create(w, h, 2)) {
    img.Clear(0);
    gFontSettings.textColour = c;
    DrawText(&img, 2, 0, text);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.Put(x, y, img.GetPixel(x, y));
  }
  ResetFont();
  return out;
}

// The command menu: a panel at view (470, 130) with the six rows from view
// y 150 on, 30 apart (attack, skills of type 0, other skills, items,
// status, wait), opening over four frames; in variant 1 the other skills
// are grey, in 2 the type-0 skills, in 3 both.
constexpr int kMenuX = 470, kMenuY = 130, kMenuW = 136, kMenuH = 210;
Canvas MenuPanel(const fx::Bytes* font, int variant, int step) {
  const int h = kMenuH * (step + 1) / 4;
  Canvas c = Window(kMenuW, kMenuH, Rgb(2, 4, 12));
  const char* labels[6] = {"攻擊", "法術", "特技", "道具", "狀態", "待機"};
  for (int row = 0; row < 6; ++row) {
    const bool grey = (row == 2 && (variant == 1 || variant == 3)) || (row == 1 && (variant == 2 || variant == 3));
    const Canvas t = Text(font, labels[row], 96, 26, grey ? Rgb(13, 13, 14) : sample::PlainInk());
    const int ty = 150 + 30 * row + 3 - kMenuY;
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x)
        if (t.px[static_cast<size_t>(y) * t.w + x] != 0) c.Put(30 + x, ty + y, t.px[static_cast<size_t>(y) * t.w + x]);
  }
  Canvas cut(kMenuW, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < kMenuW; ++x) cut.Put(x, y, c.px[static_cast<size_t>(y) * kMenuW + x]);
  return cut;
}

// Frame bases of the windows that open in four steps (base + 0..3).
const std::set<int> kWindowBases = {24, 176, 196, 200, 204, 208, 224, 228, 232, 236, 240, 286};

// The battle popup (228-231): one line centred on view x 302 at y 232, or
// two from (222, 220); open, a panel of view x 182-421, y 200-287 round
// both, room for "得到:" and the longest item name on one line.
constexpr int kPopupW = 240, kPopupH = 88, kPopupCentreX = 302, kPopupCentreY = 244;

fx::Sf2Bank ComAniBank(const fx::Bytes* font, const sample::SampleSet& set) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  // The command menu: row highlights 0-23 (entry id x 4 + 0..3, brighter
  // each step), the pictures 90-105 (four variants opening in four steps)
  // and the shadow beneath it, 118-121.
  // A row's highlight is the menus' one highlight: its label (entry ids 0
  // status, 1 other skills, 2 items, 3 attack, 4 type-0 skills, 5 wait)
  // white over the gold one at view (500, row y + 3), between the
  // pointers, which close in over the four steps.
  const char* const entryLabels[6] = {"狀態", "特技", "道具", "攻擊", "法術", "待機"};
  int highlights[24], menus[4][4], shadows[4];
  for (int e = 0; e < 24; ++e) {
    const int k = e % 4;
    Canvas c(112, 28);
    const Canvas t = Text(font, entryLabels[e / 4], 96, 26, sample::SelectedInk());
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x)
        if (t.px[static_cast<size_t>(y) * t.w + x] != 0) c.Put(12 + x, 3 + y, t.px[static_cast<size_t>(y) * t.w + x]);
    for (int i = 0; i < 6; ++i) {
      c.Fill(1 + k + i, 10 + i, 1, 11 - 2 * i, sample::PointerInk());  // pointing right, at the label
      c.Fill(71 - k - i, 10 + i, 1, 11 - 2 * i, sample::PointerInk());  // pointing left
    }
    highlights[e] = AddCanvas(b, c);
  }
  for (int k = 0; k < 4; ++k) {
    for (int v = 0; v < 4; ++v) menus[v][k] = AddCanvas(b, MenuPanel(font, v, k));
    Canvas shadow(kMenuW, kMenuH * (k + 1) / 4);
    shadow.Fill(0, 0, shadow.w, shadow.h, Rgb(1, 1, 3));
    shadows[k] = AddCanvas(b, shadow);
  }
  // Four opening sizes of the common window, centred in the view.
  int windowSprites[4];
  for (int step = 0; step < 4; ++step) {
    const int w = 160 + 128 * step, h = 128 + 80 * step;  // 544 x 368 when open
    windowSprites[step] = AddCanvas(b, Window(w, h, Rgb(2, 4, 12)));
  }
  const int message = AddCanvas(b, Window(592, 144, Rgb(2, 3, 10)));
  // The loot and level-up panel, opening over four frames about its middle:
  // its lines start at view x 222 (the gains' second column at 322) from
  // y 148 down; open, it holds the money, one item, the level's gains and
  // one learned skill (view x 212-437, y 134-365).
  int levelPanels[4], popups[4];
  for (int step = 0; step < 4; ++step) {
    levelPanels[step] = AddCanvas(b, Window(226 * (step + 1) / 4, 232 * (step + 1) / 4, Rgb(2, 4, 12)));
    popups[step] = AddCanvas(b, Window(kPopupW * (step + 1) / 4, kPopupH * (step + 1) / 4, Rgb(2, 4, 12)));
  }
  const int unitPanel = AddCanvas(b, UnitPanel(set));
  // The town's option menu, one window of three pieces: 156 at (90, 104) the
  // top, open below, down to y 194; 157 one 30-pixel band per row beyond the
  // fourth, drawn at (95, 194 + 30 k) and shifted 5 pixels back to x 90 by
  // its offset; 158 at (90, 194 + 30 x max(0, rows - 4)) the bottom, which
  // closes the window below the last row (rows lie at y 138 + 30 i).
  const int menuTop = AddCanvas(b, MenuPiece(kMenuTopH, true, false));
  const int menuMid = AddCanvas(b, MenuPiece(kMenuBandH, false, false));
  const int menuBottom = AddCanvas(b, MenuPiece(kMenuBottomH, false, true));
  std::vector<int> markers;
  for (int k = 0; k < 24; ++k) {
    Canvas c(16, 16);
    c.Disc(8, 8, 6, 6, Rgb((k * 5) % 28 + 3, (k * 11) % 28 + 3, (k * 7) % 28 + 3));
    markers.push_back(AddCanvas(b, c));
  }
  for (int k = 0; k < 320; ++k) {
    int base = -1;
    for (int s = 0; s < 4; ++s)
      if (kWindowBases.count(k - s)) base = k - s;
    if (sample::IsSaveWindowFrame(k)) {
      sample::AddSaveWindowFrame(b, k, set);
    } else if (sample::IsBattleWindowFrame(k)) {
      sample::AddBattleWindowFrame(b, k, set);
    } else if (sample::IsListWindowFrame(k)) {
      sample::AddListWindowFrame(b, k, set);
    } else if (sample::IsShopWindowFrame(k)) {
      sample::AddShopWindowFrame(b, k, set);
    } else if (sample::IsPartyScreenFrame(k)) {
      sample::AddPartyScreenFrame(b, k, set);
    } else if (k < 24) {
      // Drawn at (534, 199 + 30 x row), 48 pixels of margin before the
      // view: the bar lies around the row's label.
      AddFrame(b, highlights[k], 2, -1);
    } else if (k >= 90 && k < 106) {
      AddFrame(b, menus[(k - 90) / 4][(k - 90) % 4], kMenuX, kMenuY);
    } else if (k >= 118 && k < 122) {
      AddFrame(b, shadows[k - 118], kMenuX + 6, kMenuY + 6);
    } else if (k == 145) {
      AddFrame(b, message, 24, 320);
    } else if (k >= 224 && k <= 227) {
      const int step = k - 224;
      AddFrame(b, levelPanels[step], 325 - 226 * (step + 1) / 8, 250 - 232 * (step + 1) / 8);
    } else if (k >= 228 && k <= 231) {
      const int step = k - 228;
      AddFrame(b, popups[step], kPopupCentreX - kPopupW * (step + 1) / 8, kPopupCentreY - kPopupH * (step + 1) / 8);
    } else if (k == 155) {
      AddFrame(b, unitPanel, 0, 0);
    } else if (k == 156) {
      AddFrame(b, menuTop, 0, 0);
    } else if (k == 157) {
      AddFrame(b, menuMid, -5, 0);
    } else if (k == 158) {
      AddFrame(b, menuBottom, 0, 0);
    } else if (base >= 0 || k == 315 || k == 288 || k == 296) {
      const int step = base >= 0 ? k - base : 3;
      const int w = 160 + 128 * step, h = 128 + 80 * step;
      AddFrame(b, windowSprites[step], (640 - w) / 2, (480 - h) / 2);
    } else {
      AddFrame(b, markers[k % markers.size()], 0, 0);
    }
  }
  return b;
}

fx::Sf2Bank PortraitBank(int size, int count, bool emptyLast) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int k = 0; k < count; ++k) {
    if (emptyLast && k == count - 1) {
      Canvas c(size, size);
      c.Frame(0, 0, size, size, Rgb(20, 18, 12), 2);
      AddFrame(b, AddCanvas(b, c), 0, 0);
    } else {
      AddFrame(b, AddCanvas(b, Face(size, fx::SampleFaceOf(k))), 0, 0);
    }
  }
  return b;
}

fx::Sf2Bank ShadowBank(int kind) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int rx = 12 + 6 * kind, ry = 5 + 2 * kind;
  // Two frames breathing slightly; drawn half translucent.
  for (int k = 0; k < 2; ++k) {
    Canvas c(64, 32);
    c.Disc(32, 16, rx - k, ry, Rgb(1, 1, 2));
    AddFrame(b, AddCanvas(b, c), -8, 16, 6, -1, 1, 8);
  }
  return b;
}

fx::Sf2Bank StatusBank(int kind) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const uint16_t colours[5] = {Rgb(31, 8, 8), Rgb(8, 28, 8), Rgb(12, 12, 31), Rgb(28, 28, 6), Rgb(24, 8, 28)};
  // Eight frames of a pulsing orb.
  for (int k = 0; k < 8; ++k) {
    Canvas c(32, 32);
    const int r = 5 + (k < 4 ? k : 7 - k);
    c.Disc(16, 16, r + 1, r + 1, Rgb(2, 2, 2));
    c.Disc(16, 16, r, r, colours[kind]);
    c.Put(14, 13, Rgb(31, 31, 31));
    AddFrame(b, AddCanvas(b, c), 0, 0, 2);
  }
  return b;
}

// The first battle interface bank holds the digit sets of the number
// drawer at frames 76 (small), 86 (small, red: low values), 96 (medium),
// 132 (large) and 152 (large, red).
// Panel pictures, drawn from a panel's draw point: side 0 at (40, 364),
// side 1 at (420, 364), each 200 x 102, around the level (y 378), HP (426)
// and MP (447) numbers, each with its label in small type: before the
// numbers on side 0 (level from x 151, HP 140, MP 126), after them on the
// mirrored side 1 (level to 505, HP to 498, MP to 511).
constexpr int kPanelW = 200, kPanelH = 102, kPanelY = 364;
constexpr int kPanelX[2] = {40, 420};
constexpr int kBarW = 150, kBarH = 5, kBarFrames = 191;

// The bars of both sides: frames 0-190 (HP) and 191-381 (MP) for side 0,
// 330-520 and 521-711 for side 1; frame k of a column is filled
// (190 - k) / 190 of its width.
fx::Sf2Bank PanelBars() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  std::array<std::array<int, kBarW + 1>, 2> fills{};
  for (int kind = 0; kind < 2; ++kind) {
    for (int w = 0; w <= kBarW; ++w) {
      Canvas c(kBarW, kBarH);
      c.Fill(0, 0, kBarW, kBarH, Rgb(2, 2, 4));
      c.Fill(0, 0, w, kBarH, kind == 0 ? Rgb(30, 6, 6) : Rgb(6, 12, 31));
      c.Fill(0, 0, w, 1, kind == 0 ? Rgb(31, 20, 20) : Rgb(20, 24, 31));
      fills[static_cast<size_t>(kind)][static_cast<size_t>(w)] = AddCanvas(b, c);
    }
  }
  struct Column {
    int first, kind, x, y;
  };
  const Column columns[] = {{0, 0, 65, 404}, {191, 1, 65, 414}, {330, 0, 445, 404}, {521, 1, 445, 414}};
  std::vector<std::pair<int, std::array<int, 3>>> frames(712, {-1, {0, 0, 0}});
  for (const Column& col : columns) {
    for (int k = 0; k < kBarFrames; ++k) {
      const int w = kBarW * (kBarFrames - 1 - k) / (kBarFrames - 1);
      frames[static_cast<size_t>(col.first + k)] = {fills[static_cast<size_t>(col.kind)][static_cast<size_t>(w)],
                                                   {col.x, col.y, 0}};
    }
  }
  for (auto& [sprite, at] : frames) AddFrame(b, sprite < 0 ? fills[0][0] : sprite, at[0], at[1]);
  return b;
}

fx::Sf2Bank WbarBank(int n, const sample::SampleSet& s) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  std::array<int, 2> panelSprite{-1, -1};
  std::vector<int> markers;
  for (int k = 0; k < 16; ++k) {
    Canvas c(16, 16);
    c.Fill(3, 3, 10, 10, Rgb((k * 9 + n * 5) % 26 + 4, (k * 5 + n * 3) % 26 + 4, (k * 3 + n * 7) % 26 + 4));
    c.Frame(3, 3, 10, 10, Rgb(30, 30, 30));
    markers.push_back(AddCanvas(b, c));
  }
  std::array<int, 200> frameSprite{};
  for (int k = 0; k < 200; ++k) frameSprite[k] = markers[k % markers.size()];
  if (n == 3) {
    // The member rows' small portraits (shops, party screens, save list):
    // frame by the cast's base record (27 serves records 2, 6 and 7, the
    // knight's; 25 is left for the shops' storage), each the same picture
    // as the roster's small portrait of that record.
    const int records[] = {4, 1, 0, 9, 8, -1, 3, 2, 5};  // frames 20-28
    for (int f = 20; f <= 28; ++f)
      if (records[f - 20] >= 0)
        frameSprite[static_cast<size_t>(f)] = AddCanvas(b, Face(32, fx::SampleFaceOf(records[f - 20])));
  }
  // The combat scenes' status panels: frames 0 and 1 of the first and third
  // bank are the overlay and the frame of the two panel sides, the second
  // bank holds the bars.
  if (n == 2) return PanelBars();
  if (n == 1 || n == 3) {
    for (int side = 0; side < 2; ++side) {
      Canvas c(kPanelW, kPanelH);
      if (n == 3) {
        c.Fill(0, 0, kPanelW, kPanelH, Rgb(3, 4, 10));
        c.Frame(0, 0, kPanelW, kPanelH, side == 0 ? Rgb(28, 12, 10) : Rgb(10, 18, 28), 2);
        const char* const labels[3] = {"等級", "生命", "法力"};
        const int labelX[2][3] = {{115, 104, 90}, {511, 504, 517}}, labelY[3] = {374, 422, 443};
        for (int i = 0; i < 3; ++i) {
          const sample::Canvas t = sample::SmallLabel(s, labels[i]);
          for (int y = 0; y < t.h; ++y)
            for (int x = 0; x < t.w; ++x)
              if (const uint16_t px = t.px[static_cast<size_t>(y) * t.w + x]; px != 0)
                c.Put(labelX[side][i] - kPanelX[side] + x, labelY[i] - kPanelY + y, px);
        }
      } else {
        c.Fill(4, 2, kPanelW - 8, 1, Rgb(31, 31, 28));
        c.Fill(4, kPanelH - 3, kPanelW - 8, 1, Rgb(18, 18, 22));
      }
      panelSprite[side] = AddCanvas(b, c);
    }
  }
  if (n == 1) {
    // The panels' digit sets: level, normal, low, and the pop-ups of a HP
    // loss, an MP gain, a HP gain and an MP loss.
    const struct {
      int first;
      uint16_t colour;
    } panelSets[] = {{2, Rgb(31, 31, 20)}, {12, Rgb(30, 30, 30)}, {22, Rgb(31, 8, 8)}, {33, Rgb(31, 12, 6)},
                     {44, Rgb(12, 20, 31)}, {55, Rgb(10, 31, 12)}, {66, Rgb(20, 12, 31)}};
    for (const auto& set : panelSets)
      for (int d = 0; d < 10; ++d) frameSprite[set.first + d] = AddCanvas(b, Digit(d, 1, set.colour));
    const struct {
      int first, scale;
      uint16_t colour;
    } sets[] = {{76, 1, Rgb(30, 30, 30)},
                {86, 1, Rgb(31, 6, 6)},
                {96, 1, Rgb(31, 28, 12)},
                {121, 1, Rgb(8, 31, 10)},
                {132, 1, Rgb(24, 31, 24)},
                {142, 1, Rgb(12, 31, 31)},
                {152, 1, Rgb(31, 8, 8)}};
    for (const auto& set : sets)
      for (int d = 0; d < 10; ++d) frameSprite[set.first + d] = AddCanvas(b, Digit(d, set.scale, set.colour));
    Canvas slash(8, 10);
    for (int i = 0; i < 8; ++i) slash.Fill(6 - i * 6 / 8, i + 1, 2, 1, Rgb(30, 30, 30));
    frameSprite[131] = AddCanvas(b, slash);
  }
  if (n == 3) {
    // Animated selection markers: 29-40 before a row, 41-52 after it; 53-64
    // the pause mark. The marker after a row keeps 16 pixels clear before
    // its tip, so that a name of five characters running up to it (the class
    // change's, 110 pixels before its marker) stays apart from it.
    for (int k = 0; k < 12; ++k) {
      const int shift = k < 6 ? k : 12 - k;
      Canvas before(24, 16), after(32, 16), pause(16, 16);
      for (int i = 0; i < 6; ++i) {
        before.Fill(4 + shift + i, 8 - (5 - i), 1, 2 * (5 - i) + 1, Rgb(31, 28, 8));
        after.Fill(27 - shift - i, 8 - (5 - i), 1, 2 * (5 - i) + 1, Rgb(31, 28, 8));
      }
      pause.Disc(8, 8, 2 + shift / 2, 2 + shift / 2, Rgb(28, 28, 31));
      frameSprite[29 + k] = AddCanvas(b, before);
      frameSprite[41 + k] = AddCanvas(b, after);
      frameSprite[53 + k] = AddCanvas(b, pause);
      // 65-76: the item transfer's "more above" arrow, bobbing.
      Canvas up(16, 16);
      for (int i = 0; i < 6; ++i) up.Fill(8 - i, 3 + shift / 2 + i, 2 * i + 1, 1, Rgb(28, 28, 31));
      frameSprite[65 + k] = AddCanvas(b, up);
    }
  }
  for (int k = 0; k < 200; ++k)
    if (const int mark = sample::ListWindowMarkSprite(b, n, k); mark >= 0) frameSprite[static_cast<size_t>(k)] = mark;
  for (int k = 0; k < 200; ++k) {
    if (k < 2 && panelSprite[k] >= 0) {
      AddFrame(b, panelSprite[k], kPanelX[k], kPanelY);
    } else if (sample::IsShopMark(n, k)) {
      sample::AddShopMark(b, n, k);
    } else if (n == 3 && k >= 91 && k <= 109) {
      // The third bank's frames 91-109 are the new-game screen's pictures.
      sample::AddNewGameFrame(b, k, s);
    } else {
      AddFrame(b, frameSprite[k], 0, 0);
    }
  }
  return b;
}

const sample::Register reg("11_banks", [](sample::SampleSet& s) {
  Add(s, "IntFace.sf2", IntFaceBank());
  const fx::Bytes* font = nullptr;
  for (const auto& m : s.archives["Data"])
    if (m.name == "WORD.FNT") font = &m.data;
  Add(s, "ComAni.sf2", ComAniBank(font, s));
  Add(s, "SHead.sf2", PortraitBank(96, 64, false));
  char name[32];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof name, "Shadow%02d.sf2", i);
    Add(s, name, ShadowBank(i));
  }
  for (int i = 0; i < 5; ++i) {
    std::snprintf(name, sizeof name, "Sts%02d.sf2", i);
    Add(s, name, StatusBank(i));
  }
  for (int i = 1; i <= 3; ++i) {
    std::snprintf(name, sizeof name, "wbar%d.sf2", i);
    Add(s, name, WbarBank(i, s));
  }
  Add(s, "Icom.sf2", PortraitBank(32, 200, true));
  Add(s, "Mouse.sf2", MouseBank());
});

}  // namespace
