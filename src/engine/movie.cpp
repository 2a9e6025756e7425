#include "engine/movie.h"

#include <algorithm>
#include <cstring>

#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/music.h"
#include "engine/settings.h"

clMoviePlayer gMoviePlayer;

std::string MoviePath(std::string_view name) {
  if (name.size() > kMaxMovieName || !IsSafeDataName(name)) return {};
  const std::string relative = "MOVE/" + std::string(name) + ".mov";
  std::string found = FindFileNoCase(gBaseDir, relative);
  return found.empty() ? gBaseDir + "/" + relative : found;
}

bool clMoviePlayer::Init() {
  // Movie sound goes to the device the installed back end shares with effects
  // and music; the back end wires it when it is installed.
  ready_ = true;
  frameRate_ = gSettings.framesPerSecond;
  return true;
}

bool clMoviePlayer::Play(const std::string& path, clProcess* covered, bool skippable, int32_t musicTrack) {
  if (playing_) Close();
  covered_ = covered;
  if (!ready_ || path.empty()) return false;
  std::unique_ptr<plat::Movie> movie = plat::GetMedia().movies->Open(path, gSettings.displayWidth, gSettings.displayHeight);
  if (!movie) return false;
  movie_ = std::move(movie);
  skippable_ = skippable;
  gShowCursor = 0;
  musicTrack_ = musicTrack;
  StopMusic();
  playing_ = true;
  gEngine.SetProcess(this);
  displayCleared_ = false;
  return true;
}

// Ends a movie that is replaced by another: the covered screen comes back
// and the cursor shows, but the old movie's music does not start.
void clMoviePlayer::Close() {
  movie_.reset();
  if (gEngine.GetProcess() == this) gEngine.SetProcess(covered_);
  gShowCursor = 1;
  playing_ = false;
}

void clMoviePlayer::CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t height, bool rgb565) {
  if (!ready_ || !movie_ || pixels == nullptr || pitchBytes < 2 || height <= 0) return;
  if (!displayCleared_) {
    std::memset(pixels, 0, static_cast<size_t>(pitchBytes) * static_cast<size_t>(height));
    displayCleared_ = true;
  }
  movie_->CopyToSurface(pixels, pitchBytes, pitchBytes / 2, height, rgb565);
}

void clMoviePlayer::EnterDrawList() { gEngine.AddDraw(this, 0); }

void clMoviePlayer::Draw() {
  if (!ready_ || !movie_ || !movie_->IsFrameDue()) return;
  // A movie found unplayable after it opened (its back end was still
  // loading then) ends as one that could not be opened: no music starts.
  if (movie_->FrameCount() <= 0) {
    Close();
    return;
  }
  movie_->DecodeFrame();
  if (movie_->CurrentFrame() >= movie_->FrameCount()) {
    Release();
  } else {
    movie_->NextFrame();
  }
}

void clMoviePlayer::Release() {
  if (!playing_) return;
  movie_.reset();
  gEngine.SetProcess(covered_);
  gShowCursor = 1;
  if (musicTrack_ > 0) PlayMusic(musicTrack_);
  playing_ = false;
}

void clMoviePlayer::OnKeyDown(int32_t) {
  gKeyInput.GetKey();
  if (skippable_) Release();
}

void clMoviePlayer::OnButtonDown() {
  if (skippable_) Release();
}
void clMoviePlayer::OnLButtonDown(int32_t, int32_t, int32_t) { OnButtonDown(); }
void clMoviePlayer::OnRButtonDown(int32_t, int32_t, int32_t) { OnButtonDown(); }

void clMoviePlayer::Reset() {
  movie_.reset();
  ready_ = false;
  covered_ = nullptr;
  skippable_ = false;
  frameRate_ = 0;
  musicTrack_ = 0;
  displayCleared_ = false;
  playing_ = false;
}
