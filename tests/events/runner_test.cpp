// The event runner's queue and frame, as per-frame journals: what each frame
// ran, what was current, and when the runner handed back.
#include <string>
#include <vector>

#include "dialogue/message.h"
#include "engine/colorbox.h"
#include "events/event_test_support.h"

namespace {

using et::CountLog;
using et::LogLines;

class Runner : public et::EventFixture {};

// The line "3" is no command: it logs its event and line, which is what the
// journals below read.
std::string WrongId(int event, int line) {
  return "錯誤的事件命令碼: Eve:" + std::to_string(event) + " Line:" + std::to_string(line) + " ID:3";
}

TEST_F(Runner, ConstructionAndReleaseStates) {
  clSceEve fresh;
  EXPECT_EQ(fresh.GetCurLine(), -1);
  EXPECT_EQ(fresh.GetLineCount(), 0);
  EXPECT_FALSE(fresh.IsRunning());
  EXPECT_EQ(fresh.GetAttacker(), -1);

  Load("event 1\n id 3\n");
  qt::RecordingProcess back("back", nullptr);
  const int32_t list[2] = {4, 7};
  gSceEve.SetAttacker(6);
  gSceEve.SetAttacked(2, list);
  ASSERT_TRUE(gSceEve.Creat(1, &back, 0, -1, -1));
  gSceEve.Wait();
  gSceEve.Release();
  EXPECT_EQ(gSceEve.GetCurLine(), 0);
  EXPECT_EQ(gSceEve.GetLineCount(), 0);
  EXPECT_EQ(gSceEve.GetQueueCount(), 0);
  EXPECT_FALSE(gSceEve.IsWaiting());
  EXPECT_FALSE(gSceEve.HasEventFile());
  EXPECT_EQ(gSceEve.GetTurnEveCount(), 0);
  // Kept through a release.
  EXPECT_EQ(gSceEve.GetReturnScreen(), &back);
  EXPECT_EQ(gSceEve.GetAttacker(), 6);
  EXPECT_EQ(gSceEve.GetAttackedCount(), 2);
  EXPECT_EQ(gSceEve.GetAttacked(1), 7);
  // Without an event file nothing is queued and the current screen stays.
  gEngine.SetProcess(&back);
  EXPECT_FALSE(gSceEve.Creat(1, &back, 0, -1, -1));
  EXPECT_EQ(gEngine.GetProcess(), &back);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(Runner, SixteenCreatsQueueFifteenAndTheSixteenthStillSetsTheReturnScreen) {
  std::string script;
  for (int e = 0; e < 16; ++e) script += "event " + std::to_string(e) + "\n id 3\n";
  Load(script);
  qt::RecordingProcess first("first", nullptr), last("last", nullptr);
  for (int e = 0; e < 15; ++e) ASSERT_TRUE(gSceEve.Creat(e, &first, 0, -1, -1));
  EXPECT_EQ(gSceEve.GetQueueCount(), 15);
  EXPECT_TRUE(gSceEve.Creat(15, &last, 0, -1, -1));  // dropped, silently
  EXPECT_EQ(gSceEve.GetQueueCount(), 15);
  EXPECT_EQ(gSceEve.GetReturnScreen(), &last);
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  EXPECT_TRUE(LogLines().empty());

  // One event a frame, in queue order; the frame after the last hands back.
  for (int frame = 0; frame < 15; ++frame) {
    ClearLog();
    Frame();
    EXPECT_EQ(LogLines(), std::vector<std::string>{WrongId(frame, 0)}) << "frame " << frame + 1;
    EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  }
  ClearLog();
  Frame();
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(gEngine.GetProcess(), &last);
}

TEST_F(Runner, ABadEventNumberIsLoggedAndChangesNothing) {
  Load("event 1\n id 3\n");
  qt::RecordingProcess back("back", nullptr);
  gEngine.SetProcess(&back);
  for (int32_t e : {-1, 32, 1000}) {
    ClearLog();
    EXPECT_FALSE(gSceEve.Creat(e, &gScene, 0, -1, -1));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"clSceEve::Creat 不正確的參數:" + std::to_string(e)});
  }
  EXPECT_EQ(gSceEve.GetQueueCount(), 0);
  EXPECT_EQ(gEngine.GetProcess(), &back);
  EXPECT_EQ(gSceEve.GetReturnScreen(), nullptr);
}

TEST_F(Runner, AScriptWithoutWaitsRunsInFrameOneAndHandsBackInFrameTwo) {
  Load("event 2\n id 3\n id 3\n id 3\n");
  std::vector<std::string> journal;
  gBattleEntries.checkTurnEvent = [](clProcess* r) {
    // The scene checks its turn events only while it is the current screen.
    if (r == &gScene) AddLogLine("scene current", -1);
  };
  ASSERT_TRUE(gSceEve.Creat(2, &gScene, 0, -1, -1));
  Frame();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{WrongId(2, 0), WrongId(2, 1), WrongId(2, 2)}));
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  EXPECT_FALSE(gSceEve.IsRunning());
  ClearLog();
  Frame();
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"scene current"});
}

TEST_F(Runner, AWaitedPostStopsTheLinesOfItsFrame) {
  AddUnit(1, 2, 2);
  // The walk takes one step in its first run and ends in its second (its
  // list's second command is 0), which does not wait.
  Load("event 1\n walk unit=0 speed=7 down*1 wait\n id 3\n");
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  Frame();
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(gSceEve.GetCurLine(), 1);
  EXPECT_EQ(gScene.GetIcon(0)->GetY(), 3 * 48);
  Frame();
  EXPECT_TRUE(LogLines().empty());
  Frame();
  EXPECT_EQ(LogLines(), std::vector<std::string>{WrongId(1, 1)});
}

TEST_F(Runner, AMessageWithoutItsWaitByteLetsTheNextLinesRunAndHoldsTheRunnerFromTheNextFrame) {
  ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes{'a', ' ', 'E', 'N', '\n'}));
  gMessage.SetPos(0, 400);
  Load("event 1\n msg 0\n id 3\n id 3\n");
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  // The window finishes its one letter in its first frame: hold it open.
  Frame();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{WrongId(1, 1), WrongId(1, 2)}));
  EXPECT_EQ(gEngine.GetProcess(), &gMessage);

  // Now one line that comes after a message shown without its wait byte.
  TearDown();
  SetUp();
  ASSERT_TRUE(gMessage.LoadFrom(fx::Bytes{'a', ' ', 'C', 'W', ' ', 'E', 'N', '\n'}));
  AddUnit(1, 2, 2);
  Load("event 1\n msg 0\n walk unit=0 speed=7 down*1 wait\n id 3\n");
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  Frame();  // message shown, walk posted
  EXPECT_EQ(gSceEve.GetCurLine(), 2);
  // The walk is over after its second run; the window's pause keeps the line waiting.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(LogLines().empty());
  EXPECT_FALSE(gMessage.IsFinished());
  gMessage.OnKeyDown(13);  // Enter passes the pause
  FramesUntil([] { return !LogLines().empty(); }, 50);
  EXPECT_EQ(LogLines(), std::vector<std::string>{WrongId(1, 2)});
  EXPECT_TRUE(gMessage.IsFinished());
}

TEST_F(Runner, TheHandBackReleasesEveryBoxOnlyInAFrameWithoutAWait) {
  Load("event 1\n id 3\n");
  ColorBoxRecord box;
  box.dst = &gScreen;
  box.width = box.height = 10;
  box.lifetime = 1000;
  ASSERT_EQ(gColorBoxPool.Add(box), 0);
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  Frame();  // the event runs
  // A waited scene event keeps the runner from handing back.
  SceneEventRecord pause;
  pause.SetType(9);
  pause.SetU8(sev::pause::kNoFreeze, 1);
  pause.SetI32(sev::pause::kFrames, 2);
  ASSERT_GE(gScene.AddSceneEvent(pause), 0);
  gSceEve.Wait();
  // Frames 2 and 3 run the pause (it waits in both); frame 4 still sees the
  // wait of frame 3; frame 5 hands back.
  for (int frame = 2; frame <= 4; ++frame) {
    Frame();
    EXPECT_EQ(gEngine.GetProcess(), &gSceEve) << "frame " << frame;
    EXPECT_TRUE(gColorBoxPool.GetBox(0)->IsCreated()) << "frame " << frame;
  }
  Frame();
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_FALSE(gColorBoxPool.GetBox(0)->IsCreated());
}

TEST_F(Runner, EmptyAndMissingSectionsRunAsEmptyEvents) {
  Load("event 1\n id 3\n", {}, 3);  // events 0-2 only; event 0 has no lines
  qt::RecordingProcess back("back", nullptr);
  ASSERT_TRUE(gSceEve.Creat(0, &back, 0, -1, -1));
  ASSERT_TRUE(gSceEve.Creat(5, &back, 0, -1, -1));
  ASSERT_TRUE(gSceEve.Creat(1, &back, 0, -1, -1));
  Frame();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"警告:嘗試執行空事件-編號0"});
  Frame();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"警告:嘗試執行空事件-編號0", "警告:嘗試執行空事件-編號5"}));
  ClearLog();
  Frame();
  EXPECT_EQ(LogLines(), std::vector<std::string>{WrongId(1, 0)});
  Frame();
  EXPECT_EQ(gEngine.GetProcess(), &back);
}

TEST_F(Runner, TheRunningEventTakesItsQueueEntry) {
  Load("event 4\n id 3\n");
  ASSERT_TRUE(gSceEve.Creat(4, &gScene, 6, 2, 9));
  Frame();
  EXPECT_EQ(gSceEve.GetRunEvent(), 4);
  EXPECT_EQ(gSceEve.GetRunKind(), 6);
  EXPECT_EQ(gSceEve.GetRunActor(), 2);
  EXPECT_EQ(gSceEve.GetRunPartner(), 9);
}

}  // namespace
