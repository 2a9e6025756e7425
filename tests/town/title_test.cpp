// The title screen and the new-game screen, with recording media back ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/entry_points.h"
#include "battle/scene.h"
#include "engine/keyinput.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "fixtures/title_kit.h"
#include "media_fakes.h"
#include "town/entry_points.h"
#include "town/newgame.h"
#include "town/title.h"
#include "town_test_support.h"

namespace {

class TitleTest : public tt::TownTest {
 protected:
  std::vector<qt::ExtraMember> ExtraData() override {
    return {{"Data", "Title.sf2", fx::TitleKitTitle()},
            {"Data", "wbar3.sf2", fx::TitleKitInterface()},
            {"Icon", "Icon000.sf2", fx::TitleKitProtagonist(0)},
            {"Icon", "Icon001.sf2", fx::TitleKitProtagonist(1)}};
  }
  void BeforeStart() override {
    media_ = std::make_unique<fake::FakeMedia>();
    if (withMovies_) {
      media_->movies.files[h_->DataDir() + "/MOVE/Logo.mov"] = fake::MovieClip{640, 480, {0x7C00, 0x03E0}};
      media_->movies.files[h_->DataDir() + "/MOVE/GameOver.mov"] = fake::MovieClip{640, 480, {0x001F}};
    }
  }
  void TearDown() override {
    h_.reset();
    media_.reset();
  }
  void SetUp() override {
    TownTest::SetUp();
    // The two first towns.
    std::vector<fx::ArchiveMember> seven = {{"CITY07.DAT", fx::AssembleTown("scene 0\n join 0 1 -1 -1 -1\n money 100\n save\n")},
                                            {"CITY07.TXT", fx::BuildMessageText({"好"})},
                                            {"CITY20.DAT", fx::AssembleTown("scene 0\n join 1 2 -1 -1 -1\n save\n")},
                                            {"CITY20.TXT", fx::BuildMessageText({"好"})}};
    fx::WriteFile(h_->DataDir() + "/City.dat", fx::BuildArchive(seven));
  }
  int Opened(const std::string& movie) const {
    const std::string call = "Open(" + h_->DataDir() + "/MOVE/" + movie + ")";
    return static_cast<int>(std::count(media_->movies.journal.begin(), media_->movies.journal.end(), call));
  }
  bool ToTitle() {
    return RunUntil([] { return gEngine.GetProcess() == &gTitle; }, 50);
  }
  uint16_t Pixel(int x, int y) const { return gScreen.GetPixel(x, y); }

  bool withMovies_ = true;
  std::unique_ptr<fake::FakeMedia> media_;
};

class TitleWithoutMovies : public TitleTest {
 protected:
  void BeforeStart() override {
    withMovies_ = false;
    TitleTest::BeforeStart();
  }
};

TEST_F(TitleTest, LogoFirstThenGameOverAndTrackFourAfterEach) {
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  EXPECT_EQ(Opened("Logo.mov"), 1);
  EXPECT_EQ(gTitleSeen, 1);
  ASSERT_TRUE(ToTitle());
  EXPECT_EQ(GetMusicTrack(), 4);
  // A later opening (a battle event sending the play to town 0).
  StopMusic();
  gCity.LoadCity(0);
  EXPECT_EQ(Opened("GameOver.mov"), 1);
  EXPECT_EQ(Opened("Logo.mov"), 1);
  EXPECT_EQ(gEngine.GetProcess(), &gMoviePlayer);
  // Skippable: a key hands back at once with track 4.
  Press(13);
  ASSERT_TRUE(ToTitle());
  EXPECT_EQ(GetMusicTrack(), 4);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TitleWithoutMovies, AMovieThatCannotOpenLeavesTheTitleWithoutMusic) {
  EXPECT_EQ(gEngine.GetProcess(), &gTitle);
  h_->RunFrames(3);
  EXPECT_EQ(GetMusicTrack(), -1);
  EXPECT_EQ(gTitleSeen, 1);
}

TEST_F(TitleWithoutMovies, CursorKeysDoNotWrapAndTheMouseFindsTheRows) {
  struct Step {
    int key;        // 0: a mouse move instead
    int x, y;
    int cursor;
  };
  const std::vector<Step> steps = {
      {clKeyInput::kUp, 0, 0, 0},   {clKeyInput::kDown, 0, 0, 1},   {clKeyInput::kDown, 0, 0, 2},
      {clKeyInput::kDown, 0, 0, 3}, {clKeyInput::kDown, 0, 0, 3},   {clKeyInput::kRight, 0, 0, 3},
      {0, 245, 320, 0},             {0, 390, 379, 1},               {0, 391, 350, 1},
      {0, 244, 350, 1},             {0, 300, 430, 3},               {0, 300, 431, 3},
      {0, 300, 319, 3},             {0, 300, 380, 2},               {clKeyInput::kEscape, 0, 0, 2},
  };
  for (const Step& s : steps) {
    if (s.key != 0) {
      Press(s.key);
    } else {
      h_->MouseMove(s.x, s.y);
    }
    EXPECT_EQ(gTitle.GetCursor(), s.cursor) << s.key << " " << s.x << "," << s.y;
  }
  EXPECT_EQ(gEngine.GetProcess(), &gTitle);
}

// Frames 0-19 loop beneath the menu row, frame 20 + 3 x cursor + step.
TEST_F(TitleWithoutMovies, PictureLoopsAndTheRowHighlightSteps) {
  Press(clKeyInput::kDown);  // cursor 1, step 0
  std::vector<int> frames;
  for (int f = 0; f < 45; ++f) {
    const int frame = gTitle.GetBank().GetFrame(), step = gTitle.GetHighlight();
    h_->RunFrames(1);
    EXPECT_EQ(Pixel(48 + 60, 48), fx::TitleFrameColour(frame)) << f;
    EXPECT_EQ(Pixel(48, 48), fx::TitleFrameColour(20 + 3 * 1 + step)) << f;
    EXPECT_EQ(step, std::min(f, 2));
    frames.push_back(frame);
  }
  for (int f = 0; f < 45; ++f) EXPECT_EQ(frames[static_cast<size_t>(f)], f % 20) << f;
}

TEST_F(TitleWithoutMovies, MenuRowsLoadResumeAndQuit) {
  static std::vector<std::string> calls;
  calls.clear();
  gTownEntries.openLoad = [](clProcess* from) { calls.push_back(from == &gTitle ? "load title" : "load ?"); };
  gBattleEntries.loadBattle = [](const char* slot) {
    calls.push_back(std::string("battle '") + slot + "'");
    return true;
  };
  Press(clKeyInput::kDown);
  Press(13);
  Press(clKeyInput::kDown);
  h_->LButtonDown(5, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"load title", "battle ''"}));
  EXPECT_EQ(gEngine.GetQuitRequest(), 0);
  Press(clKeyInput::kDown);
  Press(clKeyInput::kSpace);
  EXPECT_EQ(gEngine.GetQuitRequest(), 1);
}

TEST_F(TitleWithoutMovies, NewGameDrawsTheChoiceAndItsPortrait) {
  Press(13);
  ASSERT_EQ(gEngine.GetProcess(), &gNewGame);
  EXPECT_EQ(GetMusicTrack(), 3);
  auto checkFrame = [&](int choice, int step) {
    SCOPED_TRACE(testing::Message() << "choice " << choice << " step " << step);
    EXPECT_EQ(Pixel(48, 48), fx::InterfaceFrameColour(91));
    EXPECT_EQ(Pixel(48 + 16 * (1 + choice), 48), fx::InterfaceFrameColour(92 + choice));
    EXPECT_EQ(Pixel(48 + 16 * (3 + 5 * choice + step), 48), fx::InterfaceFrameColour(94 + 5 * choice + step));
    const int x = (choice == 0 ? 235 : -206) + 48 + fx::kTitleKitPortraitX;
    const int y = (choice == 0 ? 166 : 172) - 30 * step + 48 + fx::kTitleKitPortraitY;
    const uint16_t p = Pixel(x + 1, y + 1);
    EXPECT_EQ(p & 0xFFF0, fx::ProtagonistColour(choice, 0)) << p;
    const int top = 102 + 3 * choice + step;
    if (step > 1) {
      EXPECT_EQ(Pixel(48 + 16 * (top - 91), 48), fx::InterfaceFrameColour(top));
    }
  };
  for (int step = 0; step <= 4; ++step) {
    EXPECT_EQ(gNewGame.GetStep(), step);
    h_->RunFrames(1);
    checkFrame(0, step);
  }
  h_->RunFrames(1);
  EXPECT_EQ(gNewGame.GetStep(), 4);
  checkFrame(0, 4);
  Press(clKeyInput::kLeft);
  EXPECT_EQ(gNewGame.GetChoice(), 1);
  EXPECT_EQ(gNewGame.GetStep(), 0);
  for (int step = 0; step <= 4; ++step) {
    h_->RunFrames(1);
    checkFrame(1, step);
  }
  // The portraits step inside group 4.
  EXPECT_TRUE(gNewGame.GetPortrait(1).GetFrame() == 4 || gNewGame.GetPortrait(1).GetFrame() == 5);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TitleWithoutMovies, NewGameChoiceByKeysAndMouse) {
  Press(13);
  struct Step {
    int key, x, choice;
  };
  const std::vector<Step> steps = {{clKeyInput::kRight, 0, 0}, {clKeyInput::kLeft, 0, 1}, {clKeyInput::kLeft, 0, 1},
                                   {0, 320, 1},                {0, 321, 0},               {0, 320, 0},
                                   {0, 319, 1},                {clKeyInput::kRight, 0, 0}};
  for (const Step& s : steps) {
    if (s.key != 0) {
      Press(s.key);
    } else {
      h_->MouseMove(s.x, 200);
    }
    EXPECT_EQ(gNewGame.GetChoice(), s.choice) << s.key << " " << s.x;
  }
}

TEST_F(TitleWithoutMovies, NewGameLoadsTownSevenOrTwenty) {
  for (int choice = 0; choice < 2; ++choice) {
    SCOPED_TRACE(choice);
    gCity.LoadCity(0);
    ASSERT_EQ(gEngine.GetProcess(), &gTitle);
    Press(13);
    if (choice == 1) Press(clKeyInput::kLeft);
    h_->RunFrames(2);
    Press(13);
    EXPECT_EQ(gEngine.GetProcess(), &gCity);
    EXPECT_EQ(gCity.GetTownNumber(), choice == 0 ? 7 : 20);
    EXPECT_FALSE(gTitle.HasPicture());
    EXPECT_FALSE(gNewGame.GetPortrait(0).HasFile());
    EXPECT_FALSE(gNewGame.GetPortrait(1).HasFile());
    h_->RunFrames(1);
    EXPECT_EQ(gCity.GetIcon(choice)->GetCharData()->GetData(attr::kPersonId), choice);
  }
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TitleWithoutMovies, CancelStepsDownToTheTitleWithTrackFourAndNoMovie) {
  Press(13);
  h_->RunFrames(3);  // step 3
  const int opened = static_cast<int>(media_->movies.journal.size());
  Press(clKeyInput::kEscape);
  EXPECT_EQ(gNewGame.GetState(), 0);
  for (int f = 0; f < 3; ++f) {
    h_->RunFrames(1);
    EXPECT_EQ(gEngine.GetProcess(), &gNewGame) << f;
  }
  h_->RunFrames(1);  // step 0 falls below 0
  EXPECT_EQ(gEngine.GetProcess(), &gTitle);
  EXPECT_EQ(GetMusicTrack(), 4);
  EXPECT_TRUE(gTitle.HasPicture());
  EXPECT_FALSE(gNewGame.GetPortrait(0).HasFile());
  EXPECT_EQ(static_cast<int>(media_->movies.journal.size()), opened);
}

// A second new game in the same run keeps the first one's party and money.
TEST_F(TitleWithoutMovies, ASecondNewGameKeepsWhatTheFirstLeft) {
  for (int game = 1; game <= 2; ++game) {
    gCity.LoadCity(0);
    Press(13);
    Press(13);
    h_->RunFrames(1);
    EXPECT_EQ(gCity.GetIconCount(), game);
    EXPECT_EQ(gScene.GetMoney(), 100 * game);
  }
}

}  // namespace
