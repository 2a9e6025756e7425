/*
 * Defers a rectangle copy: Queue stores both images and the rectangle and joins the engine's draw
 * list, and Draw later copies between identical coordinates.
 */
#include "engine/blitrequest.h"

#include "engine/engine.h"

clBlitRequest gBlitRequest;

void clBlitRequest::Queue(clImage* src, int32_t x, int32_t y, clImage* dst, int32_t, int32_t, int32_t width,
                          int32_t height, int32_t depth) {
  if (!src || !dst) return;
  src_ = src;
  dst_ = dst;
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  gEngine.AddDraw(this, depth);
}

void clBlitRequest::Draw() {
  if (src_ && dst_) dst_->Blit(src_, x_, y_, width_, height_, x_, y_);
}
