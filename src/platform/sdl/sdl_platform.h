// The SDL2 back end of the platform layer: one full-screen window scaled to
// the desktop with its aspect kept, a streaming texture in the display's
// 16-bit format, and the frame timer as a thread with absolute deadlines.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace plat {

// The virtual-key code of an SDL key, or -1 when the key never reaches the
// game (Alt combinations, Alt itself, F10, keys without a code). Keypad keys
// follow NumLock: without it they are the navigation keys printed on them.
int32_t SdlKeyToVk(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);
// Alt+F4: the system close.
bool IsSdlCloseKey(SDL_Keycode sym, uint16_t mod);
// SDL's video drivers that show nothing (offscreen; dummy, also as "evdev").
bool IsSdlHeadlessVideoDriver(const char* driver);
// Whether the environment names a video driver (SDL_VIDEODRIVER, or the hint).
bool SdlVideoDriverAsked();
// Turns one SDL event into a platform event; false when it means nothing to
// the game. frameEventType is the registered type of the frame message.
bool TranslateSdlEvent(const SDL_Event& in, uint32_t frameEventType, Event& out);

class SdlWindow : public Window {
 public:
  ~SdlWindow() override;
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  bool Create() override;
  void Show() override;
  void ShowPointer(bool visible) override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  void DestroyWindow() override;
  bool IsCreated() const override { return created_; }
  bool PostFrame() override;
  void PostQuit(int32_t code) override;
  bool Peek() override;
  Event Get() override;
  void Wait() override;

  SDL_Window* GetSdlWindow() const { return window_; }
  // Frees the SDL window (after the display released its renderer).
  void Close();

 private:
  bool Fill(bool block);

  Handler handler_;
  SDL_Window* window_ = nullptr;
  bool created_ = false;
  uint32_t frameEvent_ = 0;
  std::deque<Event> queue_;
  bool quitPending_ = false;
  int32_t quitCode_ = 0;
};

// One thread ticks whichever timer runs; it is made by the first Start, or
// ahead of it by Prepare, and waits between timers.
class SdlTimer : public Timer {
 public:
  ~SdlTimer() override;
  int32_t MinResolution() override { return 1; }
  uint32_t Start(int32_t delayMs, std::function<void()> callback) override;
  void Kill(uint32_t id) override;
  // Stops whatever timer runs; no callback runs after it returns.
  void Stop();
  // Makes the ticking thread now: a thread made while another one is
  // loading a library waits until that library is in.
  void Prepare();

 private:
  void Run();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::function<void()> callback_;
  int32_t delayMs_ = 1;
  bool ticking_ = false;    // a timer runs
  bool inCallback_ = false;
  bool quit_ = false;       // the thread ends
  uint32_t id_ = 0;
  uint32_t nextId_ = 0;
};

class SdlDisplay : public Display {
 public:
  explicit SdlDisplay(SdlWindow* window) : window_(window) {}
  ~SdlDisplay() override { Release(); }
  bool CreateDevice() override;
  bool SetExclusive() override { return renderer_ != nullptr; }
  bool SetMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
  bool CreatePrimary() override;
  bool GetBackBuffer() override;
  bool GetSurfaceFormat(SurfaceFormat& out) override;
  bool Lock(bool primary, uint16_t*& pixels, int32_t& pitchBytes) override;
  void Unlock(bool primary) override {}
  void Present() override;
  void PresentPrimary() override;
  void Release() override;

 private:
  void Show(const std::vector<uint16_t>& pixels);

  SdlWindow* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t format_ = SDL_PIXELFORMAT_RGB565;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint16_t> primary_, back_;
};

// The three SDL objects, installed together.
struct SdlPlatform {
  SdlWindow window;
  SdlTimer timer;
  SdlDisplay display{&window};
  void Install() { SetPlatform(Platform{&window, &timer, &display}); }
  // Stops the timer, releases the display and the window, leaves SDL video.
  void Shutdown();
};

}  // namespace plat
