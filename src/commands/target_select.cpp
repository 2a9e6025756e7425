// The target selection: aiming, the strip arrow, the glide of the cursor to
// the aim, confirmation and the empty-tile stage of a two-stage action.
#include "commands/target_select.h"

#include <algorithm>
#include <cstdlib>

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "engine/settings.h"

// Lets the player aim an action and reports the result to the requester named in the request. Open
// copies the request, computes the range and proposes an aim: in strip mode (mode not 0) the
// facing with the most targets, otherwise the cell with the most, to which the cursor glides.
// While gliding_ is set, keys, mouse moves and confirmation are ignored. A confirmed aim goes
// straight to the requester, except for the two-stage kind, which first asks for an empty tile.
// Cancelling steps back from the tile stage or returns to the previous process.
clTargetSelect gTargetSelect;

namespace {
constexpr int32_t kSoundConfirm = 8, kSoundCancel = 10;
constexpr int32_t kTwoStageKind = 3;
constexpr int32_t kTerrainTypes = 16;
constexpr int32_t kBlockedCost = 100;
}  // namespace

void clTargetSelect::Reset() {
  arrow_.Free();
  request_ = TargetRequest();
  previous_ = nullptr;
  gliding_ = 0;
  glideSlot_ = -1;
  facingGroup_ = 0;
  tileStage_ = 0;
}

int32_t clTargetSelect::CountAt(int32_t tx, int32_t ty) {
  return gScene.CollectTargets(request_.actor, tx, ty, request_);
}

bool clTargetSelect::Open(const TargetRequest* request) {
  if (request == nullptr) return false;
  // Work goes on in a copy, so the caller's request stays as it was and the requester receives
  // this object's version.
  request_ = *request;
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  clIcon* actor = gScene.GetIcon(request_.actor);
  const int32_t ax = actor != nullptr ? actor->GetX() : 0, ay = actor != nullptr ? actor->GetY() : 0;
  request_.startX = ax / tw;
  request_.startY = ay / th;
  request_.width = gScene.GetMapColumns();
  request_.height = gScene.GetMapRows();
  request_.zoneOfControl = 0;
  request_.blockerCount = 0;
  request_.excludedCount = 0;
  // Each entry costs 1, so the range is counted in tiles whatever the terrain.
  request_.entryCost.fill(1);
  gCursor.MoveTo(ax, ay);
  request_.facing = kDirDown;
  arrow_.Attach(gIntFace.GetImage(), false);
  arrow_.SetGroup(1);
  facingGroup_ = 0;
  FindRange(request_);
  gliding_ = 0;
  glideSlot_ = -1;
  // A strip starts at the actor, so the facings are compared from the cursor tile just set to the
  // actor's position. Only a higher count replaces the best, so a tie keeps the earlier facing and
  // no target at all leaves facing 1.
  if (request_.mode != 0) {
    int32_t best = 1, bestCount = 0;
    for (int32_t facing = 1; facing <= 4; ++facing) {
      request_.facing = static_cast<uint8_t>(facing);
      FindRange(request_);
      const int32_t n = CountAt(gCursor.GetX() / tw, gCursor.GetY() / th);
      if (n > bestCount) {
        best = facing;
        bestCount = n;
      }
    }
    // The loop ends with the range of facing 4, so SetFacing has to compute it again for the
    // winner.
    SetFacing(best);
  } else {
    // The area around an aimed cell spreads half-width steps at a cost of 1 a
    // tile, so a cell with no present unit that near hits nobody: only the
    // others are counted.
    const int32_t reach = std::max(request_.halfWidth, 0);
    const int32_t cells = request_.count;
    int32_t bestCell = -1, bestCount = 0;
    for (int32_t i = 0; i < cells; ++i) {
      const int32_t cx = static_cast<int8_t>(request_.resultX[i]), cy = static_cast<int8_t>(request_.resultY[i]);
      bool near = false;
      for (int32_t u = 0; u < gScene.GetIconCount() && !near; ++u) {
        const clIcon* icon = gScene.GetIcon(u);
        if (icon->GetCharData()->GetData(attr::kPresent) == 0) continue;
        // Distance is counted in steps along the two axes. With a reach of 1 and cell (5, 5), a
        // unit at (5, 6) is near at distance 1, and one at (6, 6) is not at distance 2.
        near = std::abs(icon->GetX() / tw - cx) + std::abs(icon->GetY() / th - cy) <= reach;
      }
      if (!near) continue;
      const int32_t n = CountAt(cx, cy);
      // A tie keeps the cell that comes first in the range list.
      if (n > bestCount) {
        bestCell = i;
        bestCount = n;
      }
    }
    // With nobody to hit there is no glide, and the cursor stays on the actor.
    if (bestCell >= 0) {
      glideSlot_ = gScene.MoveCursorTo(static_cast<int8_t>(request_.resultX[bestCell]) * tw,
                                       static_cast<int8_t>(request_.resultY[bestCell]) * th, 1);
      gliding_ = 1;
    }
  }
  tileStage_ = 0;
  previous_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
  return true;
}

// Facings run from 1 to 4 while the arrow's facingGroup_ and the actor's direction run from 0 to
// 3. The range depends on the facing, so it is computed anew with each change.
void clTargetSelect::SetFacing(int32_t facing) {
  if (facing < 1 || facing > 4) return;
  facingGroup_ = facing - 1;
  request_.facing = static_cast<uint8_t>(facing);
  if (clIcon* actor = gScene.GetIcon(request_.actor)) actor->SetDir(facing - 1);
  FindRange(request_);
}

void clTargetSelect::Update() {
  if (gliding_ != 0) {
    // The glide ends when its scene event does; input is still locked for the update that notices
    // it.
    if (!gScene.IsSceneEventActive(glideSlot_)) gliding_ = 0;
    gScene.LockInput();
  }
  if (request_.mode != 0) {
    gCursor.SetForm(4);
  } else if (tileStage_ != 0) {
    gCursor.SetForm(5);
  } else if (request_.halfWidth == 1) {
    gCursor.SetForm(2);
  } else if (request_.halfWidth == 2) {
    gCursor.SetForm(3);
  }
  if (tileStage_ == 0) {
    gCursor.ShowRange(request_, 0);
  } else {
    gCursor.HideRange();
  }
  gScene.Update();
}

void clTargetSelect::EnterDrawList() {
  if (request_.mode != 0) {
    if (clIcon* actor = gScene.GetIcon(request_.actor)) {
      const int32_t dx = gCursor.GetX() - actor->GetX(), dy = gCursor.GetY() - actor->GetY();
      // The longer axis decides, and a tie goes to the vertical: dx 64 with dy -64 faces up. With
      // the cursor on the actor no branch applies and the facing stays. The group tests keep
      // SetFacing from recomputing an unchanged range at each pass.
      if (std::abs(dx) <= std::abs(dy)) {
        if (dy > 0 && facingGroup_ != 0) {
          SetFacing(kDirDown);
        } else if (dy < 0 && facingGroup_ != 2) {
          SetFacing(kDirUp);
        }
      } else {
        if (dx > 0 && facingGroup_ != 3) {
          SetFacing(kDirRight);
        } else if (dx < 0 && facingGroup_ != 1) {
          SetFacing(kDirLeft);
        }
      }
    }
    // The arrow's groups 1-4 point down, left, up and right.
    if (arrow_.GetFrame() < arrow_.GetGroupStart(facingGroup_ + 1) ||
        arrow_.GetFrame() >= arrow_.GetGroupStart(facingGroup_ + 1) + arrow_.GetGroupSize(facingGroup_ + 1)) {
      // The group is set only when the frame lies outside it; setting it each time would hold the
      // animation at its start.
      arrow_.SetGroup(facingGroup_ + 1);
    }
    // The cursor registers itself with its own depth in the scene's pass;
    // this is kept for the order of the calls only.
    gCursor.SetDepth(kCursorDepth);
    gEngine.AddDraw(this, kDepth);
  }
  gScene.EnterDrawList();
}

void clTargetSelect::Draw() {
  clIcon* actor = gScene.GetIcon(request_.actor);
  if (actor == nullptr) return;
  const int32_t x = actor->GetX() - gScene.GetViewX() + gSettings.tileWidth + kArrowX;
  const int32_t y = actor->GetY() - gScene.GetViewY() + gSettings.tileHeight + kArrowY;
  arrow_.DrawFrame(&gScreen, x, y, -1, EffectParams{}, 0, false);
}

void clTargetSelect::PostUpdate() {
  gScene.PostUpdate();
  arrow_.StepInGroup(facingGroup_ + 1, 1);
}

void clTargetSelect::OnMouseMove(int32_t x, int32_t y, int32_t flags) {
  if (gliding_ == 0) gScene.OnMouseMove(x, y, flags);
}

void clTargetSelect::OnKeyDown(int32_t) {
  if (gliding_ != 0) return;
  const int32_t key = gKeyInput.GetKey();
  if (key == 13 || key == 32) {
    OnLButtonDown(0, 0, key);
  } else if (key == 27) {
    OnRButtonDown(0, 0, key);
  }
}

void clTargetSelect::OnLButtonDown(int32_t, int32_t, int32_t) {
  if (gliding_ != 0) return;
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  const int32_t tx = gCursor.GetX() / tw, ty = gCursor.GetY() / th;
  if (tileStage_ == 0) {
    // An aim that hits nobody is ignored without a sound, and the selection stays open.
    if (CountAt(tx, ty) == 0) return;
    // The first aim is the action's target, in both stages.
    request_.targetX = tx;
    request_.targetY = ty;
    if (request_.targetKind == kTwoStageKind) {
      tileStage_ = 1;
      return;
    }
  } else {
    // The second stage accepts only a tile without a unit.
    if (gScene.GetIconAt(gCursor.GetX(), gCursor.GetY()) >= 0) return;
    const uint32_t terrain = gScene.GetLayerData(0, tx, ty);
    // This also guards the lookup in costs below, which is indexed by terrain.
    if (terrain >= static_cast<uint32_t>(kTerrainTypes)) return;
    // The first hit in path is the unit whose class decides whether the tile can be entered; a
    // cost of 99 passes and 100 blocks.
    const clIcon* hit = gScene.GetIcon(request_.path[0]);
    if (hit == nullptr) return;
    const auto costs = gClassData.GetMoveCost(hit->GetCharData()->GetData(attr::kClass));
    if (costs[terrain] >= kBlockedCost) return;
    // The chosen tile follows the last hit index.
    const size_t after = static_cast<size_t>(request_.pathLength);
    // The tile needs two entries: with a pathLength of 3 it goes to indexes 3 and 4. pathLength
    // itself is not raised, so it still counts the hits alone and marks where the tile begins.
    if (after + 1 < request_.path.size()) {
      request_.path[after] = static_cast<uint8_t>(tx);
      request_.path[after + 1] = static_cast<uint8_t>(ty);
    }
  }
  gCursor.HideRange();
  // Confirming does not restore previous_ as cancelling does; what becomes current next is left to
  // the requester.
  if (request_.requester != nullptr) request_.requester->OnTargetChosen(request_);
  gIntFace.PlayFrameSound(kSoundConfirm);
}

void clTargetSelect::OnRButtonDown(int32_t, int32_t, int32_t) {
  // Tested before the glide, so the tile stage can be cancelled even while the cursor moves. It
  // returns to aiming with the cursor gliding back to the actor's starting tile.
  if (tileStage_ != 0) {
    tileStage_ = 0;
    glideSlot_ = gScene.MoveCursorTo(request_.startX * gSettings.tileWidth, request_.startY * gSettings.tileHeight, 1);
    gliding_ = 1;
    return;
  }
  if (gliding_ != 0) return;
  gEngine.SetProcess(previous_);
  gIntFace.PlayFrameSound(kSoundCancel);
}
