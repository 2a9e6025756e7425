#include "combat/combat.h"

bool clComLayer::Init(SpriteRecord record, uint8_t startMode, uint8_t endMode) {
  startMode_ = startMode;
  endMode_ = endMode;
  if (endMode == kEndLoop) record.loop = 1;
  shown_ = startMode == kStartShown ? 1 : 0;
  unread_ = true;
  ranOut_ = false;
  return sprite_.Init(record);
}

void clComLayer::Reset() {
  sprite_.Reset();
  shown_ = startMode_ == kStartShown ? 1 : 0;
  unread_ = true;
  ranOut_ = false;
}

void clComLayer::Play(int32_t n) {
  if (n < -1 || n > 32) return;
  shown_ = 1;
  if (n == 0) {
    SetFrame(0);
  } else if (n >= 1) {
    SetFrame(sprite_.GetAni().GetGroupSize(n - 1) - 1);
  }
}

void clComLayer::SetFrame(int32_t frame) {
  sprite_.GetAni().SetFrame(frame, 0);
  unread_ = true;
  ranOut_ = false;
}

void clComLayer::AttachImage(std::shared_ptr<const Bytes> image) {
  sprite_.GetAni().Attach(std::move(image), false);
  unread_ = true;
  ranOut_ = false;
}

void clComLayer::Update() {
  if (shown_ == 0) return;
  if (Finished()) {
    shown_ = 0;
    return;
  }
  sprite_.Update();
}

void clComLayer::EnterDrawList() {
  if (shown_ == 0) return;
  if (Finished()) {
    shown_ = 0;
    return;
  }
  sprite_.EnterDrawList();
}

void clComLayer::PostUpdate() {
  if (shown_ == 0) return;
  // A frame whose codes have not been read yet (entered by a command or by
  // the start after this frame's commands ran) waits for the next Update.
  if (unread_ && sprite_.IsLoaded()) return;
  const clAni& ani = sprite_.GetAni();
  const int32_t before = ani.GetFrame();
  sprite_.PostUpdate();
  if (ani.GetTick() != 0) return;
  // A new frame, or the same one again when a loop wraps; a layer resting on
  // its last frame does not enter it again.
  if (ani.GetFrame() != before || endMode_ == kEndLoop) {
    unread_ = true;
  } else if (before == ani.GetFrameCount() - 1) {
    ranOut_ = true;
  }
}
