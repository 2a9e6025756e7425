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
#include "town/town_screens_playthrough_fixture.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

constexpr uint16_t EndingRgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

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
  // The opening did not run again: 卡爾, 格雷 and 米亞 (who joined at the
  // victory), each once, and the money the opening gave (this victory brought
  // no loot).
  ASSERT_EQ(gCity.GetIconCount(), 3);
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kPersonId), 0);
  EXPECT_EQ(gCity.GetIcon(1)->GetCharData()->GetData(attr::kPersonId), 2);
  EXPECT_EQ(gCity.GetIcon(2)->GetCharData()->GetData(attr::kPersonId), 3);
  EXPECT_EQ(gScene.GetMoney(), 500);
  int road = -1;
  for (int i = 0; i < gCity.GetOptionCount(); ++i)
    if (std::string(gCity.GetOptionText(i)) == "去黑石城") road = i;
  ASSERT_GE(road, 0);
  for (int k = 0; k < 16 && gCityOption.GetCursor() != road; ++k) Key(clKeyInput::kDown);
  ASSERT_EQ(gCityOption.GetCursor(), road);
  Key(13);

  // The road (map 2) leads on to the gate (map 3) and town 8, whose greeting
  // comes after the movie of its gates.
  ASSERT_TRUE(ClickUntil([] { return gCity.GetTownNumber() == 8 && gEngine.GetProcess() == &gMessage; }));
  h_->ClearScreenJournal();
  ASSERT_TRUE(ClickUntil([] { return gEngine.GetProcess() == &gEnding; }, 200));
  EXPECT_EQ(GetMusicTrack(), 1);

  // The ending plays: the cursor hidden, the first picture with the hero in
  // the row of figures, then the hero gone after his exit (508).
  h_->RunFrames(1);
  EXPECT_EQ(gShowCursor, 0);
  EXPECT_EQ(Presented(5, 5), EndingRgb(14, 10, 16));  // the dawn sky's top row
  const int heroX = 24 + 32, heroY = 250 + 45;  // the middle of the hero's robe
  EXPECT_EQ(Presented(heroX, heroY), EndingRgb(6, 10, 26));
  ASSERT_TRUE(RunUntil([] { return gEnding.GetCounter() > 510; }, 600));
  EXPECT_NE(Presented(heroX, heroY), EndingRgb(6, 10, 26));
  EXPECT_EQ(gShowCursor, 0);
  // The second picture: the city at night.
  ASSERT_TRUE(RunUntil([] { return gEnding.GetCounter() > 4302; }, 4000));
  EXPECT_EQ(Presented(5, 5), EndingRgb(1, 2, 6));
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
  EXPECT_EQ(gCity.GetLine(), 15);  // "say 1" ran; "quit" comes next
  EXPECT_EQ(gEngine.GetQuitRequest(), 0);

  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

}  // namespace
