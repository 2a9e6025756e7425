/*
 * Reads "SF2" animation files and draws their frames into 16-bit pictures. Attach checks tables
 * and records once, and the later readers index the raw bytes relying on that. A frame is a list
 * of parts, each placing a sprite, which is a grid of tiles: DrawFrame turns a part's effect into
 * a mode, and DrawSprite picks the method that draws the grid. Step and the group methods move
 * frame_ and tick_, which also time the frame's sound. Objects showing the same file share its
 * prepared tiles under a lock; the scratch pictures have no lock, so drawing belongs on one
 * thread.
 */
#include "engine/ani.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

#include "engine/random.h"
#include "engine/sound.h"
#include "engine/tiledraw.h"

// The tiles of a picture file prepared for drawing, shared by every clAni
// showing the same file (the same Bytes object). Only those clAni hold it,
// and each of them holds the file, so the file outlives it.
struct PreparedTiles {
  // Weak, so the prepared tiles do not keep the file alive. Comparing the locked pointer also
  // tells a live file from a new one that happens to get the same address.
  std::weak_ptr<const Bytes> image;
  size_t tileTable = 0;
  uint16_t tileW = 0, tileH = 0, count = 0;
  clTileSpans spans;
};

namespace {

// While this is null, frame sounds go to PlayPcm.
FrameSoundPlayer gFrameSoundPlayer = nullptr;

// Every file's prepared tiles while some clAni shows it; a file attached
// again finds them here instead of preparing them again.
std::mutex gPreparedLock;
std::vector<std::weak_ptr<const PreparedTiles>> gPrepared;

// Null when memory runs short (the tiles are then drawn from the file).
std::shared_ptr<const PreparedTiles> PrepareTiles(const std::shared_ptr<const Bytes>& image, size_t tileTable,
                                                  uint16_t tileW, uint16_t tileH, uint16_t count) {
  // Held during the preparation as well, so two objects attaching the same file at once do not
  // both prepare it.
  std::lock_guard lock(gPreparedLock);
  std::erase_if(gPrepared, [](const std::weak_ptr<const PreparedTiles>& w) { return w.expired(); });
  for (const auto& w : gPrepared) {
    std::shared_ptr<const PreparedTiles> p = w.lock();
    if (p && p->image.lock() == image && p->tileTable == tileTable && p->tileW == tileW && p->tileH == tileH &&
        p->count == count)
      return p;
  }
  try {
    auto p = std::make_shared<PreparedTiles>();
    p->image = image;
    p->tileTable = tileTable;
    p->tileW = tileW;
    p->tileH = tileH;
    p->count = count;
    LeReader r{ByteSpan(*image)};
    std::vector<ByteSpan> tiles(count);
    // The table stores offsets without lengths, so each span runs to the end of the image. The
    // offsets must already have been checked, because subspan does not check them.
    for (size_t i = 0; i < count; ++i) tiles[i] = ByteSpan(*image).subspan(r.U32(tileTable + 4 * i));
    p->spans.Prepare(tiles, tileW, tileH);
    gPrepared.push_back(p);
    return p;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Whole-sprite modes draw through reusable scratch pictures: the pixel store
// only grows, so after the first few frames nothing is allocated.
struct Scratch {
  std::vector<uint16_t> store;
  clImage image;
  // Returns the same picture on every call, laid over the shared store, so a new Get on this
  // Scratch invalidates what the last one held. Old pixels stay in the store: the caller has to
  // clear or fill the picture first.
  clImage* Get(int32_t w, int32_t h) {
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (store.size() < n) store.resize(n);
    image.Create(w, h, 2, store.data());
    return &image;
  }
};
// Two, because the mosaic needs its source and its result at the same time.
Scratch gScratch[2];

// The largest work picture a whole-sprite mode makes: 2048 x 2048 pixels
// (a full-screen layer scaled to double size needs 1472 x 1152). A sprite
// needing more is not drawn in those modes.
constexpr int64_t kMaxWorkPixels = int64_t{1} << 22;

// Zero and negative sizes fail too, so a sprite scaled down to nothing is skipped here.
bool FitsWork(int64_t w, int64_t h) { return w > 0 && h > 0 && w * h <= kMaxWorkPixels; }

int32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::clamp(v, lo, hi)); }

bool Drawable(const clImage* img) { return img && img->GetPixels() && img->GetBytesPerPixel() == 2; }

}  // namespace

void SetFrameSoundPlayer(FrameSoundPlayer player) { gFrameSoundPlayer = player; }

// The old file is released before the new one is looked at, so after a false return the object is
// empty. Everything is read into locals and checked first; the members are set once nothing can
// fail any more.
bool clAni::Attach(std::shared_ptr<const Bytes> image, bool randomStart) {
  Free();
  if (!image || image->size() < 3 || (*image)[0] != 'S' || (*image)[1] != 'F' || (*image)[2] != '2') return false;
  const size_t size = image->size();
  LeReader r{ByteSpan(*image)};
  if (size < sf2::kHeaderSize) return false;
  const uint16_t tileW = r.U16(sf2::kTileWidth), tileH = r.U16(sf2::kTileHeight);
  const uint16_t frames = r.U16(sf2::kFrameCount), sprites = r.U16(sf2::kSpriteCount);
  const uint16_t tiles = r.U16(sf2::kTileCount), sounds = r.U16(sf2::kSoundCount);
  const size_t frameTable = r.U32(sf2::kFrameTable), spriteTable = r.U32(sf2::kSpriteTable);
  const size_t tileTable = r.U32(sf2::kTileTable), soundTable = r.U32(sf2::kSoundTable);

  // Every table lies inside the image, and so does every record it points to.
  auto tableFits = [&](size_t table, size_t count) { return count == 0 || r.Has(table, count * 4); };
  if (!tableFits(frameTable, frames) || !tableFits(spriteTable, sprites) || !tableFits(tileTable, tiles) ||
      !tableFits(soundTable, sounds))
    return false;
  for (size_t i = 0; i < frames; ++i) {
    const size_t off = r.U32(frameTable + 4 * i);
    // The fixed part of the record has to fit before its part count can be read; then the list of
    // that length is checked. Sprites and sounds follow the same two steps.
    if (!r.Has(off, sf2::kFramePartList)) return false;
    const size_t parts = r.U16(off + sf2::kFrameParts);
    if (!r.Has(off + sf2::kFramePartList, parts * sf2::kPartSize)) return false;
  }
  for (size_t i = 0; i < sprites; ++i) {
    const size_t off = r.U32(spriteTable + 4 * i);
    if (!r.Has(off, sf2::kSpriteTiles)) return false;
    // Widened before multiplying: 65535 x 65535 would overflow an int.
    const size_t cells = size_t{r.U16(off + sf2::kSpriteColumns)} * r.U16(off + sf2::kSpriteRows);
    if (!r.Has(off + sf2::kSpriteTiles, cells * 2)) return false;
  }
  for (size_t i = 0; i < tiles; ++i) {
    // Just the start can be checked, since the file gives no tile length here. The decoder
    // receives the rest of the image as its bound.
    if (r.U32(tileTable + 4 * i) >= size) return false;
  }
  for (size_t i = 0; i < sounds; ++i) {
    const size_t off = r.U32(soundTable + 4 * i);
    if (!r.Has(off, sf2::kSoundData)) return false;
    const uint32_t length = r.U32(off + sf2::kSoundLength);
    // PlayFrameSound passes the length on as a signed 32-bit number, so larger ones are refused
    // here.
    if (length > INT32_MAX || !r.Has(off + sf2::kSoundData, length)) return false;
  }
  if (!r.ok) return false;

  image_ = std::move(image);
  frameTable_ = frameTable;
  spriteTable_ = spriteTable;
  tileTable_ = tileTable;
  soundTable_ = soundTable;
  tileW_ = tileW;
  tileH_ = tileH;
  frameCount_ = frames;
  spriteCount_ = sprites;
  tileCount_ = tiles;
  prepared_ = PrepareTiles(image_, tileTable_, tileW_, tileH_, tileCount_);
  soundCount_ = sounds;
  randomStart_ = randomStart;
  // Has to come after frameCount_ and randomStart_ are set, because the starting frame is drawn
  // from them.
  Restart();
  return true;
}

// Drops this object's hold on the file and its prepared tiles. With image_ null, the query methods
// return zeros or empty spans and the drawing methods return at once.
void clAni::Free() {
  image_.reset();
  prepared_.reset();
  frameTable_ = spriteTable_ = tileTable_ = soundTable_ = 0;
  tileW_ = tileH_ = 0;
  tileCount_ = spriteCount_ = frameCount_ = soundCount_ = 0;
  frame_ = 0;
  tick_ = 0;
  randomStart_ = false;
}

void clAni::Restart() {
  tick_ = 0;
  frame_ = (randomStart_ && frameCount_ > 0) ? Random() % frameCount_ : 0;
}

// Makes no checks of its own: the caller must have a file and an index below the table's count.
size_t clAni::TableEntry(size_t table, int32_t i) const {
  LeReader r{ByteSpan(*image_)};
  return r.U32(table + 4 * static_cast<size_t>(i));
}

// A frame outside the bank becomes the last one, on either side: with 12 frames, both 20 and -5
// give 11. A tick of -1 leaves the running count alone.
void clAni::SetFrame(int32_t frame, int32_t tick) {
  frame_ = ValidFrame(frame) ? frame : std::max(0, frameCount_ - 1);
  if (tick != -1) tick_ = tick;
}

// The result counts calls of Step. -1 asks for the current frame.
int32_t clAni::GetFrameDelay(int32_t frame) const {
  if (frame == -1) frame = frame_;
  if (!image_ || !ValidFrame(frame)) return 0;
  LeReader r{ByteSpan(*image_)};
  return r.U16(TableEntry(frameTable_, frame) + sf2::kFrameDelay);
}

// The length is the fixed part plus the part list. The span points into the file, so it is valid
// only as long as something holds that file.
ByteSpan clAni::GetFrameRecord(int32_t frame) const {
  if (!image_ || !ValidFrame(frame)) return {};
  const size_t off = TableEntry(frameTable_, frame);
  LeReader r{ByteSpan(*image_)};
  const size_t len = sf2::kFramePartList + sf2::kPartSize * r.U16(off + sf2::kFrameParts);
  return ByteSpan(*image_).subspan(off, len);
}

int32_t clAni::GetFrameValue(int32_t frame, int32_t k) const {
  if (!image_ || !ValidFrame(frame) || k < 0 || k >= kAniFrameCodes) return 0;
  LeReader r{ByteSpan(*image_)};
  return r.I32(TableEntry(frameTable_, frame) + sf2::kFrameCodes + 4 * static_cast<size_t>(k));
}

int32_t clAni::GetPartCount(int32_t frame) const {
  if (!image_ || !ValidFrame(frame)) return 0;
  LeReader r{ByteSpan(*image_)};
  return r.U16(TableEntry(frameTable_, frame) + sf2::kFrameParts);
}

// GetPartCount gives 0 without a file or for a bad frame, so this one test covers those cases too.
// On false, out is left untouched.
bool clAni::GetPart(int32_t frame, int32_t p, AniPart& out) const {
  if (p < 0 || p >= GetPartCount(frame)) return false;
  LeReader r{ByteSpan(*image_)};
  const size_t off = TableEntry(frameTable_, frame) + sf2::kFramePartList + sf2::kPartSize * static_cast<size_t>(p);
  out.sprite = r.U16(off + sf2::kPartSprite);
  out.x = r.I16(off + sf2::kPartX);
  out.y = r.I16(off + sf2::kPartY);
  out.effect = r.U8(off + sf2::kPartEffect);
  out.a = r.I16(off + sf2::kPartA);
  out.b = r.I16(off + sf2::kPartB);
  out.c = r.I16(off + sf2::kPartC);
  return true;
}

int32_t clAni::GetGroupSize(int32_t group) const {
  if (!image_ || group < 0 || group >= kAniGroupCount) return 0;
  LeReader r{ByteSpan(*image_)};
  return r.U16(sf2::kGroupCounts + 2 * static_cast<size_t>(group));
}

// Groups lie one after another in the bank, so a start is the sum of the sizes before it: sizes 4,
// 6, 3 put group 2 at frame 10. An unknown group gives the current frame.
int32_t clAni::GetGroupStart(int32_t group) const {
  if (group < 0 || group >= kAniGroupCount) return frame_;
  int32_t start = 0;
  for (int32_t g = 0; g < group; ++g) start += GetGroupSize(g);
  return start;
}

// A frame already inside the group is kept, so this can be called on every tick without restarting
// the animation.
void clAni::SetGroup(int32_t group) {
  if (!image_ || group < 0 || group > 31) return;
  const int32_t start = GetGroupStart(group), size = GetGroupSize(group);
  if (frame_ >= start && frame_ < start + size) return;
  SetFrame(start, -1);
}

// A frame with delay 3 stays for three calls; delays 0 and 1 both change it on every call. True
// reports that the animation ran past an end, or that there is no file. delta may be negative to
// play backwards.
bool clAni::Step(int32_t loop, int32_t delta) {
  if (!image_) return true;
  ++tick_;
  if (tick_ < GetFrameDelay(-1)) return false;
  tick_ = 0;
  const int64_t next = int64_t{frame_} + delta;
  const int32_t last = std::max(0, frameCount_ - 1);
  if (next > last) {
    // Wrapping goes to the first frame and drops any surplus: in a bank of 10, frame 8 with a
    // delta of 3 lands on 0, not 1.
    frame_ = loop ? 0 : last;
    return true;
  }
  if (next < 0) {
    frame_ = loop ? last : 0;
    return true;
  }
  frame_ = static_cast<int32_t>(next);
  return false;
}

// Steps through the whole bank first and then pulls the frame back into the group. For a group of
// frames 4 to 9, stepping from 9 gives 10, which becomes 4 when loop is 1 and 9 otherwise; both
// return true. A frame that was outside the group beforehand is brought in the same way.
bool clAni::StepInGroup(int32_t group, int32_t loop) {
  const bool stepped = Step(loop, 1);
  if (group < 0 || group > 30) return stepped;
  const int32_t start = GetGroupStart(group), size = GetGroupSize(group);
  if (frame_ >= start && frame_ < start + size) return stepped;
  // Group counts come from the file: a group reaching past the bank lands on
  // the bank's last frame.
  SetFrame(loop == 1 ? start : start + size - 1, -1);
  return true;
}

// Translates a part's effect code from the file into a drawing mode and fills its parameters. They
// are zeroed first, so slots a mode does not set hold no values from the previous part. Tables
// travel as addresses inside the integer slots. An unknown code is drawn plainly, as mode 0.
int32_t clAni::EffectToMode(const AniPart& part, EffectParams& p) {
  p = EffectParams{};
  // Brightness rows run 0-32 and translucency levels 0-16; values from the
  // file are kept inside the tables.
  auto row = [](int32_t k) { return Clamp(k, 0, 32); };
  switch (part.effect) {
    case 1:
      p[0] = reinterpret_cast<intptr_t>(gAlphaTable);
      // The level runs against the file's value: 4 gives 12, and 20 gives -4, which is raised to
      // 0.
      p[1] = Clamp(16 - part.a, 0, 16);
      return 1;
    case 2:
      p[0] = row(part.a);
      p[1] = row(part.b);
      return 10;
    case 3:
      p[0] = row(part.a);
      p[1] = row(part.b);
      p[2] = part.c & 0x7FFF;
      return 12;
    case 4:
      // Here a and b go in swapped compared with effect 3.
      p[0] = row(part.b);
      p[1] = row(part.a);
      p[2] = part.c & 0x7FFF;
      return 11;
    case 5:
      p[0] = 0x7FFF;
      return 6;
    case 6:
    case 9:
      p[0] = 0x7FFF;
      return 9;
    case 7:
      p[0] = reinterpret_cast<intptr_t>(gAlphaTable);
      p[1] = reinterpret_cast<intptr_t>(gMaxChannelTable);
      return 13;
    case 8:
      p[0] = reinterpret_cast<intptr_t>(gDarkTable);
      p[1] = reinterpret_cast<intptr_t>(gMaxChannelTable);
      return 14;
    case 10:
      return 21;
    case 11:
      return 22;
    case 12:
      p[0] = part.a & 0x7FFF;
      // Slots 1 and 2 are the dot's width and height in DrawOutline, so the line is one pixel
      // thick.
      p[1] = 1;
      p[2] = 1;
      return 16;
    default:
      return 0;
  }
}

// Mode 0 lets each part use its own effect from the file; any other mode is applied to all parts
// with the caller's params. Parts are drawn in file order, so later ones lie on top.
void clAni::DrawFrame(clImage* dst, int32_t x, int32_t y, int32_t frame, const EffectParams& params, int32_t mode,
                      bool playSound, const int32_t* rowOffsets) {
  if (frame == -1) frame = frame_;
  if (!image_ || !ValidFrame(frame)) return;
  const int32_t parts = GetPartCount(frame);
  AniPart part;
  EffectParams own;
  for (int32_t p = 0; p < parts; ++p) {
    GetPart(frame, p, part);
    const int32_t m = mode == 0 ? EffectToMode(part, own) : mode;
    // The part's offset goes along as well as the final position, so scaling and rotation can work
    // back to the frame's origin.
    DrawSprite(dst, x + part.x, y + part.y, part.sprite, mode == 0 ? own : params, m, rowOffsets, part.x, part.y);
  }
  // tick_ is 0 when a frame has just begun, so redrawing it on its later ticks does not start the
  // sound again.
  if (playSound && tick_ == 0) PlayFrameSound(frame);
}

void clAni::PlayFrameSound(int32_t frame) {
  if (!image_ || !ValidFrame(frame)) return;
  LeReader r{ByteSpan(*image_)};
  const int32_t sound = r.I16(TableEntry(frameTable_, frame) + sf2::kFrameSound);
  // A negative index means that the frame has no sound.
  if (sound < 0 || sound >= soundCount_) return;
  const size_t off = TableEntry(soundTable_, sound);
  const int32_t channels = r.U8(off + sf2::kSoundChannels), bits = r.U8(off + sf2::kSoundBits);
  const int32_t rate = r.U16(off + sf2::kSoundRate);
  const int32_t length = static_cast<int32_t>(r.U32(off + sf2::kSoundLength));
  // Points straight into the file's bytes, which remain only while the file is held.
  const uint8_t* pcm = image_->data() + off + sf2::kSoundData;
  if (gFrameSoundPlayer) {
    gFrameSoundPlayer(channels, bits, rate, pcm, length);
  } else {
    PlayPcm(channels, bits, rate, pcm, length);
  }
}

// Attach does not check the tile numbers inside sprites, so a number beyond the table is caught
// here and gives an empty span.
ByteSpan clAni::TileData(int32_t tile) const {
  if (!image_ || tile < 0 || tile >= tileCount_) return {};
  return ByteSpan(*image_).subspan(TableEntry(tileTable_, tile));
}

void clAni::DrawTile(clImage* dst, int32_t x, int32_t y, int32_t tile, const EffectParams& params,
                     int32_t mode) const {
  if (!image_ || !Drawable(dst) || tile < 0 || tile >= tileCount_ || tileW_ == 0 || tileH_ == 0) return;
  // A tile is drawn whole or not at all, with one pixel left free on every side. On a picture 704
  // wide with tiles of 32, x may be 1 to 671, so the last column touched is 702.
  if (x < 1 || x >= dst->GetWidth() - tileW_ || y < 1 || y >= dst->GetHeight() - tileH_) return;
  if (prepared_) {
    prepared_->spans.Draw(tile, dst, x, y, mode, params);
  } else {
    DrawTileRle(TileData(tile), tileW_, tileH_, dst, x, y, mode, params);
  }
}

// False also for a grid without rows or columns, so the drawing methods can divide by both.
bool clAni::GetSprite(int32_t sprite, SpriteGrid& out) const {
  if (!image_ || sprite < 0 || sprite >= spriteCount_) return false;
  const size_t off = TableEntry(spriteTable_, sprite);
  LeReader r{ByteSpan(*image_)};
  out.cols = r.U16(off + sf2::kSpriteColumns);
  out.rows = r.U16(off + sf2::kSpriteRows);
  out.tiles = ByteSpan(*image_).subspan(off + sf2::kSpriteTiles, size_t{2} * out.cols * out.rows);
  return out.cols > 0 && out.rows > 0;
}

namespace {
// Cells are stored row by row as two-byte numbers, low byte first. With 4 columns, row 1 and
// column 2 start at byte 12.
int32_t GridTile(ByteSpan tiles, int32_t cols, int32_t r, int32_t c) {
  const size_t i = 2 * (static_cast<size_t>(r) * cols + c);
  return tiles[i] | (tiles[i + 1] << 8);
}
}  // namespace

void clAni::DrawSprite(clImage* dst, int32_t x, int32_t y, int32_t sprite, const EffectParams& params, int32_t mode,
                       const int32_t* rowOffsets, int32_t partX, int32_t partY) const {
  SpriteGrid g;
  if (!Drawable(dst) || tileW_ == 0 || tileH_ == 0 || !GetSprite(sprite, g)) return;
  // Row offsets take precedence over the mode's own method, so an outlined or rotated sprite goes
  // this way as well.
  if (rowOffsets) {
    DrawRowOffsets(dst, x, y, g, params, mode, rowOffsets, partY);
    return;
  }
  switch (mode) {
    case 5: DrawMirrored(dst, x, y, g, params); break;
    case 2: DrawScaled(dst, x, y, g, params, partX, partY); break;
    case 16: DrawOutline(dst, x, y, g, params); break;
    case 18: DrawRotated(dst, x, y, g, params, partX, partY); break;
    case 19: DrawMosaic(dst, x, y, g, params); break;
    default: DrawGrid(dst, x, y, g, params, mode); break;
  }
}

void clAni::DrawGrid(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params,
                     int32_t mode) const {
  for (int32_t r = 0; r < g.rows; ++r) {
    // Computed in 64 bits, since a large grid far from the origin could pass the 32-bit range.
    // Positions grow with each row and column, so the loops may stop at the far edge.
    const int64_t ty = int64_t{y} + int64_t{r} * tileH_;
    if (ty >= dst->GetHeight()) break;
    if (ty < 1) continue;
    for (int32_t c = 0; c < g.cols; ++c) {
      const int64_t tx = int64_t{x} + int64_t{c} * tileW_;
      if (tx >= dst->GetWidth()) break;
      if (tx < 1) continue;
      DrawTile(dst, static_cast<int32_t>(tx), static_cast<int32_t>(ty), GridTile(g.tiles, g.cols, r, c), params,
               mode);
    }
  }
}

// Shifts each pixel row sideways by its own amount. The background is first gathered into the work
// picture with the shifts undone, the sprite is drawn straight onto it, and the rows go back to
// their shifted places. Effects that mix with the background thus see the pixels they will end up
// on. rowOffsets must have an entry for every row of dst.
void clAni::DrawRowOffsets(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params,
                           int32_t mode, const int32_t* rowOffsets, int32_t partY) const {
  const int64_t w = int64_t{g.cols} * tileW_, h = int64_t{g.rows} * tileH_;
  if (!FitsWork(w + 2, h + 2)) return;
  const int32_t W = static_cast<int32_t>(w), H = static_cast<int32_t>(h);
  // The scaled mode would write its scaled size from each tile's corner, far
  // past the work picture: with row offsets it draws unscaled.
  if (mode == 2) mode = 0;
  // The two extra pixels each way give the one-pixel border without which DrawTile would refuse
  // the outer tiles.
  clImage* work = gScratch[0].Get(W + 2, H + 2);
  // Cleared first, so rows outside the table and the border read the same
  // (transparent) neighbours every time.
  work->Clear(0);
  const int32_t dstH = dst->GetHeight();
  // The table is indexed by the row within the frame, not by the screen row: with partY 100,
  // sprite row 5 uses entry 105.
  auto rowIndex = [&](int32_t i) { return int64_t{partY} + i; };
  for (int32_t i = 0; i < H; ++i) {
    const int64_t k = rowIndex(i);
    if (k < 0 || k >= dstH) continue;
    work->Blit(dst, x + rowOffsets[k], y + i, W, 1, 1, i + 1);
  }
  DrawGrid(work, 1, 1, g, params, mode);
  for (int32_t i = 0; i < H; ++i) {
    const int64_t k = rowIndex(i);
    // Same test as in the gathering loop: a row that was not fetched from dst must not be written
    // back.
    if (k < 0 || k >= dstH) continue;
    dst->Blit(work, 1, i + 1, W, 1, x + rowOffsets[k], y + i);
  }
}

// Mirrors the order of the cells here and leaves the inside of each tile to mode 5, which gets the
// same params. Kind 0 reverses the columns, 1 the rows and 2 both: of 4 columns, column 0 lands in
// place 3.
void clAni::DrawMirrored(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params) const {
  const intptr_t kind = params[0];
  const bool flipCols = kind == 0 || kind == 2, flipRows = kind == 1 || kind == 2;
  for (int32_t r = 0; r < g.rows; ++r) {
    const int32_t rp = flipRows ? g.rows - 1 - r : r;
    const int64_t ty = int64_t{y} + int64_t{rp} * tileH_;
    // Skipped rather than ending the loop, because reversed rows come in from the far side.
    if (ty < 1 || ty >= dst->GetHeight()) continue;
    for (int32_t c = 0; c < g.cols; ++c) {
      const int32_t cp = flipCols ? g.cols - 1 - c : c;
      const int64_t tx = int64_t{x} + int64_t{cp} * tileW_;
      if (tx < 1 || tx >= dst->GetWidth()) continue;
      DrawTile(dst, static_cast<int32_t>(tx), static_cast<int32_t>(ty), GridTile(g.tiles, g.cols, r, c), params, 5);
    }
  }
}

// Slots 0 and 1 give the size to which the view, dst without a tile's margin on each side, is
// stretched. With dst 704 wide and tiles of 32 the view is 640, so 1280 doubles a sprite of 64
// pixels to 128.
void clAni::DrawScaled(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params,
                       int32_t partX, int32_t partY) const {
  const int64_t vw = int64_t{dst->GetWidth()} - 2 * tileW_, vh = int64_t{dst->GetHeight()} - 2 * tileH_;
  if (vw <= 0 || vh <= 0) return;
  const int64_t sw = static_cast<int32_t>(params[0]), sh = static_cast<int32_t>(params[1]);
  const int64_t w2 = int64_t{g.cols} * tileW_ * sw / vw, h2 = int64_t{g.rows} * tileH_ * sh / vh;
  if (!FitsWork(w2, h2)) return;
  // x - partX is the frame's origin. Scaling the part's offset from there keeps the parts of a
  // frame together.
  const int64_t x2 = int64_t{x} - partX + int64_t{partX} * sw / vw;
  const int64_t y2 = int64_t{y} - partY + int64_t{partY} * sh / vh;
  if (x2 >= dst->GetWidth() || y2 >= dst->GetHeight() || x2 + w2 <= 0 || y2 + h2 <= 0) return;
  const int32_t W2 = static_cast<int32_t>(w2), H2 = static_cast<int32_t>(h2);
  const int32_t X2 = static_cast<int32_t>(x2), Y2 = static_cast<int32_t>(y2);
  clImage* work = gScratch[0].Get(W2, H2);
  // The work picture starts as a copy of the background, because the whole rectangle is copied
  // back at the end, including places where the tiles are transparent.
  work->Blit(dst, X2, Y2, W2, H2, 0, 0);
  EffectParams tp;
  for (int32_t r = 0; r < g.rows; ++r) {
    // Edges come from the row number, not from adding up rounded heights, so tiles meet without
    // gaps: 3 rows over 10 pixels begin at 0, 3 and 6 and end at 10.
    const int32_t r0 = static_cast<int32_t>(int64_t{r} * H2 / g.rows);
    const int32_t r1 = static_cast<int32_t>(int64_t{r + 1} * H2 / g.rows);
    if (r1 <= r0 || Y2 + r1 <= 0 || Y2 + r0 >= dst->GetHeight()) continue;
    for (int32_t c = 0; c < g.cols; ++c) {
      const int32_t c0 = static_cast<int32_t>(int64_t{c} * W2 / g.cols);
      const int32_t c1 = static_cast<int32_t>(int64_t{c + 1} * W2 / g.cols);
      if (c1 <= c0 || X2 + c1 <= 0 || X2 + c0 >= dst->GetWidth()) continue;
      const ByteSpan tile = TileData(GridTile(g.tiles, g.cols, r, c));
      if (tile.empty()) continue;
      // Each tile gets its own target size, since rounding can make neighbours differ by a pixel.
      tp[0] = c1 - c0;
      tp[1] = r1 - r0;
      DrawTileRle(tile, tileW_, tileH_, work, c0, r0, 2, tp);
    }
  }
  dst->Blit(work, 0, 0, W2, H2, X2, Y2);
}

// Draws only the line around the sprite, not the sprite. It is first drawn plainly on a cleared
// work picture, where a pixel of value 0 counts as empty; every empty pixel with a filled one
// beside, above or below it becomes a dot.
void clAni::DrawOutline(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params) const {
  const int64_t w = int64_t{g.cols} * tileW_ + 4, h = int64_t{g.rows} * tileH_ + 4;
  if (!FitsWork(w, h)) return;
  const int32_t W = static_cast<int32_t>(w), H = static_cast<int32_t>(h);
  clImage* work = gScratch[0].Get(W, H);
  work->Clear(0);
  // Two pixels in from the corner: room for the line around the sprite and for the border that
  // DrawTile demands.
  DrawGrid(work, 2, 2, g, EffectParams{}, 0);
  const uint16_t colour = static_cast<uint16_t>(params[0]);
  const int32_t dotW = static_cast<int32_t>(params[1]), dotH = static_cast<int32_t>(params[2]);
  const uint16_t* px = work->GetPixels();
  const int64_t left = tileW_, right = int64_t{dst->GetWidth()} - tileW_;
  const int64_t top = tileH_, bottom = int64_t{dst->GetHeight()} - tileH_;
  for (int32_t row = 0; row < H; ++row) {
    const int64_t dy = int64_t{y} - 2 + row;
    // Dots are kept out of the margin one tile wide around dst.
    if (dy < top || dy >= bottom) continue;
    const uint16_t* line = px + static_cast<size_t>(row) * W;
    for (int32_t col = 0; col < W; ++col) {
      if (line[col] != 0) continue;
      // The bounds are tested before each neighbour is read, so the edges of the work picture read
      // nothing outside it. Diagonal neighbours do not count.
      const bool edge = (col > 0 && line[col - 1]) || (col + 1 < W && line[col + 1]) ||
                        (row > 0 && line[col - W]) || (row + 1 < H && line[col + W]);
      if (!edge) continue;
      const int64_t dx = int64_t{x} - 2 + col;
      if (dx <= left || dx >= right) continue;
      dst->PutPixel(static_cast<int32_t>(dx), static_cast<int32_t>(dy), colour, dotW, dotH);
    }
  }
}

// Slot 0 is the scale in thousandths, slot 1 the angle in degrees, and slots 2 and 3 the centre
// measured from the frame's origin. The sprite is drawn plainly into a work picture, then its four
// corners are turned and DrawQuad fills the area between them.
void clAni::DrawRotated(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params,
                        int32_t partX, int32_t partY) const {
  const int64_t w = int64_t{g.cols} * tileW_, h = int64_t{g.rows} * tileH_;
  if (!FitsWork(w + 2 * tileW_, h + 2 * tileH_)) return;
  const int32_t W = static_cast<int32_t>(w), H = static_cast<int32_t>(h);
  clImage* work = gScratch[0].Get(W + 2 * tileW_, H + 2 * tileH_);
  work->Clear(0);
  DrawGrid(work, tileW_, tileH_, g, EffectParams{}, 0);
  const double scale = static_cast<double>(static_cast<int32_t>(params[0])) / 1000.0;
  const double angle = static_cast<double>(static_cast<int32_t>(params[1])) * std::numbers::pi / 180.0;
  const double C = std::cos(angle) * scale, S = std::sin(angle) * scale;
  const double cx = static_cast<double>(static_cast<int32_t>(params[2])) - partX + x;
  const double cy = static_cast<double>(static_cast<int32_t>(params[3])) - partY + y;
  // Corner order is top left, top right, bottom left, bottom right.
  const double px[4] = {double(x), double(x) + W, double(x), double(x) + W};
  const double py[4] = {double(y), double(y), double(y) + H, double(y) + H};
  int32_t qx[4], qy[4];
  for (int i = 0; i < 4; ++i) {
    // At scale 1000 and 90 degrees, C is 0 and S is 1, so a corner 10 pixels right of the centre
    // moves to 10 pixels below it.
    const double nx = cx + (px[i] - cx) * C - (py[i] - cy) * S;
    const double ny = cy + (px[i] - cx) * S + (py[i] - cy) * C;
    // Limited while still a double, because converting one beyond the integer's range is
    // undefined.
    qx[i] = Clamp(static_cast<int64_t>(std::clamp(nx, -1e9, 1e9)), INT32_MIN / 2, INT32_MAX / 2);
    qy[i] = Clamp(static_cast<int64_t>(std::clamp(ny, -1e9, 1e9)), INT32_MIN / 2, INT32_MAX / 2);
  }
  dst->DrawQuad(work, tileW_, tileH_, W, H, qx, qy);
}

void clAni::DrawMosaic(clImage* dst, int32_t x, int32_t y, const SpriteGrid& g, const EffectParams& params) const {
  const int64_t w = int64_t{g.cols} * tileW_, h = int64_t{g.rows} * tileH_;
  if (!FitsWork(w + 2 * tileW_, h + 2 * tileH_)) return;
  const int32_t W = static_cast<int32_t>(w), H = static_cast<int32_t>(h);
  clImage* work = gScratch[0].Get(W + 2 * tileW_, H + 2 * tileH_);
  work->Clear(0);
  DrawGrid(work, tileW_, tileH_, g, EffectParams{}, 0);
  // Must be the other scratch: Get on the first would lay a new picture over the source that
  // Mosaic is about to read.
  clImage* mosaic = gScratch[1].Get(W, H);
  mosaic->Mosaic(work, tileW_, tileH_, W, H, 0, 0, static_cast<int32_t>(params[0]), static_cast<int32_t>(params[1]));
  dst->KeyBlit(mosaic, mosaic, 0, 0, W, H, x, y);
}
