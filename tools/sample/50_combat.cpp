// The sample game's combat scenes: description files ("ComTxt") for every
// attack, counterattack and shown skill of the cast, the figure, spark and
// spell banks they name ("ComAni", drawn here), and one 640 x 480 background
// per terrain number ("ComBack").
//
// Every scene has the actor's figure on the right ("P!!!", one bank), the
// targets' figures on the left ("T???", one bank per target), a spark and a
// spell effect. The actor's frames carry the scene's flow: frame 0 starts the
// counters, the strike frame settles a hit (or walks to the next target) and
// jumps back to the swing while hits are left, and the last frame ends the
// scene, which applies the last hit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/cai_writer.h"
#include "fixtures/sf2_builder.h"
#include "../sample_set.h"

namespace {

using Pixels = std::vector<uint16_t>;
constexpr int kTile = 32;

uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}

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
  void Disc(int cx, int cy, int r, uint16_t c) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Put(x, y, c);
  }
  void Line(int x0, int y0, int x1, int y1, int t, uint16_t c) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
      const int x = x0 + (x1 - x0) * i / std::max(n, 1), y = y0 + (y1 - y0) * i / std::max(n, 1);
      Fill(x - t / 2, y - t / 2, t, t, c);
    }
  }
};

int AddCanvas(fx::Sf2Bank& bank, const Canvas& c) { return bank.AddPicture(c.w, c.h, c.px); }

// The canvas seen from the other side (targets face the actor).
Canvas Mirrored(const Canvas& c) {
  Canvas m(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) m.Put(c.w - 1 - x, y, c.px[static_cast<size_t>(y) * c.w + x]);
  return m;
}

// Person picture numbers of the cast and their colours.
struct Look {
  uint16_t body, trim;
  bool monster;
};
const std::array<Look, 11> kLooks = {{
    {Rgb(6, 10, 26), Rgb(28, 26, 8), false},   // 0 swordsman
    {Rgb(22, 6, 22), Rgb(30, 30, 30), false},  // 1 mage
    {Rgb(14, 14, 16), Rgb(24, 24, 26), false}, // 2 knight
    {Rgb(6, 20, 8), Rgb(24, 18, 8), false},    // 3 archer
    {Rgb(10, 20, 4), Rgb(20, 12, 4), true},    // 4 goblin
    {Rgb(26, 26, 22), Rgb(10, 10, 10), true},  // 5 skeleton
    {Rgb(6, 4, 10), Rgb(24, 2, 2), false},     // 6 dark knight
    {Rgb(28, 28, 30), Rgb(30, 24, 4), false},  // 7 paladin
    {Rgb(30, 14, 2), Rgb(30, 30, 30), false},  // 8 sage
    {Rgb(18, 6, 20), Rgb(12, 24, 6), true},    // 9 goblin shaman
    {Rgb(16, 22, 2), Rgb(28, 6, 4), true},     // 10 goblin leader
}};

// A figure of 96 x 128 leaning by lean pixels (positive: forward to the left),
// with its weapon at the angle (degrees from straight up, toward the left).
Canvas Figure(const Look& look, int lean, int weaponAngle, bool fallen) {
  Canvas c(96, 128);
  const uint16_t skin = look.monster ? look.body : Rgb(30, 24, 18);
  const uint16_t dark = Rgb(2, 2, 3);
  if (fallen) {
    c.Fill(8, 104, 80, 18, look.body);
    c.Disc(14, 108, 10, skin);
    c.Fill(30, 100, 40, 6, look.trim);
    return c;
  }
  const int cx = 48 - lean / 2;
  c.Fill(cx - 12, 84, 9, 40, dark);   // legs
  c.Fill(cx + 3, 84, 9, 40, dark);
  c.Fill(cx - 16 - lean / 2, 40, 32, 48, look.body);  // body
  c.Fill(cx - 16 - lean / 2, 60, 32, 5, look.trim);   // belt
  c.Disc(cx - lean, 26, 13, skin);                     // head
  if (look.monster) {
    c.Put(cx - lean - 5, 23, Rgb(31, 31, 0));
    c.Put(cx - lean - 4, 23, Rgb(31, 31, 0));
  }
  const double a = weaponAngle * M_PI / 180.0;
  const int hx = cx - 18 - lean / 2, hy = 58;
  c.Line(hx, hy, hx - static_cast<int>(std::sin(a) * 44), hy - static_cast<int>(std::cos(a) * 44), 4, look.trim);
  return c;
}

fx::Sf2Frame OnePart(int sprite, int x, int y, int delay, std::array<int32_t, 12> codes = {}) {
  fx::Sf2Frame f;
  f.delay = delay;
  f.codes = codes;
  f.parts.push_back(fx::Sf2Part{sprite, x, y, 0, 0, 0, 0});
  return f;
}

// The actor's figure: 0 ready (starts the counters), 1 swing, 2 strike
// (macro 2), 3 recover (macro 4), 4 the end.
fx::Bytes ActorBank(const Look& look, int32_t strikeMacro) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = kTile;
  const int ready = AddCanvas(b, Figure(look, 0, 20, false));
  const int swing = AddCanvas(b, Figure(look, -6, -40, false));
  const int strike = AddCanvas(b, Figure(look, 14, 120, false));
  b.AddFrame(OnePart(ready, 0, 0, 8, {-1}));
  b.AddFrame(OnePart(swing, 0, 0, 5, {-3}));
  b.AddFrame(OnePart(strike, -40, 0, 8, {-strikeMacro}));
  b.AddFrame(OnePart(ready, -20, 0, 4, {-4}));
  b.AddFrame(OnePart(ready, 0, 0, 12, {1}));
  b.groups[0] = 5;
  return fx::BuildSf2(b);
}

// A target's figure: 0 standing (for as long as a scene lasts), 1 hurt,
// 2 fallen; group 0 spans the three, so "play 1" shows the fallen one.
fx::Bytes TargetBank(const Look& look) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = kTile;
  const int stand = AddCanvas(b, Mirrored(Figure(look, 0, -20, false)));
  const int hurt = AddCanvas(b, Mirrored(Figure(look, -10, -60, false)));
  const int down = AddCanvas(b, Mirrored(Figure(look, 0, 0, true)));
  b.AddFrame(OnePart(stand, 0, 0, 60000));
  b.AddFrame(OnePart(hurt, 0, 0, 6));
  b.AddFrame(OnePart(down, 0, 0, 6));
  b.groups[0] = 3;
  return fx::BuildSf2(b);
}

// A burst of rays growing over four frames (it disappears after the last).
fx::Bytes BurstBank(uint16_t inner, uint16_t outer, int size) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = kTile;
  for (int k = 0; k < 4; ++k) {
    Canvas c(size, size);
    const int r = size / 2 - 2, cx = size / 2;
    const int len = r * (k + 1) / 4;
    for (int ray = 0; ray < 8; ++ray) {
      const double a = ray * M_PI / 4 + k * 0.2;
      c.Line(cx, cx, cx + static_cast<int>(std::cos(a) * len), cx + static_cast<int>(std::sin(a) * len), 3, outer);
    }
    c.Disc(cx, cx, std::max(2, len / 3), inner);
    b.AddFrame(OnePart(AddCanvas(b, c), 0, 0, 2));
  }
  return fx::BuildSf2(b);
}

// A background: sky fading toward the horizon over ground of the terrain's colour.
fx::Bytes Background(int terrain) {
  static const std::array<std::array<int, 3>, 16> ground = {{
      {20, 18, 10}, {8, 20, 6},   {4, 12, 4},   {16, 14, 8},  {4, 10, 24}, {12, 12, 12}, {18, 16, 14}, {18, 12, 6},
      {20, 16, 10}, {20, 18, 10}, {20, 18, 10}, {20, 18, 10}, {20, 18, 10}, {20, 18, 10}, {20, 18, 10}, {20, 18, 10},
  }};
  Canvas c(640, 480);
  const auto& g = ground[static_cast<size_t>(terrain)];
  for (int y = 0; y < 480; ++y) {
    uint16_t col;
    if (y < 300) {
      col = Rgb(8 + y / 30, 14 + y / 40, 28);
    } else {
      const int shade = (y - 300) / 30;
      col = Rgb(g[0] - shade, g[1] - shade, g[2] - shade / 2);
    }
    c.Fill(0, y, 640, 1, col);
  }
  fx::Sf2Bank b;
  b.tileW = b.tileH = kTile;
  b.AddFrame(OnePart(AddCanvas(b, c), 0, 0, 1));
  return fx::BuildSf2(b);
}

using Macro = fx::CaiMacro;

// Macro 1: the start of every scene (P7 hits done on this target, P9 the
// target's number from 1).
Macro StartMacro() { return {{"參常運算", {7, 5, 0}}, {"參常運算", {9, 5, 1}}, {"移動鏡頭", {0, 0, 6}}}; }

// Macro 2 of attacks: show the hit (spark and sound when it landed, the
// target thrown back 12 pixels, the fall
// when it kills, the fallen target put behind the others), then settle it and swing again while hits are left, or walk
// to the next target while targets are left; the last hit of the last target
// is left to the end frame.
Macro StrikeMacro() {
  return {
      {"參常運算", {7, 0, 1}},
      {"比較參一", {0, 1}}, {"播放目標", {2, 0}}, {"播放音效", {0}}, {"生命修正", {0, -1000}}, {"震動目標", {4, 0, 1, 3, 0, 6}},
      {"相移目標", {-12, 0, 1, 4}},
      {"ELSE", {}}, {"播放音效", {1}},
      {"CLEAR", {}}, {"比較參一", {0, 1}}, {"比較參三", {0, 1}}, {"播放目標", {1, 1}}, {"改變優先權", {1, 3}},
      {"CLEAR", {}}, {"參數運算", {8, 5, 5}}, {"參數運算", {8, 1, 7}},
      {"參數運算", {2, 5, 4}}, {"參數運算", {2, 1, 9}},
      {"比較參八", {2, 0}}, {"傷害結算", {}}, {"轉移張數", {2}}, {"命令結束", {}},
      {"CLEAR", {}}, {"比較參二", {0, 0}}, {"命令結束", {}},
      {"CLEAR", {}}, {"參常運算", {9, 0, 1}}, {"參常運算", {7, 5, 0}}, {"下一目標", {}}, {"轉移張數", {2}},
  };
}

// Macro 2 of shown skills: the spell over the targets with its sound and
// the element's effects (fire: waves, light, a rotating spell with
// afterimages, a flash and a zoom, the saved screen through the spark; ice:
// colour cycles, mosaics, a resized spark, flips, a split and a bent actor,
// a fade); the hits are the quick map animation's to apply.
Macro SpellMacro(bool fire) {
  Macro m = {{"播放目標", {3, 0}}, {"播放音效", {2}}, {"比較參一", {0, 1}}, {"生命修正", {0, -1000}},
             {"法力修正", {0, -1000}}, {"CLEAR", {}}, {"播放目標", {2, 0}}};
  const Macro fireEffects = {
      {"波浪抖動", {1, 24, 4, 16}},       {"單色色光", {3, 1000, 2420, 12, -1}}, {"單色色光層", {8, 1000, 1608, 8, 0x7C00}},
      {"單色閃動層", {8, 1, 2, 6, 0x7FFF}}, {"旋轉目標", {3, 0, 360, 1000, 1500, 32, 32, 12}},
      {"產生殘影", {3, 6, 2, 10}},         {"縮放畫面", {8, 100110, 100110, 10, 10}},
      {"儲存背景", {2, 10}},               {"視窗模式", {2, 10}},
  };
  const Macro iceEffects = {
      {"單色循環", {1, -2, 6, 12}},       {"馬賽克", {1, 1004, 1004, 4, 8}}, {"單色循環層", {8, -2, 4, 8}},
      {"馬賽克層", {8, 6002, 6002, 4, 6}}, {"改變大小", {2, 1500, 1500, 0, 0, 6}}, {"水平翻轉", {0, 2, 2, 8}},
      {"垂直翻轉", {0, 1, 3, 4}},         {"斜向翻轉", {0, 1, 5, 6}},          {"分割目標", {1, 60, 8, -8, 6}},
      {"線段變形", {0, 100, 0, 200, 10, 6}}, {"單色透明層", {8, 12, 16, 6, 0}},
  };
  for (const auto& c : fire ? fireEffects : iceEffects) m.push_back(c);
  return m;
}

// Macro 3 of every scene, at the actor's swing: afterimages of the actor, a
// camera shake on a critical hit (and, one time in two, a blink of the actor:
// P2 drawn at random, the strike sets it anew), a blink of a target that is
// hit, a fade of one that falls, and a lean of the camera toward several
// targets.
Macro SwingMacro() {
  return {
      {"產生殘影", {0, 4, 1, 4}},
      {"比較參六", {0, 1}}, {"震動鏡頭", {6, 4, 3, 0, 8}}, {"產生亂數", {2, 0, 1}},
      {"比較參二", {0, 1}}, {"單色閃動", {0, 1, 1, 4, -1}}, {"CLEAR", {}},
      {"比較參一", {0, 1}}, {"單色閃動", {1, 1, 1, 8, -1}}, {"CLEAR", {}},
      {"比較參三", {0, 1}}, {"單色透明", {1, 16, 6, 10, -2}}, {"CLEAR", {}},
      // The first swing of a single blow at the first of several targets:
      // the camera leans toward them.
      {"比較參四", {2, 1}}, {"比較參九", {0, 1}}, {"比較參五", {0, 1}}, {"比較參七", {0, 0}},
      {"相移鏡頭", {-6, 0, 3}}, {"CLEAR", {}},
  };
}

// Macro 4 of every scene, at the actor's recovery after the last hit: the
// target back in its place, the spark closed, a target still standing shown
// without effects again, a chime when a status effect took hold, and the
// camera back at its start.
Macro RecoverMacro() {
  return {
      {"移動目標", {0, 0, 1, 6}}, {"關閉目標", {2}},
      {"比較參三", {0, 0}}, {"正常效果", {1}}, {"CLEAR", {}},
      {"比較參零", {0, 1}}, {"播放音效", {2}}, {"CLEAR", {}},
      {"移動鏡頭", {0, 0, 6}},
  };
}

fx::CaiSpec Scene(bool spell, bool fire = false) {
  fx::CaiSpec s;
  s.firstWord = "QIR";
  s.cameraWord = "鏡頭";
  s.cameraX = -24;
  s.cameraY = 0;
  s.files = {{"P!!!", false}, {"T???", true}, {"Spark", false}, {"Spell", false}};
  s.sounds = {"Hit", "Slash", "Magic"};
  s.backs = {"我方", "敵方"};
  s.gridW = 3;
  s.gridH = 1;
  s.pieces = {{0, 0, 0}, {-1, 0, 1}, {1, 0, 0}};
  s.layers = {
      fx::CaiLayer{"開始", 0, 500, "停留", 0, 0, 420, 230},  // 0 the actor
      fx::CaiLayer{"開始", 1, 400, "停留", 0, 0, 110, 230},  // 1 the target
      fx::CaiLayer{"移入", 2, 600, "消失", 0, 0, 110, 250},  // 2 the spark
      fx::CaiLayer{"移入", 3, 650, "消失", 0, 0, 80, 220},   // 3 the spell
  };
  // The panels' pictures end 102 pixels below their tops: their bottom
  // borders stay in the view.
  s.opponent = fx::CaiPanel{true, 900, 0, 0, 20, 372};
  s.own = fx::CaiPanel{true, 900, 0, 0, 300, 372};
  s.macros = {StartMacro(), spell ? SpellMacro(fire) : StrikeMacro(), SwingMacro(), RecoverMacro()};
  return s;
}

// The cast's learned skills whose presentation is a scene (not 1, 2 or 7):
// (picture, skill, settles its hits).
struct SkillScene {
  int picture, skill;
  bool attack;
};
const std::vector<SkillScene> kSkillScenes = {
    {0, 2, true},  {1, 0, false}, {1, 3, false}, {6, 2, true},
    {7, 2, true},  {8, 0, false}, {8, 3, false}, {0, 8, false}, {7, 8, false}, {9, 0, false},
};

const sample::Register reg("50_combat", [](sample::SampleSet& s) {
  char name[32];
  for (int p = 0; p < static_cast<int>(kLooks.size()); ++p) {
    const Look& look = kLooks[static_cast<size_t>(p)];
    std::snprintf(name, sizeof name, "P%03d.sf2", p);
    s.Add("ComAni", name, ActorBank(look, 2));
    std::snprintf(name, sizeof name, "T%03d.sf2", p);
    s.Add("ComAni", name, TargetBank(look));
    std::snprintf(name, sizeof name, "Att%03d.CAI", p);
    s.Add("ComTxt", name, fx::BuildCai(Scene(false)));
    // One member serves the attack's "fgb" and the skill's "Fgb" counterattack.
    std::snprintf(name, sizeof name, "Fgb%03d.CAI", p);
    s.Add("ComTxt", name, fx::BuildCai(Scene(false)));
  }
  for (const SkillScene& k : kSkillScenes) {
    std::snprintf(name, sizeof name, "S%03d%03d.CAI", k.picture, k.skill);
    s.Add("ComTxt", name, fx::BuildCai(Scene(!k.attack, k.skill == 0)));
  }
  s.Add("ComAni", "Spark.sf2", BurstBank(Rgb(31, 31, 24), Rgb(31, 22, 4), 96));
  s.Add("ComAni", "Spell.sf2", BurstBank(Rgb(28, 30, 31), Rgb(10, 16, 31), 192));
  for (int t = 0; t < 16; ++t) {
    std::snprintf(name, sizeof name, "Back%03d.sf2", t);
    s.Add("ComBack", name, Background(t));
  }
});

}  // namespace
