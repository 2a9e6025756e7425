// The program's entry and heartbeat: the window, the frame timer and the
// window procedure that turns platform events into engine calls.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// State of the frame timer, shared between the timer thread and the window
// thread; every field is atomic.
struct FrameTimerState {
  std::atomic<int32_t> tickPeriod{0};      // ms per tick: 1000 / (4 x frames per second)
  std::atomic<uint32_t> timerId{0};        // 0 while no timer runs
  std::atomic<int32_t> framePending{0};    // 1 from posting a frame until it has run
  std::atomic<uint8_t> postedInPeriod{0};  // a frame was posted in this period of four ticks
  std::atomic<int32_t> periodCountdown{4};
  std::atomic<int32_t> framesOwed{0};      // periods that ended with a frame pending (frame skipping)
  std::atomic<int32_t> tickCount{0};       // ticks in the current second
  void Reset();
};

extern FrameTimerState gFrameTimer;
// The last activation state the window reported (0 at start).
extern int32_t gAppActive;

// The whole program run on the installed platform: start, message loop.
// Returns the quit code (0 when the window cannot be created).
int RunApp(const std::string& commandLine);
// The start without the loop: window, program directory, defaults, engine,
// frame timer. False when the window cannot be created.
bool AppStart(const std::string& commandLine);
// The message loop: runs until the quit message and returns its code.
int AppMessageLoop();
// Explicit end of the program's objects, in a fixed order.
void AppShutdown();

// The window procedure.
void WndProc(const plat::Event& event);

void StartFrameTimer();
void StopFrameTimer();
// One timer tick (runs on the timer thread).
void FrameTimerTick();
// Pays back one owed frame: true when one was owed (the count never drops
// below 0, even while the timer clears it).
bool TakeOwedFrame();

// The folder of an executable path (everything before the last '/').
std::string ExeFolder(const std::string& exePath);
// The path of the running executable, read from /proc/self/exe (any length).
std::string ReadSelfExePath();

// Program-start state of the timer and the window procedure, for tests.
void ResetApp();
