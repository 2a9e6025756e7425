// Headless play-through harness: starts the engine in-process on the
// headless back end with a data folder, runs frames through the window
// procedure as the frame message does, fires timer ticks, injects input and
// reads the log, the draw list, gScreen and the presented pictures.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/process.h"
#include "engine/types.h"
#include "platform/headless.h"

namespace qt {

// Restores every global object to its program-start state. Each subsystem
// adds its globals' Reset() here.
void ResetAllForTests();

// A fresh, empty temporary folder (removed by the Harness that owns it, or
// by RemoveTree).
std::string MakeTempDir();
void RemoveTree(const std::string& dir);

// The sprite-bank names the engine loads at start, in load order.
std::vector<std::string> StartupBankNames();
// A valid empty sprite bank (header only).
Bytes EmptyBank();

struct DataSetOptions {
  std::vector<std::string> omit;  // member names left out of "Data.dat"
};
// Writes "Data.dat" with every start-up bank (as empty banks) into dir.
// Members of other subsystems can be added through extra.
struct ExtraMember {
  std::string folder, name;
  Bytes data;
};
void WriteStartupData(const std::string& dir, const DataSetOptions& options = {},
                      const std::vector<ExtraMember>& extra = {});

struct HarnessOptions {
  bool rgb565 = false;
  int32_t pitchBytes = 1280;
  plat::MemoryDisplay::Step failStep = plat::MemoryDisplay::Step::None;
  bool failWindow = false;
  bool writeData = true;  // write the start-up data set into the data folder
};

// A screen that writes every call it receives into a shared journal as
// "<name>.<Call>" (key and mouse calls with their arguments), and runs an
// optional action inside each call.
class RecordingProcess : public clProcess {
 public:
  RecordingProcess(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
  std::function<void()> onUpdate, onEnterDrawList, onPostUpdate, onDraw;
  void Update() override { Note("Update"); if (onUpdate) onUpdate(); }
  void EnterDrawList() override { Note("EnterDrawList"); if (onEnterDrawList) onEnterDrawList(); }
  void PostUpdate() override { Note("PostUpdate"); if (onPostUpdate) onPostUpdate(); }
  void Draw() override { Note("Draw"); if (onDraw) onDraw(); }
  void OnKeyDown(int32_t key) override { Note("OnKeyDown(" + std::to_string(key) + ")"); }
  void OnKeyUp(int32_t key) override { Note("OnKeyUp(" + std::to_string(key) + ")"); }
  void OnLButtonDown(int32_t x, int32_t y, int32_t f) override { Note("OnLButtonDown" + Xyf(x, y, f)); }
  void OnRButtonDown(int32_t x, int32_t y, int32_t f) override { Note("OnRButtonDown" + Xyf(x, y, f)); }
  void OnLButtonUp(int32_t x, int32_t y, int32_t f) override { Note("OnLButtonUp" + Xyf(x, y, f)); }
  void OnRButtonUp(int32_t x, int32_t y, int32_t f) override { Note("OnRButtonUp" + Xyf(x, y, f)); }
  void OnMouseMove(int32_t x, int32_t y, int32_t f) override { Note("OnMouseMove" + Xyf(x, y, f)); }

 private:
  static std::string Xyf(int32_t x, int32_t y, int32_t f) {
    std::string s = "(";
    s.append(std::to_string(x)).append(",").append(std::to_string(y)).append(",").append(std::to_string(f)).append(")");
    return s;
  }
  void Note(const std::string& call) {
    if (journal_ != nullptr) journal_->push_back(name_ + "." + call);
  }
  std::string name_;
  std::vector<std::string>* journal_;
};

class Harness {
 public:
  // Resets every global, installs the headless platform and makes a data
  // folder (a temp dir unless one is given).
  explicit Harness(const HarnessOptions& options = {}, const std::string& dataDir = "");
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  const std::string& DataDir() const { return dataDir_; }
  // The start as the program runs it (window, defaults, engine, timer), with
  // the program placed in the data folder. False when the window failed.
  bool Start();

  // n frames, each exactly as a frame message from the timer runs.
  void RunFrames(int n = 1);
  // n timer ticks; the frames they post run after each tick.
  void Tick(int n = 1);
  // Runs whatever is queued through the window procedure.
  int Pump();

  void KeyDown(int32_t vk);
  void KeyUp(int32_t vk);
  void MouseMove(int32_t x, int32_t y, int32_t flags = 0);
  void LButtonDown(int32_t x, int32_t y, int32_t flags = 1);
  void LButtonUp(int32_t x, int32_t y, int32_t flags = 0);
  void RButtonDown(int32_t x, int32_t y, int32_t flags = 2);
  void RButtonUp(int32_t x, int32_t y, int32_t flags = 0);
  // A key pressed and released; a left click (move, down, up) and a right
  // click at view pixel (x, y).
  void Press(int32_t vk);
  void Click(int32_t x, int32_t y);
  void RClick(int32_t x, int32_t y);
  // Frames until done() holds, at most maxFrames (a test failure at the
  // limit); returns the frames run.
  int RunUntil(const std::function<bool()>& done, int maxFrames);
  // The screen current after each frame run since the last clear.
  const std::vector<const clProcess*>& ScreenJournal() const { return screens_; }
  void ClearScreenJournal() { screens_.clear(); }

  std::vector<std::string> Log() const;  // 20 lines, newest first
  bool LogContains(const std::string& text) const;
  struct DrawEntry {
    const void* object;
    int32_t depth;
  };
  std::vector<DrawEntry> DrawList() const;
  const clImage& Screen() const;
  const plat::MemoryDisplay::Picture* LastPresented() const;

  // PNG output for a person to look at: always on request; automatically at
  // the end of the harness when QIR_TEST_PNG=1 (written under the test
  // output folder, named after the running test).
  bool WriteScreenPng(const std::string& path) const;
  bool WritePresentedPng(const std::string& path) const;

  plat::HeadlessWindow& Window() { return platform_.window; }
  plat::ManualTimer& Timer() { return platform_.timer; }
  plat::MemoryDisplay& Display() { return platform_.display; }

 private:
  plat::HeadlessPlatform platform_;
  std::string dataDir_;
  bool ownsDir_ = false;
  std::vector<const clProcess*> screens_;
};

}  // namespace qt
