// Scene events: the 64 slots of timed map commands and how each type runs
// once per frame.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/colorbox.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "events/sceeve.h"

namespace {

using Rec = SceneEventRecord;

// Ending clears just the active byte. The other fields stay, so a runner may still store its run
// fields afterwards, and the slot is free for AddSceneEvent from that moment.
void End(Rec& r) { r.SetActive(false); }

// Numbers in a record are data: the runners compute in 64 bits and saturate
// only what they store (view, positions, offsets, counters).
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// total * k / n, truncating toward zero, for 0 < k <= n < 2^31 and a total
// that is the difference of two 32-bit values (below 2^32 in size): the
// product stays below 2^63.
int64_t Part(int64_t total, int64_t k, int64_t n) { return total * k / n; }

// The point k / n of the way from `from` to `to`; exactly `to` at k = n.
int32_t GlidePoint(int32_t from, int32_t to, int64_t k, int64_t n) {
  // The difference is taken in 64 bits because two 32-bit ends can lie further apart than 32 bits
  // hold. Each point is worked out from the start, so rounding does not add up: from 10 to 20 in 3
  // frames gives 13, 16, 20.
  return Clamp32(from + Part(int64_t{to} - from, k, n));
}

// A 32-bit run field plus delta, saturated as it is stored.
int32_t Bumped(const SceneEventRecord& r, size_t at, int64_t delta) { return Clamp32(int64_t{r.I32(at)} + delta); }

// The frame counter has reached a signed limit (a limit of 0 or less is
// always reached).
bool Reached(const Rec& r, int32_t limit) { return static_cast<int64_t>(r.GetCounter()) >= limit; }

// Zero frames or repeats in a record count as one. Negative values pass through unchanged.
int32_t OneIfZero(int32_t v) { return v == 0 ? 1 : v; }

// The pixel step of a speed byte; bytes past the table take its last entry.
int32_t StepOf(uint8_t speed) { return sev::kStepTable[std::min<size_t>(speed, sev::kStepTable.size() - 1)]; }

// Throws away the queued keys. The loop ends only because GetKey takes a key out of the queue.
void EmptyKeyRing() {
  while (gKeyInput.GetQueuedCount() > 0) gKeyInput.GetKey();
}

// Facings: 0 down, 1 left, 2 up, 3 right.
constexpr int32_t kFaceDown = 0, kFaceLeft = 1, kFaceUp = 2, kFaceRight = 3;
// Swaps 0 with 2 and 1 with 3. It needs a real facing: the -1 of FacingOf would come out as 1, so
// callers test for it first.
int32_t Opposite(int32_t facing) { return (facing + 2) % 4; }

// The facing of a move (the larger axis wins, ties count as vertical); -1
// when nothing moved.
int32_t FacingOf(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return -1;
  if (std::abs(dy) >= std::abs(dx)) return dy > 0 ? kFaceDown : kFaceUp;
  return dx < 0 ? kFaceLeft : kFaceRight;
}

void SetPresent(clIcon* icon, bool present) { icon->GetCharData()->SetData(attr::kPresent, present ? 1 : 0); }

// Unit indices first..last that name a unit of the map; the others are skipped.
template <typename F>
void ForUnits(clScene& s, const Rec& r, F f) {
  // Both ends are cut to the units that exist. With no units, or with last below first, the loop
  // body does not run and f is not called.
  const int32_t first = std::max(r.I32(sev::units::kFirst), 0);
  const int32_t last = std::min(r.I32(sev::units::kLast), s.GetIconCount() - 1);
  for (int32_t i = first; i <= last; ++i) f(s.GetIcon(i));
}

// --- Type 0: walk a unit by directions. ---
void RunWalk(clScene& s, Rec& r) {
  using namespace sev::walk;
  const int32_t unit = r.U8(kUnit);
  const int32_t framesPerStep = OneIfZero(r.U8(kFramesPerStep));
  const int32_t count = r.U8(kCount);
  // AddSceneEvent zeroes the counter, so this block runs on the event's first frame. It checks the
  // operands and loads the run fields for direction 0.
  if (r.GetCounter() == 0) {
    if (unit >= s.GetIconCount()) {
      AddLogLinef(-1, "欲移動的扁扁人編號超出範圍: %d", unit);
      End(r);
      return;
    }
    if (count == 0 || count > kMaxSteps) {
      AddLogLinef(-1, "總移動步數超出範圍: %d", count);
      End(r);
      return;
    }
    r.SetU8(kIndex, 0);
    r.SetU8(kRepeatsLeft, static_cast<uint8_t>(OneIfZero(r.U8(kRepeats))));
    r.SetU8(kCountdown, static_cast<uint8_t>(framesPerStep));
  }
  // The unit number was checked on the first frame only, so the pointer is tested again on each
  // later one.
  clIcon* icon = s.GetIcon(unit);
  int32_t index = r.U8(kIndex);
  if (icon == nullptr || index >= count || index >= kMaxSteps) {
    End(r);
    return;
  }
  const bool follow = r.U8(kFollow) != 0;
  if (follow) s.SetCursor(icon->GetX(), icon->GetY());
  gCursor.Show(0);
  const int32_t direction = r.U8(kDirections + index);
  if (direction > 3) {
    AddLogLinef(-1, " 不正確的移動方向:%d", direction);
    End(r);
    return;
  }
  static constexpr int32_t kDX[4] = {0, -1, 0, 1};
  static constexpr int32_t kDY[4] = {1, 0, -1, 0};
  // The unit moves on the first frame of a step, while the countdown is still full, and rests for
  // the others. With 4 frames per step the countdown goes 4, 3, 2, 1 and only the 4 moves. The
  // distance is signed, so a negative one walks against the direction.
  const int32_t pixels = r.U8(kCountdown) == framesPerStep ? r.I8(kPixels) : 0;
  icon->Move(kDX[direction] * pixels, kDY[direction] * pixels);
  if (follow) s.SetCursor(icon->GetX(), icon->GetY());
  if (r.U8(kLock) != 0) s.LockInput();
  if (r.U8(kWait) != 0) gSceEve.Wait();

  // Three nested counts: frames of a step, repeats of a direction, then the direction index. With
  // 2 frames per step and repeats 3 and 1 the walk takes 6 + 2 = 8 frames. It ends on the frame of
  // its last count, after that frame has already asked for the lock and the wait.
  int32_t countdown = r.U8(kCountdown) - 1;
  int32_t repeats = r.U8(kRepeatsLeft);
  if (countdown <= 0) {
    countdown = framesPerStep;
    if (--repeats <= 0) {
      ++index;
      if (index >= count) {
        End(r);
      } else {
        // Loaded only when another direction follows, so the index stays below count when the
        // repeats are read.
        repeats = OneIfZero(r.U8(kRepeats + index));
      }
    }
  }
  r.SetU8(kCountdown, static_cast<uint8_t>(countdown));
  r.SetU8(kRepeatsLeft, static_cast<uint8_t>(std::max(repeats, 0)));
  r.SetU8(kIndex, static_cast<uint8_t>(index));
}

// --- Type 1: cursor glide that holds the script. ---
void RunGlide(clScene& s, Rec& r) {
  using namespace sev::glide;
  // The glide starts from where the cursor is on the event's first frame, not where it was when
  // the event was posted.
  if (r.GetCounter() == 0) {
    r.SetI32(kStartX, gCursor.GetX());
    r.SetI32(kStartY, gCursor.GetY());
  }
  const int32_t n = r.I32(kFrames);
  // This test must come before the division in GlidePoint: past it n is at least 1 and k is at
  // most n. With 30 frames, counters 0 to 29 glide, the last one landing exactly on the target,
  // and the next frame ends the event without holding the script.
  if (Reached(r, n)) {
    End(r);
    return;
  }
  const int64_t k = static_cast<int64_t>(r.GetCounter()) + 1;
  const int32_t sx = r.I32(kStartX), sy = r.I32(kStartY);
  const int32_t tx = r.I32(kTargetX), ty = r.I32(kTargetY);
  if (r.I32(kShow) == 0) gCursor.Show(0);
  s.SetCursor(GlidePoint(sx, tx, k, n), GlidePoint(sy, ty, k, n));
  s.LockInput();
  gSceEve.Wait();
}

// --- Type 2: command list of one unit. ---
void RunCommands(clScene& s, Rec& r) {
  using namespace sev::cmds;
  const int32_t unit = r.I32(kUnit);
  if (unit < 0 || unit >= s.GetIconCount()) {
    // Stays active; the script is not held.
    AddLogLine("clScene::ArrMoveIcon 不正確的扁扁人參數", -1);
    return;
  }
  clIcon* icon = s.GetIcon(unit);
  int32_t index = r.I32(kIndex);
  // Running past the 16 commands or meeting a zero command ends the list. Both return before the
  // wait, so the script is not held on that frame.
  if (index < 0 || index >= kCount) {
    End(r);
    return;
  }
  const int32_t command = r.U8(kCommands + index);
  if (command == 0) {
    End(r);
    return;
  }
  const int32_t follow = r.U8(kFollow);
  if (command >= 1 && command <= 24) {
    // Ways: 0 up, 1 down, 2 left, 3 right; rows of four commands.
    static constexpr int32_t kWayDX[4] = {0, 0, -1, 1};
    static constexpr int32_t kWayDY[4] = {-1, 1, 0, 0};
    static constexpr int32_t kWayFacing[4] = {kFaceUp, kFaceDown, kFaceLeft, kFaceRight};
    // Command 7, for example, gives way 2 and row 1: a step left while facing right. Row 2 turns
    // on the spot, and row 5 steps without touching the facing.
    const int32_t way = (command - 1) % 4;
    const int32_t row = (command - 1) / 4;  // 0: 1-4, 1: 5-8, 2: 9-12, 3: 13-16, 4: 17-20, 5: 21-24
    // The step is made on sub-frame 0 and the next kInterval frames rest, so an interval of 2
    // gives one step every 3 frames.
    if (row != 2 && r.I32(kSubFrame) == 0) {
      const int32_t step = StepOf(r.U8(kSpeed));
      const int32_t dx = kWayDX[way] * step, dy = kWayDY[way] * step;
      icon->SetPos(Clamp32(int64_t{icon->GetX()} + dx), Clamp32(int64_t{icon->GetY()} + dy));
      // Follow 2 shifts the view by the same step, which keeps the unit at the same place on the
      // screen. Any other nonzero follow moves just the cursor.
      if (follow == 2) s.SetViewPos(Clamp32(int64_t{s.GetViewX()} + dx), Clamp32(int64_t{s.GetViewY()} + dy));
    }
    if (row == 0 || row == 2) icon->SetDir(kWayFacing[way]);
    if (row == 1 || row == 3 || row == 4) icon->SetDir(Opposite(kWayFacing[way]));
    if (row <= 1) icon->SetMoving(1);
  } else {
    // An unknown command is logged but still uses up its interval and repeats before the list goes
    // on.
    AddLogLine("移動扁扁人時不正確的命令", -1);
  }
  if (follow != 0) s.SetCursor(icon->GetX(), icon->GetY());

  int32_t sub = Bumped(r, kSubFrame, 1);
  if (sub > r.U8(kInterval)) {
    sub = 0;
    int32_t repeat = Bumped(r, kRepeat, 1);
    // A repeat is one full interval, so a command lasts (interval + 1) * repeats frames. The
    // repeat count restarts at 0 for the next command.
    if (repeat >= OneIfZero(r.U8(kRepeats + index))) {
      repeat = 0;
      ++index;
      if (index >= kCount) End(r);
    }
    r.SetI32(kRepeat, repeat);
  }
  r.SetI32(kSubFrame, sub);
  r.SetI32(kIndex, index);
  if (r.U8(kWait) != 0) {
    // Keys queued so far are dropped on each held frame, so they cannot take effect once the
    // script goes on.
    EmptyKeyRing();
    s.LockInput();
    gSceEve.Wait();
  }
}

// --- Type 3: move a unit to coordinates. ---

// A move of at most step toward a signed distance.
int32_t Toward(int64_t distance, int32_t step) {
  // A distance of -20 with step 8 gives -8, one of -5 gives -5, and 0 gives 0, so the target is
  // not overshot. The minimum is taken in 64 bits before narrowing.
  return static_cast<int32_t>(distance > 0 ? std::min<int64_t>(distance, step) : -std::min<int64_t>(-distance, step));
}

// The loop jump and the commands before a ready one; false when the event
// ended.
bool PrepareCoords(Rec& r) {
  using namespace sev::coords;
  // Set once a jump was taken in this call. Apart from a jump the index only grows, and a second
  // jump ends the event, so the loop below cannot run forever.
  bool jumped = false;
  for (;;) {
    const int32_t index = r.I32(kIndex);
    if (index < 0 || index >= kCount) {
      End(r);
      return false;
    }
    const int32_t command = r.U8(kCommands + index);
    if (command == 0) {
      End(r);
      return false;
    }
    if (command != 1) {
      // Ready commands are marked so that later frames skip this function until the unit arrives.
      // A command above 16 is returned unmarked, and RunCoords reports it and ends.
      if (command <= 16) r.SetI32(kReady, 1);
      return true;
    }
    // For the jump command the coordinate fields have another meaning: X holds the index to jump
    // to and Y the number of loops.
    const int32_t target = r.I16(kX + 2 * index);
    const int32_t loops = r.I16(kY + 2 * index);
    if (target < 0 || target >= kCount) {
      AddLogLine("移動扁扁人(座標), 轉移命令錯誤的參數", -1);
      End(r);
      return false;
    }
    // The flag name may fill all 17 bytes: at most 16 are read.
    if (!gFlagMap.GetFlag(r.Name(kFlag, kFlagWidth - 1))) {
      r.SetI32(kIndex, index + 1);
      continue;
    }
    // The loop count is loaded when the jump is first reached and kept in the record between
    // frames, since the moves inside the loop take many frames.
    if (r.I32(kLoopStarted) == 0) {
      int32_t counter = loops;
      if (counter == 0) {
        AddLogLine("移動扁扁人(座標), 無效循環數:0(忽略)", -1);
        counter = 1;
      } else if (counter < 0 && r.U8(kWait) != 0) {
        AddLogLine("移動扁扁人, 無限循環+等待->系統鎖死(忽略)", -1);
        counter = 1;
      }
      r.SetI32(kLoopCounter, counter);
      r.SetI32(kLoopStarted, 1);
    }
    int32_t counter = r.I32(kLoopCounter);
    // With 3 loops the counter goes to 2 and jumps, to 1 and jumps, to 0 and falls through, so
    // commands before the jump run 3 times in total. A negative count is not lowered and jumps for
    // as long as the flag holds.
    if (counter >= 0) r.SetI32(kLoopCounter, --counter);
    if (counter == 0) {
      r.SetI32(kIndex, index + 1);
      r.SetI32(kLoopCounter, 0);
      r.SetI32(kLoopStarted, 0);
      continue;
    }
    // A jump that leads straight to another taken jump, or to itself, has no move in between to
    // use up a frame, so the event is ended instead.
    if (jumped) {
      AddLogLine("移動扁扁人(座標), 轉移命令錯誤的參數", -1);
      End(r);
      return false;
    }
    jumped = true;
    r.SetI32(kIndex, target);
  }
}

void RunCoords(clScene& s, Rec& r) {
  using namespace sev::coords;
  // kReady stays set until arrival, so flags and loop counts are looked at once per command and
  // not once per frame.
  if (r.I32(kReady) == 0 && !PrepareCoords(r)) return;
  const int32_t index = r.I32(kIndex);
  const int32_t command = r.U8(kCommands + index);
  clIcon* icon = s.GetIcon(r.I32(kUnit));
  if (icon == nullptr) {
    End(r);
    return;
  }
  if (command > 16) {
    AddLogLinef(-1, "移動扁扁人(座標), 錯誤命令:%d", command);
    End(r);
    return;
  }
  int64_t tx = r.I16(kX + 2 * index), ty = r.I16(kY + 2 * index);
  // Commands 14 to 16 hold numbers for GetVer, whose results serve as the coordinates. They are
  // looked up again on each frame of the move.
  if (command >= 14) {
    tx = s.GetVer(static_cast<int32_t>(tx));
    ty = s.GetVer(static_cast<int32_t>(ty));
  }
  if (r.U8(kPixels) == 0) {
    tx *= gSettings.tileWidth;
    ty *= gSettings.tileHeight;
  }
  // Commands 11 to 13 are relative to the last arrival point. It is rewritten only on arrival, so
  // the target stays fixed during the move. Before the first arrival the posted values count.
  if (command >= 11 && command <= 13) {
    tx += r.I32(kLastX);
    ty += r.I32(kLastY);
  }
  const int32_t targetX = Clamp32(tx), targetY = Clamp32(ty);
  // The commands come in groups of three that share the same order of paths. Command 9 gives (9 -
  // 2) % 3 = 1, so y goes first, and since it lies in 8 to 10 the facing is kept.
  const int32_t path = (command - 2) % 3;  // 0 x first, 1 y first, 2 straight
  const bool keepFacing = command >= 8 && command <= 10;
  const bool opposite = command >= 5 && command <= 7;
  const int32_t follow = r.U8(kFollow);

  bool arrived = false;
  if (r.I32(kSubFrame) == 0) {
    const int32_t step = StepOf(r.U8(kSpeed));
    const int32_t ox = icon->GetX(), oy = icon->GetY();
    const int64_t dx = int64_t{targetX} - ox, dy = int64_t{targetY} - oy;
    int32_t mx = 0, my = 0;
    if (path == 0 || path == 1) {
      // One axis first, then the other; the step that brings the second
      // axis onto the target, or that finds the unit there, arrives.
      const bool xFirst = path == 0;
      const int64_t d1 = xFirst ? dx : dy, d2 = xFirst ? dy : dx;
      int32_t m1 = 0, m2 = 0;
      // With x first, 10 and 3 pixels to go and step 4, x moves 4, 4, 2 and then y moves 3 and
      // arrives. If only x had to move, one more step frame with no movement finds both distances
      // 0 and arrives.
      if (d1 != 0) {
        m1 = Toward(d1, step);
      } else if (d2 != 0) {
        m2 = Toward(d2, step);
        arrived = m2 == d2;
      } else {
        arrived = true;
      }
      mx = xFirst ? m1 : m2;
      my = xFirst ? m2 : m1;
    } else if (dx == 0 && dy == 0) {
      arrived = true;
    } else {
      // Straight: the longer axis steps, the other follows in proportion to
      // the steps left on the longer one (at least one).
      const bool xMain = std::abs(dx) >= std::abs(dy);
      const int64_t dMain = xMain ? dx : dy, dOther = xMain ? dy : dx;
      // With 20 and 9 pixels to go and step 8 there are 20 / 8 = 2 steps left, so the unit moves 8
      // and 4, then 8 and 5, then 4 and 0. The minimum of 1 prevents a division by zero on that
      // last short step. The next step frame reports the arrival.
      const int64_t stepsLeft = std::max<int64_t>(1, std::abs(dMain) / step);
      const int32_t mMain = Toward(dMain, step), mOther = Clamp32(dOther / stepsLeft);
      mx = xMain ? mMain : mOther;
      my = xMain ? mOther : mMain;
    }
    icon->SetPos(Clamp32(int64_t{ox} + mx), Clamp32(int64_t{oy} + my));
    if (!keepFacing) {
      const int32_t facing = FacingOf(mx, my);
      // A frame without movement gives -1 and keeps the old facing.
      if (facing >= 0) icon->SetDir(opposite ? Opposite(facing) : facing);
    }
    if (follow == 2) s.SetViewPos(Clamp32(int64_t{s.GetViewX()} + mx), Clamp32(int64_t{s.GetViewY()} + my));
    if (follow != 0) {
      if (path == 2) {
        s.SetCursor(ox, oy);
      } else {
        s.SetCursor(icon->GetX(), icon->GetY());
      }
    }
  }
  if (!keepFacing) icon->SetMoving(1);

  int32_t sub = Bumped(r, kSubFrame, 1);
  if (sub > r.U8(kInterval)) sub = 0;
  r.SetI32(kSubFrame, sub);
  // The stored point is the base for relative commands. Clearing kReady sends the next frame
  // through PrepareCoords. The sub-frame is not reset, so the rest of the interval passes before
  // the next command takes its first step.
  if (arrived) {
    r.SetI32(kLastX, icon->GetX());
    r.SetI32(kLastY, icon->GetY());
    r.SetI32(kReady, 0);
    r.SetI32(kIndex, index + 1);
    if (index + 1 >= kCount) End(r);
  }
  if (r.U8(kWait) != 0) {
    EmptyKeyRing();
    s.LockInput();
    gSceEve.Wait();
  }
}

// --- Type 4: blink units. ---
void RunBlink(clScene& s, Rec& r) {
  using namespace sev::units;
  // The final state is set one frame after the last cycle, whatever half of the blink came last,
  // and that frame does not hold the script.
  if (r.I32(kBlinkFinished) != 0) {
    const bool state = r.I32(kBlinkFinal) != 0;
    ForUnits(s, r, [&](clIcon* icon) { SetPresent(icon, state); });
    End(r);
    return;
  }
  int64_t phase = r.I32(kBlinkPhase);
  // With 3 shown and 2 hidden, phases 0 to 2 are present and 3 to 4 are not, then one cycle is
  // taken off. A cycle count of 0 or less still gives one cycle.
  const bool state = phase < r.I32(kBlinkShown);
  ++phase;
  if (phase >= int64_t{r.I32(kBlinkShown)} + r.I32(kBlinkHidden)) {
    phase = 0;
    const int64_t cycles = int64_t{r.I32(kBlinkCycles)} - 1;
    r.SetI32(kBlinkCycles, Clamp32(cycles));
    if (cycles <= 0) r.SetI32(kBlinkFinished, 1);
  }
  r.SetI32(kBlinkPhase, Clamp32(phase));
  ForUnits(s, r, [&](clIcon* icon) { SetPresent(icon, state); });
  if (r.U8(kWait) != 0) gSceEve.Wait();
}

// --- Type 5: show or hide units one at a time. ---
void RunShowUnits(clScene& s, Rec& r) {
  using namespace sev::units;
  const int32_t counter = Bumped(r, kShowCounter, 1);
  // An interval of 5 stores 1 to 4 and acts on the fifth frame, so the first unit changes after a
  // full interval too. An interval of 0 or 1 acts on every frame.
  if (counter < r.I32(kShowInterval)) {
    r.SetI32(kShowCounter, counter);
    if (r.U8(kWait) != 0) gSceEve.Wait();
    return;
  }
  r.SetI32(kShowCounter, 0);
  const bool target = r.I32(kShowTarget) != 0;
  clIcon* next = nullptr;
  ForUnits(s, r, [&](clIcon* icon) {
    const bool present = icon->GetCharData()->GetData(attr::kPresent) != 0;
    // ForUnits has no early exit, so the null test is what keeps the first match. Units already in
    // the target state are passed over and cost no interval.
    if (next == nullptr && present != target) next = icon;
  });
  if (next == nullptr) {
    End(r);
    return;
  }
  SetPresent(next, target);
  if (r.U8(kWait) != 0) gSceEve.Wait();
}

// --- Type 6: turn units. ---
void RunTurnUnits(clScene& s, Rec& r) {
  using namespace sev::units;
  int64_t counter = r.I32(kTurnCounter);
  if (counter == 0) {
    // One step forward goes down, left, up, right. The other way adds 3 instead of subtracting 1,
    // so the remainder does not turn negative.
    const int32_t add = r.I32(kTurnDirection) == 0 ? 1 : 3;
    ForUnits(s, r, [&](clIcon* icon) { icon->SetDir((icon->GetDir() + add) % 4); });
  }
  ++counter;
  // The turn is made at counter 0 and then held for the rest of kTurnFrames. A count of 4 with 5
  // frames makes a full circle in 20 frames. A count of 0 or less still makes one turn.
  if (counter >= r.I32(kTurnFrames)) {
    counter = 0;
    const int64_t turns = int64_t{r.I32(kTurnCount)} - 1;
    r.SetI32(kTurnCount, Clamp32(turns));
    if (turns < 1) {
      r.SetI32(kTurnCounter, 0);
      End(r);
      return;
    }
  }
  r.SetI32(kTurnCounter, Clamp32(counter));
  if (r.U8(kWait) != 0) gSceEve.Wait();
}

// --- Type 7: play an event sprite. ---
void RunPlaySprite(clScene& s, Rec& r) {
  using namespace sev::play;
  const int32_t n = r.U8(kSprite);
  clSprite* sprite = gSceEve.GetAniPtr(n);
  // The runner releases its sprites when its events end: a sprite without
  // a bank is gone, and so is its event.
  if (!sprite->IsLoaded()) {
    End(r);
    return;
  }
  clAni& ani = sprite->GetAni();
  const int32_t first = r.I32(kFirstFrame), last = r.I32(kLastFrame);
  bool holding = r.I32(kHolding) != 0;
  if (holding) {
    ani.SetFrame(last, -1);
  } else {
    const int32_t frame = ani.GetFrame();
    // The smaller and larger end are compared, so a range may also be given with first above last.
    const bool outside = frame < std::min(first, last) || frame > std::max(first, last);
    const bool lastTick = frame == last && ani.GetTick() == ani.GetFrameDelay(last) - 1;
    if (outside || lastTick) {
      int64_t plays = r.I32(kPlays);
      // A count of -1 is left as it is and restarts the range without end. Other counts drop by
      // one at each restart or end.
      const bool endless = plays == -1;
      if (!endless) r.SetI32(kPlays, Clamp32(--plays));
      if (endless || plays > 0) {
        ani.SetFrame(first, 0);
      } else if (r.U8(kReleaseAtEnd) != 0) {
        sprite->Release();
        End(r);
        return;
      } else {
        ani.SetFrame(last, -1);
        // From here the event stays active to keep the last frame shown and placed, but it no
        // longer holds the script.
        r.SetI32(kHolding, 1);
        holding = true;
      }
    }
  }
  const int32_t page = r.I8(kPage);
  const int32_t pageX = page < 0 ? -274 : s.GetLayerOffX(page);
  const int32_t pageY = page < 0 ? -231 : s.GetLayerOffY(page);
  // The offset is set on every frame, also while holding, so the sprite follows changes of its own
  // position and of the layer's offset.
  sprite->SetOffsetX(Clamp32(int64_t{gSceEve.GetAniOffX(n)} - pageX));
  sprite->SetOffsetY(Clamp32(int64_t{gSceEve.GetAniOffY(n)} - pageY));
  if (r.U8(kWait) != 0 && !holding) gSceEve.Wait();
}

// --- Type 8: move an event sprite. ---
void RunMoveSprite(clScene&, Rec& r) {
  using namespace sev::spritemove;
  const int32_t n = r.I32(kSprite);
  if (n < 0 || n >= clSceEve::kEventSprites || !gSceEve.GetAniPtr(n)->IsLoaded()) {
    End(r);
    return;
  }
  const int32_t frames = r.I32(kFrames);
  // Past this test frames is at least 1 and k is at most frames, as Part requires.
  if (Reached(r, frames)) {
    End(r);
    return;
  }
  const int64_t k = static_cast<int64_t>(r.GetCounter()) + 1;
  const int32_t x = Clamp32(Part(r.I32(kDX), k, frames)), y = Clamp32(Part(r.I32(kDY), k, frames));
  // Only the change since the last frame is added, so other moves of the sprite are kept. A
  // distance of 10 in 4 frames has totals 2, 5, 7, 10 and so adds 2, 3, 2, 3, which leaves no
  // rounding error at the end.
  gSceEve.SetAniCood(n, Clamp32(int64_t{gSceEve.GetAniOffX(n)} + x - r.I32(kMovedX)),
                     Clamp32(int64_t{gSceEve.GetAniOffY(n)} + y - r.I32(kMovedY)));
  r.SetI32(kMovedX, x);
  r.SetI32(kMovedY, y);
  if (r.I32(kWait) != 0) gSceEve.Wait();
}

// --- Type 9: pause. ---
void RunPause(clScene& s, Rec& r) {
  using namespace sev::pause;
  if (r.U8(kNoFreeze) == 0) s.Freeze();
  // The wait comes before the end test, so the last frame holds the script too: 30 frames hold on
  // counters 0 to 29.
  gSceEve.Wait();
  // Ends once the counter is at least the frames, so a count of 0 or less
  // ends after one frame instead of never.
  if (static_cast<int64_t>(r.GetCounter()) + 1 >= r.I32(kFrames)) End(r);
}

// --- Type 10: move the view. ---
void RunMoveView(clScene& s, Rec& r) {
  using namespace sev::view;
  const int32_t frames = r.I32(kFrames);
  if (Reached(r, frames)) {
    End(r);
    return;
  }
  const int64_t k = static_cast<int64_t>(r.GetCounter()) + 1;
  const int32_t mode = r.U8(kMode);
  // The mode decides what the shared offsets mean. In modes 2 and 10 they are start and target,
  // and the start has to be posted because it is not captured here. In the others they are the
  // distance and the part already moved, which has to start at 0.
  if (mode == 2 || mode == 10) {
    s.SetViewPos(GlidePoint(r.I32(kStartX), r.I32(kTargetX), k, frames),
                 GlidePoint(r.I32(kStartY), r.I32(kTargetY), k, frames));
  } else {
    const int32_t x = Clamp32(Part(r.I32(kDX), k, frames)), y = Clamp32(Part(r.I32(kDY), k, frames));
    s.SetViewPos(Clamp32(int64_t{s.GetViewX()} + x - r.I32(kMovedX)),
                 Clamp32(int64_t{s.GetViewY()} + y - r.I32(kMovedY)));
    r.SetI32(kMovedX, x);
    r.SetI32(kMovedY, y);
  }
  gCursor.MoveTo(s.GetViewX(), s.GetViewY());
  if (r.U8(kWait) != 0) gSceEve.Wait();
}

// --- Type 11: shake the view. ---
void RunShake(clScene& s, Rec& r) {
  using namespace sev::shake;
  // Takes the current shake offset off the view, so the view ends where other moves have brought
  // it and not at a remembered position.
  auto removeOffset = [&]() {
    s.SetViewPos(Clamp32(int64_t{s.GetViewX()} - r.I32(kAppliedX)),
                 Clamp32(int64_t{s.GetViewY()} - r.I32(kAppliedY)));
    r.SetI32(kAppliedX, 0);
    r.SetI32(kAppliedY, 0);
    End(r);
  };
  // The byte after the flag name is zeroed to end the name. It lies just before kWait, so no other
  // field is harmed.
  r.SetU8(kFlag + kFlagWidth, 0);
  const std::string_view flag = r.Name(kFlag, kFlagWidth);
  const int32_t duration = r.I32(kDuration);
  // An empty name means that no flag controls the shake, and a duration of 0 or less sets no time
  // limit.
  if ((!flag.empty() && !gFlagMap.GetFlag(flag)) || (duration > 0 && Reached(r, duration))) {
    removeOffset();
    return;
  }
  const int64_t step = r.GetCounter() / static_cast<uint32_t>(std::max(1, r.I32(kFramesPerStep)));
  const bool pixels = r.U8(kPixels) != 0;
  int64_t ax = int64_t{r.I32(kAmpX)} * (pixels ? 1 : gSettings.tileWidth);
  int64_t ay = int64_t{r.I32(kAmpY)} * (pixels ? 1 : gSettings.tileHeight);
  const int32_t decay = r.I32(kDecay);
  if (decay > 0) {
    // The amplitude falls in a straight line and a positive one reaches 0 when step equals decay:
    // 12 with decay 6 is 8 at step 2.
    ax -= step * ax / decay;
    ay -= step * ay / decay;
    if (ax <= 0 && ay <= 0) {
      removeOffset();
      return;
    }
  }
  const int64_t half = std::max(1, r.I32(kHalfPeriod));
  const int64_t p = step % (2 * half);
  // A triangle wave that starts at -a, reaches a after half a period and comes back. With a = 8
  // and half = 4 the steps give -8, -4, 0, 4, 8, 4, 0, -4.
  auto wave = [&](int64_t a) { return p < half ? 2 * p * a / half - a : a - 2 * (p - half) * a / half; };
  const int32_t ox = Clamp32(wave(ax)), oy = Clamp32(wave(ay));
  // The old offset is replaced by the new one in a single change, so the view's own movement is
  // preserved.
  s.SetViewPos(Clamp32(int64_t{s.GetViewX()} + ox - r.I32(kAppliedX)),
               Clamp32(int64_t{s.GetViewY()} + oy - r.I32(kAppliedY)));
  r.SetI32(kAppliedX, ox);
  r.SetI32(kAppliedY, oy);
  if (r.U8(kWait) != 0) gSceEve.Wait();
}

// A colour box that was created; null for none.
clColorBox* CreatedBox(int32_t n) {
  clColorBox* box = gColorBoxPool.GetBox(n);
  return box != nullptr && box->IsCreated() ? box : nullptr;
}

// --- Type 12: fade a colour box. ---
void RunFadeBox(clScene&, Rec& r) {
  using namespace sev::fade;
  clColorBox* box = CreatedBox(r.I32(kBox));
  const int32_t frames = r.I32(kFrames);
  // With frames of 0 or less there is neither a fade nor a time limit: the event lasts until its
  // box is gone or its flag is off. Running out of time leaves the box in place, while a cleared
  // flag releases it.
  if (box == nullptr || (frames > 0 && Reached(r, frames))) {
    End(r);
    return;
  }
  r.SetU8(kFlag + kFlagWidth, 0);
  const std::string_view flag = r.Name(kFlag, kFlagWidth);
  if (!flag.empty() && !gFlagMap.GetFlag(flag)) {
    box->Release();
    End(r);
    return;
  }
  if (frames > 0) {
    const int64_t k = static_cast<int64_t>(r.GetCounter()) + 1;
    auto fadeValue = [&](size_t startOff, size_t endOff) {
      const int32_t start = std::clamp(r.I32(startOff), 0, 32), end = std::clamp(r.I32(endOff), 0, 32);
      // Going from 32 to 0 in 4 frames gives 24, 16, 8, 0. Both ends are first limited to 0 to 32.
      return Clamp32(start - Part(start - end, k, frames));
    };
    box->SetParam(1, fadeValue(kStart1, kEnd1));
    if (r.U8(kMode) == 8) box->SetParam(0, fadeValue(kStart0, kEnd0));
  }
  if (r.U8(kWait) != 0) gSceEve.Wait();
}

// --- Type 13: blink a colour box. ---
void RunBlinkBox(clScene&, Rec& r) {
  using namespace sev::boxblink;
  clColorBox* box = CreatedBox(r.I32(kBox));
  if (box == nullptr || Reached(r, r.I32(kFrames))) {
    End(r);
    return;
  }
  const int32_t half = r.I32(kHalfPeriod);
  // With a half period of 10 the box is hidden on counters 10 to 19 of every 20. A half period
  // below 1 does not hide it. The doubling is done in 64 bits so that a large value cannot
  // overflow.
  if (half >= 1 && r.GetCounter() % (2 * static_cast<uint64_t>(half)) >= static_cast<uint64_t>(half)) box->Hide();
  if (r.U8(kWait) != 0) gSceEve.Wait();
}

// --- Type 14: show the cursor. ---
void RunShowCursor(clScene&, Rec& r) {
  using namespace sev::showcursor;
  if (Reached(r, r.I32(kFrames))) {
    End(r);
    return;
  }
  gCursor.Show(1);
  if (r.I32(kWait) != 0) gSceEve.Wait();
}

// --- Type 15: cursor glide that leaves the input alone. ---
void RunFreeGlide(clScene& s, Rec& r) {
  using namespace sev::freeglide;
  const int32_t frames = r.I32(kFrames);
  if (Reached(r, frames)) {
    End(r);
    return;
  }
  const int64_t k = static_cast<int64_t>(r.GetCounter()) + 1;
  // The start comes from the record here, unlike RunGlide, which takes the cursor's position.
  const int32_t x0 = r.I32(kStartX), y0 = r.I32(kStartY), x1 = r.I32(kTargetX), y1 = r.I32(kTargetY);
  const int32_t x = GlidePoint(x0, x1, k, frames), y = GlidePoint(y0, y1, k, frames);
  gCursor.MoveTo(x, y);
  const int32_t follow = r.I32(kFollow);
  if (follow == 2) {
    // Keep the cursor near the middle of the view.
    const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
    const int32_t screenW = gSettings.viewWidth + 2 * tw, screenH = gSettings.viewHeight + 2 * th;
    // With tiles of 48 and a view width of 640, the screen is 736 wide, or 15 whole tiles, and hw
    // is 12 * 48 / 2 = 288. The tile sizes must not be 0.
    const int32_t hw = (screenW / tw - 3) * tw / 2, hh = (screenH / th - 3) * th / 2;
    int32_t vx = s.GetViewX(), vy = s.GetViewY();
    // The view is moved only in the direction of the glide. Going right with the view at 0 and hw
    // 288, a cursor at 200 leaves it alone and one at 300 moves it to 12. An axis without a
    // distance is treated like a move left or up.
    if ((x1 > x0 && int64_t{x} - vx > hw) || (x1 <= x0 && int64_t{x} - vx < hw)) vx = Clamp32(int64_t{x} - hw);
    if ((y1 > y0 && int64_t{y} - vy > hh) || (y1 <= y0 && int64_t{y} - vy < hh)) vy = Clamp32(int64_t{y} - hh);
    s.SetViewPos(vx, vy);
  }
  if (follow != 0) s.SetCursor(x, y);
  if (r.I32(kShow) != 0) gCursor.Show(1);
  const int32_t form = r.I32(kForm);
  // Form 0 keeps the present form here, whereas RunCursorForm hands 0 on to SetForm.
  if (form >= 1 && form <= 3) gCursor.SetForm(form);
  if (form < 0 || form > 3) {
    AddLogLinef(-1, "移動游標時指定不正確的游標形式:%d", form);
    End(r);
    return;
  }
  if (r.I32(kWait) != 0) gSceEve.Wait();
}

// --- Type 16: cursor form. ---
void RunCursorForm(clScene&, Rec& r) {
  using namespace sev::form;
  if (Reached(r, r.I32(kFrames))) {
    End(r);
    return;
  }
  const int32_t form = r.I32(kForm);
  if (form < 0 || form > 3) {
    AddLogLinef(-1, "指定游標時不正確的游標形式:%d", form);
    End(r);
    return;
  }
  gCursor.SetForm(form);
  if (r.I32(kShow) != 0) gCursor.Show(1);
  if (r.I32(kWait) != 0) gSceEve.Wait();
}

// --- Type 17: close the message window after a delay. ---
void RunCloseMessage(clScene&, Rec& r) {
  using namespace sev::closemsg;
  if (r.I32(kShowCursor) != 0) gCursor.Show(1);
  int32_t left = r.I32(kFramesLeft);
  // This delay uses its own field, not the frame counter, and finishes the message once, on
  // reaching 0. A message finished earlier by other means ends the event too, and a posted delay
  // of 0 or less just waits for that.
  if (left > 0) {
    r.SetI32(kFramesLeft, --left);
    if (left == 0) gMessage.SetFinished(1);
  }
  if (gMessage.IsFinished()) End(r);
}

using Runner = void (*)(clScene&, Rec&);
// The type number is the index, so the order must match the numbering in sev. Leaving an entry out
// would still compile, with a null pointer at the end.
constexpr Runner kRunners[SceneEventRecord::kTypes] = {
    RunWalk,       RunGlide,     RunCommands, RunCoords,     RunBlink,      RunShowUnits,
    RunTurnUnits,  RunPlaySprite, RunMoveSprite, RunPause,   RunMoveView,   RunShake,
    RunFadeBox,    RunBlinkBox,  RunShowCursor, RunFreeGlide, RunCursorForm, RunCloseMessage};

}  // namespace

// Takes the lowest free slot and copies the whole image. The active byte and counter are set after
// the copy, so the caller's values for them do not matter. Returns the slot, or -1 when all are
// taken.
int32_t clScene::AddSceneEvent(const SceneEventRecord& record) {
  for (int32_t i = 0; i < kSceneEventSlots; ++i) {
    SceneEventRecord& slot = sceneEvents_[i];
    if (slot.IsActive()) continue;
    slot = record;
    slot.SetActive(true);
    slot.SetCounter(0);
    return i;
  }
  AddLogLine("場景事件過多,無法執行", -1);
  return -1;
}

void clScene::RunSceneEvents() {
  for (SceneEventRecord& r : sceneEvents_) {
    if (!r.IsActive()) continue;
    const int32_t type = r.GetType();
    if (type < 0 || type >= SceneEventRecord::kTypes) {
      AddLogLinef(-1, "無效場景事件編號: %d", type);
      continue;
    }
    // Events run in slot order, so a later slot sees what earlier ones did in the same frame. The
    // counter is raised after the runner, which is why a runner's first call sees 0.
    kRunners[type](*this, r);
    r.SetCounter(r.GetCounter() + 1);
  }
}

// Any slot out of range counts as inactive, including the -1 of a failed AddSceneEvent.
bool clScene::IsSceneEventActive(int32_t slot) const {
  return slot >= 0 && slot < kSceneEventSlots && sceneEvents_[slot].IsActive();
}

void clScene::ClearSceneEvents() {
  // The events just stop: a shake offset already applied to the view, for example, is not taken
  // off.
  for (SceneEventRecord& r : sceneEvents_) r.SetActive(false);
}

const SceneEventRecord* clScene::GetSceneEvent(int32_t slot) const {
  // The pointer leads to the slot itself, so its contents change as the event runs or the slot is
  // reused. An ended event's record can still be read until then.
  return slot >= 0 && slot < kSceneEventSlots ? &sceneEvents_[slot] : nullptr;
}
