// Town lines that reach music, movies, portraits and the kept message window.
#include <gtest/gtest.h>

#include "data/flagmap.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "fixtures/title_kit.h"
#include "media_fakes.h"
#include "town_test_support.h"

namespace {

// Runs town scripts against fake media, so the tests can check which track plays and which process
// is current without real sound or film.
class CityMedia : public tt::TownTest {
 protected:
  std::vector<qt::ExtraMember> ExtraData() override {
    return {{"Face", "Face000.sf2", fx::TitleKitProtagonist(0)}};
  }
  void BeforeStart() override {
    media_ = std::make_unique<fake::FakeMedia>();
    // A clip of three frames, keyed by its full path under the harness's data folder. The harness
    // must therefore exist before this runs.
    media_->movies.files[h_->DataDir() + "/MOVE/Intro.mov"] = fake::MovieClip{640, 480, {0x7C00, 0x03E0, 0x001F}};
  }
  void TearDown() override {
    // The harness goes first, so that its shutdown still finds the fakes alive.
    h_.reset();
    media_.reset();
  }
  std::unique_ptr<fake::FakeMedia> media_;
};

TEST_F(CityMedia, MovieStopsTheScriptUntilItEnds) {
  PlayMusic(2);
  Load("scene 0\n movie Intro\n setflag 雲霧 1\n save\n");
  h_->RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  EXPECT_EQ(GetMusicTrack(), -1);
  Press(13);  // not skippable
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCity; }, 20));
  // The town is current again, but the script resumes only on the next frame, so the flag is still
  // unset here.
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  EXPECT_EQ(GetMusicTrack(), -1);  // no track after the movie
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CityMedia, AMovieThatCannotOpenGoesOnNextFrame) {
  Load("scene 0\n movie Missing\n setflag 雲霧 1\n save\n");
  h_->RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
}

TEST_F(CityMedia, MusicLines) {
  // Each save closes a frame's share of the script, so one frame runs one music line. Both 0 and
  // -1 end with no track.
  Load("scene 0\n music 3\n save\n music 0\n save\n music 2\n save\n music -1\n save\n");
  for (int track : {3, -1, 2, -1}) {
    h_->RunFrames(1);
    EXPECT_EQ(GetMusicTrack(), track);
  }
}

TEST_F(CityMedia, PortraitsAndTheKeptMessage) {
  Load("scene 0\n say 0\n keep 1\n say 0 face 0 1\n save\n keep 0\n save\n", {"一"});
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gMessage);
  EXPECT_FALSE(gMessage.HasFace());
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCity; }));
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gMessage);
  EXPECT_TRUE(gMessage.HasFace());
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCity; }));
  // Looks for the message window in the draw list and checks its depth. A window that is not drawn
  // counts as not kept.
  auto kept = [&] {
    for (const auto& e : h_->DrawList())
      if (e.object == &gMessage) return e.depth == 10000000;
    return false;
  };
  h_->RunFrames(1);  // the save line; the finished window stays drawn over the town
  EXPECT_TRUE(kept());
  h_->RunFrames(1);  // keep 0
  EXPECT_FALSE(kept());
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
