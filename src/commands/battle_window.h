// What the battle's list windows share (skill window, item sub-menu, item
// use, battle equip, discard, exchange): the previous screen, the selected
// row and the row count, the unit, the opening animation, the frame calls
// that run the battle scene beneath, and the drawing of list rows.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clIcon;

class clBattleWindow : public clProcess {
 public:
  static constexpr int32_t kDepth = 10000000;
  static constexpr int32_t kX = 48, kY = 48;
  // Interface sounds.
  static constexpr int32_t kSoundRefused = 8, kSoundCancel = 10, kSoundConfirm = 11, kSoundUp = 12,
                           kSoundDown = 13;
  // Text colours: the selected row, a usable row, an unusable row.
  static constexpr int32_t kSelectedColour = 32767, kUsableColour = 30546, kUnusableColour = 15855;
  // Frames of the third interface bank.
  static constexpr int32_t kMarkerBefore = 29, kMarkerAfter = 41, kMarkerFrames = 12, kEquippedMark = 18,
                           kIconBase = 2;

  // Locks the scene's input, runs its frame, hides the map cursor.
  void Update() override;
  // The battle scene, then this window over it.
  void EnterDrawList() override;
  void PostUpdate() override;

  int32_t GetRow() const { return row_; }
  int32_t GetCount() const { return count_; }
  int32_t GetUnit() const { return unit_; }
  bool IsOpen() const { return open_ != 0; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  clProcess* GetPrevious() const { return previous_; }

 protected:
  // Remembers the current screen, becomes current, hides the map cursor;
  // row 0, opening frame 0, open flag 1.
  void Begin(int32_t unit, int32_t count);
  // The window picture base + opening frame at (48, 48).
  void DrawWindow(int32_t base) const;
  // One step of the opening or closing; true on the frame on which a closed
  // window has reached frame 0.
  bool StepOpening();
  // Puts the map cursor back onto the unit and makes the previous screen current.
  void ReturnToPrevious();
  clIcon* Icon() const;

  // Row drawing.
  static void DrawMarkers(int32_t beforeX, int32_t afterX, int32_t y);
  static void DrawTextIn(int32_t x, int32_t y, int32_t colour, const char* text);
  // The item's icon with the equipped mark over it, and its name.
  static void DrawItemRow(const clIcon& icon, int32_t slot, int32_t iconX, int32_t nameX, int32_t y, int32_t colour);

  clProcess* previous_ = nullptr;
  int32_t row_ = 0;
  int32_t count_ = 0;
  int32_t unit_ = -1;
  uint8_t open_ = 0;
  int32_t openingFrame_ = 0;
};

// Rows of a bag list: slots 1 to count - 1 (slot 0 is never listed).
int32_t ListedItemRows(const clIcon* icon);
