#include "platform/movie_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <utility>

namespace plat {

namespace {

bool IsReadableFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// A movie opened while the module was not yet loaded: no picture and never
// due until the module is in; then the movie itself, or a movie of no frames
// when it cannot be opened after all. In the background mode the load begins
// when the movie is asked for its second picture, after the first (empty)
// one has been shown.
class PendingMovie : public Movie {
 public:
  PendingMovie(ModuleMovieLibrary& owner, std::string path, int32_t maxWidth, int32_t maxHeight)
      : owner_(owner), path_(std::move(path)), maxWidth_(maxWidth), maxHeight_(maxHeight) {}

  int32_t Width() const override { return movie_ ? movie_->Width() : 0; }
  int32_t Height() const override { return movie_ ? movie_->Height() : 0; }
  int32_t FrameCount() const override {
    if (movie_) return movie_->FrameCount();
    return failed_ ? 0 : INT32_MAX;
  }
  int32_t CurrentFrame() const override { return movie_ ? movie_->CurrentFrame() : 1; }
  bool IsFrameDue() override {
    if (!Resolved()) return false;
    return movie_ ? movie_->IsFrameDue() : true;
  }
  void DecodeFrame() override {
    if (movie_) movie_->DecodeFrame();
  }
  void NextFrame() override {
    if (movie_) movie_->NextFrame();
  }
  void CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t width, int32_t height, bool rgb565) override {
    if (movie_) movie_->CopyToSurface(pixels, pitchBytes, width, height, rgb565);
  }

 private:
  // Opens the movie once the module's load has ended; false before.
  bool Resolved() {
    if (movie_ || failed_) return true;
    if (!owner_.LoadBegun()) {
      if (asked_) owner_.BeginLoading();
      asked_ = true;
      return false;
    }
    if (!owner_.LoadEnded()) return false;
    MovieLibrary* library = owner_.Library();
    if (library) movie_ = library->Open(path_, maxWidth_, maxHeight_);
    failed_ = movie_ == nullptr;
    return true;
  }

  ModuleMovieLibrary& owner_;
  const std::string path_;
  const int32_t maxWidth_, maxHeight_;
  std::unique_ptr<Movie> movie_;
  bool asked_ = false;
  bool failed_ = false;
};

ModuleMovieLibrary::ModuleMovieLibrary(std::string modulePath, MovieClock clock)
    : path_(std::move(modulePath)), clock_(std::move(clock)) {}

ModuleMovieLibrary::~ModuleMovieLibrary() {
  if (loader_.joinable()) loader_.join();
  // The module itself stays loaded until the program ends: the libraries it
  // brought in may keep state of their own, and unloading them buys nothing.
  library_.reset();
}

void ModuleMovieLibrary::BeginLoading(std::function<void()> first) {
  if (loadBegun_) return;
  loadBegun_ = true;
  loader_ = std::thread([this, first = std::move(first)] {
    if (first) first();
    Load();
  });
}

void ModuleMovieLibrary::Load() {
  void* module = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    error_ = why ? why : "dlopen failed";
  } else if (auto entry = reinterpret_cast<MovieModuleEntry>(dlsym(module, kMovieModuleEntry))) {
    library_.reset(entry(&clock_));
    if (!library_) error_ = "the module made no movie library";
  } else {
    error_ = std::string("no ") + kMovieModuleEntry + " in " + path_;
  }
  loadEnded_.store(true, std::memory_order_release);
}

MovieLibrary* ModuleMovieLibrary::Library() {
  if (!loadBegun_) {
    loadBegun_ = true;
    Load();
  } else if (loader_.joinable()) {
    loader_.join();
  }
  if (!library_) {
    if (!reported_) {
      reported_ = true;
      std::fprintf(stderr, "qir: movies cannot play: %s\n", error_.c_str());
      if (report_) report_("無法載入影片模組: " + FileName(path_));
    }
    return nullptr;
  }
  if (!wired_) {
    wired_ = true;
    library_->SetAudioSink(sink_);
    library_->SetReport(report_);
  }
  return library_.get();
}

void ModuleMovieLibrary::SetAudioSink(AudioSink* sink) {
  sink_ = sink;
  if (wired_) library_->SetAudioSink(sink);
}

void ModuleMovieLibrary::SetReport(MovieReport report) {
  report_ = std::move(report);
  if (wired_) library_->SetReport(report_);
}

std::unique_ptr<Movie> ModuleMovieLibrary::Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) {
  // A missing module is known at once: no movie waits for it.
  if ((loadBegun_ || (background_ && IsReadableFile(path_))) && !LoadEnded()) {
    if (!IsReadableFile(path)) return nullptr;
    return std::make_unique<PendingMovie>(*this, path, maxWidth, maxHeight);
  }
  MovieLibrary* library = Library();
  if (library == nullptr) return nullptr;
  return library->Open(path, maxWidth, maxHeight);
}

}  // namespace plat
