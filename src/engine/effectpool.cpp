/*
 * Keeps short-lived sprites in a fixed array, from Add until their time runs out. Update counts a
 * lifetime down or moves a fade on, and frees the entry at the end; EnterDrawList then registers
 * the entries in use whose updated flag is set. A fading entry starts with that flag clear, so it
 * first appears after an Update.
 */
#include "engine/effectpool.h"

#include <algorithm>

clEffectPool gEffectPool;

namespace {
constexpr int32_t kFadeStart = 1600;
constexpr int32_t kMaxFadeLength = 14;
}  // namespace

bool clEffectPool::Add(int32_t mode, const SpriteRecord& record) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.inUse; });
  if (it == entries_.end()) return false;
  Entry& e = *it;
  e.inUse = true;
  e.record = record;
  e.mode = mode;
  e.fadeStep = 0;
  const bool ok = e.sprite.Init(record);
  e.updated = true;
  if (mode == kModeFade) {
    const int32_t length = std::clamp(record.lifetime, 1, kMaxFadeLength);
    e.record.lifetime = length;
    e.sprite.GetAni().SetFrame(record.startFrame, 0);
    e.record.fadeCounter = kFadeStart;
    // With length 4 the step is 1600 / 5 = 320. Updates bring the counter to 1280, 960, 640 and
    // 320, giving table numbers 4, 7, 10 and 13; the fifth reaches 0 and frees the entry.
    e.fadeStep = kFadeStart / (length + 1);
    e.sprite.SetEffect(1, 16 - (kFadeStart - e.fadeStep) / 100, -1);
    e.updated = false;
  }
  return ok;
}

void clEffectPool::Free(Entry& e) {
  e.sprite.Release();
  e.record.image.reset();
  e.inUse = false;
  e.updated = false;
}

void clEffectPool::Update() {
  for (Entry& e : entries_) {
    if (!e.inUse || !e.sprite.IsLoaded()) continue;
    e.updated = true;
    if (e.mode == kModeTimed) {
      int32_t& life = e.record.lifetime;
      if (life != -1) {
        // Only -1 means "until released"; other negative lifetimes end now.
        if (life <= 0) {
          Free(e);
          continue;
        }
        --life;
      }
    } else if (e.mode == kModeFade) {
      e.record.fadeCounter -= e.fadeStep;
      if (e.record.fadeCounter < 100) {
        Free(e);
        continue;
      }
      e.sprite.SetEffect(1, 16 - e.record.fadeCounter / 100, -1);
    }
    e.sprite.Update();
  }
}

void clEffectPool::EnterDrawList() {
  for (Entry& e : entries_) {
    if (e.inUse && e.updated) e.sprite.EnterDrawList();
  }
}

void clEffectPool::Release() {
  for (Entry& e : entries_) Free(e);
}

int32_t clEffectPool::GetUsedCount() const {
  return static_cast<int32_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.inUse; }));
}
