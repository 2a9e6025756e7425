// The status panels drawn: the frame, both bars by the side's column, the
// eased HP number, the MP goal, the level, the overlay and the rising
// pop-ups, each found on screen by the frame its square shows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/companel.h"
#include "data/chardata.h"
#include "engine/engine.h"
#include "fixtures/combat_banks.h"
#include "harness.h"

namespace {

constexpr int32_t kSquare = 6;

std::shared_ptr<const Bytes> Bank(int32_t frames, std::vector<std::array<int32_t, 2>> places = {}) {
  fx::FrameIdSpec s;
  s.frames = frames;
  s.size = kSquare;
  s.places = std::move(places);
  return std::make_shared<const Bytes>(fx::BuildFrameIdBank(s));
}

// Bars of one side: the HP column's frames 10 pixels right of the draw
// point, the MP column's 20, every other frame 40.
std::shared_ptr<const Bytes> Bars(int32_t side) {
  const int32_t hp = side == 0 ? 0 : 330, mp = side == 0 ? 191 : 521;
  std::vector<std::array<int32_t, 2>> places(712, {40, 0});
  for (int32_t k = 0; k <= 190; ++k) {
    places[static_cast<size_t>(hp + k)] = {10, 0};
    places[static_cast<size_t>(mp + k)] = {20, 0};
  }
  return Bank(712, places);
}

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h_.Start());
    // Digits and the overlay (frames 0-1, 10 pixels below the draw point).
    std::vector<std::array<int32_t, 2>> digits(76, {0, 0});
    digits[0] = digits[1] = {0, 10};
    ASSERT_TRUE(gWbar[0].Attach(Bank(76, digits), false));
    ASSERT_TRUE(gWbar[2].Attach(Bank(2), false));
    unit_.SetData(attr::kBaseMaxHP, 400);
    unit_.SetData(attr::kHP, 100);
    unit_.SetData(attr::kBaseMaxMP, 40);
    unit_.SetData(attr::kMP, 10);
    unit_.SetData(9, 7);
  }
  // Laid out so that the draw point is (100, 110).
  void Lay(int32_t side) {
    ASSERT_TRUE(gWbar[1].Attach(Bars(side), false));
    ComPanelLayout l;
    l.x = side == 0 ? 100 : 420;
    l.y = 470;
    l.width = 200;
    l.height = 50;
    l.cameraX = &camX_;
    l.cameraY = &camY_;
    l.shown = 1;
    l.sideFlag = static_cast<uint8_t>(side);
    l.dst = &gScreen;
    panel_.Setup(l);
    panel_.Reset();
  }
  void Redraw() {
    gScreen.Clear(0);
    panel_.Draw();
  }
  static int32_t At(int32_t x, int32_t y) { return fx::FrameFromColour(gScreen.GetPixel(x + 1, y + 1)); }
  // The digits of a number drawn at (x, y) with the advance, as frames.
  static std::vector<int32_t> Digits(int32_t x, int32_t y, int32_t count, int32_t advance) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(At(x + i * advance, y));
    return v;
  }

  qt::Harness h_;
  clComPanel panel_;
  clCharData unit_;
  int32_t camX_ = 0, camY_ = 0;
};

TEST_F(Panels, EachSideDrawsItsColumn) {
  struct Row {
    int32_t side, hp, maxHp, frame, hpBar, mpBar;
    std::array<int32_t, 3> numbers;  // HP, MP and level number x
  };
  // MP 10 of 40: 190 - 10 * 190 / 40 = 143.
  const std::vector<Row> rows = {
      {0, 400, 400, 0, 0, 191 + 143, {140, 126, 151}},   {0, 0, 400, 0, 190, 191 + 143, {140, 126, 151}},
      {1, 400, 400, 1, 330, 521 + 143, {436, 471, 482}}, {1, 0, 400, 1, 520, 521 + 143, {436, 471, 482}},
      {0, 0, 0, 0, 0, 191 + 143, {140, 126, 151}},       {1, 5, 0, 1, 330, 521 + 143, {436, 471, 482}},
  };
  for (const Row& row : rows) {
    Lay(row.side);
    unit_.SetData(attr::kBaseMaxHP, row.maxHp);
    unit_.SetData(attr::kHP, row.hp);
    panel_.BindUnit(&unit_, 0, 0);
    Redraw();
    const int32_t x = row.side == 0 ? 100 : 100;
    EXPECT_EQ(At(x, 110), row.frame) << row.side;
    EXPECT_EQ(At(x, 120), row.frame) << row.side;  // the overlay
    EXPECT_EQ(At(x + 10, 110), row.hpBar) << row.side << " " << row.hp;
    EXPECT_EQ(At(x + 20, 110), row.mpBar) << row.side;
    EXPECT_EQ(At(x + row.numbers[1], 110 + 447), 22) << row.side;  // "0010": MP 10 is a quarter of 40
    EXPECT_EQ(Digits(x + row.numbers[2], 110 + 378, 2, 16), (std::vector<int32_t>{2, 9})) << row.side;
  }
}

TEST_F(Panels, HPDigitsFromTheSecondSetAtAQuarter) {
  Lay(0);
  struct Row {
    int32_t hp, first;
  };
  for (Row row : {Row{100, 22}, Row{101, 12}}) {
    unit_.SetData(attr::kHP, row.hp);
    panel_.BindUnit(&unit_, 0, 0);
    Redraw();
    const int32_t one = row.first + 1, zero = row.first;
    EXPECT_EQ(Digits(240, 536, 6, 11),
              (std::vector<int32_t>{zero, zero, zero, one, zero, row.hp == 100 ? zero : one}));
  }
  // The MP number shows the goal, not an eased value: 10 - 10 * 1000 / 1000 = 0.
  panel_.BindUnit(&unit_, 0, 10);
  panel_.ChangeMP(-1000);
  Redraw();
  EXPECT_EQ(Digits(226, 557, 4, 11), (std::vector<int32_t>{22, 22, 22, 22}));
  EXPECT_EQ(At(120, 110), 191 + 190);
}

TEST_F(Panels, ALossEasesTheHPAndThrowsUpARisingPopup) {
  Lay(0);
  panel_.BindUnit(&unit_, 37, 0);
  panel_.ChangeHP(-500);
  ASSERT_EQ(panel_.FindFreePopup(), 1);
  const clComPanel::Popup& p = panel_.GetPopup(0);
  EXPECT_EQ(p.value, 18);
  EXPECT_EQ(p.firstDigit, 33);
  EXPECT_EQ(p.x, -16);
  // The bar shows the goal at once: 190 - 82 * 190 / 400 = 152.
  Redraw();
  EXPECT_EQ(At(110, 110), 152);
  std::vector<int32_t> shown, drawnY;
  const int32_t stepX = p.stepX;
  for (int i = 0; i < 12; ++i) {
    panel_.Update();
    shown.push_back(panel_.GetShownHP());
    Redraw();
    // The "1" of 18 (frame 34) at x 100 + 60 + the pop-up's x.
    int32_t top = -1;
    const int32_t px = 100 + 60 - 16 + stepX * i;
    for (int32_t y = 0; y < gScreen.GetHeight() && top < 0; ++y)
      if (fx::FrameFromColour(gScreen.GetPixel(px + 1, y)) == 34) top = y;
    drawnY.push_back(top < 0 ? 9999 : top - 510);
    if (top >= 0) {
      EXPECT_EQ(fx::FrameFromColour(gScreen.GetPixel(px + 17, top)), 41);
    }
    panel_.PostUpdate();
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{99, 98, 96, 94, 92, 90, 88, 86, 84, 82, 82, 82}));
  EXPECT_EQ(drawnY, (std::vector<int32_t>{0, -4, -7, -9, -10, -10, -9, -7, -4, 0, 5, 9999}));
  EXPECT_GE(stepX, -3);
  EXPECT_LE(stepX, 2);
}

TEST_F(Panels, PopupsOnlyForAChangedPartAndAtMostForty) {
  Lay(0);
  panel_.BindUnit(&unit_, 1, 10);
  panel_.ChangeHP(500);  // 1 * 500 / 1000 = 0: no pop-up
  EXPECT_EQ(panel_.FindFreePopup(), 0);
  panel_.ChangeMP(-1000);
  EXPECT_EQ(panel_.GetPopup(0).firstDigit, 66);
  panel_.ChangeMP(1000);
  EXPECT_EQ(panel_.GetPopup(1).firstDigit, 44);
  EXPECT_EQ(panel_.GetPopup(1).value, 20);
  for (int i = 2; i < 40; ++i) panel_.ChangeMP(i % 2 == 0 ? -1000 : 1000);
  EXPECT_EQ(panel_.FindFreePopup(), -1);
  panel_.ChangeMP(-1000);
  EXPECT_EQ(panel_.FindFreePopup(), -1);
  // The goal still moves: 10 - 10 = 0.
  EXPECT_EQ(panel_.GetMPGoal(), 0);
}

TEST_F(Panels, OffsetsAndTheCameraMoveTheDrawPoint) {
  Lay(1);
  panel_.BindUnit(&unit_, 0, 0);
  panel_.SetOffsetX(30);
  panel_.SetOffsetY(-4);
  camX_ = 10;
  camY_ = 6;
  Redraw();
  EXPECT_EQ(At(120, 100), 1);
  // Effect settings are kept but never drawn.
  panel_.SetEffect(0, 50, 2);
  panel_.SetEffect(1, 20, -1);
  EXPECT_EQ(panel_.GetScaledWidth(), 50);
  EXPECT_EQ(panel_.GetScaledHeight(), 20);
  EXPECT_EQ(panel_.GetEffectMode(), 2);
  Redraw();
  EXPECT_EQ(At(120, 100), 1);
}

}  // namespace
