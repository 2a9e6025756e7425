// The sample game's battle events: map 1's event script "Eve01.dat", written
// from the readable script below by the event assembler, and the "SceAni"
// bank it plays (a flash of light).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/event_assembler.h"
#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace {

// Messages of "Map01.txt": 0 victory and 1 defeat condition, 2 the first
// protagonist's opening, 3 格雷, 4 the warning, 5 the leader's last words, 6
// victory, 7 defeat, 8 the leader's challenge, 9 the shrine, 10 the choice
// over the fleeing goblins, 11 a word before the first action, 12 Mia joins,
// 13 Mia's word as the allies first move; 14-17 the second protagonist's
// defeat condition, opening, victory and choice; 18 the rout; 19 the leader's
// amulet and purse.
// Units: 0 and 1 the protagonists (person ids 0 and 1; only the one who leads
// this game is on the map), 2 格雷 (person id 2), 4 the ally Mia (camp 2), 5
// the enemy leader at tile (20, 3), 6-8 his goblins, 11 and 12 reinforcement
// group 1, both waiting on one tile of the north edge.
// The flag "艾希莉主角" (set by town 20, cleared by town 7 on every arrival)
// tells whose game this is: the texts, the ring and the way home follow it.
// Variable 17 counts the battles won. The leader's fall (event 4) leaves the
// map to the defeat that follows it (the experience) and then to the check
// for enemies left, which finds none and raises the victory (event 31). His
// amulet and his purse of 120 coins go to the party whoever fells him: a blow
// of the ally 米亞 would bring no loot, and the travelling merchant's trade
// needs the amulet, so event 4 takes them off him and hands them over.
// Map 1 can be fought again from the square after the first victory; once
// 米亞 travels with the party (the flag "米亞加入") she comes onto the map in
// a party slot, so the map's own 米亞 leaves it at the opening, the allies'
// call is not made and she does not join again.
std::string VictoryTail(const std::string& label) {
  return "\n  " + label + R"(jump @herwin if flag 艾希莉主角
  msg 6 speaker=0 person focus=2 wait
  jump @join
  @herwin: msg 16 speaker=1 person focus=2 wait
  @join: jump @joined if flag 米亞加入                              # she travels with the party already
  var d=3 = 1
  setpara unit=4 camp var=3                                       # Mia joins the party
  unit join first=4
  flag on 米亞加入
  msg 12 speaker=4 wait
  @joined: var d=17 = v17 + 1
  flag on 第一戰勝利
  music 2
  jump @herhome if flag 艾希莉主角
  unit give first=0 item=8                                        # a ring for the first protagonist
  town 7
  @herhome: unit give first=1 item=8                              # or for the second
  town 20
)";
}

const std::string kScript = std::string(R"(
event 1   # turn 1, own side: the opening
  jump @inparty if flag 米亞加入
  unit equip first=4 item=3                                       # Mia takes up her bow
  unit equip first=4 item=5                                       # and her leather armour
  jump @armed
  @inparty: unit present first=4 a=0                              # she came in a party slot: the ally's place stays empty
  @armed: wintext 0
  music 1
  jump @her if flag 艾希莉主角
  losetext 1
  msg 2 speaker=0 person focus=2 wait
  jump @gray
  @her: losetext 14
  msg 15 speaker=1 person focus=2 wait
  @gray: msg 3 speaker=2 person focus=2 wait
  msg 8 speaker=5 focus=2 wait
  loadani flash slot=0
  ani sprite=0 slot=0 layer=0 x=20 y=3 depth=100000 release wait   # a flash over the leader
  walk unit=5 speed=3 down*12 wait                                # two tiles forward
  goal
  end

event 2   # turn 5, enemies: dusk, and the reinforcements come from the north
  flag on 援軍出現
  screen layer p1=12 p2=12 p3=3 p4=3 p5=0x3D08 p6=0x4C46 p7=0x2084 p8=0x3063 p9=900000 flag=援軍出現
  msg 4 speaker=-1 face=2 wait
  cursor glide x=15 y=1 follow=2 show wait                        # to the north edge
  screen shake p1=6 p2=3 p3=2 p5=1 pixels time=16 wait
  reinforce 1 near                                                # two goblins on the nearest free tiles
  unit ai first=5 a=2 b=0 c=1 d=-1 e=-1                           # the leader keeps on the protagonist

event 3   # an own unit stops at the ruined shrine
  msg 9 speaker=-2 focus=1 wait
  flag on 頭目出現

event 4   # the enemy leader falls: his band scatters, and the check after the action finds no enemy (event 31)
  msg 5 speaker=-2 wait
  unit dropitem first=5 item=-1                                   # his amulet and purse go to the party, whoever struck him
  unit dropmoney first=5 a=0
  var money += 120
  jump @herloot if flag 艾希莉主角
  unit give first=0 item=10
  jump @looted
  @herloot: unit give first=1 item=10
  @looted: msg 19 wait
  var d=2 = count3
  jump @end if v2 <= 0                                            # no monster left to flee
  jump @herchoice if flag 艾希莉主角
  msg 10 speaker=0 person focus=2 wait
  jump @chosen
  @herchoice: msg 17 speaker=1 person focus=2 wait
  @chosen: var d=1 = select
  jump @chase if v1 == 1
  var rating += 50                                                # spared: they run into the forest
  unit oneby first=6 last=8 a=0 b=4 wait
  jump @won
  @chase: var money += 100                                        # cut down: their purse
  unit blink first=6 last=8 a=0 b=2 c=2 d=3 wait
  @won: msg 18 wait
  unit present first=6 last=-2 a=0                                # the rest of the monsters flee
)") + R"(
event 5   # a protagonist: a word before the first action, the defeat at her or his death
  var d=4 = trigger
  jump @fallen if v4 == 7
  jump @end if v4 != 1
  jump @end if v5 == 1
  var d=5 = 1
  msg 11 speaker=-2 focus=1 wait
  jump @end
  @fallen: msg 7 speaker=-2 wait
  town 0

event 6   # turn 1, allies: Mia holds the flank (unless she came with the party)
  jump @end if flag 米亞加入
  msg 13 speaker=4 wait

event 31  # no enemy left: the battle is won)" + VictoryTail("");

constexpr uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}

// Six frames of a flash centred on a tile: a disc of light that grows and
// fades, 96 x 96 pixels with their top-left corner half a tile up and left of
// the tile's.
fx::Bytes FlashBank() {
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 16;
  constexpr int kSize = 96;
  for (int f = 0; f < 6; ++f) {
    std::vector<uint16_t> px(kSize * kSize, 0);
    const int radius = 10 + 7 * f;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const int dx = x - kSize / 2, dy = y - kSize / 2;
        const int d2 = dx * dx + dy * dy;
        if (d2 > radius * radius) continue;
        const int glow = 31 - f * 3 - (d2 * 8) / (radius * radius);
        px[static_cast<size_t>(y) * kSize + x] = Rgb(glow, glow, glow - 8 + f);
      }
    }
    bank.AddSpriteFrame(bank.AddPicture(kSize, kSize, px), 274 - 24, 231 - 24, 2);
  }
  return fx::BuildSf2(bank);
}

const sample::Register reg("45_events", [](sample::SampleSet& s) {
  // The map step wrote 32 empty events: the script takes their place.
  auto& scene = s.archives["Scene"];
  std::erase_if(scene, [](const fx::ArchiveMember& m) { return m.name == "EVE01.DAT"; });
  s.Add("Scene", "Eve01.dat", fx::AssembleEvents(kScript));
  s.Add("SceAni", "flash.sf2", FlashBank());
});

}  // namespace
