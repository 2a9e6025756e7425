#include "platform/movie_module.h"

#include <dlfcn.h>
#include <pthread.h>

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

// The sound of a movie that the loading thread opens and starts: kept back
// until the game's thread takes the movie over and shows its first picture,
// then passed on as it comes.
class HeldSink : public AudioSink {
 public:
  explicit HeldSink(AudioSink* target) : target_(target) {}
  int32_t Rate() const override { return target_->Rate(); }
  void QueueAudio(const int16_t* stereo, size_t frames) override {
    if (released_) {
      target_->QueueAudio(stereo, frames);
    } else {
      held_.insert(held_.end(), stereo, stereo + frames * 2);
    }
  }
  void ClearAudio() override {
    if (released_) {
      target_->ClearAudio();
    } else {
      held_.clear();
    }
  }
  void Release() {
    released_ = true;
    if (!held_.empty()) target_->QueueAudio(held_.data(), held_.size() / 2);
    held_ = {};
  }

 private:
  AudioSink* const target_;
  std::vector<int16_t> held_;
  bool released_ = false;
};

// A movie asked for while the module loads, as the loading thread sees it.
// It writes movie, lines and opened (last, under the library's lock); the
// game's thread reads them once opened is set, or gives the request up. The
// movie's sound goes through sink, which lives as long as the request.
struct ModuleMovieLibrary::Request {
  std::string path;
  int32_t maxWidth = 0, maxHeight = 0;
  std::unique_ptr<HeldSink> sink;
  std::unique_ptr<Movie> movie;
  std::vector<std::string> lines;  // what the opening said, for the game's log
  bool opened = false;
  bool abandoned = false;
};

// A movie opened while the module was not yet loaded: no picture and never
// due until the loading thread has opened it and decoded its first picture;
// then the movie itself, or a movie of no frames when it could not be opened
// after all.
class PendingMovie : public Movie {
 public:
  PendingMovie(ModuleMovieLibrary& owner, std::shared_ptr<ModuleMovieLibrary::Request> request)
      : owner_(owner), request_(std::move(request)) {}
  ~PendingMovie() override {
    // A movie given up before the loading thread came to it is never opened;
    // one it has opened is closed here, on the game's thread.
    std::unique_ptr<Movie> opened;
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    request_->abandoned = true;
    opened = std::move(request_->movie);
  }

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
    // The first picture is in already.
    if (firstDecoded_) {
      firstDecoded_ = false;
      return;
    }
    if (movie_) movie_->DecodeFrame();
  }
  void NextFrame() override {
    if (movie_) movie_->NextFrame();
  }
  void CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t width, int32_t height, bool rgb565) override {
    if (movie_) movie_->CopyToSurface(pixels, pitchBytes, width, height, rgb565);
  }

 private:
  // Takes the movie over once the loading thread has opened it; false before.
  bool Resolved() {
    if (movie_ || failed_) return true;
    std::vector<std::string> lines;
    {
      std::lock_guard<std::mutex> lock(owner_.mutex_);
      if (!request_->opened) return false;
      movie_ = std::move(request_->movie);
      lines = std::move(request_->lines);
    }
    firstDecoded_ = movie_ != nullptr;
    if (movie_ && request_->sink) request_->sink->Release();
    // A module that did not load says so here, once for all its movies.
    if (!movie_ && !owner_.library_) owner_.Library();
    if (owner_.report_) {
      for (const std::string& line : lines) owner_.report_(line);
    }
    failed_ = movie_ == nullptr;
    return true;
  }

  ModuleMovieLibrary& owner_;
  // Holds the sink the movie plays through: it goes after the movie.
  const std::shared_ptr<ModuleMovieLibrary::Request> request_;
  std::unique_ptr<Movie> movie_;
  bool firstDecoded_ = false;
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
    pthread_setname_np(pthread_self(), "qir-movies");
    if (first) first();
    Load();
    OpenRequests();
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
}

void ModuleMovieLibrary::OpenRequests() {
  for (;;) {
    std::shared_ptr<Request> request;
    AudioSink* sink = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (!requests_.empty() && requests_.front()->abandoned) requests_.erase(requests_.begin());
      if (requests_.empty() || !library_) {
        // Whatever is left is answered on the game's thread: no module, no
        // movie.
        for (const std::shared_ptr<Request>& r : requests_) r->opened = true;
        requests_.clear();
        loadEnded_.store(true, std::memory_order_release);
        return;
      }
      request = requests_.front();
      requests_.erase(requests_.begin());
      sink = sink_;
    }
    // Until the load has ended the game's thread leaves the library alone.
    // The movie is opened and its first picture decoded here; its sound
    // waits in the request's sink until the game's thread takes it over.
    std::vector<std::string> lines;
    if (sink) request->sink = std::make_unique<HeldSink>(sink);
    library_->SetAudioSink(request->sink.get());
    library_->SetReport([&lines](const std::string& line) { lines.push_back(line); });
    std::unique_ptr<Movie> movie = library_->Open(request->path, request->maxWidth, request->maxHeight);
    library_->SetReport({});
    library_->SetAudioSink(nullptr);
    if (movie) movie->DecodeFrame();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!request->abandoned) {
      request->movie = std::move(movie);
      request->lines = std::move(lines);
    }
    request->opened = true;
    // A movie given up while it opened closes here; its sound was never
    // passed on.
    movie.reset();
  }
}

MovieLibrary* ModuleMovieLibrary::Library() {
  if (!loadBegun_) {
    loadBegun_ = true;
    Load();
    loadEnded_.store(true, std::memory_order_release);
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = sink;
  }
  if (wired_) library_->SetAudioSink(sink);
}

void ModuleMovieLibrary::SetReport(MovieReport report) {
  report_ = std::move(report);
  if (wired_) library_->SetReport(report_);
}

std::unique_ptr<Movie> ModuleMovieLibrary::Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) {
  if (loadBegun_ && !LoadEnded()) {
    // A missing file is known at once: no movie waits for the module.
    if (!IsReadableFile(path)) return nullptr;
    auto request = std::make_shared<Request>();
    request->path = path;
    request->maxWidth = maxWidth;
    request->maxHeight = maxHeight;
    std::lock_guard<std::mutex> lock(mutex_);
    // The load may have ended meanwhile; then the movie opens here, the
    // plain way.
    if (!loadEnded_.load(std::memory_order_relaxed)) {
      requests_.push_back(request);
      return std::make_unique<PendingMovie>(*this, std::move(request));
    }
  }
  MovieLibrary* library = Library();
  if (library == nullptr) return nullptr;
  return library->Open(path, maxWidth, maxHeight);
}

}  // namespace plat
