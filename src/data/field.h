// What unit pieces and chests ask of the battle map they stand on: its size,
// its units and its cached sprite banks. The battle scene answers
// (battle/field.cpp); this is the only way data/ reaches the scene.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/types.h"

class clIcon;

namespace field {

// The map size in tiles.
int32_t MapColumns();
int32_t MapRows();
// The map's units in index order; Unit(n) outside 0 .. count - 1 logs and is null.
int32_t UnitCount();
clIcon* Unit(int32_t n);
// The index of the present unit on the tile holding map pixel (x, y), or -1.
int32_t UnitAt(int32_t x, int32_t y);
// The scene's shared copy of a unit sprite bank by name, or null.
std::shared_ptr<const Bytes> UnitSprite(const char* name);

}  // namespace field
