// Whole-screen effects: boxes of the colour-box pool laid over the visible
// area at depth p0 × 100 (flash 37, fade 38, light 39, colour cycle 40,
// mosaic 44, zoom 53) and the saved screen (41). A command that steers its
// box keeps the box's pool number and lets go as soon as that box is gone.
#include "combat/combat.h"
#include "combat/command_table.h"
#include "combat/effects.h"
#include "engine/blitrequest.h"
#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/settings.h"

using fx_internal::Clamp32;
using fx_internal::Lerp;

namespace {
constexpr int32_t kBoxSolid = 0, kBoxTranslucent = 1, kBoxBlend = 2, kBoxXor = 3, kBoxGrey = 4, kBoxMosaic = 5,
                  kBoxZoom = 6;

// Scratch places of a box command: its box number, the lifetime it was
// given and the depth, to know the box again at every step.
constexpr size_t kBoxSlot = 12, kBoxLife = 13, kBoxDepth = 14;

int32_t BoxDepth(int32_t p0) { return Clamp32(int64_t{p0} * 100); }
}  // namespace

int32_t clCombat::AddScreenBox(CommandSlot& s, int32_t colour, int32_t drawMode, int32_t living,
                               std::initializer_list<int32_t> params) {
  ColorBoxRecord r;
  r.dst = &gScreen;
  r.x = gSettings.tileWidth;
  r.y = gSettings.tileHeight;
  r.width = gSettings.viewWidth;
  r.height = gSettings.viewHeight;
  r.corners.fill(static_cast<uint16_t>(colour));
  size_t i = 0;
  for (int32_t v : params) r.params[i++] = v;
  r.depth = BoxDepth(s.params[0]);
  r.drawMode = drawMode;
  // A box is drawn lifetime + 1 frames.
  r.lifetime = Clamp32(int64_t{living} - 1);
  const int32_t box = gColorBoxPool.Add(r);
  s.params[kBoxSlot] = box;
  s.params[kBoxLife] = r.lifetime;
  s.params[kBoxDepth] = r.depth;
  return box;
}

clColorBox* clCombat::OwnBox(const CommandSlot& s) {
  clColorBox* box = gColorBoxPool.GetBox(s.params[kBoxSlot]);
  if (box == nullptr || !box->IsCreated()) return nullptr;
  // Each frame's PostUpdate counts the box down once after it was made.
  const ColorBoxRecord& r = box->GetRecord();
  if (int64_t{r.lifetime} != int64_t{s.params[kBoxLife]} - s.count || r.depth != s.params[kBoxDepth]) return nullptr;
  return box;
}

void clCombat::ExecScreenEffect(CommandSlot& s) {
  auto& p = s.params;
  const int32_t c = s.count;
  switch (s.code) {
    case combatcmd::kScreenFlash: {  // depth, on, off, n, colour
      const int32_t on = p[1], off = std::max(p[2], 0), n = p[3], colour = p[4];
      if (c >= n || on < 1 || n < 2) {
        s.active = 0;
        return;
      }
      if (c % (int64_t{on} + off) == 0) {
        if (colour >= 0) {
          AddScreenBox(s, colour, kBoxSolid, on, {});
        } else {
          AddScreenBox(s, 0, kBoxXor, on, {0x7FFF});
        }
      }
      ++s.count;
      return;
    }
    case combatcmd::kScreenFade:     // depth, from, to, n, colour
    case combatcmd::kScreenLight:    // depth, from, to, n, colour
    case combatcmd::kScreenCycle:    // depth, colour, period, n
    case combatcmd::kScreenMosaic:   // depth, w, h, period, n
    case combatcmd::kZoomScreen: {   // depth, w, h, n, life
      const bool parts = s.code == combatcmd::kScreenMosaic || s.code == combatcmd::kZoomScreen;
      const int32_t ws = p[1] / 1000, we = p[1] % 1000, hs = p[2] / 1000, he = p[2] % 1000;
      if (parts && (ws < 1 || we < 1 || hs < 1 || he < 1)) {
        s.active = 0;
        return;
      }
      const int32_t n = s.code == combatcmd::kScreenMosaic ? p[4] : p[3];
      if (c >= n) {
        s.active = 0;
        return;
      }
      const int32_t vw = gSettings.viewWidth, vh = gSettings.viewHeight;
      if (c == 0) {
        int32_t box = -1;
        switch (s.code) {
          case combatcmd::kScreenFade:
            box = AddScreenBox(s, std::max(p[4], 0), kBoxTranslucent, n, {std::clamp(p[1], 0, 16)});
            break;
          case combatcmd::kScreenLight:
            box = AddScreenBox(s, p[4], kBoxBlend, n, {fx_internal::LowPart(p[1])});
            break;
          case combatcmd::kScreenCycle:
            box = AddScreenBox(s, 0, kBoxGrey, n, {0, fx_internal::ColourWord(p[1], false)});
            break;
          case combatcmd::kScreenMosaic:
            box = AddScreenBox(s, 0, kBoxMosaic, n, {ws, hs});
            break;
          default:
            box = AddScreenBox(s, 0, kBoxZoom, p[4],
                               {Clamp32(int64_t{vw} * 100 / ws), Clamp32(int64_t{vh} * 100 / hs), vw, vh});
            break;
        }
        if (box < 0) {
          s.active = 0;
          return;
        }
      }
      clColorBox* box = OwnBox(s);
      if (box == nullptr) {
        s.active = 0;
        return;
      }
      switch (s.code) {
        case combatcmd::kScreenFade:
          ++s.count;
          box->SetParam(0, Lerp(std::clamp(p[1], 0, 16), std::clamp(p[2], 0, 16), s.count, n));
          break;
        case combatcmd::kScreenLight:
          ++s.count;
          box->SetParam(0, Lerp(fx_internal::LowPart(p[1]), fx_internal::LowPart(p[2]), s.count, n));
          box->SetParam(1, Lerp(fx_internal::HighPart(p[1]), fx_internal::HighPart(p[2]), s.count, n));
          break;
        case combatcmd::kScreenCycle:
          box->SetParam(0, p[2] >= 1 ? static_cast<int32_t>(int64_t{c % p[2]} * 31 / p[2]) : 0);
          ++s.count;
          break;
        case combatcmd::kScreenMosaic: {
          const int64_t d = std::max<int64_t>(int64_t{p[3]} - 1, 1), k = c % (d + 1);
          ++s.count;
          box->SetParam(0, Lerp(ws, we, k, d));
          box->SetParam(1, Lerp(hs, he, k, d));
          break;
        }
        default: {
          const int64_t d = std::max<int64_t>(int64_t{n} - 1, 1), k = c % (d + 1);
          ++s.count;
          box->SetParam(0, Clamp32(int64_t{vw} * 100 / Lerp(ws, we, k, d)));
          box->SetParam(1, Clamp32(int64_t{vh} * 100 / Lerp(hs, he, k, d)));
          break;
        }
      }
      return;
    }
    case combatcmd::kSaveScreen: {  // depth, n
      if (c >= p[1]) {
        s.active = 0;
        return;
      }
      gBlitRequest.Queue(&gScreen, gSettings.tileWidth, gSettings.tileHeight, &gScreenCopy, 0, 0, gSettings.viewWidth,
                         gSettings.viewHeight, BoxDepth(p[0]));
      ++s.count;
      return;
    }
    default:
      s.active = 0;
      return;
  }
}
