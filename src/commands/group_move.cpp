// The group move over the battle map.
#include "commands/group_move.h"

#include <algorithm>
#include <cstdlib>

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "commands/computer_turn.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"

ComCmd gComCmd;

void ComCmd::Start() {
  goalX_ = gCursor.GetX() / gSettings.tileWidth;
  goalY_ = gCursor.GetY() / gSettings.tileHeight;
  state_ = kPick;
  unit_ = -1;
  gEngine.SetProcess(this);
}

void ComCmd::Approach(int32_t unit, RangeData& range) const {
  gScene.GetIcon(unit)->GetMoveRange(range);
  range.targetX = goalX_;
  range.targetY = goalY_;
  FindRange(range);
  FindApproach(range);
}

// Among the present own units that have not acted and are in none of the
// statuses 70, 71 and 73, in unit order: the one whose approach ends
// nearest the goal (Manhattan distance, from a best of 10000); on equal
// distance a strictly larger movement budget wins.
int32_t ComCmd::PickUnit() {
  int32_t best = -1, bestDistance = kNoDistance, bestBudget = 0;
  for (int32_t n = 0; n < gScene.GetIconCount(); ++n) {
    const clIcon* icon = gScene.GetIcon(n);
    if (icon == nullptr || icon->IsEnd() != 0) continue;
    const clCharData& c = *icon->GetCharData();
    if (c.GetData(attr::kPresent) == 0 || c.GetData(attr::kCamp) != 1) continue;
    if (c.GetData(70) != 0 || c.GetData(71) != 0 || c.GetData(73) != 0) continue;
    gScene.GetIcon(n)->GetMoveRange(work_);
    // With every step costing at least 1 the walk ends no nearer than the
    // start's distance less the budget: a unit that can neither beat nor
    // (with a larger budget) tie the best needs no search.
    int32_t cheapest = 255;
    for (const uint8_t c : work_.entryCost) cheapest = std::min<int32_t>(cheapest, c);
    if (cheapest >= 1 && best >= 0) {
      const int32_t reach = std::abs(work_.startX - goalX_) + std::abs(work_.startY - goalY_) - work_.budget;
      if (reach > bestDistance || (reach == bestDistance && work_.budget <= bestBudget)) continue;
    }
    work_.targetX = goalX_;
    work_.targetY = goalY_;
    FindRange(work_);
    FindApproach(work_);
    const int32_t distance = std::abs(work_.targetX - goalX_) + std::abs(work_.targetY - goalY_);
    if (distance < bestDistance || (distance == bestDistance && best >= 0 && work_.budget > bestBudget)) {
      best = n;
      bestDistance = distance;
      bestBudget = work_.budget;
    }
  }
  return best;
}

void ComCmd::Update() {
  gKeyInput.GetKey();
  switch (state_) {
    case kPick:
      unit_ = PickUnit();
      if (unit_ < 0) {
        gScene.NextPhase();
        gScene.ClearIconEnds();
        ClearLog();
        gComputerTurn.Start();
        break;
      }
      Approach(unit_, range_);
      slot_ = gScene.MoveCursorToIcon(unit_, 1);
      state_ = kGlide;
      break;
    case kGlide:
      if (gScene.IsSceneEventActive(slot_)) break;
      state_ = kBeforeAction;
      gSceEve.SetAttacked(0, nullptr);
      gSceEve.CheckIconEvent(unit_, trigger::kBeforeAction, this, -1);
      break;
    case kBeforeAction:
      slot_ = gScene.MoveIconAlongRoute(unit_, range_);
      state_ = kWalk;
      break;
    case kWalk:
      if (gScene.IsSceneEventActive(slot_)) break;
      gScene.SetIconEnd(unit_, 1);
      state_ = kAfterAction;
      break;
    case kAfterAction:
      state_ = kPick;
      gSceEve.CheckIconEvent(unit_, trigger::kAfterAction, this, -1);
      gSceEve.CheckMoveEvent(unit_, range_, this);
      break;
    default:
      break;
  }
  gScene.LockInput();
  gScene.Update();
}

void ComCmd::EnterDrawList() { gScene.EnterDrawList(); }

void ComCmd::PostUpdate() { gScene.PostUpdate(); }
