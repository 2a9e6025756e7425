// Fuzzes the town interpreter and the screens it opens: the input is split
// into a town script and a message text (each a u16 length and the bytes) and
// answers (the rest), written loose as "City01.dat" and "City01.txt" into a
// scratch folder; town 1 loads with a party of three with items and a
// few entries in the shared bag, and frames run, each taking an answer byte
// as a key, a click or a mouse move (two more bytes for the position) for
// whichever screen is current (menus, shops, party screens, status), until
// the answers are spent.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "battle/scene.h"
#include "commands/status.h"
#include "data/basedata.h"
#include "data/icon.h"
#include "data/itemdata.h"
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
#include "town/equip_screen.h"
#include "town/item_transfer.h"
#include "town/party_view.h"
#include "town/shop_buy.h"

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
constexpr int kMaxFrames = 48;

// A table file: one section of `count` zeroed records from byte 24.
Bytes ZeroTable(size_t count, size_t recordSize) {
  Bytes out(24 + count * recordSize, 0);
  out[0] = 1;
  out[8] = 24;
  out[12] = static_cast<uint8_t>(count);
  return out;
}

// Members 0 and 2 carry items (base record 0), member 1 does not.
void Party(uint8_t seed) {
  for (int32_t m = 0; m < 3; ++m) {
    UnitRecord rec;
    rec.chr.SetData(6, m == 1 ? 1 : 0);
    rec.itemCount = static_cast<uint8_t>(m == 1 ? 0 : 1 + (seed + m) % 12);
    for (int32_t i = 0; i < rec.itemCount; ++i) rec.items[static_cast<size_t>(i)] = static_cast<int16_t>((i + m) % 4);
    clIcon piece;
    piece.Init(nullptr, rec);
    gCity.AddIcon(piece);
  }
  for (int32_t i = 0; i < seed % 20; ++i) gScene.AddBagItem(i % 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    BuildMixTables();
    gScreen.Create(736, 576, 2);
    gBaseDir = Scratch();
    ItemData.LoadFrom(ZeroTable(4, clItemData::kRecordSize));
    Bytes bases = ZeroTable(2, clBaseData::kRecordSize);
    gBaseData.LoadFrom(bases);
    InstallShops();
    InstallPartyScreens();
    return true;
  }();
  (void)ready;
  size_t at = 0;
  WriteChunk("City01.dat", data, size, at);
  WriteChunk("City01.txt", data, size, at);
  gCity.LoadCity(1);
  Party(size > 0 ? data[size - 1] : 0);
  for (int frame = 0; frame < kMaxFrames && at < size; ++frame, ++at) {
    const uint8_t b = data[at];
    const int32_t key = kKeys[(b >> 3) & 7];
    // A position anywhere in the view from the next two bytes.
    const auto position = [&](int32_t& x, int32_t& y) {
      x = at + 1 < size ? data[at + 1] * 640 / 256 : 0;
      y = at + 2 < size ? data[at + 2] * 480 / 256 : 0;
      at += 2;
    };
    int32_t x = 0, y = 0;
    switch (b & 7) {
      case 1:
        position(x, y);
        gEngine.OnLButtonDown(x, y, 1);
        break;
      case 2: gEngine.OnRButtonDown(b, b, 2); break;
      case 3:
      case 5:
        gKeyInput.KeyDown(key);
        gEngine.OnKeyDown(key);
        gKeyInput.KeyUp(key);
        break;
      case 4:
        position(x, y);
        gEngine.OnMouseMove(x, y, 0);
        break;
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
  gItemTransfer.Reset();
  gEquip.Reset();
  gPartyView.Reset();
  gStatus.Reset();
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
