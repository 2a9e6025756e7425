// Command 0, system: end the event, leave the map for a town, load another
// map, music, the victory and defeat texts, the goal window.
#include "battle/scene.h"
#include "commands/goalview.h"
#include "dialogue/message.h"
#include "engine/music.h"
#include "engine/types.h"
#include "events/sceeve.h"
#include "town/city.h"

namespace {
constexpr size_t kSub = 4, kNumber = 5;
}  // namespace

void clSceEve::CmdSystem(const uint8_t* line) {
  // Leaving the map and loading another free the image that holds this line:
  // everything is read first.
  const uint8_t sub = line[kSub];
  const int32_t n = LeReader{ByteSpan(line, LineLength(0))}.I32(kNumber);
  switch (sub) {
    case 0:
      curLine_ = lineCount_;
      break;
    case 2:
      gScene.ReturnUnitsToParty(gCity);
      gScene.Release();  // also ends this event
      gCity.LoadCity(n);
      break;
    case 3:
      gScene.ReturnUnitsToParty(gCity);
      gScene.LoadMap(n, gCity);  // loads the new map's events, ending this one
      Creat(0, &gScene, trigger::kDirect, -1, -1);
      gScene.Freeze();
      break;
    case 5:
      PlayMusic(n);
      break;
    case 7:
    case 8: {
      char text[200];
      gMessage.GetText(n, text, sizeof text);
      if (sub == 7) {
        gScene.SetWinText(text);
      } else {
        gScene.SetLoseText(text);
      }
      break;
    }
    case 11:
      gGoalView.Open();
      Wait();
      break;
    default:
      break;
  }
}
