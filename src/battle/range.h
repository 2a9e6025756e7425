// Range and path search on the battle map's tile grid.
//
// Every question of which tiles a unit reaches, which tiles an action covers,
// how a unit walks to a tile and which reachable tile brings it nearest to a
// goal is answered here over one context record, RangeData
// (data/rangedata.h), which the caller fills and the searches complete in
// place. The searches share two work maps
// and never run interleaved; the terrain type of each tile is data layer 0 of
// the battle scene.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "data/rangedata.h"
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
