#include "battle/range.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "battle/scene.h"
#include "engine/log.h"

std::array<int8_t, kRangeMapTiles> gRangeBudgetMap{};
std::array<uint8_t, kRangeMapTiles> gRangeBlockMap{};

namespace {

bool gWholeMapWork = false;

// Neighbours in the order every search tries them: up, down, left, right,
// with the step code of a move onto each.
constexpr int32_t kStepX[4] = {0, 0, -1, 1};
constexpr int32_t kStepY[4] = {-1, 1, 0, 0};
constexpr uint8_t kStepCode[4] = {kDirUp, kDirDown, kDirLeft, kDirRight};

// One flood frontier: tiles whose remaining budget improved in a pass.
struct Frontier {
  int32_t n = 0;
  int32_t x[kRangeFrontierSize];
  int32_t y[kRangeFrontierSize];
};
Frontier gFrontiers[2];

// Tiles of the exclusion list, marked for the duration of one result scan.
std::array<uint8_t, kRangeMapTiles> gExcludedMark{};

// Terrain types read during one flood, so that a tile tried from several
// sides is looked up once. A tile's entry is valid while its stamp equals the
// flood's number.
std::array<uint8_t, kRangeMapTiles> gTerrainCache{};
std::array<uint32_t, kRangeMapTiles> gTerrainStamp{};
uint32_t gFloodNumber = 0;

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// The work maps hold 10000 tiles at y * width + x, and result, blocker and
// exclusion cells keep each coordinate in a signed byte: a map of any shape
// within both fits. A side below 1 is refused by the callers without a line.
bool MapSizeFits(const RangeData& rd) {
  if (rd.width <= kRangeMaxSide && rd.height <= kRangeMaxSide &&
      int64_t{rd.width} * rd.height <= kRangeMapTiles)
    return true;
  AddLogLinef(-1, "搜尋範圍的地圖大小超出範圍:%d,%d(每邊1-%d, 最多%d格)", rd.width, rd.height, kRangeMaxSide,
              kRangeMapTiles);
  return false;
}

bool InsideMap(const RangeData& rd, int32_t x, int32_t y) {
  return x >= 0 && x < rd.width && y >= 0 && y < rd.height;
}

// Whether (x, y) is one of the first excludedCount exclusion entries.
bool IsExcludedByList(const RangeData& rd, int32_t x, int32_t y) {
  for (int32_t i = 0; i < rd.excludedCount; ++i) {
    if (rd.excludedX[i] == x && rd.excludedY[i] == y) return true;
  }
  return false;
}

// Stores one more result cell; false (with the log line) when the result is full.
bool AddResult(RangeData& rd, int32_t& count, int32_t x, int32_t y) {
  if (count >= kRangeMaxResults) {
    AddLogLine("座標數目超過最大值, CHECK IT!!", -1);
    return false;
  }
  rd.resultX[count] = static_cast<uint8_t>(x);
  rd.resultY[count] = static_cast<uint8_t>(y);
  ++count;
  return true;
}

int32_t ResultX(const RangeData& rd, int32_t i) { return static_cast<int8_t>(rd.resultX[i]); }
int32_t ResultY(const RangeData& rd, int32_t i) { return static_cast<int8_t>(rd.resultY[i]); }
int32_t UsedResults(const RangeData& rd) { return std::clamp<int32_t>(rd.count, 0, 4096); }

int64_t Distance(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  return Abs64(int64_t{x} - tx) + Abs64(int64_t{y} - ty);
}

// How far (x, y) lies off the straight line through the target towards the start.
int64_t Deviation(int32_t x, int32_t y, int32_t tx, int32_t ty, int64_t dx0, int64_t dy0) {
  return Abs64(Abs64(int64_t{y} - ty) * dx0 - Abs64(int64_t{x} - tx) * dy0);
}

// Marks the blockers and, with the zone-of-control flag, their neighbours.
void MarkBlockers(const RangeData& rd) {
  const int32_t w = rd.width;
  for (int32_t i = 0; i < rd.blockerCount; ++i) {
    const int32_t bx = rd.blockerX[i], by = rd.blockerY[i];
    if (bx < 0 || !InsideMap(rd, bx, by)) continue;
    gRangeBlockMap[by * w + bx] = 1;
    if (rd.zoneOfControl != 1) continue;
    const int32_t nx[4] = {bx - 1, bx + 1, bx, bx};
    const int32_t ny[4] = {by, by, by - 1, by + 1};
    for (int k = 0; k < 4; ++k) {
      if (!InsideMap(rd, nx[k], ny[k])) continue;
      uint8_t& mark = gRangeBlockMap[ny[k] * w + nx[k]];
      if (mark != 1) mark = 2;
    }
  }
}

struct Box {
  int32_t x0, y0, x1, y1;
  void Add(int32_t x, int32_t y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};

// Spreads the budget from the start pass by pass. False on frontier overflow.
bool Flood(const RangeData& rd, Box& entered) {
  const int32_t w = rd.width, h = rd.height;
  Frontier* cur = &gFrontiers[0];
  Frontier* next = &gFrontiers[1];
  cur->n = 1;
  cur->x[0] = rd.startX;
  cur->y[0] = rd.startY;
  // The scene answers tiles outside its own map with a log line of its own
  // on every call; only a record that fits the scene's map is cached.
  const bool cached = !gWholeMapWork && w <= gScene.GetMapColumns() && h <= gScene.GetMapRows();
  if (cached && ++gFloodNumber == 0) {
    gTerrainStamp.fill(0);
    gFloodNumber = 1;
  }
  const auto terrain = [&](int32_t nx, int32_t ny, int32_t idx) -> uint32_t {
    if (!cached) return gScene.GetLayerData(0, nx, ny);
    if (gTerrainStamp[idx] != gFloodNumber) {
      gTerrainStamp[idx] = gFloodNumber;
      gTerrainCache[idx] = static_cast<uint8_t>(gScene.GetLayerData(0, nx, ny));
    }
    return gTerrainCache[idx];
  };
  // One step onto (nx, ny) with r left; false when the other frontier is full.
  const auto step = [&](int32_t nx, int32_t ny, int32_t idx, int32_t r) {
    const uint32_t t = terrain(nx, ny, idx);
    int32_t cost;
    if (t >= kRangeTerrainTypes) {
      AddLogLinef(-1, "座標(%d,%d)不正確的移動力延伸資料:%d(0-15)", nx, ny, static_cast<int>(t));
      cost = 1;
    } else {
      cost = rd.entryCost[t];
    }
    const int32_t n = r - cost;
    if (n < 0 || n <= gRangeBudgetMap[idx] || gRangeBlockMap[idx] == 1) return true;
    gRangeBudgetMap[idx] = static_cast<int8_t>(gRangeBlockMap[idx] == 2 ? 0 : n);
    next->x[next->n] = nx;
    next->y[next->n] = ny;
    ++next->n;
    entered.Add(nx, ny);
    if (next->n < kRangeFrontierSize) return true;
    AddLogLine("遞回超出範圍, CHECK IT!!", -1);
    return false;
  };
  while (cur->n > 0) {
    next->n = 0;
    for (int32_t i = 0; i < cur->n; ++i) {
      const int32_t x = cur->x[i], y = cur->y[i];
      const int32_t idx = y * w + x;
      const int32_t r = gRangeBudgetMap[idx];
      // Up, down, left, right.
      if (y > 0 && !step(x, y - 1, idx - w, r)) return false;
      if (y < h - 1 && !step(x, y + 1, idx + w, r)) return false;
      if (x > 0 && !step(x - 1, y, idx - 1, r)) return false;
      if (x < w - 1 && !step(x + 1, y, idx + 1, r)) return false;
    }
    std::swap(cur, next);
  }
  return true;
}

// Lists the entered tiles of the box whose spent budget is at least the minimum.
int32_t CollectResults(RangeData& rd, const Box& box) {
  const int32_t w = rd.width;
  const int64_t limit = int64_t{rd.budget} - rd.minimum;
  int32_t count = 0;
  if (gWholeMapWork) {
    for (int32_t y = 0; y < rd.height; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int32_t v = gRangeBudgetMap[y * w + x];
        if (v < 0 || v > limit || IsExcludedByList(rd, x, y)) continue;
        if (!AddResult(rd, count, x, y)) return 0;
      }
    }
    rd.count = count;
    return count;
  }
  // Excluded tiles outside the map can never match a result cell.
  const int32_t excluded = std::max<int32_t>(rd.excludedCount, 0);
  for (int32_t i = 0; i < excluded; ++i) {
    if (InsideMap(rd, rd.excludedX[i], rd.excludedY[i])) gExcludedMark[rd.excludedY[i] * w + rd.excludedX[i]] = 1;
  }
  bool full = false;
  for (int32_t y = box.y0; y <= box.y1 && !full; ++y) {
    const int8_t* row = &gRangeBudgetMap[y * w];
    const uint8_t* mark = &gExcludedMark[y * w];
    for (int32_t x = box.x0; x <= box.x1; ++x) {
      const int32_t v = row[x];
      if (v < 0 || v > limit || mark[x]) continue;
      if (!AddResult(rd, count, x, y)) {
        full = true;
        break;
      }
    }
  }
  for (int32_t i = 0; i < excluded; ++i) {
    if (InsideMap(rd, rd.excludedX[i], rd.excludedY[i])) gExcludedMark[rd.excludedY[i] * w + rd.excludedX[i]] = 0;
  }
  if (full) return 0;
  rd.count = count;
  return count;
}

// Whether (x, y) is among a finished flood's result cells, read from the
// budget map (valid right after FindRange of a record without exclusions).
bool InFloodResult(const RangeData& rd, int32_t x, int32_t y) {
  if (rd.count < 1 || !InsideMap(rd, x, y)) return false;
  const int32_t v = gRangeBudgetMap[y * rd.width + x];
  return v >= 0 && v <= int64_t{rd.budget} - rd.minimum;
}

// Index of the result cell nearest to the target; ties go to the earlier cell.
int32_t NearestResult(const RangeData& rd) {
  int32_t best = -1;
  int64_t bestDist = 0;
  for (int32_t i = 0, n = UsedResults(rd); i < n; ++i) {
    const int64_t d = Distance(ResultX(rd, i), ResultY(rd, i), rd.targetX, rd.targetY);
    if (best < 0 || d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

}  // namespace

void SetRangeWholeMapWork(bool on) { gWholeMapWork = on; }

int32_t FindRange(RangeData& rd) {
  rd.count = 0;
  if (rd.width < 1 || rd.height < 1 || !InsideMap(rd, rd.startX, rd.startY) || rd.budget < 0 ||
      rd.budget > kRangeMaxBudget || rd.minimum > rd.budget) {
    return 0;
  }
  if (!MapSizeFits(rd)) return 0;
  if (rd.mode == 1) return FindLineArea(rd);

  const int32_t w = rd.width;
  const size_t tiles = static_cast<size_t>(w) * rd.height;
  std::memset(gRangeBudgetMap.data(), -1, tiles);
  gRangeBudgetMap[rd.startY * w + rd.startX] = static_cast<int8_t>(rd.budget);
  std::memset(gRangeBlockMap.data(), 0, gWholeMapWork ? gRangeBlockMap.size() : tiles);
  if (rd.blockerCount < 0) return 0;
  MarkBlockers(rd);

  Box entered{rd.startX, rd.startY, rd.startX, rd.startY};
  if (!Flood(rd, entered)) return 0;
  return CollectResults(rd, entered);
}

int32_t FindLineArea(RangeData& rd) {
  rd.count = 0;
  if (!MapSizeFits(rd) || rd.width < 1 || rd.height < 1) return 0;
  const int64_t sx = rd.startX, sy = rd.startY, h = rd.halfWidth, b = rd.budget, m = rd.minimum;
  // The strip as a rectangle of columns x0..x1 and rows y0..y1.
  int64_t x0, x1, y0, y1;
  switch (rd.facing) {
    case kDirDown: x0 = sx - h; x1 = sx + h; y0 = sy + m; y1 = sy + b; break;
    case kDirUp: x0 = sx - h; x1 = sx + h; y0 = sy - b; y1 = sy - m; break;
    case kDirLeft: x0 = sx - b; x1 = sx - m; y0 = sy - h; y1 = sy + h; break;
    case kDirRight: x0 = sx + m; x1 = sx + b; y0 = sy - h; y1 = sy + h; break;
    default: return 0;
  }
  int32_t count = 0;
  if (gWholeMapWork) {
    for (int32_t y = 0; y < rd.height; ++y) {
      for (int32_t x = 0; x < rd.width; ++x) {
        if (x < x0 || x > x1 || y < y0 || y > y1) continue;
        if (!AddResult(rd, count, x, y)) return 0;
      }
    }
    rd.count = count;
    return count;
  }
  const auto lower = [](int64_t v, int32_t size) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, size)); };
  const auto upper = [](int64_t v, int32_t size) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, size - 1)); };
  const int32_t cx0 = lower(x0, rd.width), cx1 = upper(x1, rd.width);
  const int32_t cy0 = lower(y0, rd.height), cy1 = upper(y1, rd.height);
  for (int32_t y = cy0; y <= cy1; ++y) {
    for (int32_t x = cx0; x <= cx1; ++x) {
      if (!AddResult(rd, count, x, y)) return 0;
    }
  }
  rd.count = count;
  return count;
}

int32_t FindPath(RangeData& rd) {
  rd.pathLength = 0;
  if (rd.width < 1 || rd.height < 1 || rd.width > kRangeMaxSide || rd.height > kRangeMaxSide ||
      int64_t{rd.width} * rd.height > kRangeMapTiles)
    return 0;
  const int32_t tx = rd.targetX, ty = rd.targetY, sx = rd.startX, sy = rd.startY;
  if (!InsideMap(rd, tx, ty)) return 0;
  if (tx == sx && ty == sy) return 0;
  const int32_t w = rd.width;
  const bool line = rd.lineFlag != 0;
  const int64_t dx0 = Abs64(int64_t{tx} - sx), dy0 = Abs64(int64_t{ty} - sy);
  int64_t minDev = sy;
  uint8_t steps[kRangeMaxPath];
  int32_t n = 0;
  uint8_t previous = 0;
  int32_t x = tx, y = ty;
  for (;;) {
    int32_t best = gRangeBudgetMap[y * w + x];
    int choice = -1;
    for (int k = 0; k < 4; ++k) {
      const int32_t nx = x + kStepX[k], ny = y + kStepY[k];
      if (!InsideMap(rd, nx, ny)) continue;
      const int32_t v = gRangeBudgetMap[ny * w + nx];
      if (v < 0) continue;
      if (v > best) {
        choice = k;
        best = v;
        if (line) minDev = Deviation(nx, ny, tx, ty, dx0, dy0);
      } else if (v == best && kStepCode[k] != kDirUp) {
        if (line) {
          const int64_t dev = Deviation(nx, ny, tx, ty, dx0, dy0);
          if (dev < minDev) {
            choice = k;
            minDev = dev;
          }
        } else if (kStepCode[k] == previous) {
          choice = k;
        }
      }
    }
    // A climb that stalls or outgrows the step list never reaches the start.
    if (choice < 0 || n >= kRangeMaxPath) return 0;
    x += kStepX[choice];
    y += kStepY[choice];
    previous = kStepCode[choice];
    steps[n++] = previous;
    if (x == sx && y == sy) break;
  }
  // Reverse the climb so the path leads from the start to the target.
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t d = steps[n - 1 - i];
    rd.path[i] = d == kDirDown ? kDirUp : d == kDirUp ? kDirDown : d == kDirLeft ? kDirRight : kDirLeft;
  }
  rd.pathLength = n;
  return n;
}

bool InRange(const RangeData* rd) {
  if (rd == nullptr || rd->count < 1) return false;
  for (int32_t i = 0, n = UsedResults(*rd); i < n; ++i) {
    if (ResultX(*rd, i) == rd->targetX && ResultY(*rd, i) == rd->targetY) return true;
  }
  return false;
}

int32_t FindApproach(RangeData& rd) {
  rd.pathLength = 0;
  if (rd.mode == 1) return 0;
  if (FindRange(rd) == 0) return 0;
  if (InRange(&rd)) return FindPath(rd);

  // Where would the target be reached with the largest budget and nobody in the way?
  RangeData open = rd;
  open.budget = kRangeMaxBudget;
  open.lineFlag = 1;
  open.excludedCount = 0;
  open.blockerCount = 0;
  const bool reachable = FindRange(open) > 0 && InRange(&open);
  if (reachable) FindPath(open);

  int32_t bestX = rd.startX, bestY = rd.startY;
  if (reachable && open.pathLength > rd.budget) {
    // Go as far along that long way as this turn's budget allows.
    RangeData near = rd;
    near.excludedCount = 0;
    FindRange(near);
    int32_t x = rd.startX, y = rd.startY;
    for (int32_t i = 0; i < open.pathLength; ++i) {
      switch (open.path[i]) {
        case kDirDown: ++y; break;
        case kDirLeft: --x; break;
        case kDirUp: --y; break;
        case kDirRight: ++x; break;
        default: break;
      }
      if (InFloodResult(near, x, y)) {
        bestX = x;
        bestY = y;
      }
    }
  } else {
    // The reachable tile nearest to the target, then nearest to the straight line.
    const int64_t dx0 = Abs64(int64_t{rd.targetX} - rd.startX), dy0 = Abs64(int64_t{rd.targetY} - rd.startY);
    int64_t bestDist = 0, bestDev = 0;
    for (int32_t i = 0, n = UsedResults(rd); i < n; ++i) {
      const int32_t x = ResultX(rd, i), y = ResultY(rd, i);
      const int64_t d = Distance(x, y, rd.targetX, rd.targetY);
      const int64_t dev = Deviation(x, y, rd.targetX, rd.targetY, dx0, dy0);
      if (i == 0 || d < bestDist || (d == bestDist && dev < bestDev)) {
        bestX = x;
        bestY = y;
        bestDist = d;
        bestDev = dev;
      }
    }
  }

  rd.targetX = bestX;
  rd.targetY = bestY;
  if (FindRange(rd) == 0) return 0;
  const int32_t nearest = NearestResult(rd);
  rd.targetX = ResultX(rd, nearest);
  rd.targetY = ResultY(rd, nearest);
  return FindPath(rd);
}

void FindNearest(RangeData& rd) {
  RangeData wide = rd;
  wide.budget = kRangeMaxBudget;
  if (FindRange(wide) == 0) return;
  int32_t best = -1;
  int64_t bestDist = 0;
  int32_t bestLeft = 0;
  for (int32_t i = 0, n = UsedResults(wide); i < n; ++i) {
    const int32_t x = ResultX(wide, i), y = ResultY(wide, i);
    const int64_t d = Distance(x, y, rd.targetX, rd.targetY);
    const int32_t left = gRangeBudgetMap[y * wide.width + x];
    if (best < 0 || d < bestDist || (d == bestDist && left > bestLeft)) {
      best = i;
      bestDist = d;
      bestLeft = left;
    }
  }
  rd.targetX = ResultX(wide, best);
  rd.targetY = ResultY(wide, best);
}

namespace {

// Byte offsets of the packed image.
constexpr size_t kOffHalfWidth = 3, kOffWidth = 7, kOffHeight = 11, kOffStartX = 15, kOffStartY = 19,
                 kOffBudget = 23, kOffMinimum = 27, kOffCount = 31, kOffResultX = 35, kOffResultY = 4131,
                 kOffTargetX = 8227, kOffTargetY = 8231, kOffPathLength = 8235, kOffLineFlag = 8239,
                 kOffPath = 8240, kOffBlockerX = 8496, kOffBlockerY = 8752, kOffBlockerCount = 9008,
                 kOffExcludedX = 9009, kOffExcludedY = 9265, kOffExcludedCount = 9521, kOffZone = 9522,
                 kOffCosts = 9523;

template <typename T, size_t N>
void PutBytes(Bytes& b, size_t off, const std::array<T, N>& a) {
  for (size_t i = 0; i < N; ++i) b[off + i] = static_cast<uint8_t>(a[i]);
}

template <typename T, size_t N>
void GetBytes(LeReader& r, size_t off, std::array<T, N>& a) {
  for (size_t i = 0; i < N; ++i) a[i] = static_cast<T>(r.U8(off + i));
}

}  // namespace

Bytes RangeDataToImage(const RangeData& rd) {
  Bytes b(kRangeDataImageSize, 0);
  b[0] = rd.mode;
  b[1] = rd.targetKind;
  b[2] = rd.facing;
  PutI32(b, kOffHalfWidth, rd.halfWidth);
  PutI32(b, kOffWidth, rd.width);
  PutI32(b, kOffHeight, rd.height);
  PutI32(b, kOffStartX, rd.startX);
  PutI32(b, kOffStartY, rd.startY);
  PutI32(b, kOffBudget, rd.budget);
  PutI32(b, kOffMinimum, rd.minimum);
  PutI32(b, kOffCount, rd.count);
  PutBytes(b, kOffResultX, rd.resultX);
  PutBytes(b, kOffResultY, rd.resultY);
  PutI32(b, kOffTargetX, rd.targetX);
  PutI32(b, kOffTargetY, rd.targetY);
  PutI32(b, kOffPathLength, rd.pathLength);
  b[kOffLineFlag] = rd.lineFlag;
  PutBytes(b, kOffPath, rd.path);
  PutBytes(b, kOffBlockerX, rd.blockerX);
  PutBytes(b, kOffBlockerY, rd.blockerY);
  b[kOffBlockerCount] = static_cast<uint8_t>(rd.blockerCount);
  PutBytes(b, kOffExcludedX, rd.excludedX);
  PutBytes(b, kOffExcludedY, rd.excludedY);
  b[kOffExcludedCount] = static_cast<uint8_t>(rd.excludedCount);
  b[kOffZone] = rd.zoneOfControl;
  PutBytes(b, kOffCosts, rd.entryCost);
  return b;
}

bool RangeDataFromImage(ByteSpan image, RangeData& rd) {
  if (image.size() < kRangeDataImageSize) return false;
  LeReader r{image};
  rd.mode = r.U8(0);
  rd.targetKind = r.U8(1);
  rd.facing = r.U8(2);
  rd.halfWidth = r.I32(kOffHalfWidth);
  rd.width = r.I32(kOffWidth);
  rd.height = r.I32(kOffHeight);
  rd.startX = r.I32(kOffStartX);
  rd.startY = r.I32(kOffStartY);
  rd.budget = r.I32(kOffBudget);
  rd.minimum = r.I32(kOffMinimum);
  rd.count = r.I32(kOffCount);
  GetBytes(r, kOffResultX, rd.resultX);
  GetBytes(r, kOffResultY, rd.resultY);
  rd.targetX = r.I32(kOffTargetX);
  rd.targetY = r.I32(kOffTargetY);
  rd.pathLength = r.I32(kOffPathLength);
  rd.lineFlag = r.U8(kOffLineFlag);
  GetBytes(r, kOffPath, rd.path);
  GetBytes(r, kOffBlockerX, rd.blockerX);
  GetBytes(r, kOffBlockerY, rd.blockerY);
  rd.blockerCount = r.I8(kOffBlockerCount);
  GetBytes(r, kOffExcludedX, rd.excludedX);
  GetBytes(r, kOffExcludedY, rd.excludedY);
  rd.excludedCount = r.I8(kOffExcludedCount);
  rd.zoneOfControl = r.U8(kOffZone);
  GetBytes(r, kOffCosts, rd.entryCost);
  return true;
}
