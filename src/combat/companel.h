// The two status panels of a combat scene: the opponent's (bound to the
// current target) and the own one (bound to the actor). They keep the bound
// unit's HP and MP, ease the shown values toward the share of the hit that the
// scene's commands ask for, and throw up small rising numbers for each change.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/image.h"
#include "engine/process.h"

class clCharData;

struct ComPanelLayout {
  int32_t x = 0, y = 0;  // work-image pixels, tile margin included
  int32_t width = 0, height = 0;
  const int32_t* cameraX = nullptr;
  const int32_t* cameraY = nullptr;
  int32_t depth = 0;
  uint8_t shown = 0;
  uint8_t sideFlag = 0;
  clImage* dst = nullptr;
};

class clComPanel : public clProcess {
 public:
  static constexpr int32_t kPopups = 40;
  static constexpr int32_t kEaseSteps = 10;

  struct Popup {
    uint8_t active = 0;
    int32_t firstDigit = 0;
    int32_t value = 0;
    int32_t x = 0, y = 0;
    int32_t stepX = 0, stepY = 0, stepYChange = 0;
    int32_t framesLeft = 0;
  };

  void Setup(const ComPanelLayout& layout);
  void Reset();
  void BindUnit(const clCharData* chr, int32_t hpChange, int32_t mpChange);
  void ChangeHP(int32_t perMille);
  void ChangeMP(int32_t perMille);
  void ClearChange() { hpShare_ = mpShare_ = 0; }

  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  // Frame, bars, numbers, overlay and pop-ups from the battle interface
  // banks; the effect settings are never drawn.
  void Draw() override;

  void SetVisible(bool shown) { shown_ = shown ? 1 : 0; }
  bool IsShown() const { return shown_ != 0; }
  bool IsLaidOut() const { return laidOut_ != 0; }
  int32_t GetOffsetX() const { return offsetX_; }
  int32_t GetOffsetY() const { return offsetY_; }
  void SetOffsetX(int32_t v) { offsetX_ = v; }
  void SetOffsetY(int32_t v) { offsetY_ = v; }
  int32_t GetDepth() const { return depth_; }
  void SetDepth(int32_t depth) { depth_ = depth; }
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  uint8_t GetSideFlag() const { return sideFlag_; }
  int32_t GetWidth() const { return image_.GetWidth(); }
  int32_t GetHeight() const { return image_.GetHeight(); }

  // Effect settings, kept for the effect commands: index 0-7 sets that
  // parameter, a mode of 0 or more replaces the mode (-1 keeps it); in mode 2
  // parameters 0 and 1 are also the scaled width and height.
  static constexpr int32_t kEffectParams = 8;
  void SetEffect(int32_t index, intptr_t value, int32_t mode);
  int32_t GetEffectMode() const { return effectMode_; }
  intptr_t GetEffectParam(int32_t i) const {
    return i >= 0 && i < kEffectParams ? effectParams_[static_cast<size_t>(i)] : 0;
  }
  int32_t GetScaledWidth() const { return scaledW_; }
  int32_t GetScaledHeight() const { return scaledH_; }
  void SetScaleCenter(int32_t x, int32_t y) {
    scaleCenterX_ = x;
    scaleCenterY_ = y;
  }

  int32_t GetHP() const { return hp_; }
  int32_t GetMaxHP() const { return maxHp_; }
  int32_t GetMP() const { return mp_; }
  int32_t GetMaxMP() const { return maxMp_; }
  int32_t GetHPChange() const { return hpChange_; }
  int32_t GetMPChange() const { return mpChange_; }
  int32_t GetHPShare() const { return hpShare_; }
  int32_t GetMPShare() const { return mpShare_; }
  int32_t GetShownHP() const { return shownHp_; }
  int32_t GetShownMP() const { return shownMp_; }
  int32_t GetHPGoal() const;
  int32_t GetMPGoal() const;
  const clCharData* GetBoundUnit() const { return unit_; }
  // First inactive pop-up, -1 when none.
  int32_t FindFreePopup() const;
  const Popup& GetPopup(int32_t i) const { return popups_[static_cast<size_t>(i)]; }

  // Program-start state, for tests.
  void ResetForTests();

 private:
  void ThrowPopup(int32_t oldPart, int32_t newPart, int32_t lessFrame, int32_t moreFrame);

  clImage image_;
  uint8_t shown_ = 0, startShown_ = 0, laidOut_ = 0;
  int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  const int32_t* cameraX_ = nullptr;
  const int32_t* cameraY_ = nullptr;
  int32_t depth_ = 0, startDepth_ = 0;
  clImage* dst_ = nullptr;
  int32_t offsetX_ = 0, offsetY_ = 0;
  int32_t hpShare_ = 0, mpShare_ = 0;
  std::array<intptr_t, kEffectParams> effectParams_{};
  int32_t effectMode_ = 0, scaledW_ = 0, scaledH_ = 0, scaleCenterX_ = 0, scaleCenterY_ = 0;
  int32_t hp_ = 0, maxHp_ = 0, mp_ = 0, maxMp_ = 0, hpChange_ = 0, mpChange_ = 0;
  uint8_t sideFlag_ = 0;
  const clCharData* unit_ = nullptr;
  int32_t hpSteps_ = 0, mpSteps_ = 0;
  int32_t shownHp_ = 0, shownMp_ = 0;
  std::array<Popup, kPopups> popups_{};
};
