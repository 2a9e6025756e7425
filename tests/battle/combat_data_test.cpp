// The combat record of an action: targets, rolled results, counterattack,
// animation names and experience; the experience formula.
#include <cstring>
#include <memory>
#include <utility>

#include "battle/battle_test_support.h"
#include "data/chest.h"

namespace {

using bt::BattleRulesTest;
using fx::BattleUnit;

// The combat tests place a small world, fill an ActionRequestRecord, let gScene.GetCombatData
// write a CombatRecord from it, and check single fields or the whole byte image against a spec
// built by the fixtures. Scripted tests also pin the number and order of the random draws. SetUp
// swaps in its own skill, item and base tables; the tests depend on the record positions, because
// those numbers appear in the animation names. ExpTest hands ready-made results straight to
// CalcExp, and MapOpsTest covers facing and chest lookup on the plain battle tables.
class CombatDataTest : public BattleRulesTest {
 protected:
  // Battle skills 0-4, copies of skill 0 up to 11, then 12 a heal of the own
  // side (MP 8, kind 2, quick 5) and 13 a miss on every unit but the actor
  // (radius 6, hit 0, no values). Items: battle items 0-4, copies of the
  // sword up to 6, 7 the fire charm, 8 a halberd (reach 1, radius 1).
  // Base records 4 and 5 are worth 100 and 50.
  void SetUp() override {
    // The base set-up assigns and loads tables_, so it has to run first; a table set before it
    // would be overwritten.
    BattleRulesTest::SetUp();
    // A second set that stays unchanged, so stock records can be copied out of it while SetTable
    // alters tables_.
    fx::TableFiles t = fx::BattleTables();
    std::vector<fx::Bytes> skills;
    fx::SkillSpec cut;
    cut.name = "斬擊";
    cut.type = 1;
    cut.costKind = 1;
    cut.cost = 6;
    cut.hit = 80;
    cut.hpKind = 1;
    cut.hpPower = 100;
    cut.minRange = 1;
    cut.maxRange = 1;
    cut.quickAni = 3;
    // Twelve copies fill numbers 0 to 11, so the two skills pushed later become 12 and 13. Tests
    // use both as plain numbers, so a record inserted before them breaks those tests.
    for (int i = 0; i < 12; ++i) skills.push_back(fx::SkillRecord(cut));
    // Keep the battle skills 1-4 in their places.
    skills[fx::kDoubleCut] = Record(t, "Skill.dat", fx::kDoubleCut, 147);
    skills[fx::kHealSkill] = Record(t, "Skill.dat", fx::kHealSkill, 147);
    skills[fx::kGaleSkill] = Record(t, "Skill.dat", fx::kGaleSkill, 147);
    skills[fx::kBlastSkill] = Record(t, "Skill.dat", fx::kBlastSkill, 147);
    fx::SkillSpec heal;
    heal.name = "治癒";
    heal.costKind = 1;
    heal.cost = 8;
    heal.hit = 100;
    heal.hpKind = 2;
    heal.hpPower = -50;
    heal.targetKind = 1;
    heal.minRange = 0;
    heal.maxRange = 2;
    heal.presentation = 2;
    heal.quickAni = 5;
    skills.push_back(fx::SkillRecord(heal));  // 12
    fx::SkillSpec miss;
    miss.name = "霧";
    miss.targetKind = 7;
    miss.minRange = 0;
    miss.maxRange = 0;
    // From the middle of the 9 by 5 board used below, a corner is 4 columns and 2 rows away, so 6
    // steps cover the whole board.
    miss.halfWidth = 6;
    miss.presentation = 2;
    skills.push_back(fx::SkillRecord(miss));  // 13
    SetTable("Skill.dat", skills);

    // The position in this list is the item number. Only the stock items have named constants
    // here; 7 and 8 are written as numbers in the tests, so the order of the pushes matters.
    std::vector<fx::Bytes> items;
    for (int i = 0; i < fx::kBattleItemCount; ++i) items.push_back(Record(t, "Item.dat", i, 176));
    items.push_back(Record(t, "Item.dat", fx::kSwordItem, 176));  // 5
    items.push_back(Record(t, "Item.dat", fx::kSwordItem, 176));  // 6
    items.push_back(Record(t, "Item.dat", fx::kFireCharm, 176));  // 7
    fx::ItemSpec halberd;
    halberd.name = "戟";
    halberd.equipKind = 1;
    halberd.category = 1;
    halberd.attackMin = 1;
    halberd.attackMax = 1;
    // Radius 1 takes in the neighbours of the aimed tile: an attack aimed at (2, 1) finds b there
    // and also c on (2, 2).
    halberd.attackHalfWidth = 1;
    items.push_back(fx::ItemRecord(halberd));  // 8
    SetTable("Item.dat", items);

    std::vector<fx::Bytes> bases;
    // The index is the base number. Bases 1, 2 and 3 are worth 90, 30 and 60; the worth of a
    // defeated unit's base is the starting point of the experience sums below.
    const int exp[6] = {100, 90, 30, 60, 100, 50};
    for (int k = 0; k < 6; ++k) {
      fx::BaseSpec b;
      b.name = "兵";
      b.equipKind[0] = 1;
      b.expBase = static_cast<uint16_t>(exp[k]);
      bases.push_back(fx::BaseRecord(b));
    }
    SetTable("BaseData.dat", bases);
  }

  // Record n of a table file made by the builders (records start at byte 24).
  static fx::Bytes Record(fx::TableFiles& t, const std::string& name, int n, size_t size) {
    const fx::Bytes& file = *t.Find(name);
    // Record 2 of a table with 147-byte records starts at 24 + 294 = 318 and ends before 465. The
    // size must be that of the named table, and record n must exist in it.
    const size_t at = 24 + size * static_cast<size_t>(n);
    return fx::Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size));
  }

  static BattleUnit Fighter(char letter, int32_t camp, int32_t base, int16_t weapon) {
    BattleUnit u = bt::Unit(letter, camp);
    u.base = base;
    u.items = {weapon};
    // A slot in the unit's own item list, not an item number; the list holds just the one weapon.
    u.weaponSlot = 0;
    return u;
  }

  // Fills only the attack fields; those for skills and items keep their defaults. The start is the
  // tile the actor strikes from. For a strip weapon toX carries a direction code instead of a
  // column.
  static ActionRequestRecord Attack(int32_t actor, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    ActionRequestRecord q;
    q.actor = actor;
    q.kind = ActionRequestRecord::kAttack;
    q.attackStartX = fromX;
    q.attackStartY = fromY;
    q.attackTargetX = toX;
    q.attackTargetY = toY;
    return q;
  }
};

TEST_F(CombatDataTest, AnAttackOnOneTargetWithItsCounterattack) {
  BattleUnit a = Fighter('a', 1, 5, fx::kSwordItem), b = Fighter('b', 3, 4, fx::kSwordItem);
  a.strength = 100;
  a.stamina = 80;
  a.agility = 360;
  // The status sits on the unit that is struck back, not on the one that counters: the result
  // against a has hit chance 100, the one against b 90.
  a.attrs[attr::kCounter70] = 3;  // status 70: the counterattack cannot miss
  b.strength = 60;
  b.stamina = 120;
  fx::PlaceBattleWorld({"0 0 0 0",
                        "0 a b 0",
                        "0 0 0 0"},
                       {a, b});
  // A landed strike takes eight draws in a fixed order: strike count, two value variations,
  // landing, kind of hit, and one for each of the three effect slots even when they are empty. The
  // last digits carry the roll, so 5010 counts as 10 against the chance of 90. Strike and
  // counterattack together take 16.
  Script({3001,                    // a strikes once
          4002, 7003,              // 40 - 2, 70 - 3
          5010, 5050,              // lands (10 < 90), normal
          6001, 6002, 6003,        // three empty slots
          3002,                    // the counterattack: b strikes once
          2001, 4005,              // 20 - 1, 40 - 1
          5099, 5020,              // lands (hit 100), normal
          6004, 6005, 6006});
  CombatRecord rec;
  gScene.GetCombatData(Attack(0, 1, 1, 2, 1), rec);
  ExpectAllDrawn();

  fx::CombatSpec e;
  e.actor = 0;
  e.kind = 0;
  e.counterattack = 1;
  e.sceneName = "Att005";
  e.counterName = "fgb004";
  e.targetCount = 1;
  fx::ResultSpec r0;
  r0.target = 1;
  r0.hitChance = 90;
  r0.normal = 100;
  r0.hits = 1;
  fx::HitRow h0;
  h0.landed = 1;
  h0.rawHP = h0.clampedHP = {38, 67, 100};
  r0.rows = {h0};
  // The counterattack goes into the result after the only target's, with the first attacker as its
  // target, while targetCount stays 1. A reader of results[1] therefore needs the counterattack
  // field to know what it holds.
  fx::ResultSpec r1 = r0;
  r1.target = 0;
  r1.hitChance = 100;
  r1.rows[0].rawHP = r1.rows[0].clampedHP = {19, 39, 100};
  e.results = {r0, r1};
  e.exp = 49;  // 38 x 100 / 100 / 1, x 130 / 100
  e.receiver = 0;
  // Comparing images also covers the fields the spec leaves at their defaults, so a stray write
  // anywhere in the record fails the test.
  EXPECT_EQ(CombatRecordToImage(rec), fx::BuildCombatRecordImage(e));
}

TEST_F(CombatDataTest, AnAttackOnTwoTargetsIsNotAnsweredAndKeepsBothResults) {
  fx::PlaceBattleWorld({"0 0 0 0",
                        "0 a b 0",
                        "0 0 c 0"},
                       {Fighter('a', 1, 5, 8), Fighter('b', 3, 4, fx::kSwordItem), Fighter('c', 3, 4, fx::kSwordItem)});
  // No draws are scripted here, so the checks are limited to values that do not depend on the
  // rolls.
  CombatRecord rec;
  gScene.GetCombatData(Attack(0, 1, 1, 2, 1), rec);
  EXPECT_EQ(rec.targetCount, 2);
  EXPECT_EQ(rec.counterattack, 0);
  EXPECT_EQ(rec.counterName[0], 0);
  EXPECT_EQ(rec.results[0].target, 1);
  EXPECT_EQ(rec.results[1].target, 2);
}

// Every hit of the first target is rolled before the second's first draw,
// and the experience sums the shares sorted from the largest.
TEST_F(CombatDataTest, TwoTargetsAreRolledInCollectionOrder) {
  BattleUnit a = Fighter('a', 1, 5, 8), b = Fighter('b', 3, 4, fx::kSwordItem), c = Fighter('c', 3, 4, fx::kSwordItem);
  a.strength = 100;
  a.stamina = 80;
  a.agility = 360;
  b.stamina = c.stamina = 120;
  fx::PlaceBattleWorld({"0 0 0 0",
                        "0 a b 0",
                        "0 0 c 0"},
                       {a, b, c});
  Script({3001, 4002, 7003, 5010, 5050, 6001, 6002, 6003,    // b: once, 40 - 2, 70 - 3, lands, normal
          3004, 4001, 7006, 5020, 5030, 6004, 6005, 6006});  // c: once, 40 - 1, 70 - 6, lands, normal
  CombatRecord rec;
  gScene.GetCombatData(Attack(0, 1, 1, 2, 1), rec);
  ExpectAllDrawn();

  fx::CombatSpec e;
  e.actor = 0;
  e.kind = 0;
  e.sceneName = "Att005";
  e.targetCount = 2;
  fx::ResultSpec rb;
  rb.target = 1;
  rb.hitChance = 90;
  rb.normal = 100;
  rb.hits = 1;
  fx::HitRow h;
  h.landed = 1;
  h.rawHP = h.clampedHP = {38, 67, 100};
  rb.rows = {h};
  fx::ResultSpec rc = rb;
  rc.target = 2;
  rc.rows[0].rawHP = rc.rows[0].clampedHP = {39, 64, 100};
  e.results = {rb, rc};
  // Shares are cut to whole numbers before they are added: 50.7 becomes 50, 49.4 becomes 49 and
  // its half 24, which makes 74. Cutting only the final sum would give 75.
  e.exp = 74;  // c's 39 x 130 / 100 = 50 first, then b's 38 x 130 / 100 = 49 halved
  e.receiver = 0;
  EXPECT_EQ(CombatRecordToImage(rec), fx::BuildCombatRecordImage(e));
}

TEST_F(CombatDataTest, AStripWeaponAimsByTheDirectionInTargetX) {
  fx::PlaceBattleWorld({"a 0 b", "0 0 0"}, {Fighter('a', 1, 5, fx::kSpearItem), Fighter('b', 3, 4, fx::kBowItem)});
  CombatRecord rec;
  gScene.GetCombatData(Attack(0, 0, 0, 4 /* right */, 0), rec);
  EXPECT_EQ(rec.targetCount, 1);
  EXPECT_EQ(rec.results[0].target, 1);
  EXPECT_EQ(rec.counterattack, 0);  // the bow's minimum is 2
  // The same record is filled again, so the zeros below also show that the earlier target and its
  // experience are gone.
  gScene.GetCombatData(Attack(0, 0, 0, 1 /* down */, 0), rec);
  EXPECT_EQ(rec.targetCount, 0);
  EXPECT_EQ(rec.exp, 0);
  EXPECT_EQ(rec.expReceiver, 0);
}

TEST_F(CombatDataTest, AnEnemysAttackGivesTheCounteringUnitItsExperience) {
  BattleUnit e = Fighter('e', 3, 1, fx::kSwordItem), p = Fighter('p', 1, 0, fx::kSwordItem);
  // With 1 HP left, a landed counterattack is a kill and earns the full worth of base 1, whatever
  // its damage roll.
  e.hp = 1;
  e.attrs[attr::kCounter70] = 2;  // p's counterattack lands
  p.strength = 50;
  fx::PlaceBattleWorld({"e p"}, {e, p});
  CombatRecord rec;
  gScene.GetCombatData(Attack(0, 0, 0, 1, 0), rec);
  ASSERT_EQ(rec.counterattack, 1);
  EXPECT_EQ(rec.expReceiver, 1);
  EXPECT_EQ(rec.exp, 117);  // a kill of base 1: 90, x 130 / 100
  // The experience comes from the counterattack's result alone, with the countering unit as the
  // one who acts.
  EXPECT_EQ(rec.exp, gScene.CalcExp(1, rec.results[1]));
}

TEST_F(CombatDataTest, ASkillPaysItsCostInHitZeroAndPutsTheActorBack) {
  BattleUnit a = bt::Unit('a', 1), c = bt::Unit('c', 1);
  a.base = 5;
  a.skills = {fx::kCutSkill, 12};
  c.hp = 50;
  fx::PlaceBattleWorld({"a 0 c 0"}, {a, c});
  ActionRequestRecord q;
  q.actor = 0;
  q.kind = ActionRequestRecord::kSkill;
  // A position in the unit's skill list, not a skill number: 1 picks skill 12 from the list above.
  q.skillPos = 1;
  // The actor stands at column 0 but casts from column 1. This difference makes the position
  // checks below meaningful, since the scene has to return the unit to column 0 afterwards.
  q.skillStartX = 1;
  q.skillTargetX = 2;
  CombatRecord rec;
  gScene.GetCombatData(q, rec);
  // The name joins the actor's base 5 and skill number 12, three digits each; the 005 in the quick
  // name comes from the skill's quickAni of 5.
  EXPECT_STREQ(rec.sceneName.data(), "S005012");
  EXPECT_STREQ(rec.quickName.data(), "Easy005");
  EXPECT_EQ(rec.kind, 2);
  EXPECT_EQ(rec.targetCount, 1);
  EXPECT_EQ(rec.results[0].target, 1);
  EXPECT_EQ(rec.results[0].actorMP[0], -8);
  EXPECT_EQ(rec.results[0].actorHP[0], 0);
  EXPECT_EQ(rec.counterattack, 0);
  EXPECT_EQ(gScene.GetIcon(0)->GetX(), 0);
  EXPECT_EQ(gScene.GetIcon(0)->GetY(), 0);
  EXPECT_EQ(rec.expReceiver, 0);
}

TEST_F(CombatDataTest, AQuickStripSkillNamesItsDirection) {
  BattleUnit a = bt::Unit('a', 1);
  a.base = 5;
  a.skills = {fx::kGaleSkill};
  // Unit numbers follow this list and not the board, so a is unit 0 although b stands further
  // left.
  fx::PlaceBattleWorld({"b 0 0 a 0"}, {a, bt::Unit('b', 3)});
  ActionRequestRecord q;
  q.actor = 0;
  q.kind = ActionRequestRecord::kSkill;
  q.skillStartX = 3;
  q.skillTargetX = 2;  // left
  CombatRecord rec;
  gScene.GetCombatData(q, rec);
  EXPECT_STREQ(rec.quickName.data(), "Easy003L");
  // The record's kind depends on the skill and not just on the request: the heal, also a kSkill
  // request, gives 2.
  EXPECT_EQ(rec.kind, 6);
  EXPECT_EQ(rec.targetCount, 1);
  EXPECT_EQ(rec.results[0].actorMP[0], -10);
  q.skillTargetX = 0x104;  // the low byte: right
  gScene.GetCombatData(q, rec);
  EXPECT_STREQ(rec.quickName.data(), "Easy003R");
  EXPECT_EQ(rec.targetCount, 0);
  EXPECT_EQ(rec.results[0].actorMP[0], -10);  // the cost stands in result 0 even without a target
  q.skillTargetX = 7;  // no direction: no letter
  gScene.GetCombatData(q, rec);
  EXPECT_STREQ(rec.quickName.data(), "Easy003");
}

TEST_F(CombatDataTest, AnItemUseEarnsNothingAndPaysItsMp) {
  BattleUnit a = bt::Unit('a', 1);
  a.base = 5;
  a.items = {fx::kSalve, 7};
  fx::PlaceBattleWorld({"a 0 b 0"}, {a, bt::Unit('b', 3)});
  ActionRequestRecord q;
  q.actor = 0;
  q.kind = ActionRequestRecord::kItem;
  q.itemSlot = 1;
  q.itemStartX = 1;
  q.itemTargetX = 2;
  CombatRecord rec;
  gScene.GetCombatData(q, rec);
  EXPECT_STREQ(rec.sceneName.data(), "Item007");
  EXPECT_STREQ(rec.quickName.data(), "Easy007");
  EXPECT_EQ(rec.kind, 1);
  EXPECT_EQ(rec.targetCount, 1);
  EXPECT_EQ(rec.results[0].actorMP[0], -4);
  EXPECT_EQ(rec.exp, 0);
  // No receiver at all, unlike an attack that finds no target, which earns 0 but still names unit
  // 0.
  EXPECT_EQ(rec.expReceiver, -1);
  EXPECT_EQ(gScene.GetIcon(0)->GetX(), 0);
}

TEST_F(CombatDataTest, ABadKindWritesItsLineAndKeepsOnlyTheActor) {
  fx::PlaceBattleWorld({"a b"}, {Fighter('a', 1, 5, fx::kSwordItem), Fighter('b', 3, 4, fx::kSwordItem)});
  CombatRecord rec;
  // A valid action fills the record first, so anything the rejected request failed to clear would
  // show in the image.
  gScene.GetCombatData(Attack(0, 0, 0, 1, 0), rec);
  ActionRequestRecord q;
  q.actor = 1;
  q.kind = 4;
  gScene.GetCombatData(q, rec);
  EXPECT_EQ(GetLogLine(0), "clScene::GetCombatData :不正確的攻擊資料");
  fx::CombatSpec e;
  e.actor = 1;
  EXPECT_EQ(CombatRecordToImage(rec), fx::BuildCombatRecordImage(e));
}

TEST_F(CombatDataTest, NothingStaleStaysFromAnEarlierAction) {
  BattleUnit b = Fighter('b', 3, 4, fx::kSwordItem), c = Fighter('c', 3, 4, fx::kBowItem);
  fx::PlaceBattleWorld({"a b", "0 c"}, {Fighter('a', 1, 5, fx::kSwordItem), b, c});
  CombatRecord rec;
  gScene.GetCombatData(Attack(0, 0, 0, 1, 0), rec);
  // Without a counterattack in the first action, results[1] would have nothing stale to leave
  // behind and the last check would prove nothing.
  ASSERT_EQ(rec.counterattack, 1);
  gScene.Reset();
  fx::PlaceBattleWorld({"a c"}, {Fighter('a', 1, 5, fx::kSwordItem), c});
  gScene.GetCombatData(Attack(0, 0, 0, 1, 0), rec);
  EXPECT_EQ(rec.counterattack, 0);
  EXPECT_EQ(rec.counterName[0], 0);
  EXPECT_EQ(AttackResultToImage(rec.results[1]), fx::Bytes(372, 0));
}

TEST_F(CombatDataTest, OverThirtySixTargetsTheFirstThirtySixAreRolled) {
  std::vector<BattleUnit> units{bt::Unit('A', 1)};
  units[0].skills = {13};
  const std::string letters = "abcdefghijklmnopqrstuvwxyzBCDEFGHIJKLMNOP";
  std::vector<std::string> rows(5, std::string());
  int placed = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      std::string cell = "0";
      // The board has 45 cells: one for the actor, four left empty in two corners and 40 for
      // enemies, four more than the record can hold. The letters skip A because it marks the
      // actor.
      if (x == 4 && y == 2)
        cell = "A";
      else if (placed < 40 && !(y == 0 && x < 2) && !(y == 4 && x > 6)) {
        cell = std::string(1, letters[placed++]);
        units.push_back(bt::Unit(cell[0], 3));
      }
      rows[y] += (x ? " " : "") + cell;
    }
  }
  ASSERT_EQ(placed, 40);
  fx::PlaceBattleWorld(rows, units);
  ActionRequestRecord q;
  q.actor = 0;
  q.kind = ActionRequestRecord::kSkill;
  q.skillStartX = 4;
  q.skillStartY = 2;
  q.skillTargetX = 4;
  q.skillTargetY = 2;
  std::vector<int32_t> draws;
  // Only the last two digits matter, so 99, 199 and so on all roll 99. A miss takes this single
  // draw, with no value or effect draws after it, so 36 draws mean that the last four enemies were
  // never rolled.
  for (int i = 0; i < 36; ++i) draws.push_back(100 * i + 99);  // every landing misses
  Script(draws);
  CombatRecord rec;
  gScene.GetCombatData(q, rec);
  ExpectAllDrawn();
  EXPECT_EQ(rec.targetCount, 36);
  EXPECT_EQ(rec.results[35].target, 36);
  EXPECT_EQ(rec.results[35].hits, 1);
}

TEST_F(CombatDataTest, ExperienceOfSeveralTargetsSumsTheSortedShares) {
  // With the flag set the factor 130 / 100 is left out; with it clear the same kills would give
  // 117 + 39 + 13 = 169.
  gFlagMap.SetFlag("男女旗標", true);
  BattleUnit a = bt::Unit('a', 1);
  a.magic = 100;
  a.skills = {fx::kBlastSkill};
  BattleUnit x = bt::Unit('x', 3), y = bt::Unit('y', 3), z = bt::Unit('z', 3);
  x.base = 1;  // 90
  y.base = 2;  // 30
  z.base = 3;  // 60
  x.hp = y.hp = z.hp = 1;
  fx::PlaceBattleWorld({"a 0 x 0",
                        "0 0 y z"},
                       {a, x, y, z});
  ActionRequestRecord q;
  q.actor = 0;
  q.kind = ActionRequestRecord::kSkill;
  q.skillTargetX = 2;
  q.skillTargetY = 1;
  CombatRecord rec;
  gScene.GetCombatData(q, rec);
  ASSERT_EQ(rec.targetCount, 3);
  // The divisor follows the sorted order and not the target order; dividing as x, y, z would give
  // 90 + 15 + 20 = 125.
  EXPECT_EQ(rec.exp, 130);  // 90 + 60 / 2 + 30 / 3
  EXPECT_EQ(rec.expReceiver, 0);
}

// Builds results by hand so that the formula is tested without any rolls; it inherits the base
// table with its known worths.
class ExpTest : public CombatDataTest {
 protected:
  // Result of u's action on t: one landed normal hit of the given HP change,
  // effect slots that took hold as given.
  static AttackResultRecord Result(int32_t t, int32_t hp, std::array<uint8_t, 3> took = {}) {
    AttackResultRecord r;
    r.target = t;
    r.hits = 1;
    r.landed[0] = 1;
    // Only the clamped change is filled in, so the expected values show that the experience does
    // not rest on rawHP. Positive values are damage, negative ones healing.
    r.clampedHP[0] = {hp, 0, 0};
    r.happened[0] = took;
    return r;
  }
};

TEST_F(ExpTest, TheFormulaOfKillsDamageHealsAndEffects) {
  struct Case {
    int32_t levelU, levelT, hpT;
    int32_t hp;
    std::array<uint8_t, 3> took;
    bool flag;
    int32_t expected;
  };
  // t: base 1 (worth 90), base maximum HP 100.
  const Case cases[] = {
      {1, 1, 100, 100, {}, true, 90},      // a kill: b
      {1, 1, 100, 120, {}, false, 117},    // x 130 / 100 while the flag is clear
      {1, 1, 100, 50, {}, true, 45},       // half the base HP: b / 2
      {3, 1, 100, 50, {}, true, 15},       // divided by the actor's level sum
      {3, 1, 100, 50, {}, false, 19},
      {10, 4, 40, -30, {1, 0, 1}, true, 4},   // 6 level sums above: only 2 x 5 x 4, / 10
      {5, 2, 40, -30, {}, true, 4},        // healed 30 x 80 / 100 = 24, / 5
      {5, 2, 90, -30, {}, true, 1},        // healed at most 10: 10 x 80 / 100 = 8, / 5
      {1, 1, 120, -10, {}, true, 0},       // above the base maximum: nothing healed
      {1, 1, 100, 0, {0, 1, 0}, true, 5},  // no change, one effect: 5 x 1
  };
  // The flag is set for each case, so no case depends on the one before. Quotients are cut: the
  // fifth case gives 19, from 45 / 3 = 15 and 15 x 130 / 100 = 19.5.
  for (const Case& c : cases) {
    gScene.Reset();
    gFlagMap.SetFlag("男女旗標", c.flag);
    BattleUnit u = bt::Unit('u', 1), t = bt::Unit('t', 3);
    u.level = c.levelU;
    t.level = c.levelT;
    t.base = 1;
    t.hp = c.hpT;
    fx::PlaceBattleWorld({"u t"}, {u, t});
    EXPECT_EQ(gScene.CalcExp(0, Result(1, c.hp, c.took)), c.expected) << c.levelU << " " << c.hp;
  }
}

}  // namespace

namespace {

class MapOpsTest : public bt::BattleRulesTest {};

// Facing codes are 0 down, 1 left, 2 up and 3 right, unlike the direction codes of strip attacks,
// where 1 is down and 4 right. For (100, 90) the offsets are 52 and 42, so the unit turns right.
// Equal offsets go to the vertical axis: (96, 96) faces down and (0, 0) up, and the unit's own
// point gives down.
TEST_F(MapOpsTest, TurnTowardAPointFacesAlongTheLongerAxisDownAndRightOnTies) {
  fx::PlaceBattleWorld({"0 0 0", "0 a 0", "0 0 0"}, {bt::Unit('a', 1)});
  struct Case {
    int32_t px, py;
    int32_t facing;
  };
  // The unit stands at pixel (48, 48).
  const Case cases[] = {{48, 200, 0}, {48, 0, 2}, {0, 48, 1}, {200, 48, 3}, {48, 48, 0},
                        {96, 96, 0},  {0, 0, 2},  {100, 90, 3}, {0, 47, 1}};
  for (const Case& c : cases) {
    gScene.TurnIconToward(0, c.px, c.py);
    EXPECT_EQ(gScene.GetIcon(0)->GetDir(), c.facing) << c.px << "," << c.py;
  }
  // Only unit 0 exists, so number 4 is out of range and is logged.
  gScene.TurnIconToward(4, 0, 0);
  EXPECT_EQ(GetLogLine(0), "欲計算方向的角色編號超出範圍: 4");
}

TEST_F(MapOpsTest, TheFirstChestOnATile) {
  gScene.SetMapForTests(4, 4);
  ChestRecord rec;
  std::strcpy(rec.flag.data(), "無");
  for (auto [x, y] : {std::pair{1, 2}, std::pair{3, 0}, std::pair{1, 2}}) {
    auto chest = std::make_unique<clChest>();
    chest->Setup(x, y, nullptr, nullptr, rec);
    gScene.AddChest(std::move(chest));
  }
  // Chests 0 and 2 share this tile; the one added first is found.
  EXPECT_EQ(gScene.GetChestAt(1, 2), gScene.GetChest(0));
  EXPECT_EQ(gScene.GetChestAt(3, 0), gScene.GetChest(1));
  EXPECT_EQ(gScene.GetChestAt(0, 0), nullptr);
}

}  // namespace
