// The movie back end: FFmpeg's decoding in its module, loaded through
// ModuleMovieLibrary (generated clips decoded for real), the module that cannot
// be loaded, movies opened while it loads, and hostile movie files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "engine/engine.h"
#include "engine/movie.h"
#include "fixtures/archive_builder.h"
#include "fixtures/avi_builder.h"
#include "fixtures/y4m_builder.h"
#include "harness.h"
#include "platform/media.h"
#include "platform/movie_module.h"

namespace {

// The module the build made for the game.
const std::string kModule = QIR_MOVIE_MODULE;


struct TempFile {
  std::string dir, path;
  explicit TempFile(const fx::Bytes& bytes, const std::string& name = "clip.avi") {
    dir = (std::filesystem::temp_directory_path() / "qir-clip-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return;
    path = dir + "/" + name;
    fx::WriteFile(path, bytes);
  }
  ~TempFile() { std::filesystem::remove_all(dir); }
};

// A movie's sound as it arrives.
class RecordingSink : public plat::AudioSink {
 public:
  int32_t Rate() const override { return 44100; }
  void QueueAudio(const int16_t* stereo, size_t frames) override { samples.insert(samples.end(), stereo, stereo + frames * 2); }
  void ClearAudio() override { ++clears; }
  std::vector<int16_t> samples;
  int32_t clears = 0;
};

std::vector<uint16_t> Copy(plat::Movie& m, int32_t w, int32_t h, bool rgb565) {
  std::vector<uint16_t> s(static_cast<size_t>(w) * h, 0xDEAD);
  m.CopyToSurface(s.data(), w * 2, w, h, rgb565);
  return s;
}

TEST(FfmpegMovie, SolidColourFramesInBothFormats) {
  // Colours and their 15- and 16-bit forms: each channel keeps its top 5
  // bits, green its top 6 in RGB565.
  struct Colour {
    uint32_t rgb;
    uint16_t rgb555, rgb565;
  };
  const std::vector<Colour> colours = {
      {0xFF0000, 0x7C00, 0xF800},
      {0x00FF00, 0x03E0, 0x07E0},
      {0x0000FF, 0x001F, 0x001F},
      {0xFFFFFF, 0x7FFF, 0xFFFF},
      {0x081018, 0x0443, 0x0883},  // (8, 16, 24): 1, 2, 3 in 5 bits; green 4 in 6 bits
      {0x000000, 0x0000, 0x0000},
  };
  std::vector<uint32_t> rgb;
  for (const Colour& c : colours) rgb.push_back(c.rgb);
  TempFile clip(fx::BuildAvi(fx::SolidFrames(rgb)));
  int64_t now = 0;
  plat::ModuleMovieLibrary library(kModule, [&now] { return now; });
  std::unique_ptr<plat::Movie> movie = library.Open(clip.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->Width(), 32);
  EXPECT_EQ(movie->Height(), 16);
  EXPECT_EQ(movie->FrameCount(), 6);
  for (size_t i = 0; i < colours.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(movie->CurrentFrame(), static_cast<int32_t>(i + 1));
    movie->DecodeFrame();
    EXPECT_EQ(Copy(*movie, 32, 16, false), std::vector<uint16_t>(32 * 16, colours[i].rgb555));
    EXPECT_EQ(Copy(*movie, 32, 16, true), std::vector<uint16_t>(32 * 16, colours[i].rgb565));
    movie->NextFrame();
  }
}

TEST(FfmpegMovie, PicturesKeepTheirTopAndBottom) {
  TempFile clip(fx::BuildAvi({fx::AviFrame{0xFF0000, 0x0000FF, {}}}, fx::AviOptions{8, 4, 25, 0, 44100}));
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  auto movie = library.Open(clip.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  movie->DecodeFrame();
  const std::vector<uint16_t> s = Copy(*movie, 8, 4, false);
  EXPECT_EQ(s[0], 0x7C00);       // top row red
  EXPECT_EQ(s[8 + 7], 0x7C00);   // second row
  EXPECT_EQ(s[16], 0x001F);      // third row blue
  EXPECT_EQ(s[31], 0x001F);
}

TEST(FfmpegMovie, ClippedToASmallerSurfaceAndFillingOnlyItsOwnSizeOnALargerOne) {
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0xFFFFFF})));
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  auto movie = library.Open(clip.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  movie->DecodeFrame();
  // Smaller: 4 x 2 of a 6-pixel pitch.
  std::vector<uint16_t> small(6 * 2 + 1, 0x1111);
  movie->CopyToSurface(small.data(), 12, 4, 2, false);
  const std::vector<uint16_t> expectSmall = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x1111, 0x1111, 0x7FFF,
                                             0x7FFF, 0x7FFF, 0x7FFF, 0x1111, 0x1111, 0x1111};
  EXPECT_EQ(small, expectSmall);
  // Larger: 40 x 20; only the 32 x 16 picture is written.
  std::vector<uint16_t> large = Copy(*movie, 40, 20, false);
  EXPECT_EQ(large[31], 0x7FFF);
  EXPECT_EQ(large[32], 0xDEAD);
  EXPECT_EQ(large[15 * 40], 0x7FFF);
  EXPECT_EQ(large[16 * 40], 0xDEAD);
}

TEST(FfmpegMovie, FramesFallDueByTheClock) {
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0xFF0000, 0x00FF00, 0x0000FF}), fx::AviOptions{32, 16, 10, 0, 44100}));
  int64_t now = 5'000'000;
  plat::ModuleMovieLibrary library(kModule, [&now] { return now; });
  auto movie = library.Open(clip.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  // The first picture is due at once, however long after the opening it is
  // asked for; 10 frames per second: frame n is due 100 ms × (n − 1) after
  // the first picture.
  now += 700'000;
  EXPECT_TRUE(movie->IsFrameDue());
  movie->DecodeFrame();
  movie->NextFrame();
  now += 99'999;
  EXPECT_FALSE(movie->IsFrameDue());
  now += 1;
  EXPECT_TRUE(movie->IsFrameDue());
  movie->DecodeFrame();
  movie->NextFrame();
  now += 150'000;  // late: due at once
  EXPECT_TRUE(movie->IsFrameDue());
}

TEST(FfmpegMovie, DecodingPastTheLastPictureEndsTheMovie) {
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0xFF0000, 0x00FF00})));
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  auto movie = library.Open(clip.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  for (int i = 0; i < 2; ++i) {
    movie->DecodeFrame();
    movie->NextFrame();
  }
  movie->DecodeFrame();  // nothing left
  EXPECT_EQ(movie->FrameCount(), movie->CurrentFrame());
  EXPECT_EQ(Copy(*movie, 1, 1, false)[0], 0x03E0);  // the last picture stays
}

// A 16x16 clip of solid pictures, each with 0.04 s of stereo stored before
// it (1764 sample frames at 44100), declared to be `rate` samples a second:
// the left channel left(i, f) for sample i of frame f, the right channel -i.
template <typename Left>
fx::Bytes ClipWithSound(const std::vector<uint32_t>& colours, Left left, int32_t rate = 44100) {
  std::vector<fx::AviFrame> frames = fx::SolidFrames(colours);
  for (size_t f = 0; f < frames.size(); ++f) {
    for (int i = 0; i < 1764; ++i) {
      frames[f].sound.push_back(static_cast<int16_t>(left(i, static_cast<int>(f))));
      frames[f].sound.push_back(static_cast<int16_t>(-i));
    }
  }
  return fx::BuildAvi(frames, fx::AviOptions{16, 16, 25, 2, rate});
}

TEST(FfmpegMovie, TheSoundGoesToTheSink) {
  TempFile clip(ClipWithSound({0x000000, 0x000000}, [](int i, int f) { return i * 10 - 9000 + f; }));
  RecordingSink sink;
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  library.SetAudioSink(&sink);
  {
    auto movie = library.Open(clip.path, 640, 480);
    ASSERT_NE(movie, nullptr);
    movie->DecodeFrame();
    movie->NextFrame();
    movie->DecodeFrame();
    // Same rate and layout: the samples pass unchanged, in order.
    ASSERT_EQ(sink.samples.size(), 2u * 1764 * 2);
    EXPECT_EQ(sink.samples[0], -9000);
    EXPECT_EQ(sink.samples[1], 0);
    EXPECT_EQ(sink.samples[2 * 1763], 1764 * 10 - 10 - 9000);
    EXPECT_EQ(sink.samples[2 * 1763 + 1], -1763);
    EXPECT_EQ(sink.samples[2 * 1764], -8999);
    EXPECT_EQ(sink.clears, 0);
  }
  EXPECT_EQ(sink.clears, 1);  // closing the movie drops what is still queued
}

// The most memory this process has held so far, in megabytes.
long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// A sound stream claiming a billion samples a second would take the
// resampler most of a gigabyte and seconds a picture: the movie plays
// without sound, and opening and playing it takes no more memory than a
// small movie does.
TEST(FfmpegMovie, SoundAtARateNoRecordingHasIsLeftOut) {
  const long peakBefore = PeakMegabytes();
  TempFile clip(ClipWithSound({0xFF0000, 0x0000FF}, [](int i, int) { return i; }, 1000000000));
  RecordingSink sink;
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  library.SetAudioSink(&sink);
  auto movie = library.Open(clip.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  movie->DecodeFrame();
  EXPECT_EQ(Copy(*movie, 16, 16, true)[0], 0xF800);  // red in RGB565
  movie->NextFrame();
  movie->DecodeFrame();
  EXPECT_EQ(Copy(*movie, 16, 16, true)[0], 0x001F);  // blue
  EXPECT_TRUE(sink.samples.empty());
  EXPECT_LT(PeakMegabytes() - peakBefore, 200);
}

TEST(FfmpegMovie, FilesThatAreNoMovie) {
  TempFile notMovie(fx::Bytes(300, 0x42), "noise.mov");
  const fx::Bytes whole = fx::BuildAvi(fx::SolidFrames({0xFF0000}));
  TempFile cut(fx::Bytes(whole.begin(), whole.begin() + 40));
  plat::ModuleMovieLibrary library(kModule);
  EXPECT_EQ(library.Open(notMovie.path, 640, 480), nullptr);
  EXPECT_EQ(library.Open(cut.path, 640, 480), nullptr);
  EXPECT_EQ(library.Open(notMovie.dir + "/missing.mov", 640, 480), nullptr);
}

std::string Base64(const fx::Bytes& b) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < b.size(); i += 3) {
    const uint32_t v = (b[i] << 16) | ((i + 1 < b.size() ? b[i + 1] : 0) << 8) | (i + 2 < b.size() ? b[i + 2] : 0);
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < b.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < b.size() ? k[v & 63] : '=';
  }
  return out;
}

TEST(FfmpegMovie, APathIsAlwaysALocalFileName) {
  const fx::Bytes avi = fx::BuildAvi(fx::SolidFrames({0xFF0000}));
  plat::ModuleMovieLibrary library(kModule);
  // Read as an address, this would be a whole movie inside the name.
  EXPECT_EQ(library.Open("data:video/avi;base64," + Base64(avi), 640, 480), nullptr);
  // A colon inside a real file name is just a character.
  TempFile clip(avi, "Logo:1.avi");
  EXPECT_NE(library.Open(clip.path, 640, 480), nullptr);
}

// The whole way: a generated clip played by the engine, presented in RGB565.
// Makes a movie library the platform's for one test, and takes it out again
// with whatever the movie player still holds.
struct InstalledMovies {
  explicit InstalledMovies(plat::MovieLibrary* library) { plat::SetMedia(plat::Media{nullptr, nullptr, library}); }
  ~InstalledMovies() {
    gMoviePlayer.Reset();
    plat::SetMedia({});
  }
  InstalledMovies(const InstalledMovies&) = delete;
  InstalledMovies& operator=(const InstalledMovies&) = delete;
};

TEST(FfmpegMovie, PlayedByTheEngine) {
  qt::HarnessOptions options;
  options.rgb565 = true;
  qt::Harness h(options);
  ASSERT_TRUE(h.Start());
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0x00FF00, 0xFF0000, 0x0000FF})));
  int64_t now = 0;
  plat::ModuleMovieLibrary library(kModule, [&now] { return now; });
  const InstalledMovies installed(&library);
  qt::RecordingProcess title("title", nullptr);
  gEngine.SetProcess(&title);
  ASSERT_TRUE(gMoviePlayer.Play(clip.path, &title, true, 0));
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(0, 0), 0x07E0);
  EXPECT_EQ(h.LastPresented()->At(31, 15), 0x07E0);
  EXPECT_EQ(h.LastPresented()->At(32, 0), 0);  // the rest of the display is cleared
  h.RunFrames(1);  // frame 2 is not due yet at 25 per second
  EXPECT_EQ(h.LastPresented()->At(0, 0), 0x07E0);
  now = 40'000;
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(0, 0), 0xF800);
  now = 80'000;
  h.RunFrames(1);  // the last frame ends it
  EXPECT_EQ(gEngine.GetProcess(), &title);
}


// ---- The module -------------------------------------------------------------

struct Lines {
  std::vector<std::string> lines;
  plat::MovieReport Report() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

// Waits, with a generous cap, for the movie's first frame to fall due.
bool WaitUntilDue(plat::Movie& movie) {
  for (int i = 0; i < 60000; ++i) {
    if (movie.IsFrameDue()) return true;
    usleep(1000);
  }
  return false;
}

TEST(MovieModule, OneThatCannotBeLoadedMakesEveryMovieOneThatCannotOpenAndSaysSoOnce) {
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0xFF0000})));
  TempFile notAModule(fx::Bytes(64, 0x7F), "qirmovie.so");
  for (const std::string& module : {clip.dir + "/missing/qirmovie.so", notAModule.path}) {
    SCOPED_TRACE(module);
    Lines log;
    plat::ModuleMovieLibrary library(module);
    library.SetReport(log.Report());
    EXPECT_EQ(library.Open(clip.path, 640, 480), nullptr);
    EXPECT_EQ(library.Open(clip.path, 640, 480), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"無法載入影片模組: qirmovie.so"});
  }
}

TEST(MovieModule, AMovieOpenedWhileTheModuleLoadsPlaysOnceItIsIn) {
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0xFFFFFF, 0x0000FF})));
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  library.BeginLoading([opened] { opened.wait(); });
  // A missing file is known at once, module or not.
  EXPECT_EQ(library.Open(clip.dir + "/missing.avi", 640, 480), nullptr);
  std::unique_ptr<plat::Movie> movie = library.Open(clip.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  EXPECT_FALSE(library.LoadEnded());
  EXPECT_FALSE(movie->IsFrameDue());  // no picture before the module is in
  EXPECT_EQ(movie->CurrentFrame(), 1);
  EXPECT_GT(movie->FrameCount(), 1);
  std::vector<uint16_t> surface(4, 0x1234);
  movie->CopyToSurface(surface.data(), 4, 2, 2, false);
  EXPECT_EQ(surface, std::vector<uint16_t>(4, 0x1234));
  gate.set_value();
  ASSERT_TRUE(WaitUntilDue(*movie));
  EXPECT_EQ(movie->Width(), 32);
  EXPECT_EQ(movie->FrameCount(), 2);
  movie->DecodeFrame();
  EXPECT_EQ(Copy(*movie, 1, 1, false)[0], 0x7FFF);
  movie->NextFrame();
  movie->DecodeFrame();
  EXPECT_EQ(Copy(*movie, 1, 1, false)[0], 0x001F);
}

TEST(MovieModule, AMovieOpenedWhileTheModuleLoadsHasNoFramesWhenItCannotOpenAfterAll) {
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0xFF0000, 0x00FF00})));
  TempFile huge(fx::BuildY4m(641, 2, {16}), "huge.y4m");
  struct Case {
    std::string module, movie, line;
  };
  const std::vector<Case> cases = {
      {clip.dir + "/missing/qirmovie.so", clip.path, "無法載入影片模組: qirmovie.so"},
      {kModule, huge.path, "影片畫面過大: huge.y4m (641x2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Lines log;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    plat::ModuleMovieLibrary library(c.module, [] { return int64_t{0}; });
    library.SetReport(log.Report());
    library.BeginLoading([opened] { opened.wait(); });
    std::unique_ptr<plat::Movie> movie = library.Open(c.movie, 640, 480);
    ASSERT_NE(movie, nullptr);
    gate.set_value();
    for (int i = 0; i < 60000 && !library.LoadEnded(); ++i) usleep(1000);
    ASSERT_TRUE(library.LoadEnded());
    // The loading thread has tried the movie; the line waits for the game's
    // thread to ask for the picture.
    EXPECT_TRUE(log.lines.empty());
    ASSERT_TRUE(WaitUntilDue(*movie));
    // No frames: the player ends it as a movie that could not be opened.
    EXPECT_EQ(movie->FrameCount(), 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
  }
}

// The loading thread opens the movies asked for meanwhile and decodes their
// first picture; the sound that came with it reaches the sink only when the
// game's thread asks for the picture, and then the same sound as the movie
// opened the plain way. A movie given up meanwhile never reaches the sink.
TEST(MovieModule, AMovieOpenedWhileTheModuleLoadsKeepsItsFirstSoundUntilItsPictureIsAskedFor) {
  TempFile clip(ClipWithSound({0xFF0000, 0x00FF00}, [](int i, int f) { return i + 1000 * f; }));
  RecordingSink plain;
  {
    plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
    library.SetAudioSink(&plain);
    auto movie = library.Open(clip.path, 640, 480);
    ASSERT_NE(movie, nullptr);
    movie->DecodeFrame();
  }
  ASSERT_FALSE(plain.samples.empty());

  RecordingSink sink;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  library.SetAudioSink(&sink);
  library.BeginLoading([opened] { opened.wait(); });
  std::unique_ptr<plat::Movie> dropped = library.Open(clip.path, 640, 480);
  std::unique_ptr<plat::Movie> kept = library.Open(clip.path, 640, 480);
  ASSERT_NE(dropped, nullptr);
  ASSERT_NE(kept, nullptr);
  dropped.reset();
  gate.set_value();
  for (int i = 0; i < 60000 && !library.LoadEnded(); ++i) usleep(1000);
  ASSERT_TRUE(library.LoadEnded());
  EXPECT_TRUE(sink.samples.empty());  // decoded, and held back
  ASSERT_TRUE(kept->IsFrameDue());
  EXPECT_EQ(sink.samples, std::vector<int16_t>(plain.samples.begin(), plain.samples.begin() + sink.samples.size()));
  EXPECT_EQ(sink.samples.size(), plain.samples.size());
  EXPECT_EQ(kept->FrameCount(), 2);
  kept->DecodeFrame();  // the first picture is in already
  EXPECT_EQ(Copy(*kept, 1, 1, false)[0], 0x7C00);
  kept->NextFrame();
  kept->DecodeFrame();
  EXPECT_EQ(Copy(*kept, 1, 1, false)[0], 0x03E0);
  EXPECT_EQ(sink.clears, 0);
  kept.reset();
  EXPECT_EQ(sink.clears, 1);
}

// The game's way: the title's clip opens before the module is in; the
// frames go on, black, until it is, and the clip then plays from its start.
TEST(MovieModule, TheEnginePlaysAMovieOpenedBeforeTheModuleIsIn) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0x00FF00, 0xFF0000})));
  int64_t now = 0;
  plat::ModuleMovieLibrary library(kModule, [&now] { return now; });
  std::promise<void> gate;
  std::shared_future<void> loading = gate.get_future().share();
  library.BeginLoading([loading] { loading.wait(); });
  const InstalledMovies installed(&library);
  qt::RecordingProcess title("title", nullptr);
  gEngine.SetProcess(&title);
  ASSERT_TRUE(gMoviePlayer.Play(clip.path, &title, true, 0));
  h.RunFrames(1);
  ASSERT_NE(h.LastPresented(), nullptr);
  EXPECT_TRUE(h.LastPresented()->fromPrimaryOnly);
  EXPECT_EQ(h.LastPresented()->At(0, 0), 0);  // cleared, no picture yet
  gate.set_value();
  int frames = 1;
  while (h.LastPresented()->At(0, 0) != 0x03E0 && frames < 60000) {
    h.RunFrames(1);
    ++frames;
    usleep(1000);  // lets the loading thread run
  }
  ASSERT_EQ(h.LastPresented()->At(0, 0), 0x03E0);  // the first picture, green
  EXPECT_TRUE(gMoviePlayer.IsPlaying());
  now = 40'000;
  h.RunFrames(1);  // the second and last picture ends the movie
  EXPECT_EQ(gEngine.GetProcess(), &title);
}

// ---- Hostile movie files ----------------------------------------------------

// A small AVI whose headers declare another picture size than its frames.
fx::Bytes AviDeclaring(int32_t width, int32_t height) {
  fx::Bytes avi = fx::BuildAvi(fx::SolidFrames({0xFF0000}));
  auto put = [&avi](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) avi.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  auto find = [&avi](const char* tag) {
    const auto it = std::search(avi.begin(), avi.end(), tag, tag + 4);
    return static_cast<size_t>(it - avi.begin());
  };
  const size_t avih = find("avih"), strf = find("strf");
  put(avih + 8 + 32, width);  // dwWidth, dwHeight
  put(avih + 8 + 36, height);
  put(strf + 8 + 4, width);  // biWidth, biHeight
  put(strf + 8 + 8, height);
  return avi;
}

TEST(MovieModule, HostileFiles) {
  const fx::Bytes y4m = fx::BuildY4m(8, 4, {235});
  struct Case {
    std::string name;
    fx::Bytes bytes;
    bool opens;
    std::string line;  // the log's line, if any
  };
  const std::vector<Case> cases = {
      {"fits.y4m", fx::BuildY4m(640, 480, {235}), true, ""},
      // The header alone claims a 16000 x 16000 picture (a 768 MB buffer).
      {"huge.y4m", fx::BuildY4m(16000, 16000, {}), false, "影片畫面過大: huge.y4m (16000x16000)"},
      {"wide.y4m", fx::BuildY4m(641, 480, {}), false, "影片畫面過大: wide.y4m (641x480)"},
      {"tall.y4m", fx::BuildY4m(640, 481, {}), false, "影片畫面過大: tall.y4m (640x481)"},
      {"huge.avi", AviDeclaring(16000, 16000), false, "影片畫面過大: huge.avi (16000x16000)"},
      {"wide.avi", AviDeclaring(1000, 16), false, "影片畫面過大: wide.avi (1000x16)"},
      {"empty.y4m", {}, false, ""},
      {"zero.y4m", fx::BuildY4m(0, 0, {}), false, ""},
      {"negative.y4m", fx::BuildY4m(-8, 4, {}), false, ""},
      {"cut.y4m", fx::Bytes(y4m.begin(), y4m.begin() + 20), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.bytes, c.name);
    Lines log;
    plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
    library.SetReport(log.Report());
    std::unique_ptr<plat::Movie> movie = library.Open(file.path, 640, 480);
    EXPECT_EQ(movie != nullptr, c.opens);
    EXPECT_EQ(log.lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    if (movie) {
      movie->DecodeFrame();
      EXPECT_EQ(Copy(*movie, 640, 480, false), std::vector<uint16_t>(640 * 480, 0x7FFF));
    }
  }
}

TEST(MovieModule, NarrowAndOddSizedPicturesDecodeWhole) {
  // The picture converter works in blocks of pixels; none of these sizes may
  // spill past the picture.
  for (int32_t w : {1, 2, 3, 7, 8, 9, 17}) {
    for (int32_t h : {1, 3, 4}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      TempFile file(fx::BuildY4m(w, h, {235, 16}), "small.y4m");
      plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
      std::unique_ptr<plat::Movie> movie = library.Open(file.path, 640, 480);
      ASSERT_NE(movie, nullptr);
      movie->DecodeFrame();
      EXPECT_EQ(Copy(*movie, w, h, true), std::vector<uint16_t>(static_cast<size_t>(w * h), 0xFFFF));
      movie->NextFrame();
      movie->DecodeFrame();
      EXPECT_EQ(Copy(*movie, w, h, true), std::vector<uint16_t>(static_cast<size_t>(w * h), 0x0000));
    }
  }
}

TEST(MovieModule, AFrameCutShortEndsTheMovie) {
  // Two frames declared by their markers; the second has half its bytes.
  fx::Bytes clip = fx::BuildY4m(8, 4, {235, 16});
  ASSERT_GT(clip.size(), 24u);
  clip.erase(clip.end() - 24, clip.end());
  TempFile file(clip, "cut.y4m");
  plat::ModuleMovieLibrary library(kModule, [] { return int64_t{0}; });
  std::unique_ptr<plat::Movie> movie = library.Open(file.path, 640, 480);
  ASSERT_NE(movie, nullptr);
  movie->DecodeFrame();
  EXPECT_EQ(Copy(*movie, 8, 4, false), std::vector<uint16_t>(32, 0x7FFF));
  movie->NextFrame();
  movie->DecodeFrame();
  EXPECT_EQ(movie->CurrentFrame(), movie->FrameCount());
  EXPECT_EQ(Copy(*movie, 8, 4, false), std::vector<uint16_t>(32, 0x7FFF));  // the last whole picture stays
}

}  // namespace
