// Play-through on the sample game's map 1 (the data set the game carries):
// the engine started headless, the map loaded with a party of the two
// protagonists, frames run with keys and the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/entry_points.h"
#include "battle/range.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/layer.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/sample_map.h"
#include "harness.h"
#include "sample_party.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using Protagonists = qt::SampleProtagonists;

bool InList(const qt::Harness& h, const void* object) {
  for (const auto& e : h.DrawList())
    if (e.object == object) return true;
  return false;
}

// Share of the pixels of rows y0 .. y0 + rows - 1, columns 100 .. 500, at
// which the current screen equals the earlier picture shifted left by dx.
double ShiftMatch(const std::vector<uint16_t>& before, int32_t dx, int32_t y0, int32_t rows) {
  int32_t same = 0, all = 0;
  for (int32_t y = y0; y < y0 + rows; ++y)
    for (int32_t x = 100; x < 500; ++x, ++all)
      same += gScreen.GetPixel(x, y) == before[static_cast<size_t>(y) * gScreen.GetWidth() + x + dx];
  return static_cast<double>(same) / all;
}

std::vector<uint16_t> Picture() {
  return std::vector<uint16_t>(gScreen.GetPixels(), gScreen.GetPixels() + gScreen.GetWidth() * gScreen.GetHeight());
}

TEST(MapPlaythrough, SampleMapOneScrollsUnderTheCursor) {
  const std::string game = QIR_GAME_DIR;
  ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
  qt::Harness h({.writeData = false}, game);
  ASSERT_TRUE(h.Start());
  h.MouseMove(320, 240);  // the pointer away from the edges
  // The map's opening event (turn 1) has a play-through of its own.
  gBattleEntries.checkTurnEvent = nullptr;
  Protagonists party;
  ASSERT_TRUE(gScene.LoadMap(1, party)) << h.Log()[0];
  EXPECT_EQ(gScene.GetLayerCount(), 5);
  EXPECT_EQ(gScene.GetChestCount(), 3);
  ASSERT_EQ(gScene.GetIconCount(), static_cast<int32_t>(fx::SampleMap01Positions().size()));
  ASSERT_EQ(gScene.GetIconCount(), 17);
  EXPECT_EQ(std::string(gScene.GetWinText()).empty(), false);

  // Two settle frames draw no map.
  h.RunFrames(2);
  EXPECT_TRUE(h.DrawList().empty());
  h.RunFrames(1);
  // Then the pages (the banner waits for its flag), the chests, the present units and the cursor.
  const auto positions = fx::SampleMap01Positions();
  EXPECT_TRUE(InList(h, &gCursor.GetSprite()));
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    clIcon* unit = gScene.GetIcon(i);
    const bool present = unit->GetCharData()->GetData(attr::kPresent) != 0;
    EXPECT_EQ(present, i < 2 || (i >= 4 && i < 11) || i >= 13) << i;  // the free slots and the reinforcements wait
    EXPECT_EQ(unit->GetX(), positions[static_cast<size_t>(i)].first * 48) << i;
    EXPECT_EQ(unit->GetY(), positions[static_cast<size_t>(i)].second * 48) << i;
    EXPECT_EQ(InList(h, unit), present) << i;
  }
  EXPECT_EQ(gCursor.GetX(), 3 * 48);  // on the first protagonist
  EXPECT_EQ(gCursor.GetY(), 9 * 48);
  int32_t pages = 0;
  for (const auto& e : h.DrawList()) pages += e.depth == -2000000 || e.depth == -1900000 || e.depth == 90000;
  EXPECT_EQ(pages, 3);

  // Clearing the fog's flag hides it from the next frame on.
  gFlagMap.SetFlag("雲霧", false);
  h.RunFrames(1);
  for (const auto& e : h.DrawList()) EXPECT_NE(e.depth, 90000);

  // Holding Right: the cursor walks right, then the view follows.
  const int32_t startView = gScene.GetViewX();
  h.KeyDown(clKeyInput::kRight);
  int32_t frames = 0;
  while (gScene.GetViewX() == startView && frames < 200) {
    h.RunFrames(1);
    ++frames;
  }
  ASSERT_GT(gScene.GetViewX(), startView);
  EXPECT_GE(gCursor.GetX() - gScene.GetViewX(), 576);
  // One more frame: the ground moves by the view's change, the leaves by half of it.
  const int32_t v0 = gScene.GetViewX();
  const std::vector<uint16_t> before = Picture();
  h.RunFrames(1);
  const int32_t dv = gScene.GetViewX() - v0;
  ASSERT_GT(dv, 0);
  EXPECT_EQ(gScene.GetLayerOffX(0), gScene.GetViewX());
  EXPECT_EQ(gScene.GetLayerOffX(1), gScene.GetViewX() / 2);
  EXPECT_GT(ShiftMatch(before, dv, 60, 300), 0.7);
  EXPECT_LT(ShiftMatch(before, 0, 60, 300), 0.5);
  h.KeyUp(clKeyInput::kRight);
  h.RunFrames(3);
  EXPECT_EQ(gCursor.GetX() % 48, 0);
  EXPECT_EQ(gScene.GetViewX() % 48, 0);

  // A mouse move glides the cursor to the tile under the pointer.
  h.MouseMove(8 + 5 * 48 + 10, 4 * 48 + 20);
  EXPECT_TRUE(gScene.IsGliding());
  for (int i = 0; i < 40 && gScene.IsGliding(); ++i) h.RunFrames(1);
  EXPECT_EQ(gCursor.GetX(), gScene.GetViewX() + 5 * 48);
  EXPECT_EQ(gCursor.GetY(), gScene.GetViewY() + 4 * 48);
}

// The battle scene as a screen on map 1: Shift scrolls, a glide holds the
// input, Enter shows an enemy's reach, the panel follows the cursor, Esc
// hops to the own units, a click on an empty tile opens the system menu and
// a route walks a unit tile by tile.
constexpr int32_t kEnter = 13;
// The first protagonist's body colour in the sample's unit banks (RGB555 4, 8, 26).
constexpr uint16_t kKarlBody = (4 << 10) | (8 << 5) | 26;

class BattleScenePlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game_ + "/Scene.dat")) << "the sample game is built with the tools";
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game_);
    ASSERT_TRUE(h_->Start());
    h_->MouseMove(320, 240);
    // The map's opening event (turn 1) has a play-through of its own.
    gBattleEntries.checkTurnEvent = nullptr;
    calls_.clear();
    gBattleEntries.openSystemMenu = [] { calls_.push_back("menu"); };
    gBattleEntries.startMoveSelect = [](int32_t u) { calls_.push_back("move:" + std::to_string(u)); };
    gBattleEntries.openStatus = [](int32_t u) { calls_.push_back("status:" + std::to_string(u)); };
  }
  void TearDown() override { h_.reset(); }

  // Screen position (work image) of a map pixel under the current view.
  static int32_t ScreenX(int32_t mapX) { return mapX + 48 - gScene.GetViewX(); }
  static int32_t ScreenY(int32_t mapY) { return mapY + 48 - gScene.GetViewY(); }
  static uint16_t TileCentre(int32_t tx, int32_t ty) { return gScreen.GetPixel(ScreenX(tx * 48 + 24), ScreenY(ty * 48 + 24)); }
  // Pixels of one colour inside a tile's square on the screen.
  static int32_t CountInTile(int32_t tx, int32_t ty, uint16_t colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 48; ++x) n += gScreen.GetPixel(ScreenX(tx * 48 + x), ScreenY(ty * 48 + y)) == colour;
    return n;
  }
  // The 32 x 32 portrait box of the unit panel.
  static std::vector<uint16_t> Portrait() {
    std::vector<uint16_t> px;
    const int32_t y0 = gScene.GetPanelY() + 25;
    for (int32_t y = y0; y < y0 + 32; ++y)
      for (int32_t x = 83; x < 83 + 32; ++x) px.push_back(gScreen.GetPixel(x, y));
    return px;
  }
  // Runs frames until the scene event in the slot has ended (capped).
  void RunUntilEnded(int32_t slot) {
    for (int i = 0; i < 400 && gScene.IsSceneEventActive(slot); ++i) h_->RunFrames(1);
    ASSERT_FALSE(gScene.IsSceneEventActive(slot));
  }
  void Press(int32_t vk) {
    h_->KeyDown(vk);
    h_->KeyUp(vk);
  }

  std::string game_;
  std::unique_ptr<qt::Harness> h_;
  static std::vector<std::string> calls_;
};
std::vector<std::string> BattleScenePlaythrough::calls_;

TEST_F(BattleScenePlaythrough, SampleMapOneAsAScreen) {
  const std::vector<std::string> startLog = h_->Log();
  Protagonists party;
  ASSERT_TRUE(gScene.LoadMap(1, party)) << h_->Log()[0];
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  gFlagMap.SetFlag("雲霧", false);
  h_->RunFrames(3);
  ASSERT_EQ(gCursor.GetX(), 3 * 48);
  ASSERT_EQ(gCursor.GetY(), 9 * 48);

  // Shift with an arrow moves the view and the cursor together, a tile at a time.
  {
    const int32_t view0 = gScene.GetViewY(), cursor0 = gCursor.GetY();
    h_->KeyDown(clKeyInput::kShift);
    h_->KeyDown(clKeyInput::kDown);
    for (int i = 0; i < 200 && gScene.GetViewY() == view0; ++i) h_->RunFrames(1);
    h_->KeyUp(clKeyInput::kDown);
    h_->KeyUp(clKeyInput::kShift);
    h_->RunFrames(6);
    const int32_t moved = gScene.GetViewY() - view0;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(moved % 48, 0);
    EXPECT_EQ(gCursor.GetY() - cursor0, moved);
  }

  // A glide to the first skeleton, posted as the event scripts post it: the
  // held arrow key moves nothing while it runs, every frame is on the line.
  {
    const int32_t sx = gCursor.GetX(), sy = gCursor.GetY(), tx = 26 * 48, ty = 13 * 48;
    const int32_t slot = gScene.MoveCursorTo(tx, ty, 1);
    ASSERT_GE(slot, 0);
    const double dx = sx - tx, dy = sy - ty;
    const int64_t per = 2 * clScene::CursorSpeed();
    const int64_t n = (static_cast<int64_t>(std::sqrt(dx * dx + dy * dy)) + per - 1) / per;
    h_->KeyDown(clKeyInput::kUp);
    for (int64_t k = 1; k <= n; ++k) {
      h_->RunFrames(1);
      ASSERT_EQ(gCursor.GetX(), sx - (sx - tx) * k / n) << k;
      ASSERT_EQ(gCursor.GetY(), sy - (sy - ty) * k / n) << k;
    }
    h_->KeyUp(clKeyInput::kUp);
    RunUntilEnded(slot);
    h_->RunFrames(8);
    ASSERT_EQ(gCursor.GetX(), tx);
    ASSERT_EQ(gCursor.GetY(), ty);
  }

  // The panel shows the unit under the cursor: both skeletons share a portrait.
  h_->RunFrames(1);
  const std::vector<uint16_t> skeletonFace = Portrait();

  // Enter on the skeleton (camp 3, move 4, heavy: grass 1, forest 3): its
  // reach in red. The other skeleton's tile is crossed but not listed; the
  // forest at the edge costs 3 and ends the reach one tile before it.
  const std::vector<uint16_t> before = Picture();
  Press(kEnter);
  // The bank turns to the red group at the end of the first frame.
  h_->RunFrames(2);
  EXPECT_EQ(gCursor.GetRangeMode(), 2);
  const RangeData& shown = gCursor.GetRange();
  auto listed = [&](int32_t x, int32_t y) {
    for (int32_t i = 0; i < shown.count; ++i)
      if (shown.resultX[static_cast<size_t>(i)] == x && shown.resultY[static_cast<size_t>(i)] == y) return true;
    return false;
  };
  struct Cell {
    int32_t x, y;
    bool red;
  };
  const Cell cells[] = {{26, 9, true},  {22, 13, true},  {26, 17, true},  {28, 13, true}, {24, 15, true},
                        {26, 13, true}, {25, 15, false}, {29, 13, false}, {21, 13, false}, {26, 8, false},
                        {29, 12, false}, {23, 15, false}};
  for (const Cell& c : cells) {
    EXPECT_EQ(listed(c.x, c.y), c.red) << c.x << "," << c.y;
  }
  // Red drawn half through over the ground: the red channel rises on a listed
  // tile and nothing changes on a tile out of reach.
  auto red = [](uint16_t c) { return (c >> 10) & 31; };
  const size_t w = static_cast<size_t>(gScreen.GetWidth());
  auto old = [&](int32_t tx, int32_t ty) {
    return before[static_cast<size_t>(ScreenY(ty * 48 + 24)) * w + static_cast<size_t>(ScreenX(tx * 48 + 24))];
  };
  EXPECT_GT(red(TileCentre(22, 13)), red(old(22, 13)));
  EXPECT_GT(red(TileCentre(26, 9)), red(old(26, 9)));
  EXPECT_EQ(TileCentre(21, 13), old(21, 13));
  EXPECT_TRUE(calls_.empty());

  // The other skeleton shows the same portrait; the first protagonist another.
  {
    const int32_t slot = gScene.MoveCursorTo(25 * 48, 15 * 48, 1);
    RunUntilEnded(slot);
    h_->RunFrames(1);
    EXPECT_EQ(Portrait(), skeletonFace);
  }

  // Esc glides to the first own unit able to act; the input is locked while
  // it glides, so a held arrow does not move the cursor off the line.
  {
    const int32_t sx = gCursor.GetX(), sy = gCursor.GetY(), tx = 3 * 48, ty = 9 * 48;
    Press(clKeyInput::kEscape);
    h_->KeyDown(clKeyInput::kDown);
    const double dx = sx - tx, dy = sy - ty;
    const int64_t per = 2 * clScene::CursorSpeed();
    const int64_t n = (static_cast<int64_t>(std::sqrt(dx * dx + dy * dy)) + per - 1) / per;
    for (int64_t k = 1; k <= n; ++k) {
      h_->RunFrames(1);
      ASSERT_EQ(gCursor.GetY(), sy - (sy - ty) * k / n) << k;
    }
    h_->KeyUp(clKeyInput::kDown);
    EXPECT_EQ(gCursor.GetX(), tx);
    EXPECT_EQ(gCursor.GetY(), ty);
    h_->RunFrames(10);
    // Back onto the line by a held Up when the cursor left it (a press
    // released before a frame would still step once).
    if (gCursor.GetY() != ty) {
      h_->KeyDown(clKeyInput::kUp);
      for (int i = 0; i < 100 && gCursor.GetY() != ty; ++i) h_->RunFrames(1);
      h_->KeyUp(clKeyInput::kUp);
    }
    h_->RunFrames(10);
    ASSERT_EQ(gCursor.GetY(), ty);
    EXPECT_NE(Portrait(), skeletonFace);
    // Enter on an own unit able to act asks for the move selection.
    Press(kEnter);
    EXPECT_EQ(calls_, std::vector<std::string>{"move:0"});
    calls_.clear();
  }

  // A click acts on the cursor's tile: an empty tile opens the system menu.
  {
    h_->MouseMove(8 + 6 * 48 + 10, 3 * 48 + 20);
    for (int i = 0; i < 60 && gScene.IsGliding(); ++i) h_->RunFrames(1);
    h_->RunFrames(1);
    ASSERT_LT(gScene.GetIconAt(gCursor.GetX(), gCursor.GetY()), 0);
    h_->LButtonDown(8 + 6 * 48 + 10, 3 * 48 + 20);
    h_->LButtonUp(8 + 6 * 48 + 10, 3 * 48 + 20);
    EXPECT_EQ(calls_, std::vector<std::string>{"menu"});
  }

  // A route from the range search walks the first protagonist three tiles
  // right: 16 pixels a frame (speed 4), the cursor on him, a wait every frame.
  {
    clIcon* karl = gScene.GetIcon(0);
    RangeData range;
    karl->GetMoveRange(range);
    ASSERT_GT(FindRange(range), 0);
    range.targetX = 6;
    range.targetY = 9;
    ASSERT_EQ(FindPath(range), 3);
    EXPECT_EQ(range.path[0], kDirRight);
    EXPECT_EQ(range.path[1], kDirRight);
    EXPECT_EQ(range.path[2], kDirRight);
    ASSERT_EQ(CountInTile(6, 9, kKarlBody), 0);
    ASSERT_GT(CountInTile(3, 9, kKarlBody), 280);
    const int32_t slot = gScene.MoveIconAlongRoute(0, range);
    ASSERT_GE(slot, 0);
    for (int32_t k = 1; k <= 9; ++k) {
      gSceEve.ClearWait();
      h_->RunFrames(1);
      EXPECT_TRUE(gSceEve.IsWaiting()) << k;
      EXPECT_EQ(karl->GetX(), 3 * 48 + 16 * k) << k;
      EXPECT_EQ(karl->GetY(), 9 * 48) << k;
      EXPECT_EQ(gCursor.GetX(), karl->GetX()) << k;
    }
    EXPECT_FALSE(gScene.IsSceneEventActive(slot));
    gSceEve.ClearWait();
    h_->RunFrames(1);
    EXPECT_EQ(karl->GetX(), 6 * 48);
    // The body is 20 x 16 pixels, a few of them covered by marks and the glow.
    EXPECT_GT(CountInTile(6, 9, kKarlBody), 280);
    EXPECT_EQ(CountInTile(3, 9, kKarlBody), 0);
  }
  // Nothing was written to the log on the map.
  EXPECT_EQ(h_->Log(), startLog);
}

}  // namespace
