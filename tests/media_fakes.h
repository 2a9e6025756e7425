// Recording fakes of the sound, music and movie back ends. Every call goes
// into a journal; any step can be made to fail. Install() puts all three in
// place; the destructor puts the null back ends back.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/media.h"

namespace fake {

using Journal = std::vector<std::string>;

// What became of one effect buffer; it outlives the buffer.
struct BufferRecord {
  plat::PcmFormat format;
  uint32_t length = 0;
  std::vector<uint8_t> data;  // what was written through Lock/Unlock
  int32_t plays = 0;
  bool playing = false;
  bool stopped = false;
  bool released = false;
};

class FakeSound : public plat::SoundSystem {
 public:
  // Failure switches, one per step.
  bool failCreateDevice = false;
  bool failCooperation = false;
  bool failCreateBuffer = false;
  bool failRestore = false;
  bool failUnlock = false;
  // Results of the next Lock and Play calls, in order (Ok once they run out).
  std::deque<plat::BufferResult> lockResults;
  std::deque<plat::BufferResult> playResults;
  // A lock hands the buffer out in two parts split here (0: one part).
  uint32_t splitLockAt = 0;

  Journal journal;
  int32_t devicesCreated = 0;
  std::vector<std::shared_ptr<BufferRecord>> buffers;  // in creation order

  std::unique_ptr<plat::SoundDevice> CreateDevice() override;
  // The sound of every playing buffer comes to its end.
  void FinishAll();
  int32_t PlayingCount() const;
};

struct StreamRecord {
  std::string path;
  bool loop = false;
  int32_t plays = 0;
  bool closed = false;
};

class FakeMusic : public plat::MusicLibrary {
 public:
  bool failInit = false;
  bool failPlay = false;
  std::set<std::string> missing;  // paths that cannot be opened
  bool allMissing = false;

  Journal journal;
  std::vector<std::shared_ptr<StreamRecord>> streams;

  bool Init(int32_t rate, int32_t channels) override;
  void Close() override;
  std::unique_ptr<plat::MusicStream> OpenStream(const std::string& path, bool loop) override;
  // The stream that is open and playing, or null.
  const StreamRecord* Playing() const;
};

// A movie of solid-colour frames (RGB555 colours, one per frame).
struct MovieClip {
  int32_t width = 640;
  int32_t height = 480;
  std::vector<uint16_t> colours;
};

class FakeMovies : public plat::MovieLibrary {
 public:
  std::map<std::string, MovieClip> files;  // path -> movie
  bool frameDue = true;                    // what IsFrameDue answers
  plat::AudioSink* sink = nullptr;

  Journal journal;
  int32_t openMovies = 0;

  void SetAudioSink(plat::AudioSink* s) override { sink = s; }
  // A clip larger than the limits does not open, as with the real library.
  std::unique_ptr<plat::Movie> Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) override;
};

// All three fakes, installed for the lifetime of the object. Sound and music
// start closed; at the end the movie player, the music and the sound are
// closed before the fakes go.
struct FakeMedia {
  FakeSound sound;
  FakeMusic music;
  FakeMovies movies;
  FakeMedia();
  ~FakeMedia();
  FakeMedia(const FakeMedia&) = delete;
  FakeMedia& operator=(const FakeMedia&) = delete;
};

}  // namespace fake
