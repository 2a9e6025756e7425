// The group move over the battle map.
#include "commands/group_move.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "commands/computer_turn.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"

ComCmd gComCmd;

void ComCmd::Start() {
  goalX_ = gCursor.GetX() / gSettings.tileWidth;
  goalY_ = gCursor.GetY() / gSettings.tileHeight;
  state_ = kPick;
  unit_ = -1;
  gEngine.SetProcess(this);
}

void ComCmd::Approach(int32_t unit, RangeData& range) const {
  gScene.GetIcon(unit)->GetMoveRange(range);
  range.targetX = goalX_;
  range.targetY = goalY_;
  FindRange(range);
  FindApproach(range);
}

bool ComCmd::Ready(int32_t n) {
  const clIcon* icon = gScene.GetIcon(n);
  if (icon == nullptr || icon->IsEnd() != 0) return false;
  const clCharData& c = *icon->GetCharData();
  if (c.GetData(attr::kPresent) == 0 || c.GetData(attr::kCamp) != 1) return false;
  return c.GetData(70) == 0 && c.GetData(71) == 0 && c.GetData(73) == 0;
}

int32_t ComCmd::ApproachDistance(int32_t n) {
  Approach(n, work_);
  return std::abs(work_.targetX - goalX_) + std::abs(work_.targetY - goalY_);
}

// Among the ready units, in unit order: the one whose approach ends nearest
// the goal (Manhattan distance, from a best of 10000); on equal distance a
// strictly larger movement budget wins. So the pick is the least of
// (distance, -budget, unit number).
int32_t ComCmd::PickUnitPlain() {
  int32_t best = -1, bestDistance = kNoDistance, bestBudget = 0;
  for (int32_t n = 0; n < gScene.GetIconCount(); ++n) {
    if (!Ready(n)) continue;
    const int32_t distance = ApproachDistance(n);
    if (distance < bestDistance || (distance == bestDistance && best >= 0 && work_.budget > bestBudget)) {
      best = n;
      bestDistance = distance;
      bestBudget = work_.budget;
    }
  }
  return best;
}

namespace {

// A ready unit with the least distance its approach can end at.
struct PickCandidate {
  int32_t distance, budget, unit;
};
// Whether a comes before b in the order of the pick: nearer, then the
// larger budget, then the lower unit number.
bool PickBefore(const PickCandidate& a, const PickCandidate& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.budget != b.budget) return a.budget > b.budget;
  return a.unit < b.unit;
}

constexpr size_t kMaxPickCandidates = 1024;
std::array<PickCandidate, kMaxPickCandidates> gPickCandidates;
// Tiles of the units a movement range never lists, marked while one bound is worked out.
std::array<uint8_t, kRangeMapTiles> gListedUnitTiles{};

int32_t Manhattan(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return std::abs(x0 - x1) + std::abs(y0 - y1); }

// The map's regions for one table of entry costs: tiles joined side by side
// through tiles some budget can pay to enter (at most the largest budget),
// numbered from 0; -1 for the tiles no budget pays. A range only ever lists
// tiles of its start's region. Made once a pick for each table met.
constexpr size_t kMaxRegionTables = 4;
struct RegionTable {
  std::array<uint8_t, kRangeTerrainTypes> cost{};
  std::array<int16_t, kRangeMapTiles> region{};
};
std::array<RegionTable, kMaxRegionTables> gRegionTables;
size_t gRegionTableCount = 0;
std::array<int16_t, kRangeMapTiles> gRegionStack{};

void MakeRegions(RegionTable& t, int32_t w, int32_t h) {
  const size_t tiles = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Terrain types past the table cost 1, as the range search takes them.
      const uint32_t type = gScene.GetLayerData(0, x, y);
      const int32_t cost = type < kRangeTerrainTypes ? t.cost[type] : 1;
      t.region[static_cast<size_t>(y * w + x)] = static_cast<int16_t>(cost <= kRangeMaxBudget ? -2 : -1);
    }
  int16_t next = 0;
  for (size_t first = 0; first < tiles; ++first) {
    if (t.region[first] != -2) continue;
    size_t top = 0;
    gRegionStack[top++] = static_cast<int16_t>(first);
    t.region[first] = next;
    while (top > 0) {
      const int32_t idx = gRegionStack[--top];
      const int32_t x = idx % w, y = idx / w;
      const int32_t around[4] = {y > 0 ? idx - w : -1, y < h - 1 ? idx + w : -1, x > 0 ? idx - 1 : -1,
                                 x < w - 1 ? idx + 1 : -1};
      for (const int32_t n : around) {
        if (n < 0 || t.region[static_cast<size_t>(n)] != -2) continue;
        t.region[static_cast<size_t>(n)] = next;
        gRegionStack[top++] = static_cast<int16_t>(n);
      }
    }
    ++next;
  }
}

// The regions for the range's cost table, or null when the table of tables is full.
const int16_t* RegionsFor(const RangeData& range) {
  for (size_t i = 0; i < gRegionTableCount; ++i)
    if (gRegionTables[i].cost == range.entryCost) return gRegionTables[i].region.data();
  if (gRegionTableCount == kMaxRegionTables) return nullptr;
  RegionTable& t = gRegionTables[gRegionTableCount++];
  t.cost = range.entryCost;
  MakeRegions(t, range.width, range.height);
  return t.region.data();
}

// The approach ends on a cell of the unit's movement range, or on the goal
// itself when the goal is a cell or when the range has no cells. This is
// the least distance to the goal among the cells of a finished range (0 in
// those two cases).
int32_t LeastCellDistance(const RangeData& range, int32_t goalX, int32_t goalY) {
  if (range.count < 1 || InRange(&range)) return 0;
  int32_t least = kRangeMaxSide * 4;
  for (int32_t i = 0, n = std::min(range.count, kRangeMaxResults); i < n; ++i) {
    const int32_t x = static_cast<int8_t>(range.resultX[static_cast<size_t>(i)]);
    const int32_t y = static_cast<int8_t>(range.resultY[static_cast<size_t>(i)]);
    least = std::min(least, Manhattan(x, y, goalX, goalY));
  }
  return least;
}

// A lower bound of the same distance before the range is searched, for a
// range that will have cells, its start among them (0 where that is not
// sure). Its cells lie
// within the budget of the start when every step costs at least 1, in the
// start's region, and never on a tile of the units it lists (opponents
// never entered, the others crossed but never listed) other than the start.
int32_t CellDistanceBound(const RangeData& range, int32_t goalX, int32_t goalY) {
  const int32_t w = range.width, h = range.height;
  const int32_t sx = range.startX, sy = range.startY;
  int32_t cheapest = 255;
  for (const uint8_t c : range.entryCost) cheapest = std::min<int32_t>(cheapest, c);
  // A range with cells: sound map and record, and never more cells than the
  // list holds (the map's tiles, or those within the budget).
  const int64_t within = 2 * int64_t{range.budget} * (range.budget + 1) + 1;
  const bool hasCells = w >= 1 && h >= 1 && w <= kRangeMaxSide && h <= kRangeMaxSide &&
                        int64_t{w} * h <= kRangeMapTiles && sx >= 0 && sx < w && sy >= 0 && sy < h &&
                        range.budget >= 0 && range.budget <= kRangeMaxBudget && range.minimum <= 0 &&
                        range.blockerCount >= 0 &&
                        (int64_t{w} * h <= kRangeMaxResults || (cheapest >= 1 && within <= kRangeMaxResults));
  if (!hasCells || goalX < 0 || goalY < 0 || goalX >= w || goalY >= h) return 0;
  // The start is a cell unless a unit the range lists shares its tile.
  for (int32_t i = 0; i < range.excludedCount; ++i)
    if (range.excludedX[static_cast<size_t>(i)] == sx && range.excludedY[static_cast<size_t>(i)] == sy) return 0;
  const int32_t toStart = Manhattan(sx, sy, goalX, goalY);
  const int32_t byBudget = cheapest >= 1 ? std::max(0, toStart - range.budget) : 0;

  // The nearest tile to the goal that is the start, or in the start's region
  // and no listed unit's.
  const bool onMap = w <= gScene.GetMapColumns() && h <= gScene.GetMapRows();
  const int16_t* regions = onMap ? RegionsFor(range) : nullptr;
  const int16_t startRegion = regions != nullptr ? regions[sy * w + sx] : -1;
  const auto mark = [&](int32_t count, const auto& xs, const auto& ys, uint8_t value) {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t x = xs[static_cast<size_t>(i)], y = ys[static_cast<size_t>(i)];
      if (x >= 0 && x < w && y >= 0 && y < h) gListedUnitTiles[static_cast<size_t>(y * w + x)] = value;
    }
  };
  const int32_t excluded = std::max<int32_t>(range.excludedCount, 0);
  mark(range.blockerCount, range.blockerX, range.blockerY, 1);
  mark(excluded, range.excludedX, range.excludedY, 1);
  const auto possible = [&](int32_t x, int32_t y) {
    return x >= 0 && x < w && y >= 0 && y < h &&
           ((x == sx && y == sy) ||
            (gListedUnitTiles[static_cast<size_t>(y * w + x)] == 0 &&
             (startRegion < 0 || regions[y * w + x] == startRegion)));
  };
  int32_t byUnits = toStart;
  for (int32_t r = 0; r < toStart && byUnits == toStart; ++r) {
    for (int32_t dx = -r; dx <= r; ++dx) {
      const int32_t dy = r - std::abs(dx);
      if (possible(goalX + dx, goalY + dy) || possible(goalX + dx, goalY - dy)) {
        byUnits = r;
        break;
      }
    }
  }
  mark(range.blockerCount, range.blockerX, range.blockerY, 0);
  mark(excluded, range.excludedX, range.excludedY, 0);
  return std::max(byBudget, byUnits);
}

}  // namespace

// The plain answer with fewer searches. A bound of each ready unit's end
// distance comes first from its budget and the tiles its range cannot list,
// then, where that does not settle it, from its movement range (a small
// flood); the whole approach (whose wide search toward the goal is the
// costly part) is searched only while a unit's bound still comes before the
// best found. The units are taken in the pick's order of their first bounds.
// A range search that fails by overflowing its frontier (it logs so) would
// make its unit end on the goal; the first bound takes no account of that.
int32_t ComCmd::PickUnit() {
  gRegionTableCount = 0;
  size_t count = 0;
  for (int32_t n = 0; n < gScene.GetIconCount(); ++n) {
    if (!Ready(n)) continue;
    if (count == kMaxPickCandidates) return PickUnitPlain();
    gScene.GetIcon(n)->GetMoveRange(work_);
    gPickCandidates[count++] = {CellDistanceBound(work_, goalX_, goalY_), work_.budget, n};
  }
  std::sort(gPickCandidates.begin(), gPickCandidates.begin() + static_cast<std::ptrdiff_t>(count), PickBefore);
  PickCandidate best{kNoDistance, 0, -1};
  for (size_t i = 0; i < count; ++i) {
    const PickCandidate& c = gPickCandidates[i];
    if (best.unit >= 0 && !PickBefore(c, best)) break;
    if (best.unit >= 0) {
      gScene.GetIcon(c.unit)->GetMoveRange(work_);
      work_.targetX = goalX_;
      work_.targetY = goalY_;
      FindRange(work_);
      if (!PickBefore({LeastCellDistance(work_, goalX_, goalY_), c.budget, c.unit}, best)) continue;
    }
    const PickCandidate found{ApproachDistance(c.unit), c.budget, c.unit};
    if (found.distance < kNoDistance && (best.unit < 0 || PickBefore(found, best))) best = found;
  }
  return best.unit;
}

void ComCmd::Update() {
  gKeyInput.GetKey();
  switch (state_) {
    case kPick:
      unit_ = PickUnit();
      if (unit_ < 0) {
        gScene.NextPhase();
        gScene.ClearIconEnds();
        ClearLog();
        gComputerTurn.Start();
        break;
      }
      Approach(unit_, range_);
      slot_ = gScene.MoveCursorToIcon(unit_, 1);
      state_ = kGlide;
      break;
    case kGlide:
      if (gScene.IsSceneEventActive(slot_)) break;
      state_ = kBeforeAction;
      gSceEve.SetAttacked(0, nullptr);
      gSceEve.CheckIconEvent(unit_, trigger::kBeforeAction, this, -1);
      break;
    case kBeforeAction:
      slot_ = gScene.MoveIconAlongRoute(unit_, range_);
      state_ = kWalk;
      break;
    case kWalk:
      if (gScene.IsSceneEventActive(slot_)) break;
      gScene.SetIconEnd(unit_, 1);
      state_ = kAfterAction;
      break;
    case kAfterAction:
      state_ = kPick;
      gSceEve.CheckIconEvent(unit_, trigger::kAfterAction, this, -1);
      gSceEve.CheckMoveEvent(unit_, range_, this);
      break;
    default:
      break;
  }
  gScene.LockInput();
  gScene.Update();
}

void ComCmd::EnterDrawList() { gScene.EnterDrawList(); }

void ComCmd::PostUpdate() { gScene.PostUpdate(); }
