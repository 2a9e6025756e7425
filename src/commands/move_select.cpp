// The move selection: the before-action trigger, the movement range, the walk
// and the hand-over to the command menu.
#include "commands/move_select.h"

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "commands/command_menu.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "events/sceeve.h"

// Runs a unit's move as three steps held in step_: opened, choosing and walking. Start saves the
// unit's place and its reach; the first Update raises the before-action trigger, a click on a tile
// in range starts the walk, and the end of the walk opens the command menu. Choosing puts the unit
// back on its saved place in every Update, which is what undoes a walk when the menu returns here.
clMoveSelect gMoveSelect;

namespace {
constexpr int32_t kSoundRefuse = 8, kSoundCancel = 10;
}

void clMoveSelect::Reset() { *this = clMoveSelect(); }

bool clMoveSelect::Start(int32_t unit) {
  clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr) return false;
  unit_ = unit;
  range_ = RangeData();
  icon->GetMoveRange(range_);
  FindRange(range_);
  savedX_ = icon->GetX();
  savedY_ = icon->GetY();
  savedFacing_ = static_cast<uint8_t>(icon->GetDir());
  step_ = kOpened;
  walkSlot_ = -1;
  moved_ = 0;
  previous_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
  gCursor.Show(0);
  return true;
}

void clMoveSelect::Restore() {
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return;
  icon->SetPos(savedX_, savedY_);
  icon->SetDir(savedFacing_);
}

void clMoveSelect::Update() {
  if (step_ == kOpened) {
    gSceEve.SetAttacked(0, nullptr);
    // The step changes before the trigger is raised, so coming back to this screen after an event
    // does not raise it again.
    step_ = kChoosing;
    gSceEve.CheckIconEvent(unit_, trigger::kBeforeAction, this, -1);
  } else if (step_ == kChoosing) {
    Restore();
    gCursor.ShowRange(range_, 0);
  } else if (step_ == kWalking) {
    if (!gScene.IsSceneEventActive(walkSlot_)) {
      // Set back to choosing before the menu opens, so that a return from the menu restores the
      // unit and offers the range again.
      step_ = kChoosing;
      gCommandMenu.Open(unit_, moved_);
      gCursor.HideRange();
    }
  }
  gScene.Update();
}

void clMoveSelect::EnterDrawList() { gScene.EnterDrawList(); }

void clMoveSelect::PostUpdate() { gScene.PostUpdate(); }

void clMoveSelect::OnKeyDown(int32_t) {
  if (step_ != kChoosing) return;
  const int32_t key = gKeyInput.GetKey();
  if (key == 13 || key == 32) {
    OnLButtonDown(0, 0, key);
  } else if (key == 27) {
    OnRButtonDown(0, 0, key);
  }
}

void clMoveSelect::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundRefuse);
  if (step_ != kChoosing) return;
  // Pixels become tiles by whole division: with tiles 48 wide, x 150 gives tile 3. InRange and
  // FindApproach read the target from range_, so it must be set first.
  range_.targetX = gCursor.GetX() / gSettings.tileWidth;
  range_.targetY = gCursor.GetY() / gSettings.tileHeight;
  if (!InRange(&range_)) return;
  FindApproach(range_);
  // An empty path, as when the unit stays where it is, leaves moved_ at 0; the menu gets this
  // value once the walk step ends.
  moved_ = range_.pathLength != 0 ? 1 : 0;
  walkSlot_ = gScene.MoveIconAlongRoute(unit_, range_);
  step_ = kWalking;
}

void clMoveSelect::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  if (step_ != kChoosing) return;
  Restore();
  gCursor.HideRange();
  gCursor.MoveTo(range_.startX * gSettings.tileWidth, range_.startY * gSettings.tileHeight);
  gEngine.SetProcess(previous_);
}

void clMoveSelect::OnMouseMove(int32_t x, int32_t y, int32_t flags) { gScene.OnMouseMove(x, y, flags); }
