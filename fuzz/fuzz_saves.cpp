// Fuzzes the saved-game readers: the input is written as the slot file
// "Vek001.sav", read by the slot list and loaded, and as the suspended
// battle "VEK.SAV", checked and loaded twice: from the title (no map in
// memory, map files absent) and on a map built in memory with three units
// and two chests. Every refused load must leave the game's saved image (and
// the map's units and chests) exactly as they were.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle/entry_points.h"
#include "battle/saved_game.h"
#include "battle/scene.h"
#include "data/chest.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "town/city.h"
#include "town/load_screen.h"
#include "town/save_screen.h"
#include "town/title.h"

namespace {

const std::string& Scratch() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qir-fuzz-saves-XXXXXX";
    std::string d = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((d + "/City").c_str(), 0755);
    // Town 1 exists (its script need not run for the checks).
    for (const char* name : {"/City/City01.dat", "/City/City01.txt"})
      if (FILE* f = std::fopen((d + name).c_str(), "wb")) std::fclose(f);
    return d;
  }();
  return dir;
}

void Write(const char* name, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen((Scratch() + "/" + name).c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

Bytes GameImage() {
  Bytes b;
  gCity.SaveData(b);
  return b;
}

// Map 1 in memory: three units, two chests.
void BuildMap() {
  gScene.Reset();
  gScene.SetMapForTests(10, 8);
  gScene.SetMapNumber(1);
  for (int32_t k = 0; k < 3; ++k) {
    UnitRecord rec;
    rec.x = 48 * k;
    rec.chr.SetData(attr::kCamp, 1 + k);
    rec.chr.SetData(attr::kPresent, 1);
    auto unit = std::make_unique<clIcon>();
    unit->Init(nullptr, rec);
    gScene.AddIcon(std::move(unit));
  }
  for (int32_t k = 0; k < 2; ++k) {
    ChestRecord rec;
    rec.flag[0] = 'N', rec.flag[1] = 'O', rec.flag[2] = 'N', rec.flag[3] = 'E';
    auto chest = std::make_unique<clChest>();
    chest->Setup(k, 1, gScene.GetViewXPtr(), gScene.GetViewYPtr(), rec);
    gScene.AddChest(std::move(chest));
  }
}

Bytes MapImage() {
  Bytes b;
  for (int32_t k = 0; k < gScene.GetIconCount(); ++k) gScene.GetIcon(k)->Save(b, b.size());
  for (int32_t k = 0; k < gScene.GetChestCount(); ++k) gScene.GetChest(k)->Save(b, b.size());
  return b;
}

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    BuildMixTables();
    gScreen.Create(736, 576, 2);
    gBaseDir = Scratch();
    InstallSaveScreens();
    InstallBattleSaves();
    return true;
  }();
  (void)ready;

  // The slot file: listed, then loaded through the load screen's checks.
  Write("Vek001.sav", data, size);
  gLoad.Open(&gTitle);
  const Bytes before = GameImage();
  const ByteSpan file(data, size);
  if (clCity::CheckData(file)) {
    gCity.RestoreData(file);
  } else {
    Require(!gCity.LoadData(file));
    Require(GameImage() == before);
    Require(gLoad.GetPlaySeconds(0) == 0);
  }

  // The suspended battle from the title: no map in memory, none on disk.
  Write("VEK.SAV", data, size);
  gScene.Reset();
  const Bytes game = GameImage();
  Require(!gScene.CheckBattleSave(""));
  Require(!battle_entry::LoadBattle(""));
  Require(GameImage() == game);

  // On a map in memory.
  BuildMap();
  const Bytes map = MapImage(), game2 = GameImage();
  const bool sound = gScene.CheckBattleSave("");
  const bool loaded = battle_entry::LoadBattle("");
  Require(sound == loaded);
  if (!loaded) {
    Require(GameImage() == game2);
    Require(MapImage() == map);
  }

  gCity.Reset();
  gLoad.Reset();
  gTitle.Reset();
  gMessage.Reset();
  gScene.Reset();
  gSceEve.Reset();
  gEngine.ClearDraw();
  gEngine.SetProcess(nullptr);
  ClearLog();
  return 0;
}
