// The command vocabulary of combat scenes: 110 codes, each with its name (as
// written in the description files' macros) and the number of parameters that
// follow it in a command list.
#pragma once
#include <cstdint>
#include <string_view>

namespace combatcmd {
enum : int32_t {
  kStop = 0,            // end of the list (under a set condition)
  kEnd = 1,             // finish the scene
  kJump = 2,            // continue the layer at another frame
  kMoveCamera = 3,
  kShiftCamera = 4,
  kMoveTarget = 5,
  kShiftTarget = 6,
  kPlay = 7,
  kClose = 8,
  kPriority = 9,
  kCompareP0 = 10,      // 10-19: compare P0-P9
  kCompareP9 = 19,
  kShakeCamera = 20,
  kShakeTarget = 21,
  kCalcConst = 22,
  kCalcParam = 23,
  kAfterimage = 24,
  kElse = 25,
  kEffectFirst = 26,    // 26-45: drawing effects
  kColourCycle = 26,
  kColourFlash = 27,
  kColourFade = 28,
  kColourLight = 29,
  kWave = 30,
  kSplit = 31,
  kLineDeform = 32,
  kResize = 33,
  kFlipH = 34,
  kFlipV = 35,
  kFlipD = 36,
  kScreenFlash = 37,
  kScreenFade = 38,
  kScreenLight = 39,
  kScreenCycle = 40,
  kSaveScreen = 41,
  kWindow = 42,
  kRotate = 43,
  kScreenMosaic = 44,
  kMosaic = 45,
  kEffectLast = 45,
  kClear = 46,
  kSound = 47,
  kChangeHP = 48,
  kChangeMP = 49,
  kSettleHit = 50,
  kNextTarget = 51,
  kNormal = 52,
  kZoomScreen = 53,
  kRandom = 54,
  kCount = 110,
};
}  // namespace combatcmd

struct CommandInfo {
  const char* name;  // Big5, at most 10 bytes; empty for codes 55-109
  int8_t params;
};

// Entry of a code 0-109; null for any other.
const CommandInfo* GetCommandInfo(int32_t code);
// Parameter count of a code; 0 outside the table.
int32_t GetCommandParamCount(int32_t code);
// The code named by a word (compared byte for byte), or -1.
int32_t FindCommand(std::string_view word);
