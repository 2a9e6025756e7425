// The equipment preview's scratch piece.
#include "data/equip_preview.h"

#include "engine/engine.h"
#include "engine/image.h"

clEquipPreview gEquipPreview;

const clIcon& clEquipPreview::Make(const clIcon& unit, int32_t item) {
  // Work on a copy of the record, so trying the item on leaves the real unit as it was.
  piece_.CopyRecordFrom(unit);
  for (int32_t slot = 0; slot < piece_.GetItemCount(); ++slot) {
    if (!piece_.IsEquipped(slot)) {
      // This frees room in a full bag: at most 3 of 12 slots are worn, so one that is not worn
      // turns up.
      piece_.RemoveItem(slot);
      break;
    }
  }
  const int32_t slot = piece_.AddItem(item);
  // Equip toggles, but a slot just added is not worn yet, so here it puts the item on. An item the
  // unit may not wear stays in the bag and leaves the figures alone.
  if (slot >= 0 && piece_.CanEquip(slot)) piece_.Equip(slot);
  return piece_;
}

namespace equip_values {

const std::array<EquipValueRow, 14> kScreenRows{{
    {attr::kMaxHP, "%05d", 105, 424, 160, 424},
    {attr::kMaxMP, "%04d", 113, 446, 160, 446},
    {attr::kAttackPower, "%04d", 129, 467, 174, 467},
    {attr::kDefencePower, "%04d", 129, 491, 174, 491},
    {attr::kMagicPower, "%04d", 276, 422, 320, 423},
    {attr::kReduceType0, "%03d", 283, 444, 320, 444},
    {attr::kHitRate, "%03d", 283, 466, 320, 466},
    {attr::kEvasion, "%03d", 283, 488, 318, 488},
    {attr::kMovement, "%02d", 432, 422, 462, 422},
    {attr::kResist63, "%03d", -1, -1, 444, 445},
    {attr::kResist64, "%03d", -1, -1, 444, 466},
    {attr::kResist60, "%03d", -1, -1, 444, 488},
    {attr::kResist61, "%03d", -1, -1, 615, 423},
    {attr::kResist62, "%03d", -1, -1, 615, 445},
}};

int32_t PreviewDigits(int32_t current, int32_t preview) {
  // A current 120 against a preview of 135 picks the raised digits, 110 the lowered ones.
  if (preview > current) return kHigherDigits;
  if (preview < current) return kLowerDigits;
  return kSameDigits;
}

void Draw(std::span<const EquipValueRow> rows, const clCharData& now, const clCharData* then) {
  const EffectParams none{};
  for (const EquipValueRow& v : rows) {
    if (v.currentX < 0) continue;
    DrawNumber(&gScreen, v.currentX, v.currentY, now.GetData(v.attribute), kSameDigits, kDigitAdvance, v.format, 0,
               none);
  }
  // Without a second set of data only the current column is drawn.
  if (then == nullptr) return;
  for (const EquipValueRow& v : rows) {
    const int32_t value = then->GetData(v.attribute);
    DrawNumber(&gScreen, v.previewX, v.previewY, value, PreviewDigits(now.GetData(v.attribute), value), kDigitAdvance,
               v.format, 0, none);
  }
}

}  // namespace equip_values
