// Range and path search on the battle map's tile grid.
//
// Every question of which tiles a unit reaches, which tiles an action covers,
// how a unit walks to a tile and which reachable tile brings it nearest to a
// goal is answered here over one context record, RangeData, which the caller
// fills and the searches complete in place. The searches share two work maps
// and never run interleaved; the terrain type of each tile is data layer 0 of
// the battle scene.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/types.h"

// Largest map the searches accept: the work maps hold 10000 tiles, and a tile
// coordinate is kept in a signed byte.
constexpr int32_t kRangeMaxSide = 127;
constexpr int32_t kRangeMapTiles = 10000;
constexpr int32_t kRangeMaxResults = 4095;  // result cells actually used
constexpr int32_t kRangeMaxBudget = 80;
constexpr int32_t kRangeFrontierSize = 400;
constexpr int32_t kRangeMaxPath = 256;
constexpr int32_t kRangeTerrainTypes = 16;

// Strip directions of mode 1 and path step codes.
enum : uint8_t { kDirDown = 1, kDirLeft = 2, kDirUp = 3, kDirRight = 4 };

// The search context. Always copied whole: every holder keeps its own copy.
struct RangeData {
  uint8_t mode = 0;        // 0 flood by budget, 1 straight strip
  uint8_t targetKind = 0;  // 1-8: which units an action hits (target collection only)
  uint8_t facing = 0;      // mode 1: 1 down, 2 left, 3 up, 4 right
  int32_t halfWidth = 0;   // mode 1: strip half-width; otherwise the area-of-effect radius
  int32_t width = 0;       // map size in tiles
  int32_t height = 0;
  int32_t startX = 0;      // tile where the search starts
  int32_t startY = 0;
  int32_t budget = 0;      // 0-80: movement points or the largest distance
  int32_t minimum = 0;     // a tile counts only when at least this much budget was spent
  int32_t count = 0;       // number of result cells
  std::array<uint8_t, 4096> resultX{};  // read back as signed bytes
  std::array<uint8_t, 4096> resultY{};
  int32_t targetX = 0;     // goal of path, approach and nearest searches
  int32_t targetY = 0;
  int32_t pathLength = 0;  // steps in path; the target collection keeps its hit count here
  uint8_t lineFlag = 0;    // path tie-break: 1 keep near the straight line, 0 keep going straight
  std::array<uint8_t, 256> path{};  // step codes from the start; or the hit unit indices
  std::array<int8_t, 256> blockerX{};  // never entered (opposing units); negative x is skipped
  std::array<int8_t, 256> blockerY{};
  int8_t blockerCount = 0;             // negative makes the search fail
  std::array<int8_t, 256> excludedX{};  // crossed but never listed (own side's units)
  std::array<int8_t, 256> excludedY{};
  int8_t excludedCount = 0;
  uint8_t zoneOfControl = 0;  // 1: entering a blocker's neighbour uses up the budget
  std::array<uint8_t, 16> entryCost{};  // cost of entering a tile, by terrain type
};

// The record's packed byte image (little-endian, no padding).
constexpr size_t kRangeDataImageSize = 9539;
Bytes RangeDataToImage(const RangeData& rd);
// Reads a whole image; false (and rd untouched) when it is too short.
bool RangeDataFromImage(ByteSpan image, RangeData& rd);

// Shared work maps, one byte per tile at y * width + x.
// Remaining budget with which each tile was entered; -1 where no step entered.
extern std::array<int8_t, kRangeMapTiles> gRangeBudgetMap;
// 0 free, 1 blocker, 2 zone of control.
extern std::array<uint8_t, kRangeMapTiles> gRangeBlockMap;

// Fills count and the result cells; 0 on refusal or fault.
int32_t FindRange(RangeData& rd);
// The strip area of mode 1 (normally reached through FindRange).
int32_t FindLineArea(RangeData& rd);
// Path from start to target over the budget map of the last search; fills
// pathLength and path and returns the step count (0 when there is no climb).
int32_t FindPath(RangeData& rd);
// Whether the target tile is one of the result cells; false for null.
bool InRange(const RangeData* rd);
// Picks the reachable tile that best approaches the target, makes it the
// target and fills the path to it.
int32_t FindApproach(RangeData& rd);
// Makes the tile reachable with a budget of 80 that lies nearest to the
// target the new target; the result cells are left alone.
void FindNearest(RangeData& rd);

// Benchmarks: true makes the searches do their plain work (clear the whole
// block map, scan every tile for results, compare every tile with the whole
// exclusion list, read the terrain on every try) as a reference for the
// faster bounded work, which gives the same answers.
void SetRangeWholeMapWork(bool on);
