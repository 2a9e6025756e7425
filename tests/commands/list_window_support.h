// Shared set-up of the battle list-window tests: the command world with the
// window tables, a window bank of coloured squares, interface banks whose
// digits and marks are small coloured squares, a bag builder and a reader of
// drawn numbers.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/battle_equip.h"
#include "commands/command_test_support.h"
#include "commands/item_drop.h"
#include "commands/item_menu.h"
#include "commands/item_trade.h"
#include "commands/item_use.h"
#include "commands/skill_menu.h"
#include "fixtures/battle_windows.h"

namespace cmt {

// A bag: slot 0 (never listed), the listed items from slot 1 on, and the
// slots to equip once the unit is placed.
struct Bag {
  int16_t hidden = fx::kRing;
  std::vector<int16_t> listed;
  std::vector<int32_t> equipped;
};

inline void GiveBag(fx::BattleUnit& u, const Bag& bag) {
  u.items.clear();
  u.items.push_back(bag.hidden);
  u.items.insert(u.items.end(), bag.listed.begin(), bag.listed.end());
}
inline void EquipBag(int32_t unit, const Bag& bag) {
  for (int32_t slot : bag.equipped) ASSERT_TRUE(gScene.GetIcon(unit)->Equip(slot));
}

// One drawn digit: the set (first frame of its digit set) and the digit.
struct Digit {
  int32_t set = -1, digit = -1;
  bool operator==(const Digit&) const = default;
};
inline Digit ReadDigit(int32_t x, int32_t y) {
  const int32_t frame = gScreen.GetPixel(x + 1, y + 1) - fx::DigitColour(0);
  if (frame < 0 || frame >= 140) return Digit{};
  for (int32_t set : {121, 96, 86, 76}) {
    if (frame >= set && frame < set + 10) return Digit{set, frame - set};
  }
  return Digit{};
}
// A drawn number of n digits with advance 8: its value, and its set when
// every digit has the same one (-1 otherwise or when nothing is drawn).
struct Number {
  int32_t value = 0, set = -1;
  bool operator==(const Number&) const = default;
};
inline Number ReadNumber(int32_t x, int32_t y, int32_t digits, int32_t advance = 8) {
  Number n;
  for (int32_t i = 0; i < digits; ++i) {
    const Digit d = ReadDigit(x + advance * i, y);
    if (d.set < 0) return Number{0, -1};
    if (i == 0) n.set = d.set;
    if (d.set != n.set) return Number{0, -1};
    n.value = n.value * 10 + d.digit;
  }
  return n;
}

class WindowWorld : public CommandWorld {
 protected:
  void SetUp() override {
    CommandWorld::SetUp();
    tables = fx::WindowTables();
    bt::LoadTables(tables);
    ASSERT_TRUE(gComAni.Attach(
        std::make_shared<const Bytes>(fx::SquareBank(232, fx::kPanelSquare, &fx::PanelColour)), false));
    ASSERT_TRUE(gWbar[0].Attach(
        std::make_shared<const Bytes>(fx::SquareBank(140, fx::kDigitSquare, &fx::DigitColour)), false));
    ASSERT_TRUE(gWbar[2].Attach(
        std::make_shared<const Bytes>(fx::SquareBank(60, fx::kDigitSquare, &fx::MarkColour)), false));
  }

  // a and b, two own units side by side at (1, 0) and (2, 0), an enemy far
  // away, and a recording screen current beneath the windows.
  void TwoUnits(const fx::BattleUnit& a, const fx::BattleUnit& b) {
    Place({"0 a b 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 e"}, {a, b, bt::Unit('e', 3)});
    CursorTo(1, 1);
    gEngine.SetProcess(&below);
    Sounds().clear();
  }
  static fx::BattleUnit Own(char letter) {
    fx::BattleUnit u = bt::Unit(letter, 1);
    u.strength = 40;
    u.stamina = 20;
    u.attrs[attr::kBaseMove] = 5;
    return u;
  }
  void Frames(int n) { w.h.RunFrames(n); }
  // One frame over a blank work image (the small map leaves the rest of the
  // image as the frames before drew it).
  void FreshFrame() {
    gScreen.Clear(0);
    w.h.RunFrames(1);
  }
  template <typename F>
  void Until(F done, int cap = 50) {
    w.h.RunUntil(done, cap);
  }

  std::vector<std::string> journal;
  qt::RecordingProcess below{"below", &journal};
};

}  // namespace cmt
