// The battle scene's keys and clicks: the cursor's tile decides what a click
// opens; Esc hops between the own units that can still act; the digit and
// letter-row keys save and load the quick battle slots.
#include <array>
#include <cstdio>

#include "battle/cursor.h"
#include "battle/entry_points.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"

namespace {

constexpr int32_t kInterfaceOpen = 11;
constexpr int32_t kSpaceFlags = 32;

// A camp-1 unit that is present, in none of the statuses 70, 71 and 73, and
// has not acted.
bool CanAct(const clIcon& icon) {
  const clCharData* c = icon.GetCharData();
  return c->GetData(attr::kCamp) == 1 && c->GetData(attr::kPresent) != 0 && c->GetData(attr::kStatus70) == 0 &&
         c->GetData(attr::kStatus71) == 0 && c->GetData(attr::kStatus73) == 0 && icon.IsEnd() == 0;
}

// Quick slots: the digit keys save, the letter row P Q W E R T Y U I O loads.
constexpr std::array<int32_t, 10> kLoadKeys{'P', 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O'};

}  // namespace

void clScene::OnKeyDown(int32_t) {
  if (inputLock_ != 0 || gEngine.GetProcess() != this) return;
  const int32_t key = gKeyInput.GetKey();
  if (key == 32 || key == 13) {
    OnLButtonDown(0, 0, key);
  } else if (key == 27) {
    const int32_t count = GetIconCount();
    for (int32_t tries = 0; tries < count; ++tries) {
      escFocus_ = (escFocus_ + 1) % count;
      if (CanAct(*icons_[static_cast<size_t>(escFocus_)])) {
        MoveCursorToIcon(escFocus_, 1);
        return;
      }
    }
  }
  char slot[8];
  if (key >= '0' && key <= '9') {
    const int32_t n = key - '0';
    std::snprintf(slot, sizeof slot, "%02d", n);
    if (battle_entry::SaveBattle(slot)) {
      AddLogLinef(-1, "Save: %02d", n);
    } else {
      AddLogLinef(-1, "Save: %02d 失敗", n);
    }
    return;
  }
  for (int32_t n = 0; n < static_cast<int32_t>(kLoadKeys.size()); ++n) {
    if (key != kLoadKeys[static_cast<size_t>(n)]) continue;
    std::snprintf(slot, sizeof slot, "%02d", n);
    if (battle_entry::LoadBattle(slot)) {
      AddLogLinef(-1, "Load: %02d", n);
    } else {
      AddLogLinef(-1, "Load: %02d 失敗", n);
    }
    return;
  }
}

void clScene::OnLButtonDown(int32_t, int32_t, int32_t flags) {
  gCursor.HideRange();
  if (inputLock_ != 0 || settle_ < 2) return;
  gIntFace.PlayFrameSound(kInterfaceOpen);
  const int32_t unit = GetIconAt(gCursor.GetX(), gCursor.GetY());
  if (unit < 0) {
    battle_entry::OpenSystemMenu();
    return;
  }
  const clIcon& icon = *icons_[static_cast<size_t>(unit)];
  const int32_t camp = icon.GetCharData()->GetData(attr::kCamp);
  if (camp == 1) {
    if (CanAct(icon)) {
      battle_entry::StartMoveSelect(unit);
    } else {
      battle_entry::OpenStatus(unit);
    }
    return;
  }
  if (flags == kSpaceFlags) {
    battle_entry::OpenStatus(unit);
    return;
  }
  RangeData range;
  icon.GetMoveRange(range);
  FindRange(range);
  gCursor.ShowRange(range, camp == 2 ? 1 : 2);
}

void clScene::OnRButtonDown(int32_t, int32_t, int32_t) {
  gCursor.HideRange();
  if (inputLock_ != 0 || settle_ < 2) return;
  const int32_t unit = GetIconAt(gCursor.GetX(), gCursor.GetY());
  if (unit >= 0) battle_entry::OpenStatus(unit);
}
