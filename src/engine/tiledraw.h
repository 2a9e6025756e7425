// The run-length tile drawer: one tile of tileW x tileH pixels decoded
// straight into the destination in one of the tile drawing modes.
//
// Encoding: rows follow each other with no header; each run starts with a
// byte b, n = (b & 63) + 1; b >> 6 of 0 or 1 is n transparent pixels, 2 is n
// literal RGB555 values (little-endian), 3 is one value repeated n times.
//
// Modes and their parameters (params[i]):
//   0  plain copy                      -
//   1  translucent                     0 alpha table, 1 level L (destination keeps L/16)
//   2  scaled                          0 width W', 1 height H' (16-bit)
//   3  tint                            0 mask m, 1 addend c (m bit 15: grey)
//   4  blend with a colour             0 alpha table, 1 L, 2 colour (bit 15: tint the whole box)
//   5  mirrored                        0 flip kind (0 left-right, 1 top-bottom, other both)
//   6  source XOR                      0 x
//   7  translucent source XOR          0 alpha table, 1 L, 2 x
//   8  translucent tint                0 alpha table, 1 L, 2 mask m, 3 addend c
//   9  destination XOR under the shape 0 x
//  10  light: source + destination     0 ks, 1 kd (brightness rows 0-32)
//  11  light: source + colour          0 ks, 1 kc, 2 colour
//  12  light: destination + colour     0 kd, 1 kc, 2 colour
//  13  translucent by brightness       0 alpha table, 1 maximum-channel table
//  14  darken by brightness            0 darkening table, 1 maximum-channel table
//  17  copy of another image           0 image (clImage*)
//  21  blur, orthogonal neighbours     -
//  22  blur, diagonal neighbours       -
// Any other mode draws nothing. Levels and brightness rows outside their
// tables are clamped; a missing table or image draws nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/image.h"
#include "engine/types.h"

// Draws the tile whose encoded rows start at tile.data() with its top-left
// corner at (x, y). Decoding stops at the end of the span and every run is
// clipped to its row. The tile is not clipped against the destination: a
// tile whose pixels (and, for modes 5, 21 and 22, its one-pixel border)
// would not all lie inside the destination is not drawn at all.
void DrawTileRle(ByteSpan tile, int32_t tileW, int32_t tileH, clImage* dst, int32_t x, int32_t y, int32_t mode,
                 const EffectParams& params);

// The plain per-run drawer, kept as the measure of the fast one: the same
// pixels for every mode, table and tile.
namespace tileref {
void DrawTileRle(ByteSpan tile, int32_t tileW, int32_t tileH, clImage* dst, int32_t x, int32_t y, int32_t mode,
                 const EffectParams& params);
}  // namespace tileref

// Tiles prepared for drawing: each tile's opaque pixels as spans of
// neighbouring opaque pixels per row (literal and repeated runs joined), their
// pixels one after another. A tile is prepared the first time it is drawn, so
// loading a bank costs nothing and only the tiles that show are kept. A copy
// skips the transparent pixels without reading their runs, and the modes that
// mix work on whole spans. Draw gives exactly the pixels DrawTileRle gives for
// the tile's encoded data; the modes without a span form (and tiles larger
// than kMaxSide, past the prepared pixels' limit or met when memory runs
// short) are drawn from that data.
class clTileSpans {
 public:
  static constexpr int32_t kMaxSide = 256;
  static constexpr size_t kMaxPixels = size_t{1} << 24;  // of the tiles' boxes, over all the tiles

  // Takes tiles[i], each tileW x tileH (their data must outlive this), to be
  // prepared as they are drawn. False when memory runs short (then every
  // tile is drawn from its data).
  bool Prepare(const std::vector<ByteSpan>& tiles, int32_t tileW, int32_t tileH);
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(encoded_.size()); }
  // Draws tile i with its top-left corner at (x, y) as DrawTileRle draws it.
  // The first draw of a tile prepares it (drawing runs on one thread).
  void Draw(int32_t i, clImage* dst, int32_t x, int32_t y, int32_t mode, const EffectParams& params) const;

 private:
  struct Span {
    uint16_t row, col, len;
    uint32_t at;  // first pixel in pixels_
  };
  static constexpr uint8_t kNotYet = 0, kPrepared = 1, kFromData = 2;
  // Prepares tile k unless that was done or tried; true when it has spans.
  bool PrepareTile(size_t k) const;
  std::vector<ByteSpan> encoded_;
  // What a draw has learnt of each tile, and the spans it kept.
  mutable std::vector<uint8_t> ready_;     // kNotYet, kPrepared or kFromData
  mutable std::vector<uint32_t> first_;    // first span of each prepared tile
  mutable std::vector<uint32_t> count_;    // and the number of its spans
  mutable std::vector<Span> spans_;
  mutable std::vector<uint16_t> pixels_;
  mutable std::vector<uint32_t> rowsAt_;   // each prepared tile's first row in covered_
  mutable std::vector<uint16_t> covered_;  // per prepared tile and row: the pixels its runs reach
  mutable std::vector<uint16_t> row_;      // scratch row of one tile's width
  mutable size_t budget_ = 0;              // box pixels that may still be prepared
  int32_t tileW_ = 0, tileH_ = 0;
};

// Number of bytes one encoded tile occupies (0 when the data ends first).
size_t TileRleSize(ByteSpan tile, int32_t tileW, int32_t tileH);

// The brightness (33 x 32) and saturating-add (32 x 32) tables of modes
// 10-12, handed over by BuildMixTables (null by FreeMixTables).
void SetTileMixTables(const uint8_t* bright, const uint8_t* add);
