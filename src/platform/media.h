// Our own interfaces to the sound hardware, the music stream library and the
// movie library. The game's sound, music and movie code speaks only these.
// Three kinds of back end implement them: the SDL2 back end of the game
// (src/platform/sdl/sdl_media.h); the silent back ends in force until one is
// installed (headless runs: a device that plays nothing); the null back ends
// of a machine without an audio device (nothing opens); and recording fakes
// in the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace plat {

// ---- Sound effects --------------------------------------------------------

struct PcmFormat {
  int32_t channels = 0;       // 1 or 2
  int32_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed)
  int32_t samplesPerSecond = 0;
};

enum class BufferResult { Ok, Lost, Failed };

// One effect sound: created at the size of its PCM data, filled through
// Lock/Unlock, played once from the start. Destroying it releases it (a
// playing buffer stops first).
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  // Locks the whole buffer. A device may hand it out in two parts; the second
  // is empty when it does not.
  virtual BufferResult Lock(std::span<uint8_t>& first, std::span<uint8_t>& second) = 0;
  // Gets a lost buffer's memory back (its contents must be written again).
  virtual bool Restore() = 0;
  virtual bool Unlock() = 0;
  virtual BufferResult Play() = 0;
  virtual bool IsPlaying() = 0;
  virtual void Stop() = 0;
};

// The opened effect device.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Shares the device with other programs at normal priority.
  virtual bool SetNormalCooperation() = 0;
  // Null when the buffer cannot be made.
  virtual std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t lengthBytes) = 0;
};

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  // Opens the default device; null when there is none.
  virtual std::unique_ptr<SoundDevice> CreateDevice() = 0;
};

// ---- Music streams --------------------------------------------------------

// One open music stream. Destroying it closes it (and silences it).
class MusicStream {
 public:
  virtual ~MusicStream() = default;
  // Starts it on any free channel.
  virtual bool Play() = 0;
};

class MusicLibrary {
 public:
  virtual ~MusicLibrary() = default;
  virtual bool Init(int32_t samplesPerSecond, int32_t channels) = 0;
  virtual void Close() = 0;
  // Null when the file cannot be opened. A looping stream starts again from
  // its beginning without a gap.
  virtual std::unique_ptr<MusicStream> OpenStream(const std::string& path, bool loop) = 0;
};

// ---- Movies ---------------------------------------------------------------

// Where a movie's sound goes: interleaved 16-bit stereo at Rate().
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual int32_t Rate() const = 0;
  virtual void QueueAudio(const int16_t* stereo, size_t frames) = 0;
  // Drops whatever is queued and not yet heard.
  virtual void ClearAudio() = 0;
};

// One open movie. Frames are numbered from 1; after opening, frame 1 is the
// current one. A movie whose back end finds it unplayable only after opening
// it has a frame count of 0 once its first frame is due. Destroying it
// closes it.
class Movie {
 public:
  virtual ~Movie() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t FrameCount() const = 0;
  virtual int32_t CurrentFrame() const = 0;
  // True when the current frame's time has come.
  virtual bool IsFrameDue() = 0;
  // Decodes the current frame into the movie's picture.
  virtual void DecodeFrame() = 0;
  // Moves on to the next frame.
  virtual void NextFrame() = 0;
  // Copies the picture to (0, 0) of a 16-bit surface, clipped to
  // width × height pixels; RGB565 when rgb565, else RGB555.
  virtual void CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t width, int32_t height,
                             bool rgb565) = 0;
};

// Takes one line for the game's log.
using MovieReport = std::function<void(const std::string& line)>;

class MovieLibrary {
 public:
  virtual ~MovieLibrary() = default;
  // Where the sound of movies opened from now on goes (null: no sound).
  virtual void SetAudioSink(AudioSink* sink) = 0;
  // Where the library says why a movie did not open (empty: nowhere).
  virtual void SetReport(MovieReport report) {}
  // Null when the file cannot be opened, holds no picture, or its picture is
  // wider than maxWidth or taller than maxHeight (refused before anything of
  // that size is made).
  virtual std::unique_ptr<Movie> Open(const std::string& path, int32_t maxWidth, int32_t maxHeight) = 0;
};

// ---- The back ends in use -------------------------------------------------

struct Media {
  SoundSystem* sound = nullptr;
  MusicLibrary* music = nullptr;
  MovieLibrary* movies = nullptr;
};

// Never null members: the silent back end stands in for any that is not set.
const Media& GetMedia();
// Installs back ends (null members take the silent back end). The caller
// keeps them alive until another SetMedia; SetMedia({}) puts the silent back
// ends back.
void SetMedia(const Media& media);

// The null back ends: there is no device, no music library and no movie can
// be opened.
SoundSystem& NullSoundSystem();
MusicLibrary& NullMusicLibrary();
MovieLibrary& NullMovieLibrary();

// The silent back ends: the device and the music library open, sounds end as
// soon as they start, streams play nothing; no movie can be opened.
SoundSystem& SilentSoundSystem();
MusicLibrary& SilentMusicLibrary();

}  // namespace plat
