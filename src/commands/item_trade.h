// The item exchange between the acting unit and a neighbouring own unit; the
// requester of the target selection that picks the neighbour. One
// program-wide object, gItemTrade.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "commands/battle_window.h"

class clItemTrade : public clBattleWindow {
 public:
  static constexpr int32_t kBase = 204;
  static constexpr int32_t kGiver = 0, kReceiver = 1;
  static constexpr int32_t kRowY = 181, kRowHeight = 25;
  static constexpr std::array<int32_t, 2> kListX{82, 408};
  static constexpr std::array<int32_t, 2> kNameX{148, 474};
  static constexpr int32_t kNameY = 120;
  static constexpr int32_t kMouseTop = 133;
  static constexpr std::array<int32_t, 2> kMouseLeft{81, 406}, kMouseRight{234, 559};
  static constexpr int32_t kBagLimit = 12;

  // Giver = the request's actor, receiver = its first hit unit; opens when
  // either side lists a row. Answers 0.
  int32_t OnTargetChosen(const RangeData& range) override;

  int32_t GetActive() const { return active_; }
  int32_t GetSideRow(int32_t side) const { return sides_[Side(side)].row; }
  int32_t GetSideCount(int32_t side) const { return sides_[Side(side)].count; }
  int32_t GetSideUnit(int32_t side) const { return sides_[Side(side)].unit; }
  bool IsChanged() const { return changed_ != 0; }

  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  // Tests: back to the state of program start.
  void Reset() { *this = clItemTrade(); }

 private:
  struct SideState {
    int32_t row = 0;
    int32_t count = 0;
    int32_t unit = -1;
  };
  static size_t Side(int32_t side) { return side == kReceiver ? 1 : 0; }
  void Activate(int32_t side);
  void Finish();

  std::array<SideState, 2> sides_{};
  int32_t active_ = kGiver;
  uint8_t changed_ = 0;
};

extern clItemTrade gItemTrade;
