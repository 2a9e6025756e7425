// The movie back end lives in a module of its own, "qirmovie.so" beside the
// program (src/platform/ffmpeg/), so that its video libraries are loaded
// only when movies are wanted: a test that plays no movie never pays for
// them. ModuleMovieLibrary opens the module when the first movie opens and
// waits for it, or (the game) loads it on a thread of its own from the start,
// beside the engine's own start, opening there too the movies asked for
// meanwhile; a module that cannot be loaded makes every movie one that
// cannot be opened, and says so once.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media.h"

namespace plat {

// Microseconds from any fixed start; steady time when empty.
using MovieClock = std::function<int64_t()>;

// The module's file name and the one function it exports, which makes its
// movie library (the clock is copied).
inline constexpr char kMovieModuleFile[] = "qirmovie.so";
inline constexpr char kMovieModuleEntry[] = "QirCreateMovieLibrary";
using MovieModuleEntry = MovieLibrary* (*)(const MovieClock* clock);

class ModuleMovieLibrary : public MovieLibrary {
 public:
  explicit ModuleMovieLibrary(std::string modulePath, MovieClock clock = {});
  ~ModuleMovieLibrary() override;
  ModuleMovieLibrary(const ModuleMovieLibrary&) = delete;
  ModuleMovieLibrary& operator=(const ModuleMovieLibrary&) = delete;

  // Starts loading the module on a thread of its own (once; first, when
  // given, runs on that thread before the load). Until the load has ended,
  // a movie whose file is there opens at once and shows no picture; as soon
  // as the module is in, the loading thread opens it and decodes its first
  // picture, which is due from then on (the sound that came with it is kept
  // back until the movie is asked for it), or its frame count becomes 0 when
  // it cannot be opened after all. What the opening has to say reaches the
  // report on the game's thread, once the movie is asked for its picture.
  void BeginLoading(std::function<void()> first = {});

  void SetAudioSink(AudioSink* sink) override;
  void SetReport(MovieReport report) override;
  // Without BeginLoading, the first call loads the module and waits for it.
  std::unique_ptr<Movie> Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) override;

  bool LoadBegun() const { return loadBegun_; }
  // True once the load has ended, loaded or not (never waits).
  bool LoadEnded() const { return loadEnded_.load(std::memory_order_acquire); }

 private:
  friend class PendingMovie;
  struct Request;
  void Load();
  // On the loading thread, after the load: opens the movies asked for while
  // it ran, in order, and marks the load ended once none is left.
  void OpenRequests();
  // The module's library once the load has ended (waits for it; loads it
  // when no load has begun); null when the module could not be loaded.
  MovieLibrary* Library();

  const std::string path_;
  MovieClock clock_;
  AudioSink* sink_ = nullptr;
  MovieReport report_;
  bool loadBegun_ = false;
  // Guards the requests, the sink while the load runs and the end of the
  // load as the loading thread marks it.
  std::mutex mutex_;
  std::vector<std::shared_ptr<Request>> requests_;
  std::atomic<bool> loadEnded_{false};
  std::thread loader_;
  // Written by the load, read by the game's thread only after it has ended.
  std::unique_ptr<MovieLibrary> library_;
  std::string error_;
  bool wired_ = false;
  bool reported_ = false;
};

}  // namespace plat
