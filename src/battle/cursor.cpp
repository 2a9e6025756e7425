/*
 * Shows the map cursor with its fading trail, a glow on the unit beneath it and the tiles of the
 * current range. Load must succeed first; until then MoveTo and EnterDrawList do nothing.
 * EnterDrawList queues the cursor and glow sprites and registers the object itself, whose Draw
 * paints the range tiles. PostUpdate then advances the animations and restores the default
 * visibility and form, so a hidden cursor or another form has to be set again after it.
 */
#include "battle/cursor.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "battle/scene.h"
#include "data/icon.h"
#include "engine/datafile.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

clCursor gCursor;

namespace {

// A sprite's corner from a place on the map, saturated: a unit or a script
// may put the cursor near the ends of the 32-bit range.
int32_t PartCorner(int32_t at, int32_t part) {
  // Only the lower end is limited, so part must not be negative.
  return static_cast<int32_t>(std::max<int64_t>(int64_t{at} - part, INT32_MIN));
}

// Glow channels (0-255) by row and phase.
constexpr uint8_t kGlowR[3][12] = {{72, 64, 56, 56, 56, 48, 48, 48, 56, 56, 56, 64},
                                   {248, 224, 200, 176, 152, 128, 64, 128, 152, 176, 200, 224},
                                   {208, 184, 136, 104, 56, 32, 16, 32, 56, 104, 136, 184}};
constexpr uint8_t kGlowG[3][12] = {{88, 64, 48, 40, 32, 16, 0, 16, 32, 40, 48, 64},
                                   {64, 48, 40, 32, 24, 16, 0, 16, 24, 32, 40, 48},
                                   {192, 184, 160, 144, 112, 88, 64, 88, 112, 144, 160, 184}};
constexpr uint8_t kGlowB[3][12] = {{240, 216, 192, 176, 160, 112, 72, 112, 160, 176, 192, 216},
                                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                   {64, 48, 32, 24, 16, 8, 8, 8, 16, 24, 32, 48}};

// A scroll pointer that was not set counts as no scrolling.
int32_t Read(const int32_t* p) { return p != nullptr ? *p : 0; }

}  // namespace

clCursor::clCursor() = default;
clCursor::~clCursor() { Release(); }

// Packs the channels into 15 bits, five each with red on top: 248, 64, 0 becomes 31 * 1024 + 8 *
// 32 = 32000. Row and phase are limited to the tables.
uint16_t clCursor::GlowColour(int32_t row, int32_t phase) {
  row = std::clamp(row, 0, 2);
  phase = std::clamp(phase, 0, 11);
  return static_cast<uint16_t>((kGlowR[row][phase] / 8) * 1024 + (kGlowG[row][phase] / 8) * 32 + kGlowB[row][phase] / 8);
}

bool clCursor::Load(const int32_t* scrollX, const int32_t* scrollY) {
  std::optional<Bytes> range = LoadDataFile("Data", "RangAni.sf2");
  if (!range) {
    AddLogLinef(-1, "找不到移動範圍顯示動畫: %s\\%s", "Data", "RangAni.sf2");
    Release();
    return false;
  }
  // The pointers are kept and read again on later frames, so the scroll values must outlive their
  // use by the cursor.
  scrollX_ = scrollX;
  scrollY_ = scrollY;
  rangeBank_.Attach(std::make_shared<const Bytes>(std::move(*range)), false);

  std::optional<Bytes> cursor = LoadDataFile("Data", "Cusor.sf2");
  if (!cursor) {
    AddLogLinef(-1, "找不到游標檔: %s\\%s", "Data", "cusor.sf2");
    Release();
    return false;
  }
  SpriteRecord rec;
  rec.dst = &gScreen;
  rec.x = -kPartX;
  rec.y = -kPartY;
  rec.depth = kDefaultDepth;
  rec.image = std::make_shared<const Bytes>(std::move(*cursor));
  rec.loop = 1;
  rec.frameStep = 1;
  rec.mode = 0;
  rec.cameraX = scrollX;
  rec.cameraY = scrollY;
  sprite_.Init(rec);
  depth_ = kDefaultDepth;
  Reset(1);
  loaded_ = 1;
  return true;
}

void clCursor::Reset(uint8_t visible) {
  visible_ = visible;
  form_ = 0;
  x_ = y_ = 0;
  HideRange();
}

void clCursor::MoveTo(int32_t x, int32_t y) {
  if (loaded_ == 0) return;
  // A trail is left only by a visible cursor that really changes place, and only while the trail
  // length is positive.
  if (visible_ != 0 && sprite_.GetAni().HasFile() && (x != x_ || y != y_) && gCursorTrail > 0) {
    SpriteRecord rec;
    rec.dst = &gScreen;
    // Uses the old position, so this has to run before x_ and y_ are overwritten.
    rec.x = PartCorner(x_, kPartX);
    rec.y = PartCorner(y_, kPartY);
    rec.depth = kTrailDepth;
    rec.image = sprite_.GetAni().GetImage();
    rec.loop = 1;
    // Starts on the frame the cursor shows now, so the trail matches it.
    rec.startFrame = sprite_.GetAni().GetFrame();
    rec.mode = 1;
    rec.params[0] = reinterpret_cast<intptr_t>(gAlphaTable);
    rec.params[1] = 0;
    rec.params[2] = 32767;
    rec.lifetime = gCursorTrail;
    rec.cameraX = scrollX_;
    rec.cameraY = scrollY_;
    gEffectPool.Add(clEffectPool::kModeFade, rec);
  }
  x_ = x;
  y_ = y;
}

void clCursor::ShowRange(const RangeData& range, int32_t mode) {
  range_ = range;
  rangeMode_ = mode;
}

void clCursor::Release() {
  sprite_.Release();
  overlay_.Release();
  rangeBank_.Free();
  loaded_ = 0;
}

void clCursor::EnterDrawList() {
  if (loaded_ == 0 || visible_ == 0) return;
  sprite_.GetAni().SetGroup(form_);
  gEngine.AddDraw(this, kRangeDepth);

  // On a free tile the cursor gets a fixed depth; over a unit it takes the unit's y plus 10, so
  // its depth follows the unit's place on the map.
  int32_t depth = kFreeDepth;
  const int32_t unit = gScene.GetIconAt(x_, y_);
  if (unit >= 0) {
    clIcon* icon = gScene.GetIcon(unit);
    // The sprite record takes addresses, so the scroll values are copied into members rather than
    // locals.
    viewX_ = Read(scrollX_);
    viewY_ = Read(scrollY_);
    const int32_t camp = icon->GetCharData()->GetData(attr::kCamp);
    const int32_t row = camp == 1 ? 0 : camp == 3 ? 1 : 2;
    // Each phase lasts two calls, so the glow repeats after 24. The counter advances only while a
    // unit is under the cursor.
    const int32_t phase = static_cast<int32_t>((glowCounter_ / 2) % 12);
    ++glowCounter_;
    const uint16_t colour = GlowColour(row, phase);
    if (icon->GetSpriteData() != nullptr) {
      SpriteRecord rec;
      rec.dst = &gScreen;
      rec.x = PartCorner(icon->GetX(), kPartX);
      rec.y = PartCorner(icon->GetY(), kPartY - 1);
      rec.depth = kGlowDepth;
      rec.image = icon->GetSpriteImage();
      rec.loop = 0;
      rec.mode = 16;
      rec.params[0] = colour;
      rec.params[1] = 1;
      rec.params[2] = 1;
      rec.cameraX = &viewX_;
      rec.cameraY = &viewY_;
      if (overlay_.Init(rec)) {
        // Takes over the unit's current frame, so the glow has the same outline.
        overlay_.GetAni().SetFrame(icon->GetSprite().GetFrame(), -1);
        overlay_.EnterDrawList();
      }
    }
    depth = icon->GetY() + 10;
  }
  depth_ = depth;
  sprite_.SetOffsetX(x_);
  sprite_.SetOffsetY(y_);
  sprite_.SetDepth(depth_);
  sprite_.EnterDrawList();
}

void clCursor::PostUpdate() {
  rangeBank_.StepInGroup(rangeMode_, 1);
  sprite_.GetAni().StepInGroup(form_, 1);
  visible_ = 1;
  depth_ = kDefaultDepth;
  form_ = 1;
}

void clCursor::Draw() {
  if (!rangeBank_.HasFile()) return;
  // Limits the count to the size of the result arrays, so the loop cannot index past them.
  const int32_t count = std::clamp<int32_t>(range_.count, 0, static_cast<int32_t>(range_.resultX.size()));
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  const int32_t sx = Read(scrollX_), sy = Read(scrollY_);
  const EffectParams none;
  for (int32_t i = 0; i < count; ++i) {
    // Tile bytes are signed: 0xFF means -1, whose far edge, (-1 + 1) * tw, is map position 0.
    const int32_t cx = static_cast<int8_t>(range_.resultX[static_cast<size_t>(i)]);
    const int32_t cy = static_cast<int8_t>(range_.resultY[static_cast<size_t>(i)]);
    rangeBank_.DrawFrame(&gScreen, (cx + 1) * tw - kPartX - sx, (cy + 1) * th - kPartY - sy, -1, none, 0, false);
  }
}

// Goes further than Release, which leaves the position, range, scroll pointers and glow counter as
// they were.
void clCursor::ResetForTests() {
  Release();
  visible_ = 0;
  form_ = 0;
  x_ = y_ = 0;
  scrollX_ = scrollY_ = nullptr;
  range_ = RangeData();
  rangeMode_ = 0;
  depth_ = kDefaultDepth;
  viewX_ = viewY_ = 0;
  glowCounter_ = 0;
}
