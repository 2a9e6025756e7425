// Fire-and-forget sprites: up to 32 effects, each showing one frame of its
// bank for a number of frames (mode 0) or while it fades out (mode 1).
#pragma once
#include <array>
#include <cstdint>

#include "engine/process.h"
#include "engine/sprite.h"

class clEffectPool : public clProcess {
 public:
  static constexpr int32_t kEntries = 32;
  static constexpr int32_t kModeTimed = 0;
  static constexpr int32_t kModeFade = 1;

  // Takes the first free entry; false when all are in use or the sprite
  // cannot be set up (such an entry stays taken until the pool is released).
  // Mode 0 shows the record's current frame for lifetime + 1 updates (-1 =
  // until released); mode 1 shows its start frame fading out over the
  // record's lifetime (1-14 frames). A fading effect is drawn in mode 1 with
  // the translucency table in parameter 0.
  bool Add(int32_t mode, const SpriteRecord& record);

  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  // Pool sprites never advance: PostUpdate and Draw do nothing.

  // Program-start state, for tests.
  void Reset() { Release(); }

  bool IsInUse(int32_t i) const { return Valid(i) && entries_[i].inUse; }
  int32_t GetUsedCount() const;
  clSprite* GetSprite(int32_t i) { return Valid(i) ? &entries_[i].sprite : nullptr; }
  const SpriteRecord* GetRecord(int32_t i) const { return Valid(i) ? &entries_[i].record : nullptr; }

 private:
  static bool Valid(int32_t i) { return i >= 0 && i < kEntries; }
  struct Entry {
    clSprite sprite;
    SpriteRecord record;
    int32_t mode = 0;
    int32_t fadeStep = 0;
    bool updated = false;
    bool inUse = false;
  };
  void Free(Entry& e);
  std::array<Entry, kEntries> entries_;
};

extern clEffectPool gEffectPool;
