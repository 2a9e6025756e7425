// Sprite banks (".sf2" files): run-length tiles, sprites made of tile grids,
// animation frames made of positioned sprites with per-part draw effects,
// 33 frame groups and short PCM sounds, plus a play position.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/image.h"
#include "engine/types.h"

constexpr int32_t kAniGroupCount = 33;
constexpr int32_t kAniFrameCodes = 12;

// Byte layout of a bank file.
namespace sf2 {
constexpr size_t kHeaderSize = 126;
constexpr size_t kTileWidth = 7, kTileHeight = 9;
constexpr size_t kFrameCount = 20, kFrameTable = 22;
constexpr size_t kSpriteCount = 30, kSpriteTable = 32;
constexpr size_t kTileCount = 40, kTileTable = 42;
constexpr size_t kSoundCount = 50, kSoundTable = 52;
constexpr size_t kGroupCounts = 60;
// Frame record.
constexpr size_t kFrameSound = 32, kFrameDelay = 34, kFrameCodes = 36, kFrameParts = 84, kFramePartList = 94;
// Part record (29 bytes).
constexpr size_t kPartSize = 29;
constexpr size_t kPartSprite = 0, kPartX = 2, kPartY = 4, kPartEffect = 10, kPartA = 11, kPartB = 13, kPartC = 15;
// Sprite record.
constexpr size_t kSpriteColumns = 0, kSpriteRows = 2, kSpriteTiles = 24;
// Sound record.
constexpr size_t kSoundChannels = 0, kSoundBits = 1, kSoundRate = 2, kSoundLength = 4, kSoundData = 16;
}  // namespace sf2

// One part of a frame as read from the bank.
struct AniPart {
  int32_t sprite = 0;
  int32_t x = 0, y = 0;
  int32_t effect = 0;
  int32_t a = 0, b = 0, c = 0;
};

struct PreparedTiles;

class clAni {
 public:
  clAni() = default;
  // Banks share their file image; a copy plays independently.
  clAni(const clAni&) = default;
  clAni& operator=(const clAni&) = default;

  // Takes the file image (shared: layers, sprites and the effect pool may hold
  // one image; it lives as long as any holder). False for a bad magic or a
  // malformed bank (a table, record or sound running past the end of the
  // image); the bank then stays empty.
  bool Attach(std::shared_ptr<const Bytes> image, bool randomStart);
  void Free();
  // Tick 0; frame 0, or a random frame with the random-start flag.
  void Restart();
  bool HasFile() const { return image_ != nullptr; }
  const std::shared_ptr<const Bytes>& GetImage() const { return image_; }

  int32_t GetTileWidth() const { return tileW_; }
  int32_t GetTileHeight() const { return tileH_; }
  int32_t GetTileCount() const { return tileCount_; }
  int32_t GetSpriteCount() const { return spriteCount_; }
  int32_t GetFrameCount() const { return frameCount_; }
  int32_t GetSoundCount() const { return soundCount_; }

  int32_t GetFrame() const { return frame_; }
  int32_t GetTick() const { return tick_; }
  // A frame inside the bank becomes current, any other value makes the last
  // frame current; the tick is set unless it is -1.
  void SetFrame(int32_t frame, int32_t tick);
  // Delay in ticks of the frame (-1 = current); 0 when there is no such frame.
  int32_t GetFrameDelay(int32_t frame = -1) const;
  // The frame record's bytes (up to the end of its parts); empty when there
  // is no such frame.
  ByteSpan GetFrameRecord(int32_t frame) const;
  // Frame code k (0-11) of the frame; 0 when either is out of range.
  int32_t GetFrameValue(int32_t frame, int32_t k) const;
  int32_t GetPartCount(int32_t frame) const;
  // Part p of the frame; false when there is none.
  bool GetPart(int32_t frame, int32_t p, AniPart& out) const;

  // Frame counts of the 33 groups; a group's frames follow the earlier groups'.
  int32_t GetGroupSize(int32_t group) const;
  // First frame of group 0-32; the current frame for any other group.
  int32_t GetGroupStart(int32_t group) const;
  // Groups 0-31: when the current frame lies outside the group, its first
  // frame becomes current (tick unchanged).
  void SetGroup(int32_t group);

  // One tick: true when the frame stepped past an end (wrapped with loop,
  // held without).
  bool Step(int32_t loop, int32_t delta);
  // Step(loop, 1) kept inside group 0-30: leaving it moves to the group's
  // first frame (loop) or its last, with true.
  bool StepInGroup(int32_t group, int32_t loop);

  // Draws every part of the frame (-1 = current) at (x, y). Mode 0 draws each
  // part with its own effect; any other mode draws all parts with the given
  // mode and parameters. With playSound the frame's sound plays on its first
  // tick only. rowOffsets, when given, holds one x offset per row of dst.
  void DrawFrame(clImage* dst, int32_t x, int32_t y, int32_t frame, const EffectParams& params, int32_t mode,
                 bool playSound, const int32_t* rowOffsets = nullptr);
  // Plays the frame's sound when it has a valid one.
  void PlayFrameSound(int32_t frame);

  // One tile with its top-left corner at (x, y); nothing unless the tile
  // exists and lies inside dst with one free pixel on every side.
  void DrawTile(clImage* dst, int32_t x, int32_t y, int32_t tile, const EffectParams& params, int32_t mode) const;
  // One sprite (grid of tiles) with its top-left corner at (x, y), with the
  // whole-sprite modes 2 (scaled about the view), 5 (mirror), 16 (outline),
  // 18 (rotate and scale), 19 (mosaic) and per-row offsets. partX and partY
  // are the offsets of the frame part being drawn (used by the row offsets,
  // the scaling and the rotation centre).
  void DrawSprite(clImage* dst, int32_t x, int32_t y, int32_t sprite, const EffectParams& params, int32_t mode,
                  const int32_t* rowOffsets = nullptr, int32_t partX = 0, int32_t partY = 0) const;

  // The drawing mode and parameters of a part's own effect.
  static int32_t EffectToMode(const AniPart& part, EffectParams& params);

 private:
  struct SpriteGrid {
    int32_t cols = 0, rows = 0;
    ByteSpan tiles;  // 2 x cols x rows bytes
  };
  bool ValidFrame(int32_t frame) const { return frame >= 0 && frame < frameCount_; }
  size_t TableEntry(size_t table, int32_t i) const;
  bool GetSprite(int32_t sprite, SpriteGrid& out) const;
  ByteSpan TileData(int32_t tile) const;
  void DrawGrid(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params, int32_t mode) const;
  void DrawRowOffsets(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params,
                      int32_t mode, const int32_t* rowOffsets, int32_t partY) const;
  void DrawMirrored(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params) const;
  void DrawScaled(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params, int32_t partX,
                  int32_t partY) const;
  void DrawOutline(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params) const;
  void DrawRotated(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params, int32_t partX,
                   int32_t partY) const;
  void DrawMosaic(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params) const;

  std::shared_ptr<const Bytes> image_;
  std::shared_ptr<const PreparedTiles> prepared_;  // image_'s tiles prepared for drawing
  size_t frameTable_ = 0, spriteTable_ = 0, tileTable_ = 0, soundTable_ = 0;
  uint16_t tileW_ = 0, tileH_ = 0;
  uint16_t tileCount_ = 0, spriteCount_ = 0, frameCount_ = 0, soundCount_ = 0;
  int32_t frame_ = 0;
  int32_t tick_ = 0;
  bool randomStart_ = false;
};

// Frame sounds go through this function; tests swap in a recorder. The
// default plays them with PlayPcm.
using FrameSoundPlayer = void (*)(int32_t channels, int32_t bits, int32_t rate, const uint8_t* pcm, int32_t length);
void SetFrameSoundPlayer(FrameSoundPlayer player);  // null restores PlayPcm
