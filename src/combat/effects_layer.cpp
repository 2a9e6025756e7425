// Effect commands on one target (a layer, a background piece or a panel):
// colour effects (26-29), waves, splits and deforms (30-32), resizing (33),
// flips (34-36), the saved-screen window (42), rotation (43), mosaic (45) and
// afterimages (24). Each step looks its target up again by id.
#include <cmath>
#include <numbers>

#include "combat/combat.h"
#include "combat/command_table.h"
#include "combat/effects.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/settings.h"

using fx_internal::Clamp32;
using fx_internal::Lerp;

namespace {
// Effect modes handed to SetTargetEffect. A command names its mode in one call and passes -1 in
// the calls that only fill further parameters.
constexpr int32_t kModeNormal = 0, kModeTranslucent = 1, kModeScaled = 2, kModeTint = 3, kModeBlendColour = 4,
                  kModeMirror = 5, kModeXor = 6, kModeTranslucentXor = 7, kModeLight = 10, kModeLightColour = 11,
                  kModeHidden = 15, kModeWindow = 17, kModeRotate = 18, kModeMosaic = 19;

// Effect parameters are pointer-wide integers, so a table travels as its address.
intptr_t AlphaTable() { return reinterpret_cast<intptr_t>(gAlphaTable); }

// The blinking of 27 and 34-36: the first `on` frames of every cycle of
// on + off frames are on.
bool BlinkOn(int64_t c, int32_t on, int32_t off) {
  // The sum is taken in 64 bits and a negative `off` counts as 0. Callers check that `on` is at
  // least 1, which keeps the cycle from being zero. With on 2 and off 3, frames 0 and 1 are on, 2
  // to 4 off, and 5 is on again.
  const int64_t cycle = int64_t{on} + std::max(off, 0);
  return c % cycle < on;
}
}  // namespace

// A panel wins over a layer or sprite with the same id, and the other two lookups are then
// skipped. Code that gets a panel must therefore not touch t.sprite.
clCombat::EffectTarget clCombat::FindEffectTarget(int32_t id) {
  EffectTarget t;
  t.panel = GetPanel(id);
  if (t.panel != nullptr) return t;
  t.layer = GetLayer(id);
  t.sprite = GetTarget(id);
  return t;
}

// Index -1 changes the mode alone, mode -1 a parameter alone. Without a sprite or panel nothing
// happens.
void clCombat::SetTargetEffect(const EffectTarget& t, int32_t index, intptr_t value, int32_t mode) {
  if (t.sprite != nullptr) {
    t.sprite->SetEffect(index, value, mode);
  } else if (t.panel != nullptr) {
    t.panel->SetEffect(index, value, mode);
  }
}

// Runs one step of a colour command, with s.count as the number of steps done. The cycle and the
// flash put the target back to normal mode when they run out; the fade and the light leave their
// last level on it.
void clCombat::ExecColourEffect(CommandSlot& s) {
  auto& p = s.params;
  const EffectTarget t = FindEffectTarget(p[0]);
  if (!t.Found()) {
    s.active = 0;
    return;
  }
  const int32_t c = s.count;
  switch (s.code) {
    case combatcmd::kColourCycle: {  // target, colour, period, n
      if (c >= p[3]) {
        SetTargetEffect(t, -1, 0, kModeNormal);
        s.active = 0;
        return;
      }
      const int32_t period = p[2];
      SetTargetEffect(t, 0, fx_internal::ColourWord(p[1], true), kModeTint);
      // The level climbs through each period and starts again: period 8 gives 0, 3, 7, 11, 15, 19,
      // 23, 27, then 0. It stays below 31, and a period under 1 holds it at 0.
      SetTargetEffect(t, 1, period >= 1 ? static_cast<int32_t>(int64_t{c % period} * 31 / period) : 0, -1);
      ++s.count;
      return;
    }
    case combatcmd::kColourFlash: {  // target, on, off, n, colour
      const int32_t on = p[1], off = p[2], n = p[3], colour = p[4];
      // Unusable values end the command before the target's mode is touched.
      if (on < 1 || n < 2) {
        s.active = 0;
        return;
      }
      if (c >= n) {
        SetTargetEffect(t, -1, 0, kModeNormal);
        s.active = 0;
        return;
      }
      if (!BlinkOn(c, on, off)) {
        SetTargetEffect(t, -1, 0, kModeNormal);
      } else if (colour >= 0) {
        SetTargetEffect(t, 0, colour, kModeHidden);
      } else {
        // A negative colour selects an xor with all fifteen colour bits.
        SetTargetEffect(t, 0, 0x7FFF, kModeXor);
      }
      ++s.count;
      return;
    }
    case combatcmd::kColourFade: {  // target, from, to, n, colour
      const int32_t n = p[3], colour = p[4];
      if (c >= n) {
        s.active = 0;
        return;
      }
      const int32_t from = std::clamp(p[1], 0, 16), to = std::clamp(p[2], 0, 16);
      // Counted before the level is worked out, so that the last step lands exactly on `to`: 0 to
      // 16 in 4 steps gives 4, 8, 12, 16.
      ++s.count;
      const int32_t level = Lerp(from, to, s.count, n);
      // Mode -1 here, because the branches below choose the mode from the colour and the level.
      SetTargetEffect(t, 0, AlphaTable(), -1);
      if (colour == -1) {
        SetTargetEffect(t, 1, level, kModeTranslucentXor);
        // Except for colour -1, level 0 means normal mode, so a fade down to 0 leaves no effect
        // behind.
        SetTargetEffect(t, 2, 0x7FFF, -1);
      } else if (level == 0) {
        SetTargetEffect(t, -1, 0, kModeNormal);
      } else if (colour < -1) {
        SetTargetEffect(t, 1, level, kModeTranslucent);
      } else {
        SetTargetEffect(t, 1, level, kModeBlendColour);
        SetTargetEffect(t, 2, colour, -1);
      }
      return;
    }
    case combatcmd::kColourLight: {  // target, from, to, n, colour
      const int32_t n = p[3], colour = p[4];
      if (c >= n) {
        s.active = 0;
        return;
      }
      ++s.count;
      // The two parts of each packed value move separately: from 3208 to 16 in 4 steps, the high
      // part goes 24, 16, 8, 0 and the low part 10, 12, 14, 16.
      const int32_t high = Lerp(fx_internal::HighPart(p[1]), fx_internal::HighPart(p[2]), s.count, n);
      const int32_t low = Lerp(fx_internal::LowPart(p[1]), fx_internal::LowPart(p[2]), s.count, n);
      SetTargetEffect(t, 0, high, colour >= 0 ? kModeLightColour : kModeLight);
      SetTargetEffect(t, 1, low, -1);
      if (colour >= 0) SetTargetEffect(t, 2, colour, -1);
      return;
    }
    default:
      s.active = 0;
      return;
  }
}

// Runs one step of a shape command. Wave, split and line deform write the sprite's row offsets,
// which they share, so one command finds what another left there; the others set effect modes
// through SetTargetEffect.
void clCombat::ExecShapeEffect(CommandSlot& s) {
  auto& p = s.params;
  const EffectTarget t = FindEffectTarget(p[0]);
  // These codes end on a panel. The row commands use `sprite` without a further check, so this
  // test must stay ahead of them.
  const bool panelEnds = s.code == combatcmd::kWave || s.code == combatcmd::kSplit ||
                         s.code == combatcmd::kLineDeform || s.code == combatcmd::kWindow;
  if (!t.Found() || (t.panel != nullptr && panelEnds)) {
    s.active = 0;
    return;
  }
  clSprite* sprite = t.sprite;
  int32_t* rows = sprite != nullptr ? sprite->GetRowOffsets() : nullptr;
  const int32_t rowCount = sprite != nullptr ? sprite->GetRowOffsetCount() : 0;
  const int32_t c = s.count;
  switch (s.code) {
    case combatcmd::kWave: {  // target, length, amplitude, n
      const int32_t length = p[1], amplitude = p[2], n = p[3];
      if (c < n && length >= 1 && amplitude >= 1) {
        for (int32_t r = 0; r < rowCount; ++r) {
          // Adding the step to the row moves the wave up one row a step. With length 8 and
          // amplitude 10, the peak of 10 is on row 2 at step 0 and on row 1 at step 1.
          const int64_t i = (int64_t{c} + r) % length;
          const double v = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / length) * amplitude;
          rows[r] = static_cast<int32_t>(std::round(v));
        }
        sprite->EnableRowOffsets(true);
        ++s.count;
        return;
      }
      // Also reached with a length or amplitude below 1. Clearing every row drops offsets from
      // earlier splits and deforms too.
      for (int32_t r = 0; r < rowCount; ++r) rows[r] = 0;
      sprite->EnableRowOffsets(false);
      s.active = 0;
      return;
    }
    case combatcmd::kSplit: {  // target, row, upper, lower, n; scratch: applied A, B
      const int32_t row = p[1], upper = p[2], lower = p[3], n = p[4];
      const int64_t m = std::llabs(int64_t{n});
      if (c == 0) {
        // p[8] and p[9] hold how much of `upper` and `lower` is already in the rows. Each step
        // adds only the difference, so offsets from other commands survive.
        p[8] = p[9] = 0;
        sprite->EnableRowOffsets(true);
      }
      if (c >= m) {
        s.active = 0;
        return;
      }
      ++s.count;
      if (upper == 0 && lower == 0) {
        // Two zero goals close the split: all rows ease to 0, faster toward the end. A row at 40
        // with m 4 goes 30, 15, 4, 0.
        for (int32_t r = 0; r < rowCount; ++r) rows[r] = Lerp(rows[r], 0, s.count, m);
        if (s.count >= m) sprite->EnableRowOffsets(false);
        return;
      }
      // A positive n moves evenly, a negative one starts from the share already applied and gains
      // speed. For a goal of 40 in 4 steps that is 10, 20, 30, 40 against 10, 25, 36, 40.
      const int32_t a = n > 0 ? Clamp32(int64_t{upper} * s.count / m) : Lerp(p[8], upper, s.count, m);
      const int32_t b = n > 0 ? Clamp32(int64_t{lower} * s.count / m) : Lerp(p[9], lower, s.count, m);
      for (int32_t r = 0; r < rowCount; ++r)
        rows[r] = Clamp32(int64_t{rows[r]} + (r <= row ? int64_t{a} - p[8] : int64_t{b} - p[9]));
      p[8] = a;
      p[9] = b;
      return;
    }
    case combatcmd::kLineDeform: {  // target, row1, x1, row2, x2, n
      const int64_t m = std::llabs(int64_t{p[5]});
      if (c >= m || rowCount < 1) {
        s.active = 0;
        return;
      }
      // Rows are clamped into the sprite and, if needed, swapped together with their offsets, so
      // that the loop runs upward and r2 - r1 is never negative.
      int32_t r1 = std::clamp(p[1], 0, rowCount - 1), x1 = p[2];
      int32_t r2 = std::clamp(p[3], 0, rowCount - 1), x2 = p[4];
      if (r1 > r2) {
        std::swap(r1, r2);
        std::swap(x1, x2);
      }
      sprite->EnableRowOffsets(true);
      for (int32_t r = r1; r <= r2; ++r) {
        // Equal rows: the one row's goal is x1.
        const int64_t goal = r2 == r1 ? x1 : x1 + (int64_t{x2} - x1) * (r - r1) / (r2 - r1);
        // Adds the difference of two truncated shares, so the rounding cancels out over the run: a
        // goal of 10 in 4 steps adds 2, 3, 2, 3. The offsets stay on when the command ends.
        rows[r] = Clamp32(int64_t{rows[r]} + goal * (c + 1) / m - goal * c / m);
      }
      ++s.count;
      return;
    }
    case combatcmd::kResize: {  // target, width, height, cx, cy, n; scratch: start w, h, goal w, h
      const int32_t n = p[5];
      const int64_t m = std::llabs(int64_t{n});
      // A size of 0 would divide by zero in `pixels`.
      if (p[1] == 0 || p[2] == 0) {
        s.active = 0;
        return;
      }
      const int32_t baseW = t.panel != nullptr ? t.panel->GetWidth() : gSettings.viewWidth;
      const int32_t baseH = t.panel != nullptr ? t.panel->GetHeight() : gSettings.viewHeight;
      // A positive size is a share of the base in thousandths, a negative one divides by that
      // share: with base 640, 500 gives 320 and -500 gives 1280.
      auto pixels = [](int32_t v, int32_t base) {
        return v > 0 ? Clamp32(int64_t{base} * v / 1000) : Clamp32(int64_t{base} * 1000 / -int64_t{v});
      };
      // Start and goal are fixed at the first step, since the scaled size read later is already
      // changed by this command.
      if (c == 0) {
        p[8] = t.panel != nullptr ? t.panel->GetScaledWidth() : sprite->GetScaledWidth();
        p[9] = t.panel != nullptr ? t.panel->GetScaledHeight() : sprite->GetScaledHeight();
        p[10] = pixels(p[1], baseW);
        p[11] = pixels(p[2], baseH);
      }
      if (c >= m) {
        s.active = 0;
        return;
      }
      ++s.count;
      const int32_t curW = t.panel != nullptr ? t.panel->GetScaledWidth() : sprite->GetScaledWidth();
      const int32_t curH = t.panel != nullptr ? t.panel->GetScaledHeight() : sprite->GetScaledHeight();
      // From 100 to 200 in 4 steps, a positive n gives 125, 150, 175, 200. A negative n starts
      // each step from the current size and gives 125, 162, 190, 200.
      const int32_t w = Lerp(n > 0 ? p[8] : curW, p[10], s.count, m);
      const int32_t h = Lerp(n > 0 ? p[9] : curH, p[11], s.count, m);
      SetTargetEffect(t, 0, w, kModeScaled);
      SetTargetEffect(t, 1, h, kModeScaled);
      if (t.panel != nullptr) {
        t.panel->SetScaleCenter(p[3], p[4]);
      } else {
        sprite->SetScaleCenter(p[3], p[4]);
      }
      return;
    }
    case combatcmd::kFlipH:
    case combatcmd::kFlipV:
    case combatcmd::kFlipD: {  // target, on, off, n
      const int32_t on = p[1], off = p[2], n = p[3];
      if (on < 1 || n < 2) {
        s.active = 0;
        return;
      }
      if (c >= n) {
        SetTargetEffect(t, -1, 0, kModeNormal);
        s.active = 0;
        return;
      }
      if (BlinkOn(c, on, off)) {
        // The parameter is the distance from kFlipH, so the three flip codes must keep their order
        // and spacing.
        SetTargetEffect(t, 0, s.code - combatcmd::kFlipH, kModeMirror);
      } else {
        SetTargetEffect(t, -1, 0, kModeNormal);
      }
      ++s.count;
      return;
    }
    case combatcmd::kRotate: {  // target, angle1, angle2, scale1, scale2, px, py, n
      const int32_t n = p[7];
      if (c >= n) {
        s.active = 0;
        return;
      }
      ++s.count;
      // Scale goes to parameter 0 and angle to 1, the reverse of the command's order. The final
      // values stay on the target, as nothing here resets the mode.
      SetTargetEffect(t, 0, Lerp(p[3], p[4], s.count, n), kModeRotate);
      SetTargetEffect(t, 1, Lerp(p[1], p[2], s.count, n), -1);
      SetTargetEffect(t, 2, p[5], -1);
      SetTargetEffect(t, 3, p[6], -1);
      return;
    }
    case combatcmd::kMosaic: {  // target, w, h, period, n
      // Each size packs start × 1000 + end: 1016 runs from 1 to 16. A part below 1 ends the
      // command.
      const int32_t ws = p[1] / 1000, we = p[1] % 1000, hs = p[2] / 1000, he = p[2] % 1000;
      const int32_t n = p[4];
      if (ws < 1 || we < 1 || hs < 1 || he < 1) {
        s.active = 0;
        return;
      }
      if (c >= n) {
        SetTargetEffect(t, -1, 0, kModeNormal);
        s.active = 0;
        return;
      }
      // d is the last step of a period, so k reaches the end size before starting over: 1016 with
      // period 5 gives 1, 4, 8, 12, 16, then 1. Periods of 2 or less alternate between the two
      // sizes, and d never drops to 0.
      const int64_t d = std::max<int64_t>(int64_t{p[3]} - 1, 1);
      const int64_t k = c % (d + 1);
      SetTargetEffect(t, 0, Lerp(ws, we, k, d), kModeMosaic);
      SetTargetEffect(t, 1, Lerp(hs, he, k, d), -1);
      ++s.count;
      return;
    }
    case combatcmd::kWindow: {  // target, n
      if (c >= p[1]) {
        SetTargetEffect(t, -1, 0, kModeNormal);
        s.active = 0;
        return;
      }
      // Passes the address of the saved screen, so the picture is not copied here.
      SetTargetEffect(t, 0, reinterpret_cast<intptr_t>(&gScreenCopy), kModeWindow);
      ++s.count;
      return;
    }
    default:
      s.active = 0;
      return;
  }
}

// Leaves a fading copy of the layer's current frame in the effect pool at every `every`-th step,
// the first at once. With every 3 and n 7, copies come at steps 0, 3 and 6.
void clCombat::ExecAfterimage(CommandSlot& s) {
  auto& p = s.params;  // layer, fade, every, n
  clComLayer* layer = GetLayer(p[0]);
  const int32_t every = p[2], n = p[3];
  // The size of n is the number of steps; its sign only picks the draw mode below. Testing `every`
  // here keeps the modulo from dividing by zero.
  if (layer == nullptr || !(std::llabs(int64_t{n}) > s.count) || every <= 0) {
    s.active = 0;
    return;
  }
  if (s.count % every == 0) {
    clSprite& sprite = layer->GetSprite();
    SpriteRecord r;
    r.dst = &gScreen;
    r.x = Clamp32(int64_t{sprite.GetX()} + sprite.GetOffsetX());
    r.y = Clamp32(int64_t{sprite.GetY()} + sprite.GetOffsetY());
    // One less than the layer's own depth, clamped so that the lowest depth cannot wrap.
    r.depth = Clamp32(int64_t{sprite.GetDepth()} - 1);
    r.image = sprite.GetAni().GetImage();
    r.loop = 0;
    r.soundOn = 0;
    // The camera goes in by address, while the position is the value at this step.
    r.cameraX = &cameraX_;
    r.cameraY = &cameraY_;
    r.mode = n >= 1 ? kModeTranslucent : kModeTranslucentXor;
    r.params[0] = AlphaTable();
    r.params[2] = 0x7FFF;
    r.lifetime = p[1];
    r.startFrame = sprite.GetAni().GetFrame();
    gEffectPool.Add(clEffectPool::kModeFade, r);
  }
  ++s.count;
}
