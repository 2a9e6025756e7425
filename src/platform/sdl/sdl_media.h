// The SDL2 sound device shared by effects, music and movie sound, with our
// own mixer, and the movie back end.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media.h"

namespace plat {

// Installs the SDL audio back end for effects and music and the movie back
// end, whose sound joins the same device. When no audio device opens, effects
// and music keep the null back ends (nothing plays) and movies play silently.
// Movies come from the movie module movieModule (empty: kMovieModuleFile
// beside the program), loaded when the first movie opens. True when the
// audio device is open.
bool InstallSdlMedia(const std::string& movieModule = {});
// Starts loading the movie module on a thread of its own, beside the rest of
// the start: movies opened meanwhile open at once, are opened for real on
// that thread once the module is in, and show their pictures from then on.
void BeginLoadingSdlMovies();
// Closes the device and puts the silent back ends back. Closes whatever sounds,
// music and movie are still open first.
void ShutdownSdlMedia();

// The largest music file read: a stream file is read whole before it plays,
// and a larger one does not open (the music stays silent).
constexpr size_t kMaxMusicFileBytes = size_t{64} << 20;
// Reads a music file whole into out; false when it cannot be read or holds
// more than limit bytes.
bool ReadMusicFile(const std::string& path, std::vector<uint8_t>& out, size_t limit = kMaxMusicFileBytes);

// A continuous source of 16-bit stereo at the mixer's rate (music).
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // Called with the mixer locked, on the audio thread. Returns the frames
  // written; fewer than asked means silence for the rest.
  virtual size_t Pull(int16_t* stereo, size_t frames) = 0;
};

// Mixes the effect voices, the music streams and the movie sound into 16-bit
// stereo at its rate. Every call locks: the device calls Mix on its own thread.
class Mixer : public AudioSink {
 public:
  // One effect sound. Its PCM must stay valid until the voice is stopped or
  // has ended.
  struct Voice {
    const uint8_t* pcm = nullptr;
    uint32_t frames = 0;
    int32_t channels = 1;
    int32_t bits = 8;
    uint64_t step = 0;      // source frames per output frame, 32.32 fixed point
    uint64_t position = 0;  // 32.32 fixed point
    std::atomic<bool> playing{false};
  };

  explicit Mixer(int32_t rate);

  // Starts (or restarts) a voice from its first frame.
  void StartVoice(Voice* voice, const uint8_t* pcm, uint32_t bytes, const PcmFormat& format);
  void StopVoice(Voice* voice);
  void AddStream(StreamSource* stream);
  void RemoveStream(StreamSource* stream);

  int32_t Rate() const override { return rate_; }
  void QueueAudio(const int16_t* stereo, size_t frames) override;
  void ClearAudio() override;

  // Fills frames stereo frames: the sum of every source, saturated.
  void Mix(int16_t* out, size_t frames);

 private:
  void RemoveVoiceLocked(Voice* voice);

  const int32_t rate_;
  std::mutex mutex_;
  std::vector<Voice*> voices_;
  std::vector<StreamSource*> streams_;
  std::vector<int16_t> movie_;  // queued movie sound, interleaved
  size_t movieRead_ = 0;        // values of movie_ already heard
  std::vector<int32_t> sum_;
  std::vector<int16_t> pulled_;
};

}  // namespace plat
