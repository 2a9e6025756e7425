// Command 12, reinforcements: a group of the map's units arrives, where it
// stands or on the nearest free tiles.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "battle/scene.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/icon.h"
#include "engine/settings.h"
#include "engine/types.h"
#include "events/sceeve.h"

namespace {
constexpr size_t kGroup = 4, kMode = 6;
constexpr int32_t kTerrainTypes = 16;
}  // namespace

void clSceEve::CmdReinforce(const uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(12))};
  int32_t group = r.I16(kGroup);
  const int32_t mode = r.I8(kMode);
  if (group == 0) group = gScene.GetVer(0);
  // Negative groups mark party slots whose member is missing: they never
  // come onto the map.
  if (group < 0) return;
  for (int32_t u = 0; u < gScene.GetIconCount(); ++u) {
    clIcon* icon = gScene.GetIcon(u);
    if (icon == nullptr || icon->GetGroup() != group) continue;
    icon->GetCharData()->SetData(attr::kPresent, 1);
    if (mode == 1) PlaceFree(u);
  }
}

void clSceEve::PlaceFree(int32_t unit) {
  if (unit < 0 || unit >= gScene.GetIconCount()) return;
  clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr) return;
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  const int32_t w = std::max(0, gScene.GetMapWidth() / tw), h = std::max(0, gScene.GetMapHeight() / th);
  const int64_t ux = icon->GetX() / tw, uy = icon->GetY() / th;
  const clCharData* chr = icon->GetCharData();
  const std::array<uint8_t, 16> cost = gClassData.GetMoveCost(chr->GetData(attr::kClass));
  const int32_t movement = chr->GetData(attr::kMovement);

  // The tiles that another present unit holds (the unit itself does not
  // count, whatever its index).
  taken_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon* other = gScene.GetIcon(i);
    if (i == unit || other == nullptr || other->GetCharData()->GetData(attr::kPresent) == 0) continue;
    if (other->GetX() < 0 || other->GetY() < 0) continue;
    const int32_t ox = other->GetX() / tw, oy = other->GetY() / th;
    if (ox < w && oy < h) taken_[static_cast<size_t>(oy) * w + ox] = 1;
  }

  // Only tiles strictly nearer than the best so far are tested, so rows and
  // columns that cannot be nearer are passed over in the same order.
  int64_t bestX = 0, bestY = 0, best = ux + uy;
  for (int32_t y = 0; y < h; ++y) {
    const int64_t dy = std::llabs(y - uy);
    if (dy >= best) continue;
    for (int64_t x = std::max<int64_t>(0, ux - (best - dy) + 1); x < w; ++x) {
      const int64_t d = std::llabs(x - ux) + dy;
      if (d >= best) {
        if (x >= ux) break;
        continue;
      }
      if (taken_[static_cast<size_t>(y) * w + static_cast<size_t>(x)] != 0) continue;
      const uint32_t terrain = gScene.GetLayerData(0, static_cast<int32_t>(x), y);
      if (terrain >= kTerrainTypes || cost[terrain] >= movement) continue;
      bestX = x;
      bestY = y;
      best = d;
    }
  }
  icon->SetPos(static_cast<int32_t>(bestX * tw), static_cast<int32_t>(bestY * th));
}
