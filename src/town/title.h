// The title screen: an animated picture with four rows (new game, load,
// resume the suspended battle, quit), opened at start and whenever town 0 is
// loaded. Its first opening plays "Logo.mov", every later one "GameOver.mov".
#pragma once
#include <cstdint>

#include "engine/ani.h"
#include "engine/process.h"

class clTitle : public clProcess {
 public:
  static constexpr int32_t kRows = 4;
  static constexpr int32_t kLoopFrames = 20;  // frames 0-19 loop; the menu rows follow

  void Open();
  // Frees the title picture.
  void Release() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetCursor() const { return cursor_; }
  int32_t GetHighlight() const { return highlight_; }
  bool HasPicture() const { return bank_.HasFile(); }
  const clAni& GetBank() const { return bank_; }

  // Tests: program start (no picture, the title never seen).
  void Reset();

 private:
  int32_t cursor_ = 0;
  int32_t highlight_ = 0;
  clAni bank_;
};

extern clTitle gTitle;
// 1 once the title screen has opened.
extern uint8_t gTitleSeen;
