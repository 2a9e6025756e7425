// The movie back end lives in a module of its own, "qirmovie.so" beside the
// program (src/platform/ffmpeg/), so that its video libraries are loaded
// only when movies are wanted: neither the program's start nor a test that
// plays no movie pays for them. ModuleMovieLibrary opens the module when the
// first movie opens, waiting for it or (the game) on a thread of its own; a
// module that cannot be loaded makes every movie one that cannot be opened,
// and says so once.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
  // given, runs on that thread before the load). Until it is loaded, a movie
  // whose file is there opens at once and shows no picture; its pictures
  // start when the module is in, or its frame count becomes 0 when it cannot
  // be opened after all.
  void BeginLoading(std::function<void()> first = {});
  // From now on no Open waits for the module: while the module's file is
  // there and not yet loaded, a movie opens as above, and the load begins
  // once that movie's first (empty) picture has been shown, so that the load
  // never delays it.
  void LoadInBackground() { background_ = true; }

  void SetAudioSink(AudioSink* sink) override;
  void SetReport(MovieReport report) override;
  // Without BeginLoading, the first call loads the module and waits for it.
  std::unique_ptr<Movie> Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) override;

  bool LoadBegun() const { return loadBegun_; }
  // True once the load has ended, loaded or not (never waits).
  bool LoadEnded() const { return loadEnded_.load(std::memory_order_acquire); }

 private:
  friend class PendingMovie;
  void Load();
  // The module's library once the load has ended (waits for it; loads it
  // when no load has begun); null when the module could not be loaded.
  MovieLibrary* Library();

  const std::string path_;
  MovieClock clock_;
  AudioSink* sink_ = nullptr;
  MovieReport report_;
  bool background_ = false;
  bool loadBegun_ = false;
  std::atomic<bool> loadEnded_{false};
  std::thread loader_;
  // Written by the load, read by the game's thread only after it has ended.
  std::unique_ptr<MovieLibrary> library_;
  std::string error_;
  bool wired_ = false;
  bool reported_ = false;
};

}  // namespace plat
