// The event runner's queue and frame: events wait in a ring of 16 slots and
// run one after another, line by line, over the living battle map.
#include "battle/cursor.h"
#include "battle/scene.h"
#include "engine/colorbox.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "events/sceeve.h"

bool clSceEve::Creat(int32_t e, clProcess* r, int32_t kind, int32_t actor, int32_t partner) {
  if (!hasFile_) return false;
  if (e < 0 || e >= kEvents) {
    AddLogLinef(-1, "clSceEve::Creat 不正確的參數:%d", e);
    return false;
  }
  if (GetQueueCount() < kQueueSlots - 1) {
    queueEvent_[queueTail_] = e;
    queueKind_[queueTail_] = kind;
    queueActor_[queueTail_] = actor;
    queuePartner_[queueTail_] = partner;
    queueTail_ = (queueTail_ + 1) % kQueueSlots;
  }
  // Also for a dropped event: the last caller is the one handed back to.
  returnScreen_ = r;
  gEngine.SetProcess(this);
  return true;
}

bool clSceEve::Initial() {
  if (!hasFile_) return false;
  if (queueHead_ == queueTail_) {
    AddLogLine("clSceEve::Initial不正確的呼叫", -1);
    return false;
  }
  curLine_ = 0;
  runEvent_ = queueEvent_[queueHead_];
  runKind_ = queueKind_[queueHead_];
  runActor_ = queueActor_[queueHead_];
  runPartner_ = queuePartner_[queueHead_];
  // A section the file lacks, or whose offset table runs past the file, runs
  // as an empty event.
  lineCount_ = 0;
  const auto section = GetSection(eventFile_, runEvent_);
  if (section && section->count > 0) {
    const uint64_t tableEnd = uint64_t{section->dataOffset} + uint64_t(section->count) * 4;
    if (section->dataOffset != 0 && tableEnd <= eventFile_.size()) lineCount_ = section->count;
  }
  if (lineCount_ == 0) AddLogLinef(-1, "警告:嘗試執行空事件-編號%d", runEvent_);
  queueHead_ = (queueHead_ + 1) % kQueueSlots;
  return true;
}

void clSceEve::Update() {
  if (!IsRunning()) {
    ReleaseEventSprites();
    FreeBanks();
    if (queueHead_ != queueTail_) {
      Initial();
    } else if (waiting_ == 0) {
      gColorBoxPool.Release();
      gEngine.SetProcess(returnScreen_);
    }
  }
  // A script that jumps back without waiting goes on in the next frame.
  for (int32_t lines = 0; waiting_ == 0 && IsRunning() && lines < lineBudget_; ++lines) ExecLine();
  waiting_ = 0;
  if (!gScene.IsFrozen()) {
    for (int32_t i = 0; i < kEventSprites; ++i)
      if (paused_[i] == 0) eventSprites_[i].Update();
  }
  gScene.LockInput();
  gCursor.Show(0);
  gScene.Update();
}

void clSceEve::EnterDrawList() {
  if (!gScene.IsFrozen()) {
    for (clSprite& sprite : eventSprites_) sprite.EnterDrawList();
  }
  gScene.EnterDrawList();
}

void clSceEve::PostUpdate() {
  if (!gScene.IsFrozen()) {
    for (int32_t i = 0; i < kEventSprites; ++i)
      if (paused_[i] == 0) eventSprites_[i].PostUpdate();
  }
  gScene.PostUpdate();
  gScene.Unfreeze();
}
