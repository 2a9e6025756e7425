/*
 * Brings up the display, colour tables, font, sound and shared sprite banks, then runs the program
 * frame by frame. Init has to succeed first, since the frame code draws with what it loads. Frame
 * steps the game, empties the draw list, lets the current process update and register objects, has
 * DrawAll paint them into gScreen, and copies the view part of gScreen to the display. Input goes
 * to that same current process. Release hands back what Init acquired, and Reset also clears the
 * window, the process and the counters.
 */
#include "engine/engine.h"

#include <cstdio>
#include <string>

#include "engine/app.h"
#include "engine/datafile.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "platform/platform.h"

clEngine gEngine;
clImage gScreen;
clImage gScreenCopy;
int32_t gFrameCount = 0;
const uint16_t* gRgb565Table = nullptr;

clAni gIntFace;
clAni gComAni;
clAni gSHead;
std::array<clAni, 3> gShadow;
std::array<clAni, 5> gSts;
std::array<clAni, 3> gWbar;
clAni gIcom;

namespace {
std::array<uint16_t, 32768> gRgb565Storage;

// How many zero bits lie below the lowest set bit of a colour mask.
int32_t LowZeroBits(uint32_t mask) {
  int32_t n = 0;
  while (n < 32 && (mask & (1u << n)) == 0) ++n;
  // An empty mask counts as 0, so it adds nothing to the sum Init uses to tell pixel formats
  // apart.
  return n == 32 ? 0 : n;
}

// The direction repeat delay for each speed setting 0-4.
constexpr int32_t kDirectionDelay[5] = {0, 0, 1, 2, 4};

// Loads one shared bank from the "Data" folder; false when the file is missing.
bool LoadSharedBank(clAni& bank, const char* name) {
  std::optional<Bytes> file = LoadDataFile("Data", name);
  if (!file) return false;
  bank.Attach(std::make_shared<const Bytes>(std::move(*file)), false);
  return true;
}
}  // namespace

// The index is the RGB555 value itself. Green grows from 5 to 6 bits with a zero low bit, so
// white, 32767, becomes 31 * 2048 + 31 * 64 + 31 = 65503.
void BuildRgb565Table() {
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t g = 0; g < 32; ++g)
      for (uint32_t b = 0; b < 32; ++b)
        gRgb565Storage[r * 1024 + g * 32 + b] = static_cast<uint16_t>(r * 2048 + g * 64 + b);
  gRgb565Table = gRgb565Storage.data();
  MarkRgb565Table(gRgb565Table);
}

// Drops only the pointer, as the storage is static. Null tells the copy code that pixels need no
// conversion.
void FreeRgb565Table() {
  gRgb565Table = nullptr;
  MarkRgb565Table(nullptr);
}

bool clEngine::InitDisplay() {
  plat::Window* w = window_;
  // Returns false in every case, so a failing step can report and leave in one statement; without
  // a window it stays silent.
  auto fail = [w](const char* text, const std::string& caption) {
    if (w != nullptr) w->MessageBox(text, caption);
    return false;
  };
  display_ = plat::GetPlatform().display;
  if (display_ == nullptr || !display_->CreateDevice())
    return fail("Please check the version of Directx", "Initialize Error:Cannot initial Directx");
  if (!display_->SetExclusive())
    return fail("Please check the version of Directx", "Initialize Error:Cannot set CooperativeLevel");
  if (!display_->SetMode(gSettings.displayWidth, gSettings.displayHeight, 16)) {
    char caption[96];
    std::snprintf(caption, sizeof caption, "Initialize Error:Cannot switch to %dx%d Mode", gSettings.displayWidth,
                  gSettings.displayHeight);
    return fail("Please read the manual", caption);
  }
  if (!display_->CreatePrimary())
    return fail("Please check the Version of DirectX", "Initialize Error:Cannot Build Surface");
  if (!display_->GetBackBuffer())
    return fail("Please check the version of Directx", "Initialize Error:Cannot Build Background Plane");
  return true;
}

// An early false return undoes nothing: what was acquired so far waits for Release. The window
// stays stored after a failure, so a second try is refused until Reset clears it.
bool clEngine::Init(plat::Window* window) {
  // 1. Runs once.
  if (window_ != nullptr) return false;
  window_ = window;

  // 2. Display.
  if (!InitDisplay()) return false;

  // 3. Colour tables.
  if (!BuildMixTables()) return false;

  // 4. Work images.
  const int32_t w = gSettings.viewWidth + 2 * gSettings.tileWidth;
  const int32_t h = gSettings.viewHeight + 2 * gSettings.tileHeight;
  if (!gScreen.Create(w, h, 2) || !gScreenCopy.Create(w, h, 2)) {
    if (window_ != nullptr)
      window_->MessageBox("Please check the amount of Memory", "Initialize Error:Cannot Acquire Memory");
    return false;
  }

  // 5-7. Surface description, pitch and pixel format.
  plat::SurfaceFormat format;
  if (!display_->GetSurfaceFormat(format)) {
    if (window_ != nullptr)
      window_->MessageBox("Please check the version of Directx", "Initialize Error:CAnnot Acquire SurfaceDesc");
    return false;
  }
  // Counted in 16-bit pixels, so 1280 bytes give 640.
  displayPitch_ = format.pitchBytes / 2;
  // RGB565 masks have 11, 5 and 0 low zero bits, which makes 16; RGB555 masks have 10, 5 and 0,
  // which makes 15.
  const int32_t shift = LowZeroBits(format.redMask) + LowZeroBits(format.greenMask) + LowZeroBits(format.blueMask);
  if (shift == 16)
    BuildRgb565Table();
  else
    FreeRgb565Table();
  displayReady_ = true;

  // 8. Data root.
  gBaseDir = gProgramDir;

  // 9. Font.
  if (std::optional<Bytes> font = LoadDataFile("Data", "Word.fnt")) {
    InitFont(std::move(*font), gSettings.fontCellWidth, gSettings.halfWidthAdvance, gSettings.fontHeight);
  } else if (window_ != nullptr) {
    // A missing font is reported but does not end the start, unlike a missing bank below.
    window_->MessageBox("Cannot found file: 'Word.fnt'", "ERROR");
  }

  // 10. Sound effects.
  if (!InitSound()) AddLogLine("InitSound Error!!", -1);

  // 11. Shared banks.
  char name[32];
  if (!LoadSharedBank(gIntFace, "IntFace.sf2")) {
    AddLogLinef(-1, "找不到介面圖檔: %s\\Intface.sf2", "Data");
    return false;
  }
  if (!LoadSharedBank(gComAni, "ComAni.sf2")) {
    AddLogLinef(-1, "找不到介面圖檔: %s\\%s", "Data", "ComAni.sf2");
    return false;
  }
  if (!LoadSharedBank(gSHead, "SHead.sf2")) {
    AddLogLinef(-1, "找不到狀況欄大頭照圖檔: %s\\SHead.sf2", "Data");
    return false;
  }
  for (int32_t i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof name, "Shadow%02d.sf2", i);
    if (!LoadSharedBank(gShadow[i], name)) {
      AddLogLinef(-1, "找不到影子圖檔: %s\\%s", "Data", name);
      return false;
    }
  }
  for (int32_t i = 0; i < 5; ++i) {
    std::snprintf(name, sizeof name, "Sts%02d.sf2", i);
    if (!LoadSharedBank(gSts[i], name)) {
      AddLogLinef(-1, "找不到扁扁人狀況動畫圖檔: %s\\%s", "Data", name);
      return false;
    }
  }
  for (int32_t i = 0; i < 3; ++i) {
    // These files count from 1, so gWbar[0], the bank DrawNumber uses, comes from wbar1.sf2.
    std::snprintf(name, sizeof name, "wbar%d.sf2", i + 1);
    if (!LoadSharedBank(gWbar[i], name)) {
      AddLogLinef(-1, "找不到戰鬥動畫介面圖檔圖檔: %s\\%s", "Data", name);
      return false;
    }
  }
  if (!LoadSharedBank(gIcom, "Icom.sf2")) {
    AddLogLinef(-1, "找不到小頭照圖檔: %s\\%s", "Data", "Icom.sf2");
    return false;
  }
  if (!LoadSharedBank(mouseBank_, "Mouse.sf2")) {
    AddLogLinef(-1, "找不到滑鼠圖檔: %s\\%s", "Data", "Mouse.sf2");
    return false;
  }

  // 12. Snapshot image of the screen transitions.
  snapshot_.Create(640, 480, 2);

  // 13. Arrow-key steering delay, taken once from the speed setting.
  const int32_t speed = gCursorSpeed < 0 ? 0 : (gCursorSpeed > 4 ? 4 : gCursorSpeed);
  // The clamp keeps the index inside the five-entry table: a setting of 7 is read as 4 and gives a
  // delay of 4.
  gKeyInput.SetDirectionDelay(kDirectionDelay[speed]);

  // 14-19. The game's steps: names, music, movies, tables, battle-scene
  // defaults, town 0.
  return RunGameStartSteps();
}

// Stores the bare pointer, so the object must stay alive until this frame's DrawAll has run.
bool clEngine::AddDraw(clProcess* object, int32_t depth) {
  if (drawCount_ >= kMaxDrawEntries) return false;
  drawObjects_[drawCount_] = object;
  drawDepths_[drawCount_] = depth;
  ++drawCount_;
  return true;
}

clProcess* clEngine::GetDrawObject(int32_t i) const {
  return i >= 0 && i < drawCount_ ? drawObjects_[i] : nullptr;
}

int32_t clEngine::GetDrawDepth(int32_t i) const { return i >= 0 && i < drawCount_ ? drawDepths_[i] : 0; }

void clEngine::Frame() {
  // The result is dropped; the call moves the random sequence on once per frame.
  Random();
  RunGameFrameStep();
  ++gFrameCount;
  if (quitRequest_ == 1 && window_ != nullptr && window_->IsCreated()) window_->DestroyWindow();

  // Emptied before Update, so objects registered from there on belong to this frame, while any
  // registered during the game step above are lost.
  drawCount_ = 0;
  // The process is fetched anew for each call because a call may switch screens; the new screen
  // then gets the remaining calls of this frame.
  if (clProcess* p = GetProcess()) p->Update();
  if (clProcess* p = GetProcess()) p->EnterDrawList();

  // A skipped frame leaves out only the drawing: the process is still updated, and gScreen is
  // presented with its earlier picture.
  if (!(gFrameSkip == 1 && TakeOwedFrame())) DrawAll();

  if (clProcess* p = GetProcess()) p->PostUpdate();

  if (!displayReady_) return;

  // Read once, so that the surface chosen for Lock is also the one named in Unlock and presented.
  const bool moviePlaying = gMoviePlayer.IsPlaying();
  uint16_t* pixels = nullptr;
  int32_t pitchBytes = 0;
  bool locked = false;
  for (int tries = 0; tries < 256 && !locked; ++tries) locked = display_->Lock(moviePlaying, pixels, pitchBytes);

  // Runs before the lock result is checked, so a transition keeps its pace even when a frame
  // cannot be shown.
  StepTransition();

  if (drawCount_ >= kMaxDrawEntries) AddLogLine("無法註冊顯示圖檔", 0);

  if (!locked) return;

  if (moviePlaying) {
    gMoviePlayer.CopyToSurface(pixels, pitchBytes, gSettings.displayHeight, gRgb565Table != nullptr);
    display_->Unlock(true);
    display_->PresentPrimary();
    return;
  }

  // The lock's pitch decides the row length: a surface may differ from what
  // its description reported.
  if (pixels != nullptr && pitchBytes >= 2 && pitchBytes % 2 == 0 &&
      surfaceWrap_.Create(pitchBytes / 2, gSettings.displayHeight, 2, pixels, gRgb565Table)) {
    // Later copies touch only the centred view, so the border around it is blanked once here.
    if (firstPresent_) {
      surfaceWrap_.Clear(0);
      firstPresent_ = false;
    }
    // Reads from one tile inside gScreen, leaving its margin out, and centres the view: a 640 wide
    // view on an 800 wide display starts at x = 80.
    surfaceWrap_.Blit(&gScreen, gSettings.tileWidth, gSettings.tileHeight, gSettings.viewWidth,
                      gSettings.viewHeight, (gSettings.displayWidth - gSettings.viewWidth) / 2,
                      (gSettings.displayHeight - gSettings.viewHeight) / 2);
    // The wrapper points into locked memory, so it lets go before the unlock.
    surfaceWrap_.Release();
  }
  display_->Unlock(false);
  display_->Present();
}

void clEngine::DrawAll() {
  // Stable by depth: an entry moves before another only when its depth is
  // strictly smaller, so equal depths keep their registration order.
  for (int32_t i = 1; i < drawCount_; ++i) {
    // Insertion sort: depths 5, 3, 5, 1 become 1, 3, 5, 5. Smaller depths are drawn first, so
    // larger ones end up on top.
    clProcess* object = drawObjects_[i];
    const int32_t depth = drawDepths_[i];
    int32_t j = i;
    while (j > 0 && drawDepths_[j - 1] > depth) {
      drawObjects_[j] = drawObjects_[j - 1];
      drawDepths_[j] = drawDepths_[j - 1];
      --j;
    }
    drawObjects_[j] = object;
    drawDepths_[j] = depth;
  }
  // The count is read anew at every step: objects added while drawing are
  // drawn at the end of this pass.
  for (int32_t i = 0; i < drawCount_; ++i) {
    if (drawObjects_[i] != nullptr) drawObjects_[i]->Draw();
  }

  if (gShowCursor == 1) mouseBank_.DrawFrame(&gScreen, mouseX_ + 48, mouseY_ + 48, -1, EffectParams{}, 0, false);
  // Called in every draw pass, whether or not the cursor is shown.
  mouseBank_.Step(1, 1);

  SetLogFontStyle();
  for (int32_t k = 0; k < kLogLines; ++k) {
    DrawLogLine(&gScreen, k, gSettings.tileWidth + 10,
                gScreen.GetHeight() - (k + 1) * gSettings.fontHeight - gSettings.tileHeight - 1);
  }
}

void clEngine::SetTransitionState(std::shared_ptr<const Bytes> file, int32_t frameCount) {
  transitionFile_ = std::move(file);
  transitionCount_ = frameCount;
  transitionNext_ = 0;
}

void clEngine::OnKeyDown(int32_t key) {
  if (clProcess* p = GetProcess()) p->OnKeyDown(key);
}
void clEngine::OnKeyUp(int32_t key) {
  if (clProcess* p = GetProcess()) p->OnKeyUp(key);
}
void clEngine::OnLButtonDown(int32_t x, int32_t y, int32_t flags) {
  if (clProcess* p = GetProcess()) p->OnLButtonDown(x, y, flags);
}
void clEngine::OnLButtonUp(int32_t x, int32_t y, int32_t flags) {
  if (clProcess* p = GetProcess()) p->OnLButtonUp(x, y, flags);
}
void clEngine::OnRButtonDown(int32_t x, int32_t y, int32_t flags) {
  // Told before the process and even when there is none, so the button state does not depend on a
  // screen.
  gKeyInput.RButtonDown();
  if (clProcess* p = GetProcess()) p->OnRButtonDown(x, y, flags);
}
void clEngine::OnRButtonUp(int32_t x, int32_t y, int32_t flags) {
  gKeyInput.RButtonUp();
  if (clProcess* p = GetProcess()) p->OnRButtonUp(x, y, flags);
}
void clEngine::OnMouseMove(int32_t x, int32_t y, int32_t flags) {
  // Stored before forwarding, so a handler that asks for the mouse position gets the new one.
  mouseX_ = x;
  mouseY_ = y;
  if (clProcess* p = GetProcess()) p->OnMouseMove(x, y, flags);
}

void clEngine::Release() {
  CloseMusic();
  transitionFile_.reset();
  transitionCount_ = 0;
  transitionNext_ = 0;
  snapshot_.Release();
  gScreen.Release();
  gScreenCopy.Release();
  gIntFace.Free();
  gComAni.Free();
  gSHead.Free();
  for (clAni& a : gShadow) a.Free();
  for (clAni& a : gSts) a.Free();
  for (clAni& a : gWbar) a.Free();
  gIcom.Free();
  // A stored window shows that Init got past its guard. The display has its own check because
  // InitDisplay may have failed before finding one.
  if (window_ != nullptr) {
    if (display_ != nullptr) display_->Release();
    FreeMixTables();
    FreeRgb565Table();
    ExitSound();
    FreeFont();
  }
  mouseBank_.Free();
  surfaceWrap_.Release();
  display_ = nullptr;
  // With this false, Frame returns before it would use the cleared display pointer.
  displayReady_ = false;
}

void clEngine::Reset() {
  Release();
  // Repeated here because Release leaves the tables alone when no window is stored.
  FreeMixTables();
  FreeRgb565Table();
  firstPresent_ = true;
  drawCount_ = 0;
  process_ = nullptr;
  drawObjects_.fill(nullptr);
  drawDepths_.fill(0);
  displayPitch_ = 0;
  window_ = nullptr;
  quitRequest_ = 0;
  mouseX_ = 0;
  mouseY_ = 0;
  gFrameCount = 0;
}

void DrawNumber(clImage* dst, int32_t x, int32_t y, int32_t value, int32_t firstFrame, int32_t advance,
                const char* format, int32_t mode, const EffectParams& params) {
  if (format == nullptr) return;
  char text[20];
  std::snprintf(text, sizeof text, format, value);
  for (const char* c = text; *c != 0; ++c) {
    // Character codes map straight to frames: '7' is 55 and gives firstFrame + 7, while '-' is 45
    // and gives firstFrame - 3.
    if (*c != ' ') gWbar[0].DrawFrame(dst, x, y, *c - 48 + firstFrame, params, mode, false);
    x += advance;
  }
}

namespace {
int32_t ClampView(int32_t v, int32_t size) { return v < 0 ? 0 : (v > size - 1 ? size - 1 : v); }
}  // namespace

int32_t GetViewMouseX() {
  // With an 800 wide display and a 640 wide view the border is 80, so a mouse x of 100 gives 20
  // and one of 40 is clamped to 0.
  return ClampView(gEngine.GetMouseX() - (gSettings.displayWidth - gSettings.viewWidth) / 2, gSettings.viewWidth);
}

int32_t GetViewMouseY() {
  return ClampView(gEngine.GetMouseY() - (gSettings.displayHeight - gSettings.viewHeight) / 2,
                   gSettings.viewHeight);
}
