/*
 * Maps command codes to their names and parameter counts, and words back to codes. A code is
 * simply a position in the table, so both directions share one array.
 */
#include "combat/command_table.h"

#include <array>
#include <cstring>

namespace {

constexpr int32_t kNamed = 55;

// Order is meaning here: five entries a row, so "ELSE" opening the sixth row is code 25. A missing
// entry would leave a null name, which FindCommand passes to strlen.
constexpr std::array<CommandInfo, kNamed> kNamedCommands = {{
    {"命令結束", 0},   {"結束執行", 0},   {"轉移張數", 1},   {"移動鏡頭", 3},   {"相移鏡頭", 3},
    {"移動目標", 4},   {"相移目標", 4},   {"播放目標", 2},   {"關閉目標", 1},   {"改變優先權", 2},
    {"比較參零", 2},   {"比較參一", 2},   {"比較參二", 2},   {"比較參三", 2},   {"比較參四", 2},
    {"比較參五", 2},   {"比較參六", 2},   {"比較參七", 2},   {"比較參八", 2},   {"比較參九", 2},
    {"震動鏡頭", 5},   {"震動目標", 6},   {"參常運算", 3},   {"參數運算", 3},   {"產生殘影", 4},
    {"ELSE", 0},       {"單色循環", 4},   {"單色閃動", 5},   {"單色透明", 5},   {"單色色光", 5},
    {"波浪抖動", 4},   {"分割目標", 5},   {"線段變形", 6},   {"改變大小", 6},   {"水平翻轉", 4},
    {"垂直翻轉", 4},   {"斜向翻轉", 4},   {"單色閃動層", 5}, {"單色透明層", 5}, {"單色色光層", 5},
    {"單色循環層", 4}, {"儲存背景", 2},   {"視窗模式", 2},   {"旋轉目標", 8},   {"馬賽克層", 5},
    {"馬賽克", 5},     {"CLEAR", 0},      {"播放音效", 1},   {"生命修正", 2},   {"法力修正", 2},
    {"傷害結算", 0},   {"下一目標", 0},   {"正常效果", 1},   {"縮放畫面", 5},   {"產生亂數", 3},
}};

constexpr CommandInfo kNameless = {"", 0};

}  // namespace

const CommandInfo* GetCommandInfo(int32_t code) {
  if (code < 0 || code >= combatcmd::kCount) return nullptr;
  // Codes 55 to 109 are valid but share one nameless entry, so callers get a non-null result.
  return code < kNamed ? &kNamedCommands[static_cast<size_t>(code)] : &kNameless;
}

int32_t GetCommandParamCount(int32_t code) {
  const CommandInfo* info = GetCommandInfo(code);
  return info != nullptr ? info->params : 0;
}

int32_t FindCommand(std::string_view word) {
  if (word.empty()) return -1;
  for (int32_t code = 0; code < kNamed; ++code) {
    const char* name = kNamedCommands[static_cast<size_t>(code)].name;
    // Comparing lengths first rejects prefixes and lets word come without a terminator.
    if (word.size() == std::strlen(name) && std::memcmp(word.data(), name, word.size()) == 0) return code;
  }
  return -1;
}
