// The search context of the range and path searches (battle/range.h). Unit
// pieces fill it for their move, attack, skill and item reach; the searches
// complete it in place.
#pragma once
#include <array>
#include <cstdint>

// Strip directions of mode 1 and path step codes.
enum : uint8_t { kDirDown = 1, kDirLeft = 2, kDirUp = 3, kDirRight = 4 };

// Always copied whole: every holder keeps its own copy.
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
