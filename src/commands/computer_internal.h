// Shared pieces of the computer's choice: scratch records kept for the whole
// program (a decision allocates nothing) and the target collection.
#pragma once
#include <array>
#include <cstdint>

#include "battle/combat_record.h"
#include "data/rangedata.h"

namespace choice {

// Strip aims are tried facing left, up, right, then down.
inline constexpr std::array<uint8_t, 4> kStripFacings{2, 3, 4, 1};

struct Scratch {
  std::array<int8_t, 4096> cellX{};
  std::array<int8_t, 4096> cellY{};
  RangeData aim;
  AttackResultRecord result;
  AttackResultRecord counter;
};
Scratch& Work();

int32_t Clamp32(int64_t v);

// The units an action of the actor aimed at (aimX, aimY) hits, written into
// range.path and range.pathLength as the battle scene's collection does.
class Targets {
 public:
  explicit Targets(int32_t actor) : actor_(actor) {}
  int32_t Collect(int32_t aimX, int32_t aimY, RangeData& range);

 private:
  int32_t actor_;
};

}  // namespace choice
