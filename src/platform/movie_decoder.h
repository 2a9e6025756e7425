// Movies decoded with FFmpeg: any container and codec it reads. Pictures
// become 16-bit RGB555 or RGB565, sound goes to an audio sink as 16-bit
// stereo, and frames fall due by a clock that tests can replace.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/media.h"

namespace plat {

class FfmpegMovieLibrary : public MovieLibrary {
 public:
  // Microseconds from any fixed start; steady time when not given.
  using Clock = std::function<int64_t()>;
  explicit FfmpegMovieLibrary(Clock clock = {});

  void SetAudioSink(AudioSink* sink) override { sink_ = sink; }
  std::unique_ptr<Movie> Open(const std::string& path) override;

 private:
  Clock clock_;
  AudioSink* sink_ = nullptr;
};

}  // namespace plat
