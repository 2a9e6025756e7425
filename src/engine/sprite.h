// The drawable form of a sprite bank: one bank played at a position, depth
// and camera offset with a drawing mode, registered in the draw list each
// frame by its owner.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ani.h"
#include "engine/process.h"

// Set-up record of a sprite and of an effect-pool effect; callers fill it.
struct SpriteRecord {
  clImage* dst = nullptr;
  int32_t x = 0, y = 0;
  int32_t depth = 0;
  // The bank's file image, shared with whoever else holds it.
  std::shared_ptr<const Bytes> image;
  uint8_t randomStart = 0;
  uint8_t loop = 0;
  // Frames to move per animation step; 0 = the animation does not advance.
  int32_t frameStep = 0;
  // 0 = each part's own effect; parameters 0-4 as the drawing mode needs
  // them (slot 0 may carry a table pointer).
  int32_t mode = 0;
  EffectParams params;
  // Used only by the effect pool: its fade counter, the start frame of a
  // fading effect, and the lifetime (mode 0) or fade length (mode 1).
  int32_t fadeCounter = 0;
  int32_t startFrame = 0;
  int32_t lifetime = 0;
  // Frame sounds play when drawn.
  uint8_t soundOn = 0;
  // Subtracted from the position when drawing (the battle view's scroll), or null.
  const int32_t* cameraX = nullptr;
  const int32_t* cameraY = nullptr;
};

class clSprite : public clProcess {
 public:
  clSprite() = default;
  ~clSprite() override { Release(); }
  clSprite(const clSprite&) = delete;
  clSprite& operator=(const clSprite&) = delete;

  // Keeps a copy of the record and sets everything up from it; false without
  // a destination image or when the bank refuses the file image.
  bool Init(const SpriteRecord& record);
  // Everything of Init again from the kept record; the bank restarts.
  bool Reset();

  void Release() override;
  void Update() override {}
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;

  bool IsLoaded() const { return ani_.HasFile(); }
  bool IsFinished() const { return finished_; }
  void SetX(int32_t x) { x_ = x; }
  void SetY(int32_t y) { y_ = y; }
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  int32_t GetOffsetX() const { return offsetX_; }
  int32_t GetOffsetY() const { return offsetY_; }
  void SetOffsetX(int32_t v) { offsetX_ = v; }
  void SetOffsetY(int32_t v) { offsetY_ = v; }
  void SetDepth(int32_t depth) { depth_ = depth; }
  int32_t GetDepth() const { return depth_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }
  void SetSoundOn(bool on) { soundOn_ = on; }
  void EnableRowOffsets(bool on) { rowOffsetsOn_ = on; }
  // One x offset per row of the destination image; the owner writes the wave.
  int32_t* GetRowOffsets() { return rowOffsets_.empty() ? nullptr : rowOffsets_.data(); }
  int32_t GetRowOffsetCount() const { return static_cast<int32_t>(rowOffsets_.size()); }
  void SetScaleCenter(int32_t x, int32_t y) { scaleCenterX_ = x; scaleCenterY_ = y; }
  int32_t GetScaledWidth() const { return scaledW_; }
  int32_t GetScaledHeight() const { return scaledH_; }
  clAni& GetAni() { return ani_; }
  const clAni& GetAni() const { return ani_; }
  int32_t GetMode() const { return mode_; }
  const EffectParams& GetParams() const { return params_; }
  const SpriteRecord& GetRecord() const { return record_; }

  // A mode of 0 or more replaces the drawing mode; index 0-4 sets that
  // parameter; in mode 2, parameters 0 and 1 are also the scaled size.
  void SetEffect(int32_t index, intptr_t value, int32_t mode);

  // Screen position of the frame origin this sprite draws at now.
  int32_t GetDrawX() const;
  int32_t GetDrawY() const;

 private:
  void TakeRecord();

  clAni ani_;
  int32_t x_ = 0, y_ = 0, depth_ = 0;
  int32_t offsetX_ = 0, offsetY_ = 0;
  std::vector<int32_t> rowOffsets_;
  bool rowOffsetsOn_ = false;
  int32_t scaleCenterX_ = 0, scaleCenterY_ = 0;
  bool visible_ = false;
  SpriteRecord record_;
  clImage* dst_ = nullptr;
  int32_t mode_ = 0;
  EffectParams params_;
  bool soundOn_ = false;
  bool loop_ = false;
  int32_t frameStep_ = 0;
  const int32_t* cameraX_ = nullptr;
  const int32_t* cameraY_ = nullptr;
  bool finished_ = false;
  bool drawSound_ = false;
  int32_t scaledW_ = 0, scaledH_ = 0;
};
