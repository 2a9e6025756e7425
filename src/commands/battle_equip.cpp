// The battle equip screen: the bag in two columns, the value table with its
// preview, the keys and the mouse.
#include "commands/battle_equip.h"

#include <array>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/item_use.h"
#include "data/chardata.h"
#include "data/equip_preview.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"

clBattleEquip gBattleEquip;

namespace {
constexpr int32_t kListFrom = 2;
// Inside the row's mouse cell (offsets 1-150 from the row's x in the right column).
constexpr int32_t kMarkerDX = 1, kIconDX = 22, kNameDX = 40, kNameDY = 4, kMarkerAfterDX = 126;
constexpr int32_t kTextX = 98, kText1Y = 308, kText2Y = 344;

constexpr std::array<clBattleEquip::ValueRow, clBattleEquip::kValueRows> kTable{{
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
}  // namespace

const clBattleEquip::ValueRow& clBattleEquip::GetValueRow(int32_t n) { return kTable[static_cast<size_t>(n)]; }

int32_t clBattleEquip::PreviewDigits(int32_t current, int32_t preview) {
  if (preview < current) return kLowerDigits;
  if (preview > current) return kHigherDigits;
  return kSameDigits;
}

bool clBattleEquip::Open(int32_t unit) {
  const int32_t rows = ListedItemRows(gScene.GetIcon(unit));
  if (rows == 0) return false;
  Begin(unit, rows);
  return true;
}

void clBattleEquip::Draw() {
  DrawWindow(kBase);
  const clIcon* icon = Icon();
  if (icon != nullptr) {
    if (openingFrame_ >= kListFrom) {
      for (int32_t r = 0; r < count_; ++r) {
        const int32_t x = kColumnX + kColumnWidth * (r % 2), y = kRowY + kRowHeight * (r / 2);
        const int32_t colour =
            r == row_ ? kSelectedColour : icon->CanEquip(r + 1) ? kUsableColour : kUnusableColour;
        DrawItemRow(*icon, r + 1, x + kIconDX, x + kNameDX, y + kNameDY, colour);
        if (r == row_) DrawMarkers(x + kMarkerDX, x + kMarkerAfterDX, y);
      }
      if (row_ >= 0 && row_ < count_) {
        const int32_t item = icon->GetRecord().items[static_cast<size_t>(row_ + 1)];
        DrawTextIn(kTextX, kText1Y, kUsableColour, ItemData.GetText1(item));
        DrawTextIn(kTextX, kText2Y, kUsableColour, ItemData.GetText2(item));
      }
    }
    const clCharData* now = icon->GetCharData();
    const EffectParams none{};
    for (const ValueRow& v : kTable) {
      if (v.currentX < 0) continue;
      DrawNumber(&gScreen, v.currentX, v.currentY, now->GetData(v.attribute), kSameDigits, kDigitAdvance, v.format, 0,
                 none);
    }
    if (row_ >= 0 && row_ < count_ && icon->CanEquip(row_ + 1)) {
      const clIcon& preview = gEquipPreview.Make(*icon, icon->GetRecord().items[static_cast<size_t>(row_ + 1)]);
      const clCharData* then = preview.GetCharData();
      for (const ValueRow& v : kTable) {
        const int32_t value = then->GetData(v.attribute);
        DrawNumber(&gScreen, v.previewX, v.previewY, value, PreviewDigits(now->GetData(v.attribute), value),
                   kDigitAdvance, v.format, 0, none);
      }
    }
  }
  if (StepOpening()) ReturnToPrevious();
}

void clBattleEquip::OnKeyDown(int32_t) {
  TwoColumnListKey(gKeyInput.GetKey());
}

void clBattleEquip::OnMouseMove(int32_t x, int32_t y, int32_t) {
  const int32_t row = TwoColumnRowAt(x, y, kMouseLeft, kMouseRight, kMouseSplit, kMouseTop, kRowHeight, count_);
  if (row >= 0) row_ = row;
}

void clBattleEquip::OnLButtonDown(int32_t, int32_t, int32_t) {
  clIcon* icon = Icon();
  if (icon == nullptr || count_ <= 0) return;
  if (icon->CanEquip(row_ + 1)) {
    gIntFace.PlayFrameSound(kSoundConfirm);
    icon->Equip(row_ + 1);
  } else {
    gIntFace.PlayFrameSound(kSoundRefused);
  }
}

void clBattleEquip::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  if (const clIcon* icon = Icon()) gCursor.MoveTo(icon->GetX(), icon->GetY());
  open_ = 0;
}
