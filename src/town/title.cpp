/*
 * Runs the title screen as an engine process. Opening it loads the picture, makes this object the
 * current process and starts a movie. PostUpdate then advances the looping background and a short
 * highlight counter, and Draw lays the highlighted menu row over the background. Keys and mouse
 * movement share one cursor, and the confirming keys go through the click handler, so a choice
 * acts on the cursor's row.
 */
#include "town/title.h"

#include <optional>

#include "battle/entry_points.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/movie.h"
#include "town/entry_points.h"
#include "town/newgame.h"

clTitle gTitle;
uint8_t gTitleSeen = 0;

namespace {
constexpr int32_t kSoundChoose = 9, kSoundUp = 12, kSoundDown = 13;
constexpr int32_t kMusicTrack = 4;
}  // namespace

void clTitle::Reset() {
  Release();
  cursor_ = highlight_ = 0;
  gTitleSeen = 0;
}

void clTitle::Open() {
  Release();
  std::optional<Bytes> file = LoadDataFile("Data", "Title.sf2");
  if (!file) {
    // The previous picture is already freed here, but the current process and gTitleSeen stay as
    // they were.
    AddLogLinef(-1, "找不到Logo圖檔: %s\\Title.sf2", "Data");
    return;
  }
  bank_.Attach(std::make_shared<const Bytes>(std::move(*file)), false);
  cursor_ = highlight_ = 0;
  gEngine.SetProcess(this);
  gMoviePlayer.Play(MoviePath(gTitleSeen == 0 ? "Logo" : "GameOver"), this, true, kMusicTrack);
  gTitleSeen = 1;
}

void clTitle::Release() { bank_.Free(); }

void clTitle::EnterDrawList() { gEngine.AddDraw(this, 0); }

void clTitle::PostUpdate() {
  bank_.Step(1, 1);
  // Frame 20 is the first menu frame, so the background has to wrap here; the tick is carried
  // over.
  if (bank_.GetFrame() == kLoopFrames) bank_.SetFrame(0, bank_.GetTick());
  if (highlight_ < 2) ++highlight_;
}

void clTitle::Draw() {
  const EffectParams none;
  bank_.DrawFrame(&gScreen, 48, 48, -1, none, 0, false);
  // Each row has three highlight frames: cursor 2 with highlight 1 gives 20 + 6 + 1 = 27.
  bank_.DrawFrame(&gScreen, 48, 48, kLoopFrames + 3 * cursor_ + highlight_, none, 0, false);
}

void clTitle::OnKeyDown(int32_t) {
  switch (gKeyInput.GetKey()) {
    case 1:
      if (cursor_ > 0) {
        gIntFace.PlayFrameSound(kSoundUp);
        highlight_ = 0;
        --cursor_;
      }
      break;
    case 3:
      if (cursor_ < kRows - 1) {
        gIntFace.PlayFrameSound(kSoundDown);
        highlight_ = 0;
        ++cursor_;
      }
      break;
    case 13:
    case 32: OnLButtonDown(0, 0, 0); break;
    default: break;
  }
}

void clTitle::OnMouseMove(int32_t x, int32_t y, int32_t) {
  if (x < 245 || x >= 391 || y < 320 || y >= 431) return;
  // For example, y 385 gives 65 / 30 = row 2.
  const int32_t row = (y - 320) / 30;
  if (row < 0 || row >= kRows || row == cursor_) return;
  gIntFace.PlayFrameSound(row > cursor_ ? kSoundDown : kSoundUp);
  cursor_ = row;
}

void clTitle::OnLButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundChoose);
  switch (cursor_) {
    case 0: gNewGame.Open(); break;
    case 1: town_entry::OpenLoad(this); break;
    case 2: battle_entry::LoadBattle(""); break;
    case 3: gEngine.SetQuitRequest(1); break;
    default: break;
  }
}
