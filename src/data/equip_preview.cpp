// The equipment preview's scratch piece.
#include "data/equip_preview.h"

clEquipPreview gEquipPreview;

const clIcon& clEquipPreview::Make(const clIcon& unit, int32_t item) {
  piece_.CopyRecordFrom(unit);
  for (int32_t slot = 0; slot < piece_.GetItemCount(); ++slot) {
    if (!piece_.IsEquipped(slot)) {
      piece_.RemoveItem(slot);
      break;
    }
  }
  const int32_t slot = piece_.AddItem(item);
  if (slot >= 0 && piece_.CanEquip(slot)) piece_.Equip(slot);
  return piece_;
}
