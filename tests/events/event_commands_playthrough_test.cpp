// Play-through of the sample game's first map with the computer sides
// playing their phases: the two protagonists wait through the command menu
// turn after turn while the allies and the enemies act (the goblins' leader
// comes for them from the first turn), until turn 5's enemy phase brings
// dusk, the glide to the north edge, the shake and the reinforcements, and
// keeps the leader on the first protagonist. Then the leader falls: his
// goblins are spared by the keys, the victory brings 米亞 into the party and
// a ring to the first protagonist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/command_menu.h"
#include "commands/computer_turn.h"
#include "commands/goalview.h"
#include "commands/move_select.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/random.h"
#include "events/sceeve.h"
#include "fixtures/sample_map.h"
#include "harness.h"
#include "sample_party.h"
#include "town/city.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

constexpr int32_t kLeader = 5;

class EventCommandsPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h_->Start());
    h_->MouseMove(320, 240);  // the pointer away from the edges
    party_ = std::make_unique<qt::SampleProtagonists>();
  }
  void TearDown() override { h_.reset(); }

  static const clProcess* Current() { return gEngine.GetProcess(); }

  // Frames until done() holds (at most cap): Enter passes each message at
  // its pause and the goal window; in the own phase each protagonist that
  // has not acted waits (Enter on him, Enter on his tile, Up, Enter).
  bool Play(const std::function<bool()>& done, int cap) {
    for (int f = 0; f < cap; ++f) {
      if (done()) return true;
      if ((Current() == &gMessage && gMessage.IsPausing()) || Current() == &gGoalView) {
        h_->Press(13);
      } else if (Current() == &gScene && gScene.GetPhase() % 3 == 0) {
        for (int32_t u = 0; u < 2; ++u) {
          const clIcon* icon = gScene.GetIcon(u);
          if (icon->GetCharData()->GetData(attr::kPresent) == 0 || icon->IsEnd() != 0) continue;
          WaitWith(u);
          break;
        }
      } else if (Current() == &gMoveSelect && gMoveSelect.GetState() == clMoveSelect::kChoosing) {
        h_->Press(13);
      } else if (Current() == &gCommandMenu && gCommandMenu.GetOpeningFrame() == 3) {
        h_->Press(clKeyInput::kUp);
        h_->Press(13);
      }
      h_->RunFrames(1);
    }
    return done();
  }
  void WaitWith(int32_t u) {
    const clIcon* icon = gScene.GetIcon(u);
    gScene.SetCursor(icon->GetX(), icon->GetY());
    h_->RunFrames(1);
    h_->Press(13);
  }

  std::unique_ptr<qt::Harness> h_;
  std::unique_ptr<qt::SampleProtagonists> party_;
};

TEST_F(EventCommandsPlaythrough, TurnFiveReinforcementsAndTheSparedGoblins) {
  const std::vector<std::string> startLog = h_->Log();
  ASSERT_TRUE(gScene.LoadMap(1, *party_)) << h_->Log()[0];
  gFlagMap.SetFlag("雲霧", false);
  SeedRandom(3);
  // The protagonists only wait, and the leader who comes for them takes
  // their blows struck back: the three are made to outlast four turns.
  for (int32_t u : {0, 1, kLeader}) {
    clCharData* c = gScene.GetIcon(u)->GetCharData();
    c->SetData(attr::kBaseMaxHP, 900);
    c->SetData(attr::kHP, 900);
  }

  // Turns 1 to 4 pass; turn 5's enemy phase raises the event of dusk.
  ASSERT_TRUE(Play([] { return Current() == &gSceEve && gSceEve.GetRunEvent() == 2; }, 40000));
  EXPECT_EQ(gScene.GetPhase(), 14);
  for (int32_t u : {11, 12}) EXPECT_EQ(gScene.GetIcon(u)->GetCharData()->GetData(attr::kPresent), 0) << u;
  ASSERT_TRUE(Play([] { return gCursor.GetX() == 15 * 48 && gCursor.GetY() == 1 * 48 && !gScene.IsGliding(); },
                   2000));
  const auto atEdge = std::make_pair(gScene.GetViewX(), gScene.GetViewY());
  bool shook = false;
  ASSERT_TRUE(Play([&] {
    shook = shook || std::make_pair(gScene.GetViewX(), gScene.GetViewY()) != atEdge;
    return Current() == &gComputerTurn;
  }, 2000));
  EXPECT_TRUE(shook);
  EXPECT_EQ(std::make_pair(gScene.GetViewX(), gScene.GetViewY()), atEdge);  // back exactly after the shake
  // Both waited on (15, 1): the first keeps it, the second takes the first
  // tile at distance 1 in row order, (15, 0).
  for (int32_t u : {11, 12}) EXPECT_EQ(gScene.GetIcon(u)->GetCharData()->GetData(attr::kPresent), 1) << u;
  EXPECT_EQ(std::make_pair(gScene.GetIcon(11)->GetX(), gScene.GetIcon(11)->GetY()), std::make_pair(15 * 48, 1 * 48));
  EXPECT_EQ(std::make_pair(gScene.GetIcon(12)->GetX(), gScene.GetIcon(12)->GetY()), std::make_pair(15 * 48, 0));
  EXPECT_EQ(gScene.GetIcon(kLeader)->GetAIMode(), 2);
  EXPECT_EQ(gScene.GetIcon(kLeader)->GetAIParam(0), 0);

  // The leader has come for the protagonists since the opening and stands
  // beside one of them; he stays on them through the rest of the phase.
  const auto besideAProtagonist = [] {
    const clIcon* l = gScene.GetIcon(kLeader);
    int32_t nearest = 1 << 20;
    for (int32_t u : {0, 1}) {
      const clIcon* p = gScene.GetIcon(u);
      nearest = std::min(nearest, std::abs(l->GetX() - p->GetX()) / 48 + std::abs(l->GetY() - p->GetY()) / 48);
    }
    return nearest == 1;
  };
  EXPECT_TRUE(besideAProtagonist());
  ASSERT_TRUE(Play([] { return Current() == &gScene && gScene.GetPhase() == 15; }, 20000));
  EXPECT_TRUE(besideAProtagonist());

  // The leader falls: his last words, then the choice over his fleeing
  // goblins; the keys keep "放他們走" (spare them).
  gCity.AddIcon(*party_->FindIcon(fx::kCastKarl));  // the town's party, to see what the map gives back
  // The rating counts frames; the script adds 50 to it.
  const int32_t rating = gScene.GetRating();
  const int32_t frame = gFrameCount;
  EXPECT_TRUE(gSceEve.CheckIconEvent(kLeader, 7, &gScene, -1));
  ASSERT_TRUE(Play([] { return Current() == &gMessage && gMessage.GetState() == clMessage::kChoosing; }, 2000));
  h_->Press(clKeyInput::kDown);
  h_->Press(clKeyInput::kUp);
  EXPECT_EQ(gMessage.GetSelect(), 0);
  h_->Press(13);
  // They leave one by one, the rating rises by 50, and the rest of the band
  // flees; the map stays for the leader's defeat.
  ASSERT_TRUE(Play([] { return Current() == &gScene; }, 4000));
  for (int32_t u = 6; u < gScene.GetIconCount(); ++u)
    EXPECT_EQ(gScene.GetIcon(u)->GetCharData()->GetData(attr::kPresent), 0) << u;
  EXPECT_EQ(gScene.GetRating(), rating + (gFrameCount - frame) + 50);
  EXPECT_FALSE(gFlagMap.GetFlag("米亞加入"));
  // His defeat (not played here) takes him off the map; the check after the
  // action finds no enemy, and the victory is told.
  gScene.GetIcon(kLeader)->GetCharData()->SetData(attr::kPresent, 0);
  gSceEve.CheckEnemyAll(&gScene);
  ASSERT_TRUE(Play([] { return Current() == &gMessage && gMessage.IsPausing() && gSceEve.GetRunEvent() == 31 &&
                               gFlagMap.GetFlag("米亞加入"); }, 4000));
  ASSERT_TRUE(Play([] { return Current() == &gCity; }, 4000));
  EXPECT_EQ(gCity.GetTownNumber(), 7);
  EXPECT_TRUE(gFlagMap.GetFlag("米亞加入"));
  const clIcon* mia = gCity.FindIcon(fx::kCastMia);
  ASSERT_NE(mia, nullptr);
  EXPECT_EQ(mia->GetCharData()->GetData(attr::kCamp), 1);
  const clIcon* karl = gCity.FindIcon(fx::kCastKarl);
  ASSERT_NE(karl, nullptr);
  EXPECT_GE(karl->FindItem(8), 0);  // the ring

  for (const std::string& line : h_->Log()) {
    EXPECT_TRUE(line.empty() || std::find(startLog.begin(), startLog.end(), line) != startLog.end()) << line;
  }
}

}  // namespace
