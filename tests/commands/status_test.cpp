// The unit status screen: opening over the map (translucent window levels,
// the map no longer entered once open), the pages by keys, arrows and tabs
// at their edges, closing, the figures of a buffed, weakened and poisoned
// unit in their digit sets with their marks, the items and properties of
// page 1, the skills of pages 2 and 3 and the unit's picture.
#include "commands/battle_window_support.h"
#include <cstdio>

#include "engine/font.h"
#include "fixtures/font_builder.h"

namespace {

using bwt::BattleWindows;
using bwt::ReadNumber;
using bwt::WindowAt;

constexpr uint16_t kText = 30546;

// Every glyph solid, so a text shows as a block of its colour.
void LoadSolidFont() {
  fx::FontBuilder font;
  for (int g = 0; g < fx::kBig5FontGlyphs; ++g) font.SetSolid(g);
  ASSERT_TRUE(InitFont(font.Take(), 24, 14, 24));
}

// A unit picture: group 4 of two frames, solid squares of colours 0x3000 and 0x3001.
fx::Bytes PictureBank(uint16_t base) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(static_cast<uint16_t>(base + k)))});
    b.AddSpriteFrame(sprite, 200, 0);
  }
  b.groups[4] = 2;
  return fx::BuildSf2(b);
}

// The window bank of the other tests, with the status window 286 covering
// the whole view as the real one does.
fx::Bytes StatusWindowBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 16;
  for (int32_t k = 0; k < bwt::kWindowFrames; ++k) {
    const auto tile = static_cast<uint16_t>(b.AddSolidTile(bwt::WindowColour(k)));
    const int32_t sprite = k == clStatus::kWindowFrame ? b.AddSprite(40, 30, std::vector<uint16_t>(1200, tile))
                                                       : b.AddSprite(1, 1, {tile});
    b.AddSpriteFrame(sprite);
  }
  b.groups[0] = bwt::kWindowFrames;
  return fx::BuildSf2(b);
}

class Status : public BattleWindows {
 protected:
  void SetUp() override {
    BattleWindows::SetUp();
    ASSERT_TRUE(gComAni.Attach(std::make_shared<const Bytes>(StatusWindowBank()), false));
    fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
    a.base = 0;
    b.base = 1;
    a.hp = 25;  // a quarter of 100: lowered
    a.mp = 13;  // above a quarter of 50
    a.strength = 20;
    a.attrs[attr::kAttackBuff] = 2;    // attack factor 120: raised
    a.attrs[attr::kDefenceBuff] = -2;  // defence factor 80: lowered
    a.attrs[attr::kHitBuff] = 2;       // hit bonus 30: evasion and hit raised
    a.attrs[attr::kMoveBuff] = -2;     // movement bonus -3: lowered
    a.attrs[attr::kCounter69] = 3;     // poisoned
    a.attrs[attr::kCounter72] = 3;
    a.skills = {fx::kCutSkill, fx::kHealSkill, fx::kDoubleCut, fx::kGaleSkill};
    a.items = {fx::kSwordItem, fx::kBowItem, fx::kSalve};
    a.weaponSlot = 1;
    a.properties = {13, 14};
    Place({"a 0 0", "0 0 b"}, {a, b});
    NoUnitEvents();
  }
  const clCharData& A() { return *Icon(0)->GetCharData(); }
  void OpenFully(int32_t unit) {
    ASSERT_TRUE(gStatus.Open(unit));
    w.h.RunFrames(4);
    ASSERT_EQ(gStatus.GetOpeningFrame(), 3);
    cmt::Sounds().clear();
  }
  static std::string Pad(int32_t v, int32_t width) {
    std::string s = std::to_string(v);
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
  }
};

TEST_F(Status, OpensOnlyForAUnit) {
  EXPECT_FALSE(gStatus.Open(-1));
  EXPECT_FALSE(gStatus.Open(7));
  EXPECT_EQ(Current(), &gScene);
  EXPECT_TRUE(gStatus.Open(1));
  EXPECT_EQ(Current(), &gStatus);
  EXPECT_EQ(gStatus.GetPrevious(), &gScene);
  EXPECT_EQ(gStatus.GetPage(), 0);
}

// A right click on a unit opens its status from the map.
TEST_F(Status, ARightClickOnAUnitOpensIt) {
  CursorTo(2, 1);
  w.h.RunFrames(1);
  w.h.RClick(ViewX(2), ViewY(1));
  EXPECT_EQ(Current(), &gStatus);
  EXPECT_EQ(gStatus.GetUnit(), 1);
}

// The command menu's status row opens the acting unit's status, which
// hands back to the menu when it closes.
TEST_F(Status, TheCommandMenusStatusRowOpensItAndItReturnsThere) {
  CursorTo(0, 0);
  w.h.Click(ViewX(0), ViewY(0));
  w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  w.h.Click(ViewX(0), ViewY(0));
  ASSERT_LT(w.h.RunUntil([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 20), 20);
  for (int32_t i = 0; i < 6 && gCommandMenu.GetEntry(gCommandMenu.GetRow()) != clCommandMenu::kStatus; ++i)
    w.h.Press(clKeyInput::kDown);
  ASSERT_EQ(gCommandMenu.GetEntry(gCommandMenu.GetRow()), clCommandMenu::kStatus);
  w.h.Press(13);
  ASSERT_LT(w.h.RunUntil([] { return Current() == &gStatus; }, 10), 10);
  EXPECT_EQ(gStatus.GetUnit(), 0);
  EXPECT_EQ(gStatus.GetPrevious(), &gCommandMenu);
  w.h.RunFrames(4);
  w.h.Press(27);
  EXPECT_LT(w.h.RunUntil([] { return Current() == &gCommandMenu; }, 10), 10);
}

// Levels 12, 8, 4: the map keeps 12, 8, 4 sixteenths under the window.
TEST_F(Status, OpensTranslucentThenCoversTheMap) {
  gCursor.Show(0);
  CursorTo(2, 2);
  w.h.RunFrames(2);
  const uint16_t map = gScreen.GetPixel(50, 50);
  const uint16_t win = bwt::WindowColour(286);
  ASSERT_TRUE(gStatus.Open(0));
  for (const int32_t level : {12, 8, 4}) {
    w.h.RunFrames(1);
    uint16_t expected = 0;
    for (const int shift : {0, 5, 10}) {
      const int32_t d = (map >> shift) & 31, s = (win >> shift) & 31;
      expected = static_cast<uint16_t>(expected | (((d * level + s * (16 - level)) >> 4) << shift));
    }
    EXPECT_EQ(gScreen.GetPixel(50, 50), expected) << level;
    bool sceneEntered = false;
    for (const auto& e : w.h.DrawList()) sceneEntered = sceneEntered || e.object != &gStatus;
    EXPECT_TRUE(sceneEntered) << level;
  }
  w.h.RunFrames(1);
  EXPECT_EQ(WindowAt(50, 50), 292);  // opaque: the page tab over the window
  // Fully open, only the status screen is entered.
  w.h.RunFrames(1);
  const auto list = w.h.DrawList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].object, &gStatus);
}

struct PageCase {
  const char* name;
  int32_t key;  // 0: click at (x, y)
  int32_t x, y;
  int32_t from, to;
  std::vector<int32_t> sounds;
};

TEST_F(Status, PagesByKeysArrowsAndTabs) {
  const std::vector<PageCase> cases = {
      {"UpWraps", clKeyInput::kUp, 0, 0, 0, 3, {12}},
      {"LeftBack", clKeyInput::kLeft, 0, 0, 2, 1, {12}},
      {"DownWraps", clKeyInput::kDown, 0, 0, 3, 0, {13}},
      {"RightOn", clKeyInput::kRight, 0, 0, 1, 2, {13}},
      {"BackArrowCorner", 0, 1, 164, 0, 3, {13}},
      {"BackArrowFarCorner", 0, 34, 203, 2, 1, {13}},
      {"LeftOfBackArrow", 0, 0, 180, 2, 2, {}},
      {"RightOfBackArrow", 0, 35, 180, 2, 2, {}},
      {"BelowBackArrow", 0, 20, 204, 2, 2, {}},
      {"OnArrowCorner", 0, 598, 164, 3, 0, {12}},
      {"OnArrowFarCorner", 0, 638, 203, 1, 2, {12}},
      {"LeftOfOnArrow", 0, 597, 180, 1, 1, {}},
      {"AboveOnArrow", 0, 620, 163, 1, 1, {}},
      {"Tab0", 0, 510, 370, 2, 0, {11}},
      {"Tab0FarCorner", 0, 545, 404, 2, 0, {11}},
      {"Tab1", 0, 550, 356, 0, 1, {11}},
      {"Tab1FarCorner", 0, 590, 393, 0, 1, {11}},
      {"Tab2", 0, 503, 412, 0, 2, {11}},
      {"Tab2FarCorner", 0, 537, 445, 0, 2, {11}},
      {"Tab3", 0, 541, 405, 0, 3, {11}},
      {"Tab3FarCorner", 0, 584, 437, 0, 3, {11}},
      {"BesideTab2", 0, 502, 430, 1, 1, {}},
      {"EnterCloses", 13, 0, 0, 1, 1, {14}},
  };
  for (const PageCase& c : cases) {
    gEngine.SetProcess(&gScene);
    OpenFully(0);
    while (gStatus.GetPage() != c.from) w.h.Press(clKeyInput::kDown);
    cmt::Sounds().clear();
    if (c.key != 0) {
      w.h.Press(c.key);
    } else {
      w.h.Click(c.x, c.y);
    }
    EXPECT_EQ(gStatus.GetPage(), c.to) << c.name;
    EXPECT_EQ(cmt::Sounds(), c.sounds) << c.name;
  }
}

struct CloseCase {
  const char* name;
  int32_t key;  // 0: right click
};
class StatusClose : public Status, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(StatusClose, ClosesWithASoundBackToTheMap) {
  OpenFully(0);
  if (GetParam().key != 0) {
    w.h.Press(GetParam().key);
  } else {
    w.h.RClick(300, 300);
  }
  EXPECT_FALSE(gStatus.IsOpen());
  EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{14});
  EXPECT_EQ(w.h.RunUntil([] { return Current() == &gScene; }, 10), 4);
  EXPECT_FALSE(gStatus.GetPicture().HasFile());
}

INSTANTIATE_TEST_SUITE_P(Status, StatusClose,
                         ::testing::Values(CloseCase{"Enter", 13}, CloseCase{"Escape", 27}, CloseCase{"Space", 32},
                                           CloseCase{"RightClick", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Page 0 of unit a: the colours come from its buffs, the marks from its
// factors and statuses.
TEST_F(Status, FiguresInTheirDigitSetsWithTheirMarks) {
  OpenFully(0);
  EXPECT_EQ(A().GetData(43), 120);
  EXPECT_EQ(A().GetData(44), 80);
  EXPECT_EQ(A().GetData(45), 30);
  EXPECT_EQ(A().GetData(46), 100);
  EXPECT_EQ(A().GetData(47), -3);
  // HP 25 of 100 in the lowered set, MP 13 of 50 in the normal one.
  EXPECT_EQ(ReadNumber(415, 103, 5, 152, 10), "00025");
  EXPECT_EQ(ReadNumber(474, 103, 5, 132, 10), "00100");
  EXPECT_EQ(ReadNumber(415, 138, 5, 132, 10), "00013");
  EXPECT_EQ(ReadNumber(474, 138, 5, 132, 10), "00050");
  EXPECT_EQ(gScreen.GetPixel(463, 103), bwt::DigitColour(131));
  // Attack raised, defence lowered, magic normal, strength plain.
  EXPECT_EQ(ReadNumber(408, 190, 4, 142, 10), Pad(A().GetData(48), 4));
  EXPECT_EQ(ReadNumber(408, 216, 4, 152, 10), Pad(A().GetData(49), 4));
  EXPECT_EQ(ReadNumber(408, 244, 4, 132, 10), Pad(A().GetData(54), 4));
  EXPECT_EQ(ReadNumber(408, 318, 4, 132, 10), "  20");
  // Evasion and hit raised by the hit bonus; movement lowered.
  EXPECT_EQ(ReadNumber(408, 422, 4, 142, 10), Pad(A().GetData(53), 4));
  EXPECT_EQ(ReadNumber(408, 448, 4, 142, 10), Pad(A().GetData(50), 4));
  EXPECT_EQ(ReadNumber(408, 474, 4, 152, 10), Pad(A().GetData(55), 4));
  EXPECT_EQ(ReadNumber(592, 248, 3, 132, 10), Pad(A().GetData(63), 3));
  // Marks: defence below 100 (299), attack above (304), hit above 0 (306),
  // magic at 100 none; poison (69: 310) and status 72 (311).
  EXPECT_EQ(WindowAt(593, 95), 299);
  EXPECT_EQ(WindowAt(593, 117), 286);
  EXPECT_EQ(WindowAt(593, 161), 304);
  EXPECT_EQ(WindowAt(593, 183), 306);
  EXPECT_EQ(WindowAt(576, 161), 310);
  EXPECT_EQ(WindowAt(610, 117), 311);
  EXPECT_EQ(WindowAt(576, 117), 286);
  EXPECT_EQ(WindowAt(610, 139), 286);
  // The page tab 292 over the window at (48, 48); 296 and 297 at (48, 56) last.
  EXPECT_EQ(WindowAt(50, 50), 292);
  EXPECT_EQ(WindowAt(50, 60), 297);
}

// Bag slots 1 and 2 with their icons, the equipped mark on slot 1, then the
// two property names below them.
TEST_F(Status, ItemsThenPropertiesBelowThem) {
  LoadSolidFont();
  OpenFully(0);
  w.h.Press(clKeyInput::kDown);
  w.h.RunFrames(1);
  const uint16_t salveIcon = bwt::DigitColour(ItemData.GetData(fx::kSalve, 37, 0) + 2);
  EXPECT_EQ(gScreen.GetPixel(358, 150), bwt::DigitColour(18));  // the equipped mark over the bow
  EXPECT_EQ(gScreen.GetPixel(358, 177), salveIcon);
  EXPECT_EQ(gScreen.GetPixel(390, 160), kText);
  EXPECT_EQ(gScreen.GetPixel(390, 187), kText);
  EXPECT_EQ(gScreen.GetPixel(362, 214), kText);
  EXPECT_EQ(gScreen.GetPixel(362, 241), kText);
  EXPECT_NE(gScreen.GetPixel(362, 268), kText);
}

TEST_F(Status, WithOneItemOnlyThePropertiesAreListed) {
  LoadSolidFont();
  clIcon* a = Icon(0);
  while (a->GetItemCount() > 1) a->RemoveItem(a->GetItemCount() - 1);
  OpenFully(0);
  w.h.Press(clKeyInput::kDown);
  w.h.RunFrames(1);
  EXPECT_EQ(gScreen.GetPixel(362, 160), kText);
  EXPECT_EQ(gScreen.GetPixel(362, 187), kText);
  EXPECT_NE(gScreen.GetPixel(362, 214), kText);
  EXPECT_NE(gScreen.GetPixel(390, 214), kText);
}

// Page 2: the skills of a non-zero type with 4-digit costs at 548; page 3:
// type 0 with 2-digit costs at 568; the cost kind's picture at 592.
TEST_F(Status, SkillPagesSplitByType) {
  OpenFully(0);
  w.h.Press(clKeyInput::kUp);
  w.h.Press(clKeyInput::kUp);
  w.h.RunFrames(1);
  ASSERT_EQ(gStatus.GetPage(), 2);
  EXPECT_EQ(ReadNumber(548, 156, 4, 96, 10), "0006");  // cut, 6 MP
  EXPECT_EQ(gScreen.GetPixel(592, 158), bwt::DigitColour(118));
  EXPECT_EQ(ReadNumber(548, 183, 4, 96, 10), "0005");  // double cut, 5 HP
  EXPECT_EQ(gScreen.GetPixel(592, 185), bwt::DigitColour(116));
  EXPECT_EQ(ReadNumber(548, 210, 4, 96, 10), "    ");
  EXPECT_EQ(WindowAt(50, 50), 294);
  w.h.Press(clKeyInput::kDown);
  w.h.RunFrames(1);
  ASSERT_EQ(gStatus.GetPage(), 3);
  char heal[8];
  std::snprintf(heal, sizeof heal, "%02d", SkillData.GetData(fx::kHealSkill, 4, 0));
  EXPECT_EQ(ReadNumber(568, 156, 2, 96, 10), heal);
  EXPECT_EQ(WindowAt(50, 50), 295);
}

// The picture "Icon%03d.sf2" of attribute 6 steps through group 4; a unit
// without one shows none, not the previous unit's.
TEST_F(Status, APictureOnlyForAUnitThatHasOne) {
  w.Put("Icon", "Icon000.sf2", PictureBank(0x3000));
  OpenFully(0);
  ASSERT_TRUE(gStatus.GetPicture().HasFile());
  const int32_t shown = gScreen.GetPixel(-122 + 200 + 2, 178 + 2);
  EXPECT_TRUE(shown == 0x3000 || shown == 0x3001);
  w.h.RunFrames(1);
  EXPECT_NE(gScreen.GetPixel(-122 + 200 + 2, 178 + 2), shown);
  w.h.Press(27);
  w.h.RunUntil([] { return Current() == &gScene; }, 10);
  OpenFully(1);
  EXPECT_FALSE(gStatus.GetPicture().HasFile());
  EXPECT_EQ(WindowAt(-122 + 200 + 2, 178 + 2), 286);
}

}  // namespace
