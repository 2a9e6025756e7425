// The character record: start values, the held (key-scrambled) image at its
// byte offsets, computed attributes, skills, HP/MP and property slots.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "data/chardata.h"
#include "data_test_support.h"

namespace {

// Reads four bytes from off as one little-endian word, lowest byte first. Each byte is widened to
// uint32_t before its shift, because a promoted int shifted by 24 could reach the sign bit. The
// caller keeps off + 3 inside the buffer.
uint32_t Word(const fx::Bytes& b, size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
// The inverse of Word: byte i takes the bits from 8 * i upwards, so 0x5A5A is stored as 5A 5A 00
// 00. It writes in place and does not grow the buffer.
void PutWord(fx::Bytes& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where each stored attribute lives in the 272-byte image.
size_t OffsetOf(int no) {
  // The map is needed for numbers below 9 and for 79 and 80, which sit between attributes 2 and 3;
  // its entries from 9 to 42 agree with the formula at the end, which puts 11 at 76 and 38 at 184.
  // Bytes 44 to 67 are left out because they hold the six property slots. Pass stored numbers
  // only: the formula would send 43 to 204, where the skill words start.
  static const std::map<int, size_t> fixed = {{0, 0},   {1, 4},   {2, 8},   {79, 12}, {80, 16}, {3, 20},
                                              {4, 24},  {5, 28},  {6, 32},  {7, 36},  {8, 40},  {9, 68},
                                              {10, 72}, {17, 100}, {39, 188}, {42, 200}};
  auto it = fixed.find(no);
  if (it != fixed.end()) return it->second;
  return 68 + 4 * static_cast<size_t>(no - 9);
}

std::vector<int> StoredNumbers() {
  // These 45 words take 180 bytes. With six slot words, sixteen skill words and the key word they
  // fill the 272 bytes of the image.
  std::vector<int> v;
  for (int n = 0; n <= 42; ++n) v.push_back(n);
  v.push_back(79);
  v.push_back(80);
  return v;
}

// One class with distinct values in every field: critical 7, reductions -5
// and -4, resistances 60..68 reading 11..19.
fx::Bytes OneClass() {
  // Later expectations build on these numbers: critical 7 plus an item's 4 must read 11, and the
  // two negative reductions show which of attributes 58 and 59 is held at zero.
  fx::ClassSpec c;
  c.name = "測試";
  c.critical = 7;
  c.reduce0 = -5;
  c.reduce1 = -4;
  // File order: status 69, 70, 74, 75, special, drain, 71, 72, 73.
  c.resist = {11, 12, 16, 17, 18, 19, 13, 14, 15};
  return fx::TableFile({fx::ClassRecord(c)});
}

class CharDataTest : public dt::TablesTest {
 protected:
  // The base set-up runs before the tables are filled. A failed ASSERT here is fatal, so the test
  // body does not run without its tables. Tests that need other items or properties load their own
  // table over these.
  void SetUp() override {
    dt::TablesTest::SetUp();
    ASSERT_TRUE(gClassData.LoadFrom(OneClass()));
    ASSERT_TRUE(gProperty.LoadFrom(fx::TableFile(dt::Properties({{.name = "普通"}}))));
    fx::SkillSpec s0{.name = "火", .costKind = 1, .cost = 5};
    fx::SkillSpec s1{.name = "斬", .type = 1, .afterMove = 1, .costKind = 0, .cost = 10};
    ASSERT_TRUE(SkillData.LoadFrom(fx::TableFile(dt::Skills({s0, s1}))));
    ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile(dt::Items({{.name = "無效果"}}))));
  }
};

TEST_F(CharDataTest, ResetGivesStartValuesAndEmptySlots) {
  clCharData c;
  // HP, an equipment slot and a property slot are moved off their start values first, so the
  // checks below show that Reset writes them back.
  c.SetData(17, 55);
  c.SetData(39, 3);
  c.GetStates()[2] = 0;
  c.Reset();
  // Numbers missing from this map must read 0. The -1 entries include 39 to 41, the equipment
  // slots, where 0 would already mean the first item of the table. HP and maximum HP (17 and 18)
  // both start at 1.
  const std::map<int, int> nonZero = {{5, -1}, {6, -1}, {9, 1}, {17, 1}, {18, 1}, {39, -1}, {40, -1}, {41, -1}, {80, -1}};
  for (int n : StoredNumbers()) {
    auto it = nonZero.find(n);
    EXPECT_EQ(c.GetData(n), it == nonZero.end() ? 0 : it->second) << "attribute " << n;
  }
  for (int s = 0; s < 6; ++s) EXPECT_EQ(c.GetStates()[s], -1);
}

TEST_F(CharDataTest, SaveImageHoldsEveryStoredWordAtItsOffsetXoredWithTheKey) {
  // The key is drawn when the record is constructed, so the random value has to be scripted before
  // the declaration below.
  ScriptRandom({0x1234});
  clCharData c;
  // Adding 1000 to the number gives every attribute a value of its own, so two swapped offsets
  // would show up.
  for (int n : StoredNumbers()) c.SetData(n, 1000 + n);
  c.GetStates() = {7, -1, 2, -1, 5, -1};
  // The loop above left 1042 in the skill count, and AddSkill refuses when the list is full. With
  // the count back at 0, the two calls fill positions 0 and 1 and leave it at 2.
  c.SetData(42, 0);
  ASSERT_TRUE(c.AddSkill(1));
  ASSERT_TRUE(c.AddSkill(0));
  fx::Bytes img;
  c.Save(img, 0);
  ASSERT_EQ(img.size(), 272u);
  for (int n : StoredNumbers()) {
    const uint32_t value = n == 42 ? 2u : static_cast<uint32_t>(1000 + n);
    EXPECT_EQ(Word(img, OffsetOf(n)), value ^ 0x1234u) << "attribute " << n;
  }
  const int32_t slots[6] = {7, -1, 2, -1, 5, -1};
  // The slots are compared without the key: they are held as plain words, and so are the skill
  // words from 204 on and the key itself at 268.
  for (int s = 0; s < 6; ++s) EXPECT_EQ(static_cast<int32_t>(Word(img, 44 + 4 * s)), slots[s]) << "slot " << s;
  EXPECT_EQ(Word(img, 204), 1u);
  EXPECT_EQ(Word(img, 208), 0u);
  EXPECT_EQ(Word(img, 268), 0x1234u);
  // Save at an offset inside a bigger image.
  fx::Bytes big(300, 0xEE);
  // The image covers bytes 10 to 281, so the bytes at 9 and 282 must keep their 0xEE filler.
  c.Save(big, 10);
  EXPECT_EQ(big[9], 0xEE);
  EXPECT_EQ(Word(big, 10 + 268), 0x1234u);
  EXPECT_EQ(big[282], 0xEE);
}

TEST_F(CharDataTest, HandMadeImageLoadsToItsValues) {
  fx::Bytes img(272, 0);
  const uint32_t key = 0x5A5A;
  // Every stored word holds 0 unless set below; 0 is held as the key itself.
  for (int n : StoredNumbers()) PutWord(img, OffsetOf(n), key);
  PutWord(img, 100, 77u ^ key);                          // attribute 17, HP
  PutWord(img, 12, 1u ^ key);                            // attribute 79
  PutWord(img, 16, static_cast<uint32_t>(-1) ^ key);     // attribute 80
  PutWord(img, 24, 3u ^ key);                            // attribute 4, camp
  PutWord(img, 200, 2u ^ key);                           // attribute 42, two skills
  PutWord(img, 204, 1);
  PutWord(img, 208, 0);
  // Slot words are written without the key. Slot 1 gets property 0 and the others -1, which shows
  // that 0 is a real property number and not an empty slot.
  for (int s = 0; s < 6; ++s) PutWord(img, 44 + 4 * s, static_cast<uint32_t>(s == 1 ? 0 : -1));
  PutWord(img, 268, key);
  clCharData c;
  // Load gets a temporary copy, so img stays as it was for the byte comparison further down.
  ASSERT_TRUE(c.Load(fx::Bytes(img)));
  EXPECT_EQ(c.GetData(17), 77);
  EXPECT_EQ(c.GetData(79), 1);
  EXPECT_EQ(c.GetData(80), -1);
  EXPECT_EQ(c.GetData(4), 3);
  EXPECT_EQ(c.GetData(12), 0);
  EXPECT_EQ(c.GetSkill(0), 1);
  EXPECT_EQ(c.GetSkill(1), 0);
  // The word at position 2 is 0, which would be a valid skill number. It reads -1 because the
  // count is 2.
  EXPECT_EQ(c.GetSkill(2), -1);
  EXPECT_EQ(c.GetStates()[1], 0);
  EXPECT_EQ(c.GetStates()[0], -1);
  // Saving again gives the same bytes.
  fx::Bytes again;
  // Equal bytes mean that Load took over the key of the image: with another key every scrambled
  // word would differ.
  c.Save(again, 0);
  EXPECT_EQ(again, img);
  // A short buffer is refused and changes nothing.
  EXPECT_FALSE(c.Load(fx::Bytes(271, 0)));
  EXPECT_EQ(c.GetData(17), 77);
}

TEST_F(CharDataTest, TwoResetsHoldTheSameValuesDifferentlyAndCopyKeepsTheKey) {
  // The constructor draws 1 and the later Reset draws 2. HP starts at 1 both times, so it is held
  // first as 1 ^ 1 = 0 and then as 1 ^ 2 = 3.
  ScriptRandom({1, 2});
  clCharData a;
  fx::Bytes first, second;
  a.Save(first, 0);
  a.Reset();
  a.Save(second, 0);
  EXPECT_NE(Word(first, 100), Word(second, 100));  // HP 1 held as 1^1 and 1^2
  EXPECT_EQ(Word(first, 100), 0u);
  EXPECT_EQ(Word(second, 100), 3u);
  EXPECT_EQ(Word(second, 268), 2u);
  a.SetData(12, 42);
  clCharData b;
  b.Copy(&a);
  // Copying from null leaves the record as it is, so 42 is still read back and the saved key is
  // still 2.
  b.Copy(nullptr);
  EXPECT_EQ(b.GetData(12), 42);
  fx::Bytes copied;
  b.Save(copied, 0);
  EXPECT_EQ(Word(copied, 268), 2u);
}

TEST_F(CharDataTest, NewRecordHasZeroSkillWordsAndResetKeepsThem) {
  clCharData c;
  fx::Bytes img;
  c.Save(img, 0);
  // The sixteen skill words run from 204 to 267, right up to the key word.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Word(img, 204 + 4 * i), 0u);
  ASSERT_TRUE(c.AddSkill(1));
  c.Reset();
  c.Save(img, 0);
  EXPECT_EQ(Word(img, 204), 1u);  // left in place, but no longer counted
  EXPECT_EQ(c.GetSkill(0), -1);
}

TEST_F(CharDataTest, ComputedNumbersIgnoreWritesAndOutOfRangeReadZero) {
  clCharData c;
  c.SetData(14, 40);  // hit rate = 40 / 4 = 10
  const int32_t hit = c.GetData(50);
  EXPECT_EQ(hit, 10);
  c.SetData(50, 99);
  EXPECT_EQ(c.GetData(50), 10);
  // AddData returns the reading plus the amount, here 10 + 5, but a computed number has no place
  // to store the sum, so the next read gives 10 again. The stored attribute 12 returns 5 and keeps
  // it.
  EXPECT_EQ(c.AddData(50, 5), 15);
  EXPECT_EQ(c.GetData(50), 10);
  EXPECT_EQ(c.AddData(12, 5), 5);
  EXPECT_EQ(c.GetData(12), 5);
  // 81 is the highest number in use, so 82 is the first one past the end. INT32_MIN covers the far
  // negative side of the range check.
  for (int n : {-1, 82, 1000, INT32_MIN}) EXPECT_EQ(c.GetData(n), 0) << n;
  c.SetData(-1, 5);
  c.SetData(82, 5);
  EXPECT_EQ(c.GetData(82), 0);
}

TEST_F(CharDataTest, ClearBattleStatusZeroesOnly21To38) {
  clCharData c;
  // Attributes 20 and 39 are the neighbours on either side of the cleared range and must keep
  // their 5.
  for (int n = 20; n <= 39; ++n) c.SetData(n, 5);
  c.ClearBattleStatus();
  EXPECT_EQ(c.GetData(20), 5);
  for (int n = 21; n <= 38; ++n) EXPECT_EQ(c.GetData(n), 0) << n;
  EXPECT_EQ(c.GetData(39), 5);
}

// A computed-attribute case: items equipped as weapon, armour, accessory in
// order; properties in slots 0, 1, ...; stored values; expected readings.
struct ComputeCase {
  const char* what;
  // The index in this list is both the item number and the distance from attribute 39. Use at most
  // three items: a fourth would be written to attribute 42, the skill count.
  std::vector<fx::ItemSpec> items;
  // At most six, one for each property slot.
  std::vector<fx::PropertySpec> props;
  // Applied after items and properties are in place, so a pair for 39 to 41 would replace the
  // equipped item.
  std::vector<std::pair<int, int>> set;
  std::vector<std::pair<int, int>> expect;
};

// Loads the tables of one case, builds a fresh record and compares the readings. A failed ASSERT
// returns from this helper only, so the calling loop goes on with the next case; k.what in the
// message tells which one failed.
void RunCase(const ComputeCase& k) {
  std::vector<fx::ItemSpec> items = k.items;
  // An empty list still gets one plain record to load. The loops below run over k.items and
  // k.props, not over the padded copies, so that record is neither equipped nor put in a slot.
  if (items.empty()) items.push_back({.name = "空"});
  ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile(dt::Items(items)))) << k.what;
  std::vector<fx::PropertySpec> props = k.props;
  if (props.empty()) props.push_back({.name = "空"});
  ASSERT_TRUE(gProperty.LoadFrom(fx::TableFile(dt::Properties(props)))) << k.what;
  clCharData c;
  for (size_t i = 0; i < k.items.size(); ++i) c.SetData(39 + static_cast<int>(i), static_cast<int>(i));
  for (size_t i = 0; i < k.props.size(); ++i) c.GetStates()[i] = static_cast<int>(i);
  for (auto [n, v] : k.set) c.SetData(n, v);
  for (auto [n, v] : k.expect) EXPECT_EQ(c.GetData(n), v) << k.what << ": attribute " << n;
}

// Attributes 43, 44 and 46 are percentages multiplied step by step; 45 and 47 are sums. Only the
// sign of a raise or lowering counts: 21 at -3 gives 80. Three code 14 items give 75, then
// 75*75/100 = 56, then 42, which is lifted to the floor of 50. The upper limit depends on the
// boost: 156 is cut to 120 without it, 180 to 150 with it. For attribute 45 the limit goes from 30
// to 60 in the same way.
TEST_F(CharDataTest, FactorsAndBonusesWithTheirClamps) {
  const ComputeCase cases[] = {
      {"plain", {}, {}, {}, {{43, 100}, {44, 100}, {45, 0}, {46, 100}, {47, 0}, {81, 100}}},
      {"attack boost", {}, {}, {{34, 1}}, {{43, 150}}},
      {"attack boost and raised: 180 clamps to 150", {}, {}, {{34, 1}, {21, 2}}, {{43, 150}}},
      {"raised attack without boost", {}, {}, {{21, 1}}, {{43, 120}}},
      {"lowered attack", {}, {}, {{21, -3}}, {{43, 80}}},
      {"code 14 then lowered: 75 then 60", {{.name = "a", .equipEffect = {14, 0, 0}}}, {}, {{21, -1}}, {{43, 60}}},
      {"three code 14: 75, 56, 42 -> 50",
       {{.name = "a", .equipEffect = {14, 0, 0}}, {.name = "b", .equipEffect = {14, 0, 0}}, {.name = "c", .equipEffect = {14, 0, 0}}},
       {}, {}, {{43, 50}}},
      {"code 9 twice in one item: 125, 156 -> 120", {{.name = "a", .equipEffect = {9, 9, 0}}}, {}, {}, {{43, 120}}},
      {"defence boost and raised", {}, {}, {{35, 1}, {23, 1}}, {{44, 150}}},
      {"raised defence", {}, {}, {{23, 1}}, {{44, 130}}},
      {"code 16 then lowered: 75 then 60", {{.name = "a", .equipEffect = {16, 0, 0}}}, {}, {{23, -1}}, {{44, 60}}},
      {"hit boost", {}, {}, {{36, 1}}, {{45, 60}}},
      {"hit boost, code 17, lowered: 100-30-30 = 40", {{.name = "a", .equipEffect = {17, 0, 0}}}, {}, {{36, 1}, {24, -1}}, {{45, 40}}},
      {"two code 17 and lowered: -90 -> -30",
       {{.name = "a", .equipEffect = {17, 17, 0}}}, {}, {{24, -1}}, {{45, -30}}},
      {"code 12 and raised: 60 -> 30", {{.name = "a", .equipEffect = {12, 0, 0}}}, {}, {{24, 1}}, {{45, 30}}},
      {"code 10 then lowered: 140 then 105", {{.name = "a", .equipEffect = {10, 0, 0}}}, {}, {{22, -1}}, {{46, 105}}},
      {"code 10 and raised: 182 -> 140", {{.name = "a", .equipEffect = {10, 0, 0}}}, {}, {{22, 1}}, {{46, 140}}},
      {"code 15 and lowered: 75, 56", {{.name = "a", .equipEffect = {15, 0, 0}}}, {}, {{22, -1}}, {{46, 56}}},
      {"two code 15 and lowered: 75, 56, 42 -> 50", {{.name = "a", .equipEffect = {15, 15, 0}}}, {}, {{22, -1}}, {{46, 50}}},
      {"code 8 and raised: 6 -> 3", {{.name = "a", .equipEffect = {8, 0, 0}}}, {}, {{25, 1}}, {{47, 3}}},
      {"code 13 and lowered: -6 -> -3", {{.name = "a", .equipEffect = {13, 0, 0}}}, {}, {{25, -1}}, {{47, -3}}},
  };
  for (const auto& k : cases) RunCase(k);
}

// The inputs are chosen so that a wrong order of rounding changes the result. In the hit rate each
// slot is divided on its own: 7/4 + 6/4 = 2, while 13/4 = 3 would give 13 in place of 12. In the
// magic power the factor of 130 comes last: 50*130/100 = 65, while taking it first would give 27,
// 40, 60 and 66.
TEST_F(CharDataTest, PowersTruncateEachStepInTurn) {
  const ComputeCase cases[] = {
      // 19*105/100 = 19, 19*110/100 = 20 (one product would give 21).
      {"attack power", {{.name = "w", .attack = 5}}, {{.name = "p", .attack = 110}}, {{12, 19}}, {{48, 20}}},
      {"attack power, leader near: 20*11/10", {{.name = "w", .attack = 5}}, {{.name = "p", .attack = 110}}, {{12, 19}, {0, 1}}, {{48, 22}}},
      // 51*9/10 = 45, 45*9/10 = 40 (one product would give 41).
      {"attack power, foe near and status 72", {}, {}, {{12, 51}, {1, 1}, {29, 1}}, {{48, 40}, {72, 1}}},
      {"attack power with factor 120: 120*33/100", {}, {}, {{12, 33}, {21, 1}}, {{48, 39}}},
      // 45/2 = 22, 22*110/100 = 24, 24*90/100 = 21 (one product would give 22).
      {"defence power", {{.name = "a", .defence = 10}}, {{.name = "p", .defence = 90}}, {{15, 45}}, {{49, 21}}},
      {"defence power, foe near: 21*9/10", {{.name = "a", .defence = 10}}, {{.name = "p", .defence = 90}}, {{15, 45}, {1, 1}}, {{49, 18}}},
      {"defence power, leader near has no effect", {}, {}, {{15, 45}, {0, 1}}, {{49, 22}}},
      // 30/4 + 0 + 3 + 7/4 + 6/4 = 7 + 3 + 1 + 1.
      {"hit rate", {{.name = "w", .hit = 3}}, {{.name = "p", .hitEvasion = 7}, {.name = "q", .hitEvasion = 6}}, {{14, 30}}, {{50, 12}}},
      {"hit rate, leader near and foe flag 11", {{.name = "w", .hit = 3}}, {{.name = "p", .hitEvasion = 7}, {.name = "q", .hitEvasion = 6}},
       {{14, 30}, {0, 1}, {2, 1}}, {{50, 2}}},
      // (30 + 30) / 4 + 2 + 7/4.
      {"evasion with raised hit", {{.name = "w", .evasion = 2}}, {{.name = "p", .hitEvasion = 7}}, {{14, 30}, {24, 1}}, {{53, 18}}},
      {"evasion, leader near and foe flag 11", {{.name = "w", .evasion = 2}}, {{.name = "p", .hitEvasion = 7}},
       {{14, 30}, {24, 1}, {0, 1}, {2, 1}}, {{53, 13}}},
      // 21*150/100 = 31, 31*150/100 = 46, 46*11/10 = 50.
      {"magic power", {{.name = "r", .magic = 50}}, {{.name = "p", .magic = 150}}, {{13, 21}, {0, 1}}, {{54, 50}}},
      {"magic power with factor 130", {{.name = "r", .magic = 50}}, {{.name = "p", .magic = 150}}, {{13, 21}, {0, 1}, {22, 1}}, {{54, 65}}},
      // 99*110/100 = 108, 108*50/100 = 54; 15*80/100 = 12, 12*90/100 = 10.
      {"maximum HP and MP", {{.name = "a", .maxHP = 10, .maxMP = -20}}, {{.name = "p", .maxHP = 50, .maxMP = 90}},
       {{18, 99}, {20, 15}}, {{56, 54}, {57, 10}}},
      {"movement", {{.name = "b", .move = 2}}, {{.name = "p", .move = 1}}, {{16, 5}, {25, 1}}, {{55, 11}}},
      {"movement clamps at 16", {{.name = "b", .move = 2}}, {}, {{16, 15}}, {{55, 16}}},
      {"movement clamps at 0", {{.name = "b", .move = -3}}, {}, {{16, 0}, {25, -1}}, {{55, 0}}},
      {"double and critical rates", {{.name = "a", .doubleRate = 10, .critical = 4}, {.name = "b", .doubleRate = 5}}, {}, {},
       {{51, 15}, {52, 11}}},
      {"reductions: -5+2 gives 0, -4+1 stays -3", {{.name = "a", .reduce0 = 2, .reduce1 = 1}}, {}, {}, {{58, 0}, {59, -3}}},
      {"reductions above zero", {{.name = "a", .reduce0 = 9, .reduce1 = 9}}, {}, {}, {{58, 4}, {59, 5}}},
  };
  // The last cases also rest on the class record: critical is 7 + 4 = 11. Attribute 58 sums to -5
  // + 2 = -3 and is raised to 0, while 59 sums to -4 + 1 = -3 and keeps its sign.
  for (const auto& k : cases) RunCase(k);
}

// A product cut to 32 bits would show: 30000000*120 would become -694967296, and dividing that by
// 100 gives about -6.9 million instead of 36000000.
TEST_F(CharDataTest, PercentProductsAreTakenIn64BitsAndOnlyTheResultWraps) {
  const ComputeCase cases[] = {
      // 30000000*120/100: the product 3600000000 passes 32 bits, the result does not.
      {"maximum HP of 30000000 raised by 20%", {{.name = "a", .maxHP = 20}}, {}, {{18, 30000000}}, {{56, 36000000}}},
      // 100*40000000/100 with the attack factor in front.
      {"attack power of 40000000", {}, {}, {{12, 40000000}}, {{48, 40000000}}},
      // 2000000000*150/100 = 3000000000 wraps to 3000000000 - 2^32.
      {"maximum HP past 32 bits wraps", {{.name = "a", .maxHP = 50}}, {}, {{18, 2000000000}}, {{56, -1294967296}}},
  };
  for (const auto& k : cases) RunCase(k);
}

// Every resistance and status reading, as a map from attribute to value.
std::map<int, int> ResistAndStatus(const clCharData& c) {
  // Comparing the whole map, and not just the expected entry, also catches a code that changes a
  // neighbouring attribute. 79 and 80 are left out because they are stored, not computed.
  std::map<int, int> m;
  for (int n = 60; n <= 78; ++n) m[n] = c.GetData(n);
  m[81] = c.GetData(81);
  return m;
}
std::map<int, int> BaseResistAndStatus() {
  std::map<int, int> m;
  // Attribute 60 reads 11 and 68 reads 19. The record keeps these values in another order, so the
  // even run also checks that each one is assigned to its own attribute.
  for (int n = 60; n <= 68; ++n) m[n] = n - 49;  // the class's 11..19
  for (int n = 69; n <= 78; ++n) m[n] = 0;
  m[81] = 100;
  return m;
}

TEST_F(CharDataTest, EachEquipEffectCodePutsExactlyItsAttributeInForce) {
  struct Case {
    uint8_t code;
    std::map<int, int> changed;
  };
  const Case cases[] = {
      {18, {{60, 100}}}, {19, {{61, 100}}}, {23, {{62, 100}}}, {25, {{63, 100}}}, {24, {{64, 100}}},
      {20, {{65, 100}}}, {21, {{66, 100}}}, {22, {{67, 100}}},
      {1, {{69, 1}, {60, 100}}}, {2, {{70, 1}, {61, 100}}}, {26, {{71, 1}, {62, 100}}},
      {3, {{74, 1}, {65, 100}}}, {4, {{75, 1}, {66, 100}}}, {5, {{76, 1}}}, {6, {{77, 1}}}, {7, {{78, 1}}},
      {27, {}}, {0, {}},
  };
  for (const Case& k : cases) {
    // The tested item is number 1 and has its code in the last of three entries, so stopping at
    // the first item or the first entry would miss it.
    ASSERT_TRUE(ItemData.LoadFrom(fx::TableFile(dt::Items({{.name = "x"}, {.name = "y", .equipEffect = {0, 0, k.code}}}))));
    clCharData c;
    c.SetData(41, 1);  // in the accessory slot, third entry
    // Each case starts from the class values and overwrites only what its code changes. Most
    // status codes also lift the matching resistance to 100; codes 5, 6 and 7 set a status alone,
    // and 27 and 0 change nothing.
    std::map<int, int> expected = BaseResistAndStatus();
    for (auto [n, v] : k.changed) expected[n] = v;
    EXPECT_EQ(ResistAndStatus(c), expected) << "code " << int(k.code);
  }
}

TEST_F(CharDataTest, EachPropertyFlagCodePutsExactlyItsAttributeInForce) {
  struct Case {
    int8_t code;
    std::map<int, int> changed;
  };
  const Case cases[] = {
      {0, {{77, 1}}}, {1, {{78, 1}}}, {2, {{60, 100}}}, {3, {{61, 100}}}, {4, {{62, 100}}},
      {5, {{64, 100}}}, {6, {{63, 100}}}, {7, {{68, 100}}}, {12, {{81, 80}}},
      {10, {}}, {11, {}}, {-1, {}},
  };
  for (const Case& k : cases) {
    // The code stands in the middle entry between two -1 entries, and -1 is itself one of the
    // cases that change nothing.
    ASSERT_TRUE(gProperty.LoadFrom(fx::TableFile(dt::Properties({{.name = "x"}, {.name = "y", .flags = {-1, k.code, -1}}}))));
    clCharData c;
    // The property goes to an extra slot, so the search for flags has to reach past slots 0 to 3.
    ASSERT_TRUE(c.AddExtraState(1));
    std::map<int, int> expected = BaseResistAndStatus();
    for (auto [n, v] : k.changed) expected[n] = v;
    EXPECT_EQ(ResistAndStatus(c), expected) << "flag code " << int(k.code);
  }
}

TEST_F(CharDataTest, StatusCountersPutStatusesAndResistancesInForce) {
  struct Case {
    int counter;
    std::map<int, int> changed;
  };
  const Case cases[] = {
      {26, {{69, 1}, {60, 100}}}, {27, {{70, 1}, {61, 100}}}, {28, {{71, 1}, {62, 100}}},
      {29, {{72, 1}, {63, 100}}}, {30, {{73, 1}, {64, 100}}}, {31, {{74, 1}, {65, 100}}},
      {32, {{75, 1}, {66, 100}}}, {33, {{76, 1}}}, {37, {{77, 1}}}, {38, {{78, 1}}},
  };
  for (const Case& k : cases) {
    clCharData c;
    // A negative counter puts the status in force too: what counts is that it is not zero.
    // Counters 34 to 36 are not listed because they drive the attack, defence and hit boosts.
    c.SetData(k.counter, -2);
    std::map<int, int> expected = BaseResistAndStatus();
    for (auto [n, v] : k.changed) expected[n] = v;
    EXPECT_EQ(ResistAndStatus(c), expected) << "counter " << k.counter;
  }
}

TEST_F(CharDataTest, PropertyOutsideTheTableHoldsNoFlag) {
  clCharData c;
  // Written straight into the slot, because AddState would refuse a number outside the table.
  c.GetStates()[0] = 5;  // the table has one property
  ClearLog();
  EXPECT_EQ(c.GetData(77), 0);
  EXPECT_EQ(GetLogLine(0), "clProperty::GetFlag編號超出範圍:5");
  // Slots 1 to 3 are free here, so the refusal comes from the number: 1 equals the property count.
  EXPECT_FALSE(c.AddState(1));
  EXPECT_FALSE(c.AddState(-1));
  EXPECT_FALSE(c.AddExtraState(1));
}

TEST_F(CharDataTest, PropertySlots) {
  ASSERT_TRUE(gProperty.LoadFrom(fx::TableFile(dt::Properties(
      {{.name = "a"}, {.name = "b"}, {.name = "c"}, {.name = "d"}, {.name = "e"}, {.name = "f"}}))));
  clCharData c;
  // Extra properties go to slots 4 and 5, the others to slots 0 to 3. A property may be held once
  // across all six, so the next call fails although slots 0 to 3 are still free.
  ASSERT_TRUE(c.AddExtraState(2));
  EXPECT_FALSE(c.AddState(2));  // already held in slot 4
  EXPECT_TRUE(c.AddState(0));
  EXPECT_TRUE(c.AddState(1));
  EXPECT_TRUE(c.AddState(3));
  EXPECT_TRUE(c.AddState(4));
  EXPECT_FALSE(c.AddState(5));  // slots 0-3 full
  EXPECT_TRUE(c.AddExtraState(5));
  EXPECT_FALSE(c.AddExtraState(0));
  EXPECT_EQ(c.GetStates(), (std::array<int32_t, 6>{0, 1, 3, 4, 2, 5}));
  // Only slots 0 to 3 are emptied; the extra properties 2 and 5 stay.
  c.ClearStates();
  EXPECT_EQ(c.GetStates(), (std::array<int32_t, 6>{-1, -1, -1, -1, 2, 5}));
  c.GetStates()[2] = -7;  // any negative entry is free
  c.GetStates()[0] = 1;
  // Slot 0 is taken, so the property goes to the first free slot, number 1.
  EXPECT_TRUE(c.AddState(0));
  EXPECT_EQ(c.GetStates()[1], 0);
}

TEST_F(CharDataTest, HPAndMPChangesClamp) {
  clCharData c;
  // With no items or properties the computed maxima equal attributes 18 and 20, so HP is limited
  // to 50 and MP to 30.
  c.SetData(18, 50);
  c.SetData(20, 30);
  c.SetData(17, 40);
  c.SetData(19, 10);
  // A negative amount adds: 40 + 1000 is cut to the maximum of 50.
  c.SubHP(-1000);
  EXPECT_EQ(c.GetData(17), 50);
  c.SubHP(15);
  EXPECT_EQ(c.GetData(17), 35);
  c.SubHP(INT32_MAX);
  EXPECT_EQ(c.GetData(17), 0);
  c.SubMP(11);
  EXPECT_EQ(c.GetData(19), 0);
  c.SubMP(-7);
  EXPECT_EQ(c.GetData(19), 7);
  // 7 minus INT32_MIN is 2147483655, which does not fit in 32 bits. The difference has to be taken
  // in a wider type, or it would wrap to a negative value and end at 0 instead of 30.
  c.SubMP(INT32_MIN);
  EXPECT_EQ(c.GetData(19), 30);
}

TEST_F(CharDataTest, SkillListIsBoundedAndRefusesBadIds) {
  clCharData c;
  EXPECT_FALSE(c.AddSkill(2));   // the table has skills 0 and 1
  EXPECT_FALSE(c.AddSkill(-1));
  // The same skill may be held more than once: sixteen entries alternate between 0 and 1, so the
  // last one, at 15, is 1.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(c.AddSkill(i % 2)) << i;
  EXPECT_FALSE(c.AddSkill(0));
  EXPECT_EQ(c.GetData(42), 16);
  EXPECT_EQ(c.GetSkill(15), 1);
  EXPECT_EQ(c.GetSkill(16), -1);
  EXPECT_EQ(c.GetSkill(-1), -1);
  // A count beyond the list still only reaches its 16 entries.
  c.SetData(42, 40);
  EXPECT_EQ(c.GetSkill(15), 1);
  EXPECT_EQ(c.GetSkill(16), -1);
  EXPECT_FALSE(c.AddSkill(0));
  // A negative count means no skills; the next one goes to position 0.
  c.SetData(42, -3);
  EXPECT_EQ(c.GetSkill(0), -1);
  // The count becomes 1, not -2, and the 0 that the first loop left at position 0 is replaced by
  // 1.
  EXPECT_TRUE(c.AddSkill(1));
  EXPECT_EQ(c.GetData(42), 1);
  EXPECT_EQ(c.GetSkill(0), 1);
}

TEST_F(CharDataTest, CanUseSkillCosts) {
  // Skill 0: MP cost 5, type 0. Skill 1: HP cost 10, type 1, usable after moving.
  clCharData c;
  c.SetData(18, 100);
  c.SetData(20, 100);
  ASSERT_TRUE(c.AddSkill(0));
  ASSERT_TRUE(c.AddSkill(1));
  struct Case {
    // pos is a position in the character's skill list, not a skill number; here the two happen to
    // agree.
    int hp, mp, pos, moved;
    std::vector<std::pair<int, int>> set;
    bool expected;
  };
  const Case cases[] = {
      {50, 5, 0, 0, {}, true},     // MP equal to the cost is enough
      {50, 4, 0, 0, {}, false},
      {10, 0, 1, 0, {}, false},    // HP equal to the cost is not
      {11, 0, 1, 0, {}, true},
      {50, 50, 0, 1, {}, false},   // skill 0 is not usable after moving
      {50, 50, 1, 1, {}, true},
      {50, 50, 0, 2, {}, true},    // only a moved flag of 1 counts
      {50, 50, 0, 0, {{31, 1}}, false},  // status 74 blocks type 0
      {50, 50, 1, 0, {{31, 1}}, true},
      {50, 50, 1, 0, {{32, 1}}, false},  // status 75 blocks the others
      {50, 50, 0, 0, {{32, 1}}, true},
      {50, 50, 2, 0, {}, false},
      {50, 50, -1, 0, {}, false},
  };
  for (const Case& k : cases) {
    // The record is shared by all cases, so the counters 31 and 32 set by one case have to be
    // cleared before the next. HP and MP lie outside the cleared range and are set anew each time.
    c.ClearBattleStatus();
    c.SetData(17, k.hp);
    c.SetData(19, k.mp);
    for (auto [n, v] : k.set) c.SetData(n, v);
    EXPECT_EQ(c.CanUseSkill(k.pos, k.moved), k.expected) << k.hp << " " << k.mp << " " << k.pos << " " << k.moved;
  }
}

}  // namespace
