// Scratch folders for benchmarks that read files: made below /tmp, filled
// with files (their folders made as needed), removed at the end.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/types.h"

namespace bench {

// A new folder "/tmp/qir-bench-XXXXXX" ("/tmp" itself when none can be made).
inline std::string MakeScratchDir() {
  char pattern[] = "/tmp/qir-bench-XXXXXX";
  return mkdtemp(pattern) != nullptr ? pattern : "/tmp";
}

// Removes a folder MakeScratchDir made (never "/tmp" itself).
inline void RemoveScratchDir(const std::string& dir) {
  std::error_code ec;
  if (dir.rfind("/tmp/qir-bench-", 0) == 0) std::filesystem::remove_all(dir, ec);
}

inline void WriteFile(const std::string& path, const Bytes& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
}

}  // namespace bench
