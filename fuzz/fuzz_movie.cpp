// Fuzzes the movie reader: any file must open or be refused without a picture
// larger than the display, and a movie that opens must decode and copy its
// frames to a display-sized surface without reading or writing outside them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ffmpeg/movie_decoder.h"

namespace {
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int kMaxFrames = 8;

// Takes the movie's sound and checks only that it comes in whole frames.
class Sink : public plat::AudioSink {
 public:
  int32_t Rate() const override { return 44100; }
  void QueueAudio(const int16_t* stereo, size_t frames) override {
    if (frames > 0 && stereo == nullptr) __builtin_trap();
    for (size_t i = 0; i < frames * 2; ++i) sum_ += stereo[i];
  }
  void ClearAudio() override {}

 private:
  int64_t sum_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes as a file with no name on the disk.
  const int fd = memfd_create("qir-movie", 0);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  if (written == size) {
    Sink sink;
    plat::FfmpegMovieLibrary library([] { return int64_t{0}; });
    library.SetAudioSink(&sink);
    std::unique_ptr<plat::Movie> movie = library.Open("/proc/self/fd/" + std::to_string(fd), kWidth, kHeight);
    if (movie) {
      if (movie->Width() > kWidth || movie->Height() > kHeight || movie->Width() <= 0 || movie->Height() <= 0) {
        __builtin_trap();
      }
      std::vector<uint16_t> surface(static_cast<size_t>(kWidth) * kHeight);
      for (int i = 0; i < kMaxFrames && movie->CurrentFrame() < movie->FrameCount(); ++i) {
        movie->DecodeFrame();
        movie->CopyToSurface(surface.data(), kWidth * 2, kWidth, kHeight, (i & 1) != 0);
        movie->NextFrame();
      }
    }
  }
  close(fd);
  return 0;
}
