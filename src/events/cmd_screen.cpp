// Command 14, the screen: freeze and delay, view glides and jumps, shakes,
// brightness, colour layers and flashes over the view.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "battle/scene.h"
#include "data/flagmap.h"
#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/types.h"
#include "events/sceeve.h"

namespace {
constexpr size_t kSub = 4, kP1 = 5, kP2 = 9, kP3 = 13, kP4 = 17, kP5 = 21, kP6 = 25, kP7 = 29, kP8 = 33, kP9 = 37,
                 kDuration = 45, kPixels = 49, kFlag = 50, kFlagWidth = 16, kWait = 67;
// Every scene event of the command takes the 64 bytes from the sub-operation on.
constexpr size_t kBlock = 64, kBlockAt = 9;
constexpr int32_t kLastSub = 11;
constexpr int32_t kForever = 2000000000;
constexpr uint16_t kWhite = 0x7FFF;

int32_t ToPixels(int32_t v, int32_t tile, bool pixels) {
  return pixels ? v : static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v) * tile));
}
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Level(int32_t v) { return std::clamp(v, 0, 32); }
}  // namespace

void clSceEve::CmdScreen(uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(14))};
  const int32_t sub = r.U8(kSub);
  const int32_t p1 = r.I32(kP1), p2 = r.I32(kP2), p3 = r.I32(kP3), p4 = r.I32(kP4), p5 = r.I32(kP5), p6 = r.I32(kP6),
                p7 = r.I32(kP7), p8 = r.I32(kP8), p9 = r.I32(kP9);
  const int32_t duration = r.I32(kDuration);
  const bool pixels = r.U8(kPixels) != 0;
  const bool wait = r.U8(kWait) != 0;
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;

  if (sub >= 6 && sub <= 8) {
    line[kFlag + kFlagWidth] = 0;
    const char* name = reinterpret_cast<const char*>(line + kFlag);
    const std::string_view flag(name, strnlen(name, kFlagWidth));
    if (!flag.empty() && !gFlagMap.IsDefined(flag)) {
      LineFault("", "無效的旗標名稱:%.*s", static_cast<int>(flag.size()), flag.data());
      return;
    }
    // Waiting on an effect without an end would hold the game for good; only
    // a shake that decays (its decay above 0) ends by itself.
    if (wait && duration < 1 && !(sub == 6 && p4 > 0)) {
      LineFault("", "無限循環發生");
      return;
    }
  }
  if (sub > kLastSub) {
    LineFault("", "無效的畫面命令");
    return;
  }

  SceneEventRecord ev;
  std::memcpy(&ev.Image()[kBlockAt], line + kSub, kBlock);
  auto post = [&](int32_t type) {
    ev.SetType(type);
    gScene.AddSceneEvent(ev);
    if (wait) Wait();
  };
  // A glide of the view to (x, y) from where it stands.
  auto glideTo = [&](int32_t x, int32_t y) {
    ev.SetI32(sev::view::kStartX, gScene.GetViewX());
    ev.SetI32(sev::view::kStartY, gScene.GetViewY());
    ev.SetI32(sev::view::kTargetX, x);
    ev.SetI32(sev::view::kTargetY, y);
    post(10);
  };
  // A move of the view by (dx, dy).
  auto glideBy = [&](int32_t dx, int32_t dy) {
    ev.SetI32(sev::view::kMovedX, 0);
    ev.SetI32(sev::view::kMovedY, 0);
    ev.SetI32(sev::view::kDX, dx);
    ev.SetI32(sev::view::kDY, dy);
    post(10);
  };
  // A box over the whole view.
  auto viewBox = [&](const std::array<uint16_t, 4>& corners, int32_t level0, int32_t level1, int32_t depth,
                     int32_t mode, int32_t lifetime) {
    ColorBoxRecord box;
    box.dst = &gScreen;
    box.x = tw;
    box.y = th;
    box.width = gSettings.viewWidth;
    box.height = gSettings.viewHeight;
    box.corners = corners;
    box.params[0] = level0;
    box.params[1] = level1;
    box.depth = depth;
    box.drawMode = mode;
    box.lifetime = lifetime;
    return gColorBoxPool.Add(box);
  };

  switch (sub) {
    case 0:
      gScene.Freeze();
      ev.SetType(9);
      gScene.AddSceneEvent(ev);
      Wait();
      break;
    case 1:
      // A delay always waits: without it the next line would run in this frame.
      ev.SetType(9);
      gScene.AddSceneEvent(ev);
      Wait();
      break;
    case 2: glideTo(ToPixels(p1, tw, pixels), ToPixels(p2, th, pixels)); break;
    case 3: glideBy(ToPixels(p1, tw, pixels), ToPixels(p2, th, pixels)); break;
    case 4: gScene.SetViewPos(ToPixels(p1, tw, pixels), ToPixels(p2, th, pixels)); break;
    case 5:
      gScene.SetViewPos(WrapAdd(gScene.GetViewX(), ToPixels(p1, tw, pixels)),
                        WrapAdd(gScene.GetViewY(), ToPixels(p2, th, pixels)));
      break;
    case 6:
      ev.SetI32(sev::shake::kAppliedX, 0);
      ev.SetI32(sev::shake::kAppliedY, 0);
      post(11);
      break;
    case 7:
    case 8: {
      const bool layer = sub == 8;
      const std::array<uint16_t, 4> corners =
          layer ? std::array<uint16_t, 4>{static_cast<uint16_t>(p5), static_cast<uint16_t>(p7),
                                          static_cast<uint16_t>(p6), static_cast<uint16_t>(p8)}
                : std::array<uint16_t, 4>{kWhite, kWhite, kWhite, kWhite};
      const int32_t n = viewBox(corners, layer ? Level(p3) : 0, Level(p1), layer ? p9 : p3, 2,
                                duration < 1 ? kForever : duration);
      if (n < 0) return;
      ev.SetI32(sev::fade::kBox, n);
      post(12);
      break;
    }
    case 9: {
      if (p5 < 1) LineFault("", "錯誤的出現時間");
      if (duration < 1) LineFault("", "錯物的持續時間");
      const int32_t n = viewBox({static_cast<uint16_t>(p1), static_cast<uint16_t>(p3), static_cast<uint16_t>(p2),
                                 static_cast<uint16_t>(p4)},
                                0, 0, p9, 0, duration);
      if (n < 0) return;
      ev.SetI32(sev::boxblink::kBox, n);
      post(13);
      break;
    }
    case 10:
    case 11: {
      // P1's variable is read before P2's, so their faults are logged in that order.
      const int32_t x = ToPixels(gScene.GetVer(p1), tw, pixels);
      const int32_t y = ToPixels(gScene.GetVer(p2), th, pixels);
      if (sub == 10) {
        glideTo(x, y);
      } else {
        glideBy(x, y);
      }
      break;
    }
    default:
      break;
  }
}
