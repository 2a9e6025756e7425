// Movies decoded with FFmpeg: any container and codec it reads. Pictures
// become 16-bit RGB555 or RGB565, sound goes to an audio sink as 16-bit
// stereo, and frames fall due by a clock that tests can replace. Built into
// the movie module (platform/movie_module.h), never into the program.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/media.h"
#include "platform/movie_module.h"

namespace plat {

class FfmpegMovieLibrary : public MovieLibrary {
 public:
  explicit FfmpegMovieLibrary(MovieClock clock = {});

  void SetAudioSink(AudioSink* sink) override { sink_ = sink; }
  void SetReport(MovieReport report) override { report_ = std::move(report); }
  std::unique_ptr<Movie> Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) override;

 private:
  MovieClock clock_;
  AudioSink* sink_ = nullptr;
  MovieReport report_;
};

}  // namespace plat

extern "C" plat::MovieLibrary* QirCreateMovieLibrary(const plat::MovieClock* clock);
