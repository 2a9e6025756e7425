// Play-through of saving and loading in the sample game: a save in town 7
// by mouse and its load, a quick save and quick load in the first battle, the
// suspended battle resumed from the title. The real engine headless on the
// data set the tools build, in a folder of its own (the saves land there).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "commands/goalview.h"
#include "commands/system_menu.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/rangedata.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/movie.h"
#include "harness.h"
#include "media_fakes.h"
#include "town/city.h"
#include "town/city_option.h"
#include "town/load_screen.h"
#include "town/newgame.h"
#include "town/save_screen.h"
#include "town/title.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

struct Position {
  int32_t x, y, hp;
  bool operator==(const Position&) const = default;
};
std::vector<Position> Units() {
  std::vector<Position> out;
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon* u = gScene.GetIcon(i);
    out.push_back({u->GetX(), u->GetY(), u->GetCharData()->GetData(attr::kHP)});
  }
  return out;
}

class SavePlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/City.dat")) << "the sample game is built with the tools";
    // The game's files linked into a folder of this test's own.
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
  // Clicks through the town's messages until its option menu shows.
  bool ToOptionMenu() {
    for (int f = 0; f < 4000 && gEngine.GetProcess() != &gCityOption; ++f) {
      if (gEngine.GetProcess() == &gMessage && f % 2 == 0) Click();
      h_->RunFrames(1);
    }
    return gEngine.GetProcess() == &gCityOption;
  }
  // Log lines other than empty ones, oldest first.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& l : h_->Log())
      if (!l.empty()) lines.insert(lines.begin(), l);
    return lines;
  }

  std::string dir_;
  fake::FakeMedia media_;
  std::unique_ptr<qt::Harness> h_;
};

TEST_F(SavePlaythrough, TownSaveAndLoadQuickSlotsAndTheSuspendedBattle) {
  // Title, new game, the first protagonist, town 7's greeting and its square.
  Click();
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gTitle; }, 10));
  h_->RunFrames(2);
  Click();
  ASSERT_EQ(gEngine.GetProcess(), &gNewGame);
  h_->RunFrames(5);
  Click(500, 200);
  ASSERT_EQ(gCity.GetTownNumber(), 7);
  ASSERT_TRUE(ToOptionMenu());
  EXPECT_EQ(gCity.GetScene(), 1);
  ASSERT_EQ(gCity.GetOptionCount(), 9);  // two rows wait for a flag
  EXPECT_STREQ(gCity.GetOptionText(2), "存檔");
  EXPECT_STREQ(gCity.GetOptionText(3), "讀檔");
  EXPECT_EQ(gScene.GetMoney(), 500);
  EXPECT_TRUE(gFlagMap.GetFlag("序章完成"));

  // "存檔" by mouse, slot 2 by mouse.
  h_->MouseMove(100, 145);
  ASSERT_EQ(gCityOption.GetCursor(), 2);
  Click(100, 145);
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gSave);
  h_->RunFrames(3);
  h_->MouseMove(300, 150);
  EXPECT_EQ(gSave.GetCursor(), 1);
  Click(300, 150);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/Vek002.sav"));
  EXPECT_EQ(gSave.GetMemberCount(1), 2);  // the first protagonist and 格雷
  EXPECT_EQ(gSave.GetLeaderLevel(1), gCity.GetIcon(0)->GetCharData()->GetData(attr::kLevel));
  h_->RButtonDown(5, 5);
  h_->RButtonUp(5, 5);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCityOption; }, 20));

  // Later: more money, a flag cleared, a member lower.
  gScene.AddMoney(250);
  gFlagMap.SetFlag("序章完成", false);
  gCity.GetIcon(0)->GetCharData()->SetData(attr::kHP, 1);

  // "讀檔" by keys (the menu kept its cursor on "存檔"), slot 2.
  Key(clKeyInput::kDown);
  ASSERT_EQ(gCityOption.GetCursor(), 3);
  Key(13);
  h_->RunFrames(1);
  ASSERT_EQ(gEngine.GetProcess(), &gLoad);
  h_->RunFrames(3);
  Key(clKeyInput::kDown);
  Key(13);
  ASSERT_EQ(gEngine.GetProcess(), &gCity);
  EXPECT_EQ(gCity.GetTownNumber(), 7);
  EXPECT_EQ(gCity.GetScene(), 1);
  EXPECT_EQ(gScene.GetMoney(), 500);
  EXPECT_TRUE(gFlagMap.GetFlag("序章完成"));
  ASSERT_EQ(gCity.GetIconCount(), 2);
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kHP),
            gCity.GetIcon(0)->GetCharData()->GetData(attr::kMaxHP));

  // "出發": the first battle.
  ASSERT_TRUE(ToOptionMenu());
  for (int k = 0; k < 9 && gCityOption.GetCursor() != 0; ++k) Key(clKeyInput::kDown);
  ASSERT_EQ(gCityOption.GetCursor(), 0);
  Key(13);
  // The map's opening event talks first.
  for (int f = 0; f < 4000 && !(gEngine.GetProcess() == &gScene && gScene.GetSettleCount() >= 2); ++f) {
    if ((gEngine.GetProcess() == &gMessage || gEngine.GetProcess() == &gGoalView) && f % 2 == 0) Click();
    h_->RunFrames(1);
  }
  ASSERT_EQ(gEngine.GetProcess(), &gScene);
  ASSERT_EQ(gScene.GetMapNumber(), 1);
  int32_t hero = -1;
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i)
    if (gScene.GetIcon(i)->GetCharData()->GetData(attr::kPersonId) == 0) hero = i;
  ASSERT_GE(hero, 0);
  const std::vector<Position> start = Units();

  // Key 3 saves quick slot 3; the hero walks two tiles and is wounded; key E
  // loads slot 3: the hero back where he stood, with his HP.
  Key('3');
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/VEK03.SAV"));
  RangeData route;
  route.pathLength = 2;
  route.path[0] = 1;
  route.path[1] = 1;
  ASSERT_GE(gScene.MoveIconAlongRoute(hero, route), 0);
  const int32_t y0 = gScene.GetIcon(hero)->GetY();
  ASSERT_TRUE(RunUntil([&] { return gScene.GetIcon(hero)->GetY() == y0 + 96; }, 200));
  gScene.GetIcon(hero)->GetCharData()->SetData(attr::kHP, 3);
  h_->RunFrames(2);
  Key('E');
  EXPECT_EQ(Units(), start);
  EXPECT_EQ(gEngine.GetProcess(), &gScene);

  // The system menu's suspend: Enter on an empty tile beside the hero opens
  // the menu; its third row ("儲存戰局") and yes in its box save the battle
  // under the empty slot text. Then the hero walks on, and the game goes
  // back to the title.
  const std::string suspendFile = dir_ + "/VEK.SAV";
  ASSERT_FALSE(std::filesystem::exists(suspendFile));
  {
    const clIcon* unit = gScene.GetIcon(hero);
    int32_t tx = unit->GetX() / 48 + 1, ty = unit->GetY() / 48;
    if (gScene.GetIconAt(tx * 48, ty * 48) >= 0) tx -= 2;
    ASSERT_LT(gScene.GetIconAt(tx * 48, ty * 48), 0);
    gScene.SetCursor(tx * 48, ty * 48);
  }
  h_->RunFrames(2);
  Key(13);
  ASSERT_EQ(gEngine.GetProcess(), &gSystemMenu);
  h_->RunFrames(4);
  Key(clKeyInput::kDown);
  Key(clKeyInput::kDown);
  ASSERT_EQ(gSystemMenu.GetRow(), 2);
  Key(13);
  ASSERT_TRUE(gSystemMenu.IsAsking());
  h_->RunFrames(2);
  Key(13);  // yes, preselected
  EXPECT_TRUE(std::filesystem::exists(suspendFile));
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gScene; }, 40));
  const std::vector<Position> suspended = Units();
  gScene.GetIcon(hero)->SetPos(0, 0);
  gScene.Release();
  gCity.LoadCity(0);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gTitle; }, 10));
  ASSERT_TRUE(gTitle.HasPicture());
  Key(clKeyInput::kDown);
  Key(clKeyInput::kDown);
  ASSERT_EQ(gTitle.GetCursor(), 2);
  Key(13);  // "繼續戰鬥"
  ASSERT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_EQ(gScene.GetMapNumber(), 1);
  EXPECT_FALSE(gTitle.HasPicture());
  EXPECT_EQ(Units(), suspended);
  h_->RunFrames(3);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Save: 03", "Load: 03"}));
}

}  // namespace
