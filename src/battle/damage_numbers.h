// Numbers rising from units on the battle map (damage, healing, status
// effects): 30 slots, each living 16 frames. The battle scene updates, enters
// and post-updates them every frame, also while the map is frozen.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

class clDamageNumbers : public clProcess {
 public:
  static constexpr int32_t kSlots = 30;
  static constexpr int32_t kDepth = 100000;
  static constexpr int32_t kLastAge = 15;

  struct Slot {
    int32_t x = 0, y = 0;  // map pixels
    int32_t mode = 0;      // 0 rises 2 pixels a frame, any other 1
    int32_t value = 0;
    int32_t age = 0;
    uint8_t active = 0;
  };

  // A number above the unit in the lowest free slot; nothing when every slot
  // is taken or no unit has that index.
  void Add(int32_t unit, int32_t mode, int32_t value);

  void Update() override {}
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;

  const Slot& GetSlot(int32_t i) const { return slots_[static_cast<size_t>(i)]; }
  int32_t GetActiveCount() const;
  // Program-start state, for tests.
  void Reset() { slots_ = {}; }

 private:
  std::array<Slot, kSlots> slots_{};
};

extern clDamageNumbers gDamageNumbers;
