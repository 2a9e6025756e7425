// The goal window over the battle map.
#include "commands/goalview.h"

#include "battle/cursor.h"
#include "battle/scene.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/keyinput.h"

// Lays the goal window over the map, which keeps updating underneath. Each Draw moves
// openingFrame_ by one: up to 3 while open, and back to 0 after a key or click clears open_. The
// Draw after that returns the screen to the process Open remembered.
clGoalView gGoalView;

namespace {
constexpr int32_t kCloseSound = 14;
}

void clGoalView::Open() {
  gKeyInput.Clear();
  openingFrame_ = 0;
  open_ = 1;
  previous_ = gEngine.GetProcess();
  ++openCount_;
  gEngine.SetProcess(this);
}

void clGoalView::Update() {
  gScene.LockInput();
  gCursor.Show(0);
  gScene.Update();
}

void clGoalView::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clGoalView::PostUpdate() { gScene.PostUpdate(); }

void clGoalView::Draw() {
  gComAni.DrawFrame(&gScreen, 48, 48, kFrame + openingFrame_, EffectParams{}, 0, false);
  // The text needs frame 2 or later, so it appears late in opening and goes early in closing.
  if (openingFrame_ >= 2) {
    gFontSettings.textColour = kTextColour;
    // The line spacing is a shared setting, so the old value is put back after the two texts.
    const int32_t spacing = gFontSettings.lineAdvance;
    gFontSettings.lineAdvance = kLineAdvance;
    DrawText(&gScreen, 160, 160, gScene.GetWinText());
    DrawText(&gScreen, 160, 360, gScene.GetLoseText());
    gFontSettings.lineAdvance = spacing;
  }
  if (open_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
  } else if (openingFrame_ > 0) {
    --openingFrame_;
  } else {
    gEngine.SetProcess(previous_);
  }
}

void clGoalView::OnKeyDown(int32_t) {
  gKeyInput.GetKey();
  open_ = 0;
}

void clGoalView::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kCloseSound);
  open_ = 0;
}

void clGoalView::OnRButtonDown(int32_t x, int32_t y, int32_t flags) { OnLButtonDown(x, y, flags); }
