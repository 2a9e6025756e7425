// Timed commands of the battle map (walks, glides, view moves, blinks,
// event sprites, colour boxes). A SceneEventRecord is kept as its 141-byte
// image: the event runner copies script operands to fixed byte positions, so
// the positions are part of the format. Fields are read and written through
// the accessors at their offsets (little-endian).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class SceneEventRecord {
 public:
  static constexpr size_t kSize = 141;
  static constexpr int32_t kTypes = 18;  // 0-17

  // Common fields.
  static constexpr size_t kActive = 0, kType = 1, kCounter = 137;

  uint8_t U8(size_t off) const { return In(off, 1) ? b_[off] : 0; }
  int8_t I8(size_t off) const { return static_cast<int8_t>(U8(off)); }
  int16_t I16(size_t off) const {
    return In(off, 2) ? static_cast<int16_t>(b_[off] | (b_[off + 1] << 8)) : 0;
  }
  uint32_t U32(size_t off) const {
    if (!In(off, 4)) return 0;
    return static_cast<uint32_t>(b_[off]) | (static_cast<uint32_t>(b_[off + 1]) << 8) |
           (static_cast<uint32_t>(b_[off + 2]) << 16) | (static_cast<uint32_t>(b_[off + 3]) << 24);
  }
  int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }

  void SetU8(size_t off, uint8_t v) {
    if (In(off, 1)) b_[off] = v;
  }
  void SetI8(size_t off, int8_t v) { SetU8(off, static_cast<uint8_t>(v)); }
  void SetI16(size_t off, int16_t v) {
    if (!In(off, 2)) return;
    b_[off] = static_cast<uint8_t>(v);
    b_[off + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  }
  void SetU32(size_t off, uint32_t v) {
    if (!In(off, 4)) return;
    for (size_t i = 0; i < 4; ++i) b_[off + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void SetI32(size_t off, int32_t v) { SetU32(off, static_cast<uint32_t>(v)); }

  // A zero-terminated name of at most maxBytes bytes starting at off, read in
  // place (scene events look their flags up every frame).
  std::string_view Name(size_t off, size_t maxBytes) const {
    size_t n = 0;
    while (n < maxBytes && In(off + n, 1) && b_[off + n] != 0) ++n;
    return n == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(&b_[off]), n);
  }
  // Copies text (cut to fit, always terminated) into the field of width bytes.
  void SetName(size_t off, size_t width, const char* text) {
    if (!In(off, width) || width == 0) return;
    std::memset(&b_[off], 0, width);
    for (size_t i = 0; i + 1 < width && text != nullptr && text[i] != 0; ++i) b_[off + i] = static_cast<uint8_t>(text[i]);
  }

  bool IsActive() const { return b_[kActive] != 0; }
  void SetActive(bool on) { b_[kActive] = on ? 1 : 0; }
  int32_t GetType() const { return I32(kType); }
  void SetType(int32_t type) { SetI32(kType, type); }
  uint32_t GetCounter() const { return U32(kCounter); }
  void SetCounter(uint32_t v) { SetU32(kCounter, v); }

  const std::array<uint8_t, kSize>& Image() const { return b_; }
  std::array<uint8_t, kSize>& Image() { return b_; }

 private:
  static bool In(size_t off, size_t n) { return off <= kSize && n <= kSize - off; }
  std::array<uint8_t, kSize> b_{};
};

// Field offsets of each type (the poster fills them; "run" fields are the
// event's working fields, 0 when posted unless a poster says otherwise).
namespace sev {
// Type 0: walk a unit by directions.
namespace walk {
constexpr size_t kLock = 9, kWait = 10, kFollow = 11, kFramesPerStep = 12, kCount = 13, kPixels = 14, kUnit = 15;
constexpr size_t kIndex = 16, kRepeatsLeft = 17, kCountdown = 18;  // run
constexpr size_t kDirections = 19, kRepeats = 67;                   // 48 bytes each
constexpr int32_t kMaxSteps = 48;
}  // namespace walk
// Type 1: cursor glide that holds the script.
namespace glide {
constexpr size_t kFrames = 9, kTargetX = 13, kTargetY = 17, kShow = 21, kStartX = 25, kStartY = 29;
}
// Type 2: command list of one unit.
namespace cmds {
constexpr size_t kUnit = 5, kSpeed = 11, kCommands = 12, kRepeats = 28, kInterval = 44, kFollow = 45, kWait = 46;
constexpr size_t kSubFrame = 125, kRepeat = 129, kIndex = 133;  // run
constexpr int32_t kCount = 16;
}  // namespace cmds
// Type 3: move a unit to coordinates.
namespace coords {
constexpr size_t kUnit = 5, kSpeed = 11, kX = 12, kY = 36, kCommands = 60, kPixels = 72, kInterval = 73;
constexpr size_t kFollow = 74, kFlag = 75, kWait = 92, kLastY = 109, kLastX = 113;
constexpr size_t kLoopCounter = 117, kReady = 121, kSubFrame = 125, kLoopStarted = 129, kIndex = 133;  // run
constexpr int32_t kCount = 12;
constexpr size_t kFlagWidth = 17;
}  // namespace coords
// Types 4-6: unit ranges.
namespace units {
constexpr size_t kWait = 59, kLast = 121, kFirst = 125;
// Type 4: blink.
constexpr size_t kBlinkFinal = 14, kBlinkShown = 18, kBlinkHidden = 22, kBlinkFinished = 117, kBlinkPhase = 129,
                 kBlinkCycles = 133;
// Type 5: show or hide one at a time.
constexpr size_t kShowTarget = 14, kShowInterval = 18, kShowCounter = 129;
// Type 6: turn.
constexpr size_t kTurnFrames = 14, kTurnDirection = 22, kTurnCounter = 129, kTurnCount = 133;
}  // namespace units
// Type 7: play an event sprite.
namespace play {
constexpr size_t kSprite = 9, kPage = 11, kReleaseAtEnd = 29, kWait = 32;
constexpr size_t kHolding = 121, kLastFrame = 125, kFirstFrame = 129, kPlays = 133;
}  // namespace play
// Type 8: move an event sprite.
namespace spritemove {
constexpr size_t kSprite = 109, kWait = 113, kMovedY = 117, kMovedX = 121, kDY = 125, kDX = 129, kFrames = 133;
}
// Type 9: pause.
namespace pause {
constexpr size_t kNoFreeze = 9, kFrames = 50;
}
// Type 10: move the view.
namespace view {
constexpr size_t kMode = 9, kFrames = 50, kWait = 72;
constexpr size_t kStartX = 125, kStartY = 121, kTargetX = 133, kTargetY = 129;  // absolute
constexpr size_t kDX = 133, kDY = 129, kMovedX = 125, kMovedY = 121;            // relative
}  // namespace view
// Type 11: shake the view.
namespace shake {
constexpr size_t kAmpX = 10, kAmpY = 14, kHalfPeriod = 18, kDecay = 22, kFramesPerStep = 26, kDuration = 50;
constexpr size_t kPixels = 54, kFlag = 55, kWait = 72, kAppliedY = 129, kAppliedX = 133;
constexpr size_t kFlagWidth = 16;
}  // namespace shake
// Type 12: fade a colour box.
namespace fade {
constexpr size_t kMode = 9, kStart1 = 10, kEnd1 = 14, kStart0 = 18, kEnd0 = 22, kFrames = 50, kFlag = 55, kWait = 72,
                 kBox = 133;
constexpr size_t kFlagWidth = 16;
}  // namespace fade
// Type 13: blink a colour box.
namespace boxblink {
constexpr size_t kHalfPeriod = 26, kFrames = 50, kWait = 72, kBox = 133;
}
// Type 14: show the cursor.
namespace showcursor {
constexpr size_t kWait = 129, kFrames = 133;
}
// Type 15: cursor glide that leaves the input alone.
namespace freeglide {
constexpr size_t kForm = 101, kShow = 105, kStartY = 109, kStartX = 113, kFollow = 117, kFrames = 121, kTargetY = 125,
                 kTargetX = 129, kWait = 133;
}
// Type 16: cursor form.
namespace form {
constexpr size_t kShow = 121, kForm = 125, kWait = 129, kFrames = 133;
}
// Type 17: close the message window after a delay.
namespace closemsg {
constexpr size_t kShowCursor = 129, kFramesLeft = 133;
}
// Pixel steps of types 2 and 3, indexed by the speed byte.
constexpr std::array<int32_t, 8> kStepTable{2, 4, 6, 8, 12, 16, 24, 48};
}  // namespace sev
