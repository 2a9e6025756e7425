// Fuzzes the town interpreter: the input is split into a town script and a
// message text (each a u16 length and the bytes) and menu answers (the rest),
// written loose as "City01.dat" and "City01.txt" into a scratch folder; town 1
// loads and frames run, each taking one answer byte as a key, a click or a
// mouse move for whichever screen is current, until the answers are spent.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "battle/scene.h"
#include "dialogue/message.h"
#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "town/city.h"
#include "town/city_fade.h"
#include "town/city_option.h"

namespace {

const std::string& Scratch() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qir-fuzz-town-XXXXXX";
    std::string d = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((d + "/City").c_str(), 0755);
    return d;
  }();
  return dir;
}

void WriteChunk(const char* name, const uint8_t* data, size_t size, size_t& at) {
  size_t length = 0;
  if (at + 2 <= size) {
    length = data[at] | (data[at + 1] << 8);
    at += 2;
    if (length > size - at) length = size - at;
  }
  const std::string path = Scratch() + "/City/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (length > 0) std::fwrite(data + at, 1, length, f);
    std::fclose(f);
  }
  at += length;
}

constexpr int32_t kKeys[8] = {13, 32, 27, 46, 38, 40, 37, 39};
constexpr int kMaxFrames = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    BuildMixTables();
    gScreen.Create(736, 576, 2);
    gBaseDir = Scratch();
    return true;
  }();
  (void)ready;
  size_t at = 0;
  WriteChunk("City01.dat", data, size, at);
  WriteChunk("City01.txt", data, size, at);
  gCity.LoadCity(1);
  for (int frame = 0; frame < kMaxFrames && at < size; ++frame, ++at) {
    const uint8_t b = data[at];
    const int32_t key = kKeys[(b >> 3) & 7];
    switch (b & 7) {
      case 1: gEngine.OnLButtonDown(b, b, 1); break;
      case 2: gEngine.OnRButtonDown(b, b, 2); break;
      case 3:
        gKeyInput.KeyDown(key);
        gEngine.OnKeyDown(key);
        gKeyInput.KeyUp(key);
        break;
      case 4: gEngine.OnMouseMove(b * 2, b * 2 - 60, 0); break;
      default: break;
    }
    ++gFrameCount;
    gEngine.ClearDraw();
    if (clProcess* p = gEngine.GetProcess()) p->Update();
    if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
    gEngine.DrawAll();
    if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
  }
  gCity.Reset();
  gCityOption.Reset();
  gCityFade.Reset();
  gColorBoxPool.Reset();
  gMessage.Reset();
  gScene.Reset();
  gSceEve.Reset();
  gKeyInput.Reset();
  gEngine.ClearDraw();
  gEngine.SetProcess(nullptr);
  gEngine.SetQuitRequest(0);
  ClearLog();
  return 0;
}
