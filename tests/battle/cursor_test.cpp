// The map cursor: loading, the fading trail, one-frame hiding and forms, the
// glow over the unit under it, its depths and the range display.
#include "battle/cursor_test_support.h"

#include <utility>

namespace {

using bt::CursorFixture;

class CursorTest : public CursorFixture {};

TEST_F(CursorTest, MissingBanksAreLoggedAndLeaveTheCursorUnloaded) {
  qt::RemoveTree(dir_ + "/Data");
  EXPECT_FALSE(gCursor.Load(nullptr, nullptr));
  EXPECT_EQ(GetLogLine(0), "找不到移動範圍顯示動畫: Data\\RangAni.sf2");
  fx::WriteLoose(dir_, {{"Data", "RangAni.sf2", fx::SolidGroupBank(bt::kRangeColours)}});
  EXPECT_FALSE(gCursor.Load(nullptr, nullptr));
  EXPECT_EQ(GetLogLine(0), "找不到游標檔: Data\\cusor.sf2");
  EXPECT_FALSE(gCursor.IsLoaded());
  gCursor.MoveTo(96, 48);
  EXPECT_EQ(gCursor.GetX(), 0);
  gCursor.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
}

TEST_F(CursorTest, MovingLeavesAFadingCopyAtTheOldPosition) {
  LoadCursor();
  EXPECT_EQ(gCursor.GetForm(), 0);
  EXPECT_EQ(gCursor.IsVisible(), 1);
  gCursor.MoveTo(96, 144);
  ASSERT_EQ(gEffectPool.GetUsedCount(), 1);
  const SpriteRecord* r = gEffectPool.GetRecord(0);
  EXPECT_EQ(r->x, 0 - 274);
  EXPECT_EQ(r->y, 0 - 231);
  EXPECT_EQ(r->depth, 499999);
  EXPECT_EQ(r->lifetime, 5);
  EXPECT_EQ(r->image, gCursor.GetSprite().GetAni().GetImage());  // the bank image is shared
  EXPECT_EQ(r->cameraX, gScene.GetViewXPtr());
  gCursor.MoveTo(96, 144);  // same place: no trail
  EXPECT_EQ(gEffectPool.GetUsedCount(), 1);
  gCursor.MoveTo(144, 144);
  ASSERT_EQ(gEffectPool.GetUsedCount(), 2);
  EXPECT_EQ(gEffectPool.GetRecord(1)->x, 96 - 274);
  EXPECT_EQ(gEffectPool.GetRecord(1)->y, 144 - 231);

  gCursor.Show(0);  // hidden: no trail
  gCursor.MoveTo(192, 144);
  EXPECT_EQ(gEffectPool.GetUsedCount(), 2);
  gCursor.Show(1);
  gCursorTrail = 0;  // no trail length: no trail
  gCursor.MoveTo(240, 144);
  EXPECT_EQ(gEffectPool.GetUsedCount(), 2);
  EXPECT_EQ(gCursor.GetX(), 240);
}

TEST_F(CursorTest, HidingAndFormsLastOneFrame) {
  LoadCursor();
  gCursor.Show(0);
  gCursor.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 0);
  gCursor.SetForm(3);
  gCursor.PostUpdate();
  EXPECT_EQ(gCursor.IsVisible(), 1);
  EXPECT_EQ(gCursor.GetForm(), 1);
  gCursor.SetForm(4);
  gCursor.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawCount(), 2);  // the range display and the cursor
  EXPECT_EQ(gCursor.GetSprite().GetAni().GetFrame(), 8);  // group 4 starts at frame 8
  gCursor.PostUpdate();
  EXPECT_EQ(gCursor.GetForm(), 1);
  gEngine.ClearDraw();
  gCursor.EnterDrawList();
  EXPECT_EQ(gCursor.GetSprite().GetAni().GetFrame(), 2);
  // The picture: the cursor's colour of group 1 on its tile.
  gCursor.MoveTo(96, 48);
  gEngine.ClearDraw();
  gCursor.EnterDrawList();
  gEngine.DrawAll();
  EXPECT_EQ(gScreen.GetPixel(48 + 96, 48 + 48), bt::kCursorColours[1]);
  EXPECT_EQ(gScreen.GetPixel(48 + 95, 48 + 48), bt::kBackground);
}

TEST_F(CursorTest, DepthsOverATileAndOverAUnit) {
  LoadCursor();
  clIcon* unit = AddUnit(3, 96, 144);
  gCursor.MoveTo(96, 48);
  gCursor.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawDepth(DrawIndex(&gCursor)), 10);
  EXPECT_EQ(gEngine.GetDrawDepth(DrawIndex(&gCursor.GetSprite())), 100000);
  EXPECT_EQ(DrawIndex(&gCursor.GetOverlay()), -1);
  gEngine.ClearDraw();
  gCursor.MoveTo(120, 180);  // a pixel inside the unit's tile
  gCursor.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawDepth(DrawIndex(&gCursor.GetSprite())), 144 + 10);
  ASSERT_GE(DrawIndex(&gCursor.GetOverlay()), 0);
  EXPECT_EQ(gEngine.GetDrawDepth(DrawIndex(&gCursor.GetOverlay())), 100000);
  EXPECT_EQ(gCursor.GetOverlay().GetX(), 96 - 274);
  EXPECT_EQ(gCursor.GetOverlay().GetY(), 144 - 230);
  EXPECT_EQ(gCursor.GetOverlay().GetMode(), 16);
  gCursor.PostUpdate();
  EXPECT_EQ(gCursor.GetDepth(), 500000);
  // An absent unit is not under the cursor.
  unit->GetCharData()->SetData(attr::kPresent, 0);
  gEngine.ClearDraw();
  gCursor.EnterDrawList();
  EXPECT_EQ(gEngine.GetDrawDepth(DrawIndex(&gCursor.GetSprite())), 100000);
}

TEST_F(CursorTest, GlowRunsThroughTheCampsRowEverySecondFrame) {
  EXPECT_EQ(clCursor::GlowColour(0, 0), 9598);  // (72/8)*1024 + (88/8)*32 + 240/8
  EXPECT_EQ(clCursor::GlowColour(1, 6), (64 / 8) * 1024);
  EXPECT_EQ(clCursor::GlowColour(2, 11), (184 / 8) * 1024 + (184 / 8) * 32 + 48 / 8);
  LoadCursor();
  const std::vector<std::pair<int32_t, int32_t>> camps = {{1, 0}, {3, 1}, {2, 2}, {0, 2}};
  for (const auto& [camp, row] : camps) {
    SCOPED_TRACE(camp);
    gScene.Release();
    gScene.SetMapForTests(40, 30);
    LoadCursor();
    AddUnit(camp, 48, 48);
    gCursor.MoveTo(48, 48);
    const uint32_t start = gCursor.GetGlowCounter();
    for (int32_t k = 0; k < 24; ++k) {
      gEngine.ClearDraw();
      gCursor.EnterDrawList();
      const int32_t phase = static_cast<int32_t>(((start + k) / 2) % 12);
      ASSERT_EQ(gCursor.GetOverlay().GetParams()[0], clCursor::GlowColour(row, phase)) << "frame " << k;
    }
    EXPECT_EQ(gCursor.GetGlowCounter(), start + 24);
  }
  // A unit without a bank still turns the glow counter but shows no glow.
  gScene.Release();
  gScene.SetMapForTests(40, 30);
  LoadCursor();
  AddUnit(1, 0, 0, false);
  const uint32_t before = gCursor.GetGlowCounter();
  gEngine.ClearDraw();
  gCursor.EnterDrawList();
  EXPECT_EQ(gCursor.GetGlowCounter(), before + 1);
  EXPECT_EQ(DrawIndex(&gCursor.GetOverlay()), -1);
}

TEST_F(CursorTest, RangeCellsDrawAtTheirTilesAndNowhereElse) {
  LoadCursor();
  RangeData range;
  range.count = 3;
  range.resultX[0] = 2;
  range.resultY[0] = 3;
  range.resultX[1] = 0;
  range.resultY[1] = 0;
  range.resultX[2] = 5;
  range.resultY[2] = 1;
  gCursor.ShowRange(range, 2);
  gScene.SetViewPos(48, 0);
  gCursor.Draw();
  // Cell (x, y) at ((x + 1) * 48 - view x, (y + 1) * 48 - view y) with the part at (274, 231).
  int32_t count = 0;
  for (int32_t y = 0; y < gScreen.GetHeight(); ++y)
    for (int32_t x = 0; x < gScreen.GetWidth(); ++x) count += gScreen.GetPixel(x, y) == bt::kRangeColours[0];
  EXPECT_EQ(gScreen.GetPixel(96, 192), bt::kRangeColours[0]);   // (2, 3)
  EXPECT_EQ(gScreen.GetPixel(143, 239), bt::kRangeColours[0]);
  EXPECT_EQ(gScreen.GetPixel(95, 192), bt::kBackground);
  EXPECT_EQ(gScreen.GetPixel(240, 96), bt::kRangeColours[0]);   // (5, 1)
  EXPECT_EQ(gScreen.GetPixel(0, 48), bt::kBackground);  // (0, 0) would touch the image edge: not drawn
  EXPECT_EQ(count, 2 * 48 * 48);
  // The range bank runs in the group of the range mode.
  gCursor.PostUpdate();
  EXPECT_EQ(gCursor.GetRangeBank().GetFrame(), 4);
  gCursor.HideRange();
  gScreen.Clear(bt::kBackground);
  gCursor.Draw();
  EXPECT_EQ(gScreen.GetPixel(96, 192), bt::kBackground);
}

}  // namespace
