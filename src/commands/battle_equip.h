// The battle equip screen: equips or takes off a bag item and previews what
// the selected item would do to the unit's figures. One program-wide object,
// gBattleEquip.
#pragma once
#include <cstdint>

#include "commands/battle_window.h"
#include "data/equip_preview.h"

class clBattleEquip : public clBattleWindow {
 public:
  static constexpr int32_t kBase = 216;
  static constexpr int32_t kColumnX = 213, kColumnWidth = 165, kRowY = 86, kRowHeight = 26;
  static constexpr int32_t kMouseLeft = 165, kMouseRight = 480, kMouseTop = 35, kMouseSplit = 330;
  // Digit sets of the first interface bank: the current values and equal
  // previews, lowered previews, raised previews.
  static constexpr int32_t kSameDigits = equip_values::kSameDigits, kLowerDigits = equip_values::kLowerDigits,
                           kHigherDigits = equip_values::kHigherDigits, kDigitAdvance = equip_values::kDigitAdvance;

  // Opens with at least two items in the bag.
  bool Open(int32_t unit);

  // One line of the value table: the attribute, its format and places (a
  // current x below 0: not drawn).
  using ValueRow = EquipValueRow;
  static constexpr int32_t kValueRows = 14;
  static const ValueRow& GetValueRow(int32_t n);

  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  // Tests: back to the state of program start.
  void Reset() { *this = clBattleEquip(); }
};

extern clBattleEquip gBattleEquip;
