// Side relations, target collection, counterattacks and support.
#include <cstdlib>

#include "battle/range.h"
#include "battle/scene.h"
#include "battle/support.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

// Also the starting best in NearestOpponentDistance, so a distance of 10000 or more would never be
// taken.
constexpr int32_t kNoOpponent = 10000;
// Size of the hit list in CollectTargets. It must stay within the 256 bytes of the record's path,
// which receives the hits.
constexpr int32_t kMaxCollected = 80;
constexpr int32_t kLeaderReach = 4;   // distance below which a leader supports
constexpr int32_t kAuraReach = kSupportAuraReach;  // distance within which an aura works

// The aura carriers the support refresh reads, when a caller gave them.
const int32_t* gSupportCarriers = nullptr;
int32_t gSupportCarrierCount = 0;
// The carriers' reach counted per tile, when a caller gave it.
SupportAuras gSupportAuras;

int32_t Attr(const clIcon& icon, int32_t no) { return icon.GetCharData()->GetData(no); }
bool IsPresent(const clIcon& icon) { return Attr(icon, attr::kPresent) != 0; }
// Integer division turns a position into a tile column: with a tile width of 48, x 100 gives
// column 2.
int32_t TileX(const clIcon& icon) { return icon.GetX() / gSettings.tileWidth; }
int32_t TileY(const clIcon& icon) { return icon.GetY() / gSettings.tileHeight; }
// Steps along rows and columns, no diagonals: (2,3) to (5,1) is 3 + 2 = 5.
int32_t TileDistance(const clIcon& a, const clIcon& b) {
  return std::abs(TileX(a) - TileX(b)) + std::abs(TileY(a) - TileY(b));
}

}  // namespace

// Keeps the pointer, not a copy, so the array must outlive every SetSupportBonus call that uses
// it. Null brings back the scan over all units.
void SetSupportCarriers(const int32_t* units, int32_t count) {
  gSupportCarriers = units;
  gSupportCarrierCount = count;
}

// The struct is copied but its counts stay the caller's memory, which must remain valid and match
// the units' current tiles, camps and flags.
void SetSupportAuras(const SupportAuras& auras) { gSupportAuras = auras; }

// Camps 1 and 2 form one side and camp 3 the other: 2 against 3 is true, 1 against 2 false. Absent
// units and other camp values have no opponents, and no unit opposes itself.
bool clScene::AreOpponents(int32_t a, int32_t b) const {
  const int32_t count = GetIconCount();
  if (a < 0 || a >= count || b < 0 || b >= count) {
    AddLogLinef(-1, "欲比較為敵人的角色編號超出範圍: %d %d(Max:%d)", a, b, count);
    return false;
  }
  const clIcon& ua = *icons_[a];
  const clIcon& ub = *icons_[b];
  if (!IsPresent(ua) || !IsPresent(ub)) return false;
  const int32_t ca = Attr(ua, attr::kCamp), cb = Attr(ub, attr::kCamp);
  const bool aOwn = ca == 1 || ca == 2, bOwn = cb == 1 || cb == 2;
  return (ca == 3 && bOwn) || (cb == 3 && aOwn);
}

// Not the negation of AreOpponents: both are false for an absent unit, a bad index or a camp
// outside 1-3. A present unit of these camps is on its own side.
bool clScene::AreSameSide(int32_t a, int32_t b) const {
  const int32_t count = GetIconCount();
  if (a < 0 || a >= count || b < 0 || b >= count) {
    AddLogLinef(-1, "欲比較為同伴的角色編號超出範圍: %d %d(Max:%d)", a, b, count);
    return false;
  }
  const clIcon& ua = *icons_[a];
  const clIcon& ub = *icons_[b];
  if (!IsPresent(ua) || !IsPresent(ub)) return false;
  const int32_t ca = Attr(ua, attr::kCamp), cb = Attr(ub, attr::kCamp);
  if (ca == 3 && cb == 3) return true;
  return (ca == 1 || ca == 2) && (cb == 1 || cb == 2);
}

bool clScene::IsPlayerIcon(int32_t n) const {
  if (n < 0 || n >= GetIconCount()) {
    AddLogLinef(-1, "欲檢查為玩家控制的角色編號超出範圍: %d(Max:%d)", n, GetIconCount());
    return false;
  }
  const clIcon& u = *icons_[n];
  return IsPresent(u) && Attr(u, attr::kCamp) == 1;
}

int32_t clScene::NearestOpponentDistance(int32_t n) const {
  if (GetIcon(n) == nullptr) return kNoOpponent;
  int32_t best = kNoOpponent;
  for (int32_t j = 0; j < GetIconCount(); ++j) {
    if (!AreOpponents(n, j)) continue;
    const int32_t d = TileDistance(*icons_[n], *icons_[j]);
    if (d < best) best = d;
  }
  return best;
}

// For modes other than 1, the caller's earlier result decides whether the aim is allowed, and a
// second search around the aim finds the covered tiles. Mode 1 uses its result cells as they are.
// Work happens on a copy, so only path and pathLength of range change, and an aim out of range
// returns 0 with both untouched.
int32_t clScene::CollectTargets(int32_t actor, int32_t aimX, int32_t aimY, RangeData& range) {
  RangeData area = range;
  if (area.mode != 1) {
    area.targetX = aimX;
    area.targetY = aimY;
    if (!InRange(&area)) return 0;
    area.startX = aimX;
    area.startY = aimY;
    // The half width becomes the step budget around the aim: 2 with entry costs of 1 covers tiles
    // up to two steps away, subject to the record's blockers and exclusions.
    area.budget = area.halfWidth < 0 ? 0 : area.halfWidth;
    // A minimum kept from the first search would drop the aim tile itself, which has spent
    // nothing.
    area.minimum = 0;
    // This overwrites the shared budget map, so a FindPath over the earlier search has to run
    // before.
    FindRange(area);
  }

  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  std::array<uint8_t, kMaxCollected> hit{};
  int32_t collected = 0;
  for (int32_t i = 0; i < area.count && i < static_cast<int32_t>(area.resultX.size()); ++i) {
    if (collected >= kMaxCollected) break;
    const int32_t x = static_cast<int8_t>(area.resultX[i]);
    const int32_t y = static_cast<int8_t>(area.resultY[i]);
    const int32_t u = GetIconAt(x * tw, y * th);
    // The hit list holds unit indices as bytes.
    if (u < 0 || u > 255) continue;
    bool keep = false;
    // Kinds 1, 2 and 4 are judged relative to the actor; 3, 5, 6 and 7 accept only camp 1 units,
    // whoever acts. Kind 8 tests neither side nor presence, and an unknown kind keeps nothing.
    switch (area.targetKind) {
      case 1: keep = AreOpponents(u, actor); break;
      case 2: keep = AreSameSide(u, actor); break;
      case 3:
      case 5: keep = IsPlayerIcon(u); break;
      case 6: keep = IsPlayerIcon(u) && Attr(*icons_[u], attr::kType) != 0; break;
      case 7: keep = IsPlayerIcon(u) && Attr(*icons_[u], attr::kType) == 0; break;
      case 4: keep = AreSameSide(u, actor) && icons_[u]->IsEnd() != 0; break;
      case 8: keep = u != actor; break;
      default: break;
    }
    if (keep) hit[collected++] = static_cast<uint8_t>(u);
  }
  // From here path holds unit indices instead of direction codes and pathLength their number; a
  // walking path stored there is lost.
  for (int32_t i = 0; i < collected; ++i) range.path[i] = hit[i];
  range.pathLength = collected;
  return collected;
}

// Only a skill with a nonzero type, no area and a minimum range of at most 1 can be countered; the
// rest is up to CanCounter.
bool clScene::CheckSkillCounter(int32_t skill, int32_t x, int32_t y, int32_t target) {
  if (skill < 0 || skill >= SkillData.GetCount()) {
    AddLogLine("CheckSkillCounter: Skill超出範圍", -1);
    return false;
  }
  if (SkillData.GetData(skill, skillcmd::kType) == 0) return false;
  if (SkillData.GetData(skill, skillcmd::kAreaKind) != 0) return false;
  if (SkillData.GetData(skill, skillcmd::kHalfWidth) != 0) return false;
  if (SkillData.GetData(skill, skillcmd::kMinRange) > 1) return false;
  return CanCounter(x, y, target);
}

// x and y are tile coordinates. From (4,5) a unit at (5,5) can answer, but one at (5,6) is two
// steps away and cannot.
bool clScene::CanCounter(int32_t x, int32_t y, int32_t n) {
  const clIcon* icon = GetIcon(n);
  if (icon == nullptr) {
    AddLogLinef(-1, "計算反擊時無效的Icon編號: %d(Max%d)", n, GetIconCount());
    return false;
  }
  const clIcon& u = *icon;
  if (Attr(u, attr::kStatus70) != 0 || Attr(u, attr::kStatus71) != 0 || Attr(u, attr::kStatus73) != 0) return false;
  if (std::abs(x - TileX(u)) + std::abs(y - TileY(u)) >= 2) return false;
  // Only the weapon's minimum range matters here; the search is never run.
  const int32_t weapon = Attr(u, attr::kWeapon);
  if (weapon < 0) return false;
  return ItemData.GetData(weapon, itemcmd::kAttackMinRange) == 1;
}

// The leader attribute is a unit index, negative for none. Distance 3 counts as near, 4 does not.
bool clScene::IsNearLeader(int32_t n) const {
  const clIcon* icon = GetIcon(n);
  if (icon == nullptr) return false;
  const clIcon& u = *icon;
  const int32_t leader = Attr(u, attr::kLeader);
  if (leader < 0 || leader >= GetIconCount()) return false;
  return TileDistance(u, *icons_[leader]) < kLeaderReach;
}

// Answers yes or no, stopping at the first opposing carrier; unlike the leader test, the reach
// itself is included.
bool clScene::CountSupport(int32_t n, int32_t flag) const {
  const clIcon* icon = GetIcon(n);
  if (icon == nullptr) return false;
  const clIcon& u = *icon;
  for (int32_t j = 0; j < GetIconCount(); ++j) {
    const clIcon& other = *icons_[j];
    if (TileDistance(u, other) > kAuraReach) continue;
    if (!other.GetCharData()->HasStateFlag(flag)) continue;
    if (AreOpponents(n, j)) return true;
  }
  return false;
}

// Takes the flags from the aura table if it covers the unit's tile, else from the carrier list,
// else from all units. The stored attributes are a snapshot, to be refreshed after moves or
// changes of camp, presence or flags.
void clScene::SetSupportBonus(int32_t n) {
  if (n < 0 || n >= GetIconCount()) return;
  const clIcon& u = *icons_[n];
  // One scan answers both aura flags (the same answers as CountSupport).
  bool flag10 = false, flag11 = false;
  int32_t scan = gSupportCarriers != nullptr ? gSupportCarrierCount : GetIconCount();
  const int32_t x = TileX(u), y = TileY(u);
  if (gSupportAuras.counts != nullptr && x >= 0 && x < gSupportAuras.columns && y >= 0 && y < gSupportAuras.rows) {
    // Only a present unit of a side has opponents; it reads the other side's counts.
    scan = 0;
    const int32_t camp = IsPresent(u) ? Attr(u, attr::kCamp) : 0;
    if (camp >= 1 && camp <= 3) {
      // Four counts per tile: flags 10 and 11 of camp 3, then the same for camps 1 and 2. With 20
      // columns, tile (3,2) starts at (2 * 20 + 3) * 4 = 172; a camp 3 unit reads 174 and 175.
      const uint16_t* at = gSupportAuras.counts + (static_cast<size_t>(y) * static_cast<size_t>(gSupportAuras.columns) + static_cast<size_t>(x)) * 4 +
                           (camp == 3 ? 2 : 0);
      flag10 = at[0] != 0;
      flag11 = at[1] != 0;
    }
  }
  for (int32_t k = 0; k < scan && !(flag10 && flag11); ++k) {
    const int32_t j = gSupportCarriers != nullptr ? gSupportCarriers[k] : k;
    // Carrier entries come from the caller, so a bad index is skipped before it reaches icons_.
    if (j < 0 || j >= GetIconCount()) continue;
    const clIcon& other = *icons_[j];
    if (TileDistance(u, other) > kAuraReach) continue;
    const clCharData& oc = *other.GetCharData();
    // A flag already found is not asked for again, and the side is compared only for a carrier
    // that could add something.
    const bool has10 = !flag10 && oc.HasStateFlag(10);
    const bool has11 = !flag11 && oc.HasStateFlag(11);
    if ((has10 || has11) && AreOpponents(n, j)) {
      flag10 = flag10 || has10;
      flag11 = flag11 || has11;
    }
  }
  clCharData& c = *icons_[n]->GetCharData();
  // All three are written even when 0, which clears a bonus left from an earlier refresh.
  c.SetData(attr::kLeaderNear, IsNearLeader(n) ? 1 : 0);
  c.SetData(attr::kFoeFlag10Near, flag10 ? 1 : 0);
  c.SetData(attr::kFoeFlag11Near, flag11 ? 1 : 0);
}
