/*
 * Keeps and draws a unit's HP and MP panel during combat. BindUnit takes a snapshot of the unit's
 * values and the coming change; ChangeHP and ChangeMP then set how many thousandths of that change
 * apply, throwing a pop-up number for the difference. Update eases the shown values to the goal,
 * PostUpdate moves the pop-ups, and Draw paints the result relative to the camera. Setup has to
 * run first, as EnterDrawList skips a panel that has no layout.
 */
#include "combat/companel.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "data/chardata.h"
#include "engine/engine.h"
#include "engine/random.h"

namespace {
// The change counts by size only, so the sign comes from share: change 200 or -200 with share -500
// gives -100.
int32_t Part(int32_t change, int32_t share) {
  return static_cast<int32_t>(std::llabs(int64_t{change}) * share / 1000);
}
}  // namespace

void clComPanel::Setup(const ComPanelLayout& layout) {
  x_ = layout.x;
  y_ = layout.y;
  width_ = layout.width;
  height_ = layout.height;
  // The camera is held by pointer and read at each Draw, so the panel follows it; the pointed-to
  // values must outlive the panel's use.
  cameraX_ = layout.cameraX;
  cameraY_ = layout.cameraY;
  depth_ = startDepth_ = layout.depth;
  shown_ = startShown_ = layout.shown;
  sideFlag_ = layout.sideFlag;
  dst_ = layout.dst;
  laidOut_ = 1;
  if (width_ >= 1 && height_ >= 1) image_.Create(width_, height_, 2);
  for (Popup& p : popups_) p = Popup{};
}

// Returns to the layout's starting depth and visibility, but keeps the position, the bound unit
// and running pop-ups.
void clComPanel::Reset() {
  offsetX_ = offsetY_ = 0;
  hpShare_ = mpShare_ = 0;
  depth_ = startDepth_;
  shown_ = startShown_;
  effectMode_ = 0;
  scaledW_ = image_.GetWidth();
  scaledH_ = image_.GetHeight();
  scaleCenterX_ = scaleCenterY_ = 0;
}

void clComPanel::ResetForTests() {
  Release();
  shown_ = startShown_ = laidOut_ = 0;
  x_ = y_ = width_ = height_ = 0;
  cameraX_ = cameraY_ = nullptr;
  depth_ = startDepth_ = 0;
  dst_ = nullptr;
  offsetX_ = offsetY_ = 0;
  hpShare_ = mpShare_ = 0;
  effectMode_ = scaledW_ = scaledH_ = scaleCenterX_ = scaleCenterY_ = 0;
  effectParams_.fill(0);
  hp_ = maxHp_ = mp_ = maxMp_ = hpChange_ = mpChange_ = 0;
  sideFlag_ = 0;
  unit_ = nullptr;
  hpSteps_ = mpSteps_ = shownHp_ = shownMp_ = 0;
  for (Popup& p : popups_) p = Popup{};
}

void clComPanel::BindUnit(const clCharData* chr, int32_t hpChange, int32_t mpChange) {
  if (chr == nullptr) return;
  // The pointer is kept and Draw reads the level through it, so the unit must stay alive while
  // bound.
  unit_ = chr;
  hp_ = chr->GetData(attr::kHP);
  maxHp_ = chr->GetData(56);
  mp_ = chr->GetData(attr::kMP);
  maxMp_ = chr->GetData(57);
  // A loss is capped at what the unit has: 50 HP and change 80 gives 50, so a share of -1000 ends
  // at 0. Negative changes are not capped.
  hpChange_ = hpChange > 0 && hpChange > hp_ ? hp_ : hpChange;
  mpChange_ = mpChange > 0 && mpChange > mp_ ? mp_ : mpChange;
  hpSteps_ = mpSteps_ = 0;
  shownHp_ = hp_;
  shownMp_ = mp_;
}

int32_t clComPanel::GetHPGoal() const { return static_cast<int32_t>(int64_t{hp_} + Part(hpChange_, hpShare_)); }
int32_t clComPanel::GetMPGoal() const { return static_cast<int32_t>(int64_t{mp_} + Part(mpChange_, mpShare_)); }

int32_t clComPanel::FindFreePopup() const {
  for (int32_t i = 0; i < kPopups; ++i)
    if (popups_[static_cast<size_t>(i)].active == 0) return i;
  return -1;
}

// Does nothing if the amount is unchanged, and drops the number when all pop-up places are taken.
void clComPanel::ThrowPopup(int32_t oldPart, int32_t newPart, int32_t lessFrame, int32_t moreFrame) {
  if (oldPart == newPart) return;
  const int32_t i = FindFreePopup();
  if (i < 0) return;
  Popup& p = popups_[static_cast<size_t>(i)];
  p.active = 1;
  p.value = static_cast<int32_t>(std::llabs(int64_t{newPart} - oldPart));
  p.firstDigit = newPart < oldPart ? lessFrame : moreFrame;
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", p.value);
  // Shifts left eight pixels per digit to centre the number: 250 starts at -24.
  p.x = -8 * n;
  p.y = 0;
  p.stepX = Random() % 6 - 3;
  // PostUpdate adds the change before moving, so y goes -4, -7, -9, -10, -10 and is back at 0
  // after nine updates.
  p.stepY = -5;
  p.stepYChange = 1;
  p.framesLeft = 10;
}

// perMille is the new total, not an addition: with change 120, -500 and then -1000 throw 60 twice.
// The old part must be computed before hpShare_ is replaced.
void clComPanel::ChangeHP(int32_t perMille) {
  hpSteps_ = kEaseSteps;
  const int32_t oldPart = Part(hpChange_, hpShare_), newPart = Part(hpChange_, perMille);
  hpShare_ = perMille;
  ThrowPopup(oldPart, newPart, 33, 55);
}

void clComPanel::ChangeMP(int32_t perMille) {
  mpSteps_ = kEaseSteps;
  const int32_t oldPart = Part(mpChange_, mpShare_), newPart = Part(mpChange_, perMille);
  mpShare_ = perMille;
  ThrowPopup(oldPart, newPart, 66, 44);
}

void clComPanel::Release() { image_.Release(); }

void clComPanel::Update() {
  auto ease = [](int32_t& shown, int32_t& steps, int32_t goal) {
    if (steps <= 0) return;
    // Covers the remaining distance divided by the remaining steps: 300 to 180 in four steps gives
    // 270, 240, 210, 180.
    shown = steps == 1 ? goal : static_cast<int32_t>(shown - (int64_t{shown} - goal) / steps);
    --steps;
  };
  ease(shownHp_, hpSteps_, GetHPGoal());
  ease(shownMp_, mpSteps_, GetMPGoal());
}

void clComPanel::EnterDrawList() {
  if (shown_ != 0 && laidOut_ != 0) gEngine.AddDraw(this, depth_);
}

void clComPanel::PostUpdate() {
  for (Popup& p : popups_) {
    if (p.active == 0) continue;
    p.stepY += p.stepYChange;
    p.x += p.stepX;
    p.y += p.stepY;
    if (--p.framesLeft < 0) p.active = 0;
  }
}

namespace {
// Draw layout by side flag: the draw point's x shift, the frame of the panel
// frame and overlay, the first frames of the HP and MP bars, and the x of the
// HP, MP, level and pop-up numbers.
struct PanelColumn {
  int32_t shift, frame, hpBar, mpBar, hpX, mpX, levelX, popupX;
};
// A bar takes 191 frames, 0 to 190, which is why the MP bars start 191 after the HP bars.
constexpr PanelColumn kColumns[2] = {{0, 0, 0, 191, 140, 126, 151, 60}, {-320, 1, 330, 521, 436, 471, 482, 566}};
constexpr int32_t kRaise = 360, kHpY = 426, kMpY = 447, kLevelY = 378, kPopupY = 400;
constexpr int32_t kBarFrames = 190;

// Frame 0 is a full bar and 190 an empty one: 200 of 800 gives 190 - 47 = 143. A maximum of 0 or
// less also gives 0.
int32_t BarFrame(int32_t goal, int32_t max) {
  if (max <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(kBarFrames - int64_t{goal} * kBarFrames / max, 0, kBarFrames));
}
}  // namespace

void clComPanel::Draw() {
  clImage* dst = dst_ != nullptr ? dst_ : &gScreen;
  const PanelColumn& col = kColumns[sideFlag_ != 0 ? 1 : 0];
  const int64_t camX = cameraX_ != nullptr ? *cameraX_ : 0, camY = cameraY_ != nullptr ? *cameraY_ : 0;
  const int64_t px = int64_t{offsetX_} - camX + x_ + col.shift, py = int64_t{offsetY_} - camY + y_ - kRaise;
  // Half the int32_t range leaves room to add the column and pop-up offsets without overflow.
  if (px < INT32_MIN / 2 || px > INT32_MAX / 2 || py < INT32_MIN / 2 || py > INT32_MAX / 2) return;
  const int32_t x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
  const EffectParams none{};
  gWbar[2].DrawFrame(dst, x, y, col.frame, none, 0, false);
  const int32_t hpGoal = GetHPGoal(), mpGoal = GetMPGoal();
  gWbar[1].DrawFrame(dst, x, y, col.hpBar + BarFrame(hpGoal, maxHp_), none, 0, false);
  // The number uses the eased HP while the bar jumps straight to the goal. The digit set changes
  // at a quarter: of 800, 201 uses 12 and 200 uses 22.
  DrawNumber(dst, x + col.hpX, y + kHpY, shownHp_, shownHp_ > maxHp_ / 4 ? 12 : 22, 11, "%06d", 0, none);
  gWbar[1].DrawFrame(dst, x, y, col.mpBar + BarFrame(mpGoal, maxMp_), none, 0, false);
  DrawNumber(dst, x + col.mpX, y + kMpY, mpGoal, mpGoal > maxMp_ / 4 ? 12 : 22, 11, "%04d", 0, none);
  const int32_t level = unit_ != nullptr ? unit_->GetData(9) : 1;
  DrawNumber(dst, x + col.levelX, y + kLevelY, level, 2, 16, "%02d", 0, none);
  // Painted after bars and numbers so that it lies over them, with the pop-ups on top.
  gWbar[0].DrawFrame(dst, x, y, col.frame, none, 0, false);
  for (const Popup& p : popups_) {
    if (p.active == 0) continue;
    DrawNumber(dst, x + col.popupX + p.x, y + kPopupY + p.y, p.value, p.firstDigit, 16, "%d", 0, none);
  }
}

void clComPanel::SetEffect(int32_t index, intptr_t value, int32_t mode) {
  // A negative mode keeps the current one. The mode is set first because the size assignment below
  // depends on it.
  if (mode >= 0) effectMode_ = mode;
  if (index >= 0 && index < kEffectParams) effectParams_[static_cast<size_t>(index)] = value;
  if (effectMode_ == 2 && (index == 0 || index == 1)) {
    (index == 0 ? scaledW_ : scaledH_) = static_cast<int32_t>(value);
  }
}
