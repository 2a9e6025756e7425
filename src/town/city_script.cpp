// The town script: fetching lines, the condition levels and the commands.
#include <algorithm>
#include <cstring>
#include <string>

#include "battle/entry_points.h"
#include "battle/scene.h"
#include "data/flagmap.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "town/city.h"
#include "town/city_fade.h"
#include "town/city_option.h"
#include "town/entry_points.h"

namespace {

// Opcodes.
enum : uint32_t {
  // These are the numbers stored in the script data and also the indices of kSizes in
  // TownLineSize, so the two must change together.
  kBackground = 0, kMusic = 1, kOption = 2, kOptionContent = 3, kOptionCase = 4, kOptionEnd = 5, kScene = 6,
  kGoto = 7, kNop = 8, kBuyShop = 9, kSellShop = 10, kOptionElse = 11, kSave = 12, kLoad = 13, kItemTransfer = 14,
  kEquipment = 15, kRoster = 16, kQuit = 17, kMessage = 18, kSetFlag = 19, kBattle = 20, kGiveItem = 21,
  kMoney = 22, kJoin = 23, kIfMoney = 24, kIfItem = 25, kAnswer = 26, kKeepMessage = 27, kResumeBattle = 28,
  kIfFlag = 29, kIfVariable = 30, kIfEnd = 31, kAnswerEnd = 32, kIfElse = 33, kAnswerElse = 34, kTakeItem = 35,
  kTint = 36, kMovie = 37, kEnding = 38,
};

// Which levels a line needs.
enum class Levels { All, IfAnswer, OptionIf, OptionAnswer, None };

// The else and end lines of a block must run while that block is switched off, so their own level
// is left out of the test. There is one level per kind and no stack: an if-end reopens the if
// level whichever if-line closed it.
Levels LevelsOf(uint32_t op) {
  switch (op) {
    case kOption: case kOptionContent: case kOptionCase: case kOptionEnd: case kOptionElse: return Levels::IfAnswer;
    case kAnswer: case kAnswerEnd: case kAnswerElse: return Levels::OptionIf;
    case kIfEnd: case kIfElse: return Levels::OptionAnswer;
    case kNop: return Levels::None;
    default: return Levels::All;
  }
}

int8_t I8(const uint8_t* p, size_t at) { return static_cast<int8_t>(p[at]); }
// Fields are put together byte by byte, low byte first, since many lie at odd offsets (the items
// of kJoin at 7, 9 and 11). The cast restores the sign: FF FF gives -1.
int16_t I16(const uint8_t* p, size_t at) { return static_cast<int16_t>(p[at] | (p[at + 1] << 8)); }
// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not shift
// into the sign bit of an int.
uint32_t U32(const uint8_t* p, size_t at) {
  return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
         (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
}
int32_t I32(const uint8_t* p, size_t at) { return static_cast<int32_t>(U32(p, at)); }

// A 17-byte field as a text of at most 16 bytes.
void CutName(const uint8_t* p, size_t at, char (&out)[clCity::kNameBytes]) {
  // Copies the whole field whatever its text length, so the record must reach at + 17. The minimum
  // sizes see to that: an option content ends at 21 + 17 = 38.
  std::memcpy(out, p + at, clCity::kNameBytes);
  out[clCity::kNameBytes - 1] = 0;
}

// An unknown operator compares as false, which closes the if block that asked.
bool Compare(int32_t left, int32_t op, int32_t right) {
  switch (op) {
    case 0: return left == right;
    case 1: return left != right;
    case 2: return left > right;
    case 3: return left >= right;
    case 4: return left < right;
    case 5: return left <= right;
    default: return false;
  }
}

}  // namespace

// Minimum bytes of a line, its 4-byte opcode included: a buy shop needs 4 + 32 * 2 = 68. The
// result is 0 for kMovie, whose name has no fixed length, and for opcodes beyond the table.
size_t TownLineSize(uint32_t op) {
  static constexpr size_t kSizes[clCity::kLastOpcode + 1] = {
      21, 6, 5, 38, 5, 4, 5, 8, 4, 68,  // 0-9
      4,  4, 4, 4,  4, 4, 4, 4, 9, 22,  // 10-19
      6,  6, 8, 13, 9, 7, 5, 5, 4, 22,  // 20-29
      10, 4, 4, 4,  4, 6, 12, 0, 4,     // 30-38
  };
  return op <= clCity::kLastOpcode ? kSizes[op] : 0;
}

bool clCity::NextLine(Line& out) {
  // The line counter moves on before the record is checked, so while a command runs, line_ already
  // names the next line and line_ - 1 the current one.
  const int32_t index = line_++;
  std::optional<ByteSpan> record;
  if (script_ != nullptr) record = GetSectionRecord(ByteSpan(*script_), scene_, index);
  bool whole = index < lineCount_ && record && record->size() >= 4;
  if (whole) {
    out.p = record->data();
    out.size = record->size();
    out.op = U32(out.p, 0);
    if (out.op == kMovie) {
      // RunLine reads the movie name up to its zero byte, so that byte must lie inside the record.
      // An opcode above kLastOpcode gets no size check here; RunScript rejects it.
      whole = std::memchr(out.p + 4, 0, out.size - 4) != nullptr;
    } else if (out.op <= kLastOpcode) {
      whole = out.size >= TownLineSize(out.op);
    }
  }
  if (!whole) {
    AddLogLinef(-1, "錯誤的執行行號%d-%d", scene_, line_);
    // The town is released on a bad line, so a caller that gets false must stop at once and leave
    // the line unused.
    Release();
    return false;
  }
  return true;
}

void clCity::RunScript() {
  int32_t fileLines = 0;
  // Skipped lines count towards the limit too, so a script that loops through kGoto still gives
  // the frame back. The position stays in line_, and the next call goes on from there.
  for (int32_t n = 0; running_ == 1 && n < kLinesPerFrame; ++n) {
    Line line;
    if (!NextLine(line)) return;
    if (line.op > kLastOpcode) {
      AddLogLinef(-1, "城鎮資料:%d-%d,未定義的命令", scene_, line_ - 1);
      Release();
      return;
    }
    bool holds = false;
    switch (LevelsOf(line.op)) {
      case Levels::All: holds = IsActive(); break;
      case Levels::IfAnswer: holds = ifLevel_ == 1 && answerLevel_ == 1; break;
      case Levels::OptionIf: holds = optionLevel_ == 1 && ifLevel_ == 1; break;
      case Levels::OptionAnswer: holds = optionLevel_ == 1 && answerLevel_ == 1; break;
      case Levels::None: holds = true; break;
    }
    if (!holds) {
      // A skipped shop still ends the frame.
      if (line.op == kBuyShop || line.op == kSellShop) return;
      continue;
    }
    if (!RunLine(line)) return;
    // Background and music lines have a smaller limit of their own, counted only when they really
    // ran.
    if ((line.op == kBackground || line.op == kMusic) && ++fileLines >= kFileLinesPerFrame) return;
  }
}

// The menu's row is not the script's option number, because Option leaves out rows whose flag is
// off. A cancel stays -1, so an option case with the byte FF matches it.
int32_t clCity::ChosenNumber() const { return chosenOption_ < 0 ? -1 : GetOptionNumber(chosenOption_); }

// True lets RunScript take the next line in the same call; false ends the call, as when another
// screen takes over or the town was released. Operands start at offset 4, and NextLine has already
// checked the line's size.
bool clCity::RunLine(const Line& line) {
  const uint8_t* p = line.p;
  switch (line.op) {
    case kBackground: SetBackground(line); return true;
    case kMusic: {
      const int16_t track = I16(p, 4);
      if (track > 0) {
        PlayMusic(track);
      } else {
        StopMusic();
      }
      return true;
    }
    case kOption: Option(I8(p, 4)); return false;
    // Option reads its content lines itself, so one that arrives here has no option before it or
    // exceeds the announced number.
    case kOptionContent:
      AddLogLinef(-1, "城鎮資料:%d-%d,沒有命令'選項'的'選項內容'", scene_, line_ - 1);
      Release();
      return false;
    case kOptionCase: optionLevel_ = ChosenNumber() == I8(p, 4) ? 1 : 0; return true;
    case kOptionEnd: optionLevel_ = 1; return true;
    case kScene: EnterScene(I8(p, 4)); return true;
    case kGoto: {
      const int32_t target = I32(p, 4);
      if (target >= 0 && target < lineCount_) {
        // The target is an absolute line of the scene, counted from 0. The option, if and answer
        // levels stay as they were across the jump.
        line_ = target;
        return true;
      }
      AddLogLinef(-1, "城鎮資料:%d-%d,轉移(GOTO)錯誤", scene_, line_ - 1);
      Release();
      return false;
    }
    case kNop: return true;
    case kBuyShop: {
      int16_t goods[32];
      for (size_t k = 0; k < 32; ++k) goods[k] = I16(p, 4 + 2 * k);
      town_entry::OpenBuyShop(goods);
      return false;
    }
    case kSellShop: town_entry::OpenSellShop(); return false;
    // Flips the level left by the latest case alone; a match in an earlier case is not remembered.
    case kOptionElse: optionLevel_ = optionLevel_ == 1 ? 0 : 1; return true;
    case kSave: town_entry::OpenSave(); return false;
    case kLoad: town_entry::OpenLoad(this); return false;
    case kItemTransfer: town_entry::OpenItemTransfer(); return false;
    case kEquipment: town_entry::OpenEquipment(); return false;
    case kRoster: town_entry::OpenRoster(); return false;
    case kQuit: gEngine.SetQuitRequest(1); return true;
    case kMessage: {
      gMessage.Show(I16(p, 4), this);
      const int16_t portrait = I16(p, 6);
      if (portrait >= 0) gMessage.LoadFace(portrait, I8(p, 8));
      return false;
    }
    case kSetFlag: SetFlag(line); return true;
    case kBattle: {
      // The map number is taken out before Release because p points into the script's data.
      const int16_t map = I16(p, 4);
      Release();
      gScene.LoadMap(map, *this);
      return false;
    }
    case kGiveItem: AddItem(I16(p, 4)); return true;
    case kMoney: gScene.AddMoney(I32(p, 4)); return true;
    case kJoin: JoinIcon(I16(p, 4), I8(p, 6), {I16(p, 7), I16(p, 9), I16(p, 11)}); return true;
    case kIfMoney: ifLevel_ = CmpMoney(I8(p, 4), I32(p, 5)) ? 1 : 0; return true;
    case kIfItem: ifLevel_ = CmpItem(I16(p, 4), I8(p, 6)) ? 1 : 0; return true;
    case kAnswer: answerLevel_ = gMessage.GetSelect() == I8(p, 4) ? 1 : 0; return true;
    case kKeepMessage: keepMessage_ = p[4] != 0 ? 1 : 0; return true;
    case kResumeBattle:
      // Without a sound suspended battle there is nothing to resume, and the town stays.
      if (!gScene.CheckBattleSave("")) return false;
      Release();
      battle_entry::LoadBattle("");
      return false;
    case kIfFlag: ifLevel_ = CmpFlag(line) ? 1 : 0; return true;
    case kIfVariable: ifLevel_ = CmpVariable(I8(p, 4), I8(p, 5), I32(p, 6)) ? 1 : 0; return true;
    case kIfEnd: ifLevel_ = 1; return true;
    case kAnswerEnd: answerLevel_ = 1; return true;
    case kIfElse: ifLevel_ = ifLevel_ == 1 ? 0 : 1; return true;
    case kAnswerElse: answerLevel_ = answerLevel_ == 1 ? 0 : 1; return true;
    case kTakeItem: TakeItem(I16(p, 4)); return true;
    case kTint: gCityFade.Open(p, line.size); return false;
    case kMovie: {
      const std::string name(reinterpret_cast<const char*>(p + 4));
      // The player stops the music; it stays off until a script plays it.
      gMoviePlayer.Play(MoviePath(name), this, false, 0);
      return false;
    }
    case kEnding: town_entry::OpenEnding(); return false;
    default: return false;
  }
}

// Reads the n lines that follow in one go, keeps those whose flag is set and opens the menu on
// them. The limit on n also keeps the writes within the option arrays.
void clCity::Option(int32_t n) {
  if (n < 1 || n > kMaxOptions) {
    AddLogLinef(-1, "城鎮資料:%d-%d:選項數目錯誤(1-16)", scene_, line_);
    Release();
    return;
  }
  optionCount_ = 0;
  for (int32_t k = 0; k < n; ++k) {
    Line content;
    // NextLine has already logged the error and released the town.
    if (!NextLine(content)) return;
    if (content.op != kOptionContent) {
      AddLogLinef(-1, "城鎮資料:%d-%d:沒有預期的'選項內容'命令", scene_, line_);
      Release();
      return;
    }
    char text[kNameBytes], flag[kNameBytes];
    CutName(content.p, 4, text);
    CutName(content.p, 21, flag);
    if (gFlagMap.GetFlag(flag)) {
      std::memcpy(optionTexts_[static_cast<size_t>(optionCount_)].data(), text, kNameBytes);
      // Keeps the position in the script: with three options and the second one's flag off, the
      // rows get the numbers 0 and 2, so choosing the lower row runs case 2.
      optionNumbers_[static_cast<size_t>(optionCount_)] = k;
      ++optionCount_;
    }
  }
  if (optionCount_ == 0) {
    AddLogLinef(-1, "城鎮資料:%d-%d:選項全部不成立", scene_, line_);
    Release();
    return;
  }
  // Stops RunScript while the menu is open. The menu keeps the pointer and writes the choice
  // later, so the target has to be a member and not a local.
  running_ = 0;
  gCityOption.Open(&chosenOption_);
}

void clCity::SetFlag(const Line& line) {
  char name[kNameBytes];
  CutName(line.p, 4, name);
  // An unknown name is logged and skipped, and the script goes on with its next line.
  if (!gFlagMap.IsDefined(name)) {
    AddLogLinef(-1, "城鎮:%d-%d:旗標名稱不存在:%s", scene_, line_, name);
    return;
  }
  gFlagMap.SetFlag(name, line.p[21] != 0);
}

// The party's money is the left side: operator 4 with value 100 holds while there is less than
// 100.
bool clCity::CmpMoney(int32_t op, int32_t value) const { return Compare(gScene.GetMoney(), op, value); }

bool clCity::CmpVariable(int32_t variable, int32_t op, int32_t value) const {
  return Compare(gScene.GetVer(variable), op, value);
}

bool clCity::CmpFlag(const Line& line) const {
  char name[kNameBytes];
  CutName(line.p, 4, name);
  const bool set = gFlagMap.GetFlag(name);
  // The byte after the name says which state is wanted: nonzero asks for a set flag, zero for a
  // clear one.
  return line.p[21] != 0 ? set : !set;
}
