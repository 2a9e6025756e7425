// Our own small platform layer: the window and its message queue, the
// periodic timer and the 16-bit display. Two back ends implement it: SDL2 for
// the game (src/platform/sdl/) and a headless one for tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Windows virtual-key codes, which the game's key handling speaks.
enum VKey : int32_t {
  kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17, kVkEscape = 27, kVkSpace = 32,
  kVkPrior = 33, kVkNext = 34, kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40,
  kVkInsert = 45, kVkDelete = 46, kVkNumpad0 = 96, kVkMultiply = 106, kVkAdd = 107, kVkSeparator = 108,
  kVkSubtract = 109, kVkDecimal = 110, kVkDivide = 111, kVkF1 = 112, kVkF12 = 123, kVkNumLock = 144,
};

enum class EventType {
  None,
  KeyDown,      // key = virtual-key code
  KeyUp,
  MouseMove,    // x, y in 640x480 view pixels; flags = button state
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
  Frame,        // the timer's frame message
  ActivateApp,  // key = 1 active, 0 inactive
  Close,        // the system asks the window to close (Alt+F4, close button)
  Destroy,      // the window is being destroyed
  Quit,         // leaves the message loop; key = exit code
};

struct Event {
  EventType type = EventType::None;
  int32_t key = 0;
  int32_t x = 0, y = 0;
  int32_t flags = 0;
};

// Button flags of mouse events, as the original's wParam.
constexpr int32_t kMkLButton = 1;
constexpr int32_t kMkRButton = 2;
constexpr int32_t kMkShift = 4;
constexpr int32_t kMkControl = 8;

class Window {
 public:
  virtual ~Window() = default;
  using Handler = std::function<void(const Event&)>;
  // The window procedure: every dispatched event, and Destroy synchronously
  // from inside DestroyWindow.
  virtual void SetHandler(Handler handler) = 0;
  virtual bool Create() = 0;
  virtual void Show() = 0;
  virtual void ShowPointer(bool visible) = 0;
  // Text and caption are Big5; the back end converts for display.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
  // Runs the handler's Destroy at once, then the window is gone.
  virtual void DestroyWindow() = 0;
  virtual bool IsCreated() const = 0;
  // Thread-safe: queues the frame message; false when it could not be queued.
  virtual bool PostFrame() = 0;
  virtual void PostQuit(int32_t code) = 0;
  // Message queue: Peek looks without removing; Get blocks until a message;
  // Wait blocks until one is there.
  virtual bool Peek() = 0;
  virtual Event Get() = 0;
  virtual void Wait() = 0;
};

class Timer {
 public:
  virtual ~Timer() = default;
  virtual int32_t MinResolution() = 0;
  // Periodic callback every delayMs on the timer thread; returns an id (not 0) or 0.
  virtual uint32_t Start(int32_t delayMs, std::function<void()> callback) = 0;
  // After Kill returns, the callback never runs again.
  virtual void Kill(uint32_t id) = 0;
};

struct SurfaceFormat {
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  int32_t pitchBytes = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // The set-up steps, each fallible, in the order the engine calls them.
  virtual bool CreateDevice() = 0;
  virtual bool SetExclusive() = 0;
  virtual bool SetMode(int32_t width, int32_t height, int32_t bitsPerPixel) = 0;
  virtual bool CreatePrimary() = 0;
  virtual bool GetBackBuffer() = 0;
  virtual bool GetSurfaceFormat(SurfaceFormat& out) = 0;
  // Lock the primary surface or the back buffer; pixels and pitch in bytes.
  virtual bool Lock(bool primary, uint16_t*& pixels, int32_t& pitchBytes) = 0;
  virtual void Unlock(bool primary) = 0;
  // Copy the whole back buffer to the primary surface and show it.
  virtual void Present() = 0;
  // Show the primary surface as it is (after a movie frame was written into it).
  virtual void PresentPrimary() = 0;
  virtual void Release() = 0;
};

struct Platform {
  Window* window = nullptr;
  Timer* timer = nullptr;
  Display* display = nullptr;
};

// The back end in use. Set once by main or by a test before the engine starts.
Platform& GetPlatform();
void SetPlatform(const Platform& platform);

// Big5 to UTF-8 for the few places that leave the game (message boxes).
std::string Big5ToUtf8(const std::string& big5);

}  // namespace plat
