// Shared by the combat-scene fuzz targets: a data folder of loose files
// (small sprite banks in "ComAni" and "ComBack", one sound) made once, and a
// minimal bank writer whose frames carry command codes and no pictures.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/types.h"

namespace cf {

struct BankFrame {
  int32_t delay = 1;
  std::array<int32_t, 12> codes{};
};

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bank of frames without parts (94-byte frame records), group g holding groups[g] frames.
inline Bytes Bank(const std::vector<BankFrame>& frames, const std::array<uint16_t, 33>& groups = {}) {
  const size_t table = 126, records = table + 4 * frames.size();
  Bytes b(records + 94 * frames.size(), 0);
  b[0] = 'S';
  b[1] = 'F';
  b[2] = '2';
  Put16(b, 7, 8);
  Put16(b, 9, 8);
  Put16(b, 20, static_cast<uint32_t>(frames.size()));
  Put32(b, 22, static_cast<uint32_t>(table));
  for (size_t off : {32u, 42u, 52u}) Put32(b, off, static_cast<uint32_t>(b.size()));
  for (size_t g = 0; g < groups.size(); ++g) Put16(b, 60 + 2 * g, groups[g]);
  for (size_t i = 0; i < frames.size(); ++i) {
    const size_t at = records + 94 * i;
    Put32(b, table + 4 * i, static_cast<uint32_t>(at));
    Put16(b, at + 32, 0xFFFF);
    Put16(b, at + 34, static_cast<uint32_t>(frames[i].delay));
    for (size_t k = 0; k < 12; ++k) Put32(b, at + 36 + 4 * k, static_cast<uint32_t>(frames[i].codes[k]));
  }
  return b;
}

inline void WriteFile(const std::string& path, const Bytes& data) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
}

// The data folder: banks "A000", "A001", "B" (ComAni), "B0", "Back000" (ComBack), "S.wav".
inline const std::string& DataDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qir-fuzz-combat-XXXXXX";
    std::string d = mkdtemp(pattern) ? pattern : "/tmp";
    for (const char* sub : {"/ComAni", "/ComBack", "/ComTxt"}) mkdir((d + sub).c_str(), 0755);
    const Bytes two = Bank({BankFrame{}, BankFrame{}});
    for (const char* name : {"A000.sf2", "A001.sf2", "B.sf2"}) WriteFile(d + "/ComAni/" + name, two);
    for (const char* name : {"B0.sf2", "Back000.sf2"}) WriteFile(d + "/ComBack/" + name, Bank({BankFrame{}}));
    WriteFile(d + "/ComAni/S.wav", Bytes{'R', 'I', 'F', 'F'});
    return d;
  }();
  return dir;
}

inline void UseDataDir() {
  gBaseDir = DataDir();
  CombatRecord& r = gCombat.GetRecord();
  r = CombatRecord{};
  r.targetCount = 2;
  r.results[0].hits = 2;
  r.results[1].hits = 1;
}

// A few frames of the scene, as the engine runs them (without the draw pass).
inline void RunFrames(int n) {
  for (int i = 0; i < n && gCombat.GetLayerCount() > 0; ++i) {
    gCombat.Update();
    gCombat.EnterDrawList();
    gCombat.PostUpdate();
    gEngine.ClearDraw();
  }
}

}  // namespace cf
