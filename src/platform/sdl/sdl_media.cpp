/*
 * Plays effects, music and movie sound through one SDL audio device by adding them up in a shared
 * Mixer. Sound buffers and music streams register raw pointers with the mixer, movie sound is
 * queued in it, and SDL's audio thread calls Mix for each block, all under the mixer's mutex.
 * InstallSdlMedia builds the objects and hands them to SetMedia. ShutdownSdlMedia takes them down
 * in the reverse sense: players first, then the device, then the mixer that everything points to.
 */
#include "platform/sdl/sdl_media.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "platform/movie_module.h"
#include "platform/mp3_decoder.h"
#include "platform/sdl/quiet_stderr.h"

namespace plat {

// ---- Mixer ----------------------------------------------------------------

namespace {

constexpr int32_t kDeviceRate = 44100;
constexpr uint16_t kDeviceFrames = 1024;
// At most this many seconds of movie sound wait in the queue.
constexpr size_t kMovieQueueSeconds = 4;

// Brings both sample sizes to the 16-bit range. 8-bit PCM is unsigned with silence at 128, so 0
// becomes -32768 and 255 becomes 32512; 16-bit samples are read low byte first.
int32_t SampleAt(const Mixer::Voice& v, uint32_t frame, int32_t channel) {
  const size_t index = static_cast<size_t>(frame) * v.channels + channel;
  if (v.bits == 8) return (static_cast<int32_t>(v.pcm[index]) - 128) * 256;
  return static_cast<int16_t>(v.pcm[index * 2] | (v.pcm[index * 2 + 1] << 8));
}

int16_t Saturate(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

Mixer::Mixer(int32_t rate) : rate_(rate > 0 ? rate : kDeviceRate) {
  voices_.reserve(32);
  streams_.reserve(4);
  // Room for 4 device blocks, 1024 * 2 * 4 = 8192 values, so that Mix need not allocate on the
  // audio thread unless more than 4096 frames are asked for.
  sum_.resize(static_cast<size_t>(kDeviceFrames) * 2 * 4);
  pulled_.resize(sum_.size());
}

void Mixer::StartVoice(Voice* voice, const uint8_t* pcm, uint32_t bytes, const PcmFormat& format) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Taking the voice out first keeps a restarted sound from standing in the list twice, and leaves
  // it stopped if the format is refused below.
  RemoveVoiceLocked(voice);
  const uint32_t block = static_cast<uint32_t>(format.channels * format.bitsPerSample / 8);
  if (pcm == nullptr || block == 0 || format.samplesPerSecond <= 0) return;
  voice->pcm = pcm;
  // The division drops a trailing partial frame, so Mix never reads past the PCM.
  voice->frames = bytes / block;
  voice->channels = format.channels;
  voice->bits = format.bitsPerSample;
  // At a device rate of 44100 a 22050 Hz sound gets the step 0x80000000, half a source frame for
  // each output frame.
  voice->step = (static_cast<uint64_t>(format.samplesPerSecond) << 32) / static_cast<uint64_t>(rate_);
  if (voice->step == 0) voice->step = 1;
  voice->position = 0;
  if (voice->frames == 0) return;
  voice->playing = true;
  voices_.push_back(voice);
}

void Mixer::StopVoice(Voice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  RemoveVoiceLocked(voice);
}

// The caller holds mutex_, which cannot be locked twice by one thread. Once the lock is released
// Mix no longer reads the voice's PCM, so its owner may free it.
void Mixer::RemoveVoiceLocked(Voice* voice) {
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
  voice->playing = false;
}

void Mixer::AddStream(StreamSource* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(streams_.begin(), streams_.end(), stream) == streams_.end()) streams_.push_back(stream);
}

void Mixer::RemoveStream(StreamSource* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

void Mixer::QueueAudio(const int16_t* stereo, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Values already heard are dropped first, so that only waiting sound counts against the limit.
  if (movieRead_ > 0) {
    movie_.erase(movie_.begin(), movie_.begin() + static_cast<std::ptrdiff_t>(movieRead_));
    movieRead_ = 0;
  }
  // Counted in values, two to a frame: 44100 * 2 * 4 = 352800. Frames beyond the limit are
  // discarded; the caller is neither blocked nor told.
  const size_t limit = static_cast<size_t>(rate_) * 2 * kMovieQueueSeconds;
  const size_t room = limit > movie_.size() ? (limit - movie_.size()) / 2 : 0;
  const size_t n = std::min(frames, room);
  movie_.insert(movie_.end(), stereo, stereo + n * 2);
}

void Mixer::ClearAudio() {
  std::lock_guard<std::mutex> lock(mutex_);
  movie_.clear();
  movieRead_ = 0;
}

// Adds every source into the 32-bit sum_ and narrows the result once at the end. It holds the
// mutex throughout, so a source pulled from here must not call back into the mixer.
void Mixer::Mix(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sum_.size() < frames * 2) {
    sum_.resize(frames * 2);
    pulled_.resize(frames * 2);
  }
  std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0);

  for (Voice* v : voices_) {
    for (size_t i = 0; i < frames; ++i) {
      const uint64_t index64 = v->position >> 32;
      if (index64 >= v->frames) break;
      const uint32_t index = static_cast<uint32_t>(index64);
      // The high half of position picks the frame and the low half the weight of the one after it:
      // 0x180000000 lies halfway between frames 1 and 2.
      const int64_t frac = static_cast<int64_t>(v->position & 0xFFFFFFFFu);
      // The last frame is blended with itself, since there is no later one to read.
      const uint32_t next = index + 1 < v->frames ? index + 1 : index;
      for (int32_t c = 0; c < 2; ++c) {
        // A mono voice feeds its one channel to both sides.
        const int32_t channel = v->channels == 2 ? c : 0;
        const int32_t a = SampleAt(*v, index, channel);
        const int32_t b = SampleAt(*v, next, channel);
        sum_[i * 2 + c] += a + static_cast<int32_t>(((b - a) * frac) >> 32);
      }
      v->position += v->step;
    }
    if ((v->position >> 32) >= v->frames) v->playing = false;
  }
  // Ended voices are removed only after the loop, because erasing inside it would invalidate the
  // iteration.
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](Voice* v) { return !v->playing; }),
                voices_.end());

  for (StreamSource* s : streams_) {
    // Only the frames the source delivered are added; the rest of pulled_ may still hold sound
    // from an earlier pull.
    const size_t got = std::min(s->Pull(pulled_.data(), frames), frames);
    for (size_t i = 0; i < got * 2; ++i) sum_[i] += pulled_[i];
  }

  const size_t queued = std::min((movie_.size() - movieRead_) / 2, frames);
  for (size_t i = 0; i < queued * 2; ++i) sum_[i] += movie_[movieRead_ + i];
  movieRead_ += queued * 2;
  if (movieRead_ == movie_.size()) {
    movie_.clear();
    movieRead_ = 0;
  }

  // Clipping waits until all sources are in: 30000 + 10000 - 15000 gives 25000, where clipping
  // after each addition would give 17767.
  for (size_t i = 0; i < frames * 2; ++i) out[i] = Saturate(sum_[i]);
}

// ---- Effects and music on the mixer ---------------------------------------

namespace {

class SdlSoundBuffer : public SoundBuffer {
 public:
  SdlSoundBuffer(Mixer& mixer, const PcmFormat& format, uint32_t length)
      : mixer_(mixer), format_(format), data_(length, 0) {}
  // The voice must leave the mixer before data_ is freed, as Mix reads that memory directly.
  ~SdlSoundBuffer() override { mixer_.StopVoice(&voice_); }

  // Refused while playing, because the audio thread reads data_ without a copy. The whole buffer
  // is handed out as the first span, so the second is always empty.
  BufferResult Lock(std::span<uint8_t>& first, std::span<uint8_t>& second) override {
    if (voice_.playing) return BufferResult::Failed;
    first = std::span<uint8_t>(data_);
    second = {};
    return BufferResult::Ok;
  }
  bool Restore() override { return true; }
  bool Unlock() override { return true; }
  BufferResult Play() override {
    mixer_.StartVoice(&voice_, data_.data(), static_cast<uint32_t>(data_.size()), format_);
    // StartVoice returns nothing; a refused format shows only in the voice not playing.
    return voice_.playing ? BufferResult::Ok : BufferResult::Failed;
  }
  bool IsPlaying() override { return voice_.playing; }
  void Stop() override { mixer_.StopVoice(&voice_); }

 private:
  Mixer& mixer_;
  PcmFormat format_;
  std::vector<uint8_t> data_;
  Mixer::Voice voice_;
};

class SdlSoundDevice : public SoundDevice {
 public:
  explicit SdlSoundDevice(Mixer& mixer) : mixer_(mixer) {}
  bool SetNormalCooperation() override { return true; }
  std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& f, uint32_t length) override {
    // SampleAt treats every depth other than 8 as 16 bits and Mix knows one or two channels, so
    // other formats are turned away here.
    if (f.channels < 1 || f.channels > 2 || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
        f.samplesPerSecond <= 0 || length == 0) {
      return nullptr;
    }
    return std::make_unique<SdlSoundBuffer>(mixer_, f, length);
  }

 private:
  Mixer& mixer_;
};

class SdlSoundSystem : public SoundSystem {
 public:
  explicit SdlSoundSystem(Mixer& mixer) : mixer_(mixer) {}
  std::unique_ptr<SoundDevice> CreateDevice() override { return std::make_unique<SdlSoundDevice>(mixer_); }

 private:
  Mixer& mixer_;
};

class SdlMusicStream : public MusicStream, public StreamSource {
 public:
  explicit SdlMusicStream(Mixer& mixer) : mixer_(mixer) {}
  // RemoveStream waits for a running Mix to finish, so no Pull can reach decoder_ once it is being
  // destroyed.
  ~SdlMusicStream() override { mixer_.RemoveStream(this); }
  bool Open(std::vector<uint8_t> file, bool loop) { return decoder_.Open(std::move(file), mixer_.Rate(), loop); }
  // An opened stream is silent until this adds it to the mixer. Calling it again changes nothing,
  // since AddStream ignores a stream it already has.
  bool Play() override {
    mixer_.AddStream(this);
    return true;
  }
  size_t Pull(int16_t* stereo, size_t frames) override { return decoder_.Read(stereo, frames); }

 private:
  Mixer& mixer_;
  Mp3Decoder decoder_;
};

class SdlMusicLibrary : public MusicLibrary {
 public:
  explicit SdlMusicLibrary(Mixer& mixer) : mixer_(mixer) {}
  bool Init(int32_t, int32_t) override { return true; }
  void Close() override {}
  std::unique_ptr<MusicStream> OpenStream(const std::string& path, bool loop) override {
    std::vector<uint8_t> file;
    if (!ReadMusicFile(path, file)) return nullptr;
    auto stream = std::make_unique<SdlMusicStream>(mixer_);
    if (!stream->Open(std::move(file), loop)) return nullptr;
    return stream;
  }

 private:
  Mixer& mixer_;
};

struct SdlMedia {
  SDL_AudioDeviceID device = 0;
  std::unique_ptr<Mixer> mixer;
  std::unique_ptr<SdlSoundSystem> sound;
  std::unique_ptr<SdlMusicLibrary> music;
  std::unique_ptr<ModuleMovieLibrary> movies;
};

SdlMedia& Installed() {
  static SdlMedia media;
  return media;
}

void AudioCallback(void* userdata, Uint8* stream, int len) {
  // A stereo frame of 16-bit samples takes 4 bytes, so a block of 4096 bytes asks for 1024 frames.
  static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

std::string MovieModuleBesideProgram() { return ExeFolder(ReadSelfExePath()) + "/" + kMovieModuleFile; }

}  // namespace

bool ReadMusicFile(const std::string& path, std::vector<uint8_t>& out, size_t limit) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat info {};
  bool ok = fstat(fileno(f), &info) == 0 && static_cast<uint64_t>(info.st_size) <= limit;
  if (ok) out.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[65536];
  size_t n;
  // The size is checked again as the bytes come: the file may grow meanwhile.
  while (ok && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // out never exceeds limit, so the subtraction cannot wrap, as adding n to the size first might
    // for a very large limit.
    if (n > limit - out.size()) {
      ok = false;
    } else {
      out.insert(out.end(), chunk, chunk + n);
    }
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  // A failed read leaves out empty, never holding part of a file.
  if (!ok) out.clear();
  return ok;
}

bool InstallSdlMedia(const std::string& movieModule) {
  ShutdownSdlMedia();
  SdlMedia& m = Installed();
  m.movies = std::make_unique<ModuleMovieLibrary>(movieModule.empty() ? MovieModuleBesideProgram() : movieModule);
  m.movies->SetReport([](const std::string& line) { AddLogLine(line.c_str(), -1); });
  // Without a sound card the audio libraries print their own reports; the
  // game's log says it once ("InitSound Error!!").
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      // The mixer has to exist before the device is opened, because the callback gets its address
      // as userdata.
      m.mixer = std::make_unique<Mixer>(kDeviceRate);
      SDL_AudioSpec want{};
      SDL_AudioSpec have{};
      want.freq = kDeviceRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = kDeviceFrames;
      want.callback = AudioCallback;
      want.userdata = m.mixer.get();
      // SDL converts our fixed format to whatever the hardware wants.
      m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (m.device == 0) {
        m.mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
  }
  if (m.mixer) {
    m.sound = std::make_unique<SdlSoundSystem>(*m.mixer);
    m.music = std::make_unique<SdlMusicLibrary>(*m.mixer);
    m.movies->SetAudioSink(m.mixer.get());
    // SDL opens a device paused; the callback starts running only here, when the sink and back
    // ends are in place.
    SDL_PauseAudioDevice(m.device, 0);
  }
  if (m.mixer) {
    SetMedia(Media{m.sound.get(), m.music.get(), m.movies.get()});
  } else {
    // No audio device: sound effects and music fail to start, as on a
    // machine without a sound card; movies still play, silently.
    SetMedia(Media{&NullSoundSystem(), &NullMusicLibrary(), m.movies.get()});
  }
  return m.mixer != nullptr;
}

void BeginLoadingSdlMovies() {
  if (Installed().movies) Installed().movies->BeginLoading();
}

void ShutdownSdlMedia() {
  SdlMedia& m = Installed();
  if (!m.mixer && !m.movies) return;
  // Nothing may still play from the objects about to go.
  gMoviePlayer.Reset();
  CloseMusic();
  ExitSound();
  if (m.device != 0) {
    // Once this returns the callback no longer runs, which is what allows the mixer to be
    // destroyed below.
    SDL_CloseAudioDevice(m.device);
    m.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // Clears the registered pointers before the objects behind them go.
  SetMedia(Media{});
  m.sound.reset();
  m.music.reset();
  m.movies.reset();
  // Last, because the sound and music objects hold references to the mixer and the movie library
  // has it as its sink.
  m.mixer.reset();
}

}  // namespace plat
