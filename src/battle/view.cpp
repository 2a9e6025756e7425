// The view and the map cursor: placing the cursor, arrow-key steering, edge
// scrolling and gliding to the pointer.
#include <algorithm>
#include <cmath>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "engine/engine.h"
#include "engine/settings.h"

namespace {

// The view's inner part between the two 8-pixel side strips.
constexpr int32_t kInnerWidth = 624, kInnerHeight = 480;
// Pixels per frame. A step lasts tileWidth / speed frames, so on a 48-pixel tile these give 6, 4,
// 3, 2 and 1 frames and end exactly on the grid.
constexpr int32_t kSpeeds[5] = {8, 12, 16, 24, 48};

// Direction of the running key step, kept between steps.
int32_t gKeyDirection = 0;

}  // namespace

// The clamp is written back to the global, and the result is never 0, so callers may divide by it.
int32_t clScene::CursorSpeed() {
  gCursorSpeed = std::clamp(gCursorSpeed, 0, 4);
  return kSpeeds[gCursorSpeed];
}

void clScene::SetCursor(int32_t x, int32_t y) {
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  // Upper limits first: on a map smaller than the view the lower limit wins.
  x = std::max(std::min(x, GetMapWidth() - tw), 0);
  y = std::max(std::min(y, GetMapHeight() - th), 0);
  // Callers may push the view past the map's edge before calling; it is brought back here, then
  // shifted just enough to hold the cursor's whole tile. With a 48-pixel tile, x 960 and viewX_
  // 300, the distance 660 exceeds 576 and viewX_ becomes 384.
  viewX_ = std::max(std::min(viewX_, GetMapWidth() - kInnerWidth), 0);
  viewY_ = std::max(std::min(viewY_, GetMapHeight() - kInnerHeight), 0);
  if (x - viewX_ >= kInnerWidth - tw) {
    viewX_ = x - (kInnerWidth - tw);
  } else if (x < viewX_) {
    viewX_ = x;
  }
  if (y - viewY_ >= kInnerHeight - th) {
    viewY_ = y - (kInnerHeight - th);
  } else if (y < viewY_) {
    viewY_ = y;
  }
  gCursor.MoveTo(x, y);
}

// A step once begun runs its full tile: the stored direction replaces the caller's until the
// frames run out, so releasing the key cannot stop the cursor between tiles.
void clScene::ScrollByKey(int32_t direction) {
  const int32_t s = CursorSpeed();
  if (keyScrollFrames_ <= 0) {
    if (direction == 0) return;
    keyScrollFrames_ = gSettings.tileWidth / s;
    gKeyDirection = direction;
  } else {
    direction = gKeyDirection;
  }
  // Codes above 20 are the same eight directions with the view moving along, so the cursor keeps
  // its place on screen until a map edge stops one of them.
  const bool moveView = direction > 20;
  int32_t dx = 0, dy = 0;
  switch (moveView ? direction - 20 : direction) {
    case 1: dy = -s; break;
    case 2: dx = -s; break;
    case 3: dy = s; break;
    case 4: dx = s; break;
    case 5: dx = -s; dy = -s; break;
    case 6: dx = -s; dy = s; break;
    case 7: dx = s; dy = s; break;
    case 8: dx = s; dy = -s; break;
    default: break;
  }
  if (moveView) {
    viewX_ += dx;
    viewY_ += dy;
  }
  SetCursor(gCursor.GetX() + dx, gCursor.GetY() + dy);
  --keyScrollFrames_;
}

// Returns true while an edge step runs, ends or starts, which makes Update skip gliding and keys
// for that frame.
bool clScene::EdgeScroll() {
  const int32_t s = CursorSpeed();
  bool ran = false;
  if (edgeFrames_ > 0) {
    viewX_ += edgeStepX_;
    viewY_ += edgeStepY_;
    SetCursor(gCursor.GetX() + edgeStepX_, gCursor.GetY() + edgeStepY_);
    --edgeFrames_;
    if (edgeFrames_ > 0) return true;
    // The last frame goes on to read the pointer, so one still at the edge starts the next step
    // without a gap.
    ran = true;
  }
  const int32_t px = GetViewMouseX() - 8, py = GetViewMouseY();
  edgeStepX_ = edgeStepY_ = 0;
  if (py == 0) edgeStepY_ = -s;
  if (py == gSettings.viewHeight - 1) edgeStepY_ = s;
  if (px <= 8) edgeStepX_ = -s;
  if (px >= gSettings.viewWidth - 9) edgeStepX_ = s;
  if (edgeStepX_ != 0 || edgeStepY_ != 0) {
    edgeFrames_ = gSettings.tileWidth / s;
    return true;
  }
  return ran;
}

void clScene::GlideCursorTo(int32_t x, int32_t y) {
  const int32_t s = CursorSpeed();
  glideX0_ = gCursor.GetX();
  glideY0_ = gCursor.GetY();
  glideX_ = x;
  glideY_ = y;
  glideDone_ = 0;
  const double dx = static_cast<double>(glideX0_) - x, dy = static_cast<double>(glideY0_) - y;
  const int64_t d = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
  // Rounds up at twice the cursor speed: distance 100 at speed 8 takes (100 + 15) / 16 = 7 steps,
  // and distance 0 takes none.
  glideTotal_ = static_cast<int32_t>((d + 2 * s - 1) / (2 * s));
}

void clScene::GlideCursorStep() {
  if (glideTotal_ <= 0 || glideDone_ >= glideTotal_) {
    glideDone_ = glideTotal_;
    return;
  }
  const int64_t k = ++glideDone_, n = glideTotal_;
  // Each position is computed from the start point, so rounding does not add up and the last step,
  // k equal to n, lands exactly on the target.
  const int64_t x = glideX0_ - (int64_t{glideX0_} - glideX_) * k / n;
  const int64_t y = glideY0_ - (int64_t{glideY0_} - glideY_) * k / n;
  SetCursor(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void clScene::OnMouseMove(int32_t, int32_t, int32_t) {
  if (inputLock_ != 0) return;
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  // Keeps the pointer within 13 by 10 tiles, so the target tile is one the view shows.
  const int32_t px = std::clamp(GetViewMouseX() - 8, 0, 13 * tw - 1);
  const int32_t py = std::clamp(GetViewMouseY(), 0, 10 * th - 1);
  GlideCursorTo(px / tw * tw + viewX_, py / th * th + viewY_);
}
