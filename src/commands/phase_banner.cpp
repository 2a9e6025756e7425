// The phase banner between the sides' phases.
#include "commands/phase_banner.h"

#include <memory>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"

// Plays a short animation over the running scene between phases. Start loads the bank for the
// coming phase and takes over the screen; PostUpdate steps the animation, and its end, a key or a
// left click leads to Finish, which frees the bank and makes the driver current.
clPhaseBanner gPhaseBanner;

void clPhaseBanner::Start(clProcess* driver) {
  ++starts_;
  gKeyInput.Clear();
  driver_ = driver;
  const char* name = gScene.GetPhase() % 3 == 2 ? "EPH.sf2" : "PPH.sf2";
  bank_.Free();
  std::optional<Bytes> file = LoadDataFile("Data", name);
  if (!file || !bank_.Attach(std::make_shared<const Bytes>(std::move(*file)), false)) {
    bank_.Free();
    AddLogLinef(-1, "找不到檔案: %s\\%s", "Data", name);
    return;
  }
  bank_.SetGroup(0);
  bank_.SetFrame(bank_.GetGroupStart(0), 0);
  gEngine.SetProcess(this);
}

void clPhaseBanner::Update() {
  gScene.LockInput();
  gCursor.Show(0);
  gScene.Update();
}

void clPhaseBanner::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clPhaseBanner::Draw() {
  bank_.DrawFrame(&gScreen, gSettings.tileWidth, gSettings.tileHeight, -1, EffectParams{}, 0, true);
}

void clPhaseBanner::PostUpdate() {
  gScene.PostUpdate();
  // The scene's own PostUpdate may have made another screen current. Stepping on could then reach
  // Finish, which would replace that screen with the driver.
  if (gEngine.GetProcess() != this) return;
  if (bank_.Step(0, 1)) Finish();
}

void clPhaseBanner::OnKeyDown(int32_t) {
  gKeyInput.GetKey();
  Finish();
}

void clPhaseBanner::OnLButtonDown(int32_t, int32_t, int32_t) { Finish(); }

void clPhaseBanner::Finish() {
  bank_.Free();
  gEngine.SetProcess(driver_);
}
