// The options over the battle map.
#include "commands/option.h"

#include <atomic>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/flagmap.h"
#include "data/musicdata.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "engine/music.h"
#include "engine/settings.h"

// Shows six option rows and writes each change straight to the global settings or the flag map, so
// there is nothing to confirm or undo. Rows 0-3 are on/off switches handled by Switch, rows 4 and
// 5 are values handled by Step. Keys and mouse movement choose row_, and clicks act on that row
// alone. Draw also advances the animations and, once closing has played out, returns to the screen
// that Open remembered.
clOption gOption;

namespace {

constexpr int32_t kSoundChange = 8, kSoundClose = 10, kSoundUp = 12, kSoundDown = 13;
constexpr int32_t kWindowFrame = 160, kOffFrame = 164, kOnFrame = 168, kSpeedFrame = 241, kTrailFrame = 245;
constexpr int32_t kHighlightFrame = 260;
constexpr const char* kFogFlag = "雲霧";

constexpr std::array<int32_t, clOption::kRows> kHighlightY{139, 176, 213, 251, 287, 374};
struct Place {
  int32_t x, y;
};
constexpr std::array<Place, 4> kOnPlaces{{{334, 140}, {334, 176}, {334, 212}, {334, 250}}};
constexpr std::array<Place, 4> kOffPlaces{{{390, 138}, {390, 174}, {390, 212}, {390, 248}}};

// Mouse rows: x 200-430, y 90-390, by the lower edges of the bands.
constexpr int32_t kMouseLeft = 200, kMouseRight = 430, kMouseTop = 90, kMouseBottom = 390;
constexpr std::array<int32_t, clOption::kRows - 1> kRowBelow{120, 160, 195, 230, 320};

// Buttons of the selected row.
struct Band {
  int32_t top, bottom;
};
constexpr std::array<Band, clOption::kRows> kRowBands{{{91, 119}, {126, 154}, {166, 194}, {201, 229}, {271, 319}, {351, 379}}};
constexpr int32_t kOnLeft = 336, kOnRight = 364, kOffLeft = 376, kOffRight = 424;
constexpr int32_t kLowerLeft = 221, kLowerRight = 264, kRaiseLeft = 376, kRaiseRight = 424;

bool Within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

void Frame(int32_t frame, int32_t x, int32_t y) { gComAni.DrawFrame(&gScreen, x, y, frame, EffectParams{}, 0, false); }

}  // namespace

void clOption::Open() {
  previous_ = gEngine.GetProcess();
  row_ = 0;
  openingFrame_ = highlight_ = 0;
  switchFrames_.fill(0);
  open_ = 1;
  gEngine.SetProcess(this);
}

int32_t clOption::GetSwitchFrame(int32_t row) const {
  return row >= 0 && row < 4 ? switchFrames_[static_cast<size_t>(row)] : 0;
}

bool clOption::IsOn(int32_t row) {
  switch (row) {
    case kMusic:
      return gMusicOn != 0;
    case kSound:
      return gSoundOn != 0;
    case kFog:
      return gFlagMap.GetFlag(kFogFlag);
    case kFrameSkip:
      // Atomic access lets another thread use the flag at the same time, provided it does so
      // atomically too. Relaxed order suffices for a lone flag, but it orders no other data.
      return std::atomic_ref<uint8_t>(gFrameSkip).load(std::memory_order_relaxed) != 0;
    default:
      return false;
  }
}

void clOption::Update() {
  gCursor.Show(0);
  gScene.LockInput();
  gScene.Update();
}

void clOption::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clOption::PostUpdate() { gScene.PostUpdate(); }

void clOption::SelectRow(int32_t row) {
  // The highlight animation restarts only on a real change of row, so moving the mouse within a
  // row does not make it flicker.
  if (row != row_) highlight_ = 0;
  row_ = row;
}

// Only starts the closing: Draw runs the window frames backwards and then switches the screen.
void clOption::Close() { open_ = 0; }

void clOption::Switch(int32_t row, bool on, bool force) {
  // Keys pass force as false and stop here when nothing would change. Clicks pass true, so
  // clicking "on" for music that is already on calls PlayMusic again and replays the switch
  // animation.
  if (!force && IsOn(row) == on) return;
  switch (row) {
    case kMusic:
      gMusicOn = on ? 1 : 0;
      if (on) {
        PlayMusic(gMusicData.GetMusic(gScene.GetMapNumber()));
      } else {
        StopMusic();
      }
      break;
    case kSound:
      gSoundOn = on ? 1 : 0;
      break;
    case kFog:
      gFlagMap.SetFlag(kFogFlag, on);
      break;
    case kFrameSkip:
      std::atomic_ref<uint8_t>(gFrameSkip).store(on ? 1 : 0, std::memory_order_relaxed);
      break;
    default:
      // Leaving here keeps a row outside 0-3 from indexing switchFrames_, which has four entries.
      return;
  }
  switchFrames_[static_cast<size_t>(row)] = 0;
  gIntFace.PlayFrameSound(kSoundChange);
}

void clOption::Step(int32_t row, int32_t delta) {
  // Any row but kSpeed counts as the trail, so callers must pass only rows 4 and 5, as both input
  // handlers do.
  int32_t& value = row == kSpeed ? gCursorSpeed : gCursorTrail;
  const int32_t top = row == kSpeed ? kMaxSpeed : kMaxTrail;
  const int32_t next = value + delta;
  // A step past a limit is refused without a sound: speed 4 plus 1 gives 5, above kMaxSpeed, and
  // stays 4.
  if (next < 0 || next > top) return;
  value = next;
  gIntFace.PlayFrameSound(kSoundChange);
}

void clOption::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  if (key == 1) {
    // Adding kRows - 1 instead of subtracting 1 keeps the remainder from going negative: row 0
    // gives 5 % 6 = 5, the last row.
    SelectRow((row_ + kRows - 1) % kRows);
    highlight_ = 0;
    gIntFace.PlayFrameSound(kSoundUp);
  } else if (key == 3) {
    SelectRow((row_ + 1) % kRows);
    highlight_ = 0;
    gIntFace.PlayFrameSound(kSoundDown);
  } else if (key == 2 || key == 4) {
    if (row_ < 4) {
      Switch(row_, key == 2, false);
    } else {
      Step(row_, key == 2 ? -1 : 1);
    }
  } else if (key == 13 || key == 27 || key == 32) {
    gIntFace.PlayFrameSound(kSoundClose);
    Close();
  }
}

void clOption::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (!Within(x, kMouseLeft, kMouseRight) || !Within(y, kMouseTop, kMouseBottom)) return;
  // The first lower edge above y decides: y 200 is past 120, 160 and 195 but below 230, so row 3.
  // From 320 on no edge matches and the last row stays.
  int32_t row = kRows - 1;
  for (int32_t r = 0; r < kRows - 1; ++r) {
    if (y < kRowBelow[static_cast<size_t>(r)]) {
      row = r;
      break;
    }
  }
  SelectRow(row);
}

void clOption::OnLButtonDown(int32_t x, int32_t y, int32_t) {
  // The band belongs to the selected row, not to the one under the pointer; a click outside it
  // does nothing. With row 4 selected, only y 271-319 counts.
  const Band& band = kRowBands[static_cast<size_t>(row_)];
  if (!Within(y, band.top, band.bottom)) return;
  if (row_ < 4) {
    if (Within(x, kOnLeft, kOnRight)) Switch(row_, true, true);
    if (Within(x, kOffLeft, kOffRight)) Switch(row_, false, true);
    return;
  }
  if (Within(x, kLowerLeft, kLowerRight)) Step(row_, -1);
  if (Within(x, kRaiseLeft, kRaiseRight)) Step(row_, 1);
}

void clOption::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundClose);
  Close();
}

void clOption::Draw() {
  Frame(kWindowFrame + openingFrame_, 48, 48);
  // Each row owns four consecutive highlight frames: row 5 uses 280 to 283.
  Frame(kHighlightFrame + 4 * row_ + highlight_, 216, kHighlightY[static_cast<size_t>(row_)]);
  if (highlight_ < 3) ++highlight_;
  for (size_t r = 0; r < 4; ++r) {
    int32_t& f = switchFrames_[r];
    // The state is read anew in each Draw, so a fog flag changed elsewhere shows here as well.
    if (IsOn(static_cast<int32_t>(r))) {
      Frame(kOnFrame + f, kOnPlaces[r].x, kOnPlaces[r].y);
    } else {
      Frame(kOffFrame + f, kOffPlaces[r].x, kOffPlaces[r].y);
    }
    if (f < 3) ++f;
  }
  Frame(kSpeedFrame + gCursorSpeed, 48, 48);
  // Trail 0 has no picture of its own: its number would be 245, which is the frame of speed 4.
  if (gCursorTrail != 0) Frame(kTrailFrame + gCursorTrail, 48, 48);
  // From fully open, closing takes three draws to count 3 down to 0, and the fourth returns to the
  // previous screen.
  if (open_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
  } else if (openingFrame_ > 0) {
    --openingFrame_;
  } else {
    gEngine.SetProcess(previous_);
  }
}
