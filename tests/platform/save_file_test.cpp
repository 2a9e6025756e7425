// The save writer: a new file arrives whole or not at all, the old one stays
// whole through every failed step and through a kill, the temporary file never
// outlives a failure, and a save spelt in another case is replaced in place.
#include "platform/save_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as an empty vector, so a missing save fails a comparison with
// non-empty bytes instead of throwing.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Opening truncates what was there, and the stream's destructor flushes and closes before the
// function returns, so the next reader sees all the bytes.
void WriteAll(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15. As 7 is odd, the values repeat only
// after 256 bytes, and shifted or stale data shows up in a comparison.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

class SaveWriter : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qt::MakeTempDir(); }
  void TearDown() override {
    // The fault outlives the call that sets it, so it is cleared here as well, even when a failed
    // assertion has left a test early.
    plat::ClearSaveFault();
    qt::RemoveTree(dir_);
  }
  // Lists every entry, so a leftover temporary file shows up beside the save. Sorting is needed
  // because directory iteration has no fixed order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

TEST_F(SaveWriter, WritesANewFileAndReplacesAnOldOneWhole) {
  const Bytes first = Pattern(1000, 1), second = Pattern(300, 9);
  ASSERT_TRUE(plat::WriteSaveFile(dir_, "Vek001.sav", first.data(), first.size()));
  EXPECT_EQ(ReadAll(dir_ + "/Vek001.sav"), first);
  ASSERT_TRUE(plat::WriteSaveFile(dir_, "Vek001.sav", second.data(), second.size()));
  EXPECT_EQ(ReadAll(dir_ + "/Vek001.sav"), second);  // shorter: nothing of the old tail
  EXPECT_EQ(Names(), std::vector<std::string>{"Vek001.sav"});
}

TEST_F(SaveWriter, ShortWritesAreContinuedUntilEverythingIsWritten) {
  const Bytes data = Pattern(1001, 3);
  plat::SetSaveFault({.step = plat::SaveStep::kWrite, .shortWrites = true});
  ASSERT_TRUE(plat::WriteSaveFile(dir_, "VEK.SAV", data.data(), data.size()));
  EXPECT_EQ(ReadAll(dir_ + "/VEK.SAV"), data);
}

TEST_F(SaveWriter, ASaveSpeltInAnotherCaseIsReplacedUnderItsOwnName) {
  WriteAll(dir_ + "/vek05.sav", Pattern(10, 0));
  const Bytes data = Pattern(20, 5);
  ASSERT_TRUE(plat::WriteSaveFile(dir_, "VEK05.SAV", data.data(), data.size()));
  // On a file system that tells case apart, writing under the requested name would leave two
  // entries here.
  EXPECT_EQ(Names(), std::vector<std::string>{"vek05.sav"});
  EXPECT_EQ(ReadAll(dir_ + "/vek05.sav"), data);
}

struct FaultCase {
  const char* name;
  plat::SaveFault fault;
};

TEST_F(SaveWriter, EveryFailedStepKeepsTheOldFileAndLeavesNothingElse) {
  const Bytes old = Pattern(500, 77), fresh = Pattern(800, 11);
  const size_t n = fresh.size();
  // With n = 800 the write faults fall at bytes 0, 1, 400 and 799, so even a file lacking just its
  // last byte must not replace the old one. The folder flush is left out because it ends with the
  // new file in place; it has its own test.
  const FaultCase cases[] = {
      {"open", {.step = plat::SaveStep::kOpen}},
      {"write at byte 0", {.step = plat::SaveStep::kWrite, .failAtByte = 0}},
      {"write at byte 1", {.step = plat::SaveStep::kWrite, .failAtByte = 1}},
      {"write half-way", {.step = plat::SaveStep::kWrite, .failAtByte = n / 2}},
      {"write one before the end", {.step = plat::SaveStep::kWrite, .failAtByte = n - 1}},
      {"fsync", {.step = plat::SaveStep::kFsync}},
      {"rename", {.step = plat::SaveStep::kRename}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so that one case's outcome cannot affect the next.
    WriteAll(dir_ + "/Vek003.sav", old);
    plat::SetSaveFault(c.fault);
    EXPECT_FALSE(plat::WriteSaveFile(dir_, "Vek003.sav", fresh.data(), fresh.size()));
    plat::ClearSaveFault();
    EXPECT_EQ(ReadAll(dir_ + "/Vek003.sav"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"Vek003.sav"});
  }
}

// Here false does not mean that the old save is still there. The new bytes are already under the
// final name when the folder flush fails, so a caller must not take the failure as a rollback.
TEST_F(SaveWriter, AFailedFolderFlushIsReportedWithTheNewFileWhole) {
  WriteAll(dir_ + "/VEK.SAV", Pattern(50, 1));
  const Bytes fresh = Pattern(70, 2);
  plat::SetSaveFault({.step = plat::SaveStep::kFolderFsync});
  EXPECT_FALSE(plat::WriteSaveFile(dir_, "VEK.SAV", fresh.data(), fresh.size()));
  EXPECT_EQ(ReadAll(dir_ + "/VEK.SAV"), fresh);
  EXPECT_EQ(Names(), std::vector<std::string>{"VEK.SAV"});
}

TEST_F(SaveWriter, AMissingFolderFailsWithoutCreatingIt) {
  const Bytes data = Pattern(10, 0);
  EXPECT_FALSE(plat::WriteSaveFile(dir_ + "/gone", "Vek001.sav", data.data(), data.size()));
  EXPECT_TRUE(Names().empty());
}

// Global because pauseAt is given a plain function, which cannot capture the pipe. The child
// inherits both ends through fork.
int gPipe[2];
// Runs in the child from within the write. It sends one byte to tell the parent that the pause is
// reached and then never returns, which freezes the writer until the kill.
void SignalAndWait() {
  const char c = 'k';
  if (::write(gPipe[1], &c, 1) != 1) _exit(3);
  for (;;) ::pause();
}

TEST_F(SaveWriter, AWriterKilledMidWriteLeavesTheOldSaveWhole) {
  const Bytes old = Pattern(400, 21), fresh = Pattern(4000, 8);
  WriteAll(dir_ + "/VEK07.SAV", old);
  ASSERT_EQ(::pipe(gPipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::SetSaveFault({.step = plat::SaveStep::kWrite, .failAtByte = 2000, .pauseAt = &SignalAndWait});
    // Should this call return, _exit leaves at once. Returning from the test body instead would
    // run TearDown in the child and remove the folder the parent is still using.
    plat::WriteSaveFile(dir_, "VEK07.SAV", fresh.data(), fresh.size());
    _exit(2);  // never reached while the parent kills at the pause
  }
  ::close(gPipe[1]);
  char c = 0;
  // Blocks until the child has paused. The parent's own write end is closed first, so a child that
  // dies early makes read return 0 and fail the test, not hang it.
  ASSERT_EQ(::read(gPipe[0], &c, 1), 1);  // the child holds 2000 bytes in its temporary file
  ::close(gPipe[0]);
  EXPECT_EQ(ReadAll(dir_ + "/" + plat::SaveTempName("VEK07.SAV")).size(), 2000u);
  // SIGKILL cannot be caught, so no cleanup code runs in the child and the temporary file stays
  // behind. waitpid then makes sure the child is gone before the files are compared.
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadAll(dir_ + "/VEK07.SAV"), old);
  // The leftover is never the save, and the next save replaces both cleanly.
  EXPECT_EQ(plat::SavePath(dir_, "VEK07.SAV"), dir_ + "/VEK07.SAV");
  ASSERT_TRUE(plat::WriteSaveFile(dir_, "VEK07.SAV", fresh.data(), fresh.size()));
  EXPECT_EQ(ReadAll(dir_ + "/VEK07.SAV"), fresh);
  EXPECT_EQ(Names(), std::vector<std::string>{"VEK07.SAV"});
}

}  // namespace
