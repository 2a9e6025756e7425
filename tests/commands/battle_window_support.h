// Shared set-up of the system menu, options, goal window and status tests:
// the command world with a window bank of 320 small squares of known
// colours, digit banks whose frames are squares narrower than any digit
// advance (so each digit is read back from its own column), and readers
// for both.
#pragma once
#include <string>

#include "commands/command_test_support.h"
#include "commands/computer_test_support.h"
#include "commands/goalview.h"
#include "commands/group_move.h"
#include "commands/option.h"
#include "commands/status.h"
#include "commands/system_menu.h"

namespace bwt {

constexpr int32_t kWindowFrames = 320;
constexpr int32_t kDigitSide = 8;
inline uint16_t WindowColour(int32_t frame) { return static_cast<uint16_t>(0x0400 + frame); }
inline uint16_t DigitColour(int32_t frame) { return static_cast<uint16_t>(0x2000 + frame); }

// Frame k: one square of side `side` and colour base + k at the part's origin.
inline fx::Bytes SquareBank(int32_t frames, int32_t side, uint16_t base) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = side;
  for (int32_t k = 0; k < frames; ++k) {
    const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(static_cast<uint16_t>(base + k)))});
    b.AddSpriteFrame(sprite);
  }
  b.groups[0] = frames;
  return fx::BuildSf2(b);
}

// The frame of the window bank drawn last at screen pixel (x, y), -1 for none.
inline int32_t WindowAt(int32_t x, int32_t y) {
  const int32_t k = gScreen.GetPixel(x, y) - 0x0400;
  return k >= 0 && k < kWindowFrames ? k : -1;
}

// A number drawn with DrawNumber at screen (x, y): one character per
// advance, the digit of the frame found there counted from first, a blank
// where no frame of that digit set lies.
inline std::string ReadNumber(int32_t x, int32_t y, int32_t chars, int32_t first, int32_t advance) {
  std::string s;
  for (int32_t i = 0; i < chars; ++i) {
    const int32_t d = gScreen.GetPixel(x + i * advance, y) - 0x2000 - first;
    s.push_back(d >= 0 && d <= 9 ? static_cast<char>('0' + d) : ' ');
  }
  return s;
}
class BattleWindows : public cpt::ComputerWorld {
 protected:
  void SetUp() override {
    cpt::ComputerWorld::SetUp();
    ASSERT_TRUE(gComAni.Attach(std::make_shared<const Bytes>(SquareBank(kWindowFrames, 16, 0x0400)), false));
    for (size_t n = 0; n < gWbar.size(); ++n)
      ASSERT_TRUE(gWbar[n].Attach(std::make_shared<const Bytes>(SquareBank(kWindowFrames, kDigitSide, 0x2000)), false));
  }
};

}  // namespace bwt
