// Command 1, a message over the map with its speaker and face, and command 2,
// a story flag on or off.
#include <cstring>
#include <string_view>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/types.h"
#include "events/sceeve.h"

namespace {
namespace msg {
constexpr size_t kNumber = 4, kByPerson = 6, kSpeaker = 7, kFace = 9, kVariant = 11, kFocus = 12, kTime = 13,
                 kWait = 15, kBlock = 12;
}  // namespace msg
namespace flag {
constexpr size_t kOn = 4, kName = 5, kNameWidth = 16;
}  // namespace flag

// The unit of the map with that person id that is not lying defeated; -1 for none.
int32_t FindSpeakerByPerson(int32_t person) {
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    if (gScene.GetIcon(i)->GetCharData()->GetData(attr::kPersonId) == person && !gScene.CheckDead(i)) return i;
  }
  return -1;
}
}  // namespace

void clSceEve::CmdMessage(const uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(1))};
  const int32_t raw = r.I16(msg::kSpeaker);
  int32_t speaker = raw;
  if (raw == -2) {
    speaker = runActor_;
  } else if (r.U8(msg::kByPerson) != 0 && raw >= 0) {
    speaker = FindSpeakerByPerson(raw);
  }
  const bool exists = speaker >= 0 && speaker < gScene.GetIconCount();
  bool cursorShown = false;
  if (speaker >= 0 && !gScene.CheckDead(speaker)) {
    if (exists) {
      const clIcon* icon = gScene.GetIcon(speaker);
      FocusTile(icon->GetX(), icon->GetY(), r.U8(msg::kFocus));
    }
    cursorShown = true;
  }
  gMessage.Show(r.U16(msg::kNumber), this);
  int32_t face = r.I16(msg::kFace);
  if (face < 0 && exists) face = gScene.GetIcon(speaker)->GetCharData()->GetData(attr::kBaseId);
  if (face >= 0) gMessage.LoadFace(face, r.U8(msg::kVariant));

  SceneEventRecord e;
  e.SetType(17);
  std::memcpy(&e.Image()[9], line + msg::kNumber, msg::kBlock);
  const int32_t time = r.I16(msg::kTime);
  e.SetI32(sev::closemsg::kShowCursor, cursorShown ? 1 : 0);
  e.SetI32(sev::closemsg::kFramesLeft, time > 0 ? time : -1);
  gScene.AddSceneEvent(e);
  if (r.U8(msg::kWait) != 0) Wait();
  if (cursorShown) gCursor.Show(1);
}

void clSceEve::CmdFlag(const uint8_t* line) {
  // The name is read within its field; nothing is written into the line.
  const char* name = reinterpret_cast<const char*>(line + flag::kName);
  const std::string_view view(name, strnlen(name, flag::kNameWidth));
  if (!gFlagMap.IsDefined(view)) {
    LineFault("", "無效的旗標名稱:%.*s", static_cast<int>(view.size()), view.data());
    return;
  }
  const uint8_t on = line[flag::kOn];
  if (on > 1) {
    LineFault("", "無效的旗標命令");
    return;
  }
  gFlagMap.SetFlag(view, on == 1);
}
