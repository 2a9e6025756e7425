// Commands 8 and 9: a unit walked by a list of direction steps, and a unit
// moved through a list of points.
#include <cstring>
#include <string_view>

#include "battle/scene.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "engine/types.h"
#include "events/sceeve.h"

namespace {
constexpr size_t kUnit = 4;
namespace steps {
constexpr size_t kWait = 41, kBlock = 38;
}  // namespace steps
namespace points {
constexpr size_t kFlag = 70, kFlagWidth = 16, kTerminator = 86, kWait = 87, kBlock = 84;
}  // namespace points
constexpr char kAlwaysSet[] = "無";
}  // namespace

void clSceEve::SetMTIcon(const uint8_t* line) {
  const int32_t unit = LeReader{ByteSpan(line, LineLength(8))}.U16(kUnit);
  if (unit >= gScene.GetIconCount()) {
    LineFault("SetMTIcon, ", "扁扁人編號超出範圍:%d", unit);
    return;
  }
  SceneEventRecord e;
  e.SetType(2);
  e.SetI32(sev::cmds::kUnit, unit);
  std::memcpy(&e.Image()[9], line + kUnit, steps::kBlock);
  gScene.AddSceneEvent(e);
  if (line[steps::kWait] != 0) Wait();
}

void clSceEve::SetMCIcon(uint8_t* line) {
  const int32_t unit = LeReader{ByteSpan(line, LineLength(9))}.U16(kUnit);
  if (unit >= gScene.GetIconCount()) {
    LineFault("SetMCIcon, ", "扁扁人編號超出範圍:%d", unit);
    return;
  }
  if (line[points::kTerminator] != 0) {
    LineFault("SetMCIcon, ", "旗標名稱過長");
    return;
  }
  // An empty or unknown flag name becomes "無" (always set) in the line itself,
  // so the fault is reported once.
  char* name = reinterpret_cast<char*>(line + points::kFlag);
  const std::string_view view(name, strnlen(name, points::kFlagWidth));
  const bool known = !view.empty() && gFlagMap.IsDefined(view);
  if (!view.empty() && !known) {
    LineFault("SetMCIcon, ", "無效旗標名稱:%.*s", static_cast<int>(view.size()), view.data());
  }
  if (!known) {
    std::memset(name, 0, points::kFlagWidth);
    std::memcpy(name, kAlwaysSet, sizeof kAlwaysSet - 1);
  }
  const clIcon* icon = gScene.GetIcon(unit);
  SceneEventRecord e;
  e.SetType(3);
  e.SetI32(sev::coords::kUnit, unit);
  std::memcpy(&e.Image()[9], line + kUnit, points::kBlock);
  e.SetI32(sev::coords::kLastX, icon->GetX());
  e.SetI32(sev::coords::kLastY, icon->GetY());
  gScene.AddSceneEvent(e);
  if (line[points::kWait] != 0) Wait();
}
