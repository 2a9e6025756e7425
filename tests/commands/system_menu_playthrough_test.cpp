// The battle system menu on the sample game, by keys and mouse: the menu on
// an empty tile with its panel's figures read from the presented picture,
// the goal window with map 1's texts, every option changed and its effect
// seen, a unit's status pages, a wait on a chest and its popup (the money in
// the panel), the end of the turn with both phase banners, a group move
// ending turn 2, and quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "battle/cursor.h"
#include "battle/entry_points.h"
#include "battle/scene.h"
#include "commands/computer_turn.h"
#include "commands/goalview.h"
#include "commands/group_move.h"
#include "commands/option.h"
#include "commands/popmsg.h"
#include "commands/status.h"
#include "commands/system_menu.h"
#include "data/flagmap.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/music.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/sample_map.h"
#include "harness.h"
#include "commands/command_menu.h"
#include "commands/move_select.h"
#include "engine/image.h"
#include "town/city.h"

namespace {

clProcess* Current() { return gEngine.GetProcess(); }

// The digit drawn at screen place (x, y) with frames 76-85 of the first
// battle interface bank, read from the presented picture (the view shows
// the screen from one tile in): the digit whose drawn pixels all lie there,
// the one with the most pixels among several; '?' for none.
char PresentedDigit(const plat::MemoryDisplay::Picture& shown, int32_t x, int32_t y) {
  constexpr int32_t kSide = 96, kAt = 32;
  char found = '?';
  int32_t most = 0;
  for (int32_t d = 0; d <= 9; ++d) {
    // Drawn over two grounds: where both agree the digit set the pixel.
    clImage a, b;
    a.Create(kSide, kSide, 2);
    b.Create(kSide, kSide, 2);
    a.Clear(0x0001);
    b.Clear(0x7FFE);
    gWbar[0].DrawFrame(&a, kAt, kAt, 76 + d, EffectParams{}, 0, false);
    gWbar[0].DrawFrame(&b, kAt, kAt, 76 + d, EffectParams{}, 0, false);
    int32_t drawn = 0;
    bool all = true;
    for (int32_t v = 0; v < kSide && all; ++v)
      for (int32_t u = 0; u < kSide && all; ++u) {
        if (a.GetPixel(u, v) != b.GetPixel(u, v)) continue;
        const int32_t px = x - 48 + u - kAt, py = y - 48 + v - kAt;
        all = px >= 0 && py >= 0 && px < shown.width && py < shown.height && shown.At(px, py) == a.GetPixel(u, v);
        ++drawn;
      }
    if (all && drawn > most) {
      most = drawn;
      found = static_cast<char>('0' + d);
    }
  }
  return found;
}

// The menu panel as shown: the turn, the counts of camps 2, 3 and 1, the money.
std::vector<std::string> PresentedPanel(const qt::Harness& h) {
  const plat::MemoryDisplay::Picture* shown = h.LastPresented();
  if (shown == nullptr) return {};
  struct Field {
    int32_t x, y, chars;
  };
  std::vector<std::string> panel;
  for (const Field& f : {Field{595, 380, 3}, Field{595, 404, 3}, Field{595, 428, 3}, Field{595, 450, 3},
                         Field{562, 483, 8}}) {
    std::string s;
    for (int32_t i = 0; i < f.chars; ++i) s.push_back(PresentedDigit(*shown, f.x + 9 * i, f.y));
    panel.push_back(s);
  }
  return panel;
}

class SystemMenuPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h->Start());
    h->MouseMove(320, 240);
    // Both protagonists: the first can end his action on a chest while the
    // second keeps the turn open for the menu.
    gCity.JoinIcon(fx::kCastKarl, 1, {0, 5, -1});
    gCity.JoinIcon(fx::kCastAshley, 1, {-1, -1, -1});
    ASSERT_TRUE(gScene.LoadMap(1, gCity)) << h->Log()[0];
    ScriptRandom(std::vector<int32_t>(20000, 0));
    // Map 1's opening event (its dialogue) plays first.
    Settle(3000);
    ClearLog();
  }
  void TearDown() override { h.reset(); }

  // Frames until the scene is current and idle, passing every message,
  // popup and goal window with Enter.
  void Settle(int cap) {
    h->RunFrames(3);
    const int frames = h->RunUntil(
        [&] {
          if (Current() == &gMessage || Current() == &gPopMsg || Current() == &gGoalView) h->Press(13);
          return Current() == &gScene && gScene.GetSettleCount() >= 2 && !gScene.IsGliding();
        },
        cap);
    ASSERT_LT(frames, cap);
  }
  // An empty tile near the first unit; the cursor put on it.
  void CursorOnEmptyTile() {
    const clIcon* hero = gScene.GetIcon(0);
    const int32_t hx = hero->GetX() / 48, hy = hero->GetY() / 48;
    for (int32_t d = 1; d < 6; ++d)
      for (const auto& [dx, dy] : {std::pair{0, -d}, std::pair{d, 0}, std::pair{0, d}, std::pair{-d, 0}}) {
        const int32_t tx = hx + dx, ty = hy + dy;
        if (tx < 0 || ty < 0 || tx >= gScene.GetMapColumns() || ty >= gScene.GetMapRows()) continue;
        if (gScene.GetIconAt(tx * 48, ty * 48) >= 0) continue;
        gCursor.MoveTo(tx * 48, ty * 48);
        h->RunFrames(1);
        return;
      }
    FAIL() << "no empty tile near the first unit";
  }
  void OpenMenu() {
    CursorOnEmptyTile();
    h->Press(13);
    ASSERT_EQ(Current(), &gSystemMenu);
    h->RunFrames(4);
  }
  // The menu's row r (keys from row 0), then Enter.
  void Row(int32_t r) {
    for (int32_t i = 0; i < r; ++i) h->Press(clKeyInput::kDown);
    ASSERT_EQ(gSystemMenu.GetRow(), r);
    h->Press(13);
  }

  static int32_t ViewX(int32_t tx) { return tx * 48 + 24 - gScene.GetViewX(); }
  static int32_t ViewY(int32_t ty) { return ty * 48 + 24 - gScene.GetViewY(); }

  std::unique_ptr<qt::Harness> h;
};

TEST_F(SystemMenuPlaythrough, SampleGame) {
  ASSERT_FALSE(HasFatalFailure());
  // The menu with its panel over the map.
  OpenMenu();
  bool entered = false;
  for (const auto& e : h->DrawList()) entered = entered || (e.object == &gSystemMenu && e.depth == 10000000);
  EXPECT_TRUE(entered);
  EXPECT_EQ(gScene.GetPhase(), 0);
  // Turn 1; camp 2 is Mia; camp 3 the ten enemies the map places (the two
  // of reinforcement group 1 come later); camp 1 the two protagonists; the
  // money of a new program.
  h->RunFrames(1);
  EXPECT_EQ(PresentedPanel(*h), (std::vector<std::string>{"001", "001", "010", "002", "00000000"}));

  // The goal window with map 1's texts, back to the menu.
  Row(5);
  ASSERT_LT(h->RunUntil([] { return Current() == &gGoalView; }, 20), 20);
  EXPECT_STRNE(gScene.GetWinText(), "");
  h->RunFrames(4);
  h->Press(13);
  ASSERT_LT(h->RunUntil([] { return Current() == &gSystemMenu; }, 20), 20);

  // Every option changed by keys and by the mouse.
  h->Press(clKeyInput::kUp);
  ASSERT_EQ(gSystemMenu.GetRow(), 4);
  h->Press(13);
  ASSERT_LT(h->RunUntil([] { return Current() == &gOption && gOption.GetOpeningFrame() == 3; }, 20), 20);
  const bool musicStarted = IsMusicStarted();
  h->Press(clKeyInput::kRight);  // music off
  EXPECT_EQ(gMusicOn, 0);
  EXPECT_EQ(GetMusicTrack(), -1);
  h->Click(350, 100);  // the "on" button of row 0
  EXPECT_EQ(gMusicOn, 1);
  if (musicStarted) {
    EXPECT_NE(GetMusicTrack(), -1);
  }
  h->Click(400, 140);  // sound off
  EXPECT_EQ(gSoundOn, 0);
  h->Press(clKeyInput::kLeft);  // and on again
  EXPECT_EQ(gSoundOn, 1);
  h->Click(400, 180);  // the fog off
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  h->Click(350, 210);  // frame skipping on
  EXPECT_EQ(std::atomic_ref<uint8_t>(gFrameSkip).load(), 1);
  h->Click(240, 290);  // the speed one lower
  EXPECT_EQ(gCursorSpeed, 2);
  for (int32_t i = 0; i < 14; ++i) h->Click(400, 360);  // the longest trail
  EXPECT_EQ(gCursorTrail, 14);
  h->Press(27);
  ASSERT_LT(h->RunUntil([] { return Current() == &gSystemMenu; }, 20), 20);
  h->Press(27);
  ASSERT_LT(h->RunUntil([] { return Current() == &gScene; }, 20), 20);

  // A right click on the first unit: its status, four pages round.
  gCursor.MoveTo(gScene.GetIcon(0)->GetX(), gScene.GetIcon(0)->GetY());
  h->RunFrames(1);
  h->RClick(gScene.GetIcon(0)->GetX() + 24 - gScene.GetViewX(), gScene.GetIcon(0)->GetY() + 24 - gScene.GetViewY());
  ASSERT_EQ(Current(), &gStatus);
  for (const int32_t page : {1, 2, 3, 0}) {
    h->RunFrames(4);
    h->Press(clKeyInput::kDown);
    EXPECT_EQ(gStatus.GetPage(), page);
  }
  h->Click(520, 420);  // the tab of page 2
  EXPECT_EQ(gStatus.GetPage(), 2);
  h->Press(27);
  Settle(20);

  // The first protagonist walks onto the money chest at (5, 7) and waits
  // there: "得到:200G" pops up and the panel shows the money.
  ASSERT_EQ(gScene.GetIcon(0)->GetX(), 3 * 48);
  ASSERT_EQ(gScene.GetIcon(0)->GetY(), 9 * 48);
  h->Click(ViewX(3), ViewY(9));
  ASSERT_LT(h->RunUntil(
                [&] {
                  if (Current() == &gMessage) h->Press(13);
                  return Current() == &gMoveSelect && gMoveSelect.GetState() == 0;
                },
                300),
            300);
  h->MouseMove(ViewX(5), ViewY(7));
  h->RunUntil([] { return !gScene.IsGliding(); }, 100);
  h->Click(ViewX(5), ViewY(7));
  ASSERT_LT(h->RunUntil([] { return Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3; }, 300), 300);
  EXPECT_EQ(gScene.GetIcon(0)->GetX(), 5 * 48);
  EXPECT_EQ(gScene.GetIcon(0)->GetY(), 7 * 48);
  h->Press(clKeyInput::kUp);  // the last row: wait
  h->Press(13);
  ASSERT_LT(h->RunUntil(
                [&] {
                  if (Current() == &gMessage) h->Press(13);
                  return Current() == &gPopMsg;
                },
                300),
            300);
  EXPECT_STREQ(gPopMsg.GetFirst(), "得到:200G");
  EXPECT_EQ(gScene.GetMoney(), 200);
  h->RunUntil([] { return gPopMsg.GetOpeningFrame() == 3; }, 20);
  h->Press(13);
  Settle(300);
  EXPECT_EQ(gScene.GetIcon(0)->IsEnd(), 1);
  EXPECT_EQ(gScene.GetPhase(), 0);  // the second protagonist has yet to act
  OpenMenu();
  h->RunFrames(1);
  EXPECT_EQ(PresentedPanel(*h), (std::vector<std::string>{"001", "001", "010", "002", "00000200"}));
  h->Press(27);
  Settle(20);

  // The end of the turn: the enemies' banner, the enemies, the own banner.
  OpenMenu();
  Row(0);
  h->Press(13);
  EXPECT_EQ(Current(), &gComputerTurn);
  bool enemyBanner = false, ownBanner = false;
  const int frames = h->RunUntil(
      [&] {
        if (Current() == &gPhaseBanner) {
          (gScene.GetPhase() % 3 == 2 ? enemyBanner : ownBanner) = true;
        }
        if (Current() == &gMessage || Current() == &gPopMsg) h->Press(13);
        return Current() == &gScene && gScene.GetPhase() == 3;
      },
      6000);
  ASSERT_LT(frames, 6000);
  EXPECT_TRUE(enemyBanner);
  EXPECT_TRUE(ownBanner);
  EXPECT_EQ(gCursorTrail, 14);  // the options stay in force
  EXPECT_EQ(gCursorSpeed, 2);
  Settle(3000);

  // A group move ends turn 2.
  OpenMenu();
  Row(1);
  h->Press(13);
  EXPECT_EQ(Current(), &gComCmd);
  const int moveFrames = h->RunUntil(
      [&] {
        if (Current() == &gMessage || Current() == &gPopMsg) h->Press(13);
        return Current() == &gScene && gScene.GetPhase() == 6;
      },
      8000);
  ASSERT_LT(moveFrames, 8000);
  Settle(3000);

  // Quitting: no preselected; Up and Enter; the window goes the next frame.
  OpenMenu();
  h->Press(clKeyInput::kUp);
  h->Press(13);
  EXPECT_EQ(gSystemMenu.GetChoice(), 1);
  h->Press(clKeyInput::kUp);
  h->Press(13);
  EXPECT_EQ(gEngine.GetQuitRequest(), 1);
  h->RunFrames(1);
  EXPECT_EQ(h->Window().destroyCount, 1);
  for (const std::string& line : h->Log()) EXPECT_EQ(line, "");
}

}  // namespace
