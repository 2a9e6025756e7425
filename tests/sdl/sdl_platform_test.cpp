// The SDL back end under SDL's dummy video driver: key codes, event
// translation, the timer thread, the window's queue and the display.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/sdl/sdl_platform.h"

namespace {

using plat::EventType;

// One row of the key table: an SDL key with its modifier state and the code it must map to. The
// name becomes the suffix of the generated test's name, so it must be unique in the table and hold
// only characters that gtest accepts there.
struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  SDL_Scancode sc;
  uint16_t mod;
  // -1 means that the key must yield no code, as with F10 or with Alt held down.
  int32_t vk;
};

class SdlKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeys, MapToVirtualKeyCodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(plat::SdlKeyToVk(c.sym, c.sc, c.mod), c.vk);
}

// The modifier column decides several rows. Keypad 1 gives 97 with KMOD_NUM and 35, the code of
// End, without it, while the pad's operator keys give one code in either state. Either Alt turns a
// key into -1, even one such as Enter that has a code by itself.
INSTANTIATE_TEST_SUITE_P(
    SdlPlatform, SdlKeys,
    ::testing::Values(
        KeyCase{"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 8},
        KeyCase{"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, 9},
        KeyCase{"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 13},
        KeyCase{"LeftShift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 16},
        KeyCase{"RightCtrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, 17},
        KeyCase{"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 27},
        KeyCase{"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 32},
        KeyCase{"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 33},
        KeyCase{"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 34},
        KeyCase{"End", SDLK_END, SDL_SCANCODE_END, 0, 35},
        KeyCase{"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, 36},
        KeyCase{"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 37},
        KeyCase{"Up", SDLK_UP, SDL_SCANCODE_UP, 0, 38},
        KeyCase{"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 39},
        KeyCase{"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 40},
        KeyCase{"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, 45},
        KeyCase{"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 46},
        KeyCase{"Digit0", SDLK_0, SDL_SCANCODE_0, 0, '0'},
        KeyCase{"Digit9", SDLK_9, SDL_SCANCODE_9, 0, '9'},
        KeyCase{"LetterA", SDLK_a, SDL_SCANCODE_A, 0, 'A'},
        KeyCase{"LetterZWithShift", SDLK_z, SDL_SCANCODE_Z, KMOD_LSHIFT, 'Z'},
        KeyCase{"F1", SDLK_F1, SDL_SCANCODE_F1, 0, 112},
        KeyCase{"F9", SDLK_F9, SDL_SCANCODE_F9, 0, 120},
        KeyCase{"F10NeverReachesTheGame", SDLK_F10, SDL_SCANCODE_F10, 0, -1},
        KeyCase{"F12", SDLK_F12, SDL_SCANCODE_F12, 0, 123},
        KeyCase{"AltAlone", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, -1},
        KeyCase{"AltWithLetter", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, -1},
        KeyCase{"AltWithEnter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, -1},
        KeyCase{"Pad1NumLockOn", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM, 97},
        KeyCase{"Pad1NumLockOffIsEnd", SDLK_KP_1, SDL_SCANCODE_KP_1, 0, 35},
        KeyCase{"Pad7NumLockOffIsHome", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 36},
        KeyCase{"Pad8NumLockOn", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, 104},
        KeyCase{"Pad8NumLockOffIsUp", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, 38},
        KeyCase{"Pad2NumLockOffIsDown", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, 40},
        KeyCase{"Pad0NumLockOffIsInsert", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, 45},
        KeyCase{"Pad0NumLockOn", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 96},
        KeyCase{"Pad5NumLockOn", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, 101},
        KeyCase{"PadPeriodNumLockOffIsDelete", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 46},
        KeyCase{"PadPeriodNumLockOn", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 110},
        KeyCase{"PadMultiply", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, 106},
        KeyCase{"PadPlus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, 107},
        KeyCase{"PadMinus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 109},
        KeyCase{"PadDivide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, 111},
        KeyCase{"PadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 13}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Builds a key event from zeroed memory, so the fields not set here, such as the repeat count, are
// zero and do not vary from run to run.
SDL_Event KeyEvent(uint32_t type, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  return e;
}

TEST(SdlPlatform, AltF4AndTheCloseButtonAreTheSystemClose) {
  plat::Event out;
  ASSERT_TRUE(plat::TranslateSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), 0, out));
  EXPECT_EQ(out.type, EventType::Close);
  // The release of the same chord is swallowed, so one Alt+F4 produces one Close and no stray
  // key-up.
  EXPECT_FALSE(plat::TranslateSdlEvent(KeyEvent(SDL_KEYUP, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), 0, out));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_TRUE(plat::TranslateSdlEvent(quit, 0, out));
  EXPECT_EQ(out.type, EventType::Close);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_TRUE(plat::TranslateSdlEvent(close, 0, out));
  EXPECT_EQ(out.type, EventType::Close);
  // F4 alone is an ordinary key.
  ASSERT_TRUE(plat::TranslateSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, 0), 0, out));
  EXPECT_EQ(out.type, EventType::KeyDown);
  // The function keys run on from F1 at 112, so F4 is 112 + 3 = 115.
  EXPECT_EQ(out.key, 115);
}

TEST(SdlPlatform, FocusAndMouseEvents) {
  plat::Event out;
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_TRUE(plat::TranslateSdlEvent(focus, 0, out));
  EXPECT_EQ(out.type, EventType::ActivateApp);
  // Losing and gaining focus share the ActivateApp type. The key field tells them apart, and 0
  // stands for the loss.
  EXPECT_EQ(out.key, 0);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  // The point lies outside the 640 x 480 picture on both axes. Each coordinate is clamped by
  // itself: 700 becomes 639, the last column, and -3 becomes 0.
  move.motion.x = 700;
  move.motion.y = -3;
  move.motion.state = SDL_BUTTON_LMASK;
  ASSERT_TRUE(plat::TranslateSdlEvent(move, 0, out));
  EXPECT_EQ(out.type, EventType::MouseMove);
  EXPECT_EQ(out.x, 639);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.flags & plat::kMkLButton, plat::kMkLButton);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  button.button.x = 10;
  button.button.y = 20;
  ASSERT_TRUE(plat::TranslateSdlEvent(button, 0, out));
  EXPECT_EQ(out.type, EventType::RButtonDown);
  EXPECT_EQ(out.x, 10);
  EXPECT_EQ(out.y, 20);
  // The message's own button is in its flags on the way down and out of them
  // on the way up, whatever the polled button state is by then.
  EXPECT_EQ(out.flags & plat::kMkRButton, plat::kMkRButton);
  // The same event is used again with only its type changed, so the button and the position stay
  // as they were for the press.
  button.type = SDL_MOUSEBUTTONUP;
  ASSERT_TRUE(plat::TranslateSdlEvent(button, 0, out));
  EXPECT_EQ(out.type, EventType::RButtonUp);
  EXPECT_EQ(out.flags & plat::kMkRButton, 0);
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  ASSERT_TRUE(plat::TranslateSdlEvent(button, 0, out));
  EXPECT_EQ(out.type, EventType::LButtonDown);
  EXPECT_EQ(out.flags & plat::kMkLButton, plat::kMkLButton);
  button.button.button = SDL_BUTTON_MIDDLE;
  // The middle button has no event of its own. The false result says that there is nothing to
  // deliver, so the contents of out are not looked at.
  EXPECT_FALSE(plat::TranslateSdlEvent(button, 0, out));
}

// Counts calls and lets a test wait (with a generous cap) until a count is reached.
struct TickCounter {
  // Guards count, which is raised on one thread and read on another.
  std::mutex mutex;
  std::condition_variable reached;
  int count = 0;
  void Tick() {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    // Notifying while the lock is held keeps a waiter from returning, and perhaps destroying the
    // counter, before this call is done with the condition variable.
    reached.notify_all();
  }
  // Returns true as soon as count is at least n, at once if it already is. The predicate sends
  // early or spurious wake-ups back to waiting. False means that 60 seconds passed first.
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return reached.wait_for(lock, std::chrono::seconds(60), [&] { return count >= n; });
  }
  int Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return count;
  }
};

TEST(SdlPlatform, TimerTicksUntilKilledAndNeverAfter) {
  plat::SdlTimer timer;
  TickCounter first;
  const uint32_t id = timer.Start(2, [&] { first.Tick(); });
  // An id of 0 is taken as a failed start.
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(first.WaitFor(5));
  // The callback holds a reference to the counter, and locals are destroyed in reverse order, so
  // the counter goes before the timer. Kill therefore has to end the ticks before the scope
  // closes.
  timer.Kill(id);
  // Read after Kill has returned. A callback that was still running at that point would raise the
  // count later and fail the comparison at the end.
  const int after = first.Count();
  // A second timer ticking five times gives a surviving first one every
  // chance to tick again.
  TickCounter second;
  const uint32_t id2 = timer.Start(2, [&] { second.Tick(); });
  ASSERT_NE(id2, 0u);
  EXPECT_TRUE(second.WaitFor(5));
  timer.Kill(id2);
  EXPECT_EQ(first.Count(), after);
}

// The thread made ahead of time ticks every timer started afterwards: no
// start makes a thread of its own.
TEST(SdlPlatform, APreparedTimerThreadServesEveryTimer) {
  plat::SdlTimer timer;
  // Prepare comes before the first Start, so that both rounds find the thread already there.
  timer.Prepare();
  std::vector<std::thread::id> threads;
  for (int round = 0; round < 2; ++round) {
    TickCounter ticks;
    std::thread::id seen;
    const uint32_t id = timer.Start(2, [&] {
      // Stored on the timer thread at every tick and without a lock. The test thread reads it only
      // after Kill has ended the ticks.
      seen = std::this_thread::get_id();
      ticks.Tick();
    });
    ASSERT_TRUE(ticks.WaitFor(3));
    timer.Kill(id);
    threads.push_back(seen);
    EXPECT_NE(seen, std::this_thread::get_id());
  }
  // Both rounds must report the same thread. The check inside the loop has already ruled out that
  // it is the test's own.
  EXPECT_EQ(threads[0], threads[1]);
}

// No display and no driver asked for: the environment of a machine without
// a screen. Restores what it changed.
class NoDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
      // The value is copied into a string before unsetenv, because the pointer from getenv need
      // not stay valid once the environment changes. Variables that were not set are not recorded.
      if (const char* v = getenv(name)) saved_.emplace_back(name, v);
      unsetenv(name);
    }
    // Comes after the loop because resetting a hint returns it to the environment's value, which
    // must be gone by then. A hint left by another test would also count as asking for a driver.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  void TearDown() override {
    platform.Shutdown();
    // A failed ASSERT in a test can leave this variable set. Clearing it first means it comes back
    // only if it was there before SetUp.
    unsetenv("SDL_VIDEODRIVER");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  // True when SDL reaches a real display even so (a console driver): the
  // case cannot be made here.
  static bool RealDisplayReachable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The driver's name has to be read before the subsystem is closed, since SDL reports none
    // afterwards. The quit below balances the init above, so the test itself starts with video
    // down.
    const bool real = !plat::IsSdlHeadlessVideoDriver(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
  }
  plat::SdlPlatform platform;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(NoDisplay, TheWindowStepFailsAndTheProgramEndsWithItsMessage) {
  if (RealDisplayReachable()) GTEST_SKIP() << "a display is reachable without DISPLAY";
  platform.Install();
  ::testing::internal::CaptureStderr();
  const int code = RunApp("\"/nonexistent-qir-folder/qir\"");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The exit code is 0 even though the start failed. Only the message on stderr tells the two
  // outcomes apart.
  EXPECT_EQ(code, 0);
  EXPECT_NE(err.find(plat::Big5ToUtf8("初始錯誤:無法登錄視窗") + ": " + plat::Big5ToUtf8("請檢查Windows系統") + "\n"),
            std::string::npos)
      << err;
  // The engine never started and no frame ran.
  EXPECT_EQ(gEngine.GetWindow(), nullptr);
  EXPECT_EQ(gFrameCount, 0);
  EXPECT_FALSE(platform.window.IsCreated());
  AppShutdown();
}

TEST_F(NoDisplay, DriversThatShowNothingServeWhenAskedFor) {
  // Each row sets exactly one of the two fields, which is why the trace line can fall back from
  // env to hint.
  struct Case {
    const char* env;   // SDL_VIDEODRIVER, or null
    const char* hint;  // the same asked by the program, or null
  };
  for (const Case& c : {Case{"offscreen", nullptr}, Case{"dummy", nullptr}, Case{nullptr, "dummy"}}) {
    SCOPED_TRACE(c.env != nullptr ? c.env : c.hint);
    if (c.env != nullptr) setenv("SDL_VIDEODRIVER", c.env, 1);
    if (c.hint != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, c.hint);
    ASSERT_TRUE(plat::SdlVideoDriverAsked());
    ASSERT_TRUE(platform.window.Create());
    EXPECT_TRUE(plat::IsSdlHeadlessVideoDriver(SDL_GetCurrentVideoDriver()));
    // The platform object is used again in the next round. Shutdown and the two resets below bring
    // back the state in which nothing is asked for, so each row tests its own request alone and
    // the check after the loop holds.
    platform.Shutdown();
    unsetenv("SDL_VIDEODRIVER");
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  EXPECT_FALSE(plat::SdlVideoDriverAsked());
}

class SdlWindowTest : public ::testing::Test {
 protected:
  // No screen is needed: SDL's dummy video driver and its software renderer.
  void SetUp() override {
    // Both hints are set before a test calls Create or RunApp, because SDL consults them when it
    // starts video and makes the renderer.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  void TearDown() override { platform.Shutdown(); }
  plat::SdlPlatform platform;
};

TEST_F(SdlWindowTest, DisplayIsRgb565AndPresentsTheBackBuffer) {
  ASSERT_TRUE(platform.window.Create());
  plat::Display& d = platform.display;
  // The steps run in the order of a real start, and each is an ASSERT because the later ones build
  // on it.
  ASSERT_TRUE(d.CreateDevice());
  ASSERT_TRUE(d.SetExclusive());
  ASSERT_TRUE(d.SetMode(640, 480, 16));
  ASSERT_TRUE(d.CreatePrimary());
  ASSERT_TRUE(d.GetBackBuffer());
  plat::SurfaceFormat f;
  ASSERT_TRUE(d.GetSurfaceFormat(f));
  EXPECT_EQ(f.redMask, 0xF800u);
  EXPECT_EQ(f.greenMask, 0x07E0u);
  EXPECT_EQ(f.blueMask, 0x001Fu);
  // 640 pixels of two bytes each make 1280 bytes a row.
  EXPECT_EQ(f.pitchBytes, 1280);
  uint16_t* back = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(d.Lock(false, back, pitch));
  // Pixel 5 of the top row in full red, the whole red mask. It is written to the back buffer,
  // selected by false, and must turn up in the primary, selected by true, after Present.
  back[5] = 0xF800;
  d.Unlock(false);
  d.Present();
  uint16_t* primary = nullptr;
  ASSERT_TRUE(d.Lock(true, primary, pitch));
  EXPECT_EQ(primary[5], 0xF800);
  d.Unlock(true);
}

TEST_F(SdlWindowTest, FramePostedFromAnotherThreadArrivesAndDestroyRunsAtOnce) {
  ASSERT_TRUE(platform.window.Create());
  std::vector<EventType> seen;
  platform.window.SetHandler([&](const plat::Event& e) { seen.push_back(e.type); });
  std::thread poster([&] { platform.window.PostFrame(); });
  // Joining first means the frame message is already queued when reading starts. The loop then
  // passes over whatever window events SDL queued ahead of it.
  poster.join();
  plat::Event e;
  do {
    e = platform.window.Get();
  } while (e.type != EventType::Frame);
  EXPECT_EQ(e.type, EventType::Frame);
  platform.window.DestroyWindow();
  // The handler saw Destroy and nothing else. Messages taken with Get did not go through it, and
  // DestroyWindow called it before returning instead of queueing a message.
  EXPECT_EQ(seen, (std::vector<EventType>{EventType::Destroy}));
  EXPECT_FALSE(platform.window.IsCreated());
  // The queue outlives the window: a quit posted after the destruction still arrives, with its
  // exit code in key.
  platform.window.PostQuit(7);
  e = platform.window.Get();
  EXPECT_EQ(e.type, EventType::Quit);
  EXPECT_EQ(e.key, 7);
}

// Counts the frame messages posted (the program's only user events). One
// frame message is outstanding at most, so when the third is posted the
// first two frames have run.
int CountFramePosts(void* counter, SDL_Event* e) {
  // An event watch can run on whichever thread pushes the event, hence the locked counter. The
  // range leaves out SDL_QUIT, so the closing event is not counted as a frame.
  if (e->type >= SDL_USEREVENT && e->type < SDL_LASTEVENT) static_cast<TickCounter*>(counter)->Tick();
  return 1;
}

TEST_F(SdlWindowTest, TheProgramRunsFramesAndEndsOnTheSystemClose) {
  platform.Install();
  TickCounter posts;
  SDL_AddEventWatch(CountFramePosts, &posts);
  // No data folder: the start ends at the first bank, the frames run on.
  std::thread closer([&posts] {
    // The result is ignored on purpose of the flow below: if three posts never come, the quit is
    // still pushed after the cap and RunApp can end.
    posts.WaitFor(3);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const int code = RunApp("\"/nonexistent-qir-folder/qir\"");
  // The thread and the watch both use posts, so the thread is joined and the watch removed before
  // it goes out of scope.
  closer.join();
  SDL_DelEventWatch(CountFramePosts, &posts);
  EXPECT_EQ(code, 0);
  EXPECT_GE(gFrameCount, 2);
  EXPECT_EQ(GetLogLine(0), "找不到介面圖檔: Data\\Intface.sf2");
  AppShutdown();
}

}  // namespace
