// The class change: the candidates and their pictures, "不改變", a change of
// record, class, picture, properties and skills, keys and the mouse rows,
// a list without candidates.
#include "commands/defeat_test_support.h"

namespace {

using aat::AfterActionWorld;

constexpr uint16_t kSquireColour = 0x0155, kPromotedColour = 0x02AA;

class ClassChangeTest : public AfterActionWorld {
 protected:
  void SetUp() override {
    AfterActionWorld::SetUp();
    w.Put("Icon", "Icon005.sf2", fx::ColourIconBank(kSquireColour));
    w.Put("Icon", "Icon006.sf2", fx::ColourIconBank(kPromotedColour));
  }
  // The squire at level 5 with HP and MP spent and one learned skill.
  void PlaceSquire() {
    fx::BattleUnit a = bt::Unit('a', 1);
    a.base = fx::kSquireBase;
    a.level = 5;
    a.hp = 20;
    a.mp = 5;
    a.skills = {fx::kCutSkill};
    a.properties = {3};
    Place({"0 a 0"}, {a});
    Icon(0)->SetSprite(gScene.LoadIconSprite(Char(0)));
    w.h.RunFrames(1);
    EXPECT_EQ(UnitPixel(0), kSquireColour);
  }
  // A pixel of the square the colour banks draw 8 pixels into the unit's tile.
  static uint16_t UnitPixel(int32_t n) {
    return gScreen.GetPixel(Icon(n)->GetX() + 48 + 12 - gScene.GetViewX(), Icon(n)->GetY() + 48 + 12 - gScene.GetViewY());
  }
  static std::vector<int32_t> Skills(int32_t n) {
    std::vector<int32_t> s;
    for (int32_t i = 0; i < Attr(n, attr::kSkillCount); ++i) s.push_back(Char(n)->GetSkill(i));
    return s;
  }
  static std::vector<uint8_t> Image(int32_t n) {
    std::vector<uint8_t> image(clCharData::kSaveSize);
    Char(n)->Save(image.data());
    return image;
  }
};

TEST_F(ClassChangeTest, ListsTheCandidatesWithTheirNames) {
  PlaceSquire();
  gClassChange.Open(0, &back);
  ASSERT_EQ(Current(), &gClassChange);
  EXPECT_EQ(gClassChange.GetCount(), 2);
  EXPECT_EQ(gClassChange.GetCandidate(0), fx::kPromotedBase);
  EXPECT_EQ(gClassChange.GetCandidate(1), fx::kSquireBase);
  EXPECT_TRUE(gClassChange.GetPicture(0).HasFile());
  w.h.RunFrames(1);
  // Row 0 selected (colour 32767), row 1 is the unit's own record.
  EXPECT_TRUE(TextAt(360, 180, "聖騎士", clClassChange::kSelectedColour));

  EXPECT_TRUE(TextAt(360, 280, "不改變"));
}

TEST_F(ClassChangeTest, KeepingTheRecordChangesNothing) {
  PlaceSquire();
  const std::vector<uint8_t> before = Image(0);
  gClassChange.Open(0, &back);
  w.h.Press(plat::kVkDown);
  w.h.RunFrames(1);
  EXPECT_EQ(gClassChange.GetSelected(), 1);
  w.h.Press(plat::kVkReturn);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Image(0), before);
}

TEST_F(ClassChangeTest, AChangeTakesRecordClassPictureStatesAndSkills) {
  PlaceSquire();
  gClassChange.Open(0, &back);
  w.h.Click(320, 150);  // over row 0
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Attr(0, attr::kBaseId), fx::kPromotedBase);
  EXPECT_EQ(Attr(0, attr::kPersonId), fx::kSquireBase);
  EXPECT_EQ(Attr(0, attr::kClass), 1);
  EXPECT_EQ(Attr(0, attr::kType), 0);
  EXPECT_EQ((std::array<int32_t, 4>{Char(0)->GetStates()[0], Char(0)->GetStates()[1], Char(0)->GetStates()[2],
                                    Char(0)->GetStates()[3]}),
            (std::array<int32_t, 4>{fx::kStoutProperty, -1, -1, -1}));
  // Full HP of the new maximum: 100 x 110 %.
  EXPECT_EQ(Attr(0, attr::kHP), 110);
  EXPECT_EQ(Attr(0, attr::kMP), 50);
  // Learned below level 5 and at level 5 itself; the level-7 skill not yet.
  EXPECT_EQ(Skills(0), (std::vector<int32_t>{fx::kCutSkill, fx::kDoubleCut}));
  // The unit shows the new record's bank.
  gEngine.SetProcess(&gScene);
  w.h.RunFrames(1);
  EXPECT_EQ(UnitPixel(0), kPromotedColour);
  EXPECT_FALSE(gClassChange.GetPicture(0).HasFile());
}

TEST_F(ClassChangeTest, KeysWrapAndTheMouseChoosesRows) {
  PlaceSquire();
  gClassChange.Open(0, &back);
  w.h.Press(plat::kVkUp);
  w.h.RunFrames(1);
  EXPECT_EQ(gClassChange.GetSelected(), 1);
  w.h.Press(plat::kVkDown);
  w.h.RunFrames(1);
  EXPECT_EQ(gClassChange.GetSelected(), 0);
  struct Move {
    int32_t x, y, selected;
  };
  // Rows from (y - 80) / 100 truncated toward zero, for x from 200 to 470.
  for (const Move m : {Move{200, 180, 1}, Move{470, 179, 0}, Move{300, 30, 0}, Move{300, 280, 0},
                       Move{199, 180, 0}, Move{300, 180, 1}, Move{471, 100, 1}, Move{300, 281, 1}}) {
    w.h.MouseMove(m.x, m.y);
    w.h.RunFrames(1);
    EXPECT_EQ(gClassChange.GetSelected(), m.selected) << m.x << "," << m.y;
  }
  w.h.Press(plat::kVkSpace);
  w.h.RunFrames(1);
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(Attr(0, attr::kBaseId), fx::kSquireBase);  // row 1 is the own record
}

TEST_F(ClassChangeTest, NoCandidate) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 1);
  b.base = fx::kLoneBase;
  Place({"a b"}, {a, b});
  gEngine.SetProcess(&gScene);
  gClassChange.Open(1, &back);
  EXPECT_EQ(Current(), &back);
  EXPECT_EQ(GetLogLine(0), "Icon:1 無轉職資料");
}

// A candidate without a picture is still listed, and shows none (not the
// picture an earlier opening loaded).
TEST_F(ClassChangeTest, CandidateWithoutPicture) {
  PlaceSquire();
  gClassChange.Open(0, &back);
  ASSERT_TRUE(gClassChange.GetPicture(0).HasFile());
  w.h.Press(plat::kVkDown);
  w.h.RunFrames(1);
  w.h.Press(plat::kVkReturn);
  w.h.RunFrames(1);
  w.Drop("Icon", "Icon006.sf2");
  gClassChange.Open(0, &back);
  EXPECT_EQ(gClassChange.GetCount(), 2);
  EXPECT_FALSE(gClassChange.GetPicture(0).HasFile());
  EXPECT_TRUE(gClassChange.GetPicture(1).HasFile());
}

}  // namespace
