// The sample data set: each area of the game adds its files through a
// registered step; the builder then writes every folder as an archive.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"

namespace sample {

struct SampleSet {
  std::string outDir;
  // Archive members by folder word ("Data", "City", ...), written as "<folder>.dat".
  std::map<std::string, std::vector<fx::ArchiveMember>> archives;
  // Loose files relative to outDir ("Music/1.mp3", "MOVE/Logo.mov").
  std::map<std::string, fx::Bytes> looseFiles;

  void Add(const std::string& folder, const std::string& name, fx::Bytes data) {
    archives[folder].push_back({fx::Upper(name), std::move(data)});
  }
};

using Step = std::function<void(SampleSet&)>;
// Register a step at static-initialisation time; steps run in name order.
struct Register {
  Register(const char* name, Step step);
};

}  // namespace sample
