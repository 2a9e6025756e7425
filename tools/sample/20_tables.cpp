// The sample game's fixed tables: a small cast (two protagonists, companions
// and enemies), their classes and growth, items, skills, properties, terrain,
// music numbers and story flags.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/table_builders.h"
#include "../sample_set.h"

namespace {

using fx::Bytes;

// Person ids (base record numbers, fx::SampleCast); names follow the same
// order. The class-changed protagonists stand on records whose small
// portrait in the member rows is a picture of its own (5 and 8).
enum Person {
  kKarl, kAshley, kGray, kMia, kGoblin, kKarlPaladin, kDarkKnight, kSkeleton, kAshleySage, kShaman, kGoblinChief,
  kPersonCount
};
// A person keeps the name the messages call him by through a class change
// (the class table names the new class); the protagonists' full names are the
// new-game screen's own. The save list leaves four characters for a leader's
// name before the level.
const std::vector<std::string> kNames = {"卡爾",     "艾希莉",   "格雷", "米亞",       "哥布林",    "卡爾",
                                         "暗黑騎士", "骷髏兵",   "艾希莉", "哥布林巫師", "哥布林首領"};

enum Class { kSwordsman, kMage, kKnight, kArcher, kMonster, kUndead, kPaladin, kSage };
enum Category { kSwords = 1, kStaves = 2, kBows = 3, kLightArmour = 4, kHeavyArmour = 5, kRobes = 6, kRings = 7 };
enum Terrain { kPlain, kGrass, kForest, kHill, kWater, kWall, kCastle, kBridge, kRoad };

Bytes Classes() {
  // Terrain costs for plain, grass, forest, hill, water, wall, castle, bridge, road, then unused types.
  const std::array<uint8_t, 16> foot{1, 1, 2, 3, 99, 99, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const std::array<uint8_t, 16> heavy{1, 1, 3, 4, 99, 99, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<fx::ClassSpec> c = {
      {.name = "劍士", .moveCost = foot, .critical = 10, .reduce0 = 0, .reduce1 = 10, .resist = {10, 10, 0, 20, 0, 0, 10, 10, 10}},
      {.name = "魔導士", .moveCost = foot, .critical = 2, .reduce0 = 20, .reduce1 = 0, .resist = {20, 20, 30, 0, 0, 20, 10, 10, 10}},
      {.name = "騎士", .moveCost = heavy, .critical = 5, .reduce0 = 0, .reduce1 = 20, .resist = {10, 30, 0, 30, 20, 0, 20, 20, 20}},
      {.name = "弓箭手", .moveCost = foot, .critical = 15, .reduce0 = 5, .reduce1 = 5, .resist = {10, 10, 10, 10, 0, 0, 10, 10, 10}},
      {.name = "魔物", .moveCost = foot, .critical = 5, .resist = {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {.name = "不死族", .moveCost = heavy, .critical = 0, .reduce0 = -20, .reduce1 = 30, .resist = {100, 50, 100, 100, 0, 100, 50, 50, 50}},
      {.name = "聖騎士", .moveCost = heavy, .critical = 12, .reduce0 = 10, .reduce1 = 25, .resist = {30, 30, 20, 40, 20, 20, 30, 30, 30}},
      {.name = "大魔導士", .moveCost = foot, .critical = 4, .reduce0 = 35, .reduce1 = 5, .resist = {30, 30, 50, 10, 10, 40, 20, 20, 20}},
  };
  std::vector<Bytes> recs;
  for (auto& s : c) recs.push_back(fx::ClassRecord(s));
  return fx::TableFile(recs);
}

Bytes Terrain() {
  // (attack, defence) percent modifiers by terrain type.
  const int8_t mods[16][2] = {{0, 0},  {0, 5},  {-10, 20}, {5, 30}, {-20, -10}, {0, 0}, {10, 30}, {0, -5},
                              {0, 0},  {0, 0},  {0, 0},    {0, 0},  {0, 0},     {0, 0}, {0, 0},   {0, 0}};
  std::vector<Bytes> recs;
  for (auto& m : mods) recs.push_back(fx::MapEffRecord(m[0], m[1]));
  return fx::TableFile(recs);
}

Bytes Properties() {
  std::vector<fx::PropertySpec> p = {
      {.name = "普通"},
      {.name = "勇猛", .attack = 110},
      {.name = "堅固", .defence = 120},
      {.name = "再生", .flags = {0, -1, -1}},
      {.name = "冥想", .flags = {1, -1, -1}},
      {.name = "抗毒", .flags = {2, -1, -1}},
      {.name = "鐵壁", .defence = 110, .flags = {12, -1, -1}},
      {.name = "威壓", .flags = {10, -1, -1}},
      {.name = "迷惑光環", .flags = {11, -1, -1}},
      {.name = "疾行", .move = 1},
      {.name = "祝福", .attack = 105, .defence = 105, .hitEvasion = 20, .magic = 105},
      {.name = "不死之身", .maxHP = 120, .flags = {2, 7, -1}},
  };
  std::vector<Bytes> recs;
  for (auto& s : p) recs.push_back(fx::PropertyRecord(s));
  return fx::TableFile(recs);
}

// An effect that can take hold (chance above 0) must be one that applying a
// hit knows: codes 1-30 and 32-52. The step stops the build otherwise.
void RefuseUnknownEffects(const char* table, const std::vector<std::pair<uint8_t, uint8_t>>& effects) {
  for (const auto& [code, chance] : effects) {
    if (chance == 0) continue;
    if (code == 0 || code == 31 || code > 52) {
      std::fprintf(stderr, "%s: effect code %d with chance %d is not one a hit can apply\n", table, code, chance);
      std::exit(1);
    }
  }
}

// A skill shown on the map (presentation kind other than 0) has its first
// hit applied by the quick map animation and no other: a skill striking
// several times (HP kind 3 with a value above 1) would lose its later hits
// there. The step stops the build on such a skill.
void RefuseSeveralHitsOnTheMap(const std::vector<fx::SkillSpec>& skills) {
  for (size_t i = 0; i < skills.size(); ++i) {
    const fx::SkillSpec& s = skills[i];
    if (s.presentation != 0 && s.hpKind == 3 && s.hpPower > 1) {
      std::fprintf(stderr,
                   "Skill.dat: skill %zu has presentation kind %d and strikes %d times; a skill shown on the map "
                   "strikes once\n",
                   i, s.presentation, std::min<int>(s.hpPower, 5));
      std::exit(1);
    }
  }
}

// Weapons carry most of their wielder's hit rate (a blow lands with the hit
// rate less the target's evasion, both a quarter of the agility otherwise).
Bytes Items() {
  std::vector<fx::ItemSpec> it = {
      {.name = "短劍", .price = 100, .animation = 1, .equipKind = 1, .category = kSwords, .attack = 10, .hit = 90,
       .attackMin = 1, .attackMax = 1, .icon = 0, .text1 = "輕巧的短劍。", .text2 = "攻擊力+10%"},
      {.name = "長劍", .price = 400, .animation = 1, .equipKind = 1, .category = kSwords, .attack = 25, .hit = 85, .critical = 5,
       .attackMin = 1, .attackMax = 1, .icon = 0, .text1 = "騎士愛用的長劍。", .text2 = "攻擊力+25%"},
      {.name = "木杖", .price = 150, .animation = 2, .equipKind = 1, .category = kStaves, .attack = 0, .magic = 20, .hit = 85,
       .attackMin = 1, .attackMax = 1, .icon = 1, .text1 = "注入魔力的木杖。", .text2 = "魔力+20%"},
      {.name = "短弓", .price = 300, .animation = 3, .equipKind = 1, .category = kBows, .attack = 15, .hit = 85,
       .attackMin = 2, .attackMax = 3, .icon = 2, .text1 = "遠距離攻擊用的弓。", .text2 = "射程2-3"},
      {.name = "毒牙", .price = 0, .animation = 4, .equipKind = 1, .category = 0, .attack = 5, .hit = 80, .weaponEffectChance = 30,
       .weaponEffectKind = 3, .attackMin = 1, .attackMax = 1, .text1 = "魔物的毒牙。"},
      {.name = "皮甲", .price = 120, .equipKind = 2, .category = kLightArmour, .defence = 10, .icon = 3,
       .text1 = "皮革製的輕甲。", .text2 = "防禦力+10%"},
      {.name = "鎖子甲", .price = 500, .equipKind = 2, .category = kHeavyArmour, .defence = 25, .move = -1, .icon = 3,
       .text1 = "沉重的鎖子甲。", .text2 = "防禦力+25% 移動-1"},
      {.name = "法袍", .price = 200, .equipKind = 2, .category = kRobes, .maxMP = 10, .defence = 5, .magic = 10, .icon = 4,
       .text1 = "魔導士的法袍。", .text2 = "魔力+10% MP+10%"},
      {.name = "力量戒指", .price = 800, .equipKind = 3, .category = kRings, .equipEffect = {9, 0, 0}, .icon = 5,
       .text1 = "提升攻擊的戒指。"},
      {.name = "疾風之靴", .price = 800, .equipKind = 3, .category = kRings, .equipEffect = {8, 0, 0}, .icon = 6,
       .text1 = "移動力+3。"},
      {.name = "護身符", .price = 600, .equipKind = 3, .category = kRings, .equipEffect = {18, 19, 0}, .icon = 5,
       .text1 = "防止中毒與麻痺。"},
      {.name = "藥草", .price = 30, .animation = 1, .attackMax = 0, .useTarget = 2, .useUpChance = 100, .useAfterMove = 1,
       .useHit = 100, .useHP = -40, .useMin = 0, .useMax = 1, .icon = 7, .text1 = "回復HP40。"},
      {.name = "魔力水", .price = 80, .animation = 2, .attackMax = 0, .useTarget = 2, .useUpChance = 100, .useAfterMove = 1,
       .useHit = 100, .useMP = -20, .useMin = 0, .useMax = 1, .icon = 8, .text1 = "回復MP20。"},
      {.name = "解毒藥", .price = 40, .animation = 3, .attackMax = 0, .useTarget = 2, .useUpChance = 100, .useAfterMove = 1,
       .useHit = 100, .useEffectChance = {100, 0, 0}, .useEffect = {26, 0, 0}, .useMin = 0, .useMax = 1, .icon = 9,
       .text1 = "解除中毒。"},
      {.name = "火焰瓶", .price = 150, .animation = 4, .attackMax = 0, .useTarget = 1, .useUpChance = 100,
       .useHit = 90, .useHP = 30, .useHalfWidth = 1, .useMin = 1, .useMax = 3, .icon = 10, .text1 = "投擲造成火焰傷害。"},
      // Battle weapons: a drain and a deadly blow for enemies, a quick blade,
      // and a halberd whose sweep reaches the units beside the one aimed at.
      {.name = "吸血牙", .price = 0, .animation = 4, .equipKind = 1, .category = 0, .attack = 5, .hit = 80, .weaponEffectChance = 40,
       .weaponEffectKind = 1, .attackMin = 1, .attackMax = 1, .drain = 30, .text1 = "吸取對手的生命。"},
      {.name = "死神鐮", .price = 0, .animation = 1, .equipKind = 1, .category = 0, .attack = 15, .hit = 70, .weaponEffectChance = 20,
       .weaponEffectKind = 12, .attackMin = 1, .attackMax = 1, .text1 = "有機會一擊致命。"},
      {.name = "疾風劍", .price = 900, .animation = 1, .equipKind = 1, .category = kSwords, .attack = 15, .hit = 95, .doubleRate = 30,
       .critical = 15, .attackMin = 1, .attackMax = 1, .icon = 0, .text1 = "輕快的名劍。", .text2 = "連擊30% 必殺15%"},
      {.name = "長戟", .price = 700, .animation = 1, .equipKind = 1, .category = kSwords, .attack = 20, .hit = 85, .attackHalfWidth = 1,
       .attackMin = 1, .attackMax = 1, .icon = 0, .text1 = "橫掃目標與其周圍。", .text2 = "攻擊範圍半徑1"},
      // The key that the merchant of town 7 gives for the goblin leader's amulet.
      {.name = "城門鑰匙", .price = 0, .attackMax = 0, .icon = 5, .text1 = "打開黑石城側門的鑰匙。"},
      // Keepsakes: each member's own, in bag slot 0, which no list shows. They
      // are worth nothing, cannot be worn or used, and no shop deals in them.
      {.name = "父親的懷錶", .price = 0, .attackMax = 0, .icon = 5, .text1 = "父親留下的舊懷錶。",
       .text2 = "卡爾一直帶在身邊。"},
      {.name = "母親的髮簪", .price = 0, .attackMax = 0, .icon = 5, .text1 = "母親送的銀髮簪。",
       .text2 = "艾希莉從不離身。"},
      {.name = "騎士團徽章", .price = 0, .attackMax = 0, .icon = 5, .text1 = "格雷所屬騎士團的徽章。",
       .text2 = "象徵他立下的誓言。"},
      {.name = "祖母的羽飾", .price = 0, .attackMax = 0, .icon = 5, .text1 = "祖母親手編的羽毛飾品。",
       .text2 = "米亞的幸運物。"},
  };
  RefuseUnknownEffects("Item.dat", [&] {
    std::vector<std::pair<uint8_t, uint8_t>> live;
    for (auto& s : it)
      for (int k = 0; k < 3; ++k) live.push_back({s.useEffect[k], s.useEffectChance[k]});
    return live;
  }());
  std::vector<Bytes> recs;
  for (auto& s : it) recs.push_back(fx::ItemRecord(s));
  return fx::TableFile(recs);
}

Bytes Skills() {
  std::vector<fx::SkillSpec> sk = {
      {.name = "火球", .type = 0, .costKind = 1, .cost = 6, .hit = 95, .hpKind = 2, .hpPower = 120, .targetKind = 0,
       .minRange = 1, .maxRange = 3, .quickAni = 11, .presentation = 3, .desc = "以火球攻擊敵人。", .note = "MP6"},
      {.name = "治療", .type = 0, .afterMove = 1, .costKind = 1, .cost = 5, .hit = 100, .hpKind = 2, .hpPower = -100,
       .targetKind = 1, .minRange = 0, .maxRange = 1, .quickAni = 12, .presentation = 7, .desc = "回復同伴的HP。", .note = "MP5"},
      {.name = "雙重斬", .type = 1, .afterMove = 1, .costKind = 0, .cost = 5, .hit = 0, .hpKind = 3, .hpPower = 2,
       .targetKind = 0, .minRange = 1, .maxRange = 1, .quickAni = 13, .presentation = 0, .desc = "以武器連續攻擊兩次。", .note = "HP5"},
      {.name = "冰箭", .type = 0, .costKind = 1, .cost = 8, .hit = 90, .hpKind = 2, .hpPower = 100,
       .effect = {10, 0, 0}, .effectChance = {30, 0, 0}, .targetKind = 0, .minRange = 1, .maxRange = 4,
       .quickAni = 14, .presentation = 3, .desc = "冰箭有機會使敵人麻痺。", .note = "MP8"},
      {.name = "毒霧", .type = 0, .costKind = 1, .cost = 10, .hit = 80, .hpKind = 0, .hpPower = 0,
       .effect = {9, 0, 0}, .effectChance = {70, 0, 0}, .targetKind = 0, .area = 0, .minRange = 1, .maxRange = 3,
       .halfWidth = 1, .quickAni = 15, .presentation = 2, .desc = "使範圍內的敵人中毒。", .note = "MP10"},
      {.name = "鼓舞", .type = 1, .afterMove = 1, .costKind = 1, .cost = 4, .hit = 100, .effect = {17, 0, 0},
       .effectChance = {100, 0, 0}, .targetKind = 1, .minRange = 0, .maxRange = 2, .quickAni = 16, .presentation = 2,
       .desc = "提升同伴的攻擊力。", .note = "MP4"},
      {.name = "必殺斬", .type = 1, .costKind = 1, .cost = 6, .hit = 90, .hpKind = 1, .hpPower = 100,
       .effect = {5, 0, 0}, .effectChance = {25, 0, 0}, .targetKind = 0, .minRange = 1, .maxRange = 1,
       .quickAni = 13, .presentation = 0, .desc = "有機會一擊擊倒敵人。", .note = "MP6"},
      {.name = "會心一擊", .type = 1, .costKind = 1, .cost = 4, .hit = 95, .hpKind = 1, .hpPower = 110,
       .effect = {32, 0, 0}, .effectChance = {50, 0, 0}, .targetKind = 0, .minRange = 1, .maxRange = 1,
       .quickAni = 13, .presentation = 0, .desc = "容易造成會心的一擊。", .note = "MP4"},
      // A blow that runs along the ground in the facing the player aims: a
      // strip three tiles long, shown by the quick animation of that facing.
      {.name = "裂地斬", .type = 0, .costKind = 1, .cost = 4, .hit = 90, .hpKind = 2, .hpPower = 250, .targetKind = 0,
       .area = 1, .minRange = 1, .maxRange = 3, .halfWidth = 0, .quickAni = 17, .presentation = 6,
       .desc = "劍氣沿直線劈開大地。", .note = "MP4"},
  };
  RefuseSeveralHitsOnTheMap(sk);
  RefuseUnknownEffects("Skill.dat", [&] {
    std::vector<std::pair<uint8_t, uint8_t>> live;
    for (auto& s : sk)
      for (int k = 0; k < 3; ++k) live.push_back({s.effect[k], s.effectChance[k]});
    return live;
  }());
  std::vector<Bytes> recs;
  for (auto& s : sk) recs.push_back(fx::SkillRecord(s));
  return fx::TableFile(recs);
}

fx::BaseSpec Person(const std::string& name, uint8_t cls, uint8_t type, std::array<uint16_t, 4> stats, uint8_t move,
                    uint16_t hp, uint16_t mp) {
  fx::BaseSpec b;
  b.name = name;
  b.cls = cls;
  b.type = type;
  b.strength = stats[0];
  b.magic = stats[1];
  b.agility = stats[2];
  b.stamina = stats[3];
  b.move = move;
  b.maxHP = hp;
  b.maxMP = mp;
  b.moveSpeed = 4;
  return b;
}

Bytes BaseData() {
  std::vector<fx::BaseSpec> b(kPersonCount);
  // The two protagonists.
  b[kKarl] = Person(kNames[kKarl], kSwordsman, 0, {14, 4, 10, 10}, 5, 45, 8);
  b[kKarl].flag = 1;
  b[kKarl].equipKind = {kSwords, kLightArmour, kHeavyArmour, kRings, -1, -1, -1, -1};
  b[kKarl].growth = {{{5, 4}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 1}}};
  b[kKarl].learnLevel = {3, 8, 1, 0, 0, 0, 0, 0, 0, 0};
  b[kKarl].skill = {2, 5, 8, -1, -1, -1, -1, -1, -1, -1};
  b[kKarl].expBase = 100;
  b[kKarl].expPerLevel = 100;
  // At level 5 the protagonists may take their new class or stay as they are.
  b[kKarl].ccLevel = 5;
  b[kKarl].ccList = {kKarlPaladin, kKarl, -1, -1};
  b[kAshley] = Person(kNames[kAshley], kMage, 0, {5, 15, 9, 6}, 4, 32, 30);
  b[kAshley].flag = 1;
  b[kAshley].property = {4, -1, -1, -1};
  b[kAshley].equipKind = {kStaves, kRobes, kRings, -1, -1, -1, -1, -1};
  b[kAshley].growth = {{{3, 2}, {3, 2}, {0, 1}, {2, 2}, {1, 1}, {1, 0}}};
  b[kAshley].learnLevel = {1, 1, 5, 10, 0, 0, 0, 0, 0, 0};
  b[kAshley].skill = {0, 1, 3, 4, -1, -1, -1, -1, -1, -1};
  b[kAshley].expBase = 100;
  b[kAshley].expPerLevel = 100;
  b[kAshley].ccLevel = 5;
  b[kAshley].ccList = {kAshleySage, kAshley, -1, -1};
  // Companions.
  b[kGray] = Person(kNames[kGray], kKnight, 0, {13, 2, 6, 14}, 4, 55, 0);
  b[kGray].property = {2, -1, -1, -1};
  b[kGray].equipKind = {kSwords, kHeavyArmour, kRings, -1, -1, -1, -1, -1};
  b[kGray].growth = {{{6, 2}, {0, 0}, {2, 1}, {0, 0}, {1, 0}, {2, 2}}};
  b[kGray].expBase = 120;
  b[kGray].expPerLevel = 110;
  b[kMia] = Person(kNames[kMia], kArcher, 0, {11, 5, 14, 7}, 5, 38, 6);
  b[kMia].property = {9, -1, -1, -1};
  b[kMia].equipKind = {kBows, kLightArmour, kRings, -1, -1, -1, -1, -1};
  b[kMia].growth = {{{4, 2}, {1, 0}, {2, 1}, {0, 1}, {2, 2}, {1, 1}}};
  b[kMia].learnLevel = {6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  b[kMia].skill = {5, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  b[kMia].expBase = 100;
  b[kMia].expPerLevel = 100;
  // Enemies.
  b[kGoblin] = Person(kNames[kGoblin], kMonster, 1, {9, 0, 8, 6}, 5, 25, 0);
  b[kGoblin].growth = {{{3, 2}, {0, 0}, {1, 1}, {0, 0}, {1, 0}, {1, 0}}};
  b[kGoblin].expBase = 50;
  b[kGoblin].expPerLevel = 50;
  b[kShaman] = Person(kNames[kShaman], kMonster, 1, {5, 10, 7, 5}, 4, 22, 24);
  b[kShaman].growth = {{{2, 1}, {2, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 1}}};
  b[kShaman].learnLevel = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  b[kShaman].skill = {1, 0, -1, -1, -1, -1, -1, -1, -1, -1};  // 治療, 火球
  b[kShaman].expBase = 60;
  b[kShaman].expPerLevel = 50;
  // The goblins' leader on map 1 (level 3 there): he comes for the
  // protagonists himself, and felling him is worth enough to take a
  // level-1 protagonist to level 5 at once.
  b[kGoblinChief] = Person(kNames[kGoblinChief], kMonster, 1, {8, 2, 8, 4}, 5, 14, 0);
  b[kGoblinChief].growth = {{{4, 2}, {0, 0}, {2, 1}, {0, 0}, {1, 0}, {1, 1}}};
  b[kGoblinChief].expBase = 280;
  b[kGoblinChief].expPerLevel = 50;
  b[kSkeleton] = Person(kNames[kSkeleton], kUndead, 1, {11, 0, 5, 9}, 4, 30, 0);
  b[kSkeleton].property = {11, -1, -1, -1};
  b[kSkeleton].growth = {{{4, 2}, {0, 0}, {1, 1}, {0, 0}, {1, 0}, {1, 1}}};
  b[kSkeleton].shadow = 1;
  b[kDarkKnight] = Person(kNames[kDarkKnight], kKnight, 1, {18, 8, 10, 16}, 5, 90, 20);
  b[kDarkKnight].property = {7, 6, -1, -1};
  b[kDarkKnight].growth = {{{8, 4}, {2, 0}, {2, 2}, {1, 0}, {1, 1}, {2, 2}}};
  b[kDarkKnight].learnLevel = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  b[kDarkKnight].skill = {2, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  b[kDarkKnight].shadow = 2;
  // Class changes of the protagonists.
  b[kKarlPaladin] = b[kKarl];
  b[kKarlPaladin].cls = kPaladin;
  b[kKarlPaladin].property = {10, -1, -1, -1};
  b[kKarlPaladin].growth = {{{7, 4}, {2, 1}, {3, 2}, {1, 1}, {2, 2}, {3, 1}}};
  b[kKarlPaladin].learnLevel = {3, 8, 1, 20, 0, 0, 0, 0, 0, 0};
  b[kKarlPaladin].skill = {2, 5, 8, 1, -1, -1, -1, -1, -1, -1};
  b[kKarlPaladin].ccLevel = 0;
  b[kKarlPaladin].ccList = {-1, -1, -1, -1};
  b[kAshleySage] = b[kAshley];
  b[kAshleySage].cls = kSage;
  b[kAshleySage].growth = {{{4, 2}, {4, 3}, {0, 1}, {3, 2}, {1, 2}, {1, 1}}};
  b[kAshleySage].ccLevel = 0;
  b[kAshleySage].ccList = {-1, -1, -1, -1};

  std::vector<Bytes> recs;
  for (auto& s : b) recs.push_back(fx::BaseRecord(s));
  return fx::TableFile(recs);
}

Bytes Flags() {
  std::vector<fx::FlagSpec> f = {
      {"雲霧", 1, 1},          // the fog option, kept across battles
      {"序章完成", 0, 1},
      {"第一戰勝利", 0, 1},
      {"格雷加入", 0, 1},
      {"米亞加入", 0, 1},
      {"寶箱01", 0, 1},
      {"寶箱02", 0, 1},
      {"寶箱03", 0, 1},
      {"援軍出現", 0, 0},      // battle-local
      {"頭目出現", 0, 0},
      {"男女旗標", 0, 1},      // set: battles give plain experience; clear: 30 percent more
      {"卡爾序章", 0, 1},      // town 7's opening has run
      {"艾希莉序章", 0, 1},    // town 20's opening has run
      {"艾希莉主角", 0, 1},    // the second protagonist leads: set by town 20, cleared by town 7

      {"皇帝", 0, 1},          // the ending's captions of the crowned hero
  };
  std::vector<Bytes> recs;
  for (auto& s : f) recs.push_back(fx::FlagRecord(s));
  return fx::TableFile(recs);
}

const sample::Register reg("20_tables", [](sample::SampleSet& s) {
  s.Add("Data", "Name.txt", fx::NameText(kNames));
  s.Add("Data", "SceName.dat", fx::SceneNameFile({"序章 出發", "第一章 森林的哥布林", "第二章 古堡的亡靈"}));
  s.Add("Data", "BitMap.dat", Flags());
  s.Add("Data", "Item.dat", Items());
  s.Add("Data", "BaseData.dat", BaseData());
  s.Add("Data", "Class.dat", Classes());
  s.Add("Data", "Skill.dat", Skills());
  s.Add("Data", "MapEff.dat", Terrain());
  s.Add("Data", "Property.dat", Properties());
  s.Add("Data", "MUSIC.dat", fx::MusicFile({{1, 2}, {1, 3}, {4, 3}}));
});

}  // namespace
