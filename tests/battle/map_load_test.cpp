// Loading a battle map: unit order and set-up, party slots from the roster,
// chests, the reset of flags and variables, the failure matrix, the bounds
// of the map files, tile-event checks and the view after the load.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chest.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/map_builders.h"
#include "fixtures/table_builders.h"
#include "harness.h"

namespace {

// The town's party as the battle scene sees it: members in roster order.
class TestParty : public PartyList {
 public:
  // Builds a member without a sprite bank. The person id is written after InitChar, so it holds
  // whatever the base record says. The party keeps ownership; the returned pointer stays valid as
  // the list grows, because the vector moves the unique_ptr and not the clIcon.
  clIcon* Add(int32_t personId, int32_t base = 0) {
    auto icon = std::make_unique<clIcon>();
    UnitRecord rec;
    gBaseData.InitChar(base, 5, &rec.chr);
    rec.chr.SetData(attr::kPersonId, personId);
    icon->Init(nullptr, rec);
    members_.push_back(std::move(icon));
    return members_.back().get();
  }
  // Returns the first member with the id, or null when nobody has it, which is how a slot can name
  // a person outside the party.
  clIcon* FindIcon(int32_t id) override {
    for (auto& m : members_)
      if (m->GetCharData()->GetData(attr::kPersonId) == id) return m.get();
    return nullptr;
  }
  int32_t GetIconCount() override { return static_cast<int32_t>(members_.size()); }
  clIcon* GetIcon(int32_t n) override {
    return n >= 0 && n < GetIconCount() ? members_[static_cast<size_t>(n)].get() : nullptr;
  }

 private:
  // Kept in the order of the Add calls, which is the roster order that free slots are filled in.
  std::vector<std::unique_ptr<clIcon>> members_;
};

// Searches all the kept lines, not just the newest, because a load may log further lines after the
// one looked for.
bool LogHas(const std::string& line) {
  for (int i = 0; i < kLogLines; ++i)
    if (GetLogLine(i) == line) return true;
  return false;
}

// The values are item numbers and must follow the order of the records in SetUp. Sword and axe
// share equipment kind 1, which the two-weapons case needs, and the herb has kind 0, which cannot
// be equipped.
enum Item { kSword, kHerb, kArmour, kRing, kAxe, kItemCount };

class MapLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::ResetAllForTests();
    dir_ = qt::MakeTempDir();
    gBaseDir = dir_;
    fx::TableFiles t = fx::MinimalTables();
    ASSERT_TRUE(gFlagMap.LoadFrom(*t.Find("BitMap.dat")));
    ASSERT_TRUE(gBaseData.LoadFrom(*t.Find("BaseData.dat")));
    ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile({fx::ItemRecord({.name = "劍", .equipKind = 1}),
                                                 fx::ItemRecord({.name = "藥草", .equipKind = 0}),
                                                 fx::ItemRecord({.name = "鎧", .equipKind = 2}),
                                                 fx::ItemRecord({.name = "戒指", .equipKind = 3}),
                                                 fx::ItemRecord({.name = "斧", .equipKind = 1})})));
    ASSERT_TRUE(BuildMixTables());
    ASSERT_TRUE(gScreen.Create(736, 576, 2));
    fx::WriteLoose(dir_, {{"Data", "Cusor.sf2", fx::SolidGroupBank({1, 2, 3, 4, 5, 6})},
                          {"Data", "RangAni.sf2", fx::SolidGroupBank({7, 8, 9})},
                          {"Icon", "chest00.sf2", fx::SolidGroupBank({10, 11})},
                          {"Icon", "Icon000.sf2", fx::SolidUnitBank(12)},
                          {"Icon", "Icon001.sf2", fx::SolidUnitBank(13)}});
    // A process that is not the scene, so the tests can tell whether a load switched the engine
    // over or left it alone.
    gEngine.SetProcess(&sentinel_);
    ClearLog();
  }
  void TearDown() override {
    qt::ResetAllForTests();
    qt::RemoveTree(dir_);
  }

  // A map of 30 x 20 tiles with one party slot and the given units, each at
  // tile (2 + i, 3).
  static fx::MapSet Basic(std::vector<fx::MapUnitSpec> units = {}) {
    fx::MapSet m;
    m.grid = fx::OpenGrid(30, 20);
    m.slots = {fx::PartySlotRecord({.id = 7})};
    for (const auto& u : units) m.units.push_back(fx::MapUnitRecord(u));
    // One position for each unit, the party slot's first. A test that adds a slot or a unit must
    // add a position too, in the same order.
    for (size_t i = 0; i < 1 + units.size(); ++i) m.positions.push_back({2 + static_cast<int32_t>(i), 3});
    return m;
  }
  bool Load(const fx::MapSet& m) {
    // Both folders go first, so that a file the new set leaves out is really missing and not left
    // over from an earlier load in the same test.
    qt::RemoveTree(dir_ + "/Scene");
    qt::RemoveTree(dir_ + "/Map");
    fx::WriteLoose(dir_, m.Files());
    return gScene.LoadMap(m.number, party_);
  }

  std::string dir_;
  TestParty party_;
  clProcess sentinel_;
};

TEST_F(MapLoadTest, BuildsUnitsChestsAndTheViewOfASoundMap) {
  party_.Add(7);
  party_.Add(8);
  fx::MapSet m = Basic({
      {.base = 0, .level = 3, .camp = 3, .leader = -2, .equipped = {kSword, kArmour, kHerb},
       .skills = {0, -1, -1, -1, -1, -1, -1, -1}, .items = {kHerb, -1, kRing, -1, -1, -1, -1, -1}, .group = 0,
       .eventKind = 3, .eventNum = 12, .dropItem = 99, .dropMoney = 300, .aiMode = 7, .aiParams = {1, 2, 3, 4}},
      {.base = 1, .level = 2, .camp = 2, .leader = 0, .group = 3, .dropItem = kHerb},
      {.base = 1, .level = 2, .camp = 0, .leader = 3, .dropItem = -1},
  });
  m.slots.push_back(fx::PartySlotRecord({.id = -1, .leader = 2, .group = 0, .eventKind = 5, .eventNum = 9}));
  m.positions.push_back({10, 8});  // the second slot comes after the first in the positions
  // The new slot needs the second position, since slots come before the map's own units. The swap
  // gives it (10, 8), leaves the first unit at (4, 3) and moves the last one to (3, 3).
  std::swap(m.positions[1], m.positions.back());
  // Chest record 1 on two tiles, a tile naming record 5 of 2.
  m.chests = {fx::BuildChestRecord({.flag = "無"}), fx::BuildChestRecord({.picture = 0, .kind = 1, .money = 50, .flag = "開始"})};
  m.grid.At(1, 1)[2] = 1;
  m.grid.At(2, 3)[2] = 1;
  m.grid.At(4, 4)[2] = 5;
  // The characters take two bytes each. The first text has 21, or 42 bytes, so 20 fit exactly in
  // 40. In the second the A shifts the pairs: 1 + 19 x 2 = 39, and a twentieth character would end
  // at 41, so it is dropped whole.
  m.texts = {"擊敗所有的敵人擊敗所有的敵人擊敗所有的敵人", "A我方全滅我方全滅我方全滅我方全滅我方全滅我方全滅"};
  // Two flags, two variables and the phase are set before the load to show which of them it resets
  // and which it carries over.
  gFlagMap.SetFlag("戰鬥中", true);
  gFlagMap.SetFlag("雲霧", true);
  *gScene.GetVerPtr(3) = 9;
  *gScene.GetVerPtr(20) = 7;
  gScene.SetPhase(5);

  ASSERT_TRUE(Load(m));
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_EQ(gScene.GetMapNumber(), 1);
  EXPECT_EQ(gScene.GetPhase(), 0);
  EXPECT_FALSE(gFlagMap.GetFlag("戰鬥中"));  // no keep byte: back to its initial value
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  EXPECT_EQ(gScene.GetVer(3), 0);
  EXPECT_EQ(gScene.GetVer(20), 7);
  // Victory and defeat texts are cut at 40 bytes on a character.
  EXPECT_EQ(std::string(gScene.GetWinText()), "擊敗所有的敵人擊敗所有的敵人擊敗所有的敵");
  EXPECT_EQ(std::string(gScene.GetLoseText()), "A我方全滅我方全滅我方全滅我方全滅我方全");
  EXPECT_EQ(gScene.GetLayerCount(), 1);
  EXPECT_EQ(gScene.GetMapColumns(), 30);

  // Unit order: the party slots, then section 1.
  ASSERT_EQ(gScene.GetIconCount(), 5);
  const clCharData* slot0 = gScene.GetIcon(0)->GetCharData();
  EXPECT_EQ(slot0->GetData(attr::kPersonId), 7);
  EXPECT_EQ(slot0->GetData(attr::kCamp), 1);
  EXPECT_EQ(slot0->GetData(attr::kPresent), 1);
  EXPECT_EQ(slot0->GetData(attr::kHP), slot0->GetData(attr::kMaxHP));
  EXPECT_EQ(gScene.GetIcon(0)->GetX(), 2 * 48);
  EXPECT_EQ(gScene.GetIcon(0)->GetY(), 3 * 48);
  const clIcon* slot1 = gScene.GetIcon(1);
  EXPECT_EQ(slot1->GetCharData()->GetData(attr::kPersonId), 8);  // the first member no slot names
  EXPECT_EQ(slot1->GetCharData()->GetData(attr::kLeader), 2);
  EXPECT_EQ(slot1->GetEventKind(), 5);
  EXPECT_EQ(slot1->GetEventNum(), 9);
  EXPECT_EQ(slot1->GetDropItem(), -1);
  EXPECT_EQ(slot1->GetX(), 10 * 48);
  EXPECT_EQ(slot1->GetY(), 8 * 48);

  clIcon* u0 = gScene.GetIcon(2);
  const clCharData* c0 = u0->GetCharData();
  EXPECT_EQ(c0->GetData(attr::kCamp), 3);
  // The leader -2 is replaced by -1, as is the drop item 99 below. Both are logged and the load
  // goes on, unlike a bad camp or AI mode, which stops it.
  EXPECT_EQ(c0->GetData(attr::kLeader), -1);
  EXPECT_EQ(c0->GetData(attr::kPresent), 1);
  EXPECT_EQ(c0->GetData(attr::kHP), c0->GetData(attr::kMaxHP));
  EXPECT_EQ(c0->GetData(attr::kMP), c0->GetData(attr::kMaxMP));
  EXPECT_EQ(u0->GetDropItem(), -1);
  EXPECT_EQ(u0->GetDropMoney(), 300);
  EXPECT_EQ(u0->GetAIMode(), 7);
  EXPECT_EQ(u0->GetAIParam(3), 4);
  EXPECT_EQ(u0->GetEventKind(), 3);
  EXPECT_EQ(u0->GetEventNum(), 12);
  // Equipment in the bag and equipped (the herb's kind 0 is ignored), then the carried items.
  ASSERT_EQ(u0->GetItemCount(), 4);
  EXPECT_EQ(u0->GetItem(0), kSword);
  EXPECT_EQ(u0->GetItem(1), kArmour);
  EXPECT_EQ(u0->GetItem(2), kHerb);
  EXPECT_EQ(u0->GetItem(3), kRing);
  // The equipment attributes follow kWeapon in the order of kinds 1 to 3. The ring was only
  // carried, so the third stays -1.
  EXPECT_EQ(c0->GetData(attr::kWeapon), kSword);
  EXPECT_EQ(c0->GetData(attr::kWeapon + 1), kArmour);
  EXPECT_EQ(c0->GetData(attr::kWeapon + 2), -1);
  EXPECT_EQ(u0->GetEquippedSlot(0), 0);
  EXPECT_EQ(u0->GetEquippedSlot(1), 1);
  EXPECT_EQ(gScene.GetIcon(3)->GetCharData()->GetData(attr::kPresent), 0);  // group 3 waits
  EXPECT_EQ(gScene.GetIcon(3)->GetDropItem(), kHerb);
  EXPECT_EQ(gScene.GetIcon(4)->GetCharData()->GetData(attr::kLeader), 3);
  EXPECT_TRUE(LogHas("第0號人物不正確的被指揮對象資料: -2(Max5)"));
  EXPECT_TRUE(LogHas("不正確的掉落物品標號:99(-1~5)"));

  // Chests: record 1 twice, in cell order; record 5 refused.
  ASSERT_EQ(gScene.GetChestCount(), 2);
  EXPECT_EQ(gScene.GetChest(0)->GetX(), 48);
  EXPECT_EQ(gScene.GetChest(1)->GetY(), 3 * 48);
  EXPECT_EQ(gScene.GetChest(1)->GetContent(), 50);
  EXPECT_TRUE(LogHas("座標(4,4)的寶箱編號超出範圍: 5(Max:2)"));

  // The view and the cursor on the first own unit that can act.
  EXPECT_EQ(gCursor.GetX(), 96);
  EXPECT_EQ(gCursor.GetY(), 144);
  // Centring would put the view at 96 - 288 and 144 - 240, both negative, so it stops at the map's
  // corner.
  EXPECT_EQ(gScene.GetViewX(), 0);
  EXPECT_EQ(gScene.GetViewY(), 0);
  EXPECT_TRUE(gCursor.IsLoaded());
  EXPECT_EQ(gCursor.GetForm(), 1);
}

// The slot's unit is listed first but is not on the map, so the cursor goes to the next own unit,
// at (1, 1). Once that one has ended its action, the search moves on to the unit at (15, 10), far
// enough from the edges that the view is not held back by them.
TEST_F(MapLoadTest, TheViewCentresOnTheFirstOwnUnitThatCanAct) {
  fx::MapSet m = Basic({{.base = 0, .camp = 1}, {.base = 0, .camp = 1}});
  m.positions = {{0, 0}, {1, 1}, {15, 10}};
  party_.Add(7);
  gScene.SetPhase(0);
  // The slot's member is absent (group -1 makes it absent): put it in group 1.
  m.slots = {fx::PartySlotRecord({.id = 7, .group = 1})};
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(gCursor.GetX(), 48);
  gScene.GetIcon(1)->SetEnd(1);
  FocusFirstPlayerUnit();
  // Tile (15, 10): view (720 - 288, 480 - 240).
  EXPECT_EQ(gCursor.GetX(), 720);
  EXPECT_EQ(gCursor.GetY(), 480);
  EXPECT_EQ(gScene.GetViewX(), 432);
  EXPECT_EQ(gScene.GetViewY(), 240);
}

// Party units and the map's own units follow the view like the pages and
// the chests: without it they would stay where the view started.
TEST_F(MapLoadTest, EveryUnitIsDrawnRelativeToTheView) {
  fx::MapSet m = Basic({{.base = 0, .camp = 3}, {.base = 1, .camp = 2, .group = 3}});
  party_.Add(7);
  ASSERT_TRUE(Load(m));
  ASSERT_EQ(gScene.GetIconCount(), 3);
  // Compares addresses, not values: each unit must point at the scene's own view position, so that
  // a later scroll reaches it without a copy. The unit of group 3 is checked too, although it is
  // not present yet.
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    EXPECT_EQ(gScene.GetIcon(i)->GetRecord().scrollX, gScene.GetViewXPtr()) << i;
    EXPECT_EQ(gScene.GetIcon(i)->GetRecord().scrollY, gScene.GetViewYPtr()) << i;
  }
}

TEST_F(MapLoadTest, FreeSlotsTakeTheUnnamedMembersInRosterOrder) {
  party_.Add(7);
  party_.Add(8);
  party_.Add(9);
  fx::MapSet m = Basic();
  // Member 7 is held for the third slot although two free slots come before it, so those take 8
  // and 9. Nobody is then left for the last free slot, and person 5 is not in the party.
  m.slots = {fx::PartySlotRecord({.id = -1}), fx::PartySlotRecord({.id = -1}), fx::PartySlotRecord({.id = 7}),
             fx::PartySlotRecord({.id = 5}), fx::PartySlotRecord({.id = -1})};
  m.positions = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
  ASSERT_TRUE(Load(m));
  ASSERT_EQ(gScene.GetIconCount(), 5);
  EXPECT_EQ(gScene.GetIcon(0)->GetCharData()->GetData(attr::kPersonId), 8);
  EXPECT_EQ(gScene.GetIcon(1)->GetCharData()->GetData(attr::kPersonId), 9);
  EXPECT_EQ(gScene.GetIcon(2)->GetCharData()->GetData(attr::kPersonId), 7);
  // A slot naming somebody not in the party, and a free slot with nobody left:
  // units that never come onto the map but keep their index.
  for (int32_t i : {3, 4}) {
    EXPECT_EQ(gScene.GetIcon(i)->GetGroup(), -1) << i;
    EXPECT_EQ(gScene.GetIcon(i)->GetCharData()->GetData(attr::kPresent), 0) << i;
    EXPECT_EQ(gScene.GetIcon(i)->GetSpriteData(), nullptr) << i;
  }
  EXPECT_EQ(gScene.GetIcon(0)->GetCharData()->GetData(attr::kCamp), 1);
  EXPECT_EQ(gScene.GetIconAt(48, 48), 0);
}

// One way of spoiling a sound map, and what must remain afterwards. An empty line means that the
// log is not checked. With released set, the map number must be back at -1; otherwise it stays at
// 1 and the three counts tell how much had been built.
struct FailCase {
  const char* what;
  std::function<void(fx::MapSet&)> change;
  std::string line;
  bool released;
  int32_t layers, chests, units;
};

TEST_F(MapLoadTest, FailuresLogTheirLineAndKeepOrReleaseWhatWasBuilt) {
  auto twoPages = [](fx::MapSet& m) {
    m.pages.push_back(fx::PageRecord(0, fx::PicPageRecord({.name = "nothing"})));
  };
  // The sizes cut one byte from the last entry. Positions take 9 bytes and then 6 for each of the
  // two units, so 20 bytes are one short. The tile grid takes 34 and then 4 for each cell, so 2433
  // bytes are one short for 30 x 20. The grid of 101 x 100 has 10100 cells, just over the limit.
  const std::vector<FailCase> cases = {
      {"no text", [](fx::MapSet& m) { m.noText = true; }, "找不到檔案: Scene\\Map01.txt", false, 0, 0, 0},
      {"no map file", [](fx::MapSet& m) { m.noDat = true; }, "找不到檔案: Scene\\Map01.dat", false, 0, 0, 0},
      {"no positions", [](fx::MapSet& m) { m.noCod = true; }, "找不到檔案: Map\\Map01.cod", false, 0, 0, 0},
      {"no tile grid", [](fx::MapSet& m) { m.noDtl = true; }, "找不到檔案: Scene\\Map01.DTL", true, 0, 0, 0},
      {"no section 0", [](fx::MapSet& m) { m.sectionCount = 0; }, "不正確的場景描述檔格式: Scene\\Map01.dat", false, 0, 0, 0},
      {"no page", [](fx::MapSet& m) { m.pageCountOverride = 0; }, "場景'Map01.dat'錯誤的層頁數目: 0", false, 0, 0, 0},
      {"page kind 2", [](fx::MapSet& m) { m.pages.push_back(fx::PageRecord(2, fx::PicPageRecord({}))); },
       "不正確的場景描述檔格式: Scene\\Map01.dat", true, 0, 0, 0},
      {"missing page file", twoPages, "找不到場景SHAPE檔: Map\\nothing.fb2", true, 0, 0, 0},
      {"two weapons",
       [](fx::MapSet& m) {
         // The failing unit is not added itself: the slot and unit 0 make the 2 units expected.
         // With camp 4 or AI mode 8, unit 0 fails and the slot alone is left.
         m.units.push_back(fx::MapUnitRecord({.base = 0, .equipped = {kSword, kAxe, -1}}));
         // Without a position for the extra unit, the positions would be short as well and the
         // case would no longer test the weapons alone.
         m.positions.push_back({9, 9});
       },
       "第1號人物裝備武器超過一個", false, 1, 1, 2},
      {"camp 4", [](fx::MapSet& m) { m.units[0] = fx::MapUnitRecord({.base = 0, .camp = 4}); },
       "第0號人物不正確的陣營資料: 4", false, 1, 1, 1},
      {"AI mode 8", [](fx::MapSet& m) { m.units[0] = fx::MapUnitRecord({.base = 0, .aiMode = 8}); },
       "第0號人物不正確的AI種類: 8", false, 1, 1, 1},
      {"bad base record", [](fx::MapSet& m) { m.units[0] = fx::MapUnitRecord({.base = 50}); },
       "嘗試讀取範圍外的人物基本資料:50(0-2)", true, 0, 0, 0},
      {"chest on a bad flag",
       [](fx::MapSet& m) {
         m.chests.push_back(fx::BuildChestRecord({.kind = 1, .flag = "不存在"}));
         // The tile places record 2, the one just added with a flag name that the flag table does
         // not have.
         m.grid.At(5, 5)[2] = 2;
       },
       "", true, 0, 0, 0},
      {"section 1 past the end", [](fx::MapSet& m) { m.pastEndSection = 1; m.pastEndCount = 40; },
       "不正確的場景描述檔格式: Scene\\Map01.dat", false, 0, 0, 0},
      {"section 5 past the end", [](fx::MapSet& m) { m.pastEndSection = 5; m.pastEndCount = 1000; },
       "不正確的場景描述檔格式: Scene\\Map01.dat", false, 0, 0, 0},
      {"short positions", [](fx::MapSet& m) { m.codTruncateAt = 9 + 6 * 2 - 1; },
       "不正確的場景描述檔格式: Map\\Map01.cod", false, 0, 0, 0},
      {"short tile grid", [](fx::MapSet& m) { m.dtl.truncateAt = 34 + 4 * 30 * 20 - 1; },
       "不正確的場景描述檔格式: Scene\\Map01.DTL", true, 0, 0, 0},
      {"tile grid of width 0", [](fx::MapSet& m) { m.dtl.width = 0; }, "不正確的場景描述檔格式: Scene\\Map01.DTL",
       true, 0, 0, 0},
      {"tile grid over 10000 cells",
       [](fx::MapSet& m) { m.grid = fx::OpenGrid(101, 100); }, "不正確的場景描述檔格式: Scene\\Map01.DTL", true, 0, 0, 0},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    qt::ResetAllForTests();
    // The set-up is run again by hand so that each case starts with an empty scene, a clear log
    // and the sentinel as the process. The party is not rebuilt; it gains another member 7 on each
    // pass, and FindIcon returns the first.
    SetUp();
    party_.Add(7);
    fx::MapSet m = Basic({{.base = 0}});
    m.chests = {fx::BuildChestRecord({.flag = "無"}), fx::BuildChestRecord({.kind = 1, .money = 5, .flag = "開始"})};
    m.grid.At(1, 1)[2] = 1;
    // Comes after the sound set is complete, so a case can override any part of it.
    c.change(m);
    EXPECT_FALSE(Load(m));
    if (!c.line.empty()) {
      EXPECT_TRUE(LogHas(c.line)) << GetLogLine(0);
    }
    EXPECT_EQ(gEngine.GetProcess(), &sentinel_);  // the screen stays
    // The number is already set when the first files are opened, so even a missing text file
    // leaves it at 1 unless the failure releases the map.
    EXPECT_EQ(gScene.GetMapNumber(), c.released ? -1 : 1);
    EXPECT_EQ(gScene.GetLayerCount(), c.layers);
    EXPECT_EQ(gScene.GetChestCount(), c.chests);
    EXPECT_EQ(gScene.GetIconCount(), c.units);
  }
}

// 120 x 40 is 4800 cells, within the limit of 10000. The herb is listed as equipment, but its kind
// 0 puts it neither in the bag nor on the unit. With an empty party the slot still keeps index 0,
// so the map's unit is at 1.
TEST_F(MapLoadTest, ALargeLegalMapAndAnEquipmentOfKindZeroLoad) {
  fx::MapSet m = Basic({{.base = 0, .equipped = {kHerb, -1, -1}}});
  m.grid = fx::OpenGrid(120, 40);
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(gScene.GetMapWidth(), 120 * 48);
  EXPECT_EQ(gScene.GetIcon(1)->GetItemCount(), 0);
  EXPECT_EQ(gScene.GetIcon(1)->GetCharData()->GetData(attr::kWeapon), -1);
}

// The fourth value of a cell is its map event number. Tiles are checked row by row: (1, 0) names
// an event with the wrong trigger, (2, 0) names number 5 of only three, and (0, 1) is accepted.
// Bad tile events are logged but do not stop the load.
TEST_F(MapLoadTest, TileEventsAreCheckedAgainstTheMapEvents) {
  fx::MapSet m = Basic();
  m.mapEvents = {fx::MapEventRecordBytes(0, 0, 1), fx::MapEventRecordBytes(2, 0, 3), fx::MapEventRecordBytes(1, 4, 5)};
  m.grid.At(1, 0)[3] = 1;
  m.grid.At(2, 0)[3] = 5;
  m.grid.At(0, 1)[3] = 2;
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(gSceEve.GetMapEveCount(), 3);
  EXPECT_EQ(GetLogLine(1), "(1,0)地圖事件1的發動條件錯誤(固定發動)");
  EXPECT_EQ(GetLogLine(0), "(2,0)地圖事件編號超出範圍:5");
  ClearLog();
  m.eventFile = false;
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(gSceEve.GetMapEveCount(), 0);
  EXPECT_EQ(GetLogLine(3), "找不到事件描述檔: Scene\\Eve01.dat");
  EXPECT_EQ(GetLogLine(2), "(1,0)地圖事件編號超出範圍:1");
  EXPECT_EQ(GetLogLine(1), "(2,0)地圖事件編號超出範圍:5");
  EXPECT_EQ(GetLogLine(0), "(0,1)地圖事件編號超出範圍:2");
}

TEST_F(MapLoadTest, ReleaseTakesEverythingDown) {
  party_.Add(7);
  fx::MapSet m = Basic({{.base = 0}});
  m.chests = {fx::BuildChestRecord({.flag = "無"}), fx::BuildChestRecord({.kind = 1, .flag = "開始"})};
  m.grid.At(1, 1)[2] = 1;
  ASSERT_TRUE(Load(m));
  gScene.SetViewPos(96, 48);
  gScene.GlideCursorTo(480, 0);
  // Puts something in the draw list, so that the count of 0 below shows that Release emptied it.
  // The view and the glide are set for the same reason.
  gEngine.AddDraw(&sentinel_, 1);
  gScene.Release();
  EXPECT_EQ(gScene.GetMapNumber(), -1);
  EXPECT_EQ(gScene.GetLayerCount(), 0);
  EXPECT_EQ(gScene.GetChestCount(), 0);
  EXPECT_EQ(gScene.GetIconCount(), 0);
  EXPECT_EQ(gScene.GetMapColumns(), 0);
  EXPECT_EQ(gScene.GetViewX(), 0);
  EXPECT_FALSE(gScene.IsGliding());
  EXPECT_FALSE(gCursor.IsLoaded());
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  EXPECT_FALSE(gSceEve.HasEventFile());
  // A second release, with no map loaded, must change nothing.
  gScene.Release();
  EXPECT_EQ(gScene.GetMapNumber(), -1);
}

}  // namespace
