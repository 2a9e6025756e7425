/*
 * Keeps one animation's position, drawing mode and playback state, and draws its current frame
 * into a destination image. Init stores a record and derives the live state from it; Reset derives
 * it again, dropping changes made by setters. While an owner runs the sprite, EnterDrawList queues
 * it by depth, Draw paints it, and PostUpdate advances the animation.
 */
#include "engine/sprite.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/settings.h"

void clSprite::TakeRecord() {
  x_ = record_.x;
  y_ = record_.y;
  depth_ = record_.depth;
  dst_ = record_.dst;
  loop_ = record_.loop != 0;
  frameStep_ = record_.frameStep;
  mode_ = record_.mode;
  params_ = EffectParams{};
  for (size_t i = 0; i < 5; ++i) params_[i] = record_.params[i];
  soundOn_ = record_.soundOn != 0;
  cameraX_ = record_.cameraX;
  cameraY_ = record_.cameraY;
  finished_ = false;
  visible_ = true;
  offsetX_ = offsetY_ = 0;
  scaleCenterX_ = scaleCenterY_ = 0;
  rowOffsetsOn_ = false;
  drawSound_ = false;
  scaledW_ = gSettings.viewWidth;
  scaledH_ = gSettings.viewHeight;
}

bool clSprite::Init(const SpriteRecord& record) {
  record_ = record;
  if (!record.dst) return false;
  TakeRecord();
  // The table is reused when the sprite is set up again (some owners set
  // their sprite up every frame).
  rowOffsets_.assign(static_cast<size_t>(std::max(0, dst_->GetHeight())), 0);
  // Runs last, so a refused image still leaves the position and mode set; callers must check the
  // result.
  return ani_.Attach(record.image, record.randomStart != 0);
}

bool clSprite::Reset() {
  if (!ani_.HasFile()) return false;
  TakeRecord();
  std::fill(rowOffsets_.begin(), rowOffsets_.end(), 0);
  ani_.Restart();
  return true;
}

void clSprite::Release() {
  rowOffsets_.clear();
  ani_.Free();
  // Gives up this sprite's share of the image; Reset then fails until another Init succeeds.
  record_.image.reset();
}

void clSprite::EnterDrawList() {
  if (!ani_.HasFile() || !visible_ || !dst_ || !dst_->GetPixels()) return;
  // Latched here, so a later SetSoundOn waits for the next entry.
  drawSound_ = soundOn_;
  gEngine.AddDraw(this, depth_);
}

void clSprite::PostUpdate() {
  if (!ani_.HasFile() || frameStep_ == 0) return;
  if (ani_.Step(loop_ ? 1 : 0, frameStep_)) finished_ = true;
}

int32_t clSprite::GetDrawX() const {
  // The camera is read through its pointer at each call, so scrolling needs no setter, but the
  // pointed-to value must outlive its use here.
  int64_t x = int64_t{x_} + offsetX_ + gSettings.tileWidth - (cameraX_ ? *cameraX_ : 0);
  if (mode_ == 2) {
    const int64_t vw = gSettings.viewWidth;
    // Keeps the scale centre fixed on screen: with view width 640, scaled width 1280 and centre
    // 320, x moves left by 640 * 320 / 640 = 320.
    x -= (static_cast<int64_t>(static_cast<int32_t>(params_[0])) - vw) * scaleCenterX_ / vw;
  }
  return static_cast<int32_t>(x);
}

int32_t clSprite::GetDrawY() const {
  int64_t y = int64_t{y_} + offsetY_ + gSettings.tileHeight - (cameraY_ ? *cameraY_ : 0);
  if (mode_ == 2) {
    const int64_t vh = gSettings.viewHeight;
    y -= (static_cast<int64_t>(static_cast<int32_t>(params_[1])) - vh) * scaleCenterY_ / vh;
  }
  return static_cast<int32_t>(y);
}

void clSprite::Draw() {
  if (!ani_.HasFile() || !dst_) return;
  // A table shorter than the image height is ignored, as rows past its end would have no offset.
  const int32_t* rows = rowOffsetsOn_ && static_cast<int32_t>(rowOffsets_.size()) >= dst_->GetHeight()
                            ? rowOffsets_.data()
                            : nullptr;
  ani_.DrawFrame(dst_, GetDrawX(), GetDrawY(), -1, params_, mode_, drawSound_, rows);
}

void clSprite::SetEffect(int32_t index, intptr_t value, int32_t mode) {
  if (mode >= 0) mode_ = mode;
  if (index >= 0 && index <= 4) params_[static_cast<size_t>(index)] = value;
  // Tests the mode just stored, so switching to 2 with index -1 adopts the sizes already in the
  // parameters.
  if (mode_ == 2) {
    scaledW_ = static_cast<int32_t>(params_[0]);
    scaledH_ = static_cast<int32_t>(params_[1]);
  }
}
