// The headless back end: no window and no timer thread. Tests fire the timer
// tick by tick, script the input, read the message boxes and every picture
// the display presented, and make any set-up step fail.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace plat {

class HeadlessWindow : public Window {
 public:
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  bool Create() override;
  void Show() override { ++showCount; }
  void ShowPointer(bool visible) override { pointerVisible = visible; }
  void MessageBox(const std::string& text, const std::string& caption) override {
    messageBoxes.emplace_back(text, caption);
  }
  void DestroyWindow() override;
  bool IsCreated() const override { return created_; }
  bool PostFrame() override;
  void PostQuit(int32_t code) override;
  bool Peek() override;
  // An empty queue runs the idle hook until something is queued (at most
  // kMaxIdleCalls times); still empty, Get answers a quit message with code
  // -1 so that a scripted run always ends.
  Event Get() override;
  void Wait() override;
  static constexpr int kMaxIdleCalls = 100000;

  // Scripted input: queued after what is already waiting.
  void Push(const Event& event);
  void Script(const std::vector<Event>& events);
  // Dispatches every queued message to the handler, as the message loop
  // does, up to a quit message (which stays seen in quitCode). Returns the
  // number dispatched.
  int DispatchPending();
  size_t Pending() const;
  void Reset();

  bool failCreate = false;
  bool failPostFrame = false;  // the queue refuses frame messages
  int showCount = 0;
  bool pointerVisible = true;
  int destroyCount = 0;
  int framePosts = 0;
  bool quitPosted = false;
  int32_t quitCode = 0;
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // (text, caption), Big5
  std::function<void()> onIdle;

 private:
  Handler handler_;
  bool created_ = false;
  mutable std::mutex mutex_;
  std::deque<Event> queue_;
};

class ManualTimer : public Timer {
 public:
  int32_t MinResolution() override { return minResolution; }
  uint32_t Start(int32_t delayMs, std::function<void()> callback) override;
  void Kill(uint32_t id) override;
  // Runs the callback n times, as n timer periods would (nothing while stopped).
  void Fire(int n = 1);
  bool IsRunning() const { return callback_ != nullptr; }
  int32_t GetDelay() const { return delay_; }
  void Reset();

  int32_t minResolution = 1;
  int startCount = 0;

 private:
  std::function<void()> callback_;
  int32_t delay_ = 0;
  uint32_t id_ = 0;
};

class MemoryDisplay : public Display {
 public:
  enum class Step { None, CreateDevice, SetExclusive, SetMode, CreatePrimary, GetBackBuffer, GetSurfaceFormat };

  struct Picture {
    std::vector<uint16_t> pixels;  // pitchPixels x height
    int32_t width = 0, height = 0, pitchPixels = 0;
    bool fromPrimaryOnly = false;  // shown as it was (a movie frame), not copied from the back buffer
    uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * pitchPixels + x]; }
  };

  bool CreateDevice() override { return Pass(Step::CreateDevice); }
  bool SetExclusive() override { return Pass(Step::SetExclusive); }
  bool SetMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
  bool CreatePrimary() override;
  bool GetBackBuffer() override;
  bool GetSurfaceFormat(SurfaceFormat& out) override;
  bool Lock(bool primary, uint16_t*& pixels, int32_t& pitchBytes) override;
  void Unlock(bool primary) override;
  void Present() override;
  void PresentPrimary() override;
  void Release() override;
  void Reset();

  // Configuration, set before the engine starts.
  bool rgb565 = false;
  int32_t pitchBytes = 1280;     // row length of both surfaces, returned by every lock
  int32_t reportedPitch = -1;    // pitch the surface description reports (-1: the same)
  Step failStep = Step::None;
  int lockFailures = 0;          // the next n lock attempts fail
  size_t keepPictures = 0;       // 0 keeps every presented picture, else only the last n

  // What happened.
  std::vector<std::string> calls;  // set-up and presentation calls in order
  std::vector<Picture> presented;
  int lockAttempts = 0;
  int presentCount = 0;
  bool released = false;
  int32_t width = 0, height = 0;
  std::vector<uint16_t> primary, back;

 private:
  bool Pass(Step step);
  void Keep(const std::vector<uint16_t>& pixels, bool fromPrimaryOnly);
};

// The three headless objects, installed together.
struct HeadlessPlatform {
  HeadlessWindow window;
  ManualTimer timer;
  MemoryDisplay display;
  void Install() { SetPlatform(Platform{&window, &timer, &display}); }
};

}  // namespace plat
