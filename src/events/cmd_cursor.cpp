// Command 13, the map cursor: shown for a time, glided or jumped to a point
// or a unit, given a form.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/icon.h"
#include "engine/settings.h"
#include "engine/types.h"
#include "events/sceeve.h"

namespace {
constexpr size_t kSub = 4, kP5 = 5, kP9 = 9, kP13 = 13, kP17 = 17, kFollow = 21, kPixels = 22, kShow = 23, kWait = 24;
constexpr int32_t kLastSub = 5;

int32_t ToPixels(int32_t v, int32_t tile, bool pixels) {
  return pixels ? v : static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v) * tile));
}

// The whole part of the square root of a non-negative value.
uint64_t IntSqrt(unsigned __int128 v) {
  auto r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(v)));
  while (static_cast<unsigned __int128>(r) * r > v) --r;
  while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Frames of a glide over the distance at twice the cursor speed, rounded up.
// The squares are taken in 64 bits and summed in 128: 32-bit positions far
// apart would overflow.
int32_t GlideFrames(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{x1} - x0));
  const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{y1} - y0));
  const unsigned __int128 sum = static_cast<unsigned __int128>(dx * dx) + dy * dy;
  const int64_t d = static_cast<int64_t>(IntSqrt(sum));
  const int64_t s = 2 * int64_t{clScene::CursorSpeed()};
  return static_cast<int32_t>((d + s - 1) / s);
}
}  // namespace

void clSceEve::CmdCursor(const uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(13))};
  const int32_t sub = r.U8(kSub);
  if (sub > kLastSub) {
    LineFault("", "無效的游標命令");
    return;
  }
  const int32_t p5 = r.I32(kP5), p9 = r.I32(kP9), p13 = r.I32(kP13), p17 = r.I32(kP17);
  const int32_t follow = r.U8(kFollow), show = r.U8(kShow), wait = r.U8(kWait);
  const bool pixels = r.U8(kPixels) != 0;
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;

  // A glide of the cursor from where it stands; sub-operations 1 and 3.
  auto glide = [&](int32_t tx, int32_t ty, int32_t time, int32_t form) {
    const int32_t sx = gCursor.GetX(), sy = gCursor.GetY();
    if (time <= 0) time = GlideFrames(sx, sy, tx, ty);
    SceneEventRecord ev;
    ev.SetType(15);
    ev.SetI32(sev::freeglide::kForm, form);
    ev.SetI32(sev::freeglide::kShow, show);
    ev.SetI32(sev::freeglide::kStartX, sx);
    ev.SetI32(sev::freeglide::kStartY, sy);
    ev.SetI32(sev::freeglide::kFollow, follow);
    ev.SetI32(sev::freeglide::kFrames, time);
    ev.SetI32(sev::freeglide::kTargetX, tx);
    ev.SetI32(sev::freeglide::kTargetY, ty);
    ev.SetI32(sev::freeglide::kWait, wait);
    gScene.AddSceneEvent(ev);
    if (wait != 0) Wait();
  };
  // The unit named at offset 5, or null with the command's line.
  auto unitAt = [&]() -> const clIcon* {
    const clIcon* icon = p5 >= 0 && p5 < gScene.GetIconCount() ? gScene.GetIcon(p5) : nullptr;
    if (icon == nullptr) LineFault("", "不正確的人員編號");
    return icon;
  };

  switch (sub) {
    case 0: {
      if (p5 <= 0) LineFault("", "無效的遲延時間:%d", p5);
      SceneEventRecord ev;
      ev.SetType(14);
      ev.SetI32(sev::showcursor::kWait, wait);
      ev.SetI32(sev::showcursor::kFrames, p5);
      gScene.AddSceneEvent(ev);
      // No wait here: the next lines run in this frame, the event holds the
      // runner from the next frame on.
      break;
    }
    case 1:
      glide(ToPixels(p5, tw, pixels), ToPixels(p9, th, pixels), p13, p17);
      break;
    case 2:
      FocusTile(ToPixels(p5, tw, pixels), ToPixels(p9, th, pixels), follow);
      break;
    case 3:
      if (const clIcon* icon = unitAt()) glide(icon->GetX(), icon->GetY(), p9, p13);
      break;
    case 4:
      if (const clIcon* icon = unitAt()) FocusTile(icon->GetX(), icon->GetY(), follow);
      break;
    case 5: {
      if (p5 <= 0) LineFault("", "無效的遲延時間:%d", p5);
      SceneEventRecord ev;
      ev.SetType(16);
      ev.SetI32(sev::form::kShow, show);
      ev.SetI32(sev::form::kForm, p9);
      ev.SetI32(sev::form::kWait, wait);
      ev.SetI32(sev::form::kFrames, p5);
      gScene.AddSceneEvent(ev);
      if (wait != 0) Wait();
      break;
    }
    default:
      break;
  }
}
