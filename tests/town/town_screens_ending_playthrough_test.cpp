// Play-through of the sample game's ending: a new game, the first battle won,
// town 7's road to the black stone city, the ending there and the closing
// message after it. The real engine headless on the data set the tools build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "commands/goalview.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "harness.h"
#include "media_fakes.h"
#include "town/city.h"
#include "town/city_option.h"
#include "town/ending.h"
#include "town/newgame.h"
#include "town/title.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

class TownScreensPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/City.dat")) << "the sample game is built with the tools";
    dir_ = qt::MakeTempDir();
    for (const auto& e : std::filesystem::directory_iterator(game))
      std::filesystem::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, dir_);
    const std::string logo = FindFileNoCase(dir_, "MOVE/Logo.mov");
    ASSERT_FALSE(logo.empty());
    media_.movies.files[logo] = fake::MovieClip{640, 480, {0x0842}};
    ASSERT_TRUE(h_->Start());
  }
  void TearDown() override {
    h_.reset();
    qt::RemoveTree(dir_);
  }
  void Click(int x = 300, int y = 200) {
    h_->LButtonDown(x, y);
    h_->LButtonUp(x, y);
  }
  void Key(int32_t vk) {
    h_->KeyDown(vk);
    h_->KeyUp(vk);
  }
  template <typename Cond>
  bool RunUntil(Cond cond, int cap) {
    for (int f = 0; f < cap && !cond(); ++f) h_->RunFrames(1);
    return cond();
  }
  // Clicks through messages and the goal window until cond holds.
  template <typename Cond>
  bool ClickUntil(Cond cond, int cap = 4000) {
    for (int f = 0; f < cap && !cond(); ++f) {
      const clProcess* p = gEngine.GetProcess();
      if ((p == &gMessage || p == &gGoalView) && f % 2 == 0) Click();
      h_->RunFrames(1);
    }
    return cond();
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& l : h_->Log())
      if (!l.empty()) lines.insert(lines.begin(), l);
    return lines;
  }
  uint16_t Presented(int x, int y) const { return h_->LastPresented()->At(x, y); }

  std::string dir_;
  fake::FakeMedia media_;
  std::unique_ptr<qt::Harness> h_;
};

TEST_F(TownScreensPlaythrough, EndingAfterTheLastBattle) {
  // Title, new game, the first protagonist, town 7's square.
  Click();
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gTitle; }, 10));
  h_->RunFrames(2);
  Click();
  ASSERT_EQ(gEngine.GetProcess(), &gNewGame);
  h_->RunFrames(5);
  Click(500, 200);
  ASSERT_EQ(gCity.GetTownNumber(), 7);
  ASSERT_TRUE(ClickUntil([] { return gEngine.GetProcess() == &gCityOption; }));

  // "出發": the last battle, its opening talked through.
  for (int k = 0; k < 8 && gCityOption.GetCursor() != 0; ++k) Key(clKeyInput::kUp);
  ASSERT_EQ(gCityOption.GetCursor(), 0);
  Key(13);
  ASSERT_TRUE(ClickUntil([] { return gEngine.GetProcess() == &gScene && gScene.GetSettleCount() >= 2; }));
  ASSERT_EQ(gScene.GetMapNumber(), 1);
  // Every enemy beaten; the check after an action raises the victory.
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    clCharData* c = gScene.GetIcon(i)->GetCharData();
    if (c->GetData(attr::kCamp) == 3) c->SetData(attr::kPresent, 0);
  }
  gSceEve.CheckEnemyAll(&gScene);
  // Town 7 again: the square's menu now offers the road to the city.
  ASSERT_TRUE(ClickUntil([] { return gEngine.GetProcess() == &gCityOption; }));
  EXPECT_LT(gScene.GetMapNumber(), 0);
  EXPECT_EQ(gCity.GetTownNumber(), 7);
  EXPECT_TRUE(gFlagMap.GetFlag("第一戰勝利"));
  int road = -1;
  for (int i = 0; i < gCity.GetOptionCount(); ++i)
    if (std::string(gCity.GetOptionText(i)) == "去黑石城") road = i;
  ASSERT_GE(road, 0);
  for (int k = 0; k < 16 && gCityOption.GetCursor() != road; ++k) Key(clKeyInput::kDown);
  ASSERT_EQ(gCityOption.GetCursor(), road);
  Key(13);

  // The road (map 2) leads on to town 8, whose greeting comes first.
  ASSERT_TRUE(ClickUntil([] { return gCity.GetTownNumber() == 8 && gEngine.GetProcess() == &gMessage; }));
  h_->ClearScreenJournal();
  ASSERT_TRUE(ClickUntil([] { return gEngine.GetProcess() == &gEnding; }, 200));
  EXPECT_EQ(GetMusicTrack(), 1);

  // The ending plays: the cursor hidden, the first picture with the hero in
  // the row of figures, then the hero gone after his exit (508).
  h_->RunFrames(1);
  EXPECT_EQ(gShowCursor, 0);
  EXPECT_EQ(Presented(5, 5), Rgb(14, 10, 16));  // the dawn sky's top row
  const int heroX = 24 + 32, heroY = 250 + 45;  // the middle of the hero's robe
  EXPECT_EQ(Presented(heroX, heroY), Rgb(6, 10, 26));
  ASSERT_TRUE(RunUntil([] { return gEnding.GetCounter() > 510; }, 600));
  EXPECT_NE(Presented(heroX, heroY), Rgb(6, 10, 26));
  EXPECT_EQ(gShowCursor, 0);
  // The second picture: the city at night.
  ASSERT_TRUE(RunUntil([] { return gEnding.GetCounter() > 4302; }, 4000));
  EXPECT_EQ(Presented(5, 5), Rgb(1, 2, 6));
  EXPECT_EQ(gShowCursor, 0);

  // The ending hands back after 6001 frames; the town's next line is the
  // closing message.
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() != &gEnding; }, 3000));
  const auto& screens = h_->ScreenJournal();
  EXPECT_EQ(std::count(screens.begin(), screens.end(), &gEnding), 6001);
  EXPECT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_EQ(gShowCursor, 1);
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gMessage);
  EXPECT_EQ(gCity.GetTownNumber(), 8);
  EXPECT_EQ(gCity.GetLine(), 4);  // "say 1" ran; "quit" comes next
  EXPECT_EQ(gEngine.GetQuitRequest(), 0);

  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

}  // namespace
