// Writing save files so that a failure or a killed program never costs the
// old save: the bytes go to a temporary file in the save's folder, which is
// flushed to the disk, renamed over the old file, and the folder is flushed.
// Every step is checked; a failed step removes the temporary file and leaves
// the old save as it was. A temporary file left behind by a kill carries a
// name no save is ever read under.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The steps of a save, for the fault switch.
enum class SaveStep { kNone, kOpen, kWrite, kFsync, kRename, kFolderFsync };

// Tests: makes one step of every later save fail (or misbehave).
struct SaveFault {
  SaveStep step = SaveStep::kNone;
  // kWrite: the write that reaches this byte writes up to it and then fails.
  size_t failAtByte = 0;
  // kWrite with shortWrites: no failure, but every write call takes at most
  // a few bytes (the writer must go on until everything is written).
  bool shortWrites = false;
  // When set, called once the file holds failAtByte bytes, instead of failing
  // (a test's child process waits there to be killed).
  void (*pauseAt)() = nullptr;
};
void SetSaveFault(const SaveFault& fault);
void ClearSaveFault();

// The name of the temporary file a save of `name` is written through.
std::string SaveTempName(const std::string& name);

// Writes size bytes as dir/name. An existing file whose name differs only in
// case is replaced under its own name. False when any step failed; the old
// file is then unchanged and no temporary file is left.
bool WriteSaveFile(const std::string& dir, const std::string& name, const uint8_t* data, size_t size);

// The path of dir/name matched case-insensitively (the name as given when no
// file matches).
std::string SavePath(const std::string& dir, const std::string& name);

}  // namespace plat
