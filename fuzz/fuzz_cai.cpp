// Fuzzes the combat-scene description loader over arbitrary file bytes (banks
// from a fixed folder), then runs a few frames of what it loaded.
#include <cstddef>
#include <cstdint>

#include "combat_fuzz_support.h"
#include "engine/engine.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cf::UseDataDir();
  cf::WriteFile(cf::DataDir() + "/ComTxt/F.CAI", Bytes(data, data + size));
  if (gCombat.LoadCAI("F")) cf::RunFrames(8);
  gCombat.Release();
  gEngine.ClearDraw();
  ClearLog();
  return 0;
}
