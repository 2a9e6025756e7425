// The new-game screen: the player picks one of the two protagonists, whose
// first town then opens (town 7 for the first, 20 for the second). The title
// picture stays loaded beneath it.
#pragma once
#include <array>
#include <cstdint>

#include "engine/ani.h"
#include "engine/process.h"

class clNewGame : public clProcess {
 public:
  static constexpr int32_t kSteps = 4;

  void Open();
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetStep() const { return step_; }
  int32_t GetChoice() const { return choice_; }
  int32_t GetState() const { return state_; }
  const clAni& GetPortrait(int32_t choice) const { return portraits_[choice == 1 ? 1 : 0]; }

  void Reset();

 private:
  void Choose(int32_t choice);
  void FreePortraits();
  int32_t step_ = 0;
  int32_t choice_ = 0;
  int32_t state_ = 0;
  std::array<clAni, 2> portraits_;
};

extern clNewGame gNewGame;

// The campaign as the program's start leaves it, for the start and for every
// new game: no party member, the battle scene's campaign record fresh (money,
// rating, counters, variables, item bag) and every story flag at its initial
// value. Saved games on the disk are not touched.
void StartFreshCampaign();
