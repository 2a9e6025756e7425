#include "platform/media.h"

#include <vector>

namespace plat {

namespace {

class NoSound : public SoundSystem {
 public:
  std::unique_ptr<SoundDevice> CreateDevice() override { return nullptr; }
};

class NoMusic : public MusicLibrary {
 public:
  bool Init(int32_t, int32_t) override { return false; }
  void Close() override {}
  std::unique_ptr<MusicStream> OpenStream(const std::string&, bool) override { return nullptr; }
};

class NoMovies : public MovieLibrary {
 public:
  void SetAudioSink(AudioSink*) override {}
  std::unique_ptr<Movie> Open(const std::string&, int32_t, int32_t) override { return nullptr; }
};

class SilentBuffer : public SoundBuffer {
 public:
  explicit SilentBuffer(uint32_t length) : data_(length) {}
  // Hands out the whole vector as the first part, so a caller can write its full length as on a
  // real device; nothing reads the bytes back.
  BufferResult Lock(std::span<uint8_t>& first, std::span<uint8_t>& second) override {
    first = std::span<uint8_t>(data_);
    second = {};
    return BufferResult::Ok;
  }
  bool Restore() override { return true; }
  bool Unlock() override { return true; }
  BufferResult Play() override { return BufferResult::Ok; }
  // False even straight after Play, so code that waits for a sound to end goes on at once.
  bool IsPlaying() override { return false; }
  void Stop() override {}

 private:
  std::vector<uint8_t> data_;
};

class SilentDevice : public SoundDevice {
 public:
  bool SetNormalCooperation() override { return true; }
  std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat&, uint32_t length) override {
    return std::make_unique<SilentBuffer>(length);
  }
};

class SilentSound : public SoundSystem {
 public:
  std::unique_ptr<SoundDevice> CreateDevice() override { return std::make_unique<SilentDevice>(); }
};

class SilentStream : public MusicStream {
 public:
  bool Play() override { return true; }
};

class SilentMusic : public MusicLibrary {
 public:
  bool Init(int32_t, int32_t) override { return true; }
  void Close() override {}
  std::unique_ptr<MusicStream> OpenStream(const std::string&, bool) override {
    return std::make_unique<SilentStream>();
  }
};

Media& Current() {
  static Media media{&SilentSoundSystem(), &SilentMusicLibrary(), &NullMovieLibrary()};
  return media;
}

}  // namespace

SoundSystem& NullSoundSystem() {
  static NoSound none;
  return none;
}
MusicLibrary& NullMusicLibrary() {
  static NoMusic none;
  return none;
}
MovieLibrary& NullMovieLibrary() {
  static NoMovies none;
  return none;
}

SoundSystem& SilentSoundSystem() {
  static SilentSound silent;
  return silent;
}
MusicLibrary& SilentMusicLibrary() {
  static SilentMusic silent;
  return silent;
}

const Media& GetMedia() { return Current(); }

void SetMedia(const Media& media) {
  Media& m = Current();
  // Each member falls back on its own: with only sound set, music becomes silent and movies take
  // the null library. Only pointers are stored.
  m.sound = media.sound ? media.sound : &SilentSoundSystem();
  m.music = media.music ? media.music : &SilentMusicLibrary();
  m.movies = media.movies ? media.movies : &NullMovieLibrary();
}

}  // namespace plat
