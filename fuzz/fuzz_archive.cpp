// Fuzzes the archive lookup: the input is written as the "Data" archive of a
// scratch base directory, then members are looked up by name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/datafile.h"
#include "engine/settings.h"

namespace {
// The scratch base directory, removed when the fuzzer exits.
char gDir[] = "/tmp/qir-fuzz-archive-XXXXXX";
const char* BaseDir() {
  static const char* const dir = [] {
    if (!mkdtemp(gDir)) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(gDir, ec);
    });
    return gDir;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gBaseDir = BaseDir();
  const std::string path = gBaseDir + "/Data.dat";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  static const char* const kNames[] = {"ITEM.DAT", "item.dat", "A", "ABCDEFGHIJKLMNOPQRSTUVWXY",
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ", ""};
  for (const char* name : kNames) {
    if (auto bytes = LoadDataFile("Data", name)) {
      volatile size_t n = bytes->size();
      (void)n;
    }
  }
  if (FilePtr s = OpenDataFile("Data", "ITEM.DAT", "rt")) {
    while (std::fgetc(s.get()) != EOF) {
    }
  }
  return 0;
}
