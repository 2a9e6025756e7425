// The sample game's ending: the picture bank "Fin.sf2" (backgrounds 0-2, the
// cast's figures 3-46 in sets of four steps), the ending text "Fin.txt"
// (epilogue and credits, "_" for blanks), the road from town 7 to the black
// stone city (map 2, whose opening event leads on to town 8) and town 8,
// whose script plays the ending, then a closing message and the quit.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "fixtures/event_assembler.h"
#include "fixtures/map_builders.h"
#include "fixtures/message_builder.h"
#include "fixtures/sample_map.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/town_assembler.h"
#include "../sample_set.h"

namespace {

using fx::Bytes;
using sample::Canvas;
using sample::Rgb;

constexpr int kFigureW = 64, kFigureH = 96;

// ---- "Fin.sf2"

// Frames 0 and 1: dawn over the hills and the black stone city at night;
// frame 2: the sunset set by the ending's last step. The lowest band stays
// dark for the captions.
Canvas EndingBackground(int which) {
  Canvas c(640, 480);
  for (int y = 0; y < 360; ++y) {
    const uint16_t sky = which == 0   ? Rgb(14 + y / 40, 10 + y / 30, 16 - y / 40)
                         : which == 1 ? Rgb(1 + y / 90, 2 + y / 80, 6 + y / 60)
                                      : Rgb(24 - y / 40, 10 + y / 60, 6 + y / 50);
    c.Fill(0, y, 640, 1, sky);
  }
  for (int x = 0; x < 640; ++x) {
    const int hill = 300 + static_cast<int>(20 * std::sin(x / 60.0 + which) + 10 * std::sin(x / 17.0));
    c.Fill(x, hill, 1, 360 - hill, which == 1 ? Rgb(2, 3, 4) : Rgb(4, 10, 5));
  }
  if (which == 0) {
    c.Disc(520, 290, 34, Rgb(31, 26, 12));  // the rising sun
  } else if (which == 1) {
    c.Fill(380, 150, 180, 170, Rgb(3, 3, 5));  // the city's walls and towers
    for (int k = 0; k < 4; ++k) c.Fill(380 + k * 52, 110, 24, 50, Rgb(3, 3, 5));
    for (int k = 0; k < 6; ++k) c.Fill(396 + k * 26, 200 + (k % 2) * 40, 8, 12, Rgb(28, 22, 8));
    for (int k = 0; k < 30; ++k) c.Put((k * 97) % 640, (k * 53) % 140, Rgb(30, 30, 30));  // stars
  } else {
    c.Disc(320, 320, 50, Rgb(31, 18, 6));
  }
  c.Fill(0, 360, 640, 120, Rgb(1, 1, 2));
  c.Fill(0, 360, 640, 2, Rgb(20, 16, 8));
  return c;
}

// A walking figure at step k (0-3): head, robe in the figure's colour, arms
// and legs swinging with the step.
Canvas Figure(uint16_t robe, uint16_t hair, int k) {
  Canvas c(kFigureW, kFigureH);
  const int bob = k % 2;
  const int swing = (k == 1) ? 5 : (k == 3 ? -5 : 0);
  const uint16_t skin = Rgb(28, 22, 16), dark = Rgb(4, 3, 2);
  c.Disc(32, 16 + bob, 10, skin);
  c.Fill(22, 5 + bob, 20, 6, hair);
  c.Fill(21, 28 + bob, 22, 38, robe);
  c.Fill(14 + swing / 2, 30 + bob, 6, 28, robe);   // arms
  c.Fill(44 - swing / 2, 30 + bob, 6, 28, robe);
  c.Fill(24 + swing, 66, 7, 26, dark);              // legs
  c.Fill(33 - swing, 66, 7, 26, dark);
  return c;
}

struct FigureSet {
  int base;  // first frame of the set
  int x, y;  // where the set stands on the picture
  uint16_t robe, hair;
};

// Figures 1-7 of the first picture stand in a row; figure 4 is 15 or 43 by
// the flag "男女旗標". The second picture's three figures (27, 31, 35) stand
// before the city.
std::vector<FigureSet> FigureSets() {
  const int row = 250;
  auto slot = [](int n) { return 24 + 86 * (n - 1); };
  return {
      {3, slot(1), row, Rgb(6, 10, 26), Rgb(20, 14, 4)},    // the hero
      {7, slot(2), row, Rgb(20, 6, 22), Rgb(28, 26, 10)},   // the sage
      {11, slot(3), row, Rgb(16, 10, 4), Rgb(6, 4, 2)},     // the swordsman
      {15, slot(4), row, Rgb(28, 14, 18), Rgb(26, 12, 4)},  // his wife
      {19, slot(5), row, Rgb(6, 20, 8), Rgb(26, 24, 12)},   // the elf
      {23, slot(6), row, Rgb(12, 14, 4), Rgb(8, 10, 2)},    // the goblin chief
      {39, slot(7), row, Rgb(8, 8, 10), Rgb(2, 2, 2)},      // the dark knight
      {43, slot(4), row, Rgb(24, 6, 4), Rgb(6, 4, 2)},      // the swordsman alone
      {27, 150, 230, Rgb(6, 10, 26), Rgb(20, 14, 4)},
      {31, 288, 230, Rgb(20, 6, 22), Rgb(28, 26, 10)},
      {35, 426, 230, Rgb(16, 10, 4), Rgb(6, 4, 2)},
  };
}

Bytes EndingPicture() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  for (int f = 0; f < 3; ++f) {
    const Canvas c = EndingBackground(f);
    b.AddSpriteFrame(b.AddPicture(c.w, c.h, c.px), 0, 0);
  }
  std::vector<FigureSet> sets = FigureSets();
  std::array<const FigureSet*, 47> byFrame{};
  for (const FigureSet& s : sets)
    for (int k = 0; k < 4; ++k) byFrame[static_cast<size_t>(s.base + k)] = &s;
  for (int f = 3; f < 47; ++f) {
    const FigureSet& s = *byFrame[static_cast<size_t>(f)];
    const Canvas c = Figure(s.robe, s.hair, f - s.base);
    b.AddSpriteFrame(b.AddPicture(c.w, c.h, c.px), s.x, s.y);
  }
  return fx::BuildSf2(b);
}

// ---- "Fin.txt": token k is line k. A "_" that stands first or follows a
// plain byte becomes a blank, so blanks stand at the start of a line or
// between letters. The epilogue names only the party's people: 格雷 and 米亞,
// and the protagonist who led, whose lines the flag "男女旗標" picks (town 8
// sets it for 艾希莉's game and clears it for 卡爾's just before the ending).
const std::vector<std::string> kEndingLines = {
    "格雷回到了港口，",              // 0: 格雷
    "與久別的妻子重逢。",            // 1-3
    "他們開了一間酒館，",
    "酒館裡總是充滿了笑聲。",
    "他留在了這座城裡，",            // 4-6: the ending in town 33
    "成為守護城門的騎士。",
    "城裡的人都記得他的名字。",
    "黑石城的城主設宴款待眾人。",    // 7: the lord of the city
    "城裡的人們圍著營火，",          // 8-10
    "唱起了古老的歌謠。",
    "_",
    "城主把側門的鑰匙，",            // 11-13: town 33
    "交給了守門的騎士。",
    "_",
    "艾希莉踏上了新的旅程。",        // 14: "男女旗標" set, 艾希莉 led
    "她走遍了大陸的每個角落，",      // 15-17: "男女旗標" set
    "把魔法教給各地的孩子。",
    "_",
    "卡爾回到了故鄉的村莊。",        // 18: "男女旗標" clear, 卡爾 led
    "他放下了手中的劍，",            // 19-21
    "拿起了父親留下的鋤頭。",
    "村莊的麥田又一次金黃。",
    "米亞回到了森林。",              // 22
    "她種下了新的樹苗，",            // 23-25
    "燒毀的森林慢慢恢復了生機。",
    "_",
    "哥布林的族人退到了山後。",      // 26
    "他們不再襲擊村莊，",            // 27-29
    "人與魔物之間，",
    "有了短暫的和平。",
    "王國的使者來到了邊境。",        // 30
    "新的國王登上了王位，",          // 31-33
    "他赦免了所有的叛軍，",
    "王國迎來了新的時代。",
    "城主被推舉為皇帝，",            // 34-36: "皇帝" set
    "他赦免了所有的叛軍，",
    "帝國迎來了新的時代。",
    "戰爭終於結束了。",              // 37
    "黑石城的鐘聲響起，",            // 38-40
    "倖存的人們走出了家門，",
    "迎接久違的黎明。",
    "森林的精靈們迎接她的歸來。",    // 41
    "____製作群",                    // 42
    "企劃與程式",                    // 43-45
    "Qir_Team",
    "_",
    "城主特別感謝",                  // 46-48: town 33
    "Qir_Team",
    "_",
    "美術與音樂",                    // 49
    "Sample_Canvas",                 // 50-52
    "Sample_Sound",
    "_",
    "皇帝陛下御覽",                  // 53-55: "皇帝" set
    "Sample_Canvas",
    "Sample_Sound",
    "____感謝您的遊玩",              // 56
    "_",                             // 57-59
    "______THE_END",
    "_",
    "黑石城的故事",                  // 60-62: town 33
    "______THE_END",
    "_",
};

Bytes EndingText() {
  std::string text;
  for (const std::string& line : kEndingLines) text += line + "\r\n";
  return Bytes(text.begin(), text.end());
}

// ---- Town 8, the black stone city

Bytes CityBackground() {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y) c.Fill(0, y, 640, 1, y < 280 ? Rgb(4 + y / 40, 4 + y / 50, 10 + y / 30) : Rgb(6, 6, 7));
  c.Fill(120, 100, 400, 200, Rgb(4, 4, 6));  // the walls of black stone
  for (int k = 0; k < 5; ++k) c.Fill(120 + k * 90, 60, 40, 60, Rgb(4, 4, 6));
  c.Fill(290, 200, 60, 100, Rgb(14, 10, 6));  // the open gate
  for (int k = 0; k < 8; ++k) c.Fill(140 + k * 48, 140, 10, 14, Rgb(28, 22, 8));
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  b.AddSpriteFrame(b.AddPicture(c.w, c.h, c.px), 0, 0, 8);
  return fx::BuildSf2(b);
}

const std::vector<std::string> kTown08Texts = {
    "黑石城的城門緩緩打開，漫長的戰爭終於結束了。 CW",
    "全劇終。感謝您的遊玩！ CW",
    "商人的鑰匙打開了側門， CR 你們悄悄走進了黑石城。 CW",
};

// Town 8: the movie of the gates, the greeting (the merchant's key opens the
// side gate), the ending, a closing word and the quit. The ending tells whose
// game it is by "男女旗標" (set: 艾希莉's lines), which is set here from the
// flag of the protagonist who leads and not before: while it is clear, battles
// give their larger experience, and both protagonists fight with that. The
// quit takes the window down at the next frame; until then the script waits
// on its last line.
const char* const kTown08 = R"(
scene 0
 movie Gate
 music 1
 bg 黑石城
 if item 19 0
  say 2
 else
  say 0
 endif
 if flag 艾希莉主角 1
  setflag 男女旗標 1
 else
  setflag 男女旗標 0
 endif
 ending
 say 1
 quit
end:
 goto end
)";

// Map 2, the road. Messages: 0 and 1 the conditions, 2-8 the watch from the
// trees, 9 on to the gate. Units: 0-3 the party's slots (2 格雷, 3 米亞 in
// either game), 4 the goblin shaman, 5 his guard, 6 the thief.
const std::vector<std::string> kRoadTexts = {
    "前往黑石城",
    "我方全滅",
    "格雷：前面就是黑石城了。 CR 大家先在樹林裡躲一下。 CW",
    "哥布林巫師：快走！把搶來的東西帶進城去！ CW",
    "哥布林巫師：拿著這把死神鐮，好好保護我！ CW",
    "米亞：看，那隻哥布林偷了村裡的錢袋！ CW",
    "哥布林巫師：嘿嘿，看我變成首領的模樣！ CW",
    "米亞：看著牠們，我想到了鼓舞大家的方法。 CW",
    "格雷：別追了，天黑以前進城要緊。 CW",
    "格雷：牠們跑遠了。城門開著，我們進城吧！ CW",
};

// The party watches the road from the trees: the view and the cursor follow
// the goblins, the shaman arms his guard and throws a spell, the thief comes
// out and looks round; then the party waits (every own unit done), the
// goblins move in their phase, and on turn 2 the road leads straight on to
// map 3.
const char* const kRoadEvents = R"(
event 1   # turn 1, own side: a rest in the trees, the goblins on the road
  wintext 0
  losetext 1
  music 1
  unit cure first=0 last=3                                        # the rest clears the party's battle statuses
  screen jumpto p1=0 p2=0                                         # the view at the west end
  cursor jumpunit unit=2 follow=1
  msg 2 speaker=2 person focus=2 wait
  screen lock time=8
  screen scrollto p1=4 p2=0 time=20 wait                          # along the road to the goblins
  cursor glideunit unit=4 follow=1 show wait
  msg 3 speaker=4 focus=2 wait
  unit remove first=5 item=4                                      # the guard drops its fang
  unit equip first=5 item=16                                      # and takes the shaman's scythe
  msg 4 speaker=4 wait
  unit place first=6 a=13 b=1
  unit present first=6 a=1                                        # the thief comes out of the trees
  unit shift first=6 a=0 b=1
  unit turn first=6 a=4 b=4 wait                                  # and looks round
  unit dropmoney first=6 a=60                                     # the village's purse
  unit dropitem first=6 item=11
  cursor jump x=13 y=2 follow=1
  cursor form form=2 time=20 show wait
  msg 5 speaker=3 person wait
  loadani flash slot=1
  ani sprite=2 slot=1 layer=0 x=9 y=5 depth=100000 loops=0        # the shaman's spell, glowing on
  anictrl pause sprite=2
  screen delay time=10
  anictrl resume sprite=2
  anictrl depth sprite=2 depth=200000
  screen flash p1=0x7FFF p2=0x7FFF p3=0x7FFF p4=0x7FFF p5=2 p9=900000 time=12 wait
  unit sprite first=4 bank=Icon010                                # an illusion: the leader's look
  msg 6 speaker=4 focus=2 wait
  anictrl move sprite=2 dx=0 dy=-96 frames=12 wait                # the spell rises
  anictrl clear sprite=2
  freeani 1
  var d=6 = para 3 0                                              # back to 米亞
  var d=7 = para 3 1
  var d=7 = v7 - 5
  screen scrolltovar p1=6 p2=7 time=16 wait
  msg 7 speaker=3 person focus=2 wait
  unit learn first=3 skill=5                                      # 米亞 learns 鼓舞
  points unit=2 speed=2 xy(3,4) wait                              # 格雷 steps to the edge of the trees
  screen bright p1=16 p2=20 p3=950000 time=16 wait                # the evening sun on the walls
  var d=8 = 2
  var d=9 = 0
  screen scrollbyvar p1=8 p2=9 time=10 wait
  screen scrollby p1=-2 p2=0 time=10 wait
  screen jumpby p1=-1 p2=0
  msg 8 speaker=2 person focus=2 wait
  unit done first=0 last=3 a=1                                    # the party waits: the turn passes

event 2   # turn 2, own side: on to the gate
  msg 9 speaker=2 person focus=2 wait
  map 3
)";

// Map 3, inside the gate: the knight of the gate greets the party, and the
// party goes on to town 8.
const std::vector<std::string> kGateTexts = {
    "進入黑石城",
    "我方全滅",
    "守門騎士：你們就是打敗哥布林首領的人吧？ CR 城主正在等你們，請進。 CW",
};

const char* const kGateEvents = R"(
event 0   # the map the road led on to: the knight of the gate
  wintext 0
  losetext 1
  music 1
  cursor jumpunit unit=4 follow=2
  cursor show time=12 wait                                        # the cursor rests on the knight
  msg 2 speaker=4 focus=2 wait
  town 8
)";

void AddMap(sample::SampleSet& s, fx::MapSet map, const char* events, const std::vector<std::string>& texts) {
  map.eventScript = fx::AssembleEvents(events);
  map.noText = false;
  map.texts = texts;
  for (const fx::MapSet::File& f : map.Files()) {
    bool taken = false;
    for (const fx::ArchiveMember& m : s.archives[f.folder]) taken = taken || m.name == fx::Upper(f.name);
    if (!taken) s.Add(f.folder, f.name, f.data);
  }
}

const sample::Register reg("74_ending", [](sample::SampleSet& s) {
  s.Add("Data", "Fin.sf2", EndingPicture());
  s.Add("Data", "Fin.txt", EndingText());
  s.Add("City", "黑石城.sf2", CityBackground());
  s.Add("City", "City08.dat", fx::AssembleTown(kTown08));
  s.Add("City", "City08.txt", fx::BuildMessageText(kTown08Texts));
  AddMap(s, fx::SampleMap02(), kRoadEvents, kRoadTexts);
  AddMap(s, fx::SampleMap03(), kGateEvents, kGateTexts);
});

}  // namespace
