// Fuzzes the battle map load: the input is split into the map's files
// (chunks of a u16 length and the bytes; 0xFFFF leaves the file out) in the
// order "Map01.dat", "Map01.DTL", "Map01.cod", "Map01.txt", "Eve01.dat",
// "g.fb2", "g.mpl", written loose into a scratch folder; map 1 loads and a
// few frames run over it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "battle/cursor.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

class NoParty : public PartyList {
 public:
  clIcon* FindIcon(int32_t) override { return nullptr; }
};

const std::string& Scratch() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qir-fuzz-map-XXXXXX";
    std::string d = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((d + "/Map").c_str(), 0755);
    mkdir((d + "/Scene").c_str(), 0755);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    BuildMixTables();
    gScreen.Create(736, 576, 2);
    gBaseDir = Scratch();
    return true;
  }();
  (void)ready;
  static const char* const kFiles[] = {"Scene/Map01.dat", "Scene/Map01.DTL", "Map/Map01.cod", "Scene/Map01.txt",
                                       "Scene/Eve01.dat", "Map/g.fb2",       "Map/g.mpl"};
  size_t at = 0;
  for (const char* file : kFiles) {
    const std::string path = Scratch() + "/" + file;
    size_t length = 0;
    bool present = true;
    if (at + 2 <= size) {
      length = data[at] | (data[at + 1] << 8);
      at += 2;
      present = length != 0xFFFF;
      if (length > size - at) length = size - at;
    }
    if (!present) {
      unlink(path.c_str());
      continue;
    }
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      if (length > 0) std::fwrite(data + at, 1, length, f);
      std::fclose(f);
    }
    at += length;
  }
  NoParty party;
  if (gScene.LoadMap(1, party)) {
    for (int i = 0; i < 4; ++i) {
      gScene.Update();
      gScene.EnterDrawList();
      gEngine.DrawAll();
      gScene.PostUpdate();
      gEngine.ClearDraw();
      gScene.SetCursor(gCursor.GetX() + 200, gCursor.GetY() + 150);
    }
  }
  gScene.Release();
  gEngine.SetProcess(nullptr);
  ClearLog();
  return 0;
}
