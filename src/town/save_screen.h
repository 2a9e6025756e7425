// The save and load screens: a window over the town listing the four slot
// files "Vek001.sav"-"Vek004.sav" with each slot's party portraits, leader,
// last map and play time. The save screen (town command 12) writes the town's
// saved game into the chosen slot and always returns to the town; the load
// screen (town command 13 and the title menu) lives in town/load_screen.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/process.h"
#include "engine/types.h"

// What both screens share: the slot rows, the window animation, keys and mouse.
class clSlotList : public clProcess {
 public:
  static constexpr int32_t kSlots = 4;
  static constexpr int32_t kPortraits = 40;  // portraits kept per slot
  static constexpr int32_t kTextBytes = 41;
  static constexpr int32_t kDepth = 10000000;
  static constexpr std::array<int32_t, kSlots> kRowTop{60, 165, 274, 383};

  // "Vek%03d.sav" of slot 1-4.
  static std::string SlotFileName(int32_t slot);
  // "%02d:%02d:%02d", hours above 99 shown as 99 (buffer of 16 bytes at least).
  static void FormatPlayTime(int64_t seconds, char* out, size_t size);

  // Reads the four slot files' heads into the rows. A missing or unsound file
  // lists as an empty slot.
  void ReadHeaders();

  int32_t GetCursor() const { return cursor_; }
  int32_t GetWindowStep() const { return windowStep_; }
  uint8_t GetState() const { return state_; }
  const char* GetTitle(int32_t i) const { return titles_[static_cast<size_t>(i)].data(); }
  int64_t GetPlaySeconds(int32_t i) const { return seconds_[static_cast<size_t>(i)]; }
  int32_t GetLeaderLevel(int32_t i) const { return levels_[static_cast<size_t>(i)]; }
  int32_t GetMemberCount(int32_t i) const { return counts_[static_cast<size_t>(i)]; }
  int32_t GetPortrait(int32_t i, int32_t k) const {
    return portraits_[static_cast<size_t>(i)][static_cast<size_t>(k)];
  }

  void Update() override {}
  void PostUpdate() override {}
  void EnterDrawList() override;
  void OnKeyDown(int32_t key) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

 protected:
  // Window step 0, opening, cursor 0, the rows read, current.
  void OpenList();
  // Moves the window step; false once the screen has handed over (or is
  // still too closed to draw the list, for the load screen below step 2).
  bool StepWindow();
  void DrawList(int32_t listFrame);
  // Where the closed window hands the play.
  virtual clProcess* ReturnScreen() = 0;

  int32_t cursor_ = 0;
  std::array<std::array<char, kTextBytes>, kSlots> titles_{};
  std::array<int64_t, kSlots> seconds_{};
  std::array<int32_t, kSlots> levels_{};
  std::array<int32_t, kSlots> counts_{};
  std::array<std::array<int32_t, kPortraits>, kSlots> portraits_{};
  // Member 0's name, looked up when the rows are read.
  std::array<std::array<char, kTextBytes>, kSlots> names_{};
  int32_t windowStep_ = 0;
  uint8_t state_ = 0;
};

class clSave : public clSlotList {
 public:
  void Open();
  void Draw() override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void Reset() { *this = clSave(); }

 protected:
  clProcess* ReturnScreen() override;

 private:
  Bytes buffer_;
};

extern clSave gSave;

// Installs the save and load screens in the town's entry points.
void InstallSaveScreens();
