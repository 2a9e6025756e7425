// A music stream file is read whole before it plays, up to a stated size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "platform/sdl/sdl_media.h"

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    path = (std::filesystem::temp_directory_path() / "qir-music-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) path.clear();
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(MusicFile, ReadWholeUpToTheLimit) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  struct Case {
    size_t bytes;
    bool read;
  };
  const Case cases[] = {{0, true}, {10, true}, {100, true}, {101, false}, {65536 * 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    fx::Bytes data(c.bytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    const std::string path = dir.path + "/1.mp3";
    ASSERT_TRUE(fx::WriteFile(path, data));
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_EQ(plat::ReadMusicFile(path, out, 100), c.read);
    EXPECT_EQ(out, c.read ? data : std::vector<uint8_t>{});
  }
  std::vector<uint8_t> out;
  EXPECT_FALSE(plat::ReadMusicFile(dir.path + "/missing.mp3", out, 100));
}

TEST(MusicFile, ALargerFileThanTheGameReadsIsRefusedUnread) {
  // A sparse file: its size costs no disk, and reading it would take long.
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string path = dir.path + "/2.mp3";
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(plat::kMaxMusicFileBytes) + 1), 0);
  close(fd);
  std::vector<uint8_t> out;
  EXPECT_FALSE(plat::ReadMusicFile(path, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(out.capacity(), 0u);  // nothing of its size was made
}

}  // namespace
