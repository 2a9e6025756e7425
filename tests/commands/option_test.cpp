// The options: each row with each arrow at its limits, a switch already in
// the asked state staying silent, clicks on the buttons setting even an
// equal state, the mouse rows, closing, and the settings' effects on the
// music, the fog flag, frame skipping, the cursor speed and its trail.
#include <atomic>

#include "commands/battle_window_support.h"
#include "data/flagmap.h"
#include "engine/effectpool.h"
#include "engine/music.h"
#include "engine/settings.h"

namespace {

using bwt::BattleWindows;

// Drives the options window through simulated keys, pointer moves and clicks, and checks the
// selected row, the setting, the sounds queued and the pixels drawn. The tests open the window
// over the system menu, set a starting value directly, send input and read the value back. The
// settings are globals that outlive a window, so the table tests put them back after each case.
// Sounds are compared as whole lists, which is why the list is emptied before the input under
// test.
class Option : public BattleWindows {
 protected:
  // The fog row works on a named flag rather than a plain global, so the flag table has to be
  // loaded before a test reads or sets that row.
  void SetUp() override {
    BattleWindows::SetUp();
    Place({"a 0 0"}, {bt::Unit('a', 1)});
    NoUnitEvents();
    std::vector<fx::Bytes> flags;
    for (const char* n : {"男女旗標", "雲霧"}) flags.push_back(fx::FlagRecord({.name = n, .keep = 1}));
    ASSERT_TRUE(gFlagMap.LoadFrom(fx::TableFile(flags)));
  }
  // The system menu is made current first because closing the options returns to it. Four frames
  // let the opening run, and clearing the sounds afterwards leaves only those of the test's own
  // input.
  void OpenOptions() {
    gEngine.SetProcess(&gSystemMenu);
    gOption.Open();
    w.h.RunFrames(4);
    cmt::Sounds().clear();
  }
  // Speed and trail give their number; the four switch rows give 1 for on and 0 for off, so one
  // table can hold both kinds.
  static int32_t Value(int32_t row) {
    switch (row) {
      case clOption::kSpeed:
        return gCursorSpeed;
      case clOption::kTrail:
        return gCursorTrail;
      default:
        return clOption::IsOn(row) ? 1 : 0;
    }
  }
  // Writes the setting itself instead of pressing keys, so no row moves. The default branch is the
  // trail row, and any unknown row would land there too.
  static void SetValue(int32_t row, int32_t v) {
    switch (row) {
      case clOption::kMusic:
        gMusicOn = static_cast<uint8_t>(v);
        break;
      case clOption::kSound:
        gSoundOn = static_cast<uint8_t>(v);
        break;
      case clOption::kFog:
        gFlagMap.SetFlag("雲霧", v != 0);
        break;
      case clOption::kFrameSkip:
        gFrameSkip = static_cast<uint8_t>(v);
        break;
      case clOption::kSpeed:
        gCursorSpeed = v;
        break;
      default:
        gCursorTrail = v;
        break;
    }
  }
};

struct KeyCase {
  int32_t row, key, before, after;
  bool sound;
};

// Left turns a switch on or lowers a number, Right turns it off or raises it. Speed runs from 0 to
// 4 and trail from 0 to 14; at a limit the value stays and no sound is played.
TEST_F(Option, EachRowWithEachArrowAtItsLimits) {
  constexpr int32_t L = clKeyInput::kLeft, R = clKeyInput::kRight;
  std::vector<KeyCase> cases;
  for (int32_t row = 0; row < 4; ++row) {
    cases.push_back({row, L, 1, 1, false});  // already on: nothing
    cases.push_back({row, L, 0, 1, true});
    cases.push_back({row, R, 0, 0, false});  // already off: nothing
    cases.push_back({row, R, 1, 0, true});
  }
  for (const KeyCase& c : std::vector<KeyCase>{{4, L, 0, 0, false}, {4, L, 4, 3, true}, {4, R, 4, 4, false},
                                               {4, R, 0, 1, true}, {5, L, 0, 0, false}, {5, L, 14, 13, true},
                                               {5, R, 14, 14, false}, {5, R, 0, 1, true}})
    cases.push_back(c);
  for (const KeyCase& c : cases) {
    OpenOptions();
    // The presses count from row 0, where a newly opened window starts.
    for (int32_t r = 0; r < c.row; ++r) w.h.Press(clKeyInput::kDown);
    SetValue(c.row, c.before);
    w.h.RunFrames(4);  // the row's switch animation has run up
    cmt::Sounds().clear();
    w.h.Press(c.key);
    EXPECT_EQ(Value(c.row), c.after) << c.row << " " << c.key << " " << c.before;
    EXPECT_EQ(cmt::Sounds(), c.sound ? std::vector<int32_t>{8} : std::vector<int32_t>{})
        << c.row << " " << c.key << " " << c.before;
    // The animation had run up to frame 3, so 0 means the key restarted it and 3 means the key
    // left it alone.
    if (c.row < 4) {
      EXPECT_EQ(gOption.GetSwitchFrame(c.row), c.sound ? 0 : 3) << c.row;
    }
    SetValue(c.row, c.row == clOption::kSpeed ? 3 : c.row == clOption::kTrail ? 5 : 1);
  }
}

TEST_F(Option, RowsWrapAndThreeKeysAndARightClickClose) {
  OpenOptions();
  w.h.Press(clKeyInput::kUp);
  EXPECT_EQ(gOption.GetRow(), 5);
  w.h.Press(clKeyInput::kDown);
  EXPECT_EQ(gOption.GetRow(), 0);
  EXPECT_EQ(cmt::Sounds(), (std::vector<int32_t>{12, 13}));
  // 0 is no key here: it selects the right click.
  for (const int32_t how : {13, 27, 32, 0}) {
    OpenOptions();
    if (how != 0) {
      w.h.Press(how);
    } else {
      w.h.RClick(600, 20);
    }
    EXPECT_FALSE(gOption.IsOpen()) << how;
    EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{10}) << how;
    // The window counts as closed at once, but the system menu becomes current only after the
    // closing frames.
    EXPECT_EQ(w.h.RunUntil([] { return Current() == &gSystemMenu; }, 10), 4) << how;
  }
}

struct MouseCase {
  int32_t x, y, row;  // from row 2
};

// Rows react for x 200 to 430 and y 90 to 390, both ends included. The bands differ in height: y
// 119 is still row 0 and 120 is row 1, while row 4 spans 230 to 319. A point outside leaves row 2
// selected.
TEST_F(Option, MouseRows) {
  for (const MouseCase& c : {MouseCase{200, 90, 0}, MouseCase{430, 119, 0}, MouseCase{300, 120, 1},
                             MouseCase{300, 159, 1}, MouseCase{300, 160, 2}, MouseCase{300, 195, 3},
                             MouseCase{300, 229, 3}, MouseCase{300, 230, 4}, MouseCase{300, 319, 4},
                             MouseCase{300, 320, 5}, MouseCase{300, 390, 5}, MouseCase{199, 100, 2},
                             MouseCase{431, 100, 2}, MouseCase{300, 89, 2}, MouseCase{300, 391, 2}}) {
    OpenOptions();
    w.h.Press(clKeyInput::kDown);
    w.h.Press(clKeyInput::kDown);
    w.h.MouseMove(c.x, c.y);
    EXPECT_EQ(gOption.GetRow(), c.row) << c.x << "," << c.y;
  }
}

struct ClickCase {
  int32_t x, y, row, before, after;
  bool sound;
};

// A click moves the row under it first, then acts on that row's buttons.
TEST_F(Option, ButtonsSetEvenAnEqualState) {
  for (const ClickCase& c :
       {ClickCase{336, 91, 0, 1, 1, true}, ClickCase{364, 119, 0, 0, 1, true}, ClickCase{376, 91, 0, 0, 0, true},
        ClickCase{424, 119, 0, 1, 0, true}, ClickCase{365, 100, 0, 1, 1, false}, ClickCase{335, 100, 0, 0, 0, false},
        ClickCase{350, 126, 1, 0, 1, true}, ClickCase{400, 154, 1, 1, 0, true}, ClickCase{350, 166, 2, 0, 1, true},
        ClickCase{400, 194, 2, 1, 0, true}, ClickCase{350, 201, 3, 0, 1, true}, ClickCase{400, 229, 3, 1, 0, true},
        ClickCase{350, 120, 1, 0, 0, false}, ClickCase{221, 271, 4, 2, 1, true}, ClickCase{264, 319, 4, 2, 1, true},
        ClickCase{221, 271, 4, 0, 0, false}, ClickCase{376, 271, 4, 2, 3, true}, ClickCase{424, 319, 4, 4, 4, false},
        ClickCase{300, 300, 4, 2, 2, false}, ClickCase{221, 270, 4, 2, 2, false}, ClickCase{221, 351, 5, 5, 4, true},
        ClickCase{264, 379, 5, 0, 0, false}, ClickCase{376, 351, 5, 13, 14, true}, ClickCase{424, 379, 5, 14, 14, false},
        ClickCase{376, 380, 5, 5, 5, false}}) {
    OpenOptions();
    SetValue(c.row, c.before);
    w.h.Click(c.x, c.y);
    EXPECT_EQ(gOption.GetRow(), c.row) << c.x << "," << c.y;
    EXPECT_EQ(Value(c.row), c.after) << c.x << "," << c.y;
    // A row change by the pointer is itself silent: (350, 120) selects row 1 but lies above its
    // buttons, so the list stays empty.
    EXPECT_EQ(cmt::Sounds(), c.sound ? std::vector<int32_t>{8} : std::vector<int32_t>{}) << c.x << "," << c.y;
    SetValue(c.row, c.row == clOption::kSpeed ? 3 : c.row == clOption::kTrail ? 5 : 1);
  }
}

// Window 160 + opening frame, the highlight of the row, each switch in its
// state, the speed picture and the trail picture.
TEST_F(Option, DrawsTheSettings) {
  gMusicOn = 1;
  gSoundOn = 0;
  gCursorSpeed = 2;
  gCursorTrail = 0;
  OpenOptions();
  w.h.RunFrames(1);
  // The added 1 reads a pixel just inside the drawn square instead of on its corner.
  EXPECT_EQ(bwt::WindowAt(216 + 1, 139 + 1), 260 + 3);  // row 0's highlight
  EXPECT_EQ(bwt::WindowAt(334 + 1, 140 + 1), 168 + 3);  // music on
  EXPECT_EQ(bwt::WindowAt(390 + 1, 174 + 1), 164 + 3);  // sound off
  EXPECT_EQ(bwt::WindowAt(48 + 1, 48 + 1), 241 + 2);    // speed 2, no trail over it
  gCursorTrail = 14;
  w.h.Press(clKeyInput::kUp);
  w.h.RunFrames(1);
  // Both pictures share one place, and the trail covers the speed. Speeds 0 to 4 take 241 to 245,
  // so trail 14 is 245 + 14 = 259; trail 0 draws nothing and lets the speed show.
  EXPECT_EQ(bwt::WindowAt(48 + 1, 48 + 1), 245 + 14);
  EXPECT_EQ(bwt::WindowAt(216 + 1, 374 + 1), 260 + 20);
}

// Switching off leaves track -1. Switching on again picks the track from the map number, so the
// map is set beforehand.
TEST_F(Option, MusicFollowsTheSwitch) {
  ASSERT_TRUE(IsMusicStarted());
  gScene.SetMapNumber(1);
  gMusicOn = 1;
  OpenOptions();
  w.h.Press(clKeyInput::kRight);
  EXPECT_EQ(gMusicOn, 0);
  EXPECT_EQ(GetMusicTrack(), -1);
  w.h.Press(clKeyInput::kLeft);
  EXPECT_EQ(gMusicOn, 1);
  EXPECT_EQ(GetMusicTrack(), gMusicData.GetMusic(1));
}

// The fog flag keeps its value over a map load (its keep bit).
TEST_F(Option, FogFlagAndFrameSkipping) {
  gFlagMap.SetFlag("雲霧", true);
  OpenOptions();
  w.h.Press(clKeyInput::kDown);
  w.h.Press(clKeyInput::kDown);
  w.h.Press(clKeyInput::kRight);
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  // Stands in for the map load; the flag was loaded with its keep value at 1.
  gFlagMap.Reset(false);
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  w.h.Press(clKeyInput::kDown);
  w.h.Press(clKeyInput::kLeft);
  EXPECT_EQ(std::atomic_ref<uint8_t>(gFrameSkip).load(), 1);
}

// Speed 0 moves the cursor 8 pixels a frame; the key-direction delay stays.
TEST_F(Option, SpeedAndTrail) {
  gCursorSpeed = 3;
  const int32_t delay = gKeyInput.GetDirectionDelay();
  OpenOptions();
  for (int32_t i = 0; i < 4; ++i) w.h.Press(clKeyInput::kDown);
  // Three presses take speed 3 to 0, and the five further down take the start-up trail of 5 to 0.
  for (int32_t i = 0; i < 3; ++i) w.h.Press(clKeyInput::kLeft);
  EXPECT_EQ(gCursorSpeed, 0);
  EXPECT_EQ(clScene::CursorSpeed(), 8);
  EXPECT_EQ(gKeyInput.GetDirectionDelay(), delay);
  w.h.Press(clKeyInput::kDown);
  for (int32_t i = 0; i < 5; ++i) w.h.Press(clKeyInput::kLeft);
  EXPECT_EQ(gCursorTrail, 0);
  // Without a trail the cursor leaves no fading copies behind.
  w.h.Press(27);
  w.h.RunUntil([] { return Current() == &gSystemMenu; }, 10);
  gEngine.SetProcess(&gScene);
  gCursor.Show(1);
  // Counted just before the move, so copies already in the pool do not matter.
  const int32_t before = gEffectPool.GetUsedCount();
  CursorTo(2, 0);
  EXPECT_EQ(gEffectPool.GetUsedCount(), before);
}

}  // namespace
