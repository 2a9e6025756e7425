// The battle system menu: a click on the map where no unit stands opens it.
// Seven rows end the own phase, move every idle own unit toward the cursor,
// save or load the battle, open the options or the goal window, or quit;
// the rows that change the battle ask in a yes/no box. Beside the rows a
// panel shows the turn, the units of each camp and the money. One
// program-wide object, gSystemMenu.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clSystemMenu : public clProcess {
 public:
  static constexpr int32_t kRows = 7;
  static constexpr int32_t kDepth = 10000000;
  enum Row : int32_t { kEndTurn = 0, kGroupMove, kSave, kLoad, kOptions, kGoal, kQuit };

  // Row 0, every frame 0, the box down; becomes current without remembering
  // a previous screen (it ends in the battle scene).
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
  bool IsAsking() const { return confirm_ != 0; }
  // 0 yes, 1 no.
  int32_t GetChoice() const { return choice_; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  int32_t GetBoxFrame() const { return boxFrame_; }

  // Tests: back to the state of program start.
  void Reset() { *this = clSystemMenu(); }

 private:
  void SelectRow(int32_t row);
  void Choose(int32_t choice);
  void CloseBox() { boxOpen_ = 0; }
  void Confirmed();
  void DrawPanel();

  int32_t row_ = 0;
  uint8_t open_ = 0;
  uint8_t confirm_ = 0;
  uint8_t boxOpen_ = 0;
  int32_t openingFrame_ = 0;
  int32_t highlight_ = 0;
  int32_t boxFrame_ = 0;
  int32_t choice_ = 0;
  int32_t choiceHighlight_ = 0;
  uint8_t subScreen_ = 0;
};

extern clSystemMenu gSystemMenu;
