// The unit piece: bag and equipment, ranges, saving and copying, drawing.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/range.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "fixtures/unit_builders.h"
#include "harness.h"

namespace {

// Items of the test table.
enum : int32_t {
  // Each value is the record's index in the Item.dat built by TestTables, so renumbering here
  // moves the records as well. The numbers must stay without gaps: a gap would leave an empty
  // record in the table.
  kSword = 0,    // weapon, category 1, reach 1-1
  kSpear = 1,    // weapon, category 1, strip: half-width 2, reach 1-3
  kMail = 2,     // armour, category 2, max HP and MP +10 %
  kRing = 3,     // accessory, category 3
  kHerb = 4,     // usable (target 2), not after moving, reach 0-2, radius 1
  kCharm = 5,    // usable after moving, 5 MP, strip reach 1-4
  kStaff = 6,    // accessory, category 3, usable after moving
  // Sizes the table and is also the first invalid id, which is why the messages for a bad item end
  // in (0-7) or Max:7.
  kItemCount = 7,
};
// Skills of the test table.
enum : int32_t { kFire = 0, kSlash = 1, kIce = 2 };
// Base records: 0 walker (may equip categories 1 and 3), 1 flier, 2 walker
// with shadow kind 9.
// Classes: 0 on foot (entry costs 1..16), 1 flying.

fx::TableFiles TestTables() {
  // Starts from the minimal set and replaces items, skills, base data and classes, so the property
  // table stays the minimal one. Many expected numbers in this file are taken from the values
  // below; a change here has to be carried over to the tests.
  fx::TableFiles t = fx::MinimalTables();
  std::vector<fx::Bytes> items(kItemCount);
  {
    fx::ItemSpec s;
    s.name = "劍";
    s.equipKind = 1;
    s.category = 1;
    s.attackMin = 1;
    s.attackMax = 1;
    items[kSword] = fx::ItemRecord(s);
    s.name = "槍";
    // The spec is used again for the spear, which keeps the sword's equip kind, category and
    // attackMin of 1. Only what differs is set: a strip of half-width 2 and a reach of 1-3. The
    // other blocks use a fresh spec so that nothing carries over.
    s.attackArea = 1;
    s.attackHalfWidth = 2;
    s.attackMax = 3;
    items[kSpear] = fx::ItemRecord(s);
  }
  {
    fx::ItemSpec s;
    s.name = "甲";
    s.equipKind = 2;
    s.category = 2;
    // A percentage, not points: on a walker with maxima of 100 and 50 the mail gives 110 and 55.
    s.maxHP = 10;
    s.maxMP = 10;
    items[kMail] = fx::ItemRecord(s);
  }
  {
    fx::ItemSpec s;
    s.name = "環";
    s.equipKind = 3;
    s.category = 3;
    items[kRing] = fx::ItemRecord(s);
  }
  {
    fx::ItemSpec s;
    s.name = "藥草";
    // The walker may equip category 1, so the category does not rule the herb out. That CanEquip
    // still refuses it comes from the equip kind, which is left at its default here.
    s.category = 1;
    s.useTarget = 2;
    s.useHalfWidth = 1;
    s.useMin = 0;
    s.useMax = 2;
    items[kHerb] = fx::ItemRecord(s);
  }
  {
    fx::ItemSpec s;
    s.name = "符";
    s.useTarget = 3;
    s.useAfterMove = 1;
    // Sets the limit tried in the use test: with 5 MP the charm can be used, with 4 it cannot.
    s.useMPCost = 5;
    s.useArea = 1;
    s.useMin = 1;
    s.useMax = 4;
    items[kCharm] = fx::ItemRecord(s);
  }
  {
    fx::ItemSpec s;
    s.name = "杖";
    s.equipKind = 3;
    s.category = 3;
    // The staff is both worn and used, and that pairing is its purpose: it can be used while it is
    // equipped but not from the bag.
    s.useTarget = 1;
    s.useAfterMove = 1;
    items[kStaff] = fx::ItemRecord(s);
  }
  t.Set("Item.dat", fx::TableFile(items));

  std::vector<fx::Bytes> skills(3);
  {
    fx::SkillSpec s;
    s.name = "火";
    s.type = 0;
    // Skills store their target kind one lower than the range data expects it. The 2 here becomes
    // 3 in the skill range, and the 0 of the ice skill becomes 1. Item targets are passed on
    // unchanged.
    s.targetKind = 2;
    s.area = 1;
    s.minRange = 1;
    s.maxRange = 3;
    s.halfWidth = 1;
    skills[kFire] = fx::SkillRecord(s);
  }
  {
    fx::SkillSpec s;
    s.name = "斬";
    s.type = 1;
    s.hpKind = 3;
    s.targetKind = 5;
    // Neither this reach of 7 nor the target kind 5 turns up in an expected range. This skill
    // takes its reach from the equipped weapon, so these values would give away a filler that read
    // them from the skill.
    s.maxRange = 7;
    skills[kSlash] = fx::SkillRecord(s);
  }
  {
    fx::SkillSpec s;
    s.name = "冰";
    s.type = 1;
    s.hpKind = 1;
    s.targetKind = 0;
    s.minRange = 0;
    s.maxRange = 2;
    s.halfWidth = 2;
    skills[kIce] = fx::SkillRecord(s);
  }
  t.Set("Skill.dat", fx::TableFile(skills));

  std::vector<fx::Bytes> bases;
  {
    fx::BaseSpec s;
    s.name = "步兵";
    s.cls = 0;
    // One spec serves all three base records, so the flier and the giant carry the same list of
    // categories. The entries of -1 are unused places.
    s.equipKind = {1, 3, -1, -1, -1, -1, -1, -1};
    s.shadow = 0;
    bases.push_back(fx::BaseRecord(s));
    s.name = "飛兵";
    s.cls = 1;
    s.shadow = 1;
    bases.push_back(fx::BaseRecord(s));
    s.name = "巨人";
    s.cls = 0;
    s.shadow = 9;
    bases.push_back(fx::BaseRecord(s));
  }
  t.Set("BaseData.dat", fx::TableFile(bases));

  std::vector<fx::Bytes> classes;
  {
    fx::ClassSpec s;
    s.name = "步";
    // Sixteen different costs, 1 for terrain 0 up to 16 for terrain 15, so that a shifted or
    // partial copy into the range data cannot go unnoticed. The first is 1, which makes terrain 0
    // cost one point per tile.
    for (int i = 0; i < 16; ++i) s.moveCost[i] = static_cast<uint8_t>(i + 1);
    classes.push_back(fx::ClassRecord(s));
    fx::ClassSpec f;
    f.name = "飛";
    f.flying = 1;
    classes.push_back(fx::ClassRecord(f));
  }
  t.Set("Class.dat", fx::TableFile(classes));
  return t;
}

class IconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables, the log and the random source are global, so each test starts from a reset state
    // and leaves one behind in TearDown. The tables must be loaded after the reset and before any
    // unit is set up from them.
    qt::ResetAllForTests();
    fx::TableFiles t = TestTables();
    ASSERT_TRUE(ItemData.LoadFrom(*t.Find("Item.dat")));
    ASSERT_TRUE(SkillData.LoadFrom(*t.Find("Skill.dat")));
    ASSERT_TRUE(gBaseData.LoadFrom(*t.Find("BaseData.dat")));
    ASSERT_TRUE(gClassData.LoadFrom(*t.Find("Class.dat")));
    ASSERT_TRUE(gProperty.LoadFrom(*t.Find("Property.dat")));
    ClearLog();
  }
  void TearDown() override { qt::ResetAllForTests(); }

  // A walker of base record 0 with HP/MP maxima 100/50 at full HP and MP.
  static void MakeWalker(clIcon& u) {
    // Writes the base maxima, from which the maxima kMaxHP and kMaxMP are worked out together with
    // worn items. Camp and presence are not set here; tests that put units on the map add them.
    clCharData* c = u.GetCharData();
    c->SetData(attr::kBaseId, 0);
    c->SetData(attr::kClass, 0);
    c->SetData(attr::kBaseMaxHP, 100);
    c->SetData(attr::kHP, 100);
    c->SetData(attr::kBaseMaxMP, 50);
    c->SetData(attr::kMP, 50);
  }
};

// An unequipped kind is -1, not 0, because 0 is a real bag slot. If a new unit started with 0, the
// first Equip(0) would count as taking the item off, and the sword would not end up worn.
TEST_F(IconTest, NewPieceHasNothingEquipped) {
  clIcon u;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(u.GetEquippedSlot(k), -1);
  MakeWalker(u);
  ASSERT_EQ(u.AddItem(kSword), 0);
  // With nothing equipped the first equip puts the weapon on.
  ASSERT_TRUE(u.Equip(0));
  EXPECT_EQ(u.GetEquippedSlot(0), 0);
  EXPECT_EQ(u.GetCharData()->GetData(attr::kWeapon), kSword);
}

TEST_F(IconTest, EquipTogglesAndASecondWeaponReplacesTheFirst) {
  clIcon u;
  MakeWalker(u);
  u.AddItem(kSword);
  u.AddItem(kSpear);
  u.AddItem(kRing);
  // The slots are positions in the bag and the other two fields are item ids. Keeping both catches
  // a case where one is updated without the other: the ring, for instance, is slot 2 but item 3.
  struct Step {
    int32_t slot;
    int32_t weaponSlot, accessorySlot;
    int32_t weapon, accessory;
  };
  // The steps act on the same unit one after another, so each expected row is the state left by
  // all rows up to it. Their order cannot be changed on its own.
  const std::vector<Step> steps = {
      {0, 0, -1, kSword, -1},   // put the sword on
      {0, -1, -1, -1, -1},      // the same slot again takes it off
      {0, 0, -1, kSword, -1},
      {1, 1, -1, kSpear, -1},   // the spear replaces the sword
      {2, 1, 2, kSpear, kRing}, // other kinds are independent
      {2, 1, -1, kSpear, -1},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    ASSERT_TRUE(u.Equip(s.slot)) << i;
    EXPECT_EQ(u.GetEquippedSlot(0), s.weaponSlot) << i;
    EXPECT_EQ(u.GetEquippedSlot(2), s.accessorySlot) << i;
    EXPECT_EQ(u.GetCharData()->GetData(attr::kWeapon), s.weapon) << i;
    EXPECT_EQ(u.GetCharData()->GetData(attr::kAccessory), s.accessory) << i;
  }
  EXPECT_FALSE(u.IsEquipped(0));  // the first weapon stays in the bag, unequipped
  EXPECT_TRUE(u.IsEquipped(1));
  EXPECT_EQ(u.GetItemCount(), 3);
}

// The bag holds two items, so slot 2 is the first one outside. The herb lies in a valid slot and
// is refused for what it is, and the message gives its name. The weapon attribute still being -1
// shows that a refused call changes nothing.
TEST_F(IconTest, EquipRefusesBadSlotsAndItemsThatCannotBeWorn) {
  clIcon u;
  MakeWalker(u);
  u.AddItem(kHerb);
  u.AddItem(kSword);
  EXPECT_FALSE(u.Equip(2));
  EXPECT_EQ(GetLogLine(0), "裝備時不正確的參數:2(道具數:2)");
  EXPECT_FALSE(u.Equip(0));
  EXPECT_EQ(GetLogLine(0), "嘗試裝備一件無法裝備的道具:藥草");
  EXPECT_EQ(u.GetCharData()->GetData(attr::kWeapon), -1);
}

TEST_F(IconTest, TakingOffMailLowersHpAndMpToTheNewMaxima) {
  clIcon u;
  MakeWalker(u);
  u.AddItem(kMail);
  ASSERT_TRUE(u.Equip(0));
  clCharData* c = u.GetCharData();
  ASSERT_EQ(c->GetData(attr::kMaxHP), 110);
  ASSERT_EQ(c->GetData(attr::kMaxMP), 55);
  // HP and MP are raised to the maxima with the mail on. Taking it off lowers the maxima from 110
  // and 55 to 100 and 50, and the current values must follow or they would stand above their
  // limits.
  c->SetData(attr::kHP, 110);
  c->SetData(attr::kMP, 55);
  ASSERT_TRUE(u.Equip(0));
  EXPECT_EQ(c->GetData(attr::kHP), 100);
  EXPECT_EQ(c->GetData(attr::kMP), 50);
  // Below the maxima nothing changes.
  c->SetData(attr::kHP, 30);
  // One call puts the mail on and the next takes it off. 30 HP lie below both maxima, so neither
  // step may touch them: there is no filling up on the way on and no cut on the way off.
  ASSERT_TRUE(u.Equip(0));
  ASSERT_TRUE(u.Equip(0));
  EXPECT_EQ(c->GetData(attr::kHP), 30);
}

TEST_F(IconTest, RemoveItemMovesEquipmentWithItsItem) {
  // Equipment is remembered as bag slots, so removing an item shifts each slot behind it down by
  // one. With herb, sword and ring in the bag and slots 1 and 2 worn, removing slot 0 leaves them
  // in slots 0 and 1, and the unit must still wear the same two items.
  struct Case {
    const char* name;
    std::vector<int32_t> bag;
    std::vector<int32_t> equip;  // slots equipped before
    int32_t remove;
    std::vector<int32_t> after;
    std::array<int32_t, 3> slots;     // weapon, armour, accessory slots after
    std::array<int32_t, 3> attrs;     // attributes 39-41 after
  };
  const std::vector<Case> cases = {
      {"equipment behind the removed slot", {kHerb, kHerb, kMail}, {2}, 0, {kHerb, kMail}, {-1, 1, -1}, {-1, kMail, -1}},
      {"removing the equipped slot", {kSword, kMail}, {0, 1}, 0, {kMail}, {-1, 0, -1}, {-1, kMail, -1}},
      {"two pieces move", {kHerb, kSword, kRing}, {1, 2}, 0, {kSword, kRing}, {0, -1, 1}, {kSword, -1, kRing}},
      {"after the equipment", {kSword, kHerb}, {0}, 1, {kSword}, {0, -1, -1}, {kSword, -1, -1}},
      {"outside the bag", {kSword}, {0}, 1, {kSword}, {0, -1, -1}, {kSword, -1, -1}},
  };
  for (const auto& c : cases) {
    clIcon u;
    MakeWalker(u);
    for (int32_t item : c.bag) u.AddItem(item);
    // Equip accepts the mail here although its category 2 is not among the walker's. It does not
    // look at the list of categories; CanEquip does.
    for (int32_t slot : c.equip) ASSERT_TRUE(u.Equip(slot)) << c.name;
    u.RemoveItem(c.remove);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < u.GetItemCount(); ++i) got.push_back(u.GetItem(i));
    EXPECT_EQ(got, c.after) << c.name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(u.GetEquippedSlot(k), c.slots[k]) << c.name << " kind " << k;
      // Relies on the weapon, armour and accessory attributes having consecutive numbers, in the
      // same order as the kinds 0, 1 and 2. They hold item ids, which must not change when an item
      // merely moves to another slot.
      EXPECT_EQ(u.GetCharData()->GetData(attr::kWeapon + k), c.attrs[k]) << c.name << " kind " << k;
    }
  }
}

TEST_F(IconTest, CanEquipMatchesTheBaseRecordsCategories) {
  clIcon u;
  MakeWalker(u);  // base record 0 may equip categories 1 and 3
  for (int32_t item : {kSword, kMail, kRing, kHerb}) u.AddItem(item);
  struct Case {
    int32_t slot;
    bool can;
  };
  // Slot 1 fails on its category, as 2 is not in the list of 1 and 3, and slot 3 on not being
  // wearable at all. Slots 4 and -1 lie outside the bag and simply give false.
  const std::vector<Case> cases = {{0, true}, {1, false}, {2, true}, {3, false}, {4, false}, {-1, false}};
  for (const auto& c : cases) EXPECT_EQ(u.CanEquip(c.slot), c.can) << c.slot;
}

TEST_F(IconTest, CanUseItemChecksTargetMovingEquipmentAndMp) {
  struct Case {
    const char* name;
    int32_t item;
    bool equip;
    int32_t moved, mp;
    bool can;
  };
  // Each refusal has a partner that differs in what decides it: the herb before and after moving,
  // the charm with 5 and 4 MP, the staff worn and in the bag. The sword is worn and has plenty of
  // MP, so what stops it is that it has no use.
  const std::vector<Case> cases = {
      {"herb standing", kHerb, false, 0, 0, true},
      {"herb after moving", kHerb, false, 1, 0, false},
      {"charm with enough MP", kCharm, false, 1, 5, true},
      {"charm short of MP", kCharm, false, 0, 4, false},
      {"staff in the bag", kStaff, false, 0, 50, false},
      {"staff worn", kStaff, true, 1, 50, true},
      {"sword cannot be used", kSword, true, 0, 50, false},
  };
  for (const auto& c : cases) {
    clIcon u;
    MakeWalker(u);
    u.AddItem(c.item);
    if (c.equip) {
      ASSERT_TRUE(u.Equip(0));
    }
    // MP are set last so that the equipping above works on a unit with ordinary values and the
    // check sees exactly the case's amount.
    u.GetCharData()->SetData(attr::kMP, c.mp);
    EXPECT_EQ(u.CanUseItem(0, c.moved), c.can) << c.name;
  }
}

TEST_F(IconTest, BagAccessorsReportBadArguments) {
  clIcon u;
  EXPECT_EQ(u.AddItem(kItemCount), -1);
  EXPECT_EQ(GetLogLine(0), "嘗試把不正確的道具編號加在角色身上:7(0-7)");
  EXPECT_EQ(u.AddItem(-1), -1);
  EXPECT_EQ(GetLogLine(0), "嘗試把不正確的道具編號加在角色身上:-1(0-7)");
  // The bag takes twelve items, and AddItem returns the slot it used, so the results run from 0 to
  // 11. The thirteenth gets -1 without a message, unlike a bad item id, which also gives -1 but is
  // logged. The caller tells them apart only by the log.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(u.AddItem(kHerb), i);
  ClearLog();
  EXPECT_EQ(u.AddItem(kHerb), -1);  // full: no message
  EXPECT_EQ(GetLogLine(0), "");
  EXPECT_EQ(u.GetItem(12), -1);
  EXPECT_EQ(GetLogLine(0), "讀取角色道具時不正確的參數:12(道具數:12)");
  // All twelve slots hold the herb; the search gives the first of them.
  EXPECT_EQ(u.FindItem(kHerb), 0);
  EXPECT_EQ(u.FindItem(kSword), -1);
}

// A refused value is logged and leaves the old one in place: after the attempt with 7 the drop
// item is still 6. For the drop item -1 is valid and stands for none, whereas money may not be
// negative.
TEST_F(IconTest, RecordSettersKeepTheirRanges) {
  clIcon u;
  u.SetDropItem(kItemCount - 1);
  EXPECT_EQ(u.GetDropItem(), kItemCount - 1);
  u.SetDropItem(kItemCount);
  EXPECT_EQ(GetLogLine(0), "欲改變的掉落道具超出範圍:7(Max:7)");
  EXPECT_EQ(u.GetDropItem(), kItemCount - 1);
  u.SetDropItem(-1);
  EXPECT_EQ(u.GetDropItem(), -1);
  u.SetDropMoney(-5);
  EXPECT_EQ(GetLogLine(0), "欲改變的掉落金錢超出範圍:-5");
  EXPECT_EQ(u.GetDropMoney(), 0);
  // Parameters have the indices 0 to 3 and may hold negative values. Reading a bad index gives -1,
  // which a valid parameter can hold as well, so the log is what marks the error.
  u.SetAIParam(3, -7);
  EXPECT_EQ(u.GetAIParam(3), -7);
  ClearLog();
  u.SetAIParam(4, 9);
  EXPECT_EQ(GetLogLine(0), "嘗試設定不正確的AI參數:4");
  EXPECT_EQ(u.GetAIParam(-1), -1);
  EXPECT_EQ(GetLogLine(0), "嘗試讀取不正確的AI參數:-1");
}

TEST_F(IconTest, MoveTurnsTowardTheLargerStep) {
  struct Case {
    int32_t start, dx, dy, facing;
  };
  // The rows fix the numbering of the facings: 0 is down, 1 left, 2 up and 3 right. The larger of
  // the two distances decides and the sign picks the side, so (-5, 1) turns left and (5, -5), a
  // tie, turns up.
  const std::vector<Case> cases = {
      {3, 0, 0, 3},   // no step keeps the facing
      {1, 0, 4, 0},   {0, 0, -4, 2}, {0, -5, 1, 1}, {0, 5, -1, 3},
      {0, 5, -5, 2},  // a tie counts as vertical
      {2, 4, 4, 0},   {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    clIcon u;
    u.SetDir(c.start);
    u.SetPos(96, 96);
    u.Move(c.dx, c.dy);
    EXPECT_EQ(u.GetDir(), c.facing) << c.dx << "," << c.dy;
    // Holds for the row with no step too: a call to Move marks the unit as moving even when it
    // stays where it is.
    EXPECT_EQ(u.IsMoving(), 1);
    EXPECT_EQ(u.GetX(), 96 + c.dx);
    EXPECT_EQ(u.GetY(), 96 + c.dy);
  }
  clIcon u;
  u.SetDir(2);
  // Facings outside 0 to 3 are dropped, so the 2 set before them remains.
  u.SetDir(4);
  u.SetDir(-1);
  EXPECT_EQ(u.GetDir(), 2);
}

TEST_F(IconTest, CountSkillsSplitsTypeZeroFromTheRest) {
  clIcon u;
  clCharData* c = u.GetCharData();
  // Fire is learned twice and both entries count. That makes two skills of type 0 and two of type
  // 1, slash and ice, which is why the two halves come out equal.
  for (int32_t s : {kFire, kSlash, kIce, kFire}) ASSERT_TRUE(c->AddSkill(s));
  EXPECT_EQ(u.CountSkills(1), 2);
  EXPECT_EQ(u.CountSkills(0), 2);
  EXPECT_EQ(u.CountSkills(2), 2);
}

// --- Range fillers ---

// A record whose every field holds a value no filler writes.
RangeData Sentinel() {
  // The fillers write only part of the record. Starting from odd, mostly distinct values and
  // comparing the whole record afterwards shows both a field that was missed and one that was
  // written without need. A new field in RangeData needs a value here, or stray writes to it go
  // unseen.
  RangeData r;
  r.mode = 0x5A;
  r.targetKind = 0x5B;
  r.facing = 0x5C;
  r.halfWidth = 777;
  r.width = 555;
  r.height = 556;
  r.startX = 557;
  r.startY = 558;
  r.budget = 559;
  r.minimum = 560;
  r.count = 561;
  r.resultX.fill(0x11);
  r.resultY.fill(0x12);
  r.targetX = 562;
  r.targetY = 563;
  r.pathLength = 564;
  r.lineFlag = 0x77;
  r.path.fill(0x22);
  r.blockerX.fill(0x33);
  r.blockerY.fill(0x34);
  r.blockerCount = 99;
  r.excludedX.fill(0x35);
  r.excludedY.fill(0x36);
  r.excludedCount = 98;
  r.zoneOfControl = 0x66;
  r.entryCost.fill(0x44);
  return r;
}

class IconRanges : public IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    // Width and height differ so that swapping them shows. Common repeats the 12 and 9, so the two
    // places must change together.
    gScene.SetMapForTests(12, 9);
  }
  // A unit of base record 0 on tile (tx, ty), present, of the camp.
  clIcon* Place(int32_t tx, int32_t ty, int32_t camp) {
    auto icon = std::make_unique<clIcon>();
    MakeWalker(*icon);
    icon->SetPos(tx * 48, ty * 48);
    icon->GetCharData()->SetData(attr::kCamp, camp);
    icon->GetCharData()->SetData(attr::kPresent, 1);
    // The scene takes over the unit below, so the plain pointer is fetched before the move leaves
    // the unique_ptr empty. It is good for as long as the scene keeps the unit.
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }
  // The fields every attack, skill and item filler writes first.
  static void Common(RangeData& r, int32_t tx, int32_t ty) {
    r.startX = tx;
    r.startY = ty;
    r.width = 12;
    r.height = 9;
    r.budget = 0;
    r.minimum = 0;
    r.halfWidth = 0;
    r.zoneOfControl = 0;
    r.blockerCount = 0;
    r.excludedCount = 0;
  }
  static void ExpectSame(const RangeData& got, const RangeData& want, const char* what) {
    // Compares the byte images, so that all fields, including the unused list entries, are covered
    // by one check.
    EXPECT_EQ(RangeDataToImage(got), RangeDataToImage(want)) << what;
  }
};

TEST_F(IconRanges, MoveRangeFillsBudgetCostsAndUnitLists) {
  clIcon* me = Place(4, 3, 1);
  // Becomes the budget of 6 expected further down, since nothing worn or in force changes it here.
  me->GetCharData()->SetData(attr::kBaseMove, 6);
  Place(5, 3, 3);           // enemy: blocker
  Place(1, 1, 2);           // ally: excluded
  Place(6, 6, 1);           // own side: excluded
  // An enemy like the others but marked as absent. It must appear in neither list, or the search
  // would stop at a tile that looks empty.
  Place(7, 7, 3)->GetCharData()->SetData(attr::kPresent, 0);  // absent: nothing
  Place(8, 2, 3);           // enemy: blocker

  // The mover itself, on tile (4, 3), is in neither list. Target kind, facing and half-width keep
  // their odd values, because a move range has no use for them and the filler leaves them alone.
  RangeData got = Sentinel();
  me->GetMoveRange(got);
  RangeData want = Sentinel();
  want.mode = 0;
  want.startX = 4;
  want.startY = 3;
  want.width = 12;
  want.height = 9;
  want.budget = 6;
  want.minimum = 0;
  want.lineFlag = 0;
  for (int i = 0; i < 16; ++i) want.entryCost[i] = static_cast<uint8_t>(i + 1);
  want.zoneOfControl = 1;
  // Units are listed in the order in which they joined the scene. Entries behind the count keep
  // the filling of the sentinel, so the filler must not clear the rest of the list.
  want.blockerX[0] = 5;
  want.blockerY[0] = 3;
  want.blockerX[1] = 8;
  want.blockerY[1] = 2;
  want.blockerCount = 2;
  want.excludedX[0] = 1;
  want.excludedY[0] = 1;
  want.excludedX[1] = 6;
  want.excludedY[1] = 6;
  want.excludedCount = 2;
  ExpectSame(got, want, "move");
}

TEST_F(IconRanges, EnemiesBlockTheOwnSideAndTheOwnSideBlocksEnemies) {
  // Seen from camp 3 the roles are reversed: camps 1 and 2 are both blockers, and another unit of
  // camp 3 is only excluded as a place to stop. The tiles at x 1 and 2 therefore land in one list
  // and x 3 in the other.
  clIcon* enemy = Place(0, 0, 3);
  Place(1, 0, 1);
  Place(2, 0, 2);
  Place(3, 0, 3);
  RangeData r = Sentinel();
  enemy->GetMoveRange(r);
  EXPECT_EQ(r.blockerCount, 2);
  EXPECT_EQ(r.blockerX[0], 1);
  EXPECT_EQ(r.blockerX[1], 2);
  EXPECT_EQ(r.excludedCount, 1);
  EXPECT_EQ(r.excludedX[0], 3);
}

TEST_F(IconRanges, ListsStopAt127Units) {
  // The usual 12 by 9 map is too small for this many units. Here the 128 enemies fill rows 1 to 8,
  // sixteen to a row, and the 130 allies take rows 10 to 16, so that no two units share a tile.
  gScene.SetMapForTests(20, 20);
  clIcon* me = Place(0, 0, 1);
  for (int i = 0; i < 128; ++i) Place(1 + i % 16, 1 + i / 16, 3);
  for (int i = 0; i < 130; ++i) Place(i % 20, 10 + i / 20, 2);
  RangeData r = Sentinel();
  me->GetMoveRange(r);
  EXPECT_EQ(r.blockerCount, 127);
  EXPECT_EQ(r.excludedCount, 127);
  // The 127th blocker is the 127th enemy; the 128th is not listed.
  EXPECT_EQ(r.blockerX[126], 1 + 126 % 16);
  EXPECT_EQ(r.blockerY[126], 1 + 126 / 16);
  // The 127th enemy, with index 126, stands on (15, 8). Place 127 of the list still holds the
  // sentinel's value, so the limit keeps the last place unwritten.
  EXPECT_EQ(r.blockerX[127], 0x33);
}

TEST_F(IconRanges, Status76TurnsZoneOfControlOff) {
  clIcon* me = Place(2, 2, 1);
  RangeData r = Sentinel();
  me->GetMoveRange(r);
  EXPECT_EQ(r.zoneOfControl, 1);
  // Any remaining duration will do; the value 2 is not passed on. The flag goes from 1 to 0 in a
  // record that has just been filled, so the filler must write it both ways.
  me->GetCharData()->SetData(attr::kCounter76, 2);
  me->GetMoveRange(r);
  EXPECT_EQ(r.zoneOfControl, 0);
}

TEST_F(IconRanges, AttackRangeFollowsTheWeapon) {
  clIcon* me = Place(3, 2, 1);
  // Without a weapon: the common part, target kind 1, entry costs 1; the
  // mode untouched.
  RangeData got = Sentinel();
  me->GetAttackRange(got);
  RangeData want = Sentinel();
  Common(want, 3, 2);
  want.targetKind = 1;
  want.entryCost.fill(1);
  ExpectSame(got, want, "no weapon");

  // The spear brings in all that a weapon decides: mode 1 for the strip, reach 1-3 as minimum and
  // budget, and half-width 2. The target kind and the entry costs stay as they were without a
  // weapon.
  me->AddItem(kSpear);
  ASSERT_TRUE(me->Equip(0));
  got = Sentinel();
  me->GetAttackRange(got);
  want = Sentinel();
  Common(want, 3, 2);
  want.targetKind = 1;
  want.mode = 1;
  want.budget = 3;
  want.minimum = 1;
  want.halfWidth = 2;
  want.entryCost.fill(1);
  ExpectSame(got, want, "spear");
}

TEST_F(IconRanges, AnUnarmedUnitReachesOnlyItsOwnTile) {
  // A fresh record's entry costs are 0: left so, a budget of 0 would flood
  // the whole map and the unit could aim anywhere.
  clIcon* me = Place(3, 2, 1);
  Place(4, 2, 3);
  Place(9, 8, 3);
  RangeData r{};
  me->GetAttackRange(r);
  // With a budget of 0 and a cost of 1 per tile no step can be paid for, so the start tile is the
  // single result. The targets below are a neighbour and a far corner, and both must be refused.
  ASSERT_EQ(FindRange(r), 1);
  EXPECT_EQ(r.resultX[0], 3);
  EXPECT_EQ(r.resultY[0], 2);
  for (auto [x, y] : {std::pair{4, 2}, std::pair{9, 8}}) {
    r.targetX = x;
    r.targetY = y;
    EXPECT_FALSE(InRange(&r)) << x << "," << y;
  }
}

TEST_F(IconRanges, SkillRangeReadsTheSkillOrTheWeapon) {
  clIcon* me = Place(5, 5, 1);
  clCharData* c = me->GetCharData();
  for (int32_t s : {kFire, kSlash, kIce}) ASSERT_TRUE(c->AddSkill(s));

  // What the filler has written before it looks at the skill: mode 0, target kind 0 and a cost of
  // 1 for all terrain. A skill that cannot be found, or that needs a weapon when there is none,
  // leaves it at this.
  RangeData base = Sentinel();
  Common(base, 5, 5);
  base.mode = 0;
  base.targetKind = 0;
  base.entryCost.fill(1);

  struct Case {
    const char* name;
    int32_t position;
    bool sword;
    uint8_t mode, targetKind;
    int32_t budget, minimum, halfWidth;
    std::string log;
  };
  // Order matters, because the unit is shared and the sword stays on once it is equipped. The case
  // without a weapon has to come before the one with the sword. The last row therefore runs armed
  // and still gives zeros, so a missing skill does not fall back on the weapon.
  const std::vector<Case> cases = {
      {"fire", 0, false, 1, 3, 3, 1, 1, ""},
      {"ice", 2, false, 0, 1, 2, 0, 2, ""},
      {"slash without a weapon", 1, false, 0, 0, 0, 0, 0, ""},
      {"slash with the sword", 1, true, 0, 1, 1, 1, 0, ""},
      {"no such skill", 3, false, 0, 0, 0, 0, 0, "clIcon::GetSkillRange:嘗試讀取範圍外的特技"},
  };
  for (const auto& k : cases) {
    // Equips the sword once. A second Equip on the same slot would take it off again.
    if (k.sword && me->GetItemCount() == 0) {
      me->AddItem(kSword);
      ASSERT_TRUE(me->Equip(0));
    }
    ClearLog();
    RangeData got = Sentinel();
    me->GetSkillRange(k.position, got);
    RangeData want = base;
    want.mode = k.mode;
    want.targetKind = k.targetKind;
    want.budget = k.budget;
    want.minimum = k.minimum;
    want.halfWidth = k.halfWidth;
    ExpectSame(got, want, k.name);
    EXPECT_EQ(GetLogLine(0), k.log) << k.name;
  }
}

TEST_F(IconRanges, ItemRangeReadsTheItem) {
  clIcon* me = Place(0, 8, 1);
  me->AddItem(kHerb);
  me->AddItem(kCharm);
  RangeData base = Sentinel();
  Common(base, 0, 8);
  base.mode = 0;
  base.targetKind = 0;
  base.entryCost.fill(1);

  RangeData got = Sentinel();
  me->GetItemRange(0, got);
  RangeData want = base;
  want.budget = 2;
  want.minimum = 0;
  want.halfWidth = 1;
  // The item's target kind 2 arrives as 2, without the step of one that skills get.
  want.targetKind = 2;
  ExpectSame(got, want, "herb");

  got = Sentinel();
  me->GetItemRange(1, got);
  want = base;
  want.budget = 4;
  want.minimum = 1;
  want.mode = 1;
  want.targetKind = 3;
  ExpectSame(got, want, "charm");

  got = Sentinel();
  me->GetItemRange(2, got);
  ExpectSame(got, base, "empty slot");
  EXPECT_EQ(GetLogLine(0), "clIcon::GetItemRange:嘗試讀取範圍外的道具");
  EXPECT_EQ(GetLogLine(1), "讀取角色道具時不正確的參數:2(道具數:2)");
}

TEST_F(IconRanges, MoveRangeDrivesTheSearch) {
  // A walker with movement 2 on cost-1 terrain beside an enemy: the zone of
  // control keeps it from passing the enemy's neighbours.
  clIcon* me = Place(2, 2, 1);
  me->GetCharData()->SetData(attr::kBaseMove, 2);
  Place(4, 2, 3);
  // The filled record goes straight into the search, so this checks that the fields fit together
  // and not just that they hold the expected values.
  RangeData r{};
  me->GetMoveRange(r);
  ASSERT_GT(FindRange(r), 0);
  // Looks through the results up to the count; entries beyond it are not part of the answer. The
  // order of the tiles does not matter.
  auto reached = [&](int x, int y) {
    for (int i = 0; i < r.count; ++i) {
      if (r.resultX[i] == x && r.resultY[i] == y) return true;
    }
    return false;
  };
  EXPECT_TRUE(reached(3, 2));   // beside the enemy: entered, budget spent
  EXPECT_FALSE(reached(4, 2));  // the enemy's tile
  EXPECT_TRUE(reached(2, 0));
  EXPECT_FALSE(reached(5, 2));
}

// --- Saving, loading and copying ---

fx::UnitSpec SampleUnit() {
  // A unit whose parts agree: slots 0 and 1 are worn and hold the sword and the ring, and the
  // character's weapon and accessory attributes name the same items. Its 5 HP and its key differ
  // from those of the second copy, so a test can tell which character was used.
  fx::UnitSpec s;
  s.x = 96;
  s.y = 144;
  s.facing = 2;
  s.equipped = {0, -1, 1};
  s.itemCount = 2;
  s.items[0] = kSword;
  s.items[1] = kRing;
  s.aiMode = 4;
  s.aiParams = {1, -2, 3, -4};
  s.end = 1;
  s.group = 3;
  s.dropItem = kHerb;
  s.dropMoney = 250;
  s.eventKind = 7;
  s.eventNum = 12;
  s.chr.key = 0x1234;
  s.chr.attrs = {{attr::kPresent, 1}, {attr::kCamp, 1}, {attr::kPersonId, 0}, {attr::kBaseId, 0},
                 {attr::kHP, 5},      {attr::kBaseMaxHP, 40}, {attr::kWeapon, kSword}, {attr::kAccessory, kRing}};
  return s;
}

// Has 9 HP and two counters in force. The counters are what separates a load, which keeps them,
// from a copy, which clears them.
fx::CharSpec SecondCopy() {
  fx::CharSpec c;
  c.key = 0x0777;
  c.attrs = {{attr::kPresent, 1},   {attr::kCamp, 1},     {attr::kPersonId, 0},   {attr::kBaseId, 0},
             {attr::kHP, 9},        {attr::kBaseMaxHP, 40}, {attr::kAttackBuff, 2}, {attr::kCounter72, 3},
             {attr::kWeapon, kSword}, {attr::kAccessory, kRing}};
  return c;
}

TEST_F(IconTest, LoadTakesTheCharacterFromTheSecondCopyAndTheScrollFromTheCaller) {
  fx::UnitSpec spec = SampleUnit();
  spec.scrollX = 0xDEADBEEF;  // whatever a file holds there is never used
  spec.scrollY = 0xFEEDF00D;
  const fx::Bytes image = fx::BuildUnitSaveImage(spec, SecondCopy());
  ASSERT_EQ(image.size(), 610u);

  // The unit keeps the two addresses and not the numbers, as the checks on scrollX and scrollY
  // show. The variables therefore have to live as long as the unit uses them.
  const int32_t sx = 100, sy = 200;
  clIcon u;
  ASSERT_TRUE(u.Load(image, &sx, &sy));
  const clCharData* c = u.GetCharData();
  EXPECT_EQ(c->GetData(attr::kHP), 9);
  EXPECT_EQ(c->GetData(attr::kAttackBuff), 2);  // a battle save keeps the counters
  EXPECT_EQ(c->GetData(attr::kCounter72), 3);
  EXPECT_EQ(u.GetRecord().scrollX, &sx);
  EXPECT_EQ(u.GetRecord().scrollY, &sy);
  EXPECT_EQ(u.GetX(), 96);
  EXPECT_EQ(u.GetY(), 144);
  EXPECT_EQ(u.GetDir(), 2);
  EXPECT_EQ(u.GetEquippedSlot(2), 1);
  EXPECT_EQ(u.GetItem(1), kRing);
  EXPECT_EQ(u.GetAIMode(), 4);
  EXPECT_EQ(u.GetAIParam(1), -2);
  EXPECT_EQ(u.IsEnd(), 1);
  EXPECT_EQ(u.GetGroup(), 3);
  EXPECT_EQ(u.GetDropItem(), kHerb);
  EXPECT_EQ(u.GetDropMoney(), 250);
  EXPECT_EQ(u.GetEventKind(), 7);
  EXPECT_EQ(u.GetEventNum(), 12);

  // Saved again: the record with zero scroll fields and the loaded character
  // in both places.
  fx::UnitSpec again = SampleUnit();
  // Both places must now hold the second copy, with its 9 HP, its counters and its key. The
  // character from the first place is gone after a load, so the new file differs from the one that
  // was read.
  again.chr = SecondCopy();
  fx::Bytes out;
  u.Save(out, 0);
  EXPECT_EQ(out, fx::BuildUnitSaveImage(again, SecondCopy()));

  // One byte short of the full 610 is refused, so a shortened file gives false and not a
  // half-filled unit that passes as good.
  EXPECT_FALSE(u.Load(fx::Bytes(image.begin(), image.begin() + 609), &sx, &sy));
}

TEST_F(IconTest, SaveWritesZeroForTheScrollPointers) {
  const int32_t sx = 1, sy = 2;
  clIcon u;
  ASSERT_TRUE(u.Load(fx::BuildUnitSaveImage(SampleUnit(), SecondCopy()), &sx, &sy));
  // The image is written at offset 40 and fills bytes 40 to 649. Bytes 39 and 650 are its
  // neighbours and must keep 0xCC. The scroll fields are the eight bytes from offset 42 of the
  // record, at 82 to 89 here.
  fx::Bytes out(700, 0xCC);
  u.Save(out, 40);
  for (size_t i = 40 + 42; i < 40 + 50; ++i) EXPECT_EQ(out[i], 0) << i;
  EXPECT_EQ(out[39], 0xCC);
  EXPECT_EQ(out[650], 0xCC);
}

TEST_F(IconTest, CopiesClearTheBattleCountersButLoadsKeepThem) {
  const int32_t sx = 0, sy = 0;
  clIcon loaded;
  ASSERT_TRUE(loaded.Load(fx::BuildUnitSaveImage(SampleUnit(), SecondCopy()), &sx, &sy));
  clIcon copy;
  // A copy takes over HP, bag and scroll pointers but starts without battle effects. The source is
  // checked afterwards, because clearing must act on the copy and leave the original's counters
  // alone.
  copy.CopyFrom(loaded);
  EXPECT_EQ(copy.GetCharData()->GetData(attr::kHP), 9);
  EXPECT_EQ(copy.GetCharData()->GetData(attr::kAttackBuff), 0);
  EXPECT_EQ(copy.GetCharData()->GetData(attr::kCounter72), 0);
  EXPECT_EQ(copy.GetRecord().scrollX, &sx);
  EXPECT_EQ(copy.GetItem(0), kSword);
  EXPECT_EQ(loaded.GetCharData()->GetData(attr::kAttackBuff), 2);

  UnitRecord rec;
  // Copying into a plain record follows the same rule, so a record taken from a unit in the middle
  // of a battle carries no counters into the next one.
  loaded.CopyToRecord(rec);
  EXPECT_EQ(rec.chr.GetData(attr::kCounter72), 0);
  EXPECT_EQ(rec.chr.GetData(attr::kHP), 9);
  EXPECT_EQ(rec.dropMoney, 250);

  // The record image written from it is the builder's with the counters cleared.
  fx::UnitSpec want = SampleUnit();
  want.chr = SecondCopy();
  // The attributes are erased from the expected unit, not from the result, so the comparison still
  // covers every other byte of the record.
  want.chr.attrs.erase(attr::kAttackBuff);
  want.chr.attrs.erase(attr::kCounter72);
  fx::Bytes out;
  WriteUnitRecord(rec, out, 0);
  EXPECT_EQ(out, fx::BuildUnitRecord(want));
}

TEST_F(IconTest, InitClearsCountersFacingAndEndFlag) {
  UnitRecord rec;
  // The sample has facing 2 and the end flag set, so the zeros found after Init must come from
  // Init. HP 5 and group 3 show that the rest of the record is kept.
  ASSERT_TRUE(ReadUnitRecord(fx::BuildUnitRecord(SampleUnit()), rec, true));
  rec.chr.SetData(attr::kHitBuff, 4);
  clIcon u;
  ASSERT_TRUE(u.Init(nullptr, rec));
  EXPECT_EQ(u.GetDir(), 0);
  EXPECT_EQ(u.IsEnd(), 0);
  EXPECT_EQ(u.GetCharData()->GetData(attr::kHitBuff), 0);
  EXPECT_EQ(u.GetCharData()->GetData(attr::kHP), 5);
  EXPECT_EQ(u.GetGroup(), 3);
}

TEST_F(IconTest, ANewPieceDrawsItsKeyAndInitDrawsOnlyTheJitter) {
  // No shadow bank holds frames here, so the shadow's random start draws nothing.
  ScriptRandom({1234, 4321});
  // The count is taken before the unit exists, since its constructor already draws. The key uses
  // up 1234 and leaves 4321 for the jitter. Another draw in between would shift the sequence, and
  // with it every later random result.
  const uint64_t before = RandomDrawCount();
  clIcon u;  // the character reset draws its key
  EXPECT_EQ(RandomDrawCount() - before, 1u);
  UnitRecord rec = u.GetRecord();
  ASSERT_TRUE(u.Init(nullptr, rec));
  EXPECT_EQ(RandomDrawCount() - before, 2u);
  EXPECT_EQ(u.GetJitter(), 4321u);
}

TEST_F(IconTest, LoadedBagCountNeverPassesTwelve) {
  fx::UnitSpec s = SampleUnit();
  // The count in a file may be larger than the bag. It is cut to twelve on loading, because loops
  // over the bag run up to it.
  s.itemCount = 200;
  const int32_t sx = 0, sy = 0;
  clIcon u;
  ASSERT_TRUE(u.Load(fx::BuildUnitSaveImage(s, SecondCopy()), &sx, &sy));
  EXPECT_EQ(u.GetItemCount(), 12);
}

// --- Drawing ---

constexpr uint16_t kBodyColour = 0x001F, kShadowColour = 0x0421;
// One colour for each status bank, all different from each other and from the body and shadow
// colours. A single pixel then tells which bank was drawn.
constexpr std::array<uint16_t, 5> kStsColour = {0x7C00, 0x03E0, 0x7FE0, 0x7C1F, 0x03FF};

// A bank whose single frame shows one solid w x h tile with its top-left
// corner at part offset (px, py); groups: the first `groups` groups hold one
// frame each (all the same picture).
std::shared_ptr<const Bytes> SolidBank(uint16_t colour, int32_t w, int32_t h, int32_t px, int32_t py,
                                       int32_t groups = 1) {
  fx::Sf2Bank b;
  b.tileW = w;
  b.tileH = h;
  const int32_t tile = b.AddSolidTile(colour);
  const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(tile)});
  for (int g = 0; g < groups; ++g) {
    // Each group needs a frame of its own even though the picture is the same. That way the frame
    // number shows which group was chosen, while the pixels do not depend on it.
    b.AddSpriteFrame(sprite, px, py);
    b.groups[g] = 1;
  }
  return std::make_shared<const Bytes>(fx::BuildSf2(b));
}

// Adds to the tables what drawing needs: a screen, a map, shadow banks and status banks. The
// pictures are plain blocks at known offsets, so positions can be checked by reading single
// pixels.
class IconDraw : public IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    ASSERT_TRUE(gScreen.Create(736, 576, 2));
    gScreen.Clear(0);
    gScene.SetMapForTests(10, 8);
    // Shadow bank 0: a 4 x 4 mark whose frame origin the shadow's position names.
    for (auto& s : gShadow) ASSERT_TRUE(s.Attach(SolidBank(kShadowColour, 4, 4, 0, 0), false));
    for (size_t i = 0; i < gSts.size(); ++i) {
      // One pixel at the icon's position (the body offset of 274, 231).
      ASSERT_TRUE(gSts[i].Attach(SolidBank(kStsColour[i], 1, 1, 274, 231), false));
    }
    gEngine.ClearDraw();
  }

  // A unit of base record b (0 walker, 1 flier) on tile (tx, ty).
  clIcon* Place(int32_t tx, int32_t ty, int32_t base, int32_t present = 1) {
    UnitRecord rec;
    rec.x = tx * 48;
    rec.y = ty * 48;
    // These point at the scene's own view position, so a unit follows later scrolling without
    // being told.
    rec.scrollX = gScene.GetViewXPtr();
    rec.scrollY = gScene.GetViewYPtr();
    rec.chr.SetData(attr::kBaseId, base);
    // The class has to match the base record, since flying is a property of the class: base 1 gets
    // class 1, bases 0 and 2 go on foot.
    rec.chr.SetData(attr::kClass, base == 1 ? 1 : 0);
    rec.chr.SetData(attr::kPresent, present);
    rec.chr.SetData(attr::kCamp, 1);
    // The body covers the unit's tile and a tile's margin around it.
    auto icon = std::make_unique<clIcon>();
    // The block is 144 pixels wide, three tiles, and starts one tile left of and above the unit's
    // own. The eight groups serve four facings, each walking and standing. Init runs before the
    // unit joins the scene, so the scene gets a finished unit.
    icon->Init(SolidBank(kBodyColour, 144, 144, 274 - 48, 231 - 48, 8), rec);
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }

  std::vector<std::pair<const void*, int32_t>> Entries() const {
    std::vector<std::pair<const void*, int32_t>> out;
    for (int32_t i = 0; i < gEngine.GetDrawCount(); ++i) out.emplace_back(gEngine.GetDrawObject(i), gEngine.GetDrawDepth(i));
    return out;
  }
};

TEST_F(IconDraw, TheShadowsRandomStartIsDrawnBeforeTheJitter) {
  clIcon u;
  UnitRecord rec = u.GetRecord();
  // The script starts after the unit was built, so the key's draw does not use up a value. With
  // banks attached the shadow takes the 100 and the jitter gets the 200; the order of these two
  // draws must stay as it is.
  ScriptRandom({100, 200});
  const uint64_t before = RandomDrawCount();
  ASSERT_TRUE(u.Init(nullptr, rec));
  EXPECT_EQ(RandomDrawCount() - before, 2u);
  EXPECT_EQ(u.GetJitter(), 200u);
}

TEST_F(IconDraw, GroundUnitAndItsShadowEnterTheDrawList) {
  clIcon* u = Place(3, 2, 0);
  u->EnterDrawList();
  const auto e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].first, u);
  // The depth is the unit's Y plus 11, here 2 * 48 + 11 = 107, so units further down cover those
  // above. The shadow has the fixed depth 10, which is less than the 11 of a ground unit on the
  // top row, so shadows lie under all units.
  EXPECT_EQ(e[0].second, 96 + 11);
  EXPECT_EQ(e[1].first, &u->GetShadow());
  EXPECT_EQ(e[1].second, 10);
  EXPECT_EQ(u->GetShadow().GetX(), 144 - 285);
  EXPECT_EQ(u->GetShadow().GetY(), 96 - 185);
}

TEST_F(IconDraw, AbsentUnitRegistersNothing) {
  clIcon* u = Place(3, 2, 0, 0);
  u->EnterDrawList();
  // Drawing directly must do nothing either, not just the entry in the list. The pixel read is
  // where the body would otherwise be.
  u->Draw();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  EXPECT_EQ(gScreen.GetPixel(3 * 48 + 48, 2 * 48 + 48), 0);
}

TEST_F(IconDraw, FliersSortAboveUnlessAGroundUnitEndsTheColumnBelow) {
  struct Case {
    const char* name;
    std::vector<int32_t> below;  // bases of the units on the tiles below, in order; -1 an empty tile
    int32_t flierRow;
    int32_t depth;
  };
  // A flier normally gets 30011 added to its Y, far above any ground unit. The units on the tiles
  // right below are followed as long as they are fliers; if that run ends in a ground unit, the
  // flier sorts at Y + 11 like one on foot. An empty tile ends the run, so the ground unit behind
  // it has no effect.
  const std::vector<Case> cases = {
      {"alone", {}, 2, 96 + 30011},
      {"ground unit right below", {0}, 2, 96 + 11},
      {"flier below, then an empty tile", {1, -1, 0}, 2, 96 + 30011},
      {"flier below, then a ground unit", {1, 0}, 2, 96 + 11},
      {"on the last row", {}, 7, 7 * 48 + 30011},
      {"column of fliers to the map's end", {1, 1, 1, 1, 1}, 2, 96 + 30011},
  };
  for (const auto& c : cases) {
    // The units of the last case must go, or they would still stand in the column. The map is set
    // again afterwards and the draw list is emptied as well.
    gScene.Reset();
    gScene.SetMapForTests(10, 8);
    gEngine.ClearDraw();
    clIcon* flier = Place(4, c.flierRow, 1);
    for (size_t i = 0; i < c.below.size(); ++i) {
      if (c.below[i] >= 0) Place(4, c.flierRow + 1 + static_cast<int32_t>(i), c.below[i]);
    }
    flier->EnterDrawList();
    ASSERT_GE(gEngine.GetDrawCount(), 1) << c.name;
    EXPECT_EQ(gEngine.GetDrawObject(0), flier) << c.name;
    EXPECT_EQ(gEngine.GetDrawDepth(0), c.depth) << c.name;
  }
}

TEST_F(IconDraw, BodyDrawsOnItsTileAndTheActedLookIsDimmed) {
  // The view is moved by one tile, so the body of the unit on tile (3, 2) spans X from 96 to 239.
  // The pixel at X 144 lies inside it, and the one at 47 is left of it and stays black.
  gScene.SetViewPos(48, 0);
  clIcon* u = Place(3, 2, 0);
  u->Draw();
  // Work-image position = map position + one tile - view origin.
  EXPECT_EQ(gScreen.GetPixel(3 * 48 + 48 - 48, 2 * 48 + 48), kBodyColour);
  EXPECT_EQ(gScreen.GetPixel(3 * 48 - 48 - 48 - 1, 2 * 48), 0);
  // Without this the first picture would still be there and the dimmed colour could not be told
  // from it. The dimmed pixel must be neither the full colour nor black, so the unit stays
  // visible.
  gScreen.Clear(0);
  u->SetEnd(1);
  u->Draw();
  const uint16_t dimmed = gScreen.GetPixel(3 * 48, 2 * 48 + 48);
  EXPECT_NE(dimmed, kBodyColour);
  EXPECT_NE(dimmed, 0);
}

TEST_F(IconDraw, StatusIconsCircleBehindAndInFrontOfTheBody) {
  clIcon* u = Place(4, 3, 0);
  clCharData* c = u->GetCharData();
  // Statuses 72, 73 and 69 in force: phases 0, 11, 22 on the 32-step circle.
  c->SetData(attr::kCounter72, 3);
  c->SetData(attr::kCounter73, 3);
  c->SetData(attr::kCounter69, 3);
  const int32_t bx = 4 * 48 + 48, by = 3 * 48 + 48;  // tile corner on the work image
  // The counter says how far the circle has turned. Each draw moves all icons one step on: after
  // 10 draws the phases 0, 11 and 22 stand at 10, 21 and 32, and 32 wraps round to 0.
  struct Case {
    int32_t draws;  // draw counter before the draw
    int32_t bank;   // the one icon in front of the body
    int32_t dx, dy;
  };
  // X and Y of the circle at the front step, Y less 10.
  const std::vector<Case> cases = {
      {0, 4, 3, 8 - 10},    // steps 0, 11 behind; status 69 at step 22 in front
      {10, 1, 6, 7 - 10},   // steps 10, 21, 0: status 73 at step 21 in front
  };
  int32_t done = 0;
  for (const auto& k : cases) {
    // Turns the circle by really drawing. The first case has already used one draw, so nine more
    // are needed to reach 10.
    while (done < k.draws) {
      u->Draw();
      ++done;
    }
    // Clears what the turning left behind, so that the icon pixels counted below belong to a
    // single draw.
    gScreen.Clear(0);
    u->Draw();
    ++done;
    EXPECT_EQ(gScreen.GetPixel(bx + k.dx, by + k.dy), kStsColour[k.bank]) << k.draws;
    // Every other icon position lies under the body.
    int32_t iconsSeen = 0;
    for (int32_t y = by - 48; y < by + 96; ++y) {
      for (int32_t x = bx - 48; x < bx + 96; ++x) {
        const uint16_t p = gScreen.GetPixel(x, y);
        // Each icon is one pixel, so this counts the visible ones. Those behind are drawn before
        // the body and covered by it, which leaves 1 of 3. Drawing them in the wrong order would
        // raise the number.
        if (p != kBodyColour && p != 0) ++iconsSeen;
      }
    }
    EXPECT_EQ(iconsSeen, 1) << k.draws;
  }
}

TEST_F(IconDraw, Status70JittersTheBody) {
  SeedRandom(5);
  clIcon* u = Place(4, 3, 0);
  u->GetCharData()->SetData(attr::kCounter70, 2);
  // Read before drawing, because Draw moves it on by one. The body shifts by the value modulo 3
  // less 1, so by -1, 0 or 1 pixel: a value of 5 would give 2 - 1 = 1 to the right.
  const uint32_t j = u->GetJitter();
  const int32_t left = 4 * 48 + 48 - 48 + (static_cast<int32_t>(j % 3) - 1);
  u->Draw();
  EXPECT_EQ(gScreen.GetPixel(left, 3 * 48 + 48), kBodyColour);
  // The pixel just left of the edge is empty, which pins the shift exactly and not merely within a
  // pixel.
  EXPECT_EQ(gScreen.GetPixel(left - 1, 3 * 48 + 48), 0);
  EXPECT_EQ(u->GetJitter(), j + 1);
  EXPECT_EQ(u->GetDrawCount(), 1u);
}

TEST_F(IconDraw, WalkingGroupFollowsFacingAndTheMovingFlag) {
  clIcon* u = Place(2, 2, 0);
  u->SetDir(3);
  u->EnterDrawList();
  // A standing unit uses the groups from 4 on, so facing 3 gives group 7. A moving one uses the
  // facing itself: Move(0, 4) turns the unit down, which gives group 0.
  EXPECT_EQ(u->GetSprite().GetFrame(), u->GetSprite().GetGroupStart(7));
  u->Move(0, 4);
  u->EnterDrawList();
  EXPECT_EQ(u->GetSprite().GetFrame(), u->GetSprite().GetGroupStart(0));
  // Ends the walking state, so it belongs after the unit has entered the draw list. Called
  // earlier, it would make a walking unit show its standing group.
  u->PostUpdate();
  EXPECT_EQ(u->IsMoving(), 0);
}

TEST_F(IconDraw, ShadowKindsWithoutABankUseTheLastBank) {
  // Gives the last bank a picture of its own, so that the comparison below cannot be met by
  // another bank. It has to happen before the unit is placed, because the shadow is set up in
  // Init.
  gShadow[2].Attach(SolidBank(0x1234, 4, 4, 0, 0), false);
  clIcon* u = Place(1, 1, 2);  // base record 2 has shadow kind 9
  EXPECT_EQ(u->GetShadow().GetAni().GetImage(), gShadow[2].GetImage());
}

}  // namespace
