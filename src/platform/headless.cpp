/*
 * Runs the platform interfaces in memory, on the caller's thread. Messages enter one queue guarded
 * by a mutex and leave it through Get, which hands them to the caller, or DispatchPending, which
 * passes them to the handler. The timer holds a single callback that runs inside Fire. The display
 * logs its calls and can fail a chosen set-up step; SetMode must precede CreatePrimary, and that
 * GetBackBuffer, because the buffers are sized from the stored width, height and pitch. Presenting
 * stores a copy of the primary surface.
 */
#include "platform/headless.h"

namespace plat {

bool HeadlessWindow::Create() {
  if (failCreate) return false;
  created_ = true;
  return true;
}

void HeadlessWindow::DestroyWindow() {
  if (!created_) return;
  ++destroyCount;
  // The destroy handling runs at once, inside this call.
  if (handler_) handler_(Event{EventType::Destroy});
  // Cleared only after the handler has run, so IsCreated still answers true during the destroy
  // event.
  created_ = false;
}

bool HeadlessWindow::PostFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failPostFrame) return false;
  ++framePosts;
  queue_.push_back(Event{EventType::Frame});
  return true;
}

void HeadlessWindow::PostQuit(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Set at once, while quitCode changes only when DispatchPending reaches the message, behind
  // those already waiting.
  quitPosted = true;
  Event e{EventType::Quit};
  e.key = code;
  queue_.push_back(e);
}

bool HeadlessWindow::Peek() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !queue_.empty();
}

void HeadlessWindow::Wait() {
  // Idle moments until something arrives (bounded, so a script that never
  // posts anything still ends).
  for (int i = 0; i < kMaxIdleCalls && !Peek() && onIdle; ++i) onIdle();
}

Event HeadlessWindow::Get() {
  // Wait locks the same non-recursive mutex through Peek, so it has to finish before the lock
  // below is taken.
  Wait();
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) {
    Event e{EventType::Quit};
    e.key = -1;
    return e;
  }
  Event e = queue_.front();
  queue_.pop_front();
  return e;
}

void HeadlessWindow::Push(const Event& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(event);
}

void HeadlessWindow::Script(const std::vector<Event>& events) {
  for (const Event& e : events) Push(e);
}

int HeadlessWindow::DispatchPending() {
  int n = 0;
  for (;;) {
    Event e;
    {
      // The lock ends with this block, so the handler can post messages itself; they are
      // dispatched in the same call.
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) break;
      e = queue_.front();
      queue_.pop_front();
    }
    // A quit is removed but neither handled nor counted, and later messages stay queued: Frame,
    // Quit 3, Frame returns 1 with one message left.
    if (e.type == EventType::Quit) {
      quitCode = e.key;
      break;
    }
    if (handler_) handler_(e);
    ++n;
  }
  return n;
}

size_t HeadlessWindow::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void HeadlessWindow::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  handler_ = nullptr;
  created_ = false;
  failCreate = false;
  showCount = 0;
  pointerVisible = true;
  destroyCount = 0;
  framePosts = 0;
  quitPosted = false;
  quitCode = 0;
  messageBoxes.clear();
  onIdle = nullptr;
}

// A new start replaces the callback of the last one. With ids 1 and 2 handed out, Kill(1) does
// nothing and the second timer goes on.
uint32_t ManualTimer::Start(int32_t delayMs, std::function<void()> callback) {
  ++startCount;
  delay_ = delayMs;
  callback_ = std::move(callback);
  return ++id_;
}

void ManualTimer::Kill(uint32_t id) {
  if (id == id_) callback_ = nullptr;
}

void ManualTimer::Fire(int n) {
  for (int i = 0; i < n && callback_; ++i) callback_();
}

// id_ is kept, so an id from before the reset does not match the next timer.
void ManualTimer::Reset() {
  callback_ = nullptr;
  delay_ = 0;
  minResolution = 1;
  startCount = 0;
}

bool MemoryDisplay::Pass(Step step) {
  // Indexed by the value of Step, so the names must keep the order of the enum. A step is logged
  // even when it is made to fail.
  static const char* const kNames[] = {"",        "CreateDevice",  "SetExclusive",    "SetMode",
                                       "CreatePrimary", "GetBackBuffer", "GetSurfaceFormat"};
  calls.emplace_back(kNames[static_cast<int>(step)]);
  return failStep != step;
}

bool MemoryDisplay::SetMode(int32_t w, int32_t h, int32_t bitsPerPixel) {
  if (!Pass(Step::SetMode) || bitsPerPixel != 16 || w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  return true;
}

bool MemoryDisplay::CreatePrimary() {
  if (!Pass(Step::CreatePrimary)) return false;
  // A row needs two bytes per pixel: the default 1280 holds 640 pixels, and a width of 800 raises
  // it to 1600. A larger pitch stays as padding.
  if (pitchBytes < 2 * width) pitchBytes = 2 * width;
  primary.assign(static_cast<size_t>(pitchBytes / 2) * height, 0);
  return true;
}

bool MemoryDisplay::GetBackBuffer() {
  if (!Pass(Step::GetBackBuffer)) return false;
  back.assign(static_cast<size_t>(pitchBytes / 2) * height, 0);
  return true;
}

bool MemoryDisplay::GetSurfaceFormat(SurfaceFormat& out) {
  if (!Pass(Step::GetSurfaceFormat)) return false;
  if (rgb565) {
    out.redMask = 0xF800;
    out.greenMask = 0x07E0;
    out.blueMask = 0x001F;
  } else {
    out.redMask = 0x7C00;
    out.greenMask = 0x03E0;
    out.blueMask = 0x001F;
  }
  out.pitchBytes = reportedPitch >= 0 ? reportedPitch : pitchBytes;
  return true;
}

bool MemoryDisplay::Lock(bool isPrimary, uint16_t*& pixels, int32_t& pitch) {
  ++lockAttempts;
  // Counts down one per attempt; a refused lock adds to lockAttempts but not to calls.
  if (lockFailures > 0) {
    --lockFailures;
    return false;
  }
  std::vector<uint16_t>& surface = isPrimary ? primary : back;
  if (surface.empty()) return false;
  calls.emplace_back(isPrimary ? "LockPrimary" : "LockBack");
  pixels = surface.data();
  pitch = pitchBytes;
  return true;
}

void MemoryDisplay::Unlock(bool isPrimary) { calls.emplace_back(isPrimary ? "UnlockPrimary" : "UnlockBack"); }

void MemoryDisplay::Keep(const std::vector<uint16_t>& pixels, bool fromPrimaryOnly) {
  // Counts every presentation, including pictures dropped later: with keepPictures at 2, a third
  // picture pushes out the first and the count is 3.
  ++presentCount;
  Picture p;
  if (keepPictures != 0 && presented.size() >= keepPictures) {
    // The oldest picture makes room, and its buffer takes the new one.
    p = std::move(presented.front());
    presented.erase(presented.begin());
  }
  p.pixels.assign(pixels.begin(), pixels.end());
  p.width = width;
  p.height = height;
  p.pitchPixels = pitchBytes / 2;
  p.fromPrimaryOnly = fromPrimaryOnly;
  presented.push_back(std::move(p));
}

void MemoryDisplay::Present() {
  calls.emplace_back("Present");
  primary = back;
  Keep(primary, false);
}

void MemoryDisplay::PresentPrimary() {
  calls.emplace_back("PresentPrimary");
  Keep(primary, true);
}

void MemoryDisplay::Release() {
  calls.emplace_back("Release");
  released = true;
}

// Settings such as rgb565 and failStep return to their defaults too, so they must be set again
// afterwards.
void MemoryDisplay::Reset() { *this = MemoryDisplay(); }

}  // namespace plat
