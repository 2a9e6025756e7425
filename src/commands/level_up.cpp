// Experience, level-ups and the panel that shows them with the loot.
#include "commands/level_up.h"

#include <cstdio>

#include "battle/cursor.h"
#include "battle/damage_numbers.h"
#include "battle/scene.h"
#include "commands/class_change.h"
#include "commands/defeat.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"

// Pays out an action's experience and shows the result. Start applies every gain to the receiver's
// data at once and adds up the totals; the panel only reads those totals and the loot held by
// gDefeat. While the panel is current, the scene keeps running under it with input locked, and
// PostUpdate counts frames until it hands over to the class change or to the return screen.
clLevelUp gLevelUp;

namespace {
constexpr int32_t kExpPerLevel = 100;
constexpr int32_t kTextX = 270, kRightX = 370;

void Text(int32_t x, int32_t y, const char* format, int32_t value) {
  char line[64];
  std::snprintf(line, sizeof line, format, value);
  DrawText(&gScreen, x, y, line);
}
}  // namespace

// The product is formed in 64 bits so that large values cannot overflow before the division, which
// drops the fraction: computed 130, gain 7, base 100 gives 910 / 100 = 9.
int32_t clLevelUp::ScaledGain(int32_t computed, int32_t gain, int32_t base) {
  if (base < 1) return gain;
  return static_cast<int32_t>(int64_t{computed} * gain / base);
}

void clLevelUp::Start(int32_t actor, int32_t receiver, int32_t exp, clProcess* r) {
  receiver_ = receiver;
  actor_ = actor;
  return_ = r;
  timer_ = 0;
  openingFrame_ = 0;
  opening_ = 1;
  learned_ = 0;
  if (exp < 1 || receiver < 0) {
    gEngine.SetProcess(r);
    return;
  }
  clIcon* icon = gScene.GetIcon(receiver);
  if (icon == nullptr || icon->GetCharData()->GetData(attr::kPresent) == 0) {
    Finish();
    return;
  }
  clCharData* c = icon->GetCharData();
  gDamageNumbers.Add(receiver, 0, exp);
  c->AddData(attr::kExp, exp);
  // Cleared before the loop below, so a unit already at the cap gains no level from this action.
  if (c->GetData(attr::kLevel) >= kLevelCap) c->SetData(attr::kExp, 0);

  // Loot alone is enough to open the panel, even when no level is gained.
  bool show = gDefeat.GetMoney() > 0 || gDefeat.GetItemCount() > 0;
  hp_ = mp_ = strength_ = magic_ = agility_ = stamina_ = 0;
  levelBefore_ = newLevel_ = c->GetData(attr::kLevel);
  const int32_t base = c->GetData(attr::kBaseId);
  // Each pass costs 100 points and the rest is kept: 250 points give two levels and leave 50. The
  // record goes in with the current level and comes back with the new level and its growth, so the
  // level must be filled in first.
  while (c->GetData(attr::kExp) >= kExpPerLevel) {
    show = true;
    LevUpRecord up;
    up.level = c->GetData(attr::kLevel);
    gBaseData.GetLevUpData(base, up);
    newLevel_ = up.level;
    c->SetData(attr::kLevel, up.level);
    // The current values rise with the computed maxima, read before the gains.
    c->AddData(attr::kHP, ScaledGain(c->GetData(attr::kMaxHP), up.hp, c->GetData(attr::kBaseMaxHP)));
    c->AddData(attr::kBaseMaxHP, up.hp);
    c->AddData(attr::kMP, ScaledGain(c->GetData(attr::kMaxMP), up.mp, c->GetData(attr::kBaseMaxMP)));
    c->AddData(attr::kBaseMaxMP, up.mp);
    c->AddData(attr::kStrength, up.strength);
    c->AddData(attr::kMagic, up.magic);
    c->AddData(attr::kAgility, up.agility);
    c->AddData(attr::kStamina, up.stamina);
    hp_ += up.hp;
    mp_ += up.mp;
    strength_ += up.strength;
    magic_ += up.magic;
    agility_ += up.agility;
    stamina_ += up.stamina;
    c->AddData(attr::kExp, -kExpPerLevel);
    if (up.skill >= 0) {
      c->AddSkill(up.skill);
      // A skill beyond the sixteenth is still added to the unit; it is only left out of the
      // panel's list, which keeps the index inside skills_.
      if (learned_ < kMaxListed) skills_[static_cast<size_t>(learned_++)] = up.skill;
    }
  }
  // Finish makes the return screen current, so it has to run before the panel takes over; in the
  // reverse order the panel would be replaced at once.
  Finish();
  if (show) gEngine.SetProcess(this);
}

void clLevelUp::Finish() {
  gScene.SetIconEnd(actor_, 1);
  gEngine.SetProcess(return_);
}

void clLevelUp::Update() {
  gScene.LockInput();
  gCursor.Show(0);
  gScene.Update();
}

void clLevelUp::EnterDrawList() {
  gEngine.AddDraw(this, kDepth);
  gScene.EnterDrawList();
}

void clLevelUp::PostUpdate() {
  ++timer_;
  gScene.PostUpdate();
  // A key or click sets the timer to 250, so the next count makes it 251 and passes this test.
  if (timer_ <= kShowFrames) return;
  const clIcon* icon = gScene.GetIcon(receiver_);
  const int32_t ccLevel = icon != nullptr ? gBaseData.GetCCLv(icon->GetCharData()->GetData(attr::kBaseId)) : 0;
  // Opens only when this action crossed the class-change level: with that level at 20, a rise from
  // 19 to 21 qualifies, but one from 20 to 21 does not. A level of 0 rules the change out.
  if (ccLevel > 0 && levelBefore_ < ccLevel && newLevel_ >= ccLevel)
    gClassChange.Open(receiver_, return_);
  else
    gEngine.SetProcess(return_);
}

void clLevelUp::Draw() {
  gComAni.DrawFrame(&gScreen, 48, 48, kFrame + openingFrame_, EffectParams{}, 0, false);
  if (openingFrame_ < 3) ++openingFrame_;
  gFontSettings.textColour = kTextColour;
  int32_t y = 180;
  // y is the running offset of the list. With money it moves from 180 to 204, so the first item is
  // drawn at 220 instead of 196, and everything below follows.
  if (gDefeat.GetMoney() > 0) {
    Text(kTextX, 196, "得到金錢:%d", gDefeat.GetMoney());
    y = 204;
  }
  char line[96];
  for (int32_t i = 0; i < gDefeat.GetItemCount(); ++i) {
    const char* name = ItemData.GetName(gDefeat.GetItem(i));
    std::snprintf(line, sizeof line, "得到道具:%s", name != nullptr ? name : "");
    DrawText(&gScreen, kTextX, y + 16, line);
    y += 24;
  }
  if (newLevel_ != levelBefore_) {
    std::snprintf(line, sizeof line, "Level: %02d->%02d", levelBefore_, newLevel_);
    DrawText(&gScreen, kTextX, y + 16, line);
    const clIcon* icon = gScene.GetIcon(receiver_);
    const clCharData* c = icon != nullptr ? icon->GetCharData() : nullptr;
    // Scales the summed base gain by the maxima as they stand after the level-ups: computed 220,
    // base 110 and a gain of 10 show 20. Without a unit the plain base gain is shown.
    const int32_t hp = c != nullptr ? ScaledGain(c->GetData(attr::kMaxHP), hp_, c->GetData(attr::kBaseMaxHP)) : hp_;
    const int32_t mp = c != nullptr ? ScaledGain(c->GetData(attr::kMaxMP), mp_, c->GetData(attr::kBaseMaxMP)) : mp_;
    Text(kTextX, y + 40, "MHP+%d", hp);
    Text(kRightX, y + 40, "MMP+%d", mp);
    Text(kTextX, y + 64, "Str+%d", strength_);
    Text(kRightX, y + 64, "Int+%d", magic_);
    Text(kTextX, y + 88, "Dex+%d", agility_);
    Text(kRightX, y + 88, "Vit+%d", stamina_);
  }
  if (learned_ > 0) {
    gFontSettings.textColour = kTitleColour;
    DrawText(&gScreen, 290, y + 118, "習得魔法特技");
    gFontSettings.textColour = kTextColour;
    for (int32_t i = 0; i < learned_; ++i) {
      const char* name = SkillData.GetName(skills_[static_cast<size_t>(i)]);
      DrawText(&gScreen, kTextX, y + 148 + 24 * i, name != nullptr ? name : "");
    }
  }
}

void clLevelUp::OnKeyDown(int32_t) {
  gKeyInput.GetKey();
  timer_ = kShowFrames;
}

void clLevelUp::OnLButtonDown(int32_t, int32_t, int32_t) { timer_ = kShowFrames; }
