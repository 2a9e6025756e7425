// The posters of cursor glides and unit walks: scene events that the move
// selection, the computer turn and the Esc key start.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "battle/cursor.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"

int32_t clScene::MoveCursorTo(int32_t x, int32_t y, int32_t show) {
  if (x < 0 || y < 0) {
    AddLogLinef(-1, "嘗試把游標移動到不正確的座標:%d,%d", x, y);
    return -1;
  }
  const double dx = static_cast<double>(gCursor.GetX()) - x, dy = static_cast<double>(gCursor.GetY()) - y;
  const auto distance = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
  const int64_t perFrame = 2 * CursorSpeed();
  const auto frames = static_cast<int32_t>((distance + perFrame - 1) / perFrame);
  SceneEventRecord r;
  r.SetType(1);
  r.SetI32(sev::glide::kFrames, frames);
  r.SetI32(sev::glide::kTargetX, x);
  r.SetI32(sev::glide::kTargetY, y);
  r.SetI32(sev::glide::kShow, show);
  return AddSceneEvent(r);
}

int32_t clScene::MoveCursorToIcon(int32_t unit, int32_t show) {
  if (unit < 0 || unit >= GetIconCount()) {
    AddLogLinef(-1, "嘗試把游標移動到不存在的角色編號上:%d", unit);
    return -1;
  }
  const clIcon* icon = GetIcon(unit);
  return MoveCursorTo(icon->GetX(), icon->GetY(), show);
}

int32_t clScene::MoveIconAlongRoute(int32_t unit, const RangeData& route) {
  using namespace sev::walk;
  // The walk record names its unit in one byte.
  if (route.pathLength < 1 || unit < 0 || unit >= GetIconCount() || unit > 255) return -1;
  // The record holds 48 directions: a longer path is refused whole.
  if (route.pathLength > kMaxSteps) {
    AddLogLinef(-1, "總移動步數超出範圍: %d", route.pathLength);
    return -1;
  }
  static constexpr std::array<int32_t, 7> kStepPixels{4, 6, 8, 12, 16, 24, 48};
  int32_t speed = 6;
  if (!gKeyInput.IsRButtonDown()) {
    speed = std::clamp(gBaseData.GetMoveSpeed(GetIcon(unit)->GetCharData()->GetData(attr::kBaseId)), 0, 6);
  }
  const int32_t pixels = kStepPixels[static_cast<size_t>(speed)];
  SceneEventRecord r;
  r.SetType(0);
  r.SetU8(kLock, 1);
  r.SetU8(kWait, 1);
  r.SetU8(kFollow, 1);
  r.SetU8(kFramesPerStep, 1);
  r.SetU8(kCount, static_cast<uint8_t>(route.pathLength));
  r.SetI8(kPixels, static_cast<int8_t>(pixels));
  r.SetU8(kUnit, static_cast<uint8_t>(unit));
  for (int32_t i = 0; i < route.pathLength; ++i) {
    // Path codes 1 down, 2 left, 3 up, 4 right; walk directions count from 0.
    r.SetU8(kDirections + static_cast<size_t>(i), static_cast<uint8_t>(route.path[static_cast<size_t>(i)] - 1));
    r.SetU8(kRepeats + static_cast<size_t>(i), static_cast<uint8_t>(gSettings.tileWidth / pixels));
  }
  return AddSceneEvent(r);
}
