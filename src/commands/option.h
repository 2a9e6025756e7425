// The options over the battle map, opened from the system menu: music,
// sound effects, the fog flag, frame skipping, the scroll and glide speed
// and the cursor trail. The settings live in memory for the program run.
// One program-wide object, gOption.
#pragma once
#include <array>
#include <cstdint>

#include "engine/process.h"

class clOption : public clProcess {
 public:
  static constexpr int32_t kRows = 6;
  static constexpr int32_t kDepth = 10000000;
  static constexpr int32_t kMaxSpeed = 4, kMaxTrail = 14;
  enum Row : int32_t { kMusic = 0, kSound, kFog, kFrameSkip, kSpeed, kTrail };

  // Remembers the current screen, row 0, every frame 0, becomes current.
  void Open();

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetRow() const { return row_; }
  bool IsOpen() const { return open_ != 0; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  int32_t GetSwitchFrame(int32_t row) const;
  // Whether switch row 0-3 is on.
  static bool IsOn(int32_t row);

  // Tests: back to the state of program start.
  void Reset() { *this = clOption(); }

 private:
  void SelectRow(int32_t row);
  void Close();
  // Switch row 0-3 on or off; unless forced, a switch already so stays silent.
  void Switch(int32_t row, bool on, bool force);
  // The speed (row 4) or trail (row 5) by one step, within its limits.
  void Step(int32_t row, int32_t delta);

  clProcess* previous_ = nullptr;
  int32_t row_ = 0;
  uint8_t open_ = 0;
  int32_t openingFrame_ = 0;
  int32_t highlight_ = 0;
  std::array<int32_t, 4> switchFrames_{};
};

extern clOption gOption;
