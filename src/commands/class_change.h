// The class change: up to four base records the unit may become, each with
// its picture; the chosen one changes the unit's base record, class, picture,
// innate properties and skills. No cancel. One program-wide object,
// gClassChange.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/ani.h"
#include "engine/process.h"

class clClassChange : public clProcess {
 public:
  static constexpr int32_t kFrame = 315;
  static constexpr int32_t kDepth = 1000000;
  static constexpr int32_t kMaxCandidates = 4;
  static constexpr uint16_t kTextColour = 30546;
  static constexpr uint16_t kSelectedColour = 32767;

  // Lists the candidates of the unit's base record and becomes current; with
  // none, logs it and makes r current.
  void Open(int32_t unit, clProcess* r);

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  // Takes the selected candidate, whatever the position.
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  int32_t GetCount() const { return count_; }
  int32_t GetCandidate(int32_t i) const {
    return i >= 0 && i < count_ ? candidates_[static_cast<size_t>(i)] : -1;
  }
  int32_t GetSelected() const { return selected_; }
  const clAni& GetPicture(int32_t i) const { return pictures_[static_cast<size_t>(i)]; }
  int32_t GetUnit() const { return unit_; }

  // Tests: back to the state of program start.
  void Reset() { *this = clClassChange(); }

 private:
  void FreePictures();

  clProcess* return_ = nullptr;
  int32_t unit_ = -1;
  int32_t count_ = 0;
  std::array<int32_t, kMaxCandidates> candidates_{};
  std::array<clAni, kMaxCandidates> pictures_{};
  int32_t selected_ = 0;
};

extern clClassChange gClassChange;
