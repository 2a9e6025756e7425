// Music: one stream at a time, the current track, the switches, and the MP3
// decoder on files made by an encoder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/music.h"
#include "engine/settings.h"
#include "fixtures/archive_builder.h"
#include "fixtures/media_tools.h"
#include "media_fakes.h"
#include "platform/mp3_decoder.h"

namespace {

// Starts the music on the fake library with a fixed base folder, so a test can compare the whole
// journal with literal paths.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMusicOn = 1;
    gBaseDir = "/qir-base";
    ASSERT_TRUE(InitMusic());
    // Drops the Init entry, so each journal begins with the test's own first call.
    media.music.journal.clear();
  }
  // Both settings are globals, and one test leaves the music switched off, so they are put back
  // for whatever runs next.
  void TearDown() override {
    gMusicOn = 1;
    gBaseDir.clear();
  }
  fake::FakeMedia media;
};

TEST(MusicStart, TheLibraryStartsAt44100With32Channels) {
  fake::FakeMedia media;
  EXPECT_TRUE(InitMusic());
  EXPECT_TRUE(IsMusicStarted());
  EXPECT_EQ(media.music.journal, (fake::Journal{"Init(44100,32)"}));
  CloseMusic();
  EXPECT_FALSE(IsMusicStarted());
  EXPECT_EQ(media.music.journal.back(), "CloseLibrary");
}

// After a failed start PlayMusic returns early: no file is tried and no track becomes current.
// This differs from a missing file, whose track does become current.
TEST(MusicStart, WithoutTheLibraryNothingPlays) {
  fake::FakeMedia media;
  media.music.failInit = true;
  EXPECT_FALSE(InitMusic());
  PlayMusic(5);
  EXPECT_EQ(GetMusicTrack(), -1);
  EXPECT_EQ(media.music.journal, (fake::Journal{"Init(44100,32)"}));
}

// The second call finds track 5 already current and returns. Without that check, entering a screen
// with the same music would restart it from the beginning.
TEST_F(MusicTest, SameTrackTwicePlaysOnce) {
  PlayMusic(5);
  PlayMusic(5);
  EXPECT_EQ(GetMusicTrack(), 5);
  EXPECT_EQ(media.music.journal,
            (fake::Journal{"Open(/qir-base/Music/5.mp3,loop)", "Play(/qir-base/Music/5.mp3)"}));
}

// Stopping sets the current track to -1, not 0. Track 5 therefore no longer counts as already
// playing, and the next request opens it again.
TEST_F(MusicTest, TrackZeroStopsAndTheTrackStartsAgainLater) {
  PlayMusic(5);
  PlayMusic(0);
  EXPECT_EQ(GetMusicTrack(), -1);
  EXPECT_EQ(media.music.Playing(), nullptr);
  PlayMusic(5);
  EXPECT_EQ(GetMusicTrack(), 5);
  EXPECT_EQ(media.music.journal,
            (fake::Journal{"Open(/qir-base/Music/5.mp3,loop)", "Play(/qir-base/Music/5.mp3)",
                           "Close(/qir-base/Music/5.mp3)", "Open(/qir-base/Music/5.mp3,loop)",
                           "Play(/qir-base/Music/5.mp3)"}));
}

TEST_F(MusicTest, NegativeTrackOnlyStops) {
  PlayMusic(2);
  PlayMusic(-3);
  EXPECT_EQ(GetMusicTrack(), -1);
  // One stream in all means that -3 was never turned into a file name and opened.
  EXPECT_EQ(media.music.streams.size(), 1u);
  EXPECT_TRUE(media.music.streams[0]->closed);
}

// Close comes before the second Open, so two streams are never open together.
TEST_F(MusicTest, AnotherTrackClosesTheOldStreamFirst) {
  PlayMusic(1);
  PlayMusic(2);
  EXPECT_EQ(GetMusicTrack(), 2);
  EXPECT_EQ(media.music.journal,
            (fake::Journal{"Open(/qir-base/Music/1.mp3,loop)", "Play(/qir-base/Music/1.mp3)",
                           "Close(/qir-base/Music/1.mp3)", "Open(/qir-base/Music/2.mp3,loop)",
                           "Play(/qir-base/Music/2.mp3)"}));
}

// The switch is tested before anything else in PlayMusic, so even track 0, which normally stops
// the music, has no effect. The journal keeps its two entries, the Open and Play of track 5.
TEST_F(MusicTest, MusicOffLeavesThePlayingTrackAlone) {
  PlayMusic(5);
  gMusicOn = 0;
  PlayMusic(7);
  PlayMusic(0);
  EXPECT_EQ(GetMusicTrack(), 5);
  ASSERT_NE(media.music.Playing(), nullptr);
  EXPECT_EQ(media.music.Playing()->path, "/qir-base/Music/5.mp3");
  EXPECT_EQ(media.music.journal.size(), 2u);
}

TEST_F(MusicTest, StopMusicClosesTheStream) {
  PlayMusic(3);
  StopMusic();
  EXPECT_EQ(GetMusicTrack(), -1);
  EXPECT_TRUE(media.music.streams[0]->closed);
  // A second stop must not close the stream again.
  StopMusic();  // nothing open: nothing more happens
  EXPECT_EQ(media.music.journal.back(), "Close(/qir-base/Music/3.mp3)");
}

// The track number is recorded even though the file did not open. That spares a search for the
// file at every repeated request, while a request for a different track is still tried.
TEST_F(MusicTest, AMissingFileIsSilentButCurrent) {
  media.music.allMissing = true;
  PlayMusic(9);
  EXPECT_EQ(GetMusicTrack(), 9);
  EXPECT_EQ(media.music.Playing(), nullptr);
  PlayMusic(9);  // already current: not tried again
  EXPECT_EQ(media.music.journal, (fake::Journal{"Open(/qir-base/Music/9.mp3,loop)"}));
  media.music.allMissing = false;
  PlayMusic(4);
  EXPECT_EQ(GetMusicTrack(), 4);
  ASSERT_NE(media.music.Playing(), nullptr);
}

// A stream that opened but would not play stays held, so it still has to be closed. The next track
// change does that.
TEST_F(MusicTest, AStreamThatCannotStartStillCountsAsCurrent) {
  media.music.failPlay = true;
  PlayMusic(6);
  EXPECT_EQ(GetMusicTrack(), 6);
  EXPECT_FALSE(media.music.streams[0]->closed);
  PlayMusic(0);
  EXPECT_TRUE(media.music.streams[0]->closed);
}

TEST(MusicPath, FoundWhateverTheCaseOfTheFolderAndName) {
  const std::string dir = std::filesystem::temp_directory_path() / "qir-music-XXXXXX";
  // mkdtemp writes the real folder name into this string, so from here on pattern is the path and
  // dir still holds the X characters.
  std::string pattern = dir;
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  gBaseDir = pattern;
  std::filesystem::create_directory(pattern + "/MUSIC");
  ASSERT_TRUE(fx::WriteFile(pattern + "/MUSIC/12.MP3", {1}));
  EXPECT_EQ(MusicPath(12), pattern + "/MUSIC/12.MP3");
  // A missing track keeps its plain name.
  EXPECT_EQ(MusicPath(13), pattern + "/Music/13.mp3");
  std::filesystem::remove_all(pattern);
  gBaseDir.clear();
}

// ---- The MP3 decoder -------------------------------------------------------

std::vector<int16_t> Decode(plat::Mp3Decoder& d, size_t frames) {
  // Reserves two interleaved samples per frame, then cuts the buffer to what Read delivered. If
  // 60000 frames are asked for and 44100 come back, 88200 values remain.
  std::vector<int16_t> out(frames * 2, 0);
  out.resize(d.Read(out.data(), frames) * 2);
  return out;
}

TEST(Mp3Decoder, DecodesTheWholeToneOnce) {
  // One second of 441 Hz, whose period is 100 samples at 44100.
  const std::vector<int16_t> tone = fx::Tone(44100, 44100, 441.0, 12000.0);
  const auto mp3 = fx::EncodeMp3(tone, 1, 44100);
  // The test file comes from an external encoder. Where that is missing the test is skipped, not
  // failed.
  if (!mp3) GTEST_SKIP() << "lame is not installed";
  plat::Mp3Decoder d;
  ASSERT_TRUE(d.Open(*mp3, 44100, false));
  // Asks for more than the 44100 frames there are, so the decoder has to reach the end and report
  // it.
  const std::vector<int16_t> out = Decode(d, 60000);
  // The encoder's delay and padding are taken off: exactly the input length.
  EXPECT_EQ(out.size() / 2, 44100u);
  EXPECT_TRUE(d.Ended());
  // Mono arrives in both channels, and loud.
  int32_t peak = 0;
  // Steps over whole frames: the left sample is at i and the right one at i + 1.
  for (size_t i = 0; i < out.size(); i += 2) {
    ASSERT_EQ(out[i], out[i + 1]);
    peak = std::max<int32_t>(peak, std::abs(out[i]));
  }
  // The tone was made with amplitude 12000. Lossy coding shifts the peak a little, so a band
  // around it is checked and not an exact value.
  EXPECT_GT(peak, 10000);
  EXPECT_LT(peak, 14000);
  // Asking for zero frames must not touch the buffer, so null is allowed here.
  EXPECT_EQ(d.Read(nullptr, 0), 0u);
}

TEST(Mp3Decoder, LoopingCrossesTheEndWithoutAGap) {
  const std::vector<int16_t> tone = fx::Tone(44100, 44100, 441.0, 12000.0);
  const auto mp3 = fx::EncodeMp3(tone, 1, 44100);
  if (!mp3) GTEST_SKIP() << "lame is not installed";
  plat::Mp3Decoder d;
  ASSERT_TRUE(d.Open(*mp3, 44100, true));
  // 93200 frames: two whole passes and 5000 frames of a third, so the join is crossed twice.
  const std::vector<int16_t> out = Decode(d, 44100 * 2 + 5000);
  ASSERT_EQ(out.size() / 2, 44100u * 2 + 5000);
  // A looping decoder never counts as ended, however much is read.
  EXPECT_FALSE(d.Ended());
  // The second pass is the first one again, sample for sample, so the join
  // at 44100 is as smooth as the rest.
  for (size_t i = 0; i < 44100 + 5000; ++i) ASSERT_EQ(out[(44100 + i) * 2], out[i * 2]) << i;
  // No run of silence around the join: the tone's period is 100 samples.
  for (size_t i = 44100 - 200; i < 44100 + 200; i += 50) {
    // Windows of 100 frames start every 50 frames from 43900 to 44250. Each spans a full period,
    // so it has to contain a high peak wherever it begins, and a gap at the join would show as a
    // low one.
    int32_t peak = 0;
    for (size_t k = i; k < i + 100; ++k) peak = std::max<int32_t>(peak, std::abs(out[k * 2]));
    EXPECT_GT(peak, 8000) << i;
  }
}

TEST(Mp3Decoder, OtherRatesAndStereoComeOutAtTheAskedRate) {
  // Half a second of stereo at 22050: left a tone, right silent.
  std::vector<int16_t> stereo;
  // Adds a zero after each tone sample to make interleaved stereo. 11025 frames at 22050 last half
  // a second, which is 22050 frames at 44100.
  for (int16_t s : fx::Tone(22050, 11025, 441.0, 10000.0)) {
    stereo.push_back(s);
    stereo.push_back(0);
  }
  const auto mp3 = fx::EncodeMp3(stereo, 2, 22050, 96);
  if (!mp3) GTEST_SKIP() << "lame is not installed";
  plat::Mp3Decoder d;
  ASSERT_TRUE(d.Open(*mp3, 44100, false));
  EXPECT_EQ(d.Rate(), 44100);
  const std::vector<int16_t> out = Decode(d, 44100);
  // Twice the frames at twice the rate (within the resampler's edge).
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 22050.0, 64.0);
  int32_t left = 0, right = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    left = std::max<int32_t>(left, std::abs(out[i]));
    right = std::max<int32_t>(right, std::abs(out[i + 1]));
  }
  EXPECT_GT(left, 8000);
  // Not compared with zero, because lossy coding can leave a little noise in the silent channel.
  EXPECT_LT(right, 1500);
}

TEST(Mp3Decoder, RefusesWhatIsNotMpegAudio) {
  const std::vector<std::vector<uint8_t>> files = {
      {},
      std::vector<uint8_t>(4096, 0),
      std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
  };
  // An empty file, plain zeros and a RIFF header all fail to open, and reading from a decoder that
  // failed to open gives 0 frames. The buffer of 8 values is room for 4 stereo frames.
  for (const auto& f : files) {
    plat::Mp3Decoder d;
    EXPECT_FALSE(d.Open(f, 44100, true)) << f.size();
    int16_t buf[8];
    EXPECT_EQ(d.Read(buf, 4), 0u);
  }
}

}  // namespace
