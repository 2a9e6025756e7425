// Fuzzes the ending: the input is "Fin.txt", written loose into a scratch
// folder beside an empty picture bank; the ending opens, cuts the text into
// lines and runs its whole timeline, drawing now and then, until it hands
// the play back to the town.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "town/city.h"
#include "town/ending.h"

namespace {

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

const std::string& Scratch() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qir-fuzz-ending-XXXXXX";
    std::string d = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((d + "/Data").c_str(), 0755);
    // An empty bank: magic, 48 x 48 tiles, every table at the header's end.
    uint8_t bank[126] = {'S', 'F', '2'};
    bank[7] = bank[9] = 48;
    for (size_t off : {22u, 32u, 42u, 52u}) bank[off] = 126;
    WriteBytes(d + "/Data/Fin.sf2", bank, sizeof bank);
    return d;
  }();
  return dir;
}

constexpr int kMaxSteps = 7000;
constexpr int kDrawEvery = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    gScreen.Create(736, 576, 2);
    gBaseDir = Scratch();
    return true;
  }();
  (void)ready;
  WriteBytes(Scratch() + "/Data/Fin.txt", data, size);
  gEnding.Open();
  for (int step = 0; step < kMaxSteps && gEngine.GetProcess() == &gEnding; ++step) {
    gEnding.Update();
    if (step % kDrawEvery == 0) gEnding.Draw();
    for (int n = 1; n <= clEnding::kTexts; ++n) (void)gEnding.GetText(n)[0];
  }
  if (gEngine.GetProcess() == &gEnding) __builtin_trap();  // the timeline always ends
  gEnding.Reset();
  gEngine.ClearDraw();
  gEngine.SetProcess(nullptr);
  ClearLog();
  return 0;
}
