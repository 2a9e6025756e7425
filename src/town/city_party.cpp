// The party in town: up to 50 members in joining order, their bags and the
// shared item bag of the battle scene.
#include <algorithm>

#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/itemdata.h"
#include "engine/log.h"
#include "town/city.h"

// An index out of range is logged and answered with slot 0, so the caller never gets null; with an
// empty party that slot belongs to no current member.
clIcon* clCity::GetIcon(int32_t n) {
  if (n < 0 || n >= memberCount_) {
    AddLogLinef(-1, "clCity::GetIcon:範圍錯誤 %d(0-%d)", n, memberCount_);
    return &party_[0];
  }
  return &party_[static_cast<size_t>(n)];
}

// Scans in joining order, so of two members with the same id the earlier one is found.
int32_t clCity::FindIconIndex(int32_t personId) const {
  for (int32_t i = 0; i < memberCount_; ++i) {
    if (party_[static_cast<size_t>(i)].GetCharData()->GetData(attr::kPersonId) == personId) return i;
  }
  return -1;
}

clIcon* clCity::FindIcon(int32_t personId) {
  const int32_t i = FindIconIndex(personId);
  return i < 0 ? nullptr : &party_[static_cast<size_t>(i)];
}

void clCity::AddIcon(const clIcon& icon) {
  if (memberCount_ < 0 || memberCount_ >= kMaxMembers) return;
  party_[static_cast<size_t>(memberCount_)].CopyFrom(icon);
  ++memberCount_;
}

// Changes the count alone: raising it exposes whatever the slots already hold, and lowering it
// clears nothing.
void clCity::SetIconCount(int32_t n) { memberCount_ = std::clamp(n, 0, kMaxMembers); }

void clCity::ClearParty() {
  // Walks all slots, not just the counted ones, because a lowered count can leave sprites set
  // beyond it.
  for (clIcon& member : party_) member.SetSprite(nullptr);
  memberCount_ = 0;
}

// Builds the member in the first free slot and counts it last, so an early return leaves the party
// as it was.
void clCity::JoinIcon(int32_t base, int32_t level, const std::array<int32_t, 3>& items) {
  if (memberCount_ < 0 || memberCount_ >= kMaxMembers) return;
  UnitRecord record;
  record.chr.Reset();
  // A character that cannot be built (its message is logged) joins nobody.
  if (!gBaseData.InitChar(base, level, &record.chr)) return;
  record.chr.SetData(attr::kCamp, 1);
  record.x = record.y = 0;
  record.equipped = {-1, -1, -1};
  record.itemCount = 0;
  record.items = {};
  record.scrollX = record.scrollY = nullptr;
  clIcon& member = party_[static_cast<size_t>(memberCount_)];
  member.SetSprite(nullptr);
  member.Init(nullptr, record);
  for (const int32_t item : items) {
    // Numbers outside the item table stand for no item: {5, -1, -1} adds item 5 at most.
    if (item < 0 || item >= ItemData.GetCount()) continue;
    const int32_t slot = member.AddItem(item);
    // Equipment is put on; anything else (a herb) just goes into the bag.
    const int32_t kind = ItemData.GetData(item, itemcmd::kEquipKind);
    if (slot >= 0 && kind >= 1 && kind <= 3) member.Equip(slot);
  }
  ++memberCount_;
}

// A nonzero negate asks for the item to be absent. A bad item number gives false before that is
// applied, whatever negate says.
bool clCity::CmpItem(int32_t item, int32_t negate) const {
  if (item < 0 || item >= ItemData.GetCount()) {
    AddLogLinef(-1, "clCity::CmpItem道具超出範圍:%d(0-%d)", item, ItemData.GetCount());
    return false;
  }
  bool held = false;
  for (int32_t m = 0; m < memberCount_ && !held; ++m) {
    const clIcon& member = party_[static_cast<size_t>(m)];
    for (int32_t s = 0; s < member.GetItemCount() && !held; ++s) held = member.GetRecord().items[static_cast<size_t>(s)] == item;
  }
  for (int32_t k = 0; k < gScene.GetBagCount() && !held; ++k) held = gScene.GetBagItem(k) == item;
  return negate == 0 ? held : !held;
}

// Removes a single copy, looking through the members in joining order before the shared bag; if
// nobody has it, nothing happens.
void clCity::TakeItem(int32_t item) {
  if (item < 0 || item >= ItemData.GetCount()) {
    AddLogLinef(-1, "clCity::TakeItem道具超出範圍:%d(0-%d)", item, ItemData.GetCount());
    return;
  }
  for (int32_t m = 0; m < memberCount_; ++m) {
    clIcon& member = party_[static_cast<size_t>(m)];
    const int32_t slot = member.FindItem(item);
    if (slot >= 0) {
      member.RemoveItem(slot);
      return;
    }
  }
  for (int32_t k = 0; k < gScene.GetBagCount(); ++k) {
    if (gScene.GetBagItem(k) == item) {
      gScene.RemoveBagItem(k);
      return;
    }
  }
}

void clCity::AddItem(int32_t item) {
  if (item < 0 || item >= ItemData.GetCount()) {
    AddLogLinef(-1, "clCity::AddItem道具超出範圍:%d(0-%d)", item, ItemData.GetCount());
    return;
  }
  // The receiver must have kType 0 and a free bag slot: if member 0 is full and member 1 has
  // another type, member 2 is tried next.
  for (int32_t m = 0; m < memberCount_; ++m) {
    clIcon& member = party_[static_cast<size_t>(m)];
    if (member.GetCharData()->GetData(attr::kType) == 0 && member.GetItemCount() < UnitRecord::kBagSlots) {
      member.AddItem(item);
      return;
    }
  }
  // The shared bag takes it while it has room; otherwise it is lost.
  gScene.AddBagItem(item);
}
