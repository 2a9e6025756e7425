// The run-length tile drawer: one tile of tileW x tileH pixels decoded
// straight into the destination in one of the tile drawing modes.
#pragma once
#include <cstdint>

#include "engine/image.h"
#include "engine/types.h"

// Draws the tile whose encoded rows start at tile.data(); decoding stops at
// the end of the span and every run is clipped to its row. No clipping
// against the destination: the caller checks that the tile with a one-pixel
// border lies inside it.
void DrawTileRle(ByteSpan tile, int32_t tileW, int32_t tileH, clImage* dst, int32_t x, int32_t y, int32_t mode,
                 const EffectParams& params);

// Number of bytes one encoded tile occupies (0 when the data ends first).
size_t TileRleSize(ByteSpan tile, int32_t tileW, int32_t tileH);
