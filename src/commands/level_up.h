// The experience and level-up panel: the receiver takes the action's
// experience, rises one level per 100 points with its base record's growth
// and learns skills; a panel then lists the loot of the defeat sequence and
// the gains until a key, a click or 251 frames, and the class change opens
// when the class-change level was reached. One program-wide object, gLevelUp.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

class clLevelUp : public clProcess {
 public:
  static constexpr int32_t kFrame = 224;
  static constexpr int32_t kDepth = 1000000;
  static constexpr int32_t kShowFrames = 250;  // the panel closes once the timer passes this
  static constexpr int32_t kLevelCap = 80;     // from this level on no experience is kept
  static constexpr int32_t kMaxListed = 16;
  static constexpr uint16_t kTextColour = 30546;
  static constexpr uint16_t kTitleColour = 32767;

  void Start(int32_t actor, int32_t receiver, int32_t exp, clProcess* r);
  // Marks the actor done and makes the return screen current.
  void Finish();

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;

  // The rise a gain of a base maximum makes in the computed one (also what
  // the panel shows): computed x gain / base, or the gain itself for a base
  // below 1.
  static int32_t ScaledGain(int32_t computed, int32_t gain, int32_t base);

  int32_t GetLevelBefore() const { return levelBefore_; }
  int32_t GetNewLevel() const { return newLevel_; }
  int32_t GetHPGain() const { return hp_; }
  int32_t GetMPGain() const { return mp_; }
  int32_t GetStrengthGain() const { return strength_; }
  int32_t GetMagicGain() const { return magic_; }
  int32_t GetAgilityGain() const { return agility_; }
  int32_t GetStaminaGain() const { return stamina_; }
  int32_t GetLearnedCount() const { return learned_; }
  int32_t GetLearned(int32_t i) const { return i >= 0 && i < learned_ ? skills_[static_cast<size_t>(i)] : -1; }
  int32_t GetTimer() const { return timer_; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  clProcess* GetReturn() const { return return_; }

  // Tests: back to the state of program start.
  void Reset() { *this = clLevelUp(); }

 private:
  clProcess* return_ = nullptr;
  int32_t newLevel_ = 0;
  int32_t hp_ = 0, mp_ = 0, strength_ = 0, magic_ = 0, agility_ = 0, stamina_ = 0;
  int32_t receiver_ = -1, actor_ = -1;
  int32_t timer_ = 0;
  int32_t openingFrame_ = 0;
  uint8_t opening_ = 0;
  int32_t levelBefore_ = 0;
  int32_t learned_ = 0;
  std::array<int32_t, kMaxListed> skills_{};
};

extern clLevelUp gLevelUp;
