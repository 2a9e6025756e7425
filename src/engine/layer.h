// Background layers of a battle map: tile-picture layers that repeat a tile
// map of pictures across the screen with parallax and automatic scrolling,
// and animated layers that play a sprite bank at a map position. Each shows
// only while its story flag is set. The battle scene owns, updates and
// registers them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ani.h"
#include "engine/process.h"
#include "engine/tiledraw.h"
#include "engine/types.h"

// Picture page description (48 bytes in the map file).
struct PicLayerRecord {
  static constexpr size_t kSize = 48;
  std::array<char, 17> name{};  // byte 16 must be 0
  int16_t stepX = 0, stepY = 0;          // hundredths of a pixel per frame
  int16_t parallaxX = 0, parallaxY = 0;  // thousandths of the scene's scroll
  int32_t depth = 0;
  uint8_t unused = 0;
  uint8_t blend = 0;  // 0 opaque, 1 light, 2 faint
  std::array<char, 17> flag{};  // byte 16 (file byte 47) must be 0
};

// Animated page description (47 bytes in the map file).
struct AniLayerRecord {
  static constexpr size_t kSize = 47;
  std::array<char, 17> name{};
  int16_t x = 0, y = 0;  // frame origin in map pixels
  int16_t parallaxX = 0, parallaxY = 0;
  int32_t depth = 0;  // added to y + 11
  uint8_t unused = 0;
  std::array<char, 17> flag{};  // file byte 46 must be 0
};

namespace layer_offset {
constexpr size_t kName = 0, kStepX = 17, kStepY = 19, kParallaxX = 21, kParallaxY = 23, kDepth = 25, kBlend = 30,
                 kFlag = 31;
constexpr size_t kAniX = 17, kAniY = 19, kAniFlag = 30;
}  // namespace layer_offset

// Read a record image as it is; false when the image is shorter than the record.
bool ReadPicLayerRecord(ByteSpan in, PicLayerRecord& out);
bool ReadAniLayerRecord(ByteSpan in, AniLayerRecord& out);

class clPicLayer : public clProcess {
 public:
  clPicLayer() = default;
  ~clPicLayer() override { Release(); }
  clPicLayer(const clPicLayer&) = delete;
  clPicLayer& operator=(const clPicLayer&) = delete;

  // Reads "<name>.fb2" and "<name>.mpl" from "Map"; false (with a log line,
  // layer released) for a bad record or a missing or malformed file.
  bool Load(const PicLayerRecord& record, const int32_t* scrollX, const int32_t* scrollY);
  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  void Draw() override;
  // The current offset {unused, x, y}: what the layer has moved left and up.
  int32_t* GetLayerInfo(int32_t* page) override;

  // Encoded tile i, or an empty span.
  ByteSpan GetTile(int32_t i) const;
  void DrawTile(clImage* dst, int32_t x, int32_t y, int32_t tile, const EffectParams& params, int32_t mode) const;

  bool IsLoaded() const { return loaded_ != 0; }
  const PicLayerRecord& GetRecord() const { return rec_; }
  int32_t GetTileWidth() const { return tileW_; }
  int32_t GetTileHeight() const { return tileH_; }
  int32_t GetColumns() const { return cols_; }
  int32_t GetRows() const { return rows_; }
  int64_t GetScrollX() const { return accX_; }
  int64_t GetScrollY() const { return accY_; }

 private:
  void Offset(int64_t& ox, int64_t& oy) const;

  uint8_t loaded_ = 0;
  const int32_t* scrollX_ = nullptr;
  const int32_t* scrollY_ = nullptr;
  PicLayerRecord rec_;
  Bytes map_;      // ".mpl": columns, rows, tile numbers
  Bytes picture_;  // ".fb2": tile size, tile offsets, encoded tiles
  std::vector<ByteSpan> tiles_;  // each from its offset to the end of the picture file
  clTileSpans spans_;            // the same tiles prepared for drawing
  std::vector<uint16_t> cells_;  // tile number of each map cell, row by row
  int32_t tileW_ = 0, tileH_ = 0, cols_ = 0, rows_ = 0;
  // Automatic scroll in hundredths of a pixel; 64 bits so that a long stay
  // never overflows.
  int64_t accX_ = 0, accY_ = 0;
  std::array<char, 17> flag_{};
  int32_t info_[3] = {0, 0, 0};
};

class clAniLayer : public clProcess {
 public:
  clAniLayer() = default;
  ~clAniLayer() override { Release(); }
  clAniLayer(const clAniLayer&) = delete;
  clAniLayer& operator=(const clAniLayer&) = delete;

  // Reads "<name>.sf2" from "Map"; false (with a log line, layer released)
  // for a bad record or a missing or malformed bank.
  bool Load(const AniLayerRecord& record, const int32_t* scrollX, const int32_t* scrollY);
  void Release() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  int32_t* GetLayerInfo(int32_t* page) override;

  bool IsLoaded() const { return loaded_ != 0; }
  const AniLayerRecord& GetRecord() const { return rec_; }
  clAni& GetAni() { return ani_; }
  // Depth the layer registers with: y + depth + 11.
  int32_t GetDrawDepth() const;

 private:
  int32_t OffsetX() const;
  int32_t OffsetY() const;

  uint8_t loaded_ = 0;
  const int32_t* scrollX_ = nullptr;
  const int32_t* scrollY_ = nullptr;
  AniLayerRecord rec_;
  clAni ani_;
  std::array<char, 17> flag_{};
  int32_t info_[3] = {0, 0, 0};
};
