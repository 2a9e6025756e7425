// Script lines: a line is a record of its event's section in the event file,
// a 32-bit command id followed by the command's operands. ExecLine hands the
// line to its command and moves on to the next line.
#include <cstdarg>
#include <cstdio>

#include "engine/datafile.h"
#include "engine/log.h"
#include "events/sceeve.h"

namespace {
// Whole record length of commands 0-16 (command 3 has none: it is no command).
constexpr size_t kLineLength[17] = {9, 16, 22, 0, 28, 22, 5, 23, 42, 88, 55, 8, 7, 25, 68, 33, 16};
constexpr uint32_t kLastCommand = 16;
}  // namespace

size_t clSceEve::LineLength(uint32_t id) { return id <= kLastCommand ? kLineLength[id] : 0; }

void clSceEve::LineFault(const char* prefix, const char* format, ...) {
  char text[256];
  int n = std::snprintf(text, sizeof text, "%sEve:%d Line:%d ", prefix, runEvent_, curLine_);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof text) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, sizeof text - static_cast<size_t>(n), format, args);
    va_end(args);
  }
  AddLogLine(text, -1);
}

void clSceEve::ExecLine() {
  if (!hasFile_ || !IsRunning() || runEvent_ < 0 || runEvent_ >= kEvents) return;
  const auto offset = GetSectionRecordOffset(eventFile_, runEvent_, curLine_);
  const size_t room = offset ? eventFile_.size() - *offset : 0;
  // A line too short for its command's operands is skipped as a wrong id.
  uint32_t id = 0xFFFFFFFFu;
  if (room >= 4) {
    const uint8_t* p = eventFile_.data() + *offset;
    id = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
  }
  const bool known = id <= kLastCommand && id != 3 && room >= LineLength(id);
  if (!known) {
    LineFault("錯誤的事件命令碼: ", "ID:%d", static_cast<int32_t>(id));
  } else {
    uint8_t* line = eventFile_.data() + *offset;
    switch (id) {
      case 0: CmdSystem(line); break;
      case 1: CmdMessage(line); break;
      case 2: CmdFlag(line); break;
      case 4: CmdPlayAni(line); break;
      case 5: CmdLoadAni(line); break;
      case 6: CmdFreeAni(line); break;
      case 7: CmdAniCtrl(line); break;
      case 8: SetMTIcon(line); break;
      case 9: SetMCIcon(line); break;
      case 10: CmdIcon(line); break;
      case 11: CmdSetPara(line); break;
      case 12: CmdReinforce(line); break;
      case 13: CmdCursor(line); break;
      case 14: CmdScreen(line); break;
      case 15: CmdJump(line); break;
      case 16: CmdVar(line); break;
      default: break;
    }
  }
  // Commands that load another map or leave the map have released the image.
  ++curLine_;
}
