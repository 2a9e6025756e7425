/*
 * Saves a file by writing a temporary one in the same folder and renaming it over the target.
 * WriteSaveFile finds the target through SavePath, writes with WriteAll, then flushes, closes and
 * renames in that order, since an earlier rename could put unflushed data under the save's name.
 * The file-wide gFault alters later saves until it is cleared.
 */
#include "platform/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace plat {

namespace {

SaveFault gFault;

// Small enough that a short-writing fault needs many calls for any save.
constexpr size_t kShortWrite = 7;

std::string Join(const std::string& dir, const std::string& name) {
  return (dir.empty() ? std::string(".") : dir) + "/" + name;
}

// The name of an existing file in dir equal to name but for case, or empty.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  while (dirent* ent = readdir(d)) {
    if (strcasecmp(ent->d_name, name.c_str()) == 0) {
      // A match that differs in case is kept while the search goes on: asked for SAVE1 with both
      // Save1 and SAVE1 present, the result is SAVE1 in whichever order they are read.
      found = ent->d_name;
      if (found == name) break;  // the exact name wins over other spellings
    }
  }
  closedir(d);
  return found;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  const bool faulty = gFault.step == SaveStep::kWrite;
  bool paused = false;
  size_t done = 0;
  // The second condition gives a pause its turn when failAtByte equals size, where done < size no
  // longer holds.
  while (done < size || (faulty && gFault.pauseAt != nullptr && !paused && done == gFault.failAtByte)) {
    size_t chunk = size - done;
    if (faulty && gFault.shortWrites) {
      chunk = std::min(chunk, kShortWrite);
    } else if (faulty && done < gFault.failAtByte) {
      // Ends the write exactly at the fault: with size 100 and failAtByte 10 the first call offers
      // 10 bytes, and the next round finds done at 10.
      chunk = std::min(chunk, gFault.failAtByte - done);
    } else if (faulty && done == gFault.failAtByte) {
      if (gFault.pauseAt == nullptr) {
        errno = ENOSPC;
        return false;
      }
      if (!paused) {
        paused = true;
        gFault.pauseAt();
        continue;
      }
    }
    const ssize_t n = ::write(fd, data + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// kWrite is left to WriteAll, which fails part way through the data.
bool Fails(SaveStep step) { return gFault.step == step && !(step == SaveStep::kWrite); }

}  // namespace

void SetSaveFault(const SaveFault& fault) { gFault = fault; }
void ClearSaveFault() { gFault = SaveFault(); }

std::string SaveTempName(const std::string& name) { return name + ".part"; }

std::string SavePath(const std::string& dir, const std::string& name) {
  const std::string existing = FindNoCase(dir, name);
  return Join(dir, existing.empty() ? name : existing);
}

bool WriteSaveFile(const std::string& dir, const std::string& name, const uint8_t* data, size_t size) {
  const std::string target = SavePath(dir, name);
  const std::string temp = Join(dir, SaveTempName(name));

  int fd = Fails(SaveStep::kOpen) ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size);
  ok = ok && !Fails(SaveStep::kFsync) && ::fsync(fd) == 0;
  // close stands first so that it runs even after a failed write; with ok in front the descriptor
  // would leak.
  ok = ::close(fd) == 0 && ok;
  ok = ok && !Fails(SaveStep::kRename) && std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The new name is in place; flushing the folder makes the rename itself last.
  const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  const bool synced = !Fails(SaveStep::kFolderFsync) && ::fsync(dirFd) == 0;
  ::close(dirFd);
  return synced;
}

}  // namespace plat
