// The defeat sequence: after an action, and at the start of a side's phase,
// every present unit whose HP dropped below 1 leaves the map under an
// explosion; their drops go to the experience receiver when it is an own
// unit still standing. Then the level-up panel takes over. One program-wide
// object, gDefeat.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ani.h"
#include "engine/process.h"

class clDefeat : public clProcess {
 public:
  static constexpr int32_t kListedItems = 100;
  static constexpr int32_t kDepth = 1000000;
  // Where the explosion is drawn from a unit's work-image position.
  static constexpr int32_t kBoomX = -274, kBoomY = -231;
  enum Step : int32_t { kRemove = 17, kExplode = 18, kDone = 19 };

  // Collects the victims and hands out their loot. With no victim the
  // level-up panel starts at once when there is a receiver, otherwise the
  // caller stays current; with victims the sequence becomes current.
  void Start(int32_t actor, int32_t receiver, int32_t exp, clProcess* r);

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;

  // What the level-up panel lists.
  int32_t GetMoney() const { return money_; }
  int32_t GetItemCount() const { return itemCount_; }
  // Received item i, 0 outside 0-99.
  int32_t GetItem(int32_t i) const;

  int32_t GetStep() const { return step_; }
  const std::vector<int32_t>& GetVictims() const { return victims_; }
  const clAni& GetBoom() const { return boom_; }

  // Tests: back to the state of program start.
  void Reset() { *this = clDefeat(); }

 private:
  void HandOver();

  clProcess* return_ = nullptr;
  // Every victim of the call (the list keeps its room between calls).
  std::vector<int32_t> victims_;
  int32_t money_ = 0;
  int32_t itemCount_ = 0;
  std::array<int32_t, kListedItems> items_{};
  int32_t step_ = kDone;
  int32_t receiver_ = -1, exp_ = 0, actor_ = -1;
  clAni boom_;
};

extern clDefeat gDefeat;
