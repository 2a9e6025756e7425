#include "commands/goalview.h"

#include "engine/engine.h"
#include "engine/keyinput.h"

clGoalView gGoalView;

void clGoalView::Open() {
  gKeyInput.Clear();
  openingFrame_ = 0;
  open_ = 1;
  previous_ = gEngine.GetProcess();
  ++openCount_;
}
