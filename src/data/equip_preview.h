// The figures a unit would have with an item equipped: one scratch unit piece
// kept for the whole program (no piece is made per frame), shared by every
// screen that previews equipment. One program-wide object, gEquipPreview.
#pragma once
#include <cstdint>

#include "data/icon.h"

class clEquipPreview {
 public:
  // The unit's whole record (battle-only counters kept), its first
  // unequipped slot dropped, the item added and, when the unit may wear it,
  // equipped. The piece stays valid until the next call.
  const clIcon& Make(const clIcon& unit, int32_t item);
  const clIcon& Get() const { return piece_; }
  // Tests: back to the state of program start.
  void Reset() { piece_.CopyRecordFrom(empty_); }

 private:
  clIcon piece_;
  clIcon empty_;
};

extern clEquipPreview gEquipPreview;
