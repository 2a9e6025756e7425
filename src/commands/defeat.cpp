// The defeat sequence: victims, loot, the explosion, then the level-up panel.
#include "commands/defeat.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "commands/level_up.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"

// Takes units without HP off the map and passes on what they carried. Start collects the victims,
// hands out loot and becomes current; the next Update removes them, Draw then shows the explosion
// at their places while PostUpdate advances it, and the Update after its end hands over to the
// level-up panel. Money and item list stay until the next Start, so the panel can read them.
clDefeat gDefeat;

namespace {
constexpr int32_t kTile = 48;

int32_t SaturatedSum(int32_t a, int32_t b) {
  // The sum is formed in 64 bits and then limited: 2147483647 + 1 stays 2147483647.
  const int64_t s = int64_t{a} + b;
  return static_cast<int32_t>(
      std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t clDefeat::GetItem(int32_t i) const {
  if (i < 0 || i >= kListedItems) return 0;
  return items_[static_cast<size_t>(i)];
}

void clDefeat::Start(int32_t actor, int32_t receiver, int32_t exp, clProcess* r) {
  return_ = r;
  receiver_ = receiver;
  exp_ = exp;
  actor_ = actor;
  money_ = 0;
  itemCount_ = 0;
  victims_.clear();

  for (int32_t n = 0; n < gScene.GetIconCount(); ++n) {
    clIcon* icon = gScene.GetIcon(n);
    const clCharData* c = icon->GetCharData();
    if (c->GetData(attr::kPresent) == 0 || c->GetData(attr::kHP) >= 1) continue;
    victims_.push_back(n);
    // Loot only for an own unit that still stands (the receiver's own HP is
    // read as it is now: one killed in the same action gets nothing).
    const clIcon* taker = receiver >= 0 ? gScene.GetIcon(receiver) : nullptr;
    if (taker == nullptr || taker->GetCharData()->GetData(attr::kHP) <= 0 ||
        taker->GetCharData()->GetData(attr::kCamp) != 1)
      continue;
    // GiveItem runs before the list length is tested, so beyond 100 items the receiver still gets
    // them and only the listing stops.
    const int32_t item = icon->GetDropItem();
    // Only what the receiver (or the bag) really took is listed.
    if (item > 0 && gScene.GiveItem(receiver, item) && itemCount_ < kListedItems)
      items_[static_cast<size_t>(itemCount_++)] = item;
    gScene.AddMoney(icon->GetDropMoney());
    money_ = SaturatedSum(money_, icon->GetDropMoney());
  }

  if (victims_.empty()) {
    if (receiver >= 0) gLevelUp.Start(actor, receiver, exp, r);
    return;
  }
  boom_.Free();
  std::optional<Bytes> file = LoadDataFile("Data", "Boom.sf2");
  if (file) boom_.Attach(std::make_shared<const Bytes>(std::move(*file)), false);
  // A failed load is only logged; the victims are still removed.
  if (!boom_.HasFile()) AddLogLine("找不到扁扁人爆炸檔: 'data\\Boom.sf2'", -1);
  boom_.Restart();
  boom_.SetGroup(0);
  step_ = kRemove;
  gEngine.SetProcess(this);
}

void clDefeat::Update() {
  gScene.LockInput();
  gCursor.Show(0);
  if (step_ == kRemove) {
    for (const int32_t n : victims_) {
      clIcon* icon = gScene.GetIcon(n);
      if (icon == nullptr) continue;
      icon->SetDir(0);
      // Their HP stays below 1, so clearing this flag is what keeps the next Start from collecting
      // them again.
      icon->GetCharData()->SetData(attr::kPresent, 0);
    }
    step_ = kExplode;
    gScene.Update();
  } else if (step_ == kDone) {
    HandOver();
  }
}

void clDefeat::HandOver() {
  boom_.Free();
  gLevelUp.Start(actor_, receiver_, exp_, return_);
}

void clDefeat::EnterDrawList() {
  if (step_ == kExplode) gEngine.AddDraw(this, kDepth);
  gScene.EnterDrawList();
}

void clDefeat::Draw() {
  if (step_ != kExplode) return;
  bool first = true;
  // All victims share one animation, which PostUpdate steps once per frame, so their explosions
  // run in unison.
  for (const int32_t n : victims_) {
    const clIcon* icon = gScene.GetIcon(n);
    if (icon == nullptr) continue;
    const int32_t x = icon->GetX() + kTile - gScene.GetViewX() + kBoomX;
    const int32_t y = icon->GetY() + kTile - gScene.GetViewY() + kBoomY;
    boom_.DrawFrame(&gScreen, x, y, -1, EffectParams{}, 0, first);
    first = false;
  }
}

void clDefeat::PostUpdate() {
  if (step_ == kExplode && boom_.StepInGroup(0, 0)) step_ = kDone;
  gScene.PostUpdate();
}
