// The program entry and the window procedure: window failure, the message
// loop, key and mouse forwarding, key repeat per frame, closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/settings.h"
#include "harness.h"

namespace {

using Journal = std::vector<std::string>;
using Box = std::pair<std::string, std::string>;

plat::Event Ev(plat::EventType type, int32_t key = 0, int32_t x = 0, int32_t y = 0, int32_t flags = 0) {
  plat::Event e;
  e.type = type;
  e.key = key;
  e.x = x;
  e.y = y;
  e.flags = flags;
  return e;
}

TEST(AppEntry, WindowCreationFailureShowsItsBoxAndEndsWithCodeZero) {
  qt::HarnessOptions o;
  o.failWindow = true;
  qt::Harness h(o);
  EXPECT_EQ(RunApp("\"" + h.DataDir() + "/qir\""), 0);
  ASSERT_EQ(h.Window().messageBoxes.size(), 1u);
  EXPECT_EQ(h.Window().messageBoxes[0], (Box{"請檢查Windows系統", "初始錯誤:無法登錄視窗"}));
  EXPECT_TRUE(h.Display().calls.empty());  // the engine never started
  EXPECT_FALSE(h.Timer().IsRunning());
}

TEST(AppEntry, StartShowsTheWindowHidesThePointerAndStartsTheTimer) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  EXPECT_TRUE(h.Window().IsCreated());
  EXPECT_EQ(h.Window().showCount, 1);
  EXPECT_FALSE(h.Window().pointerVisible);
  EXPECT_TRUE(h.Timer().IsRunning());
  EXPECT_EQ(h.Timer().GetDelay(), 10);
  EXPECT_EQ(gEngine.GetWindow(), &h.Window());
}

TEST(AppEntry, MessageLoopRunsFramesUntilTheWindowCloses) {
  qt::Harness h;
  // Each idle moment of the loop is one timer tick; after 8 ticks the user
  // presses Alt+F4, which arrives as the system close.
  int ticks = 0;
  // The hook must be set before RunApp, which returns only once the loop has ended. Idle calls 1
  // to 8 fire one tick each; the ninth queues the close instead.
  h.Window().onIdle = [&] {
    if (++ticks <= 8)
      h.Timer().Fire(1);
    else
      h.Window().Push(Ev(plat::EventType::Close));
  };
  EXPECT_EQ(RunApp("\"" + h.DataDir() + "/qir\""), 0);
  // The first period is three ticks long and the later ones four. The frame posted by tick 8 is
  // counted too, so it ran before the close was handled.
  EXPECT_EQ(gFrameCount, 3);  // ticks 1, 4 and 8 posted
  EXPECT_EQ(h.Window().destroyCount, 1);
  EXPECT_FALSE(h.Timer().IsRunning());
  EXPECT_TRUE(h.Window().pointerVisible);
}

TEST(AppEntry, DestroyStopsTheTimerSoNoFrameFollows) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  h.Window().Push(Ev(plat::EventType::Close));
  h.Pump();
  EXPECT_TRUE(h.Window().quitPosted);
  const int posts = h.Window().framePosts;
  // Eight ticks span two frame periods, so a timer that still ran would have posted here.
  h.Timer().Fire(8);
  EXPECT_EQ(h.Window().framePosts, posts);
  EXPECT_EQ(gFrameTimer.timerId.load(), 0u);
}

TEST(AppEntry, ActivationIsRemembered) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(gAppActive, 0);
  h.Window().Push(Ev(plat::EventType::ActivateApp, 1));
  h.Pump();
  EXPECT_EQ(gAppActive, 1);
  h.Window().Push(Ev(plat::EventType::ActivateApp, 0));
  h.Pump();
  EXPECT_EQ(gAppActive, 0);
}

TEST(WindowProcedure, InputReachesTheCurrentScreenWithItsValues) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  gEngine.SetProcess(&a);
  h.KeyDown(65);
  h.KeyUp(65);
  h.MouseMove(12, 34, 0);
  h.LButtonDown(1, 2, 1);
  h.LButtonUp(3, 4, 0);
  h.RButtonDown(5, 6, 2);
  EXPECT_TRUE(gKeyInput.IsRButtonDown());
  h.RButtonUp(7, 8, 0);
  EXPECT_FALSE(gKeyInput.IsRButtonDown());
  EXPECT_EQ(j, (Journal{"A.OnKeyDown(65)", "A.OnKeyUp(65)", "A.OnMouseMove(12,34,0)", "A.OnLButtonDown(1,2,1)",
                        "A.OnLButtonUp(3,4,0)", "A.OnRButtonDown(5,6,2)", "A.OnRButtonUp(7,8,0)"}));
  // The button events carried other positions, (1,2) up to (7,8), yet the stored one is still that
  // of the move: button events do not update it.
  EXPECT_EQ(gEngine.GetMouseX(), 12);
  EXPECT_EQ(gEngine.GetMouseY(), 34);
}

// A screen's mouse handlers already see the state the engine keeps: the
// right-button flag and the mouse position are written before the call.
TEST(WindowProcedure, ScreenSeesTheButtonFlagAndPositionItIsToldAbout) {
  // Notes the engine's globals from inside each handler, so an entry, written as name:flag,x,y,
  // shows the state at the moment of the call and not the arguments passed in.
  struct Watcher : clProcess {
    Journal seen;
    void OnRButtonDown(int32_t, int32_t, int32_t) override { Note("RDown"); }
    void OnRButtonUp(int32_t, int32_t, int32_t) override { Note("RUp"); }
    void OnMouseMove(int32_t, int32_t, int32_t) override { Note("Move"); }
    void Note(const std::string& what) {
      seen.push_back(what + ":" + std::to_string(gKeyInput.IsRButtonDown()) + "," +
                     std::to_string(gEngine.GetMouseX()) + "," + std::to_string(gEngine.GetMouseY()));
    }
  };
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Watcher w;
  gEngine.SetProcess(&w);
  h.MouseMove(300, 200);
  h.RButtonDown(310, 210);
  h.MouseMove(320, 220, plat::kMkRButton);
  h.RButtonUp(330, 230);
  // The release arrives with (330,230), but its entry shows (320,220) from the last move, and the
  // flag is already 0 when OnRButtonUp runs.
  EXPECT_EQ(w.seen, (Journal{"Move:0,300,200", "RDown:1,300,200", "Move:1,320,220", "RUp:0,320,220"}));
}

TEST(WindowProcedure, WithoutAScreenInputOnlyUpdatesTheState) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  ASSERT_EQ(gEngine.GetProcess(), nullptr);
  h.KeyDown(65);
  h.MouseMove(100, 200);
  h.RButtonDown(1, 1);
  EXPECT_TRUE(gKeyInput.IsKeyHeld(65));
  EXPECT_EQ(gEngine.GetMouseX(), 100);
  EXPECT_TRUE(gKeyInput.IsRButtonDown());
}

TEST(WindowProcedure, UnreadKeyReachesOnKeyDownAgainBeforeEveryFrame) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  gEngine.SetProcess(&a);
  // The key is not read from the ring, so it stays there even after its release. The first
  // OnKeyDown comes straight from the message, the other two from the two frames, each ahead of
  // its Update.
  h.KeyDown(13);
  h.KeyUp(13);
  h.RunFrames(2);
  EXPECT_EQ(j, (Journal{"A.OnKeyDown(13)", "A.OnKeyUp(13)", "A.OnKeyDown(13)", "A.Update", "A.EnterDrawList",
                        "A.PostUpdate", "A.OnKeyDown(13)", "A.Update", "A.EnterDrawList", "A.PostUpdate"}));
}

TEST(WindowProcedure, HeldKeyRepeatsFromTheSixthFrameAfterItWasFirstSeen) {
  qt::Harness h;
  ASSERT_TRUE(h.Start());
  Journal j;
  qt::RecordingProcess a("A", &j);
  // Emptying the ring in each Update, until GetKey gives 255 for no key, leaves the held state as
  // the source of the later OnKeyDown calls.
  a.onUpdate = [] {
    while (gKeyInput.GetKey() != 255) {
    }
  };
  gEngine.SetProcess(&a);
  h.KeyDown(65);  // held, never released
  std::vector<int> keyFrames;
  for (int frame = 1; frame <= 9; ++frame) {
    // Clearing before the frame drops the OnKeyDown that came directly from the message, so frame
    // 1 is listed for the call the frame itself makes. That call comes before Update, hence the
    // look at j[0].
    j.clear();
    h.RunFrames(1);
    if (!j.empty() && j[0] == "A.OnKeyDown(65)") keyFrames.push_back(frame);
  }
  // Frame 1 sees the press (still in the ring); frames 2-6 count down; from
  // frame 7 on the held key is written again every frame.
  EXPECT_EQ(keyFrames, (std::vector<int>{1, 7, 8, 9}));
}

}  // namespace

namespace {

struct DirCase {
  const char* name;
  std::string commandLine;
  std::string dir;
};

class ProgramDirectory : public ::testing::TestWithParam<DirCase> {};

// If the line holds a quote, the path runs from the second character to the next quote; it is then
// cut at its last separator. LaterQuote shows it: the leading C is lost, and :\x\qir.exe becomes
// :\x. Without a separator nothing is cut.
TEST_P(ProgramDirectory, TakenFromTheCommandLine) {
  EXPECT_EQ(ProgramDirFromCommandLine(GetParam().commandLine), GetParam().dir);
}

// 1 + 300 + 1 + 200 = 502 characters, well past the 260 of Windows' MAX_PATH, so a buffer of that
// size would cut it short.
const std::string kLongDir = std::string("/").append(300, 'd').append("/").append(200, 'e');

INSTANTIATE_TEST_SUITE_P(
    AppEntry, ProgramDirectory,
    ::testing::Values(DirCase{"QuotedWithArguments", "\"C:\\Games\\Qir\\qir.exe\" -window", "C:\\Games\\Qir"},
                      DirCase{"UnquotedWithoutArguments", "C:\\Games\\Qir\\qir.exe", "C:\\Games\\Qir"},
                      DirCase{"QuotedLinuxPath", "\"/opt/qir/qir\"", "/opt/qir"},
                      DirCase{"QuotedWithSpaces", "\"/home/a b/my games/qir\" x y", "/home/a b/my games"},
                      DirCase{"UnquotedLinuxPath", "/opt/qir/qir", "/opt/qir"},
                      DirCase{"NoSeparatorStaysWhole", "qir", "qir"},
                      DirCase{"QuotedNoSeparator", "\"qir\" -x", "qir"},
                      // A quote anywhere makes the text from the second character the path.
                      DirCase{"LaterQuote", "C:\\x\\qir.exe \"arg\"", ":\\x"},
                      DirCase{"LongDirectory", "\"" + kLongDir + "/qir\"", kLongDir}),
    [](const ::testing::TestParamInfo<DirCase>& info) { return std::string(info.param.name); });

TEST(AppEntry, ExecutableFolder) {
  EXPECT_EQ(ExeFolder("/usr/games/qir/qir"), "/usr/games/qir");
  // The one separator is the first character, so nothing stands before it; with no separator at
  // all the name comes back whole.
  EXPECT_EQ(ExeFolder("/qir"), "");
  EXPECT_EQ(ExeFolder("qir"), "qir");
  EXPECT_EQ(ExeFolder(kLongDir + "/qir"), kLongDir);
  const std::string self = ReadSelfExePath();
  // Guards the substr below: with fewer than 10 characters, size() - 10 would wrap around and
  // substr would throw. The expected ending ties this test to a program file named qir_tests.
  ASSERT_GE(self.size(), 10u);
  EXPECT_EQ(self.substr(self.size() - 10), "/qir_tests");
}

}  // namespace
