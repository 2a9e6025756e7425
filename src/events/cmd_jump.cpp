// Command 15, jump: moves the running event to another of its lines when a
// condition over the script variables, the turn, the money, the rating, the
// living units of a camp, a story flag or the attacked list holds.
#include <cstring>
#include <string_view>

#include "battle/scene.h"
#include "data/flagmap.h"
#include "engine/types.h"
#include "events/sceeve.h"

namespace {
constexpr size_t kTarget = 4, kCondition = 8, kVar1 = 9, kVar2 = 11, kConstant = 13, kFlag = 17, kFlagWidth = 16;
constexpr int32_t kVariables = 48;

bool ValidVariable(int32_t n) { return n >= 0 && n < kVariables; }

// The six comparisons =, !=, >, >=, <, <= in the order of the conditions.
bool Compare(int32_t which, int32_t a, int32_t b) {
  switch (which) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a > b;
    case 3: return a >= b;
    case 4: return a < b;
    default: return a <= b;
  }
}
// =, >=, <= (turn, money, camp counts).
bool EqAtLeastAtMost(int32_t which, int32_t a, int32_t b) { return which == 0 ? a == b : which == 1 ? a >= b : a <= b; }
}  // namespace

void clSceEve::CmdJump(const uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(15))};
  const int32_t target = r.I32(kTarget);
  const int32_t condition = r.U8(kCondition);
  const int32_t var1 = r.I16(kVar1), var2 = r.I16(kVar2);
  const int32_t c = r.I32(kConstant);
  if (target < 0 || target > lineCount_) {
    LineFault("", "不正確的轉移目標: %d(0-%d)", target, lineCount_);
    return;
  }
  if (condition >= 1 && condition <= 12 && !ValidVariable(var1)) {
    LineFault("", "變數1編號錯誤: %d", var1);
    return;
  }
  if (condition >= 1 && condition <= 6 && !ValidVariable(var2)) {
    LineFault("", "變數2編號錯誤: %d", var2);
    return;
  }
  // The name is read within its 16 bytes: the line ends right after them.
  const char* name = reinterpret_cast<const char*>(line + kFlag);
  const std::string_view flag(name, strnlen(name, kFlagWidth));
  if ((condition == 37 || condition == 38) && !gFlagMap.IsDefined(flag)) {
    LineFault("", "旗標名稱錯誤: %.*s", static_cast<int>(flag.size()), flag.data());
    return;
  }
  const int32_t phase = gScene.GetPhase();
  const int32_t turn = phase / 3 + 1, side = phase % 3;
  bool holds = false;
  if (condition == 0) {
    holds = true;
  } else if (condition <= 6) {
    holds = Compare(condition - 1, gScene.GetVer(var1), gScene.GetVer(var2));
  } else if (condition <= 12) {
    holds = Compare(condition - 7, gScene.GetVer(var1), c);
  } else if (condition <= 15) {
    holds = EqAtLeastAtMost(condition - 13, turn, c);
  } else if (condition <= 21) {
    // 16/17 own side, 18/19 allies, 20/21 enemies: is, is not.
    const bool is = side == (condition - 16) / 2;
    holds = (condition % 2 == 0) ? is : !is;
  } else if (condition <= 24) {
    holds = EqAtLeastAtMost(condition - 22, gScene.GetMoney(), c);
  } else if (condition <= 27) {
    const int32_t rating = gScene.GetRating();
    holds = condition == 25 ? rating == c : condition == 26 ? rating > c : rating < c;
  } else if (condition <= 36) {
    const int32_t camp = (condition - 28) / 3 + 1;
    holds = EqAtLeastAtMost((condition - 28) % 3, CountCampIcon(camp), c);
  } else if (condition == 37) {
    holds = gFlagMap.GetFlag(flag);
  } else if (condition == 38) {
    holds = !gFlagMap.GetFlag(flag);
  } else if (condition == 39) {
    for (int32_t i = 0; i < attackedCount_ && !holds; ++i) holds = attacked_[static_cast<size_t>(i)] == c;
  }
  // The runner moves on by one after the command: the target runs next.
  if (holds) curLine_ = target - 1;
}
