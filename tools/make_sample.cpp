// Builds the sample game's data set into the given folder (the program's folder).
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "sample_set.h"

namespace sample {
namespace {
// Registered steps run in name order, filling one shared SampleSet that main then writes out as
// archives and loose files. The map is a function-local static so that it exists before any
// namespace-scope Register object, in whatever file, inserts into it.
std::map<std::string, Step>& Steps() {
  static std::map<std::string, Step> steps;
  return steps;
}

void MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    // For "a/b" this makes "a", then "a/b"; results are ignored, since existing folders also fail.
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}
}  // namespace

Register::Register(const char* name, Step step) { Steps()[name] = std::move(step); }
}  // namespace sample

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <game folder>\n", argv[0]);
    return 2;
  }
  sample::SampleSet set;
  set.outDir = argv[1];
  sample::MakeDirs(set.outDir);
  // Key order matters: "11_banks" looks up the font that "10_font" added.
  for (auto& [name, step] : sample::Steps()) step(set);
  for (auto& [folder, members] : set.archives) {
    if (!fx::WriteFile(set.outDir + "/" + folder + ".dat", fx::BuildArchive(members))) {
      std::fprintf(stderr, "cannot write %s.dat\n", folder.c_str());
      return 1;
    }
  }
  for (auto& [rel, data] : set.looseFiles) {
    const std::string path = set.outDir + "/" + rel;
    sample::MakeDirs(path.substr(0, path.find_last_of('/')));
    if (!fx::WriteFile(path, data)) {
      std::fprintf(stderr, "cannot write %s\n", rel.c_str());
      return 1;
    }
  }
  return 0;
}
