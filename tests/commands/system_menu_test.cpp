// The battle system menu: opening on an empty tile, the rows and the yes/no
// box by keys and mouse (every row with each answer), quitting, the mouse
// bands at their edges, the panel's figures and the options and goal
// window handing back to the reopened menu.
#include "commands/battle_window_support.h"

namespace {

using bwt::BattleWindows;

std::vector<std::string>& Saves() {
  static std::vector<std::string> calls;
  return calls;
}

class SystemMenu : public BattleWindows {
 protected:
  void SetUp() override {
    BattleWindows::SetUp();
    fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 1), e = bt::Unit('e', 3), f = bt::Unit('f', 2);
    a.attrs[attr::kCounter71] = 3;  // asleep: the group move has nobody to move
    b.attrs[attr::kCounter71] = 3;
    Place({"a b 0 0 0", "0 0 0 e f"}, {a, b, e, f});
    NoUnitEvents();
    Saves().clear();
    gBattleEntries.saveBattle = [](const char* slot) {
      Saves().push_back(std::string("save:") + slot);
      return true;
    };
    gBattleEntries.loadBattle = [](const char* slot) {
      Saves().push_back(std::string("load:") + slot);
      return true;
    };
  }
  // The menu open over the map, fully opened, the sounds forgotten.
  void OpenMenu() {
    gEngine.SetProcess(&gScene);
    gSystemMenu.Open();
    w.h.RunFrames(4);
    ASSERT_EQ(gSystemMenu.GetOpeningFrame(), 3);
    cmt::Sounds().clear();
  }
  void Down(int32_t n) {
    for (int32_t i = 0; i < n; ++i) w.h.Press(clKeyInput::kDown);
  }
};

TEST_F(SystemMenu, AClickOnAnEmptyTileOpensItAtRowZero) {
  // Awake, so the own phase does not end by itself.
  Icon(0)->GetCharData()->SetData(attr::kCounter71, 0);
  CursorTo(2, 0);
  w.h.RunFrames(1);
  w.h.Click(ViewX(2), ViewY(0));
  EXPECT_EQ(Current(), &gSystemMenu);
  EXPECT_EQ(gSystemMenu.GetRow(), 0);
  EXPECT_TRUE(gSystemMenu.IsOpen());
  EXPECT_FALSE(gSystemMenu.IsAsking());
  // Opening frames 150, 151, 152, 153 at (-22, 78), then the rows.
  for (int32_t k = 0; k < 4; ++k) {
    w.h.RunFrames(1);
    EXPECT_EQ(gSystemMenu.GetOpeningFrame(), k + 1 > 3 ? 3 : k + 1);
  }
  // The rows show from the frame the opening reaches 3: on the fourth frame
  // row 0's label 48 at (4, 131) and its highlight 49 + 1 at (4, 130), the
  // highlight drawn last over the label's top rows.
  EXPECT_EQ(bwt::WindowAt(4, 130), 50);
  w.h.RunFrames(3);
  EXPECT_EQ(bwt::WindowAt(4, 130), 52);
  EXPECT_EQ(bwt::WindowAt(4, 146), 48);
  // Row 5's label 159 at (80, 290).
  EXPECT_EQ(bwt::WindowAt(80, 290), 159);
}

struct RowCase {
  const char* name;
  int32_t row;
  bool yes;
  clProcess* current;  // right after the answer
  int32_t phase;       // phase counter after the answer (from 0)
  std::vector<std::string> saves;
  uint8_t quit;
};

class SystemMenuRows : public SystemMenu, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SystemMenuRows, RowAndAnswer) {
  const RowCase& c = GetParam();
  gScene.GetIcon(0)->SetEnd(1);
  AddLogLine("before", -1);
  OpenMenu();
  Down(c.row);
  EXPECT_EQ(gSystemMenu.GetRow(), c.row);
  w.h.Press(13);
  ASSERT_TRUE(gSystemMenu.IsAsking());
  // Yes is preselected, no for quitting.
  EXPECT_EQ(gSystemMenu.GetChoice(), c.row == 6 ? 1 : 0);
  const bool preselectedYes = c.row != 6;
  if (c.yes != preselectedYes) w.h.Press(c.yes ? clKeyInput::kUp : clKeyInput::kDown);
  EXPECT_EQ(gSystemMenu.GetChoice(), c.yes ? 0 : 1);
  w.h.Press(13);
  std::vector<int32_t> sounds(static_cast<size_t>(c.row), 13);
  sounds.push_back(11);
  if (c.yes != preselectedYes) sounds.push_back(8);
  sounds.push_back(11);
  EXPECT_EQ(cmt::Sounds(), sounds);
  EXPECT_EQ(Current(), c.current);
  EXPECT_EQ(gScene.GetPhase(), c.phase);
  EXPECT_EQ(Saves(), c.saves);
  EXPECT_EQ(gEngine.GetQuitRequest(), c.quit);
  const bool handedOver = c.yes && c.row <= 1;
  EXPECT_EQ(GetLogLine(0), handedOver ? "" : "before");
  EXPECT_EQ(gScene.GetIcon(0)->IsEnd(), c.yes && c.row == 0 ? 0 : 1);
  if (c.current != &gSystemMenu) return;
  if (!c.yes) {
    // The box closes over three frames; the menu stays, asking no more.
    w.h.RunFrames(4);
    EXPECT_FALSE(gSystemMenu.IsAsking());
    EXPECT_TRUE(gSystemMenu.IsOpen());
    EXPECT_EQ(Current(), &gSystemMenu);
  } else if (c.row == 2 || c.row == 3) {
    // Save and load close the menu after the operation.
    EXPECT_FALSE(gSystemMenu.IsOpen());
    ASSERT_EQ(w.h.RunUntil([] { return Current() == &gScene; }, 20), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SystemMenu, SystemMenuRows,
    ::testing::Values(RowCase{"EndTurnYes", 0, true, &gComputerTurn, 1, {}, 0},
                      RowCase{"EndTurnNo", 0, false, &gSystemMenu, 0, {}, 0},
                      RowCase{"GroupMoveYes", 1, true, &gComCmd, 0, {}, 0},
                      RowCase{"GroupMoveNo", 1, false, &gSystemMenu, 0, {}, 0},
                      RowCase{"SaveYes", 2, true, &gSystemMenu, 0, {"save:"}, 0},
                      RowCase{"SaveNo", 2, false, &gSystemMenu, 0, {}, 0},
                      RowCase{"LoadYes", 3, true, &gSystemMenu, 0, {"load:"}, 0},
                      RowCase{"LoadNo", 3, false, &gSystemMenu, 0, {}, 0},
                      RowCase{"QuitYes", 6, true, &gSystemMenu, 0, {}, 1},
                      RowCase{"QuitNo", 6, false, &gSystemMenu, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Quitting asks with no preselected: Enter closes only the box; Up and
// Enter ask for the end and the window goes in the next frame.
TEST_F(SystemMenu, QuitClosesTheWindowTheFrameAfterYes) {
  OpenMenu();
  w.h.Press(clKeyInput::kUp);
  EXPECT_EQ(gSystemMenu.GetRow(), 6);
  w.h.Press(13);
  w.h.Press(13);
  EXPECT_EQ(gEngine.GetQuitRequest(), 0);
  w.h.RunFrames(4);
  EXPECT_FALSE(gSystemMenu.IsAsking());
  EXPECT_EQ(Current(), &gSystemMenu);
  w.h.Press(13);
  w.h.Press(clKeyInput::kUp);
  w.h.Press(13);
  EXPECT_EQ(gEngine.GetQuitRequest(), 1);
  EXPECT_EQ(w.h.Window().destroyCount, 0);
  w.h.RunFrames(1);
  EXPECT_EQ(w.h.Window().destroyCount, 1);
  EXPECT_EQ(cmt::Sounds(), (std::vector<int32_t>{12, 11, 11, 11, 8, 11}));
}

TEST_F(SystemMenu, TheBoxDrawsItsFramesAndTheChoice) {
  OpenMenu();
  w.h.Press(13);
  // Box frame 82 + f at (348 - 18 f, 178), yes highlight 40 + h at (335 - 18 f, 209).
  w.h.RunFrames(1);
  EXPECT_EQ(bwt::WindowAt(348 + 5, 178 + 5), 82);
  EXPECT_EQ(bwt::WindowAt(335 + 5, 209 + 5), 40);
  w.h.RunFrames(3);
  EXPECT_EQ(gSystemMenu.GetBoxFrame(), 3);
  w.h.RunFrames(1);
  EXPECT_EQ(bwt::WindowAt(348 - 54 + 15, 178 + 5), 85);
  EXPECT_EQ(bwt::WindowAt(335 - 54 + 5, 209 + 5), 43);
  w.h.Press(clKeyInput::kDown);
  w.h.RunFrames(1);
  EXPECT_EQ(bwt::WindowAt(335 - 54 + 5, 271 + 5), 44);
  // A right click closes the box only.
  w.h.RClick(600, 440);
  EXPECT_EQ(cmt::Sounds(), (std::vector<int32_t>{11, 8, 14}));
  w.h.RunFrames(4);
  EXPECT_FALSE(gSystemMenu.IsAsking());
  EXPECT_TRUE(gSystemMenu.IsOpen());
  // A second right click closes the menu: four frames back to the map.
  w.h.RClick(600, 440);
  EXPECT_FALSE(gSystemMenu.IsOpen());
  EXPECT_EQ(w.h.RunUntil([] { return Current() == &gScene; }, 20), 4);
}

struct MenuMouseCase {
  int32_t x, y, row;  // from row 3
  std::vector<int32_t> sounds;
};

TEST_F(SystemMenu, MouseRowsAtTheirEdges) {
  for (const MenuMouseCase& c : {MenuMouseCase{71, 61, 3, {}}, MenuMouseCase{71, 62, 0, {12}}, MenuMouseCase{100, 120, 0, {12}},
                             MenuMouseCase{100, 121, 1, {12}}, MenuMouseCase{70, 100, 3, {}}, MenuMouseCase{169, 100, 0, {12}},
                             MenuMouseCase{170, 100, 3, {}}, MenuMouseCase{100, 211, 4, {13}}, MenuMouseCase{100, 300, 6, {13}},
                             MenuMouseCase{100, 301, 3, {}}, MenuMouseCase{100, 181, 3, {}}}) {
    OpenMenu();
    Down(3);
    cmt::Sounds().clear();
    w.h.MouseMove(c.x, c.y);
    EXPECT_EQ(gSystemMenu.GetRow(), c.row) << c.x << "," << c.y;
    EXPECT_EQ(cmt::Sounds(), c.sounds) << c.x << "," << c.y;
  }
}

struct BoxCase {
  int32_t x, y, choice;
  bool sound;
};

TEST_F(SystemMenu, MouseInTheBoxAtItsEdges) {
  // From yes: only a change sounds.
  for (const BoxCase& c : {BoxCase{246, 216, 1, true}, BoxCase{245, 216, 0, false}, BoxCase{246, 262, 1, true},
                           BoxCase{246, 263, 0, false}, BoxCase{246, 215, 0, false}, BoxCase{246, 194, 0, false},
                           BoxCase{100, 121, 0, false}}) {
    OpenMenu();
    w.h.Press(13);
    cmt::Sounds().clear();
    w.h.MouseMove(c.x, c.y);
    EXPECT_EQ(gSystemMenu.GetChoice(), c.choice) << c.x << "," << c.y;
    EXPECT_EQ(cmt::Sounds().size(), c.sound ? 1u : 0u) << c.x << "," << c.y;
    EXPECT_EQ(gSystemMenu.GetRow(), 0) << "the rows stay while the box asks";
  }
  // From no, back to yes at the yes band's edges.
  for (const int32_t y : {149, 194}) {
    OpenMenu();
    w.h.Press(13);
    w.h.Press(clKeyInput::kDown);
    cmt::Sounds().clear();
    w.h.MouseMove(246, y);
    EXPECT_EQ(gSystemMenu.GetChoice(), 0) << y;
    EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{8}) << y;
    w.h.MouseMove(300, 148);
    EXPECT_EQ(gSystemMenu.GetChoice(), 0);
  }
}

TEST_F(SystemMenu, ThePanelShowsTurnCampsAndMoney) {
  gScene.SetPhase(3);
  gScene.SetMoney(1234);
  gScene.GetIcon(3)->GetCharData()->SetData(attr::kHP, 0);  // the ally at 0 HP is not counted
  OpenMenu();
  EXPECT_EQ(bwt::ReadNumber(595, 380, 3, 76, 9), "002");
  EXPECT_EQ(bwt::ReadNumber(595, 404, 3, 76, 9), "000");  // camp 2
  EXPECT_EQ(bwt::ReadNumber(595, 428, 3, 76, 9), "001");  // camp 3
  EXPECT_EQ(bwt::ReadNumber(595, 450, 3, 76, 9), "002");  // camp 1
  EXPECT_EQ(bwt::ReadNumber(562, 483, 8, 76, 9), "00001234");
}

// Rows 4 and 5 close the menu first; the options or the goal window then
// open over it and hand back to the reopened menu.
TEST_F(SystemMenu, OptionsAndGoalReturnToTheMenu) {
  for (const int32_t row : {4, 5}) {
    OpenMenu();
    Down(row);
    w.h.Press(13);
    EXPECT_FALSE(gSystemMenu.IsOpen());
    EXPECT_FALSE(gSystemMenu.IsAsking());
    clProcess* sub = row == 4 ? static_cast<clProcess*>(&gOption) : static_cast<clProcess*>(&gGoalView);
    ASSERT_EQ(w.h.RunUntil([&] { return Current() == sub; }, 20), 4) << row;
    EXPECT_TRUE(gSystemMenu.IsOpen());
    w.h.RunFrames(4);
    w.h.Press(27);
    ASSERT_LE(w.h.RunUntil([] { return Current() == &gSystemMenu; }, 20), 5) << row;
    EXPECT_EQ(gSystemMenu.GetRow(), row);
    EXPECT_TRUE(gSystemMenu.IsOpen());
  }
}

}  // namespace
