#include "platform/media.h"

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
  std::unique_ptr<Movie> Open(const std::string&) override { return nullptr; }
};

Media& Current() {
  static Media media{&NullSoundSystem(), &NullMusicLibrary(), &NullMovieLibrary()};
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

const Media& GetMedia() { return Current(); }

void SetMedia(const Media& media) {
  Media& m = Current();
  m.sound = media.sound ? media.sound : &NullSoundSystem();
  m.music = media.music ? media.music : &NullMusicLibrary();
  m.movies = media.movies ? media.movies : &NullMovieLibrary();
}

}  // namespace plat
