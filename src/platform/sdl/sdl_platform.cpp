/*
 * Connects the game to SDL: window and input, a periodic timer and a 16-bit display. SdlWindow
 * turns SDL events into the game's own through TranslateSdlEvent and queues them for Get, while
 * SdlTimer runs its callback on a separate thread. SdlDisplay keeps two surfaces in memory and
 * shows them through a texture; it needs a created window, then CreateDevice, SetMode,
 * CreatePrimary and GetBackBuffer in that order. Shutdown stops the timer before it releases the
 * display and the window.
 */
#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cstdio>
#include <string>
// std::chrono comes with <condition_variable>: the full <chrono> header does
// not build with Big5 literals (its unit suffixes hold a character outside Big5).

namespace plat {

namespace {
constexpr int32_t kVkClear = 12;

// Works from the scancode, which names the physical key, and returns -1 for keys off the keypad.
// Keypad 7 gives 103 with NumLock on and kVkHome with it off; the operator keys and Enter ignore
// NumLock.
int32_t KeypadVk(SDL_Scancode sc, bool numLock) {
  // Digit keys 1-9 and 0, then '.': with NumLock the keypad codes, without it
  // the navigation keys printed on them.
  struct Pad {
    SDL_Scancode sc;
    int32_t on, off;
  };
  static constexpr Pad kPads[] = {
      {SDL_SCANCODE_KP_0, 96, kVkInsert},  {SDL_SCANCODE_KP_1, 97, kVkEnd},   {SDL_SCANCODE_KP_2, 98, kVkDown},
      {SDL_SCANCODE_KP_3, 99, kVkNext},    {SDL_SCANCODE_KP_4, 100, kVkLeft}, {SDL_SCANCODE_KP_5, 101, kVkClear},
      {SDL_SCANCODE_KP_6, 102, kVkRight},  {SDL_SCANCODE_KP_7, 103, kVkHome}, {SDL_SCANCODE_KP_8, 104, kVkUp},
      {SDL_SCANCODE_KP_9, 105, kVkPrior},  {SDL_SCANCODE_KP_PERIOD, kVkDecimal, kVkDelete},
  };
  for (const Pad& p : kPads)
    if (p.sc == sc) return numLock ? p.on : p.off;
  switch (sc) {
    case SDL_SCANCODE_KP_DIVIDE: return kVkDivide;
    case SDL_SCANCODE_KP_MULTIPLY: return kVkMultiply;
    case SDL_SCANCODE_KP_MINUS: return kVkSubtract;
    case SDL_SCANCODE_KP_PLUS: return kVkAdd;
    case SDL_SCANCODE_KP_ENTER: return kVkReturn;
    default: return -1;
  }
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

int32_t MouseFlags(uint32_t buttons, uint16_t mod) {
  int32_t f = 0;
  if (buttons & SDL_BUTTON_LMASK) f |= kMkLButton;
  if (buttons & SDL_BUTTON_RMASK) f |= kMkRButton;
  if (mod & KMOD_SHIFT) f |= kMkShift;
  if (mod & KMOD_CTRL) f |= kMkControl;
  return f;
}
}  // namespace

bool IsSdlCloseKey(SDL_Keycode sym, uint16_t mod) { return sym == SDLK_F4 && (mod & KMOD_ALT) != 0; }

// Returns the key code the game expects, or -1 for a key it is not to see. Anything pressed with
// Alt held gives -1, so the Alt+F4 test has to be made separately.
int32_t SdlKeyToVk(SDL_Keycode sym, SDL_Scancode sc, uint16_t mod) {
  if ((mod & KMOD_ALT) != 0) return -1;
  // The keypad goes first because its meaning depends on NumLock, which the symbol lookups below
  // do not consider.
  const int32_t pad = KeypadVk(sc, (mod & KMOD_NUM) != 0);
  if (pad >= 0 || (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD)) return pad;
  // SDL names letter keys by their lower-case character whatever Shift does, so SDLK_c becomes 'A'
  // + 2, that is 'C'.
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  // The function keys are consecutive, so F5 is kVkF1 + 4. F10 is withheld from the game.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return sym == SDLK_F10 ? -1 : kVkF1 + (sym - SDLK_F1);
  switch (sym) {
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN: return kVkReturn;
    // Left and right keys share one code; the game cannot tell them apart.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_NUMLOCKCLEAR: return kVkNumLock;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return -1;
  }
}

// Returns false for events the game has no use for, and the caller then drops them. out is reset
// first, so fields an event does not set keep their defaults.
bool TranslateSdlEvent(const SDL_Event& in, uint32_t frameEventType, Event& out) {
  out = Event{};
  // The frame event's number is handed out by SDL at run time, so it cannot be a case label. Zero
  // means that none is registered.
  if (frameEventType != 0 && in.type == frameEventType) {
    out.type = EventType::Frame;
    return true;
  }
  switch (in.type) {
    case SDL_QUIT:
      out.type = EventType::Close;
      return true;
    case SDL_WINDOWEVENT:
      switch (in.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.type = EventType::Close; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::ActivateApp; out.key = 1; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::ActivateApp; out.key = 0; return true;
        default: return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& k = in.key.keysym;
      if (IsSdlCloseKey(k.sym, k.mod)) {
        // Only the press closes; the release of the same keys is swallowed, so it does not ask a
        // second time.
        if (in.type != SDL_KEYDOWN) return false;
        out.type = EventType::Close;
        return true;
      }
      const int32_t vk = SdlKeyToVk(k.sym, k.scancode, k.mod);
      if (vk < 0) return false;
      out.type = in.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
      out.key = vk;
      return true;
    }
    case SDL_MOUSEMOTION:
      out.type = EventType::MouseMove;
      // Positions off the 640 by 480 picture are pulled to its edge: x = 700 becomes 639 and x =
      // -20 becomes 0.
      out.x = Clamp(in.motion.x, 0, 639);
      out.y = Clamp(in.motion.y, 0, 479);
      out.flags = MouseFlags(in.motion.state, static_cast<uint16_t>(SDL_GetModState()));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = in.type == SDL_MOUSEBUTTONDOWN;
      if (in.button.button == SDL_BUTTON_LEFT)
        out.type = down ? EventType::LButtonDown : EventType::LButtonUp;
      else if (in.button.button == SDL_BUTTON_RIGHT)
        out.type = down ? EventType::RButtonDown : EventType::RButtonUp;
      else
        return false;
      out.x = Clamp(in.button.x, 0, 639);
      out.y = Clamp(in.button.y, 0, 479);
      out.flags = MouseFlags(SDL_GetMouseState(nullptr, nullptr), static_cast<uint16_t>(SDL_GetModState()));
      // The event's own button is down in its down message and up in its up
      // message, whatever the polled state says by now.
      {
        const int32_t own = in.button.button == SDL_BUTTON_LEFT ? kMkLButton : kMkRButton;
        out.flags = down ? (out.flags | own) : (out.flags & ~own);
      }
      return true;
    }
    default:
      return false;
  }
}

// Window ----------------------------------------------------------------------

SdlWindow::~SdlWindow() { Close(); }

bool IsSdlHeadlessVideoDriver(const char* driver) {
  if (driver == nullptr) return false;
  const std::string name = driver;
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// SDL_GetHint also looks at the environment variable of the same name, so the driver can be chosen
// from outside. An empty value counts as not asked.
bool SdlVideoDriverAsked() {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked != nullptr && asked[0] != 0;
}

bool SdlWindow::Create() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // With no display SDL falls back to a driver that shows nothing: the game
  // would run unseen for ever. Those drivers serve only when asked for by
  // name (the tests do).
  if (IsSdlHeadlessVideoDriver(SDL_GetCurrentVideoDriver()) && !SdlVideoDriverAsked()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  frameEvent_ = SDL_RegisterEvents(1);
  // SDL returns this value when it has no event numbers left.
  if (frameEvent_ == static_cast<uint32_t>(-1)) return false;
  // Otherwise SDL may minimize a full-screen window as soon as it loses the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Created hidden, so nothing appears before Show is called.
  window_ = SDL_CreateWindow("Quelmarch", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                             SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  created_ = true;
  return true;
}

void SdlWindow::Show() {
  if (window_ == nullptr) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlWindow::ShowPointer(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlWindow::MessageBox(const std::string& text, const std::string& caption) {
  // Standard error as well: without a display no box can show.
  const std::string utf8Caption = Big5ToUtf8(caption), utf8Text = Big5ToUtf8(text);
  std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Caption.c_str(), utf8Text.c_str(), created_ ? window_ : nullptr);
}

// Tells the handler and hides the window, but leaves the SDL window in existence until Close,
// since the renderer still belongs to it. With created_ false, a later call does nothing and
// message boxes no longer name it as their parent.
void SdlWindow::DestroyWindow() {
  if (!created_) return;
  // The destroy handling runs inside this call, as the system does it.
  if (handler_) handler_(Event{EventType::Destroy});
  created_ = false;
  if (window_ != nullptr) SDL_HideWindow(window_);
}

void SdlWindow::Close() {
  created_ = false;
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
}

// Goes through SDL's own queue, which accepts events from other threads and wakes a Fill that is
// blocked in SDL_WaitEvent. TranslateSdlEvent then turns it into a Frame event. False when SDL did
// not queue it.
bool SdlWindow::PostFrame() {
  SDL_Event e{};
  e.type = frameEvent_;
  return SDL_PushEvent(&e) == 1;
}

// Only records the request; Get delivers it once queue_ is empty, so events already translated are
// still handled.
void SdlWindow::PostQuit(int32_t code) {
  quitPending_ = true;
  quitCode_ = code;
}

// Reads SDL events until one translates into a game event, skipping the others. Without block it
// returns false when SDL has nothing more; with block, false means that SDL_WaitEvent failed. A
// queue that already holds an event is left as it is.
bool SdlWindow::Fill(bool block) {
  while (queue_.empty()) {
    SDL_Event e;
    const int got = block ? SDL_WaitEvent(&e) : SDL_PollEvent(&e);
    if (got == 0) return false;
    Event out;
    if (TranslateSdlEvent(e, frameEvent_, out)) queue_.push_back(out);
  }
  return true;
}

bool SdlWindow::Peek() {
  Fill(false);
  // A pending quit counts as an event, so a loop that peeks before it calls Get will reach it.
  return !queue_.empty() || quitPending_;
}

void SdlWindow::Wait() {
  if (queue_.empty() && !quitPending_) Fill(true);
}

// Takes from queue_ first, then a pending quit, and only then blocks on SDL. The quit is handed
// out once for each request, because the flag is cleared on the way.
Event SdlWindow::Get() {
  for (;;) {
    if (!queue_.empty()) {
      Event e = queue_.front();
      queue_.pop_front();
      return e;
    }
    if (quitPending_) {
      quitPending_ = false;
      Event e{EventType::Quit};
      e.key = quitCode_;
      return e;
    }
    if (!Fill(true)) {
      // The event system failed: leave the loop rather than spin.
      Event e{EventType::Quit};
      e.key = 0;
      return e;
    }
  }
}

// Timer -----------------------------------------------------------------------

SdlTimer::~SdlTimer() {
  // Stop ends the ticking and waits for a running callback. Setting quit_ under the mutex keeps
  // Run from missing it between its test and its sleep, and the join keeps the thread from
  // outliving the members it uses.
  Stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Creates the thread once; it sleeps in Run until Start sets ticking_, and later calls find it
// joinable and do nothing.
void SdlTimer::Prepare() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

uint32_t SdlTimer::Start(int32_t delayMs, std::function<void()> callback) {
  // The old callback must have finished before callback_ is replaced, since Run calls it without
  // holding the lock.
  Stop();
  Prepare();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a delay of 0 the deadline would not move forward, and the thread would tick without
    // rest.
    delayMs_ = std::max(delayMs, 1);
    callback_ = std::move(callback);
    ticking_ = true;
    // A fresh id lets Run notice a restart even if it slept through the moment when ticking_ was
    // false.
    id_ = ++nextId_;
  }
  wake_.notify_all();
  return id_;
}

void SdlTimer::Run() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || ticking_; });
    if (quit_) return;
    const uint32_t id = id_;
    const auto period = std::chrono::milliseconds(delayMs_);
    auto deadline = Clock::now() + period;
    for (;;) {
      // True means the timer was stopped, restarted or told to quit, and the outer loop looks at
      // the state again. False means the deadline passed with nothing changed, so a tick is due.
      if (wake_.wait_until(lock, deadline, [this, id] { return quit_ || !ticking_ || id_ != id; })) break;
      // Set before unlocking, so that Stop, once it gets the mutex, sees that a callback is
      // running and waits for idle_.
      inCallback_ = true;
      lock.unlock();
      callback_();
      lock.lock();
      inCallback_ = false;
      idle_.notify_all();
      // Absolute deadlines: a late tick does not shift the ones after it,
      // but after a long stall (a suspended machine) the beat restarts.
      deadline += period;
      // Shorter delays are caught up: with a period of 20 ms and the deadline 50 ms behind, the
      // following waits return at once until the deadline is ahead again.
      const auto now = Clock::now();
      if (now - deadline > std::chrono::seconds(1)) deadline = now + period;
    }
  }
}

void SdlTimer::Kill(uint32_t id) {
  // An id from an earlier Start no longer matches, so it cannot stop the timer that replaced it.
  if (id != 0 && id == id_) Stop();
}

// When this returns, no callback is running and none begins until the next Start. It must not be
// called from the callback itself, which would wait for its own end.
void SdlTimer::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  ticking_ = false;
  id_ = 0;
  wake_.notify_all();
  idle_.wait(lock, [this] { return !inCallback_; });
  callback_ = nullptr;
}

// Display ---------------------------------------------------------------------

bool SdlDisplay::CreateDevice() {
  if (window_ == nullptr || window_->GetSdlWindow() == nullptr) return false;
  renderer_ = SDL_CreateRenderer(window_->GetSdlWindow(), -1, SDL_RENDERER_ACCELERATED);
  // Falls back to drawing in software when no accelerated renderer can be made.
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_->GetSdlWindow(), -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

bool SdlDisplay::SetMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  // Only 16 bits are accepted, because the surfaces hold uint16_t pixels and the texture is
  // RGB565.
  if (renderer_ == nullptr || bitsPerPixel != 16 || width <= 0 || height <= 0) return false;
  // Scaled to the desktop with the aspect kept; mouse positions arrive in
  // these logical pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_RenderSetLogicalSize(renderer_, width, height) != 0) return false;
  // SDL takes the scaling quality from the hint when a texture is created, so the hint has to be
  // set before this.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture_ == nullptr) return false;
  format_ = SDL_PIXELFORMAT_RGB565;
  width_ = width;
  height_ = height;
  return true;
}

bool SdlDisplay::CreatePrimary() {
  if (texture_ == nullptr) return false;
  primary_.assign(static_cast<size_t>(width_) * height_, 0);
  return true;
}

bool SdlDisplay::GetBackBuffer() {
  // Requiring the primary surface first ensures that the copy in Present has a target of the same
  // size.
  if (primary_.empty()) return false;
  back_.assign(static_cast<size_t>(width_) * height_, 0);
  return true;
}

bool SdlDisplay::GetSurfaceFormat(SurfaceFormat& out) {
  int bpp = 0;
  uint32_t a = 0;
  if (texture_ == nullptr ||
      SDL_PixelFormatEnumToMasks(format_, &bpp, &out.redMask, &out.greenMask, &out.blueMask, &a) != SDL_TRUE)
    return false;
  // Two bytes a pixel: a width of 640 gives a pitch of 1280.
  out.pitchBytes = width_ * 2;
  return true;
}

// Hands out the surface's own memory and takes no lock. The pointer holds until the surface is
// assigned again or released; writes appear on screen only at the next Present or PresentPrimary.
bool SdlDisplay::Lock(bool primary, uint16_t*& pixels, int32_t& pitchBytes) {
  std::vector<uint16_t>& surface = primary ? primary_ : back_;
  if (surface.empty()) return false;
  pixels = surface.data();
  pitchBytes = width_ * 2;
  return true;
}

void SdlDisplay::Present() {
  if (back_.empty()) return;
  // The copy lets PresentPrimary show the last picture again, while the back buffer keeps its
  // contents.
  std::copy(back_.begin(), back_.end(), primary_.begin());
  Show(primary_);
}

void SdlDisplay::PresentPrimary() {
  if (!primary_.empty()) Show(primary_);
}

void SdlDisplay::Show(const std::vector<uint16_t>& pixels) {
  if (texture_ == nullptr) return;
  SDL_UpdateTexture(texture_, nullptr, pixels.data(), width_ * 2);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Blackens the borders that the logical size leaves when the desktop has another aspect; the
  // texture does not cover them.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::Release() {
  // The texture goes before its renderer, because SDL frees a renderer's textures with it and the
  // pointer would then be stale.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  primary_.clear();
  back_.clear();
}

void SdlPlatform::Shutdown() {
  // The timer stops first, so no callback runs while the display and window are taken down. The
  // renderer goes before the window it draws on, and SDL's video part last.
  timer.Stop();
  display.Release();
  window.Close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SetPlatform(Platform{});
}

}  // namespace plat
