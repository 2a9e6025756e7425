// Shortcuts for callers that refresh the support of many units in a row
// while no unit gains or loses a property, its presence or its camp.
#pragma once
#include <cstdint>

// The list (ascending indices of every unit holding an aura flag, codes 10
// and 11) lets the refresh read only those units. Null puts the whole scan
// back.
void SetSupportCarriers(const int32_t* units, int32_t count);

// Per tile of the map, how many present aura carriers of each side stand
// within the aura's reach (three tiles): four counters a tile at
// (y * columns + x) * 4, first the enemies' (camp 3) carriers of flag 10 and
// of flag 11, then the own side's (camps 1 and 2). The caller keeps the
// counts true while units move. With them the refresh of a unit standing on
// the map reads its tile alone; others still scan. Null puts the scan back.
struct SupportAuras {
  const uint16_t* counts = nullptr;
  int32_t columns = 0, rows = 0;
};
void SetSupportAuras(const SupportAuras& auras);
inline constexpr int32_t kSupportAuraReach = 3;
