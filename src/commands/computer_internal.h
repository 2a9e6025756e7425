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
  // The present unit of lowest index on each tile (y * columns + x), -1 none.
  std::array<int16_t, 10000> tileUnit{};
  // Units holding an aura (property flag codes 10 and 11), in index order.
  std::array<int32_t, 256> carriers{};
  // Per tile, the aura carriers of each side in reach (battle/support.h).
  std::array<uint16_t, 4 * 10000> auras{};
  std::array<int8_t, 4096> cellX{};
  std::array<int8_t, 4096> cellY{};
  RangeData aim;
  AttackResultRecord result;
  AttackResultRecord counter;
};
Scratch& Work();

int32_t Clamp32(int64_t v);

// The kind of action picked from the three scores and values (attack a, av;
// skill s, sv; item i, iv): the attack beats the skill unless the skill scores
// more, or as much with a greater value; the winner meets the item the same
// way. An ActionRequestRecord kind.
int32_t PickKind(int64_t a, int64_t av, int64_t s, int64_t sv, int64_t i, int64_t iv);

// Work counted since the program started (benchmarks): target collections,
// and range searches run by the choice or by a collection.
struct Stats {
  uint64_t collections = 0;
  uint64_t searches = 0;
};
Stats& Counted();
// FindRange, counted.
int32_t Search(RangeData& range);

// The units an action of the actor aimed at (aimX, aimY) hits, written into
// range.path and range.pathLength as the battle scene's collection does.
// Outside the plain work, while one lives the scene's support refresh reads
// the per-tile counts of the aura carriers in reach (the carriers alone for a
// unit off the map), and the collection reads the tile table.
class Targets {
 public:
  explicit Targets(int32_t actor);
  ~Targets();
  Targets(const Targets&) = delete;
  Targets& operator=(const Targets&) = delete;
  int32_t Collect(int32_t aimX, int32_t aimY, RangeData& range);
  // The actor was placed on another tile.
  void ActorMoved(int32_t fromX, int32_t fromY);

 private:
  // The unit GetIconAt finds on tile (x, y).
  int32_t UnitAt(int32_t x, int32_t y) const;
  void Refresh(int32_t x, int32_t y);
  bool Keep(int32_t kind, int32_t u) const;
  // Adds delta to the aura counts around tile (x, y) for a carrier of the
  // counters at offset side (0 or 2) with the flags given.
  void Reach(int32_t x, int32_t y, int32_t side, bool has10, bool has11, int32_t delta);

  int32_t actor_;
  bool fast_;
  int32_t columns_ = 0, rows_ = 0;
  // The aura counts are kept (no carrier off the map).
  bool auras_ = false;
  // The actor's own aura: counter offset, -1 when it carries none.
  int32_t actorSide_ = -1;
  bool actor10_ = false, actor11_ = false;
  // Some tile of the map has a terrain type the searches report.
  bool oddTerrain_ = false;
};

}  // namespace choice
