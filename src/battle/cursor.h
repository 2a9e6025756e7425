// The battle map's tile cursor: an animated sprite that leaves a fading trail
// when it moves and makes the unit under it glow in its camp's colour, and
// the range display (the result cells of a range search as an animated tile
// pattern). One program-wide object, gCursor.
#pragma once
#include <cstdint>

#include "battle/range.h"
#include "engine/ani.h"
#include "engine/process.h"
#include "engine/sprite.h"

class clCursor : public clProcess {
 public:
  static constexpr int32_t kDefaultDepth = 500000;
  static constexpr int32_t kTrailDepth = 499999;
  static constexpr int32_t kRangeDepth = 10;
  static constexpr int32_t kFreeDepth = 100000;
  static constexpr int32_t kGlowDepth = 100000;
  // Bank pictures are drawn with their parts at (274, 231) from the frame origin.
  static constexpr int32_t kPartX = 274, kPartY = 231;

  clCursor();
  ~clCursor() override;
  clCursor(const clCursor&) = delete;
  clCursor& operator=(const clCursor&) = delete;

  // Reads "RangAni.sf2" and "Cusor.sf2" from "Data"; the view origin may be
  // null. False (with a log line, cursor released) for a missing bank.
  bool Load(const int32_t* scrollX, const int32_t* scrollY);
  // Visible as given, form 0, position (0, 0), no range.
  void Reset(uint8_t visible);
  void Show(uint8_t flag) { visible_ = flag; }
  // A new position in map pixels; the old one leaves a fading copy.
  void MoveTo(int32_t x, int32_t y);
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  void SetForm(int32_t form) { form_ = form; }
  void SetDepth(int32_t depth) { depth_ = depth; }
  void ShowRange(const RangeData& range, int32_t mode);
  void HideRange() { range_.count = 0; }

  void Release() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  // The range display.
  void Draw() override;

  bool IsLoaded() const { return loaded_ != 0; }
  uint8_t IsVisible() const { return visible_; }
  int32_t GetForm() const { return form_; }
  int32_t GetDepth() const { return depth_; }
  int32_t GetRangeMode() const { return rangeMode_; }
  const RangeData& GetRange() const { return range_; }
  uint32_t GetGlowCounter() const { return glowCounter_; }
  clSprite& GetSprite() { return sprite_; }
  clSprite& GetOverlay() { return overlay_; }
  clAni& GetRangeBank() { return rangeBank_; }

  // Glow colour (RGB555) of row 0 (camp 1), 1 (camp 3) or 2 (other camps) at phase 0-11.
  static uint16_t GlowColour(int32_t row, int32_t phase);

  // Tests: the state of program start.
  void ResetForTests();

 private:
  uint8_t loaded_ = 0;
  clSprite sprite_;
  uint8_t visible_ = 0;
  int32_t form_ = 0;
  int32_t x_ = 0, y_ = 0;
  const int32_t* scrollX_ = nullptr;
  const int32_t* scrollY_ = nullptr;
  clAni rangeBank_;
  RangeData range_;
  int32_t depth_ = kDefaultDepth;
  clSprite overlay_;
  int32_t viewX_ = 0, viewY_ = 0;
  uint32_t glowCounter_ = 0;
  int32_t rangeMode_ = 0;
};

extern clCursor gCursor;
