// Sound effects: the eight places, failure at every device step, the format
// checks and the WAVE reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ani.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/wave_builder.h"
#include "media_fakes.h"

namespace {

using plat::BufferResult;

// Runs the sound code on a fake device that records each call. PlayPcm returns the number of the
// place it used, 0 to 7, or -1 when the sound was not played.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSoundOn = 1;
    ASSERT_TRUE(InitSound());
    // Drops the entries made by InitSound, so the journals start with the first sound.
    media.sound.journal.clear();
  }
  // One test or another switches the sound off, and the switch is a global that outlives the
  // fixture.
  void TearDown() override { gSoundOn = 1; }

  // Plays the shortest useful sound. The default of 4 bytes is also the length that appears in the
  // expected CreateBuffer entries.
  int32_t PlayMono8(size_t bytes = 4) {
    pcm.assign(bytes, 0x90);
    return PlayPcm(1, 8, 11025, pcm.data(), static_cast<int32_t>(pcm.size()));
  }

  fake::FakeMedia media;
  std::vector<uint8_t> pcm;
};

TEST(SoundStart, NoDeviceFailsAndNothingPlays) {
  fake::FakeMedia media;
  media.sound.failCreateDevice = true;
  EXPECT_FALSE(InitSound());
  EXPECT_FALSE(IsSoundStarted());
  const uint8_t pcm[4] = {1, 2, 3, 4};
  EXPECT_EQ(PlayPcm(1, 8, 22050, pcm, 4), -1);
  EXPECT_TRUE(media.sound.buffers.empty());
}

// The device already exists when the cooperation call fails, so it has to be released again.
// Otherwise the sound would be half started.
TEST(SoundStart, RefusedCooperationFails) {
  fake::FakeMedia media;
  media.sound.failCooperation = true;
  EXPECT_FALSE(InitSound());
  EXPECT_FALSE(IsSoundStarted());
  EXPECT_EQ(media.sound.journal, (fake::Journal{"CreateDevice", "SetNormalCooperation", "ReleaseDevice"}));
}

// A second InitSound reports success without creating anything, so it may be called more than
// once.
TEST(SoundStart, SecondStartKeepsTheFirstDevice) {
  fake::FakeMedia media;
  EXPECT_TRUE(InitSound());
  EXPECT_TRUE(InitSound());
  EXPECT_EQ(media.sound.devicesCreated, 1);
}

TEST(SoundStart, TheNullBackEndHasNoDevice) {
  plat::SetMedia(plat::Media{&plat::NullSoundSystem(), nullptr, nullptr});
  EXPECT_FALSE(InitSound());
  // The back end is a global choice. An empty Media selects the default again, so later tests do
  // not inherit the one without a device.
  plat::SetMedia({});
}

TEST(SoundStart, TheSilentBackEndPlaysSoundsThatEndAtOnce) {
  plat::SetMedia({});
  ASSERT_TRUE(InitSound());
  const uint8_t pcm[2] = {1, 2};
  // Each sound has ended by the next call, so place 0 serves every time.
  EXPECT_EQ(PlayPcm(1, 8, 8000, pcm, 2), 0);
  EXPECT_EQ(PlayPcm(1, 8, 8000, pcm, 2), 0);
  // Gives back the device of this back end, because a later InitSound keeps a device that already
  // exists.
  ExitSound();
}

// The eight sounds are all still playing, so no place can be reused. The ninth is turned away
// before a buffer is created, and no running sound is cut off for it.
TEST_F(SoundTest, NinthSoundInOneFrameIsDropped) {
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(PlayMono8(), i);
  EXPECT_EQ(PlayMono8(), -1);
  EXPECT_EQ(media.sound.buffers.size(), 8u);
  EXPECT_EQ(media.sound.PlayingCount(), 8);
}

// A place is not freed at the moment its sound ends but in the next PlayPcm call. That call
// releases buffer 0 and puts the third sound into place 0, while the sound in place 1 goes on
// undisturbed.
TEST_F(SoundTest, FinishedPlaceIsReleasedAndReused) {
  EXPECT_EQ(PlayMono8(), 0);
  EXPECT_EQ(PlayMono8(), 1);
  media.sound.buffers[0]->playing = false;  // the first sound has ended
  EXPECT_EQ(PlayMono8(), 0);
  EXPECT_TRUE(media.sound.buffers[0]->released);
  EXPECT_FALSE(media.sound.buffers[1]->released);
  EXPECT_EQ(media.sound.buffers.size(), 3u);
}

// One call sweeps all eight places, not just the one it needs, so finished buffers do not linger
// until their own place is wanted.
TEST_F(SoundTest, AllFinishedFreesEveryPlace) {
  for (int32_t i = 0; i < 8; ++i) PlayMono8();
  media.sound.FinishAll();
  EXPECT_EQ(PlayMono8(), 0);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(media.sound.buffers[i]->released) << i;
}

// An empty journal shows that the switch is checked before the device is used at all.
TEST_F(SoundTest, SoundOffPlaysNothing) {
  gSoundOn = 0;
  EXPECT_EQ(PlayMono8(), -1);
  EXPECT_TRUE(media.sound.journal.empty());
}

TEST_F(SoundTest, TheBufferHoldsTheFormatAndTheData) {
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  // 8 bytes of 16-bit stereo are two blocks of 4 bytes.
  EXPECT_EQ(PlayPcm(2, 16, 22050, data.data(), 8), 0);
  ASSERT_EQ(media.sound.buffers.size(), 1u);
  const fake::BufferRecord& b = *media.sound.buffers[0];
  EXPECT_EQ(b.format.channels, 2);
  EXPECT_EQ(b.format.bitsPerSample, 16);
  EXPECT_EQ(b.format.samplesPerSecond, 22050);
  EXPECT_EQ(b.length, 8u);
  EXPECT_EQ(b.data, data);
  EXPECT_EQ(b.plays, 1);
  EXPECT_EQ(media.sound.journal,
            (fake::Journal{"CreateBuffer(2,16,22050,8)", "Lock", "Unlock", "Play"}));
}

TEST_F(SoundTest, ALockInTwoPartsGetsBothParts) {
  // The lock hands out the 6 bytes as two separate pieces, as a ring buffer may. Copying only the
  // first piece would leave the end of the sound missing.
  media.sound.splitLockAt = 3;
  const std::vector<uint8_t> data = {9, 8, 7, 6, 5, 4};
  EXPECT_EQ(PlayPcm(1, 8, 8000, data.data(), 6), 0);
  EXPECT_EQ(media.sound.buffers[0]->data, data);
}

// Formats the mixer cannot play are refused before any buffer is made.
TEST_F(SoundTest, MalformedFormatsAreRefused) {
  struct Case {
    int32_t channels, bits, rate, length;
    bool nullData;
  };
  // Most rows break one rule alone. 6 bytes in 3 channels and 8 bytes of 32-bit samples are whole
  // blocks, so only the channel count or the sample size can refuse them. 3 bytes of 16-bit stereo
  // and 1 byte of 16-bit mono are the reverse: good formats whose length is not a multiple of the
  // 4-byte or 2-byte block.
  const Case cases[] = {
      {0, 8, 22050, 4, false},  {3, 8, 22050, 6, false},   {-1, 8, 22050, 4, false},
      {1, 12, 22050, 4, false}, {1, 0, 22050, 4, false},   {1, 32, 22050, 8, false},
      {1, 8, 0, 4, false},      {1, 8, -22050, 4, false},  {1, 8, 22050, 0, false},
      {1, 8, 22050, -4, false}, {2, 16, 22050, 3, false},  {1, 16, 22050, 1, false},
      {1, 8, 22050, 4, true},
  };
  // Longer than any length in the table, so no row could read past its end.
  const std::vector<uint8_t> data(16, 0x80);
  for (const Case& c : cases) {
    EXPECT_EQ(PlayPcm(c.channels, c.bits, c.rate, c.nullData ? nullptr : data.data(), c.length), -1)
        << c.channels << " " << c.bits << " " << c.rate << " " << c.length;
  }
  EXPECT_TRUE(media.sound.journal.empty());
  // One block is enough.
  EXPECT_EQ(PlayPcm(2, 16, 22050, data.data(), 4), 0);
  // A rate of 1 and a single byte are the smallest values accepted. The result is place 1 because
  // the sound before it is still in place 0.
  EXPECT_EQ(PlayPcm(1, 8, 1, data.data(), 1), 1);
}

// Each device step failing: what PlayPcm returns, the calls it made, and
// whether the buffer keeps its place until the next call.
TEST_F(SoundTest, FailureAtEachStep) {
  // The locks and plays queues hold the results that the fake device gives in turn. An empty queue
  // counts as Ok, as the rows that list nothing show.
  struct Case {
    const char* name;
    bool failCreate;
    std::deque<BufferResult> locks;
    bool failRestore;
    bool failUnlock;
    std::deque<BufferResult> plays;
    int32_t result;
    fake::Journal journal;
  };
  const BufferResult ok = BufferResult::Ok, lost = BufferResult::Lost, failed = BufferResult::Failed;
  // A lost lock is answered with Restore and exactly one more Lock, whatever Restore returned. A
  // lost Play is simply tried once more, without Restore. A result of Failed is never retried, and
  // a second Lost ends the attempt.
  const std::vector<Case> cases = {
      {"create fails", true, {}, false, false, {}, -1, {"CreateBuffer(1,8,11025,4)"}},
      {"lock fails", false, {failed}, false, false, {}, -1, {"CreateBuffer(1,8,11025,4)", "Lock"}},
      {"lock lost then ok", false, {lost, ok}, false, false, {}, 0,
       {"CreateBuffer(1,8,11025,4)", "Lock", "Restore", "Lock", "Unlock", "Play"}},
      {"lock lost twice", false, {lost, lost}, false, false, {}, -1,
       {"CreateBuffer(1,8,11025,4)", "Lock", "Restore", "Lock"}},
      {"lock lost, restore refused, lock ok", false, {lost, ok}, true, false, {}, 0,
       {"CreateBuffer(1,8,11025,4)", "Lock", "Restore", "Lock", "Unlock", "Play"}},
      {"lock lost then failed", false, {lost, failed}, false, false, {}, -1,
       {"CreateBuffer(1,8,11025,4)", "Lock", "Restore", "Lock"}},
      {"unlock fails", false, {}, false, true, {}, -1, {"CreateBuffer(1,8,11025,4)", "Lock", "Unlock"}},
      {"play fails", false, {}, false, false, {failed}, -1, {"CreateBuffer(1,8,11025,4)", "Lock", "Unlock", "Play"}},
      {"play lost then ok", false, {}, false, false, {lost, ok}, 0,
       {"CreateBuffer(1,8,11025,4)", "Lock", "Unlock", "Play", "Play"}},
      {"play lost twice", false, {}, false, false, {lost, lost}, -1,
       {"CreateBuffer(1,8,11025,4)", "Lock", "Unlock", "Play", "Play"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts every case with eight empty places. The fake's buffer list is cleared too, so index 0
    // is the buffer of the current case.
    ExitSound();
    ASSERT_TRUE(InitSound());
    media.sound.buffers.clear();
    media.sound.journal.clear();
    media.sound.failCreateBuffer = c.failCreate;
    media.sound.lockResults = c.locks;
    media.sound.failRestore = c.failRestore;
    media.sound.failUnlock = c.failUnlock;
    media.sound.playResults = c.plays;
    EXPECT_EQ(PlayMono8(), c.result);
    EXPECT_EQ(media.sound.journal, c.journal);
    // All faults are removed first, because the follow-up sound below must succeed to show which
    // place is free.
    media.sound.failCreateBuffer = media.sound.failRestore = media.sound.failUnlock = false;
    media.sound.lockResults.clear();
    media.sound.playResults.clear();
    if (c.failCreate) {
      // Nothing holds a place: the next sound takes place 0.
      EXPECT_EQ(PlayMono8(), 0);
    } else if (c.result == -1) {
      // The failed buffer stays in place 0 until the next call releases it.
      EXPECT_FALSE(media.sound.buffers[0]->released);
      EXPECT_EQ(PlayMono8(), 0);
      EXPECT_TRUE(media.sound.buffers[0]->released);
    }
  }
}

// Only a sound still running is stopped, but both buffers are released, and the device goes last
// because the buffers belong to it.
TEST_F(SoundTest, ExitStopsPlayingSoundsAndReleasesEverything) {
  EXPECT_EQ(PlayMono8(), 0);
  EXPECT_EQ(PlayMono8(), 1);
  media.sound.buffers[1]->playing = false;
  media.sound.journal.clear();
  ExitSound();
  EXPECT_TRUE(media.sound.buffers[0]->stopped);
  EXPECT_FALSE(media.sound.buffers[1]->stopped);  // it had ended by itself
  EXPECT_TRUE(media.sound.buffers[0]->released);
  EXPECT_TRUE(media.sound.buffers[1]->released);
  EXPECT_EQ(media.sound.journal.back(), "ReleaseDevice");
  EXPECT_FALSE(IsSoundStarted());
  EXPECT_EQ(PlayMono8(), -1);
}

// ---- WAVE images ------------------------------------------------------------

TEST(ParseWave, TheUsualLayout) {
  // Four 16-bit samples are 8 bytes, two stereo frames, which is the length expected below.
  const fx::Bytes pcm = fx::Pcm16({100, -100, 200, -200});
  const fx::Bytes wav = fx::SimpleWave(2, 22050, 16, pcm);
  // Its data pointer ends up inside the image and nothing is copied, so the image must live as
  // long as the result is used.
  WaveFormat w;
  ASSERT_TRUE(ParseWave(wav, w));
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.rate, 22050);
  EXPECT_EQ(w.length, 8);
  // 12 header bytes, the 8 + 16 of "fmt ", the 8 of the data chunk's head.
  EXPECT_EQ(w.data, wav.data() + 44);
}

TEST(ParseWave, ChunksInAnyOrderWithPadBytes) {
  const fx::Bytes pcm = {0x80, 0x81, 0x82};  // odd: a pad byte follows
  fx::WaveChunk odd{"LIST", {'a', 'b', 'c', 'd', 'e'}};
  struct Case {
    const char* name;
    std::vector<fx::WaveChunk> chunks;
    size_t dataOffset;
  };
  // Every chunk has an 8-byte head and starts at an even offset. With the data chunk first, its
  // bytes start at 12 + 8 = 20, and the parser must still walk on to find the format behind it.
  const std::vector<Case> cases = {
      {"data before fmt", {fx::DataChunk(pcm), fx::FmtChunk(1, 11025, 8)}, 20},
      // 12 + 8 + 5 + 1 pad + 8 + 16 + 8
      {"odd chunk first", {odd, fx::FmtChunk(1, 11025, 8), fx::DataChunk(pcm)}, 58},
      // 12 + 8 + 3 + 1 pad + 8 + 5 + 1 pad + 8 + 16 ... data first
      {"odd data, odd chunk, fmt", {fx::DataChunk(pcm), odd, fx::FmtChunk(1, 11025, 8)}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fx::Bytes wav = fx::BuildWave(c.chunks);
    WaveFormat w;
    ASSERT_TRUE(ParseWave(wav, w));
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 8);
    EXPECT_EQ(w.rate, 11025);
    // The length is the declared 3 bytes; the pad byte after them is not sound data.
    EXPECT_EQ(w.length, 3);
    EXPECT_EQ(w.data, wav.data() + c.dataOffset);
  }
}

TEST(ParseWave, RefusedImages) {
  const fx::Bytes pcm = {1, 2, 3, 4};
  fx::WaveChunk longData = fx::DataChunk(pcm);
  longData.declaredSize = 5;  // one byte past the end of the image
  fx::WaveChunk hugeData = fx::DataChunk(pcm);
  // Tests the bounds check against wrap-around: in 32 bits, offset 44 plus 0xFFFFFFF0 is 28, which
  // looks as if it were inside the image. The size has to be compared with the bytes that remain.
  hugeData.declaredSize = 0xFFFFFFF0;
  fx::WaveChunk shortFmt = fx::FmtChunk(1, 8000, 8);
  // 14 bytes end just before the bits-per-sample field, so the format cannot be read in full.
  shortFmt.body.resize(14);
  fx::WaveChunk longFmt = fx::FmtChunk(1, 8000, 8);
  longFmt.declaredSize = 400;
  fx::WaveChunk unpadded{"LIST", {'x'}};
  // The one-byte body starts at 20 and ends at 21. The parser skips to 22, lands one byte inside
  // the next chunk's name, and finds no valid chunks from there on.
  unpadded.pad = false;  // the next chunk then starts one byte early
  struct Case {
    const char* name;
    fx::Bytes image;
  };
  // The last argument of FmtChunk in the float and compressed rows is the format tag. Only tag 1,
  // plain PCM, is accepted, since other data would come out as noise.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"header only", fx::BuildWave({})},
      {"not RIFF", fx::BuildWave({fx::FmtChunk(1, 8000, 8), fx::DataChunk(pcm)}, "RIFX")},
      {"not WAVE", fx::BuildWave({fx::FmtChunk(1, 8000, 8), fx::DataChunk(pcm)}, "RIFF", "AVI ")},
      {"no fmt", fx::BuildWave({fx::DataChunk(pcm)})},
      {"no data", fx::BuildWave({fx::FmtChunk(1, 8000, 8)})},
      {"data past the end", fx::BuildWave({fx::FmtChunk(1, 8000, 8), longData})},
      {"data size near 4 GiB", fx::BuildWave({fx::FmtChunk(1, 8000, 8), hugeData})},
      {"fmt shorter than 16", fx::BuildWave({shortFmt, fx::DataChunk(pcm)})},
      {"fmt past the end", fx::BuildWave({fx::DataChunk(pcm), longFmt})},
      {"float samples", fx::BuildWave({fx::FmtChunk(1, 8000, 32, 3), fx::DataChunk(pcm)})},
      {"compressed", fx::BuildWave({fx::FmtChunk(1, 8000, 4, 2), fx::DataChunk(pcm)})},
      {"chunk walk lost", fx::BuildWave({unpadded, fx::FmtChunk(1, 8000, 8), fx::DataChunk(pcm)})},
  };
  for (const Case& c : cases) {
    WaveFormat w;
    // A value no image here contains, so a parser that filled in some fields before it failed
    // would be noticed.
    w.channels = 77;
    EXPECT_FALSE(ParseWave(c.image, w)) << c.name;
    EXPECT_EQ(w.channels, 77) << c.name;  // left as it was
  }
}

TEST_F(SoundTest, PlayWavePlaysAUsableImageOnly) {
  const fx::Bytes wav = fx::SimpleWave(1, 8000, 8, {10, 20, 30});
  EXPECT_EQ(PlayWave(wav), 0);
  ASSERT_EQ(media.sound.buffers.size(), 1u);
  EXPECT_EQ(media.sound.buffers[0]->data, (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(media.sound.buffers[0]->format.samplesPerSecond, 8000);

  // The two refusals come from different places: this image has no format chunk and fails in
  // ParseWave, while the next one parses and is then refused by the format check for its 3
  // channels. Neither creates a buffer.
  EXPECT_EQ(PlayWave(fx::BuildWave({fx::DataChunk({1, 2})})), -1);
  // A well-formed image in a format that cannot play (3 channels).
  EXPECT_EQ(PlayWave(fx::SimpleWave(3, 8000, 8, {1, 2, 3})), -1);
  EXPECT_EQ(media.sound.buffers.size(), 1u);
}

}  // namespace

// ---- Frame sounds of sprite banks -------------------------------------------

namespace {

TEST_F(SoundTest, BankFrameSoundsPlayThroughThePlaces) {
  fx::Sf2Bank bank;
  bank.AddSound(fx::Sf2Sound{2, 16, 22050, {1, 2, 3, 4, 5, 6, 7, 8}});
  fx::Sf2Frame frame;
  // An index into the sounds of the bank, so 0 refers to the one added above.
  frame.sound = 0;
  bank.AddFrame(frame);
  clAni ani;
  ASSERT_TRUE(ani.Attach(std::make_shared<const Bytes>(fx::BuildSf2(bank)), false));
  // The sound takes its channels, bits, rate and data from the bank and goes through the same
  // eight places as other effects.
  ani.PlayFrameSound(0);
  ASSERT_EQ(media.sound.buffers.size(), 1u);
  EXPECT_EQ(media.sound.buffers[0]->format.channels, 2);
  EXPECT_EQ(media.sound.buffers[0]->format.bitsPerSample, 16);
  EXPECT_EQ(media.sound.buffers[0]->format.samplesPerSecond, 22050);
  EXPECT_EQ(media.sound.buffers[0]->data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Sound switched off: frame sounds are silent too.
  gSoundOn = 0;
  ani.PlayFrameSound(0);
  EXPECT_EQ(media.sound.buffers.size(), 1u);
}

}  // namespace
