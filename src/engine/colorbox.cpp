/*
 * Keeps a pool of rectangles, filled with colours or given pixels, that are drawn at a depth and
 * expire by themselves. Add prepares a box in a free slot; the pool then passes Update,
 * EnterDrawList and PostUpdate on to its boxes, and the engine's draw list leads to Draw.
 * PostUpdate counts the lifetime down and Update releases a box once it is negative.
 */
#include "engine/colorbox.h"

#include <algorithm>
#include <new>

#include "engine/engine.h"
#include "engine/settings.h"

clColorBoxPool gColorBoxPool;

namespace {
int32_t Red(uint16_t c) { return (c >> 10) & 31; }
int32_t Green(uint16_t c) { return (c >> 5) & 31; }
int32_t Blue(uint16_t c) { return c & 31; }
// Channel of row r on the way from top to bottom over h rows (truncated toward zero).
int32_t Along(int32_t top, int32_t bottom, int32_t r, int32_t h) { return top - r * (top - bottom) / (h - 1); }
}  // namespace

bool clColorBox::Create(const ColorBoxRecord& record) {
  record_ = record;
  visible_ = true;
  // Along divides by height - 1, so a single row would divide by zero.
  if (!record.dst || record.width < 2 || record.height < 2) return false;
  const size_t n = static_cast<size_t>(record.width) * static_cast<size_t>(record.height);
  // The store only grows, so a reused slot allocates again only for a larger box.
  if (store_.size() < n) {
    try {
      store_.resize(n);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  if (!image_.Create(record.width, record.height, 2, store_.data())) return false;
  if (record.pixels) {
    std::copy_n(record.pixels, static_cast<size_t>(record.width) * record.height, image_.GetPixels());
  } else {
    // Clearing bit 15 first lets corners such as 0xFFFF and 0x7FFF count as equal and take the
    // plain fill.
    for (uint16_t& c : record_.corners) c &= 0x7FFF;
    const auto& k = record_.corners;
    if (k[0] == k[1] && k[0] == k[2] && k[0] == k[3]) {
      image_.Clear(k[0]);
    } else {
      std::fill_n(store_.begin(), n, uint16_t{0});
      FillGradient();
    }
  }
  created_ = true;
  return true;
}

void clColorBox::FillGradient() {
  const auto& k = record_.corners;  // top-left, bottom-left, top-right, bottom-right
  const int32_t h = record_.height, w = record_.width;
  for (int32_t r = 0; r < h; ++r) {
    // The left end runs from corner 0 to 1, the right end from 2 to 3. With h = 5, a channel going
    // from 31 to 0 is 31 - 62 / 4 = 16 at row 2.
    image_.DrawLine(0, r, Along(Red(k[0]), Red(k[1]), r, h), Along(Green(k[0]), Green(k[1]), r, h),
                    Along(Blue(k[0]), Blue(k[1]), r, h), w - 1, r, Along(Red(k[2]), Red(k[3]), r, h),
                    Along(Green(k[2]), Green(k[3]), r, h), Along(Blue(k[2]), Blue(k[3]), r, h), 1, 1);
  }
}

void clColorBox::Release() {
  created_ = false;
  image_.Release();
}

void clColorBox::Update() {
  if (created_ && record_.lifetime < 0) Release();
}

void clColorBox::EnterDrawList() {
  if (created_ && visible_) gEngine.AddDraw(this, record_.depth);
}

void clColorBox::PostUpdate() {
  if (!created_) return;
  visible_ = true;
  // A lifetime of 2 takes three of these calls to reach -1; the next Update then releases the box.
  --record_.lifetime;
}

void clColorBox::SetParam(int32_t index, int32_t value) {
  if (index >= 0 && index < static_cast<int32_t>(record_.params.size())) record_.params[index] = value;
}

void clColorBox::Draw() {
  if (!created_ || !record_.dst) return;
  clImage& dst = *record_.dst;
  // The camera is read through its pointers at draw time, so the box follows scrolling; with null
  // pointers x and y are used unshifted.
  const int32_t x = record_.x - (record_.cameraX ? *record_.cameraX : 0);
  const int32_t y = record_.y - (record_.cameraY ? *record_.cameraY : 0);
  const int32_t w = record_.width, h = record_.height;
  const auto& p = record_.params;
  const auto& k = record_.corners;
  switch (record_.drawMode) {
    case 0:
      // A box made from given pixels shows them, whatever its corners say.
      if (!record_.pixels && k[0] == k[1] && k[0] == k[2] && k[0] == k[3]) {
        dst.FillRect(k[0] & 0x7FFF, x, y, w, h);
      } else {
        dst.BlitAll(&image_, x, y);
      }
      break;
    case 1: dst.AlphaBlitAll(&image_, x, y, p[0]); break;
    case 2: dst.BlendBlitAll(&image_, x, y, p[0], p[1]); break;
    case 3: dst.XorRect(static_cast<uint16_t>(p[0]), x, y, w, h); break;
    case 4: dst.GreyRect(p[0], p[1], x, y, w, h); break;
    case 5:
      // Modes 5 and 6 first capture the destination into image_, overwriting the prepared fill,
      // then draw that capture back with the effect.
      image_.Blit(&dst, x, y, w, h, 0, 0);
      dst.MosaicAll(&image_, x, y, p[0], p[1]);
      break;
    case 6:
      image_.Blit(&dst, x, y, w, h, 0, 0);
      dst.StretchBlit(&image_, 0, 0, p[0], p[1], gSettings.tileWidth, gSettings.tileHeight, p[2], p[3]);
      break;
    default: break;
  }
}

int32_t clColorBoxPool::Add(const ColorBoxRecord& record) {
  for (int32_t i = 0; i < kUsable; ++i) {
    if (boxes_[i].IsCreated()) continue;
    // A failed Create ends the search with -1; later free slots are not tried.
    return boxes_[i].Create(record) ? i : -1;
  }
  return -1;
}

clColorBox* clColorBoxPool::GetBox(int32_t i) { return i >= 0 && i < kUsable ? &boxes_[i] : nullptr; }

void clColorBoxPool::Release() {
  for (int32_t i = 0; i < kUsable; ++i) boxes_[i].Release();
}
void clColorBoxPool::Update() {
  for (int32_t i = 0; i < kUsable; ++i) boxes_[i].Update();
}
void clColorBoxPool::EnterDrawList() {
  for (int32_t i = 0; i < kUsable; ++i) boxes_[i].EnterDrawList();
}
void clColorBoxPool::PostUpdate() {
  for (int32_t i = 0; i < kUsable; ++i) boxes_[i].PostUpdate();
}
