// The figures a unit would have with an item equipped: one scratch unit piece
// kept for the whole program (no piece is made per frame), shared by every
// screen that previews equipment. One program-wide object, gEquipPreview.
#pragma once
#include <array>
#include <cstdint>
#include <span>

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

// One line of an equipment screen's value table: the attribute, its format
// and the places of its current value (a current x below 0: not drawn) and
// of its previewed value.
struct EquipValueRow {
  int32_t attribute;
  const char* format;
  int32_t currentX, currentY, previewX, previewY;
};

namespace equip_values {
// Digit sets of the first battle interface bank: current values and equal
// previews, lowered previews, raised previews.
constexpr int32_t kSameDigits = 76, kLowerDigits = 86, kHigherDigits = 121, kDigitAdvance = 8;
// The table of the battle's and the town's equipment screens.
extern const std::array<EquipValueRow, 14> kScreenRows;
// The digit set of a previewed value against the current one.
int32_t PreviewDigits(int32_t current, int32_t preview);
// The current values of the rows and, with then, the previewed ones.
void Draw(std::span<const EquipValueRow> rows, const clCharData& now, const clCharData* then);
}  // namespace equip_values
