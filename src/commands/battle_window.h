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

  // Keys: Enter and Space confirm as a left click at (0, 0), Esc cancels as a
  // right click; false for any other key.
  bool ConfirmOrCancelKey(int32_t key);
  // A one-column list: up and left go up, down and right go down, both
  // wrapping, with their sounds; then the confirm and cancel keys. Nothing
  // without rows.
  void WrappingListKey(int32_t key);
  // A two-column list: up and down step a row of two, left and right one
  // entry, without wrap, sounding only when the row changes; then the confirm
  // and cancel keys. Nothing without rows.
  void TwoColumnListKey(int32_t key);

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

// Keys of the two-column bag lists without wrap-around: 1 up a line, 2 left,
// 3 down a line, 4 right. Answers the new row.
int32_t StepTwoColumnRow(int32_t row, int32_t count, int32_t key);
// The row under a view point of a two-column list (-1 outside).
int32_t TwoColumnRowAt(int32_t x, int32_t y, int32_t left, int32_t right, int32_t split, int32_t top,
                       int32_t rowHeight, int32_t count);
