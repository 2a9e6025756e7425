// The command machine: each frame, every layer that has entered a new frame
// reads that frame's codes (macros expanded), the control codes act at once
// on the registers and the condition, and every other code runs in one of
// 100 slots, one step per engine frame, until it frees its slot.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "battle/scene.h"
#include "combat/combat.h"
#include "combat/command_table.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sound.h"

namespace {
// Sums and products are made in 64 bits and cut to 32 here, so going over the range wraps and is
// not undefined: 2147483647 + 1 becomes -2147483648.
int32_t Narrow(int64_t v) { return static_cast<int32_t>(v); }
}  // namespace

const CombatMacro* clCombat::GetMacro(int32_t n) const {
  if (n < 0 || n >= GetMacroCount()) return nullptr;
  return &macros_[static_cast<size_t>(n)];
}

// Writes the codes and parameters of the layer's current frame to list as one flat row and returns
// the number of values. Hidden, unloaded or already read layers give 0. An unknown code or macro
// number ends the list but keeps what came before it, while a list that is too long is dropped
// whole.
int32_t clCombat::BuildCommandList(int32_t layer, int32_t* list, int32_t max) {
  clComLayer* l = GetLayer(layer);
  if (l == nullptr || !l->IsShown() || !l->GetSprite().IsLoaded() || !l->HasUnreadCodes()) return 0;
  // Marked before reading, so a frame whose codes turn out bad is logged once and does not hold
  // the layer.
  l->MarkCodesRead();
  const clAni& ani = *l->GetAni();
  int32_t frame = ani.GetFrame();
  int32_t k = 0;
  // Values 0-11 of the frame, then values 1-11 of each following frame.
  auto next = [&]() {
    // A long list runs on into the next frames, whose value 0 is skipped: after value 11 of frame
    // 4 comes value 1 of frame 5.
    if (k == kAniFrameCodes) {
      if (frame < INT32_MAX) ++frame;
      k = 1;
    }
    return ani.GetFrameValue(frame, k++);
  };
  auto tooLong = []() {
    AddLogLine("命令總數超出長度", -1);
    return 0;
  };
  int32_t n = 0;
  for (;;) {
    const int32_t v = next();
    if (v == 0) break;
    if (v < 0) {
      // Frame value -3 gives 2, the index of the macro headed "3>". The negation is made in 64
      // bits because the lowest 32-bit number has no positive counterpart.
      const int64_t number = -int64_t{v} - 1;
      const CombatMacro* macro = number <= INT32_MAX ? GetMacro(static_cast<int32_t>(number)) : nullptr;
      if (macro == nullptr) {
        AddLogLinef(-1, "Macro代碼超出範圍 -> %d", v);
        break;
      }
      // A list that codes filled to the brim has no room for a macro's first value.
      for (int32_t i = 0; i < macro->count; ++i) {
        if (n >= max) return tooLong();
        list[n++] = macro->values[static_cast<size_t>(i)];
        // The second check means a macro may not fill the last place: with max 120, a macro value
        // written as the 120th drops the list, while plain codes may use all 120 places.
        if (n >= max) return tooLong();
      }
      continue;
    }
    if (v >= combatcmd::kCount) {
      AddLogLinef(-1, "命令代碼超出範圍 -> %d", v);
      break;
    }
    if (n >= max) return tooLong();
    list[n++] = v;
    // Parameters are taken as they come, so a 0 or a negative number among them neither ends the
    // list nor calls a macro.
    for (int32_t p = 0; p < GetCommandParamCount(v); ++p) {
      const int32_t value = next();
      if (n >= max) return tooLong();
      list[n++] = value;
    }
  }
  return n;
}

// Layers are handled in index order and share the registers, so a register set by layer 0 is seen
// by layer 1 in the same pass. The stop mark and the condition begin afresh for each layer.
void clCombat::ScheduleCommands() {
  for (int32_t layer = 0; layer < GetLayerCount(); ++layer) {
    int32_t list[kListMax];
    const int32_t n = BuildCommandList(layer, list, kListMax);
    bool stop = false, condition = true;
    for (int32_t i = 0; i < n;) {
      const int32_t code = list[i];
      const int32_t count = GetCommandParamCount(code);
      // The parameter counts of the command table must stay within CommandSlot::kParams, the size
      // of this array and of the slot's own.
      std::array<int32_t, CommandSlot::kParams> p{};
      for (int32_t k = 0; k < count; ++k) p[static_cast<size_t>(k)] = i + 1 + k < n ? list[i + 1 + k] : 0;
      i += 1 + count;
      if (code == combatcmd::kStop) {
        // A stop under a false condition does nothing. Once it takes effect, the rest of this
        // layer's list is skipped, including the else and clear codes.
        if (condition) stop = true;
        continue;
      }
      if (stop) continue;
      if (code >= combatcmd::kCompareP0 && code <= combatcmd::kCompareP9) {
        // The ten compare codes follow each other, so the distance from the first is the register
        // number.
        const int32_t reg = params_[static_cast<size_t>(code - combatcmd::kCompareP0)];
        bool holds = true;
        switch (p[0]) {
          case 0: holds = reg == p[1]; break;
          case 1: holds = reg != p[1]; break;
          case 2: holds = reg > p[1]; break;
          case 3: holds = reg >= p[1]; break;
          case 4: holds = reg < p[1]; break;
          case 5: holds = reg <= p[1]; break;
          default: break;
        }
        // A comparison can only turn the condition off, so several in a row act as "and": "> 2"
        // then "< 5" leaves it on for 3 and off for 7. An unknown operator changes nothing.
        if (!holds) condition = false;
      } else if (code == combatcmd::kCalcConst || code == combatcmd::kCalcParam) {
        // Arithmetic runs whatever the condition is; random numbers and launched commands depend
        // on it.
        CalcParam(code, p.data());
      } else if (code == combatcmd::kElse) {
        // Flips the result of all comparisons so far, not just the last one.
        condition = !condition;
      } else if (code == combatcmd::kClear) {
        condition = true;
      } else if (code == combatcmd::kRandom) {
        if (condition && p[0] >= 0 && p[0] < kRegisters) {
          // The bounds may come in either order and both can be drawn: 5 and 2 give lo = 2 and
          // span = 3, and a remainder of 0 to 3 leads to 2 to 5. 64 bits keep span + 1 from
          // overflowing.
          const int64_t lo = std::min(p[1], p[2]), hi = std::max(p[1], p[2]);
          const int64_t span = hi - lo;
          params_[static_cast<size_t>(p[0])] = Narrow(lo + Random() % (span + 1));
        }
      } else if (condition && code >= 0 && code < combatcmd::kCount) {
        LaunchCommand(layer, code, p.data());
      }
    }
  }
}

// The parameters are register, operation and operand. An unknown register or operation leaves the
// registers as they are.
void clCombat::CalcParam(int32_t code, const int32_t* p) {
  const int32_t reg = p[0], op = p[1];
  if (reg < 0 || reg >= kRegisters || op < 0 || op > 5) return;
  const bool divides = op == 3 || op == 4;
  int64_t operand = 0;
  if (code == combatcmd::kCalcConst) {
    operand = p[2];
  } else if (code == combatcmd::kCalcParam) {
    if (p[2] < 0 || p[2] >= kRegisters) return;
    // Register 0 is not taken as a divisor, whatever it holds; the other operations can use it.
    if (divides && p[2] == 0) return;
    operand = params_[static_cast<size_t>(p[2])];
  } else {
    return;
  }
  if (divides && operand == 0) return;
  const int64_t a = params_[static_cast<size_t>(reg)];
  int64_t result = a;
  switch (op) {
    case 0: result = a + operand; break;
    case 1: result = a - operand; break;
    case 2: result = a * operand; break;
    // Division cuts towards zero, so -7 / 2 is -3 and the remainder is -1. In 64 bits the lowest
    // 32-bit number divided by -1 is defined too, and Narrow wraps it back.
    case 3: result = a / operand; break;
    case 4: result = a % operand; break;
    case 5: result = operand; break;
  }
  params_[static_cast<size_t>(reg)] = Narrow(result);
}

// Takes the first free slot. When all are in use the command is dropped without a log line, and
// the observer doesn't hear of it.
void clCombat::LaunchCommand(int32_t layer, int32_t code, const int32_t* params) {
  for (CommandSlot& s : slots_) {
    if (s.active != 0) continue;
    s.active = 1;
    s.code = code;
    s.layer = layer;
    const int32_t count = GetCommandParamCount(code);
    // Only the code's own parameters are written. Later places can still hold an earlier command's
    // values, so a command that keeps scratch there must set it at its first step, as ExecMotion
    // does.
    for (int32_t k = 0; k < count; ++k) s.params[static_cast<size_t>(k)] = params[k];
    s.count = 0;
    if (observer_ != nullptr) observer_(observerContext_, layer, code, params, count);
    return;
  }
}

clComLayer* clCombat::OwnerLayer(const CommandSlot& s) { return GetLayer(s.layer); }

// Codes 3-6: the camera or a target's offsets move to a point (absolute) or
// by a distance (relative) over |n| frames; n < 0 eases out, each step
// going that share of what is left.
void clCombat::ExecMotion(CommandSlot& s, bool camera, bool relative) {
  // Parameters are x, y, frames for the camera and x, y, target, frames otherwise, so the two
  // scratch places are 3 and 4 or 4 and 5.
  auto& p = s.params;
  const size_t first = camera ? 3 : 4;  // scratch places after the parameters
  const int32_t n = camera ? p[2] : p[3];
  int32_t* px = nullptr;
  int32_t* py = nullptr;
  int32_t tx = 0, ty = 0;
  clComLayer* layer = nullptr;
  clComPanel* panel = nullptr;
  if (camera) {
    px = &cameraX_;
    py = &cameraY_;
  } else {
    layer = GetLayer(p[2]);
    panel = GetPanel(p[2]);
    if (layer == nullptr && panel == nullptr) {
      s.active = 0;
      return;
    }
    // Offsets are reached through get and set calls, so the step works on these copies, which are
    // written back below.
    tx = layer ? layer->GetOffsetX() : panel->GetOffsetX();
    ty = layer ? layer->GetOffsetY() : panel->GetOffsetY();
    px = &tx;
    py = &ty;
  }
  if (s.count == 0) {
    // Start point (absolute) or the shift done so far (relative).
    p[first] = relative ? 0 : *px;
    p[first + 1] = relative ? 0 : *py;
  }
  if (n == 0) {
    s.active = 0;
    return;
  }
  // Counted before the step, so c runs from 1 to m and the last step lands exactly on the goal.
  ++s.count;
  const int64_t m = std::llabs(int64_t{n}), c = s.count;
  auto step = [&](int32_t& value, int32_t& scratch, int32_t goal) {
    if (!relative) {
      // From 0 to 100 with n = 4 the values are 25, 50, 75, 100. With n = -4 each step starts from
      // the present value: 25, 62, 90, 100.
      const int64_t from = n > 0 ? scratch : value;
      value = Narrow(from - (from - goal) * c / m);
    } else {
      const int64_t done = scratch;
      const int64_t shift = n > 0 ? int64_t{goal} * c / m : done - (done - goal) * c / m;
      // Only the part not yet done is added, so other changes to the same value are kept. A shift
      // of 10 over 4 frames reaches 2, 5, 7, 10 and adds 2, 3, 2, 3.
      value = Narrow(int64_t{value} + shift - done);
      scratch = Narrow(shift);
    }
  };
  step(*px, p[first], p[0]);
  step(*py, p[first + 1], p[1]);
  if (layer != nullptr) {
    layer->SetOffsetX(tx);
    layer->SetOffsetY(ty);
  } else if (panel != nullptr) {
    panel->SetOffsetX(tx);
    panel->SetOffsetY(ty);
  }
  if (c >= m) s.active = 0;
}

// Runs one step of a slot. Commands that act at once free the slot first; the longer ones keep it
// and count their steps in s.count.
void clCombat::ExecCommand(int32_t index) {
  if (index < 0 || index >= kSlots) return;
  CommandSlot& s = slots_[static_cast<size_t>(index)];
  if (s.active == 0) return;
  auto& p = s.params;
  switch (s.code) {
    case combatcmd::kEnd:
    case combatcmd::kJump: {
      ++s.count;
      // The wait is fixed at the first step, so a later frame change of the layer doesn't alter
      // it. With a delay of 5 the command acts at its fifth step; without an owner layer it acts
      // at once.
      if (s.count == 1) {
        clComLayer* layer = OwnerLayer(s);
        // A frame of delay 0 counts as one frame.
        s.wait = std::max(layer != nullptr ? layer->GetAni()->GetFrameDelay(-1) : 1, 1);
      }
      if (s.count < s.wait) return;
      s.active = 0;
      if (s.code == combatcmd::kEnd) {
        if (record_.kind == 0) ApplyCurrentHit();
        finished_ = 1;
      } else if (clComLayer* layer = OwnerLayer(s)) {
        // Jump targets count from 1, so parameter 1 means frame 0. The subtraction is made in 64
        // bits, and a result too low for 32 becomes -1.
        const int64_t frame = int64_t{p[0]} - 1;
        layer->SetFrame(frame >= INT32_MIN ? static_cast<int32_t>(frame) : -1);
      }
      return;
    }
    case combatcmd::kMoveCamera: ExecMotion(s, true, false); return;
    case combatcmd::kShiftCamera: ExecMotion(s, true, true); return;
    case combatcmd::kMoveTarget: ExecMotion(s, false, false); return;
    case combatcmd::kShiftTarget: ExecMotion(s, false, true); return;
    case combatcmd::kPlay:
    case combatcmd::kClose:
    case combatcmd::kNormal: {
      s.active = 0;
      const bool on = s.code != combatcmd::kClose;
      // The id is tried as a layer, then as a background piece, then as a panel. Numbers 100 and
      // 101 therefore reach the panels only when nothing before them answers to that number.
      if (clComLayer* layer = GetLayer(p[0])) {
        if (s.code == combatcmd::kPlay) {
          layer->Play(p[1]);
        } else if (s.code == combatcmd::kClose) {
          layer->Hide();
        } else {
          layer->GetSprite().SetEffect(-1, 0, 0);
          layer->GetSprite().SetVisible(true);
        }
      } else if (clSprite* piece = GetTarget(p[0])) {
        if (s.code == combatcmd::kNormal) piece->SetEffect(-1, 0, 0);
        piece->SetVisible(on);
      } else if (clComPanel* panel = GetPanel(p[0])) {
        panel->SetVisible(on);
      }
      return;
    }
    case combatcmd::kPriority:
      s.active = 0;
      // Depths are given in steps of 100, so parameter 3 means depth 300.
      SetPriority(p[0], Narrow(int64_t{p[1]} * 100));
      return;
    case combatcmd::kSound: {
      s.active = 0;
      const int32_t sound = p[0];
      clComLayer* layer = OwnerLayer(s);
      if (sound >= 0 && sound < GetSoundCount()) {
        PlayWave(sounds_[static_cast<size_t>(sound)]);
      } else if (sound == -1) {
        if (layer != nullptr) layer->SetSoundOn(false);
        // Sound -1 silences the owner layer for one step: the slot stays in use with its parameter
        // changed to -2, and the next step turns the sound on again. Numbers below -2 silence it
        // without that second step.
        s.active = 1;
        p[0] = -2;
      } else if (sound == -2) {
        if (layer != nullptr) layer->SetSoundOn(true);
      } else if (sound < -2) {
        if (layer != nullptr) layer->SetSoundOn(false);
      }
      return;
    }
    case combatcmd::kChangeHP:
    case combatcmd::kChangeMP: {
      s.active = 0;
      // 0 or less picks the opponent's panel, 1 or more the own one.
      clComPanel& panel = std::clamp(p[0], 0, 1) == 0 ? opponent_ : own_;
      const int32_t share = std::clamp(p[1], -1000, 1000);
      if (s.code == combatcmd::kChangeHP) {
        panel.ChangeHP(share);
      } else {
        panel.ChangeMP(share);
      }
      return;
    }
    case combatcmd::kSettleHit:
      s.active = 0;
      // The hit has to be applied before hit_ moves on; after that the panels are bound to the
      // next hit.
      ApplyCurrentHit();
      ++hit_;
      SetupHit(target_, hit_);
      opponent_.ClearChange();
      return;
    case combatcmd::kNextTarget: {
      s.active = 0;
      ApplyCurrentHit();
      ++target_;
      // Past the last target the scene is released; it ends at the next PostUpdate.
      if (!RestoreAni(target_)) {
        finished_ = 1;
        return;
      }
      hit_ = 0;
      // Register 5 receives the new target's number of hits, so that the scene's compare codes can
      // test it.
      if (const AttackResultRecord* r = Result(target_)) params_[5] = r->hits;
      SetupHit(target_, 0);
      opponent_.ClearChange();
      return;
    }
    default:
      // Codes without a meaning end at their first step.
      if (!ExecEffect(s)) s.active = 0;
      return;
  }
}

// Sorts the effect codes by family. Since ExecCommand frees the slot only on false, the methods
// called here must clear s.active themselves when their effect is over.
bool clCombat::ExecEffect(CommandSlot& s) {
  switch (s.code) {
    case combatcmd::kShakeCamera: ExecShake(s, true); return true;
    case combatcmd::kShakeTarget: ExecShake(s, false); return true;
    case combatcmd::kAfterimage: ExecAfterimage(s); return true;
    case combatcmd::kColourCycle:
    case combatcmd::kColourFlash:
    case combatcmd::kColourFade:
    case combatcmd::kColourLight: ExecColourEffect(s); return true;
    case combatcmd::kWave:
    case combatcmd::kSplit:
    case combatcmd::kLineDeform:
    case combatcmd::kResize:
    case combatcmd::kFlipH:
    case combatcmd::kFlipV:
    case combatcmd::kFlipD:
    case combatcmd::kWindow:
    case combatcmd::kRotate:
    case combatcmd::kMosaic: ExecShapeEffect(s); return true;
    case combatcmd::kScreenFlash:
    case combatcmd::kScreenFade:
    case combatcmd::kScreenLight:
    case combatcmd::kScreenCycle:
    case combatcmd::kSaveScreen:
    case combatcmd::kScreenMosaic:
    case combatcmd::kZoomScreen: ExecScreenEffect(s); return true;
    default: return false;
  }
}
