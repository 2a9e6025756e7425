// Fuzzes screen transitions: the input is a transition file, painted
// directly (its first frames into a work image from a snapshot pool) and
// started through the engine ("Data" folder, snapshot, frame steps).
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {
const std::string& DataDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qir-fuzz-transition-XXXXXX";
    std::string d = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((d + "/Data").c_str(), 0755);
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static clImage pool, work;
  static const bool made = pool.Create(640, 480, 2) && work.Create(736, 576, 2);
  if (!made) return 0;
  const ByteSpan file(data, size);
  for (int32_t frame = -1; frame < 4; ++frame) work.DrawRle(&pool, 48, 48, file, frame);
  work.DrawRle(&pool, -100, 500, file, 0);

  static const bool engineImages = gScreen.Create(736, 576, 2) && gEngine.GetSnapshot().Create(640, 480, 2);
  if (!engineImages) return 0;
  gBaseDir = DataDir();
  if (std::FILE* f = std::fopen((DataDir() + "/Data/F.fbx").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  gEngine.LoadTransition("F.fbx");
  for (int i = 0; i < 6; ++i) gEngine.StepTransition();
  ClearLog();
  return 0;
}
