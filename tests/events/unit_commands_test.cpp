// Unit commands over a range of units and one unit parameter from a
// variable: ranges, the checks of every sub-operation, the records of the
// blink, one-by-one and turn events, equipment replaced once.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "events/event_test_support.h"
#include "fixtures/sf2_builder.h"
#include "town/city.h"

namespace {

using et::LogLines;

// Builds the log text expected for a fault in event 1. The line number counts command lines from 0
// after the "event 1" header, so a fault in the first command reads "Eve:1 Line:0 ".
std::string UnitFault(int line, const std::string& text) { return "Eve:1 Line:" + std::to_string(line) + " " + text; }

// Items: 0 short sword (weapon), 1 herb, 2 leather (armour), 3 ring
// (accessory), 4 long sword (weapon).
constexpr int32_t kSword = 0, kHerb = 1, kLeather = 2, kRing = 3, kLongSword = 4;

// Fixture with five items and four units. Tests write script lines, let Run carry them out as
// event 1, then read the units back through U, A and Bag.
class UnitCommands : public et::EventFixture {
 protected:
  // Also called by hand, after a full reset, in tests that loop over cases, so it has to build the
  // whole starting state itself.
  void SetUp() override {
    EventFixture::SetUp();
    auto item = [](const char* name, uint8_t kind) {
      fx::ItemSpec s;
      s.name = name;
      s.equipKind = kind;
      return fx::ItemRecord(s);
    };
    // The order of the records gives the item numbers, so it must match kSword to kLongSword
    // above.
    ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile(
        {item("短劍", 1), item("藥草", 0), item("皮甲", 2), item("戒指", 3), item("長劍", 1)})));
    // The units stand side by side on tile row 1. With 48-pixel tiles unit i starts at pixel (48 *
    // i, 48), which the place and shift cases rely on.
    for (int i = 0; i < 4; ++i) AddUnit(3, i, 1);
    ClearLog();
  }
  // Wraps the lines in event 1 and runs them to their end. A failed assertion here leaves Run
  // alone and not the calling test, whose later checks still execute.
  void Run(const std::string& lines) {
    Load("event 1\n" + lines + "\n");
    ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
    // Until the lines are done: the frame that hands back runs the scene's
    // turn check, which would clear the units' done flags.
    Frame();
    FramesUntil([] { return !gSceEve.IsRunning(); }, 20);
  }
  static clIcon& U(int32_t n) { return *gScene.GetIcon(n); }
  static int32_t A(int32_t n, int32_t a) { return U(n).GetCharData()->GetData(a); }
  // Item numbers in bag order. Positions matter, since GetEquippedSlot answers with an index into
  // this list.
  static std::vector<int32_t> Bag(int32_t n) {
    std::vector<int32_t> b;
    for (int32_t i = 0; i < U(n).GetItemCount(); ++i) b.push_back(U(n).GetItem(i));
    return b;
  }
};

// One script line with its surroundings: setup prepares the scene before the line runs, check
// reads the result, and log is the complete log expected, so an empty list also demands that no
// fault was reported.
struct IconCase {
  const char* name;
  std::string line;
  std::function<void()> setup;
  std::function<void()> check;
  std::vector<std::string> log;
};

// Covers how a unit range is read. A negative first n names variable -n - 1, so -3 reads variable
// 2. A last of -1, also the default, means the first unit alone, and -2 means the map's last unit.
// A range that fails its check logs one fault and changes no unit.
TEST_F(UnitCommands, SubOperationsWithTheirChecksAndRanges) {
  using U_ = UnitCommands;
  // The returned check captures its list by value, because it runs long after the argument has
  // gone.
  auto ends = [](std::vector<int> want) {
    return [=] {
      for (int32_t u = 0; u < 4; ++u) EXPECT_EQ(U_::U(u).IsEnd(), want[static_cast<size_t>(u)]) << "unit " << u;
    };
  };
  auto none = [] {};
  const std::string count = "(0-4)";
  const std::vector<IconCase> cases = {
      {"first -3 is variable 2", "unit done first=-3 a=1", [] { *gScene.GetVerPtr(2) = 2; }, ends({0, 0, 1, 0}), {}},
      {"last -2 runs to the last unit", "unit done first=1 last=-2 a=1", none, ends({0, 1, 1, 1}), {}},
      {"last -1 is the first", "unit done first=3 last=-1 a=1", none, ends({0, 0, 0, 1}), {}},
      {"a range", "unit done first=1 last=2 a=1", none, ends({0, 1, 1, 0}), {}},
      {"done 0 lets act again", "unit done first=0 last=3 a=0", [] { U_::U(2).SetEnd(1); }, ends({0, 0, 0, 0}), {}},
      {"last at the count", "unit done first=0 last=4 a=1", none, ends({0, 0, 0, 0}), {UnitFault(0, "扁扁人範圍錯誤:" + count)}},
      {"first after last", "unit done first=2 last=1 a=1", none, ends({0, 0, 0, 0}),
       {UnitFault(0, "扁扁人範圍錯誤:" + count)}},
      {"variable gives a negative first", "unit done first=-1 a=1", [] { *gScene.GetVerPtr(0) = -5; },
       ends({0, 0, 0, 0}), {UnitFault(0, "扁扁人範圍錯誤:" + count)}},
      {"operation 17", "unit 17 first=0", none, ends({0, 0, 0, 0}), {UnitFault(0, "不正確的扁扁人命令:17")}},
      {"drop money", "unit dropmoney first=0 last=1 a=60",
       none, [] { EXPECT_EQ(U_::U(1).GetDropMoney(), 60); EXPECT_EQ(U_::U(2).GetDropMoney(), 0); }, {}},
      {"drop money below 0", "unit dropmoney first=0 a=-1", none, [] { EXPECT_EQ(U_::U(0).GetDropMoney(), 0); },
       {UnitFault(0, "不正確的掉落金錢:-1")}},
      {"drop item", "unit dropitem first=2 item=3", none, [] { EXPECT_EQ(U_::U(2).GetDropItem(), kRing); }, {}},
      {"drop no item", "unit dropitem first=2 item=-1", [] { U_::U(2).SetDropItem(kRing); },
       [] { EXPECT_EQ(U_::U(2).GetDropItem(), -1); }, {}},
      {"drop item 5", "unit dropitem first=2 item=5", none, [] { EXPECT_EQ(U_::U(2).GetDropItem(), -1); },
       {UnitFault(0, "不正確的道具編號:5")}},
      {"learn", "unit learn first=0 last=1 skill=0", none,
       [] { EXPECT_EQ(U_::A(1, attr::kSkillCount), 1); EXPECT_EQ(U_::A(2, attr::kSkillCount), 0); }, {}},
      {"learn skill -1", "unit learn first=0 skill=-1", none, [] { EXPECT_EQ(U_::A(0, attr::kSkillCount), 0); },
       {UnitFault(0, "不正確的魔法特技編號:-1")}},
      {"give", "unit give first=1 item=1", none, [] { EXPECT_EQ(U_::Bag(1), std::vector<int32_t>{kHerb}); }, {}},
      {"give item -1", "unit give first=1 item=-1", none, [] { EXPECT_TRUE(U_::Bag(1).empty()); },
       {UnitFault(0, "不正確的道具編號:-1")}},
      {"equip what cannot be equipped", "unit equip first=1 item=1", none, [] { EXPECT_TRUE(U_::Bag(1).empty()); },
       {UnitFault(0, "'藥草'無法裝備")}},
      {"remove the first copy only", "unit remove first=1 item=1",
       [] {
         // The bag becomes herb, sword, herb and the sword at index 1 is equipped. Removing the
         // herb at index 0 must move the equipped index along with the sword.
         for (int32_t i : {kHerb, kSword, kHerb}) U_::U(1).AddItem(i);
         U_::U(1).Equip(1);
       },
       [] {
         EXPECT_EQ(U_::Bag(1), (std::vector<int32_t>{kSword, kHerb}));
         EXPECT_EQ(U_::U(1).GetEquippedSlot(0), 0);  // the sword moved up with its equipment
       },
       {}},
      {"remove an equipped item", "unit remove first=1 item=0",
       [] {
         U_::U(1).AddItem(kSword);
         U_::U(1).Equip(0);
       },
       [] {
         // Taking out an equipped item has to clear the weapon attribute too, otherwise the unit
         // would still wield something it no longer carries.
         EXPECT_TRUE(U_::Bag(1).empty());
         EXPECT_EQ(U_::A(1, attr::kWeapon), -1);
       },
       {}},
      {"remove what is not there", "unit remove first=1 item=2", [] { U_::U(1).AddItem(kHerb); },
       [] { EXPECT_EQ(U_::Bag(1), std::vector<int32_t>{kHerb}); }, {}},
      {"absent", "unit present first=0 last=-2 a=0", none,
       [] { for (int32_t u = 0; u < 4; ++u) EXPECT_EQ(U_::A(u, attr::kPresent), 0); }, {}},
      {"present", "unit present first=1 a=5", [] { U_::U(1).GetCharData()->SetData(attr::kPresent, 0); },
       [] { EXPECT_EQ(U_::A(1, attr::kPresent), 1); }, {}},
      {"blink needs B, C and D", "unit blink first=0 a=1 b=1 c=1 d=0", none,
       [] { EXPECT_FALSE(gScene.IsSceneEventActive(0)); }, {UnitFault(0, "不正確的死亡旗標(閃動)參數")}},
      {"one by one needs B", "unit oneby first=0 a=1 b=0", none, [] { EXPECT_FALSE(gScene.IsSceneEventActive(0)); },
       {UnitFault(0, "不正確的死亡旗標(順序)參數")}},
      {"turn needs A and B", "unit turn first=0 a=0 b=4", none, [] { EXPECT_FALSE(gScene.IsSceneEventActive(0)); },
       {UnitFault(0, "不正確的旋轉扁扁人參數")}},
      {"place in tiles", "unit place first=1 a=3 b=2", none,
       [] { EXPECT_EQ(U_::U(1).GetX(), 144); EXPECT_EQ(U_::U(1).GetY(), 96); }, {}},
      {"place in pixels", "unit place first=1 a=3 b=2 c=1", none,
       [] { EXPECT_EQ(U_::U(1).GetX(), 3); EXPECT_EQ(U_::U(1).GetY(), 2); }, {}},
      {"shift in tiles", "unit shift first=1 last=2 a=1 b=-1", none,
       [] {
         // Unit 1 starts at (48, 48), so one tile right and one up gives (96, 0). Unit 2 starts at
         // x 96 and lands on 144.
         EXPECT_EQ(U_::U(1).GetX(), 96);
         EXPECT_EQ(U_::U(1).GetY(), 0);
         EXPECT_EQ(U_::U(2).GetX(), 144);
       },
       {}},
      {"shift in pixels", "unit shift first=3 a=-5 b=7 c=2", none,
       [] { EXPECT_EQ(U_::U(3).GetX(), 139); EXPECT_EQ(U_::U(3).GetY(), 55); }, {}},
      {"join", "unit join first=2 last=3", none,
       [] {
         // The city's new entries are told apart by their x: 96 is unit 2 and 144 is unit 3, so
         // the order of joining is checked as well.
         ASSERT_EQ(gCity.GetIconCount(), 2);
         EXPECT_EQ(gCity.GetIcon(0)->GetX(), 96);
         EXPECT_EQ(gCity.GetIcon(1)->GetX(), 144);
       },
       {}},
      {"computer control: -2 leaves a parameter, -1 sets it", "unit ai first=1 a=4 b=-2 c=5 d=-1 e=7",
       [] { for (int i = 0; i < 4; ++i) U_::U(1).SetAIParam(i, 9); },
       [] {
         // Each parameter held 9 beforehand. The b value of -2 keeps that 9, while the d value of
         // -1 is stored as a real -1.
         EXPECT_EQ(U_::U(1).GetAIMode(), 4);
         EXPECT_EQ(U_::U(1).GetAIParam(0), 9);
         EXPECT_EQ(U_::U(1).GetAIParam(1), 5);
         EXPECT_EQ(U_::U(1).GetAIParam(2), -1);
         EXPECT_EQ(U_::U(1).GetAIParam(3), 7);
       },
       {}},
      {"cure", "unit cure first=0 last=1",
       [] {
         // Unit 2 lies outside the range 0 to 1 and gets the same values, to show that the cure
         // stops at the last unit named.
         for (int32_t u : {0, 2})
           for (int32_t a = 21; a <= 38; ++a) U_::U(u).GetCharData()->SetData(a, 3);
       },
       [] {
         for (int32_t a = 21; a <= 38; ++a) {
           EXPECT_EQ(U_::A(0, a), 0) << a;
           EXPECT_EQ(U_::A(2, a), 3) << a;
         }
         // An empty weapon is -1, while 0 is the short sword. A cure that zeroed attributes beyond
         // 21 to 38 could hand the unit a weapon number.
         EXPECT_EQ(U_::A(0, attr::kWeapon), -1);
       },
       {}},
  };
  // Cases change units, variables, the city and the log, so each one starts from a full reset and
  // a new SetUp. The case's own setup must follow that, or the reset would wipe it.
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    qt::ResetAllForTests();
    SetUp();
    c.setup();
    Run(" " + c.line);
    c.check();
    EXPECT_EQ(LogLines(), c.log);
  }
}

// Three situations in one range: an empty bag, a bag filled with 12 herbs, and a unit already
// holding a weapon. The full bag is passed over without a log line, and the units after it are
// still served.
TEST_F(UnitCommands, EquipOverARangeSkipsAFullBag) {
  for (int i = 0; i < 12; ++i) U(1).AddItem(kHerb);
  U(2).AddItem(kSword);
  U(2).Equip(0);
  Run(" unit equip first=0 last=2 item=4");
  EXPECT_EQ(Bag(0), std::vector<int32_t>{kLongSword});
  EXPECT_EQ(A(0, attr::kWeapon), kLongSword);
  EXPECT_EQ(Bag(1), std::vector<int32_t>(12, kHerb));
  EXPECT_EQ(A(1, attr::kWeapon), -1);
  // The new weapon takes the place of the one equipped before; both stay in the bag.
  EXPECT_EQ(Bag(2), (std::vector<int32_t>{kSword, kLongSword}));
  // Index 1 is the long sword. The short sword stays at index 0, now unequipped.
  EXPECT_EQ(U(2).GetEquippedSlot(0), 1);
  EXPECT_TRUE(LogLines().empty());
}

// Both units must end with the same sprite pointer, which shows that the bank was loaded once and
// shared. An unknown bank logs its path and leaves the unit's sprite as it was, here null.
TEST_F(UnitCommands, ASpriteBankFromTheCacheAndAMissingOneLeavesTheUnit) {
  fx::WriteLoose(dir_, {{"Icon", "ghost.sf2", fx::SolidGroupBank({3})}});
  Run(" unit sprite first=0 last=1 bank=ghost\n unit sprite first=2 bank=nobody");
  ASSERT_NE(U(0).GetSpriteData(), nullptr);
  EXPECT_EQ(U(0).GetSpriteData(), U(1).GetSpriteData());  // one image from the cache
  EXPECT_EQ(U(2).GetSpriteData(), nullptr);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"找不到扁扁人或寶箱圖檔:Icon\\nobody.sf2"});
}

// Bytes of a record: 0 everywhere but where put.
using Image = std::array<uint8_t, SceneEventRecord::kSize>;
// Writes a value with its low byte first: 0x08070605 at offset 133 puts 05 06 07 08 into bytes 133
// to 136. The cast to unsigned keeps the shifts well defined for negative values.
void Put32(Image& r, size_t off, int32_t v) {
  for (size_t i = 0; i < 4; ++i) r[off + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Steps through the event one line at a time and compares the three scene records it leaves with
// images built by hand. The argument values are chosen so that their bytes count upwards from 1,
// which makes a swapped or shifted field show at once.
TEST_F(UnitCommands, BlinkOneByOneAndTurnRecordsByteForByte) {
  const char* ops = " a=0x04030201 b=0x08070605 c=0x0C0B0A09 d=0x100F0E0D e=0x14131211 item=0x1615 skill=0x1817"
                    " bank=ABCDEFGHIJKLMNOPQ";
  Load(std::string("event 1\n unit blink first=1 last=3") + ops + " wait\n unit oneby first=-2 last=-2" + ops +
       "\n unit turn first=0" + ops + " wait\n");
  *gScene.GetVerPtr(1) = 2;
  // Creat and Initial ready the event, and ExecLine is then called directly instead of through
  // frames. That lets the wait flag be read after each line: set by the first and third, which end
  // in "wait", and clear after the second.
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  ASSERT_TRUE(gSceEve.Initial());
  gSceEve.ExecLine();
  EXPECT_TRUE(gSceEve.IsWaiting());
  gSceEve.ClearWait();
  gSceEve.ExecLine();
  EXPECT_FALSE(gSceEve.IsWaiting());
  gSceEve.ExecLine();
  EXPECT_TRUE(gSceEve.IsWaiting());
  EXPECT_TRUE(LogLines().empty());

  // The line's 51 bytes from the sub-operation on, at byte 9.
  auto block = [](uint8_t sub, int16_t first, int16_t last, uint8_t wait) {
    // Bytes not written below stay 0 and are compared too, among them the gap from 34 to 37
    // between argument E and the item.
    Image r{};
    r[9] = sub;
    r[10] = static_cast<uint8_t>(first);
    r[11] = static_cast<uint8_t>(first >> 8);
    r[12] = static_cast<uint8_t>(last);
    r[13] = static_cast<uint8_t>(last >> 8);
    for (size_t i = 0; i < 20; ++i) r[14 + i] = static_cast<uint8_t>(i + 1);  // A-E
    r[38] = 0x15; r[39] = 0x16; r[40] = 0x17; r[41] = 0x18;                  // item, skill
    for (size_t i = 0; i < 17; ++i) r[42 + i] = static_cast<uint8_t>('A' + i);  // the bank name, 17 bytes
    r[59] = wait;
    return r;
  };
  Image blink = block(7, 1, 3, 1);
  // The resolved values sit outside the copied line: the record's type at byte 1, the last unit at
  // 121 and the first at 125. The line's own first and last stay at 10 to 13 exactly as written,
  // even where they are codes such as -2.
  Put32(blink, 1, 4);
  Put32(blink, 121, 3);
  Put32(blink, 125, 1);
  Put32(blink, 133, 0x100F0E0D);  // D cycles
  Image oneby = block(8, -2, -2, 0);
  Put32(oneby, 1, 5);
  Put32(oneby, 121, 3);  // last -2: the map's last unit
  Put32(oneby, 125, 2);  // first -2: variable 1
  Image turn = block(9, 0, 0, 1);
  turn[12] = 0xFF;  // last -1 as written
  turn[13] = 0xFF;
  Put32(turn, 1, 6);
  // The turn line gives no last, so the written -1 resolves to the first unit and both ends are 0.
  Put32(turn, 121, 0);
  Put32(turn, 125, 0);
  Put32(turn, 133, 0x08070605);  // B quarter turns
  const std::vector<Image> expected = {blink, oneby, turn};
  // The records fill the scene's slots in the order the lines ran. Byte 0 is 1 in an active
  // record; it is checked by itself and then cleared, because the expected images leave it 0.
  for (size_t slot = 0; slot < expected.size(); ++slot) {
    const SceneEventRecord* e = gScene.GetSceneEvent(static_cast<int32_t>(slot));
    ASSERT_NE(e, nullptr);
    Image got = e->Image();
    EXPECT_EQ(got[0], 1);
    got[0] = 0;
    EXPECT_EQ(got, expected[slot]) << "slot " << slot;
  }
}

// --- One parameter from a variable ---

TEST_F(UnitCommands, ParametersZeroToTwelveSetTheirAttributes) {
  // The attribute number for each parameter from 0 to 12. The row has gaps (5, 6, 8 and 10 are
  // missing), so the number can't be worked out from the parameter.
  const int32_t attrs[13] = {4, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  for (int32_t p = 0; p < 13; ++p) {
    SCOPED_TRACE(p);
    *gScene.GetVerPtr(40) = 1000 + p;
    // The value 1000 + p differs for each parameter, so a value left by an earlier round can't
    // pass for the current one. Unit 1 is read as well, to show that the neighbour is not written.
    Run(" setpara unit=2 " + std::to_string(p) + " var=40");
    EXPECT_EQ(A(2, attrs[p]), 1000 + p);
    EXPECT_NE(A(1, attrs[p]), 1000 + p);
    // Other log lines are tolerated here; just those with the "Eve:" prefix of a script fault fail
    // the test.
    for (const std::string& l : LogLines()) EXPECT_EQ(l.find("Eve:"), std::string::npos) << l;
  }
}

TEST_F(UnitCommands, TheChecksOfSetPara) {
  // Four bad lines are followed by a good one. Each fault carries its own line number, and a fault
  // doesn't end the event: the fifth line still runs.
  Run(" setpara unit=4 camp var=0\n setpara unit=-1 camp var=0\n setpara unit=0 camp var=48\n"
      " setpara unit=0 16 var=0\n setpara unit=0 camp var=47");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{UnitFault(0, "扁扁人編號錯誤: 4(0-4)"), UnitFault(1, "扁扁人編號錯誤: -1(0-4)"),
                                                  UnitFault(2, "變數編號錯誤: 48"), UnitFault(3, "人物參數錯誤: 16")}));
  // The unit was added with camp 3 and variable 47 holds 0, so a camp of 0 proves that the last
  // line took effect and that 47 is still a valid variable number where 48 is not.
  EXPECT_EQ(A(0, attr::kCamp), 0);
}

// A unit with a sword (equipped), a herb, leather (equipped) and a ring (equipped).
void Outfit(clIcon& u) {
  // Equip takes a bag index, not an item number. The herb at index 1 is left out, as it can't be
  // equipped.
  for (int32_t i : {kSword, kHerb, kLeather, kRing}) u.AddItem(i);
  u.Equip(0);
  u.Equip(2);
  u.Equip(3);
}

TEST_F(UnitCommands, TheWeaponIsReplacedOnceAndTheRestStays) {
  // By command 11 on unit 1 and by the variable form (parameter 16) on unit 2.
  Outfit(U(1));
  // Unit 2 gets the same outfit as unit 1, so both ways of writing the weapon are held to one
  // result. Unit 3 has a bag but no weapon, and unit 0 has nothing.
  Outfit(U(2));
  U(3).AddItem(kHerb);
  *gScene.GetVerPtr(6) = kLongSword;
  Run(" setpara unit=1 weapon var=6\n var para 2 weapon = v6\n setpara unit=3 weapon var=6\n var para 0 weapon = v6");
  for (int32_t u : {1, 2}) {
    SCOPED_TRACE(u);
    // The old sword leaves index 0, the rest move up by one, and the new weapon is added at the
    // end. The equipped indexes follow: leather from 2 to 1, ring from 3 to 2, weapon now at 3.
    EXPECT_EQ(Bag(u), (std::vector<int32_t>{kHerb, kLeather, kRing, kLongSword}));
    EXPECT_EQ(U(u).GetEquippedSlot(0), 3);
    EXPECT_EQ(U(u).GetEquippedSlot(1), 1);
    EXPECT_EQ(U(u).GetEquippedSlot(2), 2);
    EXPECT_EQ(A(u, attr::kWeapon), kLongSword);
    EXPECT_EQ(A(u, attr::kArmour), kLeather);
    EXPECT_EQ(A(u, attr::kAccessory), kRing);
  }
  // Without a weapon nothing changes.
  EXPECT_EQ(Bag(3), std::vector<int32_t>{kHerb});
  EXPECT_TRUE(Bag(0).empty());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(UnitCommands, ArmourAndAccessoryAndAnItemThatGetsNoSlot) {
  Outfit(U(1));
  *gScene.GetVerPtr(6) = kLeather;
  *gScene.GetVerPtr(7) = 99;
  // The armour is replaced by the same leather, giving sword, herb, ring, leather. Then the ring
  // is removed before item 99 is refused, so the accessory ends up empty instead of going back to
  // the ring.
  Run(" setpara unit=1 armour var=6\n var para 1 accessory = v7");
  // The leather came back at the end, equipped; the ring went and nothing took its place.
  EXPECT_EQ(Bag(1), (std::vector<int32_t>{kSword, kHerb, kLeather}));
  EXPECT_EQ(U(1).GetEquippedSlot(0), 0);
  EXPECT_EQ(U(1).GetEquippedSlot(1), 2);
  EXPECT_EQ(U(1).GetEquippedSlot(2), -1);
  EXPECT_EQ(A(1, attr::kAccessory), -1);
  // This message comes from adding the item to the unit and has no event or line prefix. The upper
  // number is the item count, so valid items run from 0 to 4.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"嘗試把不正確的道具編號加在角色身上:99(0-5)"});
}

TEST_F(UnitCommands, AUnitPlacedAtTheEndsOfThePixelRangeEntersAFrame) {
  // Depth y + 11 and the shadow at (x - 285, y - 185) stay within 32 bits.
  struct Case {
    int64_t a, b;
    int32_t depth, shadowX, shadowY;
  };
  // Sums that would leave the 32-bit range are expected to stop at its ends: 2147483647 + 11 stays
  // 2147483647, and -2147483648 - 285 stays -2147483648. The last is written as -2147483647 - 1
  // because 2147483648 does not fit an int.
  const Case cases[] = {{0, 2147483647, 2147483647, -285, 2147483647 - 185},
                        {-2147483648LL, 2147483647, 2147483647, -2147483647 - 1, 2147483647 - 185}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    qt::ResetAllForTests();
    SetUp();
    // The other units are marked absent so that just the one at the extreme position takes part in
    // the frame.
    for (int32_t u = 1; u < gScene.GetIconCount(); ++u) U(u).GetCharData()->SetData(attr::kPresent, 0);
    Run(" unit place first=0 last=-1 a=" + std::to_string(c.a) + " b=" + std::to_string(c.b) + " c=1");
    ASSERT_EQ(U(0).GetX(), c.a);
    ASSERT_EQ(U(0).GetY(), c.b);
    // The scene enters its units from its third frame on.
    for (int f = 0; f < 3; ++f) Frame();
    gEngine.DrawAll();
    EXPECT_EQ(U(0).GetDrawDepth(), c.depth);
    EXPECT_EQ(U(0).GetShadow().GetX(), c.shadowX);
    EXPECT_EQ(U(0).GetShadow().GetY(), c.shadowY);
    EXPECT_TRUE(LogLines().empty());
  }
}

}  // namespace
