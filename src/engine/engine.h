// The display engine: start-up, the current screen, the per-frame draw list,
// the draw pass with the mouse cursor and the message log, and the copy of
// the work image to the display.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/ani.h"
#include "engine/image.h"
#include "engine/process.h"
#include "engine/types.h"

namespace plat {
class Window;
class Display;
}  // namespace plat

constexpr int32_t kMaxDrawEntries = 512;

class clEngine {
 public:
  clEngine() = default;
  clEngine(const clEngine&) = delete;
  clEngine& operator=(const clEngine&) = delete;

  // The whole start-up sequence; false when it ends early. The display comes
  // from the installed platform. Runs once: a second call returns false.
  bool Init(plat::Window* window);
  // Display set-up: each failing step shows its message box and returns false.
  bool InitDisplay();
  // One frame, run for every frame message.
  void Frame();
  // The draw pass: draw list in depth order, mouse cursor, message log.
  void DrawAll();

  clProcess* SetProcess(clProcess* process) { process_ = process; return process; }
  clProcess* GetProcess() const { return process_; }

  // Registers an object for this frame's draw pass; false when the 512
  // entries are taken (the object is then not drawn).
  bool AddDraw(clProcess* object, int32_t depth);
  void ClearDraw() { drawCount_ = 0; }
  int32_t GetDrawCount() const { return drawCount_; }
  clProcess* GetDrawObject(int32_t i) const;
  int32_t GetDrawDepth(int32_t i) const;

  // Input, forwarded to the current screen (nothing without one).
  void OnKeyDown(int32_t key);
  void OnKeyUp(int32_t key);
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags);
  void OnLButtonUp(int32_t x, int32_t y, int32_t flags);
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags);
  void OnRButtonUp(int32_t x, int32_t y, int32_t flags);
  void OnMouseMove(int32_t x, int32_t y, int32_t flags);
  int32_t GetMouseX() const { return mouseX_; }
  int32_t GetMouseY() const { return mouseY_; }

  // Screens that end the program set the quit request; the next frame
  // destroys the window.
  void SetQuitRequest(uint8_t value) { quitRequest_ = value; }
  uint8_t GetQuitRequest() const { return quitRequest_; }

  plat::Window* GetWindow() const { return window_; }
  // True once the display and the work images are ready to present.
  bool IsDisplayReady() const { return displayReady_; }
  int32_t GetDisplayPitch() const { return displayPitch_; }
  clAni& GetMouseBank() { return mouseBank_; }
  clImage& GetSnapshot() { return snapshot_; }

  // Screen transition: the frame paints file frame next over the new picture
  // while next < count. The transition code sets these when it starts one.
  int32_t GetTransitionFrameCount() const { return transitionCount_; }
  int32_t GetTransitionNextFrame() const { return transitionNext_; }
  void SetTransitionState(std::shared_ptr<const Bytes> file, int32_t frameCount);
  const Bytes* GetTransitionFile() const { return transitionFile_.get(); }
  // Loads a transition file ("Data" folder) to play over the next frames and
  // takes the snapshot of the last picture; false (with a log line) when the
  // file is missing.
  bool LoadTransition(const char* name);
  // The frame's transition step: paints the next file frame over gScreen.
  void StepTransition();

  // Frees everything the start acquired, in a fixed order (music, transition,
  // images, banks, display, colour tables, sound, font). Used at program exit.
  void Release();
  // Program-start state, for tests.
  void Reset();

 private:
  void Present();
  void DrawTransitionFrame(int32_t frame);

  plat::Display* display_ = nullptr;
  bool displayReady_ = false;
  bool firstPresent_ = true;
  int32_t drawCount_ = 0;
  clProcess* process_ = nullptr;
  std::array<clProcess*, kMaxDrawEntries> drawObjects_{};
  std::array<int32_t, kMaxDrawEntries> drawDepths_{};
  int32_t displayPitch_ = 0;
  std::shared_ptr<const Bytes> transitionFile_;
  int32_t transitionCount_ = 0;
  int32_t transitionNext_ = 0;
  clImage snapshot_;
  clAni mouseBank_;
  plat::Window* window_ = nullptr;
  uint8_t quitRequest_ = 0;
  int32_t mouseX_ = 0, mouseY_ = 0;
  clImage surfaceWrap_;  // the locked back buffer, wrapped for the copy
};

extern clEngine gEngine;

// The work image (view plus one tile on every side) and its copy.
extern clImage gScreen;
extern clImage gScreenCopy;
// +1 at the start of every frame.
extern int32_t gFrameCount;
// Null, or the RGB555 -> RGB565 table of an RGB565 display (32768 entries).
extern const uint16_t* gRgb565Table;

// Shared sprite banks, loaded once at start.
extern clAni gIntFace;
extern clAni gComAni;
extern clAni gSHead;
extern std::array<clAni, 3> gShadow;
extern std::array<clAni, 5> gSts;
extern std::array<clAni, 3> gWbar;
extern clAni gIcom;

// Draws value formatted with format (at most 19 characters) with the digit
// frames of the first battle interface bank; blanks only advance.
void DrawNumber(clImage* dst, int32_t x, int32_t y, int32_t value, int32_t firstFrame, int32_t advance,
                const char* format, int32_t mode, const EffectParams& params);

// The mouse position inside the view, clamped to the view.
int32_t GetViewMouseX();
int32_t GetViewMouseY();

// The game's part of the start-up and of every frame, filled in above every
// layer by the start-up unit (src/startup.cpp).
// Start-up steps 14-19 (names, music, movies, tables, battle-scene defaults,
// town 0), run by Init after its own; false when the start ends there.
bool RunGameStartSteps();
// The frame's game step, run by Frame after its random draw.
void RunGameFrameStep();

// Builds (or drops) the RGB565 table for a display pixel format.
void BuildRgb565Table();
void FreeRgb565Table();
