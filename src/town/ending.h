// The ending: a fixed timeline of about four minutes that a town script
// starts. A picture from "Fin.sf2" with up to seven animated figures and three
// caption lines taken from "Fin.txt" fade in and out while the figures leave
// one by one; some captions depend on the flags "皇帝" and "男女旗標" and on the
// town the ending started in. It takes no input and, when it is over, hands
// the play back to the town, whose script goes on with its next line.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ani.h"
#include "engine/process.h"
#include "engine/types.h"

class clEnding : public clProcess {
 public:
  static constexpr int32_t kLineBytes = 61;  // 60 bytes of text and a zero
  static constexpr int32_t kTextRoom = kLineBytes - 1;
  static constexpr int32_t kBlankRuleBytes = 50;  // where "_" may become a blank
  static constexpr int32_t kFigures = 7;
  static constexpr int32_t kTexts = 3;
  static constexpr int32_t kMusicTrack = 1;
  static constexpr int32_t kLastStep = 6250;  // the step that hands back to the town

  using Line = std::array<char, kLineBytes>;

  // Music 1, the town current, the lines and the picture loaded; the ending
  // current when both files are there.
  void Open();
  // Frees the lines and the picture, shows the mouse cursor and makes the
  // town current.
  void Release() override;
  // One step of the timeline.
  void Update() override;
  // Hides the mouse cursor and enters the ending at depth 0.
  void EnterDrawList() override;
  void Draw() override;

  // The lines of a "Fin.txt" image: one per whitespace-separated token, cut
  // at 60 bytes on a character boundary, "_" made blank by the rule of the
  // first 50 bytes. Replaces the lines held.
  void LoadLines(ByteSpan text);

  int32_t GetLineCount() const { return static_cast<int32_t>(lines_.size()); }
  // Line k; an empty text for a line the file did not have.
  const char* GetLine(int32_t k) const;
  bool HasPicture() const { return bank_.HasFile(); }
  int32_t GetBackground() const { return background_; }
  // Base frame of figure n (1-7); -1 when hidden.
  int32_t GetFigure(int32_t n) const { return figures_[static_cast<size_t>(n - 1)]; }
  // Caption text n (1-3).
  const char* GetText(int32_t n) const { return texts_[static_cast<size_t>(n - 1)].data(); }
  int32_t GetTextColour() const { return textColour_; }
  int32_t GetCounter() const { return counter_; }

  // Tests: the program-start state (nothing loaded, no screen change).
  void Reset();
  // Benchmarks: the timeline goes on from step c.
  void SetCounter(int32_t c) { counter_ = c; }

  // The timeline's parts, run by Update (ending_timeline.cpp).
  void SetText(int32_t n, int32_t line);
  void SetFigure(int32_t n, int32_t frame) { figures_[static_cast<size_t>(n - 1)] = frame; }
  void SetTextColour(int32_t colour) { textColour_ = colour; }
  void SetBackground(int32_t frame) { background_ = frame; }
  void ClearTexts();

 private:
  // The timeline's event at the current counter; false when it released the ending.
  bool RunStep();

  clAni bank_;
  std::vector<Line> lines_;
  int32_t background_ = 0;
  std::array<int32_t, kFigures> figures_{};
  std::array<Line, kTexts> texts_{};
  int32_t textColour_ = 0;
  int32_t counter_ = 0;
};

extern clEnding gEnding;

// Installs the ending in the town's entry points.
void InstallEnding();
