// Movies: the overlay screen over the engine's frames (with a fake movie
// library), the copy to the display and movie names. Real decoding is tested
// in tests/platform/movie_module_test.cpp.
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

namespace {

// Serves both as the key into the fake library's files and as the exact text that its Open and
// Close journal entries carry.
const std::string kLogo = "/movies/Logo.mov";
// Pixels with five bits per colour: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4. A 565
// display needs them converted.
constexpr uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F;

// Runs the player inside a started engine with a recording process as the current screen. The
// journal is declared before town, which writes to it through a pointer, so it is also destroyed
// after town.
class MoviePlayerTest : public ::testing::Test {
 protected:
  // The harness starts here rather than in a constructor, so the fake media already exists by
  // then. The music journal is emptied last to drop whatever the start recorded.
  void SetUp() override {
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(gMoviePlayer.IsReady());
    gEngine.SetProcess(&town);
    // One solid colour per frame, so a single pixel tells which of the three frames is on the
    // display.
    media.movies.files[kLogo] = fake::MovieClip{640, 480, {kRed, kGreen, kBlue}};
    media.music.journal.clear();
  }
  // Despite its name it answers yes or no: true when the exact call was recorded at least once.
  bool Count(const std::string& call) const {
    return std::count(journal.begin(), journal.end(), call) > 0;
  }
  // Returns a copy, so a journal fetched earlier does not grow with later calls.
  fake::Journal Movies() const { return media.movies.journal; }

  qt::Harness h;
  fake::FakeMedia media;
  std::vector<std::string> journal;
  qt::RecordingProcess town{"town", &journal};
};

// The arguments of Play are the file, the screen to cover, whether input may skip the movie, and
// the track to start afterwards. The track reads -1 here because the old music stops at once while
// track 3 waits for the end.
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

// With three frames in the clip, two engine frames leave the movie running and the third one ends
// it. The hand-back, the cursor and the new track all happen within that same frame.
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
  // A normal frame gives Decode, Next, Copy. The last one stops after Decode(3) and closes the
  // movie, so the final picture of a clip is never copied to the display.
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
  // The opposite corner is checked as well, which shows that the 640 x 480 picture covers the
  // whole display.
  EXPECT_EQ(p->At(639, 479), kRed);
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(320, 240), kGreen);
  // The third frame ends the movie in its draw pass: the work image is
  // presented again.
  h.RunFrames(1);
  EXPECT_FALSE(h.LastPresented()->fromPrimaryOnly);
}

// Each 555 picture must be widened to 565 on its way to the display. Red 0x7C00 moves up one bit
// to 0xF800. White 0x7FFF becomes 0xFFDF, not 0xFFFF, because five green bits fill the top of a
// six-bit field and its lowest bit stays clear.
TEST(MoviePresent, Rgb565DisplayGetsRgb565Pictures) {
  qt::HarnessOptions options;
  options.rgb565 = true;
  qt::Harness h(options);
  fake::FakeMedia media;
  ASSERT_TRUE(h.Start());
  media.movies.files[kLogo] = fake::MovieClip{640, 480, {kRed, 0x7FFF, kGreen}};
  // A null covered process is accepted: the movie plays with no screen to return to.
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, nullptr, false, 0));
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(10, 10), 0xF800);
  h.RunFrames(1);
  EXPECT_EQ(h.LastPresented()->At(10, 10), 0xFFDF);
}

// When no frame is due, the player neither decodes nor advances, yet it still copies once per
// engine frame. The movie therefore cannot run out while it waits.
TEST_F(MoviePlayerTest, APictureNotYetDueIsNotDecoded) {
  media.movies.frameDue = false;
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 0));
  h.RunFrames(5);
  EXPECT_TRUE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(Movies(), (fake::Journal{"Open(" + kLogo + ")", "Copy", "Copy", "Copy", "Copy", "Copy"}));
}

TEST_F(MoviePlayerTest, ASkippedDrawPassDoesNotAdvanceTheMovie) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 0));
  // Makes the engine skip the draw pass of the next two frames. Decoding belongs to the draw pass
  // and stops with it, while the copy to the display goes on, hence two Copy entries with no
  // Decode between them.
  gFrameSkip = 1;
  gFrameTimer.framesOwed = 2;
  h.RunFrames(2);
  EXPECT_EQ(Movies(), (fake::Journal{"Open(" + kLogo + ")", "Copy", "Copy"}));
  h.RunFrames(1);
  // Index 3 follows Open and the two copies: the first frame that draws again starts at picture 1,
  // so nothing was lost by skipping.
  EXPECT_EQ(Movies().at(3), "Decode(1)");
}

// The key ends the movie while messages are pumped, without waiting for another frame, and the
// waiting track starts as it would after a normal end.
TEST_F(MoviePlayerTest, ASkippableMovieEndsAtTheFirstKeyWhichTheCoveredScreenNeverSees) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  h.RunFrames(1);
  // Cleared just before the key, so the search at the end covers only what the town received from
  // the key press on.
  journal.clear();
  h.KeyDown(plat::kVkSpace);
  h.Pump();
  EXPECT_FALSE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(GetMusicTrack(), 3);
  EXPECT_EQ(gKeyInput.GetKey(), clKeyInput::kNone);  // taken from the ring
  h.KeyUp(plat::kVkSpace);
  h.RunFrames(3);
  // Searches for the name inside each entry, so a recorded call that carries further text after
  // the name is caught too.
  for (const std::string& call : journal) EXPECT_EQ(call.find("town.OnKeyDown"), std::string::npos) << call;
}

// The same kinds of input that would skip a movie leave this one running, and track 3 stays
// unstarted because only the end of the movie starts it.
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
    // Both rounds share one fixture, so the covered screen is set again before each movie.
    gEngine.SetProcess(&town);
    ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 0));
    if (left) h.LButtonDown(5, 5);
    else h.RButtonDown(5, 5);
    h.Pump();
    EXPECT_FALSE(gMoviePlayer.IsPlaying());
    EXPECT_EQ(gEngine.GetProcess(), &town);
    EXPECT_EQ(gShowCursor, 1);
    // The button is let go and the message pumped, so the second round does not begin with a
    // button still down.
    if (left) h.LButtonUp(5, 5);
    else h.RButtonUp(5, 5);
    h.Pump();
  }
}

// The file has to open before Play changes the process, the cursor or the music. If the music were
// stopped first, a missing movie would leave the caller in silence instead of on track 2.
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

// Release hands back the screen and the cursor only while a movie is open. Otherwise a late call
// would pull the engine from the other process back to the town and start track 3 over track 5.
TEST_F(MoviePlayerTest, ReleaseWithoutAMovieChangesNothing) {
  qt::RecordingProcess other("other", &journal);
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  h.RunFrames(3);  // ended: the town is current again
  gEngine.SetProcess(&other);
  PlayMusic(5);
  gMoviePlayer.Release();
  EXPECT_EQ(gEngine.GetProcess(), &other);
  EXPECT_EQ(GetMusicTrack(), 5);
  // Hidden by hand with no movie open: Release must not take this for its own hiding and show the
  // cursor again.
  gShowCursor = 0;
  gMoviePlayer.Release();
  EXPECT_EQ(gShowCursor, 0);
}

TEST_F(MoviePlayerTest, PlayingAgainClosesTheOldMovieFirst) {
  const std::string over = "/movies/GameOver.mov";
  // Two frames are enough: the first is shown and the second ends the movie, which matches the two
  // engine frames run below.
  media.movies.files[over] = fake::MovieClip{320, 240, {kBlue, kBlue}};
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  h.RunFrames(1);
  ASSERT_TRUE(gMoviePlayer.Play(over, &town, true, 4));
  EXPECT_EQ(media.movies.openMovies, 1);
  // Kept in one variable because the iterators below are compared with each other, and two calls
  // to Movies() would return two separate vectors.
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

// The running movie is closed before the new file is tried, so when that file is missing there is
// nothing to go back to but the town. Compare a missing file with no movie running, where the
// caller simply stays current.
TEST_F(MoviePlayerTest, ReplacingWithAMissingMovieHandsBackToTheCoveredScreen) {
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, false, 3));
  EXPECT_FALSE(gMoviePlayer.Play("/movies/None.mov", &town, false, 4));
  EXPECT_FALSE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(gShowCursor, 1);
  EXPECT_EQ(media.movies.openMovies, 0);
}

TEST_F(MoviePlayerTest, APictureLargerThanTheDisplayIsAMovieThatCannotOpen) {
  // The display is 640 x 480: a picture one pixel wider or taller is refused.
  struct Case {
    int32_t width, height;
    bool opens;
  };
  // 641 x 480 and 640 x 481 each break one limit alone, so a check that looked at only one side
  // would fail here.
  const Case cases[] = {{640, 480, true}, {641, 480, false}, {640, 481, false}, {16000, 16000, false}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    media.movies.files[kLogo] = fake::MovieClip{c.width, c.height, {kRed, kRed}};
    gEngine.SetProcess(&town);
    PlayMusic(2);
    EXPECT_EQ(gMoviePlayer.Play(kLogo, &town, true, 3), c.opens);
    // The two pointers have different types, so one is cast to the common base to give the
    // conditional a single type.
    EXPECT_EQ(gEngine.GetProcess(), c.opens ? static_cast<clProcess*>(&gMoviePlayer) : &town);
    EXPECT_EQ(GetMusicTrack(), c.opens ? -1 : 2);
    // Ends the movie in the rounds where it opened, so the next size starts without one. In the
    // refused rounds it does nothing.
    gMoviePlayer.Release();
  }
}

TEST_F(MoviePlayerTest, AMovieFoundUnplayableAfterOpeningEndsAsOneThatCannotOpen) {
  // A back end still loading opens a movie it may later find it cannot play:
  // it then has no frames, and the player hands back without its music.
  media.movies.files[kLogo] = fake::MovieClip{640, 480, {}};
  PlayMusic(2);
  // Play succeeds here, so track 2 is already stopped when the movie proves to have no frames.
  // With track 3 withheld as well, the game ends up with no current track.
  ASSERT_TRUE(gMoviePlayer.Play(kLogo, &town, true, 3));
  h.RunFrames(1);
  EXPECT_FALSE(gMoviePlayer.IsPlaying());
  EXPECT_EQ(gEngine.GetProcess(), &town);
  EXPECT_EQ(gShowCursor, 1);
  EXPECT_EQ(GetMusicTrack(), -1);
  EXPECT_EQ(Movies(), (fake::Journal{"Open(" + kLogo + ")", "Close(" + kLogo + ")"}));
}

// An uninitialised player refuses before it reaches the movie library, which the empty journal
// proves even though the file exists in the fake.
TEST(MoviePlayer, NotReadyBeforeInit) {
  fake::FakeMedia media;
  media.movies.files[kLogo] = fake::MovieClip{8, 8, {kRed}};
  gMoviePlayer.Reset();
  qt::RecordingProcess caller("caller", nullptr);
  gEngine.SetProcess(&caller);
  EXPECT_FALSE(gMoviePlayer.Play(kLogo, &caller, true, 1));
  EXPECT_TRUE(media.movies.journal.empty());
  EXPECT_EQ(gEngine.GetProcess(), &caller);
  // The global engine was given a pointer to the local caller, so it is reset before caller goes
  // out of scope.
  gEngine.Reset();
}

// ---- The copy to the display surface ---------------------------------------

class MovieCopyTest : public ::testing::Test {
 protected:
  // Only the player is initialised, with no harness, so each test hands CopyToSurface its own
  // memory and can check every pixel of it.
  void SetUp() override {
    gMoviePlayer.Reset();
    gMoviePlayer.Init();
  }
  void TearDown() override {
    gMoviePlayer.Reset();
    gEngine.Reset();
  }
  // The clip gets two equal frames because decoding the last frame closes the movie: a clip of one
  // frame would leave nothing to copy after Draw. A failed assertion in here returns from this
  // helper only, and the calling test goes on.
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
  // The pitch is given in bytes: 10 bytes are 5 pixels, and 3 rows make 15 words, indices 2 to 16.
  // The 640 x 480 picture must be cut on both sides to fit, and a write outside would change a
  // guard word.
  gMoviePlayer.CopyToSurface(memory.data() + 2, 10, 3, false);
  for (size_t i = 2; i < 17; ++i) EXPECT_EQ(memory[i], kGreen) << i;
  for (size_t i : {0u, 1u, 17u, 18u}) EXPECT_EQ(memory[i], 0xAAAA) << i;
}

TEST_F(MovieCopyTest, TheFirstCopyClearsTheSurfaceAndLaterOnesDoNot) {
  PlayOneFrame(2, 1, kRed);
  std::vector<uint16_t> surface(4 * 3, 0x1234);  // pitch 4 pixels, 3 rows
  gMoviePlayer.CopyToSurface(surface.data(), 8, 3, false);
  // The picture covers the two leftmost pixels of row 0. Everything else turns black on the first
  // copy, so no old screen content stays around a small movie.
  const std::vector<uint16_t> first = {kRed, kRed, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(surface, first);
  std::fill(surface.begin(), surface.end(), 0x1234);
  // The last argument asks for 565 output, so red arrives as 0xF800. The ten pixels outside the
  // picture keep 0x1234, since clearing happens once per movie.
  gMoviePlayer.CopyToSurface(surface.data(), 8, 3, true);
  const std::vector<uint16_t> second = {0xF800, 0xF800, 0x1234, 0x1234, 0x1234, 0x1234,
                                        0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234};
  EXPECT_EQ(surface, second);
}

TEST_F(MovieCopyTest, NothingWithoutAMovie) {
  std::vector<uint16_t> surface(8, 0x1234);
  // Without a movie even the first-copy clearing is left out, so the surface keeps its content.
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
  // A name may have up to 63 characters. A longer or empty name, or one with a slash, a backslash
  // or a parent reference, gives an empty path: it is refused whole, not trimmed to its last part.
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
  // The base folder is a global, so it is emptied again for the tests that follow.
  gBaseDir.clear();
}

TEST(MoviePath, FoundWhateverTheCase) {
  std::string dir = (std::filesystem::temp_directory_path() / "qir-movie-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable string, and dir holds the
  // real folder name afterwards.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::filesystem::create_directory(dir + "/move");
  ASSERT_TRUE(fx::WriteFile(dir + "/move/LOGO.MOV", {0}));
  gBaseDir = dir;
  // Both parts differ from the default spelling MOVE/Logo.mov. The result uses the spelling found
  // on disk, which matters on file systems that tell upper from lower case.
  EXPECT_EQ(MoviePath("Logo"), dir + "/move/LOGO.MOV");
  gBaseDir.clear();
  std::filesystem::remove_all(dir);
}

}  // namespace
