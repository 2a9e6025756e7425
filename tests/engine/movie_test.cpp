// Movies: the overlay screen over the engine's frames (with a fake movie
// library), the copy to the display, movie names, and real decoding of
// generated clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/avi_builder.h"
#include "harness.h"
#include "media_fakes.h"
#include "platform/movie_decoder.h"

namespace {

const std::string kLogo = "/movies/Logo.mov";
constexpr uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F;

class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(gMoviePlayer.IsReady());
    gEngine.SetProcess(&town);
    media.movies.files[kLogo] = fake::MovieClip{640, 480, {kRed, kGreen, kBlue}};
    media.music.journal.clear();
  }
  bool Count(const std::string& call) const {
    return std::count(journal.begin(), journal.end(), call) > 0;
  }
  fake::Journal Movies() const { return media.movies.journal; }

  qt::Harness h;
  fake::FakeMedia media;
  std::vector<std::string> journal;
  qt::RecordingProcess town{"town", &journal};
};

TEST_F(MoviePlayerTest, PlayTakesOverTheScreenHidesTheCursorAndStopsTheMusic) {
  PlayMusic(2);
  ASSERT_EQ(GetMusicTrack(), 2);
  EXPECT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  EXPECT_TRUE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  EXPECT_EQ(gShowCursor, 0);
  EXPECT_EQ(GetMusicTrack(), -1);
  EXPECT_EQ(gMoviePlayer.GetCoveredProcess(), &town);
}

TEST_F(MoviePlayerTest, TheLastFrameHandsBackAndStartsTheTrack) {
  PlayMusic(2);
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 3));
  h.RunFrames(2);
  EXPECT_TRUE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  h.RunFrames(1);
  EXPECT_FALSE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(gShowCursor, 1);
  EXPECT_EQ(GetMusicTrack(), 3);
  EXPECT_EQ(Movies(), (fake::Journal{"Open(" + kLogo + ")", "Decode(1)", "Next", "Copy", "Decode(2)", "Next", "Copy",
                                     "Decode(3)", "Close(" + kLogo + ")"}));
  // The covered screen runs again from the next frame on.
  journal.clear();
  h.RunFrames(1);
  EXPECT_TRUE(Count("town.Update"));
}

TEST_F(MoviePlayerTest, EachPresentedFrameShowsTheMoviePicture) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 0));
  h.RunFrames(1);
  const auto* p = h.LastPresented();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->fromPrimaryOnly);
  EXPECT_EQ(p->At(0, 0), kRed);
  EXPECT_EQ(p->At(639, 479), kRed);
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(320, 240), kGreen);
  // The third frame ends the movie in its draw pass: the work image is
  // presented again.
  h.RunFrames(1);
  EXPECT_FALSE(h.LastPresented()->fromPrimaryOnly);
}

TEST(MoviePresent, Rgb565DisplayGetsRgb565Pictures) {
  qt::HarnessOptions options;
  options.rgb565 = true;
  qt::Harness h(options);
  fake::FakeMedia media;
  ASSERT_TRUE(h.Start());
  media.movies.files[kLogo] = fake::MovieClip{640, 480, {kRed, 0x7FFF, kGreen}};
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, nullptr, false, 0));
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(10, 10), 0xF800);
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(10, 10), 0xFFDF);
}

TEST_F(MoviePlayerTest, APictureNotYetDueIsNotDecoded) {
  media.movies.frameDue = false;
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 0));
  h.RunFrames(5);
  EXPECT_TRUE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(Movies(), (fake::Journal{"Open(" + kLogo + ")", "Copy", "Copy", "Copy", "Copy", "Copy"}));
}

TEST_F(MoviePlayerTest, ASkippedDrawPassDoesNotAdvanceTheMovie) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 0));
  gFrameSkip = 1;
  gFrameTimer.framesOwed = 2;
  h.RunFrames(2);
  EXPECT_EQ(Movies(), (fake::Journal{"Open(" + kLogo + ")", "Copy", "Copy"}));
  h.RunFrames(1);
  EXPECT_EQ(Movies().at(3), "Decode(1)");
}

TEST_F(MoviePlayerTest, ASkippableMovieEndsAtTheFirstKeyWhichTheCoveredScreenNeverSees) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  h.RunFrames(1);
  journal.clear();
  h.KeyDown(plat::kVkSpace);
  h.Pump();
  EXPECT_FALSE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(GetMusicTrack(), 3);
  EXPECT_EQ(gKeyInput.GetKey(), clKeyInput::kNone);  // taken from the ring
  h.KeyUp(plat::kVkSpace);
  h.RunFrames(3);
  for (const std::string& call : journal) EXPECT_EQ(call.find("town.OnKeyDown"), std::string::npos) << call;
}

TEST_F(MoviePlayerTest, AMovieThatCannotBeSkippedIgnoresKeysAndButtons) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 3));
  h.KeyDown(plat::kVkEscape);
  h.LButtonDown(100, 100);
  h.RButtonDown(100, 100);
  h.Pump();
  EXPECT_TRUE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  EXPECT_EQ(gKeyInput.GetKey(), clKeyInput::kNone);  // the key was still taken
  EXPECT_EQ(GetMusicTrack(), -1);
}

TEST_F(MoviePlayerTest, EitherMouseButtonSkips) {
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    gEngine.SetProcess(&town);
    ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 0));
    if (left) h.LButtonDown(5, 5);
    else h.RButtonDown(5, 5);
    h.Pump();
    EXPECT_FALSE(gMoviePlayer.IsPlaying());
    EXPECT_EQ(gEngine.GetProcess(), &town);
    EXPECT_EQ(gShowCursor, 1);
    if (left) h.LButtonUp(5, 5);
    else h.RButtonUp(5, 5);
    h.Pump();
  }
}

TEST_F(MoviePlayerTest, AMissingFileLeavesTheCallerCurrent) {
  PlayMusic(2);
  EXPECT_FALSE(gMoviePlayer.Play("/movies/None.mov", &town, true, 3));
  EXPECT_FALSE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(gShowCursor, 1);
  EXPECT_EQ(GetMusicTrack(), 2);
  h.RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(GetMusicTrack(), 2);  // the movie's track is never started
}

TEST_F(MoviePlayerTest, ReleaseWithoutAMovieChangesNothing) {
  qt::RecordingProcess other("other", &journal);
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  h.RunFrames(3);  // ended: the town is current again
  gEngine.SetProcess(&other);
  PlayMusic(5);
  gMoviePlayer.Release();
  EXPECT_EQ(gEngine.GetProcess(), &other);
  EXPECT_EQ(GetMusicTrack(), 5);
  gShowCursor = 0;
  gMoviePlayer.Release();
  EXPECT_EQ(gShowCursor, 0);
}

TEST_F(MoviePlayerTest, PlayingAgainClosesTheOldMovieFirst) {
  const std::string over = "/movies/GameOver.mov";
  media.movies.files[over] = fake::MovieClip{320, 240, {kBlue, kBlue}};
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  h.RunFrames(1);
  ASSERT_TRUE(gMoviePlayer.Play(over, &town, true, 4));
  EXPECT_EQ(media.movies.openMovies, 1);
  const fake::Journal j = Movies();
  const auto closeOld = std::find(j.begin(), j.end(), "Close(" + kLogo + ")");
  const auto openNew = std::find(j.begin(), j.end(), "Open(" + over + ")");
  ASSERT_NE(closeOld, j.end());
  EXPECT_LT(closeOld, openNew);
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  EXPECT_EQ(GetMusicTrack(), -1);  // the first movie's track never started
  h.RunFrames(2);
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(GetMusicTrack(), 4);
}

TEST_F(MoviePlayerTest, ReplacingWithAMissingMovieHandsBackToTheCoveredScreen) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 3));
  EXPECT_FALSE(gMoviePlayer.Play("/movies/None.mov", &town, false, 4));
  EXPECT_FALSE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(gShowCursor, 1);
  EXPECT_EQ(media.movies.openMovies, 0);
}

TEST(MoviePlayer, NotReadyBeforeInit) {
  fake::FakeMedia media;
  media.movies.files[kLogo] = fake::MovieClip{8, 8, {kRed}};
  gMoviePlayer.Reset();
  qt::RecordingProcess caller("caller", nullptr);
  gEngine.SetProcess(&caller);
  EXPECT_FALSE(gMoviePlayer.Play(kLogo, &caller, true, 1));
  EXPECT_TRUE(media.movies.journal.empty());
  EXPECT_EQ(gEngine.GetProcess(), &caller);
  gEngine.Reset();
}

// ---- The copy to the display surface ---------------------------------------

class MovieCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMoviePlayer.Reset();
    gMoviePlayer.Init();
  }
  void TearDown() override {
    gMoviePlayer.Reset();
    gEngine.Reset();
  }
  void PlayOneFrame(int32_t w, int32_t h, uint16_t colour) {
    media.movies.files[kLogo] = fake::MovieClip{w, h, {colour, colour}};
    ASSERT_TRUE(gMoviePlayer.Play(kLogo, nullptr, false, 0));
    gMoviePlayer.Draw();
  }
  fake::FakeMedia media;
};

TEST_F(MovieCopyTest, ClippedToTheSurfaceItIsGiven) {
  PlayOneFrame(640, 480, kGreen);
  // 5 pixels of pitch, 3 rows, and guard words on either side.
  std::vector<uint16_t> memory(2 + 15 + 2, 0xAAAA);
  gMoviePlayer.CopyToSurface(memory.data() + 2, 10, 3, false);
  for (size_t i = 2; i < 17; ++i) EXPECT_EQ(memory[i], kGreen) << i;
  for (size_t i : {0u, 1u, 17u, 18u}) EXPECT_EQ(memory[i], 0xAAAA) << i;
}

TEST_F(MovieCopyTest, TheFirstCopyClearsTheSurfaceAndLaterOnesDoNot) {
  PlayOneFrame(2, 1, kRed);
  std::vector<uint16_t> surface(4 * 3, 0x1234);  // pitch 4 pixels, 3 rows
  gMoviePlayer.CopyToSurface(surface.data(), 8, 3, false);
  const std::vector<uint16_t> first = {kRed, kRed, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(surface, first);
  std::fill(surface.begin(), surface.end(), 0x1234);
  gMoviePlayer.CopyToSurface(surface.data(), 8, 3, true);
  const std::vector<uint16_t> second = {0xF800, 0xF800, 0x1234, 0x1234, 0x1234, 0x1234,
                                        0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234};
  EXPECT_EQ(surface, second);
}

TEST_F(MovieCopyTest, NothingWithoutAMovie) {
  std::vector<uint16_t> surface(8, 0x1234);
  gMoviePlayer.CopyToSurface(surface.data(), 8, 2, false);
  EXPECT_EQ(surface, std::vector<uint16_t>(8, 0x1234));
}

// ---- Movie names -------------------------------------------------------------

TEST(MoviePath, NamesFromScriptsStayInTheirFolder) {
  gBaseDir = "/game";
  struct Case {
    std::string name;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"Logo", "/game/MOVE/Logo.mov"},
      {"Op01", "/game/MOVE/Op01.mov"},
      {std::string(63, 'a'), "/game/MOVE/" + std::string(63, 'a') + ".mov"},
      {std::string(64, 'a'), ""},
      {"", ""},
      {"../Save", ""},
      {"..", ""},
      {"sub/Logo", ""},
      {"sub\\Logo", ""},
      {"/etc/passwd", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MoviePath(c.name), c.path) << c.name;
  gBaseDir.clear();
}

TEST(MoviePath, FoundWhateverTheCase) {
  std::string dir = (std::filesystem::temp_directory_path() / "qir-movie-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::filesystem::create_directory(dir + "/move");
  ASSERT_TRUE(fx::WriteFile(dir + "/move/LOGO.MOV", {0}));
  gBaseDir = dir;
  EXPECT_EQ(MoviePath("Logo"), dir + "/move/LOGO.MOV");
  gBaseDir.clear();
  std::filesystem::remove_all(dir);
}

// ---- Real decoding ---------------------------------------------------------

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
  plat::FfmpegMovieLibrary library([&now] { return now; });
  std::unique_ptr<plat::Movie> movie = library.Open(clip.path);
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
  plat::FfmpegMovieLibrary library([] { return int64_t{0}; });
  auto movie = library.Open(clip.path);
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
  plat::FfmpegMovieLibrary library([] { return int64_t{0}; });
  auto movie = library.Open(clip.path);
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
  plat::FfmpegMovieLibrary library([&now] { return now; });
  auto movie = library.Open(clip.path);
  ASSERT_NE(movie, nullptr);
  // 10 frames per second: frame n is due 100 ms × (n − 1) after opening.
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
  plat::FfmpegMovieLibrary library([] { return int64_t{0}; });
  auto movie = library.Open(clip.path);
  ASSERT_NE(movie, nullptr);
  for (int i = 0; i < 2; ++i) {
    movie->DecodeFrame();
    movie->NextFrame();
  }
  movie->DecodeFrame();  // nothing left
  EXPECT_EQ(movie->FrameCount(), movie->CurrentFrame());
  EXPECT_EQ(Copy(*movie, 1, 1, false)[0], 0x03E0);  // the last picture stays
}

TEST(FfmpegMovie, TheSoundGoesToTheSink) {
  std::vector<fx::AviFrame> frames = fx::SolidFrames({0x000000, 0x000000});
  // 0.04 s of stereo per frame at 44100 is 1764 sample frames.
  for (size_t f = 0; f < frames.size(); ++f) {
    for (int i = 0; i < 1764; ++i) {
      frames[f].sound.push_back(static_cast<int16_t>(i * 10 - 9000 + static_cast<int>(f)));
      frames[f].sound.push_back(static_cast<int16_t>(-i));
    }
  }
  TempFile clip(fx::BuildAvi(frames, fx::AviOptions{16, 16, 25, 2, 44100}));
  RecordingSink sink;
  plat::FfmpegMovieLibrary library([] { return int64_t{0}; });
  library.SetAudioSink(&sink);
  {
    auto movie = library.Open(clip.path);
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

TEST(FfmpegMovie, FilesThatAreNoMovie) {
  TempFile notMovie(fx::Bytes(300, 0x42), "noise.mov");
  const fx::Bytes whole = fx::BuildAvi(fx::SolidFrames({0xFF0000}));
  TempFile cut(fx::Bytes(whole.begin(), whole.begin() + 40));
  plat::FfmpegMovieLibrary library;
  EXPECT_EQ(library.Open(notMovie.path), nullptr);
  EXPECT_EQ(library.Open(cut.path), nullptr);
  EXPECT_EQ(library.Open(notMovie.dir + "/missing.mov"), nullptr);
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
  plat::FfmpegMovieLibrary library;
  // Read as an address, this would be a whole movie inside the name.
  EXPECT_EQ(library.Open("data:video/avi;base64," + Base64(avi)), nullptr);
  // A colon inside a real file name is just a character.
  TempFile clip(avi, "Logo:1.avi");
  EXPECT_NE(library.Open(clip.path), nullptr);
}

// The whole way: a generated clip played by the engine, presented in RGB565.
TEST(FfmpegMovie, PlayedByTheEngine) {
  qt::HarnessOptions options;
  options.rgb565 = true;
  qt::Harness h(options);
  ASSERT_TRUE(h.Start());
  TempFile clip(fx::BuildAvi(fx::SolidFrames({0x00FF00, 0xFF0000, 0x0000FF})));
  int64_t now = 0;
  plat::FfmpegMovieLibrary library([&now] { return now; });
  plat::SetMedia(plat::Media{nullptr, nullptr, &library});
  struct Restore {
    ~Restore() {
      gMoviePlayer.Reset();
      plat::SetMedia({});
    }
  } restore;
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

}  // namespace
