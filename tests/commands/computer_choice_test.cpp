// The computer's choice: the attack, skill and item scores on small worlds,
// the expected change of a result and the worth of status effects.
#include <string>

#include "commands/computer_test_support.h"

#include "commands/computer_internal.h"
#include "engine/random.h"

namespace {

using cpt::ComputerWorld;
using cpt::QueueOf;

// Weapons of these tests, after the battle tables' five items.
enum : int16_t {
  kKeenSword = 5,   // reach 1, hit +90
  kGuardSword = 6,  // reach 1, hit +80
  kWideAxe = 7,     // reach 1, half-width 1 (an area of radius 1), hit +100
  kLongBow = 8,     // reach 2-3, hit +100
};

// Skills of these tests, after the battle tables' five skills.
enum : int32_t {
  kFogSkill = 5,    // poison (code 9) at 100 %, no damage, radius 1, reach 1-3, on opponents
  kFireball = 6,    // HP kind 2 power 30, hit 100, reach 1-4, on opponents, MP 5
  kOddSkill = 7,    // effects 5 and 32 at 60 %, HP kind 2 power 10, reach 1, on opponents
};

class ComputerChoice : public ComputerWorld {
 protected:
  void SetUp() override {
    ComputerWorld::SetUp();
    std::vector<fx::Bytes> items;
    {
      fx::ItemSpec s;
      s.name = "劍";
      s.equipKind = 1;
      s.category = 1;
      s.attackMin = 1;
      s.attackMax = 1;
      items.push_back(fx::ItemRecord(s));
      s.name = "弓";
      s.attackMin = 2;
      s.attackMax = 3;
      items.push_back(fx::ItemRecord(s));
      s.name = "槍";
      s.attackArea = 1;
      s.attackMin = 1;
      s.attackMax = 2;
      items.push_back(fx::ItemRecord(s));
      fx::ItemSpec charm;
      charm.name = "火符";
      charm.useTarget = 1;
      charm.useHit = 100;
      charm.useHP = 30;
      charm.useMin = 1;
      charm.useMax = 2;
      charm.useHalfWidth = 1;
      charm.attackMax = 0;
      items.push_back(fx::ItemRecord(charm));
      fx::ItemSpec salve;
      salve.name = "藥";
      salve.useTarget = 2;
      salve.useHit = 100;
      salve.useHP = -40;
      salve.useMax = 1;
      salve.attackMax = 0;
      items.push_back(fx::ItemRecord(salve));
      s = fx::ItemSpec();
      s.name = "利劍";
      s.equipKind = 1;
      s.category = 1;
      s.attackMin = 1;
      s.attackMax = 1;
      s.hit = 90;
      items.push_back(fx::ItemRecord(s));
      s.name = "守劍";
      s.hit = 80;
      items.push_back(fx::ItemRecord(s));
      s.name = "巨斧";
      s.hit = 100;
      s.attackHalfWidth = 1;
      items.push_back(fx::ItemRecord(s));
      s.name = "長弓";
      s.attackHalfWidth = 0;
      s.attackMin = 2;
      s.attackMax = 3;
      items.push_back(fx::ItemRecord(s));
    }
    tables.Set("Item.dat", fx::TableFile(items));
    std::vector<fx::Bytes> skills;
    {
      // The battle tables' five, as far as these tests use them.
      fx::SkillSpec s;
      s.name = "斬擊";
      s.type = 1;
      s.costKind = 1;
      s.hit = 80;
      s.hpKind = 1;
      s.hpPower = 100;
      s.maxRange = 1;
      s.minRange = 1;
      skills.push_back(fx::SkillRecord(s));
      skills.push_back(fx::SkillRecord(s));
      fx::SkillSpec heal;
      heal.name = "治療";
      heal.costKind = 1;
      heal.cost = 8;
      heal.hit = 100;
      heal.hpKind = 2;
      heal.hpPower = -50;
      heal.targetKind = 1;
      heal.minRange = 0;
      heal.maxRange = 2;
      heal.presentation = 2;
      skills.push_back(fx::SkillRecord(heal));
      skills.push_back(fx::SkillRecord(s));
      skills.push_back(fx::SkillRecord(s));
      fx::SkillSpec fog;
      fog.name = "毒霧";
      fog.costKind = 1;
      fog.hit = 100;
      fog.hpKind = 0;
      fog.effect = {9, 0, 0};
      fog.effectChance = {100, 0, 0};
      fog.targetKind = 0;
      fog.halfWidth = 1;
      fog.minRange = 1;
      fog.maxRange = 3;
      fog.presentation = 2;
      skills.push_back(fx::SkillRecord(fog));
      fx::SkillSpec fire;
      fire.name = "火球";
      fire.costKind = 1;
      fire.cost = 5;
      fire.hit = 100;
      fire.hpKind = 2;
      fire.hpPower = 30;
      fire.targetKind = 0;
      fire.minRange = 1;
      fire.maxRange = 4;
      fire.presentation = 2;
      skills.push_back(fx::SkillRecord(fire));
      fx::SkillSpec odd = fire;
      odd.name = "怪招";
      odd.cost = 0;
      odd.hpPower = 10;
      odd.maxRange = 1;
      odd.effect = {5, 32, 0};
      odd.effectChance = {60, 60, 0};
      skills.push_back(fx::SkillRecord(odd));
    }
    tables.Set("Skill.dat", fx::TableFile(skills));
    bt::LoadTables(tables);
  }

  // The unit decides as its side's driver would; no draw varies a damage.
  void Decide(int32_t unit) {
    ScriptRandom(std::vector<int32_t>(4000, 0));
    gComputerTurn.SetUnit(unit);
    gComputerTurn.ClearQueue();
    gComputerTurn.DecideUnit();
  }
  static const ActionRequestRecord& Request() { return gComputerTurn.GetRequest(); }
  static int32_t Data(int32_t unit, int32_t no) { return Icon(unit)->GetCharData()->GetData(no); }
};

// a strikes b for 20 at hit 90 (18 on b's 15 HP: a kill), b answers with 4 at hit 80.
TEST_F(ComputerChoice, AttackKillingWithACounter) {
  fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1);
  a.items = {kKeenSword};
  a.weaponSlot = 0;
  a.strength = 20;
  b.items = {kGuardSword};
  b.weaponSlot = 0;
  b.strength = 4;
  b.hp = 15;
  Place({"a b"}, {a, b});
  NoUnitEvents();
  Mind(0, 1);
  ASSERT_EQ(Data(0, attr::kAttackPower) - Data(1, attr::kDefencePower), 20);
  ASSERT_EQ(Data(1, attr::kAttackPower) - Data(0, attr::kDefencePower), 4);
  ASSERT_EQ(Data(0, attr::kHitRate) - Data(1, attr::kEvasion), 90);
  ASSERT_EQ(Data(1, attr::kHitRate) - Data(0, attr::kEvasion), 80);
  Decide(0);
  EXPECT_EQ(Request().attackScore, 72);
  EXPECT_EQ(Request().attackValue, 18 - 3);
  EXPECT_EQ(Request().kind, ActionRequestRecord::kAttack);
  EXPECT_EQ(Request().attackStartX, 0);
  EXPECT_EQ(Request().attackTargetX, 1);
  EXPECT_EQ(QueueOf(gComputerTurn), (std::vector<int32_t>{2, 11, 3, 4, 13, 8, 14, 9, 10, 12, 1}));
}

struct AttackCase {
  const char* name;
  int32_t strength;   // of a (b's stamina is 0)
  int32_t hp;         // of b
  bool preferred;     // b is a's p0
  int32_t score;
  int32_t kind;
};

TEST_F(ComputerChoice, AttackScores) {
  const std::vector<AttackCase> cases = {
      {"unhurtable", 0, 100, false, 45, ActionRequestRecord::kNone},
      {"hurt", 5, 100, false, 60, ActionRequestRecord::kAttack},
      {"killed", 5, 4, false, 72, ActionRequestRecord::kAttack},
      {"preferred kill", 5, 4, true, 82, ActionRequestRecord::kAttack},
      {"preferred unhurtable", 0, 4, true, 55, ActionRequestRecord::kNone},
  };
  for (const AttackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1);
    a.items = {kWideAxe};
    a.weaponSlot = 0;
    a.strength = c.strength;
    b.hp = c.hp;
    Place({"a b"}, {a, b});
    NoUnitEvents();
    Mind(0, 1, {c.preferred ? 1 : -1, -1, -1, -1});
    Decide(0);
    EXPECT_EQ(Request().attackScore, c.score);
    EXPECT_EQ(Request().kind, c.kind);
    if (c.kind == ActionRequestRecord::kNone) {
      EXPECT_EQ(QueueOf(gComputerTurn), (std::vector<int32_t>{11, 10, 12, 1}));
    }
  }
}

// An axe sweeping a radius of 1 catches two own units at once: 60 + 60.
TEST_F(ComputerChoice, TwoUnitsUnderOneBlow) {
  fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1), c = bt::Unit('c', 1);
  a.items = {kWideAxe};
  a.weaponSlot = 0;
  a.strength = 5;
  Place({"a b", "0 c"}, {a, b, c});
  NoUnitEvents();
  Mind(0, 1);
  Decide(0);
  EXPECT_EQ(Request().attackScore, 120);
  EXPECT_EQ(Request().kind, ActionRequestRecord::kAttack);
}

// Equal attacks: the later candidate wins (here the later aim cell).
TEST_F(ComputerChoice, EqualAttacksTakeTheLaterCandidate) {
  fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1), c = bt::Unit('c', 1);
  a.items = {kKeenSword};
  a.weaponSlot = 0;
  a.strength = 5;
  Place({"0 b 0", "0 a 0", "0 c 0"}, {a, b, c});
  NoUnitEvents();
  Mind(0, 1);
  Decide(0);
  EXPECT_EQ(Request().attackScore, 60);
  // b and c are worth the same; the one whose cell the weapon's search lists later wins.
  RangeData probe;
  Icon(0)->GetAttackRange(probe);
  FindRange(probe);
  int32_t later = -1;
  for (int32_t i = 0; i < probe.count; ++i)
    if (static_cast<int8_t>(probe.resultX[static_cast<size_t>(i)]) == 1) later = i;
  ASSERT_GE(later, 0);
  EXPECT_EQ(Request().attackTargetX, 1);
  EXPECT_EQ(Request().attackTargetY, static_cast<int8_t>(probe.resultY[static_cast<size_t>(later)]));
}

struct HealCase {
  const char* name;
  int32_t hp;  // of the hurt ally (base maximum 45)
  int32_t skillScore;
  int32_t kind;
};

// A healer next to an enemy it could strike for 60, and a hurt ally.
TEST_F(ComputerChoice, HealAgainstAttack) {
  const std::vector<HealCase> cases = {
      {"below a third", 10, 61, ActionRequestRecord::kSkill},
      {"below a half", 20, 50, ActionRequestRecord::kAttack},
      {"full", 45, 0, ActionRequestRecord::kAttack},
  };
  for (const HealCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    fx::BattleUnit a = bt::Unit('a', 3), ally = bt::Unit('h', 3), b = bt::Unit('b', 1);
    a.items = {kKeenSword};
    a.weaponSlot = 0;
    a.strength = 5;
    a.skills = {fx::kHealSkill};
    a.magic = 10;
    a.hp = a.maxHP = 45;
    ally.hp = c.hp;
    ally.maxHP = 45;
    Place({"b a h"}, {a, ally, b});
    NoUnitEvents();
    Mind(0, 1);
    Decide(0);
    EXPECT_EQ(Request().attackScore, 60);
    EXPECT_EQ(Request().skillScore, c.skillScore);
    EXPECT_EQ(Request().kind, c.kind);
    if (c.kind == ActionRequestRecord::kSkill) {
      EXPECT_EQ(Request().skillTargetX, 2);
      EXPECT_EQ(Request().skillPos, 0);
    }
  }
}

// A poison fog over three opponents scores 60, over two nothing.
TEST_F(ComputerChoice, PoisonFog) {
  for (bool three : {true, false}) {
    SCOPED_TRACE(three);
    Fresh();
    fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1), c = bt::Unit('c', 1), d = bt::Unit('d', 1);
    a.skills = {kFogSkill};
    b.maxHP = c.maxHP = d.maxHP = 100;
    std::vector<fx::BattleUnit> units{a, b, c};
    std::vector<std::string> rows{"a 0 b 0", "0 0 c 0"};
    if (three) {
      units.push_back(d);
      rows = {"a 0 b 0", "0 0 c d"};
    }
    Place(rows, units);
    NoUnitEvents();
    Mind(0, 1);
    Decide(0);
    // Poison is worth 4 x 100 / 10 on each unit it takes.
    EXPECT_EQ(Request().skillScore, three ? 60 : 0);
    EXPECT_EQ(Request().kind, three ? ActionRequestRecord::kSkill : ActionRequestRecord::kNone);
    if (three) {
      EXPECT_EQ(Request().skillValue, 3 * 40);
    }
  }
}

// Outcome chances that do not add to 100 are reported for each of the two
// predictions of every unit, and the skill is still scored.
TEST_F(ComputerChoice, OddChancesAreReportedAndScored) {
  fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1);
  a.skills = {kOddSkill};
  a.magic = 20;
  Place({"a b"}, {a, b});
  NoUnitEvents();
  Mind(0, 1);
  ClearLog();
  Decide(0);
  EXPECT_EQ(bt::LogLines(), (std::vector<std::string>{"警告: 傷害值比率的總和不是100: 0, 60, 60",
                                                      "警告: 傷害值比率的總和不是100: 0, 60, 60"}));
  EXPECT_GE(Request().skillScore, 60);
}

// Once a heal was seen, every later aim of that evaluation adds the distance
// to the nearest opponent: here the fireball aimed after the heal.
TEST_F(ComputerChoice, HealingFlagAddsTheDistance) {
  fx::BattleUnit a = bt::Unit('a', 3), ally = bt::Unit('h', 3), b = bt::Unit('b', 1);
  a.skills = {fx::kHealSkill, kFireball};
  a.magic = 10;
  ally.hp = 44;
  ally.maxHP = 45;
  b.hp = 200;
  b.maxHP = 200;
  Place({"h a 0 0 b"}, {a, ally, b});
  NoUnitEvents();
  Mind(0, 1);
  Decide(0);
  // The fireball (60, value its expected loss) beats the heal (15).
  EXPECT_EQ(Request().skillPos, 1);
  EXPECT_EQ(Request().skillScore, 60);
  // Its value: the loss it does plus 3 tiles to b.
  AttackResultRecord r;
  ScriptRandom(std::vector<int32_t>(100, 0));
  gScene.CalcSkillDamage(kFireball, 0, 2, r);
  const int32_t loss = gComputerTurn.ExpectedChange(r, true) * r.hitChance / 100;
  EXPECT_EQ(Request().skillValue, loss + 3);
}

// Preferences count in modes 1-3, never in modes 4 and 5.
TEST_F(ComputerChoice, NoPreferenceInChestAndTileModes) {
  Place({"a b"}, {bt::Unit('a', 3), bt::Unit('b', 1)});
  for (uint8_t mode : {0, 1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(mode);
    Mind(0, mode, {1, -1, -1, -1});
    gComputerTurn.SetUnit(0);
    gComputerTurn.Request().aiParams = {1, -1, -1, -1};
    EXPECT_EQ(gComputerTurn.IsPreferredTarget(1), mode != 4 && mode != 5);
    EXPECT_FALSE(gComputerTurn.IsPreferredTarget(0));
  }
}

TEST_F(ComputerChoice, HasSkillOfType) {
  fx::BattleUnit a = bt::Unit('a', 3);
  a.skills = {fx::kHealSkill};  // type 0
  Place({"a"}, {a});
  EXPECT_TRUE(gComputerTurn.HasSkillOfType(0, 0));
  EXPECT_FALSE(gComputerTurn.HasSkillOfType(0, 1));
  EXPECT_EQ(GetLogLine(0), "");
  EXPECT_FALSE(gComputerTurn.HasSkillOfType(5, 0));
  EXPECT_EQ(GetLogLine(0), "欲檢查有無法術的對象編號超出範圍: 5");
}

// The expected change over hits and outcomes, raw and capped.
TEST_F(ComputerChoice, ExpectedChange) {
  fx::BattleUnit b = bt::Unit('b', 1);
  b.hp = 30;
  b.maxHP = 50;
  b.mp = 5;
  b.maxMP = 20;
  Place({"b"}, {b});
  ASSERT_EQ(Data(0, attr::kBaseMaxHP), 50);
  AttackResultRecord r;
  r.target = 0;
  r.normalChance = 70;
  r.criticalChance = 20;
  r.specialChance = 10;
  r.hits = 2;
  r.rawHP[0] = {10, 20, 30};
  r.rawHP[1] = {10, 20, 30};
  r.rawMP[0] = {1, 1, 1};
  r.rawHP[2] = {1000, 1000, 1000};  // beyond the hits: not counted
  r.clampedHP = r.rawHP;
  r.clampedMP = r.rawMP;
  // Raw: (11 x 70 + 21 x 20 + 31 x 10) + (10 x 70 + 20 x 20 + 30 x 10) = 2900, / 100 = 29.
  EXPECT_EQ(gComputerTurn.ExpectedChange(r, false), 29);
  // Capped: HP 2 x (700 + 400 + 300) / 100 = 28 (within 30), MP 1.
  EXPECT_EQ(gComputerTurn.ExpectedChange(r, true), 29);
  // A loss above what is left is cut to it.
  r.clampedHP[0] = {40, 40, 40};
  r.clampedHP[1] = {40, 40, 40};
  EXPECT_EQ(gComputerTurn.ExpectedChange(r, true), 30 + 1);
  // A gain is cut to the room below the base maximum: 50 - 30 = 20.
  r.clampedHP[0] = {-40, -40, -40};
  r.clampedHP[1] = {-40, -40, -40};
  r.clampedMP[0] = {-30, -30, -30};
  EXPECT_EQ(gComputerTurn.ExpectedChange(r, true), -20 - 15);
  // Above the base maximum (equipment) there is no room: never a loss.
  Icon(0)->GetCharData()->SetData(attr::kHP, 60);
  Icon(0)->GetCharData()->SetData(attr::kMP, 25);
  EXPECT_EQ(gComputerTurn.ExpectedChange(r, true), 0);
  EXPECT_EQ(GetLogLine(0), "");
  r.specialChance = 0;
  r.hits = 0;
  EXPECT_EQ(gComputerTurn.ExpectedChange(r, false), 0);
  EXPECT_EQ(GetLogLine(0), "警告: 傷害值比率的總和不是100: 70, 20, 0");
}

struct StatusCase {
  int32_t code;
  int32_t counter;  // the status whose force matters (its counter attribute), 0 for none
  int32_t whenOff, whenOn;
};

// The worth of each effect code on a unit with base HP 50, base MP 40, MP 30,
// attack 12 and a type-0 skill, with its status off and on.
TEST_F(ComputerChoice, StatusValueRows) {
  fx::BattleUnit u = bt::Unit('u', 1);
  u.hp = 50;
  u.maxHP = 50;
  u.mp = 30;
  u.maxMP = 40;
  u.strength = 12;
  u.skills = {fx::kHealSkill};
  Place({"u"}, {u});
  const int32_t attack = Data(0, attr::kAttackPower);
  const std::vector<StatusCase> cases = {
      {9, attr::kCounter69, 20, 0},       {10, attr::kCounter70, attack, 0}, {11, attr::kCounter74, 30, 0},
      {12, attr::kCounter75, 0, 0},       {14, attr::kCounter77, 20, 0},     {15, attr::kCounter78, 16, 0},
      {26, attr::kCounter69, 0, 20},      {27, attr::kCounter70, 0, attack}, {28, attr::kCounter74, 0, 30},
      {29, attr::kCounter75, 0, 0},       {40, attr::kCounter72, 20, 0},     {41, attr::kCounter73, attack, 0},
      {42, attr::kCounter71, attack, 0},  {0, 0, 0, 0},                      {52, 0, 0, 0},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.code);
    AttackResultRecord r;
    r.target = 0;
    r.hits = 1;
    r.effectCode = {c.code, -1, -1};
    r.effectChance = {100, 0, 0};
    if (c.counter != 0) Icon(0)->GetCharData()->SetData(c.counter, 0);
    EXPECT_EQ(gComputerTurn.StatusValue(r), c.whenOff);
    if (c.counter != 0) {
      Icon(0)->GetCharData()->SetData(c.counter, 2);
      EXPECT_EQ(gComputerTurn.StatusValue(r), c.whenOn);
      Icon(0)->GetCharData()->SetData(c.counter, 0);
    }
  }
  // Weight: chance x hits, at most 100; three slots add up.
  AttackResultRecord r;
  r.target = 0;
  r.hits = 2;
  r.effectCode = {9, 14, 11};
  r.effectChance = {70, 20, 0};
  EXPECT_EQ(gComputerTurn.StatusValue(r), 20 + 40 * 20 / 100);
  r.effectChance = {30, 0, 0};
  EXPECT_EQ(gComputerTurn.StatusValue(r), 60 * 20 / 100);
}

// Codes 16-25 are worth something by the unit's shares: 43 attack, 44
// defence and 46 magic (percent, 100 plain), 45 hit and 47 movement (0
// plain), each moved by its buff (attribute 21 attack, 22 magic, 23 defence,
// 24 hit, 25 movement): raised (1), none (0) or lowered (-1). "half" stands
// for half the matching power (attribute 48, 54 or 49) as it reads then.
TEST_F(ComputerChoice, StatusValueRowsOfTheShares) {
  fx::BattleUnit u = bt::Unit('u', 1);
  u.hp = 50;
  u.maxHP = 50;
  u.strength = 12;
  u.magic = 10;
  u.stamina = 9;
  Place({"u"}, {u});
  struct ShareCase {
    int32_t code, buff, power;  // power: the attribute halved, 0 for the fixed 50
    int32_t raised, none, lowered;  // 1 when the row is worth something
  };
  const std::vector<ShareCase> cases = {
      {16, attr::kMoveBuff, 0, 0, 1, 1},    {17, attr::kAttackBuff, 48, 0, 1, 1},
      {18, attr::kMagicBuff, 54, 0, 1, 1},  {19, attr::kDefenceBuff, 49, 0, 1, 1},
      {20, attr::kHitBuff, 0, 0, 1, 1},     {21, attr::kMoveBuff, 0, 1, 1, 0},
      {22, attr::kAttackBuff, 48, 1, 1, 0}, {23, attr::kMagicBuff, 54, 1, 1, 0},
      {24, attr::kDefenceBuff, 49, 1, 1, 0}, {25, attr::kHitBuff, 0, 1, 1, 0},
  };
  clCharData* c = Icon(0)->GetCharData();
  for (const ShareCase& k : cases) {
    for (const int32_t buff : {1, 0, -1}) {
      SCOPED_TRACE(std::to_string(k.code) + " buff " + std::to_string(buff));
      c->SetData(k.buff, buff);
      AttackResultRecord r;
      r.target = 0;
      r.hits = 1;
      r.effectCode = {k.code, -1, -1};
      r.effectChance = {100, 0, 0};
      const int32_t worth = k.power == 0 ? 50 : c->GetData(k.power) / 2;
      ASSERT_GT(worth, 0);
      const int32_t on = buff > 0 ? k.raised : buff == 0 ? k.none : k.lowered;
      EXPECT_EQ(gComputerTurn.StatusValue(r), on ? worth : 0);
      c->SetData(k.buff, 0);
    }
  }
  // The shares really moved: a raised attack reads 120, a lowered one 80.
  c->SetData(attr::kAttackBuff, 1);
  EXPECT_EQ(c->GetData(attr::kAttackFactor), 120);
  c->SetData(attr::kAttackBuff, -1);
  EXPECT_EQ(c->GetData(attr::kAttackFactor), 80);
  c->SetData(attr::kAttackBuff, 0);
}

// Equal skill aims: the first one stays. a cannot move and has only the
// fireball; b and c, alike, stand one tile above and below it.
TEST_F(ComputerChoice, EqualSkillAimsKeepTheFirst) {
  fx::BattleUnit a = bt::Unit('a', 3), b = bt::Unit('b', 1), c = bt::Unit('c', 1);
  a.skills = {kFireball};
  a.magic = 10;
  a.mp = 20;
  a.maxMP = 20;
  a.attrs[attr::kBaseMove] = 0;
  Place({"0 b 0", "0 a 0", "0 c 0"}, {a, b, c});
  NoUnitEvents();
  Mind(0, 1);
  ASSERT_EQ(HP(1), HP(2));
  Decide(0);
  ASSERT_EQ(Request().kind, ActionRequestRecord::kSkill);
  EXPECT_EQ(Request().skillStartX, 1);
  EXPECT_EQ(Request().skillStartY, 1);
  // b and c are worth the same; the one whose cell the skill's search lists first wins.
  RangeData probe;
  Icon(0)->GetSkillRange(0, probe);
  FindRange(probe);
  int32_t first = -1;
  for (int32_t i = 0; i < probe.count && first < 0; ++i) {
    const int32_t x = static_cast<int8_t>(probe.resultX[static_cast<size_t>(i)]);
    const int32_t y = static_cast<int8_t>(probe.resultY[static_cast<size_t>(i)]);
    if (x == 1 && (y == 0 || y == 2)) first = i;
  }
  ASSERT_GE(first, 0);
  EXPECT_EQ(Request().skillTargetX, 1);
  EXPECT_EQ(Request().skillTargetY, static_cast<int8_t>(probe.resultY[static_cast<size_t>(first)]));
}

struct KindCase {
  int64_t a, av, s, sv, i, iv;
  int32_t kind;
};

// Which kind wins from the three scores and values: a higher score wins; at
// equal scores the attack keeps a skill or item of no greater value, the
// skill an item of no greater value.
TEST(ComputerKindTies, PickTable) {
  const int32_t A = ActionRequestRecord::kAttack, S = ActionRequestRecord::kSkill, I = ActionRequestRecord::kItem;
  const std::vector<KindCase> cases = {
      {60, 5, 60, 5, 60, 5, A},   {60, 5, 60, 6, 0, 0, S},   {60, 5, 61, 0, 0, 0, S},
      {61, 0, 60, 99, 0, 0, A},   {60, 5, 0, 0, 60, 6, I},   {60, 5, 0, 0, 60, 5, A},
      {0, 0, 60, 5, 60, 5, S},    {0, 0, 60, 5, 60, 6, I},   {0, 0, 0, 0, 0, 0, A},
      {60, 5, 60, 6, 60, 6, S},   {70, 0, 60, 0, 70, 1, I},  {60, -5, 60, -3, 0, 0, S},
      {60, 7, 60, 6, 60, 7, A},   {50, 0, 60, 9, 61, 0, I},  {60, 6, 60, 7, 60, 8, I},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.av) + " " + std::to_string(c.s) + "/" +
                 std::to_string(c.sv) + " " + std::to_string(c.i) + "/" + std::to_string(c.iv));
    EXPECT_EQ(choice::PickKind(c.a, c.av, c.s, c.sv, c.i, c.iv), c.kind);
  }
}

}  // namespace
