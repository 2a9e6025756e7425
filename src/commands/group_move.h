// The group move: every idle own unit in turn walks toward the tile the map
// cursor was on, with its before- and after-action events and the tile
// events of its walk; when nobody is left the own phase ends. One
// program-wide object, gComCmd.
#pragma once
#include <cstdint>

#include "data/rangedata.h"
#include "engine/process.h"

class ComCmd : public clProcess {
 public:
  enum State : int32_t { kPick = 1, kGlide = 2, kWalk = 3, kBeforeAction = 11, kAfterAction = 12 };
  static constexpr int32_t kNoDistance = 10000;

  // The goal is the map cursor's tile; state 1; becomes current.
  void Start();
  // The own unit that ends nearest the goal, -1 for none (see group_move.cpp).
  int32_t PickUnit();
  // The same answer found the plain way: every ready unit's approach
  // searched in unit order (the reference of the bounded PickUnit).
  int32_t PickUnitPlain();

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;

  int32_t GetState() const { return state_; }
  int32_t GetUnit() const { return unit_; }
  int32_t GetGoalX() const { return goalX_; }
  int32_t GetGoalY() const { return goalY_; }
  const RangeData& GetRange() const { return range_; }

  // Tests and benchmarks: the goal tile set directly.
  void SetGoal(int32_t x, int32_t y) {
    goalX_ = x;
    goalY_ = y;
  }
  // Tests: back to the state of program start.
  void Reset() { *this = ComCmd(); }

 private:
  // The unit's movement range toward the goal, with the approach's path.
  void Approach(int32_t unit, RangeData& range) const;
  // Whether unit n takes part in the pick: present, own camp, not done, in
  // none of the statuses 70, 71 and 73.
  static bool Ready(int32_t n);
  // Manhattan distance from the end tile of unit n's approach to the goal.
  int32_t ApproachDistance(int32_t n);

  int32_t goalX_ = 0, goalY_ = 0;
  int32_t state_ = 0;
  int32_t unit_ = -1;
  int32_t slot_ = -1;
  RangeData range_;
  RangeData work_;
};

extern ComCmd gComCmd;
