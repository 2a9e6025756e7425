// The SDL sound back end: our mixer on its own, and the real device through
// SDL's disk driver, which writes the mixed output to a file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/music.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "fixtures/archive_builder.h"
#include "fixtures/avi_builder.h"
#include "fixtures/media_tools.h"
#include "fixtures/wave_builder.h"
#include "platform/media.h"
#include "platform/sdl/sdl_media.h"

namespace {

// ---- The mixer alone -------------------------------------------------------

std::vector<int16_t> MixFrames(plat::Mixer& m, size_t frames) {
  // Two values per frame. The 0x5555 filling makes a place that Mix leaves unwritten show up, also
  // where silence is expected.
  std::vector<int16_t> out(frames * 2, 0x5555);
  m.Mix(out.data(), frames);
  return out;
}

// One sound and what it must become at 44100 frames a second. The format reads channels, bits per
// sample, samples per second. The mixer test and the device test share these cases.
struct MixCase {
  const char* name;
  plat::PcmFormat format;
  std::vector<uint8_t> pcm;
  std::vector<int16_t> expected;  // interleaved left, right; then silence
};

// A lower rate is filled in along straight lines: between 1000 and 3000 comes 2000, and the last
// sample is held because nothing follows it. An 8-bit value v becomes (v - 128) * 256, so 228
// gives 25600 and 0 gives -32768. At a quarter of the rate, 138 and 178 become 2560 and 12800,
// with steps of 2560 between.
std::vector<MixCase> MixCases() {
  return {
      {"mono 16-bit at the device rate reaches both sides unchanged",
       {1, 16, 44100},
       fx::Pcm16({1000, -2000, 32767, -32768}),
       {1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768}},
      {"mono 16-bit at half the rate: every sample, then the way to the next",
       {1, 16, 22050},
       fx::Pcm16({1000, 3000, -1000}),
       {1000, 1000, 2000, 2000, 3000, 3000, 1000, 1000, -1000, -1000, -1000, -1000}},
      {"mono 16-bit at twice the rate: every other sample",
       {1, 16, 88200},
       fx::Pcm16({100, 200, 300, 400, 500}),
       {100, 100, 300, 300, 500, 500}},
      {"stereo 8-bit: unsigned around 128, each side its own",
       {2, 8, 44100},
       {228, 28, 128, 255, 0, 129},
       {25600, -25600, 0, 32512, -32768, 256}},
      {"stereo 16-bit keeps left and right",
       {2, 16, 44100},
       fx::Pcm16({-7, 7, 300, -300}),
       {-7, 7, 300, -300}},
      {"mono 8-bit at a quarter of the rate",
       {1, 8, 11025},
       {138, 178},
       {2560, 2560, 5120, 5120, 7680, 7680, 10240, 10240, 12800, 12800, 12800, 12800, 12800, 12800, 12800, 12800}},
  };
}

TEST(Mixer, OneVoiceComesOutAsExpected) {
  for (const MixCase& c : MixCases()) {
    SCOPED_TRACE(c.name);
    plat::Mixer m(44100);
    plat::Mixer::Voice v;
    m.StartVoice(&v, c.pcm.data(), static_cast<uint32_t>(c.pcm.size()), c.format);
    EXPECT_TRUE(v.playing);
    // Three frames more than the sound has; the zeros added to the expected values below check
    // that silence follows it.
    std::vector<int16_t> out = MixFrames(m, c.expected.size() / 2 + 3);
    std::vector<int16_t> expected = c.expected;
    expected.resize(out.size(), 0);
    EXPECT_EQ(out, expected);
    // Nobody stopped the voice: running out of samples inside Mix has to clear the flag.
    EXPECT_FALSE(v.playing);
  }
}

TEST(Mixer, VoicesAddUpAndSaturate) {
  plat::Mixer m(44100);
  const fx::Bytes a = fx::Pcm16({30000, -30000, 100});
  const fx::Bytes b = fx::Pcm16({30000, -30000, -300});
  plat::Mixer::Voice va, vb;
  m.StartVoice(&va, a.data(), static_cast<uint32_t>(a.size()), {1, 16, 44100});
  m.StartVoice(&vb, b.data(), static_cast<uint32_t>(b.size()), {1, 16, 44100});
  // 30000 + 30000 does not fit in 16 bits and must stay at 32767 instead of wrapping to a negative
  // value; likewise -60000 stays at -32768. 100 - 300 is in range and comes out as -200.
  EXPECT_EQ(MixFrames(m, 3), (std::vector<int16_t>{32767, 32767, -32768, -32768, -200, -200}));
}

TEST(Mixer, AVoiceGoesOnAcrossCallsAndStopsWhenAsked) {
  plat::Mixer m(44100);
  const fx::Bytes a = fx::Pcm16({1, 2, 3, 4, 5, 6});
  plat::Mixer::Voice v;
  m.StartVoice(&v, a.data(), static_cast<uint32_t>(a.size()), {1, 16, 44100});
  EXPECT_EQ(MixFrames(m, 2), (std::vector<int16_t>{1, 1, 2, 2}));
  // The voice keeps its place between calls, so the second call goes on with sample 3.
  EXPECT_EQ(MixFrames(m, 2), (std::vector<int16_t>{3, 3, 4, 4}));
  m.StopVoice(&v);
  EXPECT_FALSE(v.playing);
  // Samples 5 and 6 were still to come, so the silence is the work of StopVoice and not the end of
  // the sound.
  EXPECT_EQ(MixFrames(m, 2), (std::vector<int16_t>{0, 0, 0, 0}));
  // Started again: from its first frame.
  m.StartVoice(&v, a.data(), static_cast<uint32_t>(a.size()), {1, 16, 44100});
  EXPECT_EQ(MixFrames(m, 1), (std::vector<int16_t>{1, 1}));
}

// Gives three frames of 1000 on both sides and then runs dry. It returns fewer frames than asked
// for at its end, and 0 after that, so the mixer has to cope with a short answer.
class CountingStream : public plat::StreamSource {
 public:
  size_t Pull(int16_t* stereo, size_t frames) override {
    const size_t n = std::min(frames, left);
    for (size_t i = 0; i < n * 2; ++i) stereo[i] = 1000;
    left -= n;
    return n;
  }
  size_t left = 3;
};

TEST(Mixer, MusicAndMovieSoundJoinTheEffects) {
  plat::Mixer m(44100);
  CountingStream music;
  m.AddStream(&music);
  const int16_t movie[] = {10, 20, 30, 40};
  m.QueueAudio(movie, 2);
  const fx::Bytes fx1 = fx::Pcm16({5});
  plat::Mixer::Voice v;
  // The 2 here is a size in bytes, one 16-bit sample, while the 2 given to QueueAudio counts
  // stereo frames.
  m.StartVoice(&v, fx1.data(), 2, {1, 16, 44100});
  // The first frame adds all three: 1000 + 10 + 5 on the left, 1000 + 20 + 5 on the right. The
  // effect ends after one frame, the movie sound after two and the stream after three, which
  // leaves the fourth silent.
  EXPECT_EQ(MixFrames(m, 4), (std::vector<int16_t>{1015, 1025, 1030, 1040, 1000, 1000, 0, 0}));
  // Queued only to be cleared: without ClearAudio, 10, 20, 30 and 40 would come out below.
  m.QueueAudio(movie, 2);
  m.ClearAudio();
  m.RemoveStream(&music);
  EXPECT_EQ(MixFrames(m, 2), (std::vector<int16_t>{0, 0, 0, 0}));
}

// ---- The real device, written to a file -----------------------------------

class DiskAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so the path of the output file can only be built after
    // it.
    dir_ = (std::filesystem::temp_directory_path() / "qir-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    file_ = dir_ + "/out.raw";
    // Set before a test installs the media, because SDL looks up its driver and the disk driver's
    // file name when audio starts.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    gSoundOn = 1;
    gMusicOn = 1;
  }
  void TearDown() override {
    // RunAndRead may have shut the media down already; this covers the tests that do not use it.
    // It comes before the folder is removed, since an open device still writes there.
    plat::ShutdownSdlMedia();
    gBaseDir.clear();
    std::filesystem::remove_all(dir_);
  }
  // Samples are stored low byte first. An odd byte at the end, possible while the device is still
  // writing, is left out.
  std::vector<int16_t> Read() const {
    const fx::Bytes raw = fx::ReadFile(file_);
    std::vector<int16_t> s(raw.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(raw[i * 2] | (raw[i * 2 + 1] << 8));
    return s;
  }
  // Polls the device's file until it holds `after` values past the first
  // sound; the cap is generous, since a loaded machine may run the device late.
  // False when the sound had not come by then.
  [[nodiscard]] bool WaitForSoundPast(size_t after) const {
    // Counts the waits rather than the clock: up to 3000 of 20 ms, a minute plus the time spent
    // reading.
    for (int waited = 0; waited < 60000; waited += 20) {
      const std::vector<int16_t> s = Read();
      // Without any sound FirstSound returns the full size, so the comparison fails and the wait
      // goes on, even when after is 0.
      if (FirstSound(s) + after < s.size()) return true;
      SDL_Delay(20);
    }
    return false;
  }
  // Lets the device run until it has written `after` values past the first
  // sound, closes it and reads what it wrote.
  std::vector<int16_t> RunAndRead(size_t after) {
    // An ASSERT cannot be used in a function that returns a value, so the callers check the length
    // again before they index.
    EXPECT_TRUE(WaitForSoundPast(after)) << "the device wrote no sound";
    // Closed before the reading, so the file no longer grows under it.
    plat::ShutdownSdlMedia();
    return Read();
  }
  // Looks at whole frames, so a hit is an even index and left stays first even when only the right
  // side sounds. The index counts values, not frames.
  static size_t FirstSound(const std::vector<int16_t>& s) {
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      if (s[i] != 0 || s[i + 1] != 0) return i;
    }
    return s.size();
  }
  std::string dir_, file_;
};

TEST_F(DiskAudioTest, EffectsPlayThroughTheDevice) {
  // Each round installs the device and closes it again through RunAndRead, so one case's sound
  // cannot run into the next.
  for (const MixCase& c : MixCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(plat::InstallSdlMedia());
    ASSERT_TRUE(InitSound());
    EXPECT_EQ(PlayPcm(c.format.channels, c.format.bitsPerSample, c.format.samplesPerSecond, c.pcm.data(),
                      static_cast<int32_t>(c.pcm.size())),
              0);
    const std::vector<int16_t> s = RunAndRead(c.expected.size() + 64);
    // The device may write silence before the effect, so the comparison starts at the first sound.
    // That works because each case begins with a frame that is not silent.
    const size_t at = FirstSound(s);
    // The 64 values after the sound are 32 frames that must be silent. This check also keeps the
    // iterators below inside the vector.
    ASSERT_LT(at + c.expected.size() + 64, s.size());
    std::vector<int16_t> got(s.begin() + static_cast<std::ptrdiff_t>(at),
                             s.begin() + static_cast<std::ptrdiff_t>(at + c.expected.size() + 64));
    std::vector<int16_t> expected = c.expected;
    expected.resize(got.size(), 0);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(DiskAudioTest, AWaveFileThroughTheDevice) {
  ASSERT_TRUE(plat::InstallSdlMedia());
  ASSERT_TRUE(InitSound());
  const fx::Bytes wav = fx::SimpleWave(2, 44100, 16, fx::Pcm16({1200, -1200, 2400, -2400}));
  EXPECT_EQ(PlayWave(wav), 0);
  const std::vector<int16_t> s = RunAndRead(6);
  const size_t at = FirstSound(s);
  ASSERT_LT(at + 6, s.size());
  // Two stereo frames and then one of silence, so bytes read past the end of the wave data would
  // show.
  EXPECT_EQ(std::vector<int16_t>(s.begin() + static_cast<std::ptrdiff_t>(at), s.begin() + static_cast<std::ptrdiff_t>(at + 6)),
            (std::vector<int16_t>{1200, -1200, 2400, -2400, 0, 0}));
}

TEST_F(DiskAudioTest, MusicLoopsOnTheDevice) {
  // A quarter second of tone, looping: after a second of output it still sounds.
  const auto mp3 = fx::EncodeMp3(fx::Tone(44100, 11025, 441.0, 9000.0), 1, 44100);
  if (!mp3) GTEST_SKIP() << "lame is not installed";
  std::filesystem::create_directory(dir_ + "/Music");
  // The file is named after the track number, so PlayMusic(2) finds it under gBaseDir.
  ASSERT_TRUE(fx::WriteFile(dir_ + "/Music/2.mp3", *mp3));
  gBaseDir = dir_;
  ASSERT_TRUE(plat::InstallSdlMedia());
  ASSERT_TRUE(InitMusic());
  PlayMusic(2);
  EXPECT_EQ(GetMusicTrack(), 2);
  // 44100 * 2 values are one second of stereo, about four rounds of the quarter-second tone.
  const std::vector<int16_t> s = RunAndRead(44100 * 2 + 200);
  const size_t at = FirstSound(s);
  ASSERT_LT(at + 44100 * 2, s.size());
  // Every 100-sample stretch after the start holds the tone, across the loop
  // points at each quarter second.
  for (size_t frame = at / 2; frame + 100 < std::min(s.size() / 2, at / 2 + 44100); frame += 100) {
    int32_t peak = 0;
    for (size_t k = frame; k < frame + 100; ++k) peak = std::max<int32_t>(peak, std::abs(s[k * 2]));
    // 100 frames are one whole wave of 441 Hz at this rate, so each stretch contains a peak. The
    // limit of 6000 lies well below the tone's 9000, which leaves room for what encoding changes.
    ASSERT_GT(peak, 6000) << frame - at / 2;
  }
}

TEST_F(DiskAudioTest, MovieSoundSharesTheDevice) {
  // One picture with 100 stereo frames of sound before it.
  fx::AviFrame frame{0x000000, 0x000000, {}};
  // Left climbs from 1000 and right falls from -1000, so no two frames are alike and a lost,
  // repeated or swapped value is noticed.
  for (int i = 0; i < 100; ++i) {
    frame.sound.push_back(static_cast<int16_t>(1000 + i));
    frame.sound.push_back(static_cast<int16_t>(-1000 - i));
  }
  const std::string path = dir_ + "/clip.avi";
  ASSERT_TRUE(fx::WriteFile(path, fx::BuildAvi({frame}, fx::AviOptions{16, 16, 25, 2, 44100})));
  ASSERT_TRUE(plat::InstallSdlMedia(QIR_MOVIE_MODULE));
  {
    std::unique_ptr<plat::Movie> movie = plat::GetMedia().movies->Open(path, 640, 480);
    ASSERT_NE(movie, nullptr);
    movie->DecodeFrame();
    // Waits while the movie is still open, so its sound is in the file before the movie is
    // destroyed.
    ASSERT_TRUE(WaitForSoundPast(200)) << "the movie's sound did not reach the device";
  }
  const std::vector<int16_t> s = RunAndRead(200);
  const size_t at = FirstSound(s);
  ASSERT_LT(at + 200, s.size());
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(s[at + 2 * i], 1000 + i) << i;
    ASSERT_EQ(s[at + 2 * i + 1], -1000 - i) << i;
  }
}

TEST_F(DiskAudioTest, WithoutADeviceEffectsAndMusicFailToStart) {
  // Replaces the disk driver chosen in SetUp with a name SDL does not know, so audio cannot start.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(plat::InstallSdlMedia());
  EXPECT_FALSE(InitSound());
  EXPECT_FALSE(InitMusic());
  const uint8_t pcm[2] = {1, 2};
  // The sound itself is well formed, mono 8-bit at 8000, so the missing device is the reason for
  // the -1.
  EXPECT_EQ(PlayPcm(1, 8, 8000, pcm, 2), -1);
}

TEST_F(DiskAudioTest, AMissingSoundCardLeavesStandardErrorToTheGame) {
  // ALSA with no card behind it reports the failure in lines of its own; the
  // game says it once, in its log. Where a card answers, nothing prints either.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  // The path names no file, so ALSA finds no configuration to open a card with.
  setenv("ALSA_CONFIG_PATH", "/nonexistent-qir-alsa.conf", 1);
  ::testing::internal::CaptureStderr();
  const bool installed = plat::InstallSdlMedia();
  // A line of the test's own shows that standard error still works after the audio start; an empty
  // capture alone could also mean that it had been left closed.
  std::fprintf(stderr, "after the audio start\n");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // SetUp sets the SDL driver again for each test but not this variable, which would otherwise
  // stay for the rest of the process.
  unsetenv("ALSA_CONFIG_PATH");
  EXPECT_EQ(err, "after the audio start\n");
  // Either result of the install is accepted; only a failed one must make InitSound fail as well.
  if (!installed) {
    EXPECT_FALSE(InitSound());
  }
}

}  // namespace
