// The sample game's title screen, new-game pictures and first towns: the
// animated title "Title.sf2" with its four menu rows written in the sample
// font, frames 91-109 of the third battle interface bank for the new-game
// screen, and towns 7 (the first protagonist) and 20 (the second) with their
// backgrounds, scripts and town 20's texts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "canvas_text.h"
#include "fixtures/font_builder.h"
#include "fixtures/message_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/town_assembler.h"
#include "../sample_set.h"
#include "town_frames.h"

namespace {

using fx::Bytes;

using sample::Canvas;
using sample::Rgb;

// Text in the sample font (24 x 24 glyphs), scaled by an integer factor.
using Writer = sample::TextWriter;

int AddPictureSprite(fx::Sf2Bank& b, const Canvas& c) { return b.AddPicture(c.w, c.h, c.px); }

// ---- Title

constexpr int kMenuLeft = 245, kMenuTop = 320, kRowHeight = 30;
const char* const kMenuRows[4] = {"新的遊戲", "讀取進度", "繼續戰鬥", "結束遊戲"};

Canvas TitleBackground(const Writer& w) {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y) c.Fill(0, y, 640, 1, Rgb(1 + y / 40, 2 + y / 30, 8 + y / 24));
  // Hills and a castle against the sky.
  for (int x = 0; x < 640; ++x) {
    const int hill = 360 + static_cast<int>(30 * std::sin(x / 70.0) + 14 * std::sin(x / 23.0));
    c.Fill(x, hill, 1, 480 - hill, Rgb(2, 6, 4));
  }
  c.Fill(440, 250, 90, 110, Rgb(3, 3, 6));
  for (int k = 0; k < 5; ++k) c.Fill(440 + k * 20, 238, 10, 12, Rgb(3, 3, 6));
  c.Fill(470, 200, 30, 50, Rgb(3, 3, 6));
  c.Fill(480, 290, 10, 16, Rgb(28, 24, 10));
  c.Disc(110, 90, 30, Rgb(29, 28, 22));
  c.Disc(122, 84, 26, Rgb(2, 3, 10));  // a crescent
  // The name of the sample game.
  w.Write(c, 170, 120, "Qir", Rgb(30, 26, 12), 4, Rgb(8, 4, 2));
  w.Write(c, 190, 230, "範例遊戲", Rgb(24, 24, 28), 1, Rgb(2, 2, 4));
  // The menu's plate.
  for (int r = 0; r < 4; ++r) c.Fill(kMenuLeft, kMenuTop + r * kRowHeight + 2, 146, kRowHeight - 4, Rgb(3, 4, 9));
  return c;
}

// The four rows with row `cursor` selected at highlight step `step` (0-2):
// the menus' one highlight, the selected row white between the pointers
// (which close in over the steps), the others gold.
Canvas MenuRows(const Writer& w, int cursor, int step) {
  Canvas c(160, 128);
  for (int r = 0; r < 4; ++r) {
    const bool lit = r == cursor;
    w.Write(c, 25, r * kRowHeight + 3, kMenuRows[r], lit ? sample::SelectedInk() : sample::PlainInk(), 1,
            Rgb(1, 1, 1));
    if (lit) {
      sample::RowPointer(c, 6 + 4 * step, r * kRowHeight + 9, false);
      sample::RowPointer(c, 134 - 4 * step, r * kRowHeight + 9, true);
    }
  }
  return c;
}

Bytes Title(const Writer& w) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  const int back = AddPictureSprite(b, TitleBackground(w));
  Canvas star(16, 16);
  star.Fill(7, 2, 2, 12, Rgb(31, 31, 24));
  star.Fill(2, 7, 12, 2, Rgb(31, 31, 24));
  star.Fill(6, 6, 4, 4, Rgb(31, 31, 31));
  const int sparkle = AddPictureSprite(b, star);
  // Frames 0-19: a shooting star crossing the sky.
  for (int f = 0; f < 20; ++f) {
    fx::Sf2Frame frame;
    frame.delay = 3;
    frame.parts.push_back({.sprite = back});
    frame.parts.push_back({.sprite = sparkle, .x = 40 + 28 * f, .y = 40 + 6 * f});
    b.AddFrame(frame);
  }
  // Frames 20-31: row r at highlight step s is frame 20 + 3 r + s.
  for (int r = 0; r < 4; ++r)
    for (int s = 0; s < 3; ++s) b.AddSpriteFrame(AddPictureSprite(b, MenuRows(w, r, s)), kMenuLeft, kMenuTop, 1);
  return fx::BuildSf2(b);
}

// ---- New game: frames 91-109 of the third battle interface bank, drawn at
// the view's corner. The screen draws the chosen protagonist's standing map
// figure (group 4 of his unit bank, whose frames the map uses too) sliding up
// over five steps, at view x 509 (the first) or 68 (the second) and y 277 +
// 30 x (4 - step) (+6 for the second), and his full name in its plate at view
// (238, 18). Around them: 91 the hall with the name plate, the two alcoves and
// the caption box; 92-93 the chosen side's large portrait and the light on
// his alcove; 94-103 the pedestal rising under the figure (five steps each);
// 104-109 the caption of his class, brightening above step 1.
constexpr uint16_t kHallGold = 0x7752;  // Rgb(29, 26, 18)
constexpr int kPlateX = 222, kPlateY = 8, kPlateW = 196, kPlateH = 44;
constexpr int kPortraitX = 190, kPortraitY = 62, kPortraitW = 260, kPortraitH = 300;
constexpr int kCaptionX = 170, kCaptionY = 372, kCaptionW = 300, kCaptionH = 92;
constexpr int kFigureX[2] = {509, 68}, kFigureTop[2] = {277, 283};
constexpr int kAlcoveX[2] = {476, 20}, kAlcoveY = 150, kAlcoveW = 144, kAlcoveH = 320;

void Ellipse(Canvas& c, int cx, int cy, int rx, int ry, uint16_t colour) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) c.Put(x, y, colour);
    }
}

// A protagonist's bust in a w x h canvas: 0 the swordsman in blue with a
// sword over his shoulder, 1 the mage in violet with her staff.
void Bust(Canvas& c, int who) {
  const int w = c.w, h = c.h, cx = w / 2;
  for (int y = 0; y < h; ++y)
    c.Fill(0, y, w, 1, who == 0 ? Rgb(3 + y / 60, 5 + y / 50, 12 + y / 30) : Rgb(10 + y / 50, 4 + y / 80, 12 + y / 40));
  const uint16_t skin = Rgb(28, 22, 16), shade = Rgb(23, 17, 12), dark = Rgb(2, 2, 3);
  const uint16_t cloth = who == 0 ? Rgb(5, 10, 27) : Rgb(22, 5, 22);
  const uint16_t trim = who == 0 ? Rgb(20, 22, 26) : Rgb(29, 24, 10);
  const uint16_t hair = who == 0 ? Rgb(6, 4, 3) : Rgb(11, 17, 9);
  if (who == 0) {
    // The sword behind his right shoulder: blade, guard and grip.
    for (int k = 0; k < 150; ++k) c.Fill(cx + 72 - k / 4, 95 + k, 7, 1, Rgb(24, 25, 28));
    c.Fill(cx + 58, 88, 34, 7, Rgb(26, 22, 8));
    c.Fill(cx + 71, 58, 9, 30, Rgb(10, 6, 3));
    Ellipse(c, cx + 75, 56, 7, 6, Rgb(26, 22, 8));
  } else {
    // The staff at her side with its orb.
    c.Fill(cx + 88, 30, 8, h - 30, Rgb(14, 9, 4));
    Ellipse(c, cx + 92, 36, 16, 16, Rgb(10, 22, 31));
    Ellipse(c, cx + 88, 31, 5, 5, Rgb(26, 30, 31));
  }
  // Long hair falls behind her shoulders.
  if (who == 1) c.Fill(cx - 62, 90, 124, 120, hair);
  // Shoulders and chest.
  Ellipse(c, cx, h + 20, 118, 110, cloth);
  c.Fill(cx - 12, 196, 24, 40, skin);
  Ellipse(c, cx, 232, 40, 22, cloth);
  if (who == 0) {
    Ellipse(c, cx - 84, 236, 34, 22, trim);  // pauldrons
    Ellipse(c, cx + 84, 236, 34, 22, trim);
    c.Fill(cx - 30, 250, 60, 6, trim);
  } else {
    for (int k = 0; k < 50; ++k) {  // the collar of her robe
      c.Fill(cx - 40 + k * 4 / 5, 214 + k, 4, 1, trim);
      c.Fill(cx + 36 - k * 4 / 5, 214 + k, 4, 1, trim);
    }
  }
  // Head: face, hair, eyes, brows, mouth.
  Ellipse(c, cx, 140, 50, 62, skin);
  Ellipse(c, cx - 50, 142, 8, 12, shade);
  Ellipse(c, cx + 50, 142, 8, 12, shade);
  Ellipse(c, cx, 92, 56, 30, hair);
  c.Fill(cx - 56, 92, 14, who == 0 ? 36 : 100, hair);
  c.Fill(cx + 42, 92, 14, who == 0 ? 36 : 100, hair);
  for (int k = 0; k < 5; ++k) Ellipse(c, cx - 36 + 18 * k, 104, 10, 10, hair);  // fringe
  for (int side : {-1, 1}) {
    Ellipse(c, cx + side * 20, 140, 7, 6, Rgb(30, 30, 30));
    Ellipse(c, cx + side * 20, 141, 4, 5, who == 0 ? Rgb(4, 8, 20) : Rgb(14, 4, 18));
    c.Fill(cx + side * 20 - 10, 124 - (who == 0 ? 2 : 0), 20, 3, dark);
  }
  c.Fill(cx - 3, 150, 6, 14, shade);
  for (int i = -12; i <= 12; ++i) c.Fill(cx + i, 176 + (144 - i * i) / 48, 1, 2, Rgb(20, 6, 6));  // a smile
}

void NewGameFrame(fx::Sf2Bank& b, int frame, const Writer& w) {
  if (frame == 91) {
    Canvas screen(640, 480);
    for (int y = 0; y < 480; ++y) screen.Fill(0, y, 640, 1, Rgb(3 + y / 60, 2 + y / 80, 7 + y / 40));
    // The floor of the hall.
    for (int y = 440; y < 480; ++y) screen.Fill(0, y, 640, 1, Rgb(6 + (y - 440) / 8, 4 + (y - 440) / 10, 5));
    screen.Border(4, 4, 632, 472, kHallGold, 2);
    // Two dark alcoves where the protagonists stand.
    for (int k = 0; k < 2; ++k) {
      const int x = kAlcoveX[k];
      screen.Fill(x, kAlcoveY, kAlcoveW, kAlcoveH - 20, Rgb(2, 2, 5));
      Ellipse(screen, x + kAlcoveW / 2, kAlcoveY, kAlcoveW / 2, 40, Rgb(2, 2, 5));
    }
    // The name plate and its label, the portrait's and the caption's frames.
    screen.Fill(kPlateX, kPlateY, kPlateW, kPlateH, Rgb(2, 3, 9));
    screen.Border(kPlateX, kPlateY, kPlateW, kPlateH, kHallGold, 2);
    screen.Border(kPortraitX - 4, kPortraitY - 4, kPortraitW + 8, kPortraitH + 8, kHallGold, 2);
    screen.Fill(kCaptionX, kCaptionY, kCaptionW, kCaptionH, Rgb(2, 3, 9));
    screen.Border(kCaptionX, kCaptionY, kCaptionW, kCaptionH, kHallGold, 2);
    w.Write(screen, 24, 18, "選擇主角", Rgb(24, 24, 28), 1, Rgb(1, 1, 2));
    w.Write(screen, 460, 18, "←→ 選擇", Rgb(18, 18, 22), 1, Rgb(1, 1, 2));
    b.AddSpriteFrame(AddPictureSprite(b, screen), 0, 0);
  } else if (frame <= 93) {
    // The chosen protagonist's portrait, and a light on his alcove.
    const int who = frame - 92;
    Canvas side(640, 480);
    const int ax = kAlcoveX[who];
    for (int y = kAlcoveY - 40; y < kAlcoveY + kAlcoveH - 20; ++y) {
      const int half = 20 + (y - kAlcoveY + 40) / 6;
      for (int x = ax + kAlcoveW / 2 - half; x < ax + kAlcoveW / 2 + half; ++x)
        if ((x + y) % 2 == 0) side.Put(x, y, who == 0 ? Rgb(8, 12, 22) : Rgb(18, 8, 20));
    }
    Canvas bust(kPortraitW, kPortraitH);
    Bust(bust, who);
    for (int y = 0; y < kPortraitH; ++y)
      for (int x = 0; x < kPortraitW; ++x) side.Put(kPortraitX + x, kPortraitY + y, bust.px[static_cast<size_t>(y) * kPortraitW + x]);
    b.AddSpriteFrame(AddPictureSprite(b, side), 0, 0);
  } else if (frame <= 103) {
    // The pedestal under the figure's feet, brighter as it rises.
    const int who = (frame - 94) / 5, step = (frame - 94) % 5;
    const int feet = kFigureTop[who] + 30 * (4 - step) + 44;
    Canvas stage(112, 28);
    const int glow = 8 + 5 * step;
    Ellipse(stage, 56, 12, 52, 10, who == 0 ? Rgb(2, glow / 2, glow) : Rgb(glow, 2, glow / 2 + 4));
    Ellipse(stage, 56, 10, 40, 6, who == 0 ? Rgb(8, glow / 2 + 8, 31) : Rgb(31, 8, glow / 2 + 10));
    sample::AddPadded(b, stage, kFigureX[who] + 24 - 56, feet - 10);
  } else {
    // 102 + 3 x choice + step for steps 2-4: the class and the way to set out.
    const int who = (frame - 104) / 3, step = (frame - 104) % 3 + 2;
    Canvas caption(kCaptionW - 16, kCaptionH - 16);
    const int v = 12 + 6 * (step - 2);
    w.Write(caption, 6, 6, who == 0 ? "劍士　以劍護衛同伴" : "魔導士　以魔法擊退敵人", Rgb(v + 6, v + 6, v + 8));
    w.Write(caption, 6, 42, "按確定鍵出發", Rgb(v + 4, v + 2, v / 2));
    sample::AddPadded(b, caption, kCaptionX + 8, kCaptionY + 8);
  }
}

// ---- Towns

Canvas TownPicture(uint16_t sky, uint16_t ground, uint16_t wall, int seed) {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y) c.Fill(0, y, 640, 1, y < 260 ? sky : ground);
  for (int k = 0; k < 5; ++k) {
    const int x = 30 + k * 125 + (seed * 37 + k * 17) % 30, h = 90 + (seed * 13 + k * 29) % 60;
    c.Fill(x, 260 - h, 100, h + 20, wall);
    c.Fill(x - 10, 250 - h, 120, 14, Rgb(16, 6, 4));  // roof
    c.Fill(x + 40, 240, 20, 40, Rgb(6, 4, 2));         // door
    c.Fill(x + 15, 280 - h, 16, 16, Rgb(26, 24, 10));  // window
  }
  c.Fill(0, 380, 640, 20, Rgb(14, 12, 8));  // the road
  if (seed == 3) {  // the harbour's lamp stands on a jetty over the water
    c.Fill(290, 360, 52, 20, Rgb(16, 11, 6));
    for (int x = 294; x < 342; x += 8) c.Fill(x, 360, 1, 20, Rgb(10, 7, 4));
  }
  c.Fill(313, 354, 6, 30, Rgb(5, 5, 6));     // the post of the lamp
  c.Fill(309, 382, 14, 4, Rgb(5, 5, 6));
  return c;
}

Bytes Background(uint16_t sky, uint16_t ground, uint16_t wall, int seed) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  const int picture = AddPictureSprite(b, TownPicture(sky, ground, wall, seed));
  Canvas lamp(32, 32);
  lamp.Disc(16, 16, 10, Rgb(31, 26, 8));
  Canvas dim(32, 32);
  dim.Disc(16, 16, 8, Rgb(24, 18, 6));
  const int bright = AddPictureSprite(b, lamp), low = AddPictureSprite(b, dim);
  for (int f = 0; f < 2; ++f) {
    fx::Sf2Frame frame;
    frame.delay = 8;
    frame.parts.push_back({.sprite = picture});
    frame.parts.push_back({.sprite = f == 0 ? bright : low, .x = 300, .y = 330});
    b.AddFrame(frame);
  }
  return fx::BuildSf2(b);
}

// Town 7 (its texts come with the message step): the village of the first
// protagonist. Its opening runs once per game, on the first arrival: the
// village greets him, he takes a herb and a long sword to try on, and 格雷
// joins him (unless he already travels with the party) with his halberd and
// chain mail and brings a herb; the chief asks whether to set out. Every
// member joins with his or her keepsake (items 20-23) in bag slot 0, the slot
// no list shows, so that everything a member carries for use is listed. Later arrivals
// (after a battle) go straight to the square, whose menu saves, loads, sends
// the party to battle map 1, after the first victory leads on to the black
// stone city, resumes the suspended battle and brings the merchant who trades
// a key for the goblin leader's amulet, and opens the shops and the party
// screens.
const char* const kTown07 = R"(
scene 0
 setflag 艾希莉主角 0
 if flag 卡爾序章 1
  enter 1
 else
 music 1
 bg 村莊
 join 0 1 20 0 5
 give 11
 give 1
 if flag 格雷加入 0
  join 2 1 22 18 6
  give 11
  setflag 格雷加入 1
 endif
 money 500
 say 0
 say 1
ask:
 say 2
 answer 1
  say 3
  say 4
  say 5
  say 6
  goto ask
 endanswer
 setflag 序章完成 1
 setflag 卡爾序章 1
 tint 16 4 20000000 12
 enter 1
scene 1
 bg 廣場
 tint 4 16 20000000 12
menu:
 option 12
  choice 出發 無
  choice 打聽消息 無
  choice 存檔 無
  choice 讀檔 無
  choice 去黑石城 第一戰勝利
  choice 繼續戰鬥 第一戰勝利
  choice 商店 無
  choice 賣出 無
  choice 整理道具 無
  choice 裝備 無
  choice 隊伍 無
  choice 找旅行商人 第一戰勝利
 case 1
  if var 17 >= 1
   say 9
  else
   say 7
   say 8
  endif
 endoption
 case 4
  battle 2
 endoption
 case 2
  save
 endoption
 case 3
  load
 endoption
 case 5
  resume
 endoption
 case 0
  music 2
  battle 1
 endoption
 case 6
  buy 1 0 5 6 11 12 13
 endoption
 case 7
  sell
 endoption
 case 8
  transfer
 endoption
 case 9
  equip
 endoption
 case 10
  roster
 endoption
 case 11
  say 10
  answer 0
   if item 10 0
    take 10
    give 19
    say 11
   else
    say 12
   endif
  elseanswer
   say 13
  endanswer
 endoption
 goto menu
)";

const std::vector<std::string> kTown20Texts = {
    "歡迎來到港口，艾希莉。 CR 今天的風很平靜。 CW",
    "格雷：乾杯！祝我們一路順風！ CW",
    "船長：北方的森林出現了魔物， CR 你要去看看嗎？ CW",
    "酒館老闆：一杯二十金幣，你的錢不夠喔。 CW",
    "艾希莉：下次再來喝一杯吧。 CW",
};

// Town 20: the harbour of the second protagonist. Its opening runs once per
// game: she takes a herb and a ring to try on, and 格雷 joins her as he joins
// the first (unless he already travels with the party); each with a keepsake
// in bag slot 0, as in town 7. The tavern treats the
// party for 20 coins when the money is there; the captain's question stays on
// screen while the party decides; after the first victory the square leads on
// to the black stone city and resumes the suspended battle.
const char* const kTown20 = R"(
scene 0
 setflag 艾希莉主角 1
 music 1
 bg 港口
 if flag 艾希莉序章 1
  goto menu
 endif
 join 1 1 21 2 7
 give 11
 give 8
 if flag 格雷加入 0
  join 2 1 22 18 6
  give 11
  setflag 格雷加入 1
 endif
 money 300
 say 0
 setflag 序章完成 1
 setflag 艾希莉序章 1
menu:
 nop
 option 12
  choice 出發 無
  choice 酒館 無
  choice 聽船長說話 無
  choice 存檔 無
  choice 讀檔 無
  choice 商店 無
  choice 賣出 無
  choice 整理道具 無
  choice 裝備 無
  choice 隊伍 無
  choice 去黑石城 第一戰勝利
  choice 繼續戰鬥 第一戰勝利
 case 3
  save
 endoption
 case 4
  load
 endoption
 case 1
  goto tavern
 endoption
 case 2
  goto captain
 endoption
 case 0
  music 2
  battle 1
 endoption
 case 5
  buy 2 7 0 11 12 13 14
 endoption
 case 6
  sell
 endoption
 case 7
  transfer
 endoption
 case 8
  equip
 endoption
 case 9
  roster
 endoption
 case 10
  battle 2
 endoption
 case 11
  resume
 endoption
 goto menu
tavern:
 option 2
  choice 請客（二十金幣） 無
  choice 算了 無
 case 0
  if money >= 20
   money -20
   say 1 face 2 1
  else
   say 3
  endif
 otherwise
  say 4 face 1 0
 endoption
 goto menu
captain:
 keep 1
 say 2
 option 2
  choice 出海去森林 無
  choice 再想想 無
 keep 0
 case 0
  music 2
  battle 1
 endoption
 goto menu
)";

const sample::Register reg("70_town", [](sample::SampleSet& s) {
  const Writer w(s);
  s.Add("Data", "Title.sf2", Title(w));

  s.Add("City", "村莊.sf2", Background(Rgb(12, 18, 28), Rgb(8, 14, 6), Rgb(22, 18, 12), 1));
  s.Add("City", "廣場.sf2", Background(Rgb(20, 14, 10), Rgb(12, 12, 10), Rgb(18, 16, 16), 2));
  s.Add("City", "港口.sf2", Background(Rgb(10, 20, 28), Rgb(4, 10, 22), Rgb(20, 20, 22), 3));
  s.Add("City", "City07.dat", fx::AssembleTown(kTown07));
  s.Add("City", "City20.dat", fx::AssembleTown(kTown20));
  s.Add("City", "City20.txt", fx::BuildMessageText(kTown20Texts));
});

}  // namespace

namespace sample {

void AddNewGameFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s) { NewGameFrame(bank, frame, Writer(s)); }

bool IsSaveWindowFrame(int frame) { return (frame >= 236 && frame <= 240) || frame == 284 || frame == 285; }

// The frames are drawn at the view's origin and carry their own offsets.
// Each slot lays out its texts from its row top t (view y 60, 165, 274 and
// 383): the portraits from x 126 and the leader's name and level on the line
// from t, the chapter and the play time on the line from t + 40. A row's box
// holds both lines with 8 pixels to spare above and below; the cursor, drawn
// from 50 pixels above t, frames the box. The rows lie where the screens'
// mouse rows (100 pixels from view y 20) find them.
void AddSaveWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s) {
  const Writer w(s);
  constexpr int kRowLeft = 110, kRowW = 480, kRowH = 80, kAbove = 8;
  constexpr int kRowTops[4] = {60, 165, 274, 383};
  const uint16_t gold = Rgb(29, 26, 18), dark = Rgb(2, 4, 12);
  if (frame == 284 || frame == 285) {
    // The list: a panel with its heading written down the left column, and
    // the four rows' places marked empty (a saved slot's row covers its place).
    Canvas c(592, 448, dark);
    c.Border(gold, 2);
    for (int i = 0; i < 4; ++i) {
      const int x = kRowLeft - 24, y = kRowTops[i] - kAbove - 16;
      c.Border(x, y, kRowW, kRowH, Rgb(7, 9, 18), 1);
      w.Write(c, x + kRowW / 2 - 24, y + kRowH / 2 - 12, "空白", Rgb(8, 10, 20));
    }
    const std::string heading = frame == 284 ? "讀取進度" : "儲存進度";
    for (size_t k = 0; k + 1 < heading.size(); k += 2)
      w.Write(c, 22, 120 + 40 * static_cast<int>(k / 2), heading.substr(k, 2), gold, 1, Rgb(0, 0, 2));
    sample::AddPadded(bank, c, 24, 16);
  } else if (frame == 240) {
    // The cursor: 2 pixels round the row's box.
    Canvas c(kRowW + 4, kRowH + 4);
    c.Border(Rgb(31, 28, 8), 2);
    sample::AddPadded(bank, c, kRowLeft - 2, 50 - kAbove - 2);
  } else {
    // A slot's row: the box, and a faint rule between its two lines.
    const int i = frame - 236;
    Canvas c(kRowW, kRowH, Rgb(4, 7, 16));
    c.Border(gold, 1);
    c.Fill(12, kAbove + 35, kRowW - 24, 1, Rgb(9, 11, 20));
    sample::AddPadded(bank, c, kRowLeft, kRowTops[i] - kAbove);
  }
}

}  // namespace sample
