// The move selection: raises the unit's before-action trigger, shows its
// movement range, walks it to the chosen tile and opens the command menu;
// while it chooses it keeps the unit on its saved place, so a cancelled menu
// undoes the walk. One program-wide object, gMoveSelect.
#pragma once
#include <cstdint>

#include "data/rangedata.h"
#include "engine/process.h"

class clMoveSelect : public clProcess {
 public:
  static constexpr int8_t kOpened = -1, kChoosing = 0, kWalking = 1;

  // False when the unit does not exist.
  bool Start(int32_t unit);
  int32_t GetState() const { return step_; }

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  // The movement reach of the last move (read by the map-tile triggers).
  const RangeData& GetRange() const { return range_; }
  int32_t GetUnit() const { return unit_; }
  clProcess* GetPrevious() const { return previous_; }
  int32_t GetWalkSlot() const { return walkSlot_; }
  uint8_t GetMoved() const { return moved_; }

  // Tests: back to the state of program start.
  void Reset();

 private:
  void Restore();

  RangeData range_;
  int32_t unit_ = -1;
  clProcess* previous_ = nullptr;
  int8_t step_ = kOpened;
  int32_t walkSlot_ = -1;
  int32_t savedX_ = 0, savedY_ = 0;
  uint8_t savedFacing_ = 0;
  uint8_t moved_ = 0;
};

extern clMoveSelect gMoveSelect;
