// The battle system menu on the sample game, by keys and mouse: the menu on
// an empty tile with its panel, the goal window with map 1's texts, every
// option changed and its effect seen, a unit's status pages, the end of the
// turn with both phase banners, a group move ending turn 2, and quitting.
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
#include "town/city.h"

namespace {

clProcess* Current() { return gEngine.GetProcess(); }

class SystemMenuPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h->Start());
    h->MouseMove(320, 240);
    gCity.JoinIcon(fx::kCastRyan, 1, {0, 5, -1});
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
