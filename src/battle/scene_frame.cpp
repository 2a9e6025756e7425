// The battle scene's frame: steering the view and the cursor, advancing and
// registering the map's pages, units, chests, cursor and pools.
#include <array>

#include "battle/border_mask.h"
#include "battle/cursor.h"
#include "battle/damage_numbers.h"
#include "battle/entry_points.h"
#include "battle/scene.h"
#include "data/chest.h"
#include "data/icon.h"
#include "engine/colorbox.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/settings.h"

namespace {
constexpr int32_t kPanelDepth = 50000;
}  // namespace

void clScene::Update() {
  if (settle_ < 2) inputLock_ = 1;
  if (gEngine.GetProcess() == this) {
    battle_entry::CheckTurnEvent(this);
    // A turn event queued by the check holds the screen: the turn passes to
    // the computer sides once the scene is current again.
    if (gEngine.GetProcess() == this && AllPlayersActed()) {
      NextPhase();
      ClearIconEnds();
      battle_entry::StartComputerTurn();
    }
  }
  RunSceneEvents();
  if (inputLock_ == 0) {
    if (EdgeScroll()) {
      // The edge scroll moved the view and the cursor.
    } else if (IsGliding()) {
      GlideCursorStep();
    } else {
      ScrollByKey(gKeyInput.GetDirection());
      if (keyScrollFrames_ == 0) {
        // Between steps the cursor and the view sit on the tile grid.
        const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
        gCursor.MoveTo(gCursor.GetX() / tw * tw, gCursor.GetY() / th * th);
        viewX_ = viewX_ / tw * tw;
        viewY_ = viewY_ / th * th;
      }
    }
  }
  if (freeze_ != 0) return;
  for (auto& layer : layers_) layer->Update();
  for (auto& icon : icons_) icon->Update();
  for (auto& chest : chests_) chest->Update();
  gEffectPool.Update();
  gColorBoxPool.Update();
}

void clScene::EnterDrawList() {
  if (settle_ < 2) {
    ++settle_;
    return;
  }
  if (freeze_ == 0) {
    for (auto& layer : layers_) layer->EnterDrawList();
    for (auto& chest : chests_) chest->EnterDrawList();
    for (auto& icon : icons_) icon->EnterDrawList();
    gCursor.EnterDrawList();
    gEffectPool.EnterDrawList();
    gColorBoxPool.EnterDrawList();
    gEngine.AddDraw(&gBorderMask, clBorderMask::kDepth);
    // The unit panel shows over the map while the player looks at it or aims.
    const clProcess* current = gEngine.GetProcess();
    if (current == this || battle_entry::IsTargetSelection(current) || battle_entry::IsChoosingDestination(current)) {
      gEngine.AddDraw(this, kPanelDepth);
    }
  }
  gDamageNumbers.EnterDrawList();
}

void clScene::PostUpdate() {
  if (freeze_ == 0) {
    for (auto& layer : layers_) layer->PostUpdate();
    for (auto& icon : icons_) icon->PostUpdate();
    for (auto& chest : chests_) chest->PostUpdate();
    gCursor.PostUpdate();
    gColorBoxPool.PostUpdate();
    for (clAni& bank : gSts) bank.Step(1, 1);
  }
  gDamageNumbers.PostUpdate();
  freeze_ = 0;
  inputLock_ = 0;
}
