#include "engine/app.h"

#include <unistd.h>

#include <atomic>
#include <vector>

#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/settings.h"

FrameTimerState gFrameTimer;
int32_t gAppActive = 0;

void FrameTimerState::Reset() {
  tickPeriod = 0;
  timerId = 0;
  framePending = 0;
  postedInPeriod = 0;
  periodCountdown = 4;
  framesOwed = 0;
  tickCount = 0;
}

void ResetApp() {
  gFrameTimer.Reset();
  gAppActive = 0;
}

namespace {
// The frame-skip switch is written on the window thread and read here.
uint8_t ReadFrameSkip() { return std::atomic_ref<uint8_t>(gFrameSkip).load(std::memory_order_relaxed); }

void PostFrame(FrameTimerState& t) {
  t.framePending = 1;
  plat::Window* w = gEngine.GetWindow();
  // A frame message the queue refused will never run: nothing is pending
  // then, and a later tick posts again instead of stopping the game for good.
  if (w != nullptr && !w->PostFrame()) t.framePending = 0;
}
}  // namespace

void FrameTimerTick() {
  FrameTimerState& t = gFrameTimer;
  const bool skip = ReadFrameSkip() == 1;

  // 1. Count the tick of this second.
  const int32_t ticks = t.tickCount.fetch_add(1) + 1;

  // 2. Every fourth tick ends a period.
  if (t.periodCountdown.fetch_sub(1) == 1) {
    if (t.framePending != 0 && skip) t.framesOwed.fetch_add(1);
    t.postedInPeriod = 0;
    t.periodCountdown = 4;
  }

  // 3. Post a frame when none is pending.
  if (t.framePending == 0) {
    if (skip && t.framesOwed > 0) {
      PostFrame(t);
    } else if (t.postedInPeriod == 0) {
      t.postedInPeriod = 1;
      PostFrame(t);
    }
  }

  // 4. Whatever is still owed at the end of a second is forgotten.
  const int32_t period = t.tickPeriod;
  if (period > 0 && ticks >= 1000 / period) {
    t.tickCount = 0;
    t.framesOwed = 0;
  }
}

bool TakeOwedFrame() {
  int32_t owed = gFrameTimer.framesOwed.load();
  while (owed > 0) {
    if (gFrameTimer.framesOwed.compare_exchange_weak(owed, owed - 1)) return true;
  }
  return false;
}

void StartFrameTimer() {
  int32_t fps = gSettings.framesPerSecond;
  if (fps < 1) fps = 1;
  if (fps > 250) fps = 250;
  gSettings.framesPerSecond = fps;
  const int32_t period = 1000 / (4 * fps);
  gFrameTimer.tickPeriod = period;
  plat::Timer* timer = plat::GetPlatform().timer;
  if (timer == nullptr) return;
  timer->MinResolution();
  // The delay is the tick period itself, whatever the timer's resolution.
  gFrameTimer.timerId = timer->Start(period, FrameTimerTick);
}

void StopFrameTimer() {
  const uint32_t id = gFrameTimer.timerId;
  if (id == 0) return;
  if (plat::Timer* timer = plat::GetPlatform().timer) timer->Kill(id);
  gFrameTimer.timerId = 0;
}

void WndProc(const plat::Event& e) {
  using plat::EventType;
  switch (e.type) {
    case EventType::Destroy:
      StopFrameTimer();
      if (plat::Window* w = plat::GetPlatform().window) {
        w->ShowPointer(true);
        w->PostQuit(0);
      }
      break;
    case EventType::ActivateApp:
      gAppActive = e.key;
      break;
    case EventType::KeyDown:
      gKeyInput.KeyDown(e.key);
      gEngine.OnKeyDown(e.key);
      break;
    case EventType::KeyUp:
      gKeyInput.KeyUp(e.key);
      gEngine.OnKeyUp(e.key);
      break;
    case EventType::MouseMove:
      gEngine.OnMouseMove(e.x, e.y, e.flags);
      break;
    case EventType::LButtonDown:
      gEngine.OnLButtonDown(e.x, e.y, e.flags);
      break;
    case EventType::LButtonUp:
      gEngine.OnLButtonUp(e.x, e.y, e.flags);
      break;
    case EventType::RButtonDown:
      gEngine.OnRButtonDown(e.x, e.y, e.flags);
      break;
    case EventType::RButtonUp:
      gEngine.OnRButtonUp(e.x, e.y, e.flags);
      break;
    case EventType::Frame: {
      const int32_t key = gKeyInput.Repeat();
      if (key != 255) gEngine.OnKeyDown(key);
      gEngine.Frame();
      gKeyInput.EndFrame();
      gFrameTimer.framePending = 0;
      break;
    }
    case EventType::Close:
      // What the system does by default: the window is destroyed.
      if (plat::Window* w = plat::GetPlatform().window) {
        if (w->IsCreated()) w->DestroyWindow();
      }
      break;
    default:
      break;
  }
}

bool AppStart(const std::string& commandLine) {
  plat::Window* window = plat::GetPlatform().window;
  if (window == nullptr) return false;
  window->SetHandler(WndProc);
  if (!window->Create()) {
    window->MessageBox("請檢查Windows系統", "初始錯誤:無法登錄視窗");
    return false;
  }
  window->Show();
  window->ShowPointer(false);
  gProgramDir = ProgramDirFromCommandLine(commandLine);
  SetDefaults();
  gEngine.Init(window);
  StartFrameTimer();
  return true;
}

int AppMessageLoop() {
  plat::Window* window = plat::GetPlatform().window;
  if (window == nullptr) return 0;
  for (;;) {
    // Sleeps until something arrives: frames come from the timer anyway.
    if (!window->Peek()) window->Wait();
    const plat::Event e = window->Get();
    if (e.type == plat::EventType::Quit) return e.key;
    WndProc(e);
  }
}

int RunApp(const std::string& commandLine) {
  if (!AppStart(commandLine)) return 0;
  return AppMessageLoop();
}

void AppShutdown() {
  StopFrameTimer();
  gEngine.Release();
}

std::string ExeFolder(const std::string& exePath) {
  const size_t cut = exePath.find_last_of('/');
  if (cut == std::string::npos) return exePath;
  return exePath.substr(0, cut);
}

std::string ReadSelfExePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}
