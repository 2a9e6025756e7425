/*
 * Keeps one music stream and its track number in a single state object. PlayMusic does nothing
 * until InitMusic has succeeded, and each change of track passes through StopMusic, so the old
 * stream is gone before the next is opened.
 */
#include "engine/music.h"

#include <memory>

#include "engine/datafile.h"
#include "engine/settings.h"
#include "platform/media.h"

namespace {

struct MusicState {
  bool started = false;
  std::unique_ptr<plat::MusicStream> stream;
  int32_t track = -1;
};

MusicState& State() {
  static MusicState state;
  return state;
}

}  // namespace

bool InitMusic() {
  MusicState& m = State();
  m.started = plat::GetMedia().music->Init(44100, 32);
  return m.started;
}

void CloseMusic() {
  MusicState& m = State();
  // The stream belongs to the library, so it is released before the library closes.
  m.stream.reset();
  m.track = -1;
  if (m.started) plat::GetMedia().music->Close();
  m.started = false;
}

bool IsMusicStarted() { return State().started; }
int32_t GetMusicTrack() { return State().track; }

std::string MusicPath(int32_t track) {
  const std::string relative = "Music/" + std::to_string(track) + ".mp3";
  std::string found = FindFileNoCase(gBaseDir, relative);
  return found.empty() ? gBaseDir + "/" + relative : found;
}

void StopMusic() {
  MusicState& m = State();
  m.stream.reset();
  m.track = -1;
}

void PlayMusic(int32_t track) {
  MusicState& m = State();
  // Returning here leaves the stream alone, so asking for the current track again does not restart
  // it.
  if (!m.started || gMusicOn != 1 || track == m.track) return;
  StopMusic();
  if (track <= 0) return;
  // A file that cannot be opened leaves the music silent, yet the track
  // counts as current.
  m.stream = plat::GetMedia().music->OpenStream(MusicPath(track), true);
  if (m.stream) m.stream->Play();
  m.track = track;
}
