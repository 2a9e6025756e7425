// Play-through of the sample game's battle events on map 1: the engine started
// headless on the data set the game carries, the map loaded with the two
// protagonists, the opening event played with keys, then the map events that
// the later battle screens raise: the shrine, the turn-3 reinforcements, the
// leader's fall with its choice and the rout of his band, the victory when no
// enemy is left, up to the victory's town.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "commands/goalview.h"
#include "data/basedata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/rangedata.h"
#include "dialogue/message.h"
#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/music.h"
#include "engine/keyinput.h"
#include "events/sceeve.h"
#include "fixtures/sample_map.h"
#include "fixtures/scene_event_builder.h"
#include "harness.h"
#include "sample_party.h"
#include "town/city.h"
#include "town/city_option.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

using Protagonists = qt::SampleProtagonists;

// The background colour of the sample's portrait of base character n (the
// face builder's formula), drawn 96 x 96 at (80, 264) of the work image.
uint16_t FaceBackground(int n) {
  const int r = 3 + n % 4, g = 4 + (n * 3) % 6, b = 10 + (n * 5) % 8;
  return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

class EventRunnerPlaythrough : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = QIR_GAME_DIR;
    ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, game);
    ASSERT_TRUE(h_->Start());
    h_->MouseMove(320, 240);  // the pointer away from the edges
    party_ = std::make_unique<Protagonists>();  // from the tables the start loaded
  }
  void TearDown() override { h_.reset(); }

  // Frames until the condition holds, at most cap; false when it never did.
  template <typename F>
  bool RunUntil(F done, int cap = 600) {
    for (int i = 0; i < cap; ++i) {
      if (done()) return true;
      h_->RunFrames(1);
    }
    return done();
  }
  void Enter() {
    h_->KeyDown(13);
    h_->RunFrames(1);
    h_->KeyUp(13);
  }
  // The message window pausing at the end of message n's text.
  static bool AtPauseOf(int32_t n) {
    char text[200];
    gMessage.GetText(n, text, sizeof text);
    const std::string first = gMessage.GetShownCount() > 0 ? gMessage.GetShownToken(0) : "";
    return gEngine.GetProcess() == &gMessage && gMessage.IsPausing() && std::string(text).rfind(first, 0) == 0;
  }
  // Plays message n to its pause, checks what shows (face -1: no portrait to
  // check), and passes it with Enter.
  void PassMessage(int32_t n, int face, int32_t cursorX, int32_t cursorY) {
    SCOPED_TRACE("message " + std::to_string(n));
    ASSERT_TRUE(RunUntil([&] { return AtPauseOf(n); }));
    if (face >= 0) {
      EXPECT_EQ(gScreen.GetPixel(80 + 8, 264 + 8), FaceBackground(face));
    }
    h_->WriteScreenPng("/tmp/pt_" + std::to_string(n) + ".png");
    if (cursorX >= 0) {
      EXPECT_EQ(gCursor.GetX(), cursorX);
      EXPECT_EQ(gCursor.GetY(), cursorY);
    }
    Enter();
    ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() != &gMessage || !gMessage.IsPausing(); }));
  }

  std::unique_ptr<qt::Harness> h_;
  std::unique_ptr<Protagonists> party_;
};

TEST_F(EventRunnerPlaythrough, SampleMapOneOpeningShrineReinforcementsLeaderAndVictory) {
  const std::vector<std::string> startLog = h_->Log();  // what the start-up wrote
  ASSERT_TRUE(gScene.LoadMap(1, *party_)) << h_->Log()[0];
  ASSERT_TRUE(IsMusicStarted());
  EXPECT_NE(GetMusicTrack(), 1);  // the opening's music comes with its event
  const auto positions = fx::SampleMap01Positions();
  const int32_t leader = 5;

  // The first frame with the scene current raises the own side's turn-1 event.
  h_->RunFrames(1);
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gMessage; }, 10));
  EXPECT_EQ(gSceEve.GetRunEvent(), 1);
  EXPECT_EQ(gSceEve.GetRunKind(), 13);
  char text[200];
  gMessage.GetText(0, text, sizeof text);
  EXPECT_STREQ(gScene.GetWinText(), text);
  gMessage.GetText(1, text, sizeof text);
  EXPECT_STREQ(gScene.GetLoseText(), text);

  // The opening dialogue over the map: each speaker with the view on him and
  // his portrait. 格雷's line (3) finds no 格雷 in this party: no portrait, and
  // the cursor stays where the first protagonist's line put it.
  PassMessage(2, fx::kCastKarl, positions[0].first * 48, positions[0].second * 48);
  PassMessage(3, -1, positions[0].first * 48, positions[0].second * 48);
  PassMessage(8, fx::kCastGoblinChief, positions[leader].first * 48, positions[leader].second * 48);

  // The flash over the leader, on the map.
  ASSERT_TRUE(RunUntil([] { return gSceEve.GetAniPtr(0)->IsLoaded(); }, 10));
  bool drawn = false;
  for (const auto& e : h_->DrawList()) drawn = drawn || e.object == gSceEve.GetAniPtr(0);
  EXPECT_TRUE(drawn);
  // The leader's walk ends two tiles further down.
  ASSERT_TRUE(RunUntil([&] { return gScene.GetIcon(leader)->GetY() == (positions[leader].second + 2) * 48; }));
  EXPECT_EQ(gScene.GetIcon(leader)->GetX(), positions[leader].first * 48);
  // The goal window, then the hand-back to the map, the flash gone.
  ASSERT_TRUE(RunUntil([] { return gGoalView.IsOpen(); }));
  // The event waits for the window; a key closes it.
  h_->RunFrames(4);
  EXPECT_EQ(gEngine.GetProcess(), &gGoalView);
  h_->Press(13);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gScene; }));
  EXPECT_EQ(gScene.GetIcon(leader)->GetY(), (positions[leader].second + 2) * 48);
  h_->RunFrames(2);
  EXPECT_FALSE(gSceEve.GetAniPtr(0)->IsLoaded());
  for (const auto& e : h_->DrawList()) EXPECT_NE(e.object, gSceEve.GetAniPtr(0));
  EXPECT_EQ(gEngine.GetProcess(), &gScene);

  // A move of the first protagonist that ends on the shrine.
  const auto [sx, sy] = fx::SampleMap01Shrine();
  RangeData move;
  move.startX = positions[0].first;
  move.startY = positions[0].second;
  const std::vector<uint8_t> path = fx::RoutePathCodes("RRRD");
  for (size_t i = 0; i < path.size(); ++i) move.path[i] = path[i];
  move.pathLength = static_cast<int32_t>(path.size());
  ASSERT_EQ(move.startX + 3, sx);
  ASSERT_EQ(move.startY + 1, sy);
  gSceEve.CheckMoveEvent(0, move, &gScene);
  EXPECT_FALSE(gFlagMap.GetFlag("頭目出現"));
  PassMessage(9, fx::kCastKarl, positions[0].first * 48, positions[0].second * 48);  // the mover speaks
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gScene; }));
  EXPECT_EQ(GetMusicTrack(), 1);
  EXPECT_TRUE(gFlagMap.GetFlag("頭目出現"));

  // Turn 5, the enemies' phase: dusk over the view, the warning, the cursor
  // to the north edge, a shake, the two goblins of group 1 on the nearest free
  // tiles, and the leader kept on the protagonists.
  gScene.SetPhase(14);
  gScene.SetEventCounter(14);
  const auto view = std::make_pair(gScene.GetViewX(), gScene.GetViewY());
  gSceEve.CheckTurnEvent(&gScene);
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  ASSERT_TRUE(RunUntil([] { return AtPauseOf(4); }));
  EXPECT_TRUE(gColorBoxPool.GetBox(0)->IsCreated());
  EXPECT_EQ(gColorBoxPool.GetBox(0)->GetRecord().depth, 900000);
  Enter();
  ASSERT_TRUE(RunUntil([] { return gCursor.GetX() == 15 * 48 && gCursor.GetY() == 1 * 48; }, 100));
  const auto atEdge = std::make_pair(gScene.GetViewX(), gScene.GetViewY());
  bool shook = false;
  ASSERT_TRUE(RunUntil([&] {
    shook = shook || std::make_pair(gScene.GetViewX(), gScene.GetViewY()) != atEdge;
    return gEngine.GetProcess() == &gScene;
  }));
  EXPECT_TRUE(shook);
  EXPECT_EQ(std::make_pair(gScene.GetViewX(), gScene.GetViewY()), atEdge);  // back exactly after the shake
  EXPECT_NE(atEdge, view);
  EXPECT_FALSE(gColorBoxPool.GetBox(0)->IsCreated());  // the dusk went with the hand-back
  for (int32_t u : {11, 12}) EXPECT_EQ(gScene.GetIcon(u)->GetCharData()->GetData(attr::kPresent), 1) << u;
  // Both waited on (15, 1): the first keeps it, the second takes the first
  // tile at distance 1 in row order, (15, 0).
  EXPECT_EQ(std::make_pair(gScene.GetIcon(11)->GetX(), gScene.GetIcon(11)->GetY()), std::make_pair(15 * 48, 1 * 48));
  EXPECT_EQ(std::make_pair(gScene.GetIcon(12)->GetX(), gScene.GetIcon(12)->GetY()), std::make_pair(15 * 48, 0));
  EXPECT_EQ(gScene.GetIcon(leader)->GetAIMode(), 2);
  EXPECT_EQ(gScene.GetIcon(leader)->GetAIParam(0), 0);
  EXPECT_EQ(gScene.GetIcon(leader)->GetAIParam(1), 1);  // or the second, whoever leads

  // The leader falls: his last words; his amulet and his purse go to the
  // party whoever struck him (taken off him before the defeat would hand
  // them to an own unit only), the amulet to the first protagonist; then the
  // choice over his fleeing goblins.
  gCity.AddIcon(*party_->FindIcon(fx::kCastKarl));  // the town's party, to see what the map gives back
  const int32_t money = gScene.GetMoney();
  EXPECT_EQ(gScene.GetIcon(0)->FindItem(10), -1);
  EXPECT_TRUE(gSceEve.CheckIconEvent(leader, 7, &gScene, -1));
  PassMessage(5, fx::kCastGoblinChief, -1, -1);
  PassMessage(19, -1, -1, -1);
  EXPECT_EQ(gScene.GetIcon(leader)->GetDropItem(), -1);
  EXPECT_EQ(gScene.GetIcon(leader)->GetDropMoney(), 0);
  EXPECT_EQ(gScene.GetMoney(), money + 120);
  EXPECT_GE(gScene.GetIcon(0)->FindItem(10), 0);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gMessage && gMessage.GetState() == clMessage::kChoosing; }));
  EXPECT_EQ(gMessage.GetSelect(), 0);
  h_->KeyDown(clKeyInput::kDown);  // "一個也不放過": chase them
  h_->KeyUp(clKeyInput::kDown);
  Enter();
  EXPECT_EQ(gMessage.GetSelect(), 1);
  // They blink three times and are gone; their purse goes to the money. The
  // rest of the band flees: no monster is left on the map but the leader.
  PassMessage(18, -1, -1, -1);
  EXPECT_EQ(gScene.GetMoney(), money + 120 + 100);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gScene; }));
  for (int32_t u = 6; u < gScene.GetIconCount(); ++u)
    EXPECT_EQ(gScene.GetIcon(u)->GetCharData()->GetData(attr::kPresent), 0) << u;
  EXPECT_EQ(gScene.GetMapNumber(), 1);  // the map stays for the leader's defeat
  // His defeat (not played here) takes him off the map; the check after the
  // action then finds no enemy and raises the victory (event 31).
  gScene.GetIcon(leader)->GetCharData()->SetData(attr::kPresent, 0);
  gSceEve.CheckEnemyAll(&gScene);
  PassMessage(6, fx::kCastKarl, positions[0].first * 48, positions[0].second * 48);
  // Mia joins the party, her camp now the own side.
  PassMessage(12, fx::kCastMia, -1, -1);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCity; }));
  EXPECT_EQ(gCity.GetTownNumber(), 7);
  EXPECT_TRUE(gFlagMap.GetFlag("米亞加入"));
  EXPECT_TRUE(gFlagMap.GetFlag("第一戰勝利"));
  const clIcon* mia = gCity.FindIcon(fx::kCastMia);
  ASSERT_NE(mia, nullptr);
  EXPECT_EQ(mia->GetCharData()->GetData(attr::kCamp), 1);
  // The ring came back with the first protagonist.
  const clIcon* karl = gCity.FindIcon(fx::kCastKarl);
  ASSERT_NE(karl, nullptr);
  EXPECT_GE(karl->FindItem(8), 0);
  EXPECT_GE(karl->FindItem(10), 0);  // and the leader's amulet
  EXPECT_LT(gScene.GetMapNumber(), 0);
  EXPECT_FALSE(gSceEve.HasEventFile());

  // Nothing went wrong on the way.
  for (const std::string& line : h_->Log()) {
    EXPECT_TRUE(line.empty() || std::find(startLog.begin(), startLog.end(), line) != startLog.end()) << line;
  }
}

// The second protagonist's game (the flag "艾希莉主角" that town 20 sets):
// her defeat text, her opening line, 格雷 in the first free slot, her victory
// line, the ring for her, and the way back to her own harbour, whose opening
// has run already, so the square's menu comes at once and nobody joins twice.
TEST_F(EventRunnerPlaythrough, SampleMapOneFollowsTheSecondProtagonist) {
  const std::vector<std::string> startLog = h_->Log();
  party_ = std::make_unique<Protagonists>(std::vector<int32_t>{fx::kCastAshley, fx::kCastGray});
  gFlagMap.SetFlag("艾希莉主角", true);
  gFlagMap.SetFlag("艾希莉序章", true);
  gCity.AddIcon(*party_->FindIcon(fx::kCastAshley));  // the harbour's party
  gCity.AddIcon(*party_->FindIcon(fx::kCastGray));
  ASSERT_TRUE(gScene.LoadMap(1, *party_)) << h_->Log()[0];
  const auto positions = fx::SampleMap01Positions();
  const int32_t leader = 5;

  h_->RunFrames(1);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gMessage; }, 10));
  char text[200];
  gMessage.GetText(14, text, sizeof text);
  EXPECT_STREQ(gScene.GetLoseText(), text);
  EXPECT_STREQ(text, "艾希莉陣亡");
  PassMessage(15, fx::kCastAshley, positions[1].first * 48, positions[1].second * 48);
  PassMessage(3, fx::kCastGray, positions[2].first * 48, positions[2].second * 48);
  PassMessage(8, fx::kCastGoblinChief, positions[leader].first * 48, positions[leader].second * 48);
  ASSERT_TRUE(RunUntil([] { return gGoalView.IsOpen(); }));
  Enter();
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gScene; }));

  // No enemy left: the victory in her words, 米亞 joins, home to town 20.
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    clCharData* c = gScene.GetIcon(i)->GetCharData();
    if (c->GetData(attr::kCamp) == 3) c->SetData(attr::kPresent, 0);
  }
  gSceEve.CheckEnemyAll(&gScene);
  PassMessage(16, fx::kCastAshley, positions[1].first * 48, positions[1].second * 48);
  PassMessage(12, fx::kCastMia, -1, -1);
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gCityOption; }));
  EXPECT_EQ(gCity.GetTownNumber(), 20);
  EXPECT_EQ(*gScene.GetVerPtr(17), 1);  // one battle won
  ASSERT_EQ(gCity.GetIconCount(), 3);
  EXPECT_EQ(gCity.GetIcon(0)->GetCharData()->GetData(attr::kPersonId), fx::kCastAshley);
  EXPECT_EQ(gCity.GetIcon(1)->GetCharData()->GetData(attr::kPersonId), fx::kCastGray);
  EXPECT_EQ(gCity.GetIcon(2)->GetCharData()->GetData(attr::kPersonId), fx::kCastMia);
  EXPECT_GE(gCity.GetIcon(0)->FindItem(8), 0);  // the ring
  EXPECT_EQ(gCity.GetOptionCount(), 12);         // the road and the resumption now offered
  for (const std::string& line : h_->Log()) {
    EXPECT_TRUE(line.empty() || std::find(startLog.begin(), startLog.end(), line) != startLog.end()) << line;
  }
}

}  // namespace
