/*
 * Loads, moves and draws the background layers of a map. Load checks the record, reads its files
 * from "Map" and sets loaded_ last, so a failed load leaves a released layer that neither
 * registers nor draws. EnterDrawList registers a layer with the engine while its story flag is
 * set, and Draw later paints it on gScreen. Both kinds follow the scene through scroll pointers
 * they do not own; the picture layer adds a scroll of its own, advanced by Update, while the
 * animated one steps its bank in PostUpdate.
 */
#include "engine/layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "data/flagmap.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/tiledraw.h"

namespace {

// Picture file: tile size at 7 and 9, tile count at 11, offsets from 15.
constexpr size_t kFb2TileW = 7, kFb2TileH = 9, kFb2Count = 11, kFb2Table = 15;
// Tile map: columns at 7, rows at 9, tile numbers from 11.
constexpr size_t kMplCols = 7, kMplRows = 9, kMplCells = 11;

// Copies all 17 bytes unchecked; CheckNames tests the terminator afterwards.
void ReadName(LeReader& r, size_t off, std::array<char, 17>& out) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(r.U8(off + i));
}

// The first 16 bytes of a name field as text.
std::string First16(const std::array<char, 17>& field) {
  // The field may lack a terminator, which is the very case being logged, so without a 0 exactly
  // 16 characters are taken.
  const char* end = static_cast<const char*>(std::memchr(field.data(), 0, 16));
  return std::string(field.data(), end ? static_cast<size_t>(end - field.data()) : 16);
}

// The common checks of both layer kinds: name and flag terminated, the flag a
// story flag. Logs and returns false on the first failure.
bool CheckNames(const std::array<char, 17>& name, const std::array<char, 17>& flag) {
  // Both terminators are tested before either field serves as a C string, here for IsDefined and
  // in Load for the file names.
  if (name[16] != 0) {
    AddLogLinef(-1, "場景圖檔名稱過長: %s", First16(name).c_str());
    return false;
  }
  if (flag[16] != 0) {
    AddLogLinef(-1, "場景顯示旗標名稱過長: %s", First16(flag).c_str());
    return false;
  }
  if (!gFlagMap.IsDefined(flag.data())) {
    AddLogLinef(-1, "場景顯示旗標名稱不存在: %s", flag.data());
    return false;
  }
  return true;
}

// The % operator keeps the sign of v; this answers 0 to m - 1 for a positive m, so -10 with 640
// gives 630.
int64_t FloorMod(int64_t v, int64_t m) {
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}

// A layer loaded without a scroll pointer stands as if the scene were at 0.
int32_t Scroll(const int32_t* p) { return p != nullptr ? *p : 0; }

}  // namespace

bool ReadPicLayerRecord(ByteSpan in, PicLayerRecord& out) {
  if (in.size() < PicLayerRecord::kSize) return false;
  LeReader r{in};
  using namespace layer_offset;
  ReadName(r, kName, out.name);
  out.stepX = r.I16(kStepX);
  out.stepY = r.I16(kStepY);
  out.parallaxX = r.I16(kParallaxX);
  out.parallaxY = r.I16(kParallaxY);
  out.depth = r.I32(kDepth);
  out.unused = r.U8(29);
  out.blend = r.U8(kBlend);
  ReadName(r, kFlag, out.flag);
  return r.ok;
}

bool ReadAniLayerRecord(ByteSpan in, AniLayerRecord& out) {
  if (in.size() < AniLayerRecord::kSize) return false;
  LeReader r{in};
  using namespace layer_offset;
  ReadName(r, kName, out.name);
  out.x = r.I16(kAniX);
  out.y = r.I16(kAniY);
  out.parallaxX = r.I16(kParallaxX);
  out.parallaxY = r.I16(kParallaxY);
  out.depth = r.I32(kDepth);
  out.unused = r.U8(29);
  // This record has no blend byte, so its flag starts at 30, one byte earlier than in the picture
  // record.
  ReadName(r, kAniFlag, out.flag);
  return r.ok;
}

// --- Picture layer ---

bool clPicLayer::Load(const PicLayerRecord& record, const int32_t* scrollX, const int32_t* scrollY) {
  Release();
  rec_ = record;
  auto fail = [this] {
    Release();
    return false;
  };
  if (!CheckNames(rec_.name, rec_.flag)) return fail();
  flag_ = rec_.flag;

  const std::string fb2 = std::string(rec_.name.data()) + ".fb2";
  std::optional<Bytes> picture = LoadDataFile("Map", fb2);
  if (!picture) {
    AddLogLinef(-1, "找不到場景SHAPE檔: %s\\%s", "Map", fb2.c_str());
    return fail();
  }
  const std::string mpl = std::string(rec_.name.data()) + ".mpl";
  std::optional<Bytes> map = LoadDataFile("Map", mpl);
  if (!map) {
    AddLogLinef(-1, "找不到場景地圖檔: %s\\%s", "Map", mpl.c_str());
    return fail();
  }
  // The files move into the members before tiles are cut, because tiles_ holds views into
  // picture_, which must stay unchanged as long as they are in use.
  picture_ = std::move(*picture);
  map_ = std::move(*map);

  // The picture file: a tile size and a table of tile offsets that lie in the file.
  LeReader pr{ByteSpan(picture_)};
  const int32_t tw = pr.U16(kFb2TileW), th = pr.U16(kFb2TileH), count = pr.U16(kFb2Count);
  // Tile sizes must be above 0 because Draw divides by them. A count of 0 passes; GetTile then
  // answers empty for each cell and nothing is drawn.
  bool ok = pr.ok && tw > 0 && th > 0 && pr.Has(kFb2Table, static_cast<size_t>(count) * 4);
  if (ok) {
    tiles_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok; ++i) {
      const uint32_t off = pr.U32(kFb2Table + 4 * static_cast<size_t>(i));
      // An offset inside the file leaves at least one byte, so an empty span from GetTile can only
      // mean a number outside the table.
      ok = off < picture_.size();
      if (ok) tiles_.push_back(ByteSpan(picture_).subspan(off));
    }
  }
  if (!ok) {
    AddLogLinef(-1, "不正確的場景SHAPE檔格式: %s\\%s", "Map", fb2.c_str());
    return fail();
  }
  // Kept as spans of opaque pixels for drawing, each tile as it is first
  // drawn (drawn from its data when memory runs short).
  spans_.Prepare(tiles_, tw, th);
  // The tile map: columns and rows, and a tile number for every cell.
  LeReader mr{ByteSpan(map_)};
  const int32_t cols = mr.U16(kMplCols), rows = mr.U16(kMplRows);
  const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  // Draw wraps by columns and rows, so neither may be 0. Each cell takes 2 bytes: a 20 x 15 map
  // needs 600 bytes from offset 11.
  if (!mr.ok || cols == 0 || rows == 0 || !mr.Has(kMplCells, cells * 2)) {
    AddLogLinef(-1, "不正確的場景地圖檔格式: %s\\%s", "Map", mpl.c_str());
    return fail();
  }
  cells_.resize(cells);
  // Tile numbers are not compared with the tile count here; GetTile turns down those outside it at
  // drawing time.
  for (size_t i = 0; i < cells; ++i) cells_[i] = mr.U16(kMplCells + 2 * i);

  tileW_ = tw;
  tileH_ = th;
  cols_ = cols;
  rows_ = rows;
  accX_ = accY_ = 0;
  // The addresses are kept, not the values, so the scene's scroll variables must outlive the
  // loaded layer.
  scrollX_ = scrollX;
  scrollY_ = scrollY;
  loaded_ = 1;
  return true;
}

// Files, tile views and spans go together since the views point into picture_. The record, flag
// and automatic scroll stay; Load overwrites them.
void clPicLayer::Release() {
  map_ = Bytes();
  picture_ = Bytes();
  tiles_ = std::vector<ByteSpan>();
  spans_ = clTileSpans();
  cells_ = std::vector<uint16_t>();
  tileW_ = tileH_ = cols_ = rows_ = 0;
  scrollX_ = scrollY_ = nullptr;
  loaded_ = 0;
}

// A step of 50 moves the picture one pixel every second call.
void clPicLayer::Update() {
  accX_ += rec_.stepX;
  accY_ += rec_.stepY;
}

void clPicLayer::EnterDrawList() {
  if (loaded_ != 0 && gFlagMap.GetFlag(flag_.data())) gEngine.AddDraw(this, rec_.depth);
}

void clPicLayer::Offset(int64_t& ox, int64_t& oy) const {
  // Parallax 500, scroll 300 and accX_ 250 give 150 - 2 = 148. A positive step therefore moves the
  // picture right, against the scene's scroll. The product is taken in 64 bits so that a large
  // scroll cannot overflow it.
  ox = int64_t{rec_.parallaxX} * Scroll(scrollX_) / 1000 - accX_ / 100;
  oy = int64_t{rec_.parallaxY} * Scroll(scrollY_) / 1000 - accY_ / 100;
}

ByteSpan clPicLayer::GetTile(int32_t i) const {
  if (i < 0 || i >= static_cast<int32_t>(tiles_.size())) return {};
  return tiles_[static_cast<size_t>(i)];
}

void clPicLayer::DrawTile(clImage* dst, int32_t x, int32_t y, int32_t tile, const EffectParams& params,
                          int32_t mode) const {
  if (dst == nullptr) return;
  const ByteSpan data = GetTile(tile);
  // A tile is drawn whole or not at all. On a 640 wide image with 64 wide tiles, x may run from 0
  // to 575.
  if (data.empty() || x < 0 || y < 0 || x >= dst->GetWidth() - tileW_ || y >= dst->GetHeight() - tileH_) return;
  spans_.Draw(tile, dst, x, y, mode, params);
}

void clPicLayer::Draw() {
  if (loaded_ == 0) return;
  int64_t ox = 0, oy = 0;
  Offset(ox, oy);
  const int64_t worldW = int64_t{tileW_} * cols_, worldH = int64_t{tileH_} * rows_;
  // Wrapping into one map size makes the picture repeat and keeps the indices valid for negative
  // offsets. With 10 columns of 64, an offset of -10 becomes 630: column 9, 54 pixels into it, so
  // the first tile starts 54 pixels further left.
  ox = FloorMod(ox, worldW);
  oy = FloorMod(oy, worldH);
  const int32_t c0 = static_cast<int32_t>(ox / tileW_), r0 = static_cast<int32_t>(oy / tileH_);
  const int32_t x0 = gSettings.tileWidth - static_cast<int32_t>(ox % tileW_) + 8;
  const int32_t y0 = gSettings.tileHeight - static_cast<int32_t>(oy % tileH_);

  // The parameter slots are integers, so table addresses are cast to fit, and their meaning
  // depends on the mode. A blend other than 1 or 2 draws with mode 0 and empty parameters.
  EffectParams params;
  int32_t mode = 0;
  if (rec_.blend == 1) {
    mode = 14;
    params[0] = reinterpret_cast<intptr_t>(gDarkTable);
    params[1] = reinterpret_cast<intptr_t>(gMaxChannelTable);
  } else if (rec_.blend == 2) {
    mode = 1;
    params[0] = reinterpret_cast<intptr_t>(gAlphaTable);
    params[1] = 14;
  }
  const int32_t rowsOnScreen = gScreen.GetHeight() / tileH_, colsOnScreen = gScreen.GetWidth() / tileW_;
  for (int32_t k = 0; k < rowsOnScreen; ++k) {
    const int32_t row = (r0 + k) % rows_;
    const uint16_t* cells = cells_.data() + static_cast<size_t>(row) * cols_;
    const int32_t y = y0 + k * tileH_;
    int32_t col = c0 % cols_;
    for (int32_t j = 0; j < colsOnScreen; ++j) {
      DrawTile(&gScreen, x0 + j * tileW_, y, cells[col], params, mode);
      // The column wraps back to 0 at the map's right edge, as the row does above, so a map
      // smaller than the screen repeats.
      if (++col == cols_) col = 0;
    }
  }
}

// Only page 0 exists; another number is logged but still answered. The result is the layer's own
// array, overwritten by the next call.
int32_t* clPicLayer::GetLayerInfo(int32_t* page) {
  if (page != nullptr && *page != 0) AddLogLine("讀取層頁時不正確的參數", -1);
  int64_t ox = 0, oy = 0;
  Offset(ox, oy);
  info_[1] = static_cast<int32_t>(ox);
  info_[2] = static_cast<int32_t>(oy);
  return info_;
}

// --- Animated layer ---

bool clAniLayer::Load(const AniLayerRecord& record, const int32_t* scrollX, const int32_t* scrollY) {
  Release();
  rec_ = record;
  if (!CheckNames(rec_.name, rec_.flag)) {
    Release();
    return false;
  }
  flag_ = rec_.flag;
  const std::string sf2 = std::string(rec_.name.data()) + ".sf2";
  std::optional<Bytes> image = LoadDataFile("Map", sf2);
  if (!image) {
    AddLogLinef(-1, "找不到場景動畫檔: %s\\%s", "Map", sf2.c_str());
    Release();
    return false;
  }
  if (!ani_.Attach(std::make_shared<const Bytes>(std::move(*image)), false)) {
    AddLogLinef(-1, "不正確的動畫檔格式: %s\\%s", "Map", sf2.c_str());
    Release();
    return false;
  }
  scrollX_ = scrollX;
  scrollY_ = scrollY;
  loaded_ = 1;
  return true;
}

// Load calls this first, so it also runs on a layer that has loaded nothing yet.
void clAniLayer::Release() {
  ani_.Free();
  scrollX_ = scrollY_ = nullptr;
  loaded_ = 0;
}

int32_t clAniLayer::GetDrawDepth() const {
  // The sum is taken wide: a depth near the 32-bit limits stays at the limit.
  const int64_t d = int64_t{rec_.y} + rec_.depth + 11;
  return static_cast<int32_t>(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void clAniLayer::EnterDrawList() {
  // The depth comes from the record alone, so scrolling does not change it.
  if (loaded_ != 0 && gFlagMap.GetFlag(flag_.data())) gEngine.AddDraw(this, GetDrawDepth());
}

// The story flag is not asked here, so a hidden layer's animation runs on.
void clAniLayer::PostUpdate() {
  if (loaded_ != 0) ani_.Step(1, 1);
}

int32_t clAniLayer::OffsetX() const {
  // This is a position, not a displacement as in clPicLayer::Offset, so the scroll is subtracted:
  // x 400, parallax 1000 and scroll 120 give 280.
  return static_cast<int32_t>(rec_.x - int64_t{rec_.parallaxX} * Scroll(scrollX_) / 1000);
}

int32_t clAniLayer::OffsetY() const {
  return static_cast<int32_t>(rec_.y - int64_t{rec_.parallaxY} * Scroll(scrollY_) / 1000);
}

void clAniLayer::Draw() {
  if (loaded_ == 0) return;
  // One settings tile is added on both axes, the same margin the picture layers start from.
  ani_.DrawFrame(&gScreen, OffsetX() + gSettings.tileWidth, OffsetY() + gSettings.tileHeight, -1, EffectParams{}, 0,
                 true);
}

int32_t* clAniLayer::GetLayerInfo(int32_t* page) {
  if (page != nullptr && *page != 0) AddLogLine("讀取層頁時不正確的參數", -1);
  // These are the frame origin before Draw adds its margin.
  info_[1] = OffsetX();
  info_[2] = OffsetY();
  return info_;
}
