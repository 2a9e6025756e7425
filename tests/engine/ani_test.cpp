/*
 * Exercises clAni, which reads an animated sprite bank and then steps, draws and sounds its
 * frames. A typical test describes a bank as an fx::Sf2Bank, turns it into file bytes with
 * BuildSf2, wraps them with Share and hands them to Attach; it then steps the bank or draws into a
 * Pic and compares frame numbers or exact 16-bit pixels. The mixing tables must be built before a
 * test body runs, which the fixture does. The frame sound player and the log gPlayed outlive a
 * single test, so the fixture resets the first and the tests that read the log clear it
 * themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ani.h"
#include "engine/image.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "fixtures/rle_encoder.h"
#include "fixtures/sf2_builder.h"
#include "media_fakes.h"

namespace {

constexpr int kT = 8;  // tile size of the small test banks

// Copies the bytes into a new shared buffer, so the returned pointer starts as the sole owner. The
// ownership tests rely on that count.
std::shared_ptr<const Bytes> Share(const fx::Bytes& b) { return std::make_shared<const Bytes>(b); }

fx::Sf2Bank SmallBank() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = kT;
  return b;
}

// A bank of n one-tile frames with the given delays (1 when not given).
fx::Bytes FrameBank(int n, std::vector<int> delays = {}, std::array<uint16_t, 33> groups = {}) {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(0x001F);
  b.AddSprite(1, 1, {0});
  // The delay list may be shorter than n: with n = 5 and two delays, frames 2 to 4 get delay 1.
  // Every frame shows sprite 0, so the tile and sprite above must exist.
  for (int i = 0; i < n; ++i) b.AddSpriteFrame(0, 0, 0, i < static_cast<int>(delays.size()) ? delays[i] : 1);
  b.groups = groups;
  return fx::BuildSf2(b);
}

// A 16-bit picture filled with one colour, serving as the drawing target. At and Set index y *
// width + x without a range check, so coordinates must lie inside the picture.
struct Pic {
  clImage img;
  Pic(int w, int h, uint16_t fill = 0) {
    img.Create(w, h, 2);
    img.Clear(fill);
  }
  uint16_t At(int x, int y) const { return img.GetPixels()[y * img.GetWidth() + x]; }
  void Set(int x, int y, uint16_t c) { img.GetPixels()[y * img.GetWidth() + x] = c; }
};

// A picture where every pixel differs and none is 0: blue = x + 1, green = y + 1.
std::vector<uint16_t> Gradient(int w, int h) {
  // Works for sizes up to 31 x 31. Blue has five bits, so x = 31 would give 32 and spill into
  // green, and pixels would no longer all differ. No pixel may be 0, because 0 is transparent in a
  // tile.
  std::vector<uint16_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>((x + 1) | ((y + 1) << 5));
  return p;
}
// Must stay the same formula as in Gradient: tests use it to name the source pixel they expect at
// a destination point.
uint16_t GradAt(int x, int y) { return static_cast<uint16_t>((x + 1) | ((y + 1) << 5)); }

class AniTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test draws without the tables.
  void SetUp() override { ASSERT_TRUE(BuildMixTables()); }
  // The player is global. Without this reset a later test would still call the Record function
  // installed by an earlier one.
  void TearDown() override { SetFrameSoundPlayer(nullptr); }
};

// ---------------------------------------------------------------- Attach

struct BadBankCase {
  const char* name;
  // The damage done to an otherwise well-formed FullBank image.
  fx::Sf2Options options;
};

// Holds at least one tile, sprite, frame, part and sound, so that each table and each kind of
// record can be damaged in turn by the refusal test.
fx::Sf2Bank FullBank() {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(0x7C00);
  b.AddSolidTile(0x03E0);
  b.AddSprite(2, 1, {0, 1});
  fx::Sf2Frame f;
  f.sound = 0;
  // A part lists sprite, x, y, effect and then the effect's parameters. The second one is sprite 0
  // at (4, 4) with effect 1 and a = 8, and GetPart must return just these values.
  f.parts = {{0, 0, 0}, {0, 4, 4, 1, 8}};
  b.AddFrame(f);
  b.AddSpriteFrame(0);
  b.AddSound({1, 8, 11025, fx::Bytes(40, 0x80)});
  return b;
}

TEST_F(AniTest, AttachAcceptsAWellFormedBankAndReadsItsHeader) {
  clAni a;
  // The second argument asks for a random start frame; with false the bank begins at frame 0, tick
  // 0.
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(FullBank())), false));
  EXPECT_TRUE(a.HasFile());
  EXPECT_EQ(a.GetTileWidth(), 8);
  EXPECT_EQ(a.GetTileHeight(), 8);
  EXPECT_EQ(a.GetTileCount(), 2);
  EXPECT_EQ(a.GetSpriteCount(), 1);
  EXPECT_EQ(a.GetFrameCount(), 2);
  EXPECT_EQ(a.GetSoundCount(), 1);
  EXPECT_EQ(a.GetFrame(), 0);
  EXPECT_EQ(a.GetTick(), 0);
  EXPECT_EQ(a.GetPartCount(0), 2);
  AniPart p;
  ASSERT_TRUE(a.GetPart(0, 1, p));
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(p.effect, 1);
  EXPECT_EQ(p.a, 8);
}

TEST_F(AniTest, AttachRefusesMalformedBanks) {
  // The undamaged image is built only for its size: the last case cuts one byte off its end.
  const fx::Bytes whole = fx::BuildSf2(FullBank());
  // Each case starts from default options and changes one kind of thing, so a failing name points
  // to one check in Attach.
  auto opt = [](auto f) {
    fx::Sf2Options o;
    f(o);
    return o;
  };
  // The length near 4 GB guards against wraparound: 0xFFFFFFF0 plus an offset of 16 is 0 in 32
  // bits, so a check that adds first and compares afterwards would accept it.
  const BadBankCase cases[] = {
      {"bad magic", opt([](fx::Sf2Options& o) { o.badMagic = true; })},
      {"header cut short", opt([](fx::Sf2Options& o) { o.truncateAt = 100; })},
      {"frame table past end", opt([](fx::Sf2Options& o) { o.tablePastEnd = fx::Sf2Table::Frames; })},
      {"sprite table past end", opt([](fx::Sf2Options& o) { o.tablePastEnd = fx::Sf2Table::Sprites; })},
      {"tile table past end", opt([](fx::Sf2Options& o) { o.tablePastEnd = fx::Sf2Table::Tiles; })},
      {"sound table past end", opt([](fx::Sf2Options& o) { o.tablePastEnd = fx::Sf2Table::Sounds; })},
      {"frame count beyond the file", opt([](fx::Sf2Options& o) { o.frameCount = 60000; })},
      {"sprite count beyond the file", opt([](fx::Sf2Options& o) { o.spriteCount = 60000; })},
      {"tile count beyond the file", opt([](fx::Sf2Options& o) { o.tileCount = 60000; })},
      {"sound count beyond the file", opt([](fx::Sf2Options& o) { o.soundCount = 60000; })},
      {"frame record past end", opt([](fx::Sf2Options& o) { o.framePastEnd = 1; })},
      {"sprite record past end", opt([](fx::Sf2Options& o) { o.spritePastEnd = 0; })},
      {"tile data past end", opt([](fx::Sf2Options& o) { o.tilePastEnd = 1; })},
      {"sound record past end", opt([](fx::Sf2Options& o) { o.soundPastEnd = 0; })},
      {"part count beyond the file", opt([](fx::Sf2Options& o) { o.frame0PartCount = 5000; })},
      {"sprite grid beyond the file", opt([](fx::Sf2Options& o) { o.sprite0Cols = 300, o.sprite0Rows = 300; })},
      {"sound longer than the file", opt([](fx::Sf2Options& o) { o.sound0Length = 100000; })},
      {"sound length near 4 GB", opt([](fx::Sf2Options& o) { o.sound0Length = 0xFFFFFFF0; })},
      {"file cut inside the sound", opt([&](fx::Sf2Options& o) { o.truncateAt = whole.size() - 1; })},
  };
  for (const BadBankCase& c : cases) {
    clAni a;
    EXPECT_FALSE(a.Attach(Share(fx::BuildSf2(FullBank(), c.options)), false)) << c.name;
    // A refused bank must also look empty, not just return false, since callers may query it
    // afterwards.
    EXPECT_FALSE(a.HasFile()) << c.name;
    EXPECT_EQ(a.GetFrameCount(), 0) << c.name;
  }
}

TEST_F(AniTest, RefusedAttachLeavesTheBankEmptyAndTheCallerItsImage) {
  clAni a;
  // A good bank goes in first, so that the refused Attach below has something to discard.
  ASSERT_TRUE(a.Attach(Share(FrameBank(3)), false));
  fx::Sf2Options bad;
  bad.badMagic = true;
  auto image = Share(fx::BuildSf2(FullBank(), bad));
  EXPECT_FALSE(a.Attach(image, false));
  EXPECT_FALSE(a.HasFile());
  // Only the test still holds the image: a refused Attach must not keep a reference to it.
  EXPECT_EQ(image.use_count(), 1);
  // A null pointer and a two-byte image are refused like other bad input, without reading a header
  // from them.
  EXPECT_FALSE(a.Attach(nullptr, false));
  EXPECT_FALSE(a.Attach(Share(fx::Bytes{'S', 'F'}), false));
}

TEST_F(AniTest, SharedImageLivesAsLongAsAnyHolder) {
  auto image = Share(FrameBank(2));
  // The weak pointer observes the buffer without counting as an owner.
  std::weak_ptr<const Bytes> watch = image;
  clAni a, b;
  ASSERT_TRUE(a.Attach(image, false));
  ASSERT_TRUE(b.Attach(image, false));
  // From here on the two banks are the only owners. Freeing a drops one reference and b must still
  // read its frames; freeing b drops the last one and the buffer goes away.
  image.reset();
  a.Free();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(b.GetFrameCount(), 2);
  b.Free();
  EXPECT_TRUE(watch.expired());
}

TEST_F(AniTest, EmptyBankAnswersNeutralValues) {
  clAni a;
  EXPECT_FALSE(a.HasFile());
  EXPECT_EQ(a.GetFrameCount(), 0);
  // Frame -1 means the current frame, which an empty bank does not have, so the answer is 0.
  EXPECT_EQ(a.GetFrameDelay(-1), 0);
  EXPECT_TRUE(a.GetFrameRecord(0).empty());
  EXPECT_EQ(a.GetFrameValue(0, 0), 0);
  EXPECT_EQ(a.GetGroupSize(0), 0);
  // Stepping an empty bank reports the end at once, so a loop that waits for true does not run
  // forever.
  EXPECT_TRUE(a.Step(1, 1));
  Pic dst(32, 32, 0x1234);
  a.DrawFrame(&dst.img, 10, 10, -1, {}, 0, true);
  EXPECT_EQ(dst.At(12, 12), 0x1234);
}

// ---------------------------------------------------------------- Restart

TEST_F(AniTest, RandomStartTakesTheDrawModuloTheFrameCount) {
  clAni a;
  // The draw must be scripted before Attach, because a random start picks its frame during Attach:
  // 7 % 5 = 2. Restart draws again, and 14 % 5 = 4.
  ScriptRandom({7});
  ASSERT_TRUE(a.Attach(Share(FrameBank(5)), true));
  EXPECT_EQ(a.GetFrame(), 2);
  ScriptRandom({14});
  a.Restart();
  EXPECT_EQ(a.GetFrame(), 4);
}

TEST_F(AniTest, RandomStartOnABankWithoutFramesStaysAtZero) {
  clAni a;
  // With no frames the modulo would divide by zero, so both Attach and Restart have to leave the
  // frame at 0.
  ASSERT_TRUE(a.Attach(Share(FrameBank(0)), true));
  EXPECT_EQ(a.GetFrame(), 0);
  a.Restart();
  EXPECT_EQ(a.GetFrame(), 0);
  EXPECT_TRUE(a.Step(1, 1));
  EXPECT_EQ(a.GetFrame(), 0);
}

// ---------------------------------------------------------------- frames and groups

TEST_F(AniTest, FrameQueriesReadTheRecord) {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(1);
  b.AddSprite(1, 1, {0});
  fx::Sf2Frame f;
  f.delay = 7;
  // The negative values show that codes are read as signed numbers, at both the second and the
  // last position.
  f.codes = {10, -20, 30, 40, 50, 60, 70, 80, 90, 100, 110, -120};
  f.parts = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}};
  b.AddFrame(f);
  b.AddSpriteFrame(0, 0, 0, 3);
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  EXPECT_EQ(a.GetFrameDelay(0), 7);
  EXPECT_EQ(a.GetFrameDelay(1), 3);
  // -1 reads the current frame, here 0. Index 2 is one past the last frame and gives 0 instead of
  // a read beyond the table.
  EXPECT_EQ(a.GetFrameDelay(-1), 7);
  EXPECT_EQ(a.GetFrameDelay(2), 0);
  EXPECT_EQ(a.GetFrameValue(0, 1), -20);
  EXPECT_EQ(a.GetFrameValue(0, 11), -120);
  EXPECT_EQ(a.GetFrameValue(0, 12), 0);
  EXPECT_EQ(a.GetFrameValue(0, -1), 0);
  EXPECT_EQ(a.GetFrameValue(2, 0), 0);
  // A record is 94 fixed bytes plus 29 per part: with three parts, 94 + 87 = 181. The next check
  // finds the delay, 7, at byte 34.
  EXPECT_EQ(a.GetFrameRecord(0).size(), 94u + 3 * 29);
  EXPECT_EQ(a.GetFrameRecord(0)[34], 7);
  EXPECT_TRUE(a.GetFrameRecord(2).empty());
  EXPECT_TRUE(a.GetFrameRecord(-1).empty());
}

TEST_F(AniTest, GroupStartsAndSizes) {
  // The braces set all 33 counts to zero; only the first four are then filled.
  std::array<uint16_t, 33> groups{};
  groups[0] = 4, groups[1] = 4, groups[2] = 0, groups[3] = 6;
  clAni a;
  ASSERT_TRUE(a.Attach(Share(FrameBank(14, {}, groups)), false));
  // Frame 5 makes the fallback visible: a group number outside 0 to 32 answers with the current
  // frame as its start and 0 as its size.
  a.SetFrame(5, 0);
  const struct {
    int group, start, size;
  } cases[] = {{0, 0, 4}, {1, 4, 4}, {2, 8, 0}, {3, 8, 6}, {4, 14, 0}, {32, 14, 0}, {33, 5, 0}, {40, 5, 0}, {-1, 5, 0}};
  // A start is the sum of the counts before it: group 3 begins at 4 + 4 + 0 = 8, and group 4 and
  // later ones at 14, one past the last frame.
  for (const auto& c : cases) {
    EXPECT_EQ(a.GetGroupStart(c.group), c.start) << c.group;
    EXPECT_EQ(a.GetGroupSize(c.group), c.size) << c.group;
  }
}

TEST_F(AniTest, SetFrameClampsToTheLastFrameAndKeepsTickOnMinusOne) {
  clAni a;
  ASSERT_TRUE(a.Attach(Share(FrameBank(5)), false));
  const struct {
    int frame, tick, expectFrame, expectTick;
  } cases[] = {{2, 3, 2, 3}, {99, -1, 4, 3}, {-1, 0, 4, 0}, {0, -1, 0, 0}, {4, 1, 4, 1}, {5, 2, 4, 2}};
  // The rows run in order on one bank, so some results rest on the row before. Row two asks for
  // frame 99 and tick -1: the frame is cut to 4 and the tick stays 3 from row one.
  for (const auto& c : cases) {
    a.SetFrame(c.frame, c.tick);
    EXPECT_EQ(a.GetFrame(), c.expectFrame) << c.frame;
    EXPECT_EQ(a.GetTick(), c.expectTick) << c.frame;
  }
}

// One run of Step from a given frame at tick 0, with the same loop and delta on each call.
struct StepCase {
  const char* name;
  int frames;
  std::vector<int> delays;
  int start;
  // With loop 1 passing an end wraps to the other end, with 0 the frame holds. Delta is the number
  // of frames to move and may be negative or 0.
  int loop, delta;
  std::vector<std::pair<bool, int>> expected;  // (result, current frame) after each step
};

TEST_F(AniTest, StepSequences) {
  // In the first row frame 4 has delay 2: step one only uses up a tick, step two wraps to 0 and
  // returns true. When holding, the delay starts over after each end, so the result alternates
  // between false and true. With delta 2 the bank goes 1, 3, and then 5 is past the last frame, so
  // it wraps to 0.
  const StepCase cases[] = {
      {"delay 2 at the last frame, looping", 5, {1, 1, 1, 1, 2}, 4, 1, 1, {{false, 4}, {true, 0}, {false, 1}}},
      {"delay 2 at the last frame, holding",
       5, {1, 1, 1, 1, 2}, 4, 0, 1, {{false, 4}, {true, 4}, {false, 4}, {true, 4}}},
      {"backwards from frame 0 with loop", 5, {}, 0, 1, -1, {{true, 4}, {false, 3}}},
      {"backwards from frame 0 without loop", 5, {}, 0, 0, -1, {{true, 0}, {true, 0}}},
      {"delay 0 counts as one step", 3, {0, 0, 0}, 0, 1, 1, {{false, 1}, {false, 2}, {true, 0}}},
      {"delay 3 holds three steps", 2, {3, 1}, 0, 1, 1, {{false, 0}, {false, 0}, {false, 1}, {true, 0}}},
      {"two frames per step", 5, {}, 1, 1, 2, {{false, 3}, {true, 0}}},
      {"step 0 never ends", 2, {}, 1, 1, 0, {{false, 1}, {false, 1}}},
  };
  for (const StepCase& c : cases) {
    clAni a;
    ASSERT_TRUE(a.Attach(Share(FrameBank(c.frames, c.delays)), false)) << c.name;
    // Tick 0 gives the start frame its whole delay.
    a.SetFrame(c.start, 0);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const bool r = a.Step(c.loop, c.delta);
      EXPECT_EQ(r, c.expected[i].first) << c.name << " step " << i;
      EXPECT_EQ(a.GetFrame(), c.expected[i].second) << c.name << " step " << i;
    }
  }
}

// Like StepCase, but for StepInGroup, which keeps the animation within one group's frames.
struct GroupStepCase {
  const char* name;
  int start;
  int group, loop;
  std::vector<std::pair<bool, int>> expected;
};

TEST_F(AniTest, StepInGroupSequences) {
  // Groups 4, 4, 0, 6: group 0 = 0-3, group 1 = 4-7, group 2 empty at 8, group 3 = 8-13.
  std::array<uint16_t, 33> groups{};
  groups[0] = 4, groups[1] = 4, groups[2] = 0, groups[3] = 6;
  // Stepping from 7 gives 8, which is outside group 1, so the loop returns to 4 with true. From
  // frame 2 the next frame, 3, is outside group 3: with loop it goes to the start 8, without loop
  // to the end 13. Group 31 would start at 14, past the bank, so it is ignored and frame 5 simply
  // moves on to 6.
  const GroupStepCase cases[] = {
      {"last frame of group 1 wraps to its first", 7, 1, 1, {{true, 4}, {false, 5}}},
      {"inside group 1", 5, 1, 1, {{false, 6}, {false, 7}, {true, 4}}},
      {"without loop the group's last frame holds", 6, 1, 0, {{false, 7}, {true, 7}, {true, 7}}},
      {"from another group into group 3's start", 2, 3, 1, {{true, 8}, {false, 9}}},
      {"from another group without loop to group 3's end", 2, 3, 0, {{true, 13}}},
      {"empty group 2 with loop lands on its start", 5, 2, 1, {{true, 8}}},
      {"group 31 is outside the range", 5, 31, 1, {{false, 6}}},
      {"negative group is outside the range", 13, -1, 1, {{true, 0}}},
      {"bank end wraps and stays in group 0", 13, 0, 1, {{true, 0}, {false, 1}}},
  };
  for (const GroupStepCase& c : cases) {
    clAni a;
    ASSERT_TRUE(a.Attach(Share(FrameBank(14, {}, groups)), false));
    a.SetFrame(c.start, 0);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const bool r = a.StepInGroup(c.group, c.loop);
      EXPECT_EQ(r, c.expected[i].first) << c.name << " step " << i;
      EXPECT_EQ(a.GetFrame(), c.expected[i].second) << c.name << " step " << i;
    }
  }
}

TEST_F(AniTest, SetGroupMovesOnlyFromOutsideAndKeepsTheTick) {
  std::array<uint16_t, 33> groups{};
  groups[0] = 4, groups[1] = 4, groups[2] = 0, groups[3] = 6;
  groups[31] = 1;  // frame 14 (the bank has 14 frames: no such frame)
  // A frame already inside the group stays, as with 5 in group 1; one outside jumps to the group's
  // start, as 2 does to 8 for group 3. Groups 32 and -1 change nothing. Group 31 starts at 14,
  // which the bank lacks, so the last frame 13 is taken.
  const struct {
    int start, group, expected;
  } cases[] = {{5, 1, 5}, {2, 1, 4}, {13, 3, 13}, {2, 3, 8}, {5, 2, 8}, {5, 32, 5}, {5, -1, 5}, {5, 31, 13}};
  for (const auto& c : cases) {
    clAni a;
    ASSERT_TRUE(a.Attach(Share(FrameBank(14, {}, groups)), false));
    // A tick other than 0 is needed here, or a SetGroup that reset the tick would go unnoticed.
    a.SetFrame(c.start, 3);
    a.SetGroup(c.group);
    EXPECT_EQ(a.GetFrame(), c.expected) << c.start << " " << c.group;
    EXPECT_EQ(a.GetTick(), 3);
  }
}

TEST_F(AniTest, GroupsReachingPastTheBankLandOnItsLastFrame) {
  // Group counts 3 and 10 on a bank of 5 frames.
  std::array<uint16_t, 33> groups{};
  groups[0] = 3, groups[1] = 10;
  clAni a;
  ASSERT_TRUE(a.Attach(Share(FrameBank(5, {}, groups)), false));
  a.SetFrame(4, 0);
  EXPECT_TRUE(a.StepInGroup(0, 0));  // frame 4 holds, outside group 0 (0-2): its last frame
  EXPECT_EQ(a.GetFrame(), 2);
  a.SetFrame(1, 0);
  EXPECT_TRUE(a.StepInGroup(1, 0));  // frame 2 leaves group 1 (3-12): its last frame 12 is past the bank
  EXPECT_EQ(a.GetFrame(), 4);
}

// ---------------------------------------------------------------- drawing: tiles

TEST_F(AniTest, DrawTileNeedsAOnePixelBorder) {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(0x7FFF);
  b.AddSprite(1, 1, {0});
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  // Destination 20 x 20, tile 8: x and y must lie in 1 .. 11.
  const struct {
    int x, y, tile;
    bool drawn;
  } cases[] = {{0, 5, 0, false}, {1, 5, 0, true},  {11, 5, 0, true}, {12, 5, 0, false},
               {5, 0, 0, false}, {5, 1, 0, true},  {5, 11, 0, true}, {5, 12, 0, false},
               {5, 5, 1, false}, {5, 5, -1, false}};
  // The upper limit is 20 - 8 - 1 = 11: a tile at 11 covers columns 11 to 18 and leaves column 19
  // free. The last two rows name tiles the bank does not have.
  for (const auto& c : cases) {
    Pic dst(20, 20);
    a.DrawTile(&dst.img, c.x, c.y, c.tile, {}, 0);
    const int px = std::max(c.x, 0), py = std::max(c.y, 0);
    EXPECT_EQ(dst.At(px, py) == 0x7FFF, c.drawn) << c.x << "," << c.y << " tile " << c.tile;
  }
}

// ---------------------------------------------------------------- drawing: part effects

struct EffectCase {
  const char* name;
  // The parameters follow the effect number in the part record; their meaning depends on the
  // effect, as weights or as a colour.
  int effect, a, b, c;
  uint16_t src, dst;
  uint16_t expected;  // at the tile's top-left pixel
};

TEST_F(AniTest, PartEffectsBecomeDrawingModes) {
  // Colours hold five bits per channel and weights count in sixteenths. White at opacity 8 over
  // black is 31 * 8 / 16 = 15 per channel, or 0x3DEF. In the first light case 16 + 16 = 32 is cut
  // to 31, giving 0x7FFF. Weights may exceed 16: in effect 4 the weight 32 doubles 8 to 16, or
  // 0x4210.
  const EffectCase cases[] = {
      {"0 plain", 0, 0, 0, 0, 0x1234, 0x4210, 0x1234},
      {"1 translucent, opacity 8 of 16", 1, 8, 0, 0, 0x7FFF, 0x0000, 0x3DEF},
      {"1 opacity 16 is opaque", 1, 16, 0, 0, 0x7FFF, 0x0000, 0x7FFF},
      {"1 opacity 0 leaves the destination", 1, 0, 0, 0, 0x7FFF, 0x0000, 0x0000},
      {"1 opacity beyond 16 counts as opaque", 1, 40, 0, 0, 0x7FFF, 0x0000, 0x7FFF},
      {"2 light: source + destination", 2, 16, 16, 0, 0x4210, 0x4210, 0x7FFF},
      {"2 light: half source, no destination", 2, 8, 0, 0, 0x4210, 0x7FFF, 0x2108},
      {"3 destination + colour", 3, 16, 16, 0x001F, 0x7FFF, 0x4210, 0x421F},
      {"4 source (weight b) + colour (weight a)", 4, 0, 32, 0x0001, 0x2108, 0x0000, 0x4210},
      {"5 colour negative of the source", 5, 0, 0, 0, 0x7C00, 0x1111, 0x03FF},
      {"6 negative of what lies under the shape", 6, 0, 0, 0, 0x7C00, 0x4210, 0x3DEF},
      {"7 translucent by the source's brightness", 7, 0, 0, 0, 0x7FFF, 0x0000, 0x0421},
      {"8 a white source covers", 8, 0, 0, 0, 0x7FFF, 0x1234, 0x7FFF},
      {"9 XOR 0x7FFF under the shape", 9, 0, 0, 0, 0x001F, 0x4210, 0x3DEF},
      {"13 and above draw plainly", 13, 5, 5, 5, 0x1234, 0x4210, 0x1234},
      {"255 draws plainly", 255, 0, 0, 0, 0x1234, 0x4210, 0x1234},
  };
  for (const EffectCase& c : cases) {
    fx::Sf2Bank b = SmallBank();
    b.AddSolidTile(c.src);
    b.AddSprite(1, 1, {0});
    fx::Sf2Frame f;
    f.parts = {{0, 0, 0, c.effect, c.a, c.b, c.c}};
    b.AddFrame(f);
    clAni a;
    ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
    Pic dst(32, 32, c.dst);
    // The last argument but one is mode 0, which leaves each part's own effect in force; other
    // modes replace it.
    a.DrawFrame(&dst.img, 10, 10, 0, {}, 0, false);
    EXPECT_EQ(dst.At(10, 10), c.expected) << c.name;
    EXPECT_EQ(dst.At(9, 10), c.dst) << c.name;  // outside the tile
  }
}

TEST_F(AniTest, BlurEffectsAverageTheDestinationNeighbours) {
  // One opaque pixel at the tile's top-left; a red pixel beside it (effect
  // 10, orthogonal) or diagonally above it (effect 11).
  const struct {
    int effect, redX, redY;
  } cases[] = {{10, 9, 10}, {11, 9, 9}};
  for (const auto& c : cases) {
    fx::Sf2Bank b = SmallBank();
    std::vector<uint16_t> px(kT * kT, 0);
    px[0] = 0x7FFF;
    b.AddTile(px);
    b.AddSprite(1, 1, {0});
    fx::Sf2Frame f;
    f.parts = {{0, 0, 0, c.effect}};
    b.AddFrame(f);
    clAni a;
    ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
    Pic dst(32, 32);
    // For a pixel at (10, 10), (9, 10) is the left neighbour and (9, 9) a diagonal one. Red lies
    // only among the neighbours that the effect should average; if the two effects were swapped,
    // both results would be 0. The other three neighbours are black, so 31 / 4 gives 7.
    dst.Set(c.redX, c.redY, 0x7C00);
    a.DrawFrame(&dst.img, 10, 10, 0, {}, 0, false);
    EXPECT_EQ(dst.At(10, 10), 7 << 10) << c.effect;  // 31 >> 2 in red
    EXPECT_EQ(dst.At(11, 10), 0) << c.effect;        // transparent: unchanged
  }
}

TEST_F(AniTest, OutlineEffectDrawsTheColourAroundTheShapeOnly) {
  fx::Sf2Bank b = SmallBank();
  std::vector<uint16_t> px(kT * kT, 0);
  // Pixel (3, 3) of the tile lands at (23, 23), because the frame is drawn at (20, 20).
  px[3 * kT + 3] = 0x7FFF;
  b.AddTile(px);
  b.AddSprite(1, 1, {0});
  fx::Sf2Frame f;
  f.parts = {{0, 0, 0, 12, 0x03E0}};
  b.AddFrame(f);
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  // The picture is large enough to keep the shape and its outline well inside the view, as outline
  // dots near the border are not drawn.
  Pic dst(64, 64, 0x0001);
  a.DrawFrame(&dst.img, 20, 20, 0, {}, 0, false);
  EXPECT_EQ(dst.At(23, 23), 0x0001);  // the shape itself is not drawn
  EXPECT_EQ(dst.At(22, 23), 0x03E0);
  EXPECT_EQ(dst.At(24, 23), 0x03E0);
  EXPECT_EQ(dst.At(23, 22), 0x03E0);
  EXPECT_EQ(dst.At(23, 24), 0x03E0);
  EXPECT_EQ(dst.At(22, 22), 0x0001);  // diagonal neighbours are not outline
  EXPECT_EQ(dst.At(21, 23), 0x0001);
}

TEST_F(AniTest, ModeArgumentOverridesEveryPartsEffect) {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(0x7C00);
  b.AddSprite(1, 1, {0});
  fx::Sf2Frame f;
  f.parts = {{0, 0, 0, 5}};  // effect 5: XOR 0x7FFF
  b.AddFrame(f);
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  Pic own(32, 32), given(32, 32);
  a.DrawFrame(&own.img, 10, 10, 0, {}, 0, false);
  EffectParams p;
  p[0] = 0x001F;
  // Mode 6 works with the colour in p[0]: 0x7C00 and 0x001F share no bits and combine to 0x7C1F.
  // Had the part's own effect still applied, the result would be 0x7C00 XOR 0x7FFF = 0x03FF, as in
  // the other picture.
  a.DrawFrame(&given.img, 10, 10, 0, p, 6, false);
  EXPECT_EQ(own.At(10, 10), 0x03FF);
  EXPECT_EQ(given.At(10, 10), 0x7C1F);
}

TEST_F(AniTest, PartsDrawInOrderAtTheirOffsets) {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(0x7C00);
  b.AddSolidTile(0x001F);
  b.AddSprite(1, 1, {0});
  b.AddSprite(1, 1, {1});
  fx::Sf2Frame f;
  f.parts = {{0, 0, 0}, {1, 4, 2}, {7, 0, 0}};  // the third part names a sprite the bank lacks
  b.AddFrame(f);
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  Pic dst(40, 40);
  // Frame -1 draws the current frame, which is 0 here.
  a.DrawFrame(&dst.img, 10, 10, -1, {}, 0, false);
  EXPECT_EQ(dst.At(10, 10), 0x7C00);
  EXPECT_EQ(dst.At(14, 12), 0x001F);  // the second part covers the first
  // The second part starts at (14, 12) and is 8 pixels wide and high, so (21, 19) is its last
  // pixel and (22, 20) the first one outside.
  EXPECT_EQ(dst.At(21, 19), 0x001F);
  EXPECT_EQ(dst.At(22, 20), 0x0000);
  a.DrawFrame(&dst.img, 10, 10, 1, {}, 0, false);  // no frame 1: nothing
}

TEST_F(AniTest, TileNumbersBeyondTheBankAreSkipped) {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(0x7C00);
  // The second cell names tile 500 of a bank with one tile. Only that cell is left out: the first
  // still draws at x = 10, and x = 18 stays black.
  b.AddSprite(2, 1, {0, 500});
  b.AddSpriteFrame(0);
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  Pic dst(40, 40);
  a.DrawFrame(&dst.img, 10, 10, 0, {}, 0, false);
  EXPECT_EQ(dst.At(10, 10), 0x7C00);
  EXPECT_EQ(dst.At(18, 10), 0);
}

// ---------------------------------------------------------------- frame sounds

struct Played {
  int channels, bits, rate, length;
  // Copies up to four leading bytes, enough to tell which sound was played.
  std::vector<uint8_t> head;
};
// The player callback carries no context argument, so its calls are collected in a global.
std::vector<Played> gPlayed;
void Record(int32_t channels, int32_t bits, int32_t rate, const uint8_t* pcm, int32_t length) {
  gPlayed.push_back({channels, bits, rate, length, std::vector<uint8_t>(pcm, pcm + std::min(length, 4))});
}

// Four frames with delays 3, 2, 1 and 1, so one round takes 7 ticks. They name sound 0, sound 1, a
// sound the bank lacks, and none.
fx::Bytes SoundBank() {
  fx::Sf2Bank b = SmallBank();
  b.AddSolidTile(1);
  b.AddSprite(1, 1, {0});
  b.AddSound({1, 8, 11025, {1, 2, 3, 4, 5}});
  b.AddSound({2, 16, 22050, {9, 8, 7, 6}});
  fx::Sf2Frame f;
  f.parts = {{0, 0, 0}};
  f.delay = 3;
  f.sound = 0;
  b.AddFrame(f);
  f.sound = 1;
  f.delay = 2;
  b.AddFrame(f);
  f.sound = 2;  // no such sound
  f.delay = 1;
  b.AddFrame(f);
  // Delay 1 carries over from the frame before, since f is reused.
  f.sound = -1;
  b.AddFrame(f);
  return fx::BuildSf2(b);
}

TEST_F(AniTest, OneFrameSoundPerFrameShownOnItsFirstTick) {
  SetFrameSoundPlayer(Record);
  gPlayed.clear();
  clAni a;
  ASSERT_TRUE(a.Attach(Share(SoundBank()), false));
  Pic dst(32, 32);
  // Frames 0 (3 ticks), 1 (2 ticks), 2, 3 and frame 0 again: draw and step
  // once per engine frame.
  std::vector<int> framesAtPlay;
  // Draws 0 to 2 show frame 0, draws 3 and 4 frame 1, then come frames 2 and 3, and draw 7 shows
  // frame 0 again. Sounds are therefore due at draws 0, 3 and 7 only.
  for (int i = 0; i < 8; ++i) {
    const size_t before = gPlayed.size();
    // Drawing comes before stepping, because the sound starts when a frame is drawn on its first
    // tick; stepping first would miss that tick of frame 0.
    a.DrawFrame(&dst.img, 5, 5, -1, {}, 0, true);
    if (gPlayed.size() > before) framesAtPlay.push_back(a.GetFrame());
    a.Step(1, 1);
  }
  EXPECT_EQ(framesAtPlay, (std::vector<int>{0, 1, 0}));
  ASSERT_EQ(gPlayed.size(), 3u);
  EXPECT_EQ(gPlayed[0].channels, 1);
  EXPECT_EQ(gPlayed[0].bits, 8);
  EXPECT_EQ(gPlayed[0].rate, 11025);
  EXPECT_EQ(gPlayed[0].length, 5);
  EXPECT_EQ(gPlayed[0].head, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(gPlayed[1].channels, 2);
  EXPECT_EQ(gPlayed[1].bits, 16);
  EXPECT_EQ(gPlayed[1].rate, 22050);
  EXPECT_EQ(gPlayed[1].length, 4);
}

TEST_F(AniTest, FrameSoundNeedsTheSwitchAndAValidNumber) {
  SetFrameSoundPlayer(Record);
  gPlayed.clear();
  clAni a;
  ASSERT_TRUE(a.Attach(Share(SoundBank()), false));
  Pic dst(32, 32);
  // Frame 0 is on its first tick and has a sound, so only the false switch keeps it silent.
  a.DrawFrame(&dst.img, 5, 5, 0, {}, 0, false);
  EXPECT_TRUE(gPlayed.empty());
  a.PlayFrameSound(2);
  a.PlayFrameSound(3);
  a.PlayFrameSound(9);
  EXPECT_TRUE(gPlayed.empty());
  // Shows that the player is installed and working, so the silence above comes from the numbers
  // and not from a missing player.
  a.PlayFrameSound(1);
  EXPECT_EQ(gPlayed.size(), 1u);
}

TEST_F(AniTest, FrameSoundsReachTheSoundDeviceOncePerFrameShown) {
  // The fake has to exist before InitSound runs, so that the engine opens it as its sound device.
  // Unlike the two tests before, no player is set here by hand.
  fake::FakeMedia media;
  gSoundOn = 1;
  ASSERT_TRUE(InitSound());
  clAni a;
  ASSERT_TRUE(a.Attach(Share(SoundBank()), false));
  Pic dst(32, 32);
  // Ten engine frames show frame 0 (3 ticks), 1 (2 ticks), 2 (bad sound
  // number), 3 (no sound) and frame 0 again (3 ticks).
  for (int i = 0; i < 10; ++i) {
    // Ten draws are one round of 7 ticks plus all 3 ticks of frame 0 again. Three buffers result:
    // sound 0, sound 1 and sound 0 once more.
    a.DrawFrame(&dst.img, 5, 5, -1, {}, 0, true);
    a.Step(1, 1);
    // Ends playing sounds after each engine frame, so a still running sound cannot affect the
    // start of the next one.
    media.sound.FinishAll();
  }
  ASSERT_EQ(media.sound.buffers.size(), 3u);
  EXPECT_EQ(media.sound.buffers[0]->data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(media.sound.buffers[1]->format.bitsPerSample, 16);
  EXPECT_EQ(media.sound.buffers[1]->data, (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(media.sound.buffers[2]->data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

// ---------------------------------------------------------------- whole-sprite modes

// A bank whose sprite 0 is a w x h gradient picture.
clAni GradientBank(int w, int h) {
  fx::Sf2Bank b = SmallBank();
  b.AddPicture(w, h, Gradient(w, h));
  b.AddSpriteFrame(0);
  clAni a;
  // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a bank.
  // EXPECT_TRUE records the failure and goes on.
  EXPECT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  return a;
}

TEST_F(AniTest, MirrorModeFlipsTheWholeSprite) {
  clAni a = GradientBank(16, 16);
  const struct {
    int kind;
    bool cols, rows;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const auto& c : cases) {
    Pic dst(48, 48);
    EffectParams p;
    p[0] = c.kind;
    a.DrawSprite(&dst.img, 10, 10, 0, p, 5);
    // Mirrored columns and rows land one pixel right and lower.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Source column 0 lands at 26 and column 15 at 11. The sprite is two tiles wide, so its
        // tile columns must swap places too; flipping each tile where it stands would fail here.
        const int dx = c.cols ? 10 + 16 - x : 10 + x;
        const int dy = c.rows ? 10 + 16 - y : 10 + y;
        ASSERT_EQ(dst.At(dx, dy), GradAt(x, y)) << "kind " << c.kind << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(AniTest, ScaledModeHalvesAndDoublesAboutTheView) {
  // Destination 48 x 48 with 8-pixel tiles: the view is 32 x 32.
  const struct {
    // The scale is this size divided by the view's 32 pixels: 16 / 32 halves the 16-pixel sprite
    // to 8, and 64 / 32 doubles it to 32.
    int view;
    int size;  // scaled sprite size
  } cases[] = {{16, 8}, {64, 32}};
  clAni a = GradientBank(16, 16);
  for (const auto& c : cases) {
    Pic dst(48, 48, 0x0001);
    EffectParams p;
    p[0] = c.view;
    p[1] = c.view;
    a.DrawSprite(&dst.img, 8, 8, 0, p, 2);
    for (int j = 0; j < c.size; ++j) {
      for (int i = 0; i < c.size; ++i) {
        // Half: pixel i shows column 2i + 1 and row 2j; double: column and row i / 2.
        const uint16_t want = c.view == 16 ? GradAt(2 * i + 1, 2 * j) : GradAt(i / 2, j / 2);
        ASSERT_EQ(dst.At(8 + i, 8 + j), want) << c.view << " at " << i << "," << j;
      }
    }
    // The columns just right and just left of the scaled sprite must keep the background.
    EXPECT_EQ(dst.At(8 + c.size, 8), 0x0001);
    EXPECT_EQ(dst.At(7, 8), 0x0001);
  }
}

TEST_F(AniTest, ScaledModeScalesThePartOffsetToo) {
  fx::Sf2Bank b = SmallBank();
  b.AddPicture(16, 16, Gradient(16, 16));
  b.AddSpriteFrame(0, 4, 0);  // the part sits 4 pixels right of the origin
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  Pic dst(48, 48);
  EffectParams p;
  p[0] = 16;
  p[1] = 16;
  a.DrawFrame(&dst.img, 8, 8, 0, p, 2, false);
  // Corner x' = 12 - 4 + 4 * 16 / 32 = 10.
  EXPECT_EQ(dst.At(9, 8), 0);
  EXPECT_EQ(dst.At(10, 8), GradAt(1, 0));
  // Sixteen columns shrink to eight, at 10 to 17. The last, i = 7, shows source column 2 * 7 + 1 =
  // 15.
  EXPECT_EQ(dst.At(17, 8), GradAt(15, 0));
  EXPECT_EQ(dst.At(18, 8), 0);
}

TEST_F(AniTest, ScaledModeDrawsNothingWhenItWouldDivideByZero) {
  clAni a = GradientBank(16, 16);
  // The view is the destination less two tiles, and the scale divides by it: 16 - 16 = 0 and 12 -
  // 16 = -4 leave nothing to divide by. In the first row the view is fine, but the sprite would
  // shrink to size 0.
  const struct {
    const char* name;
    int dstSize, view;
  } cases[] = {{"zero scaled size", 48, 0}, {"tile half the destination", 16, 16}, {"tile wider", 12, 16}};
  for (const auto& c : cases) {
    Pic dst(c.dstSize, c.dstSize, 0x0001);
    EffectParams p;
    p[0] = c.view;
    p[1] = c.view;
    a.DrawSprite(&dst.img, 1, 1, 0, p, 2);
    for (int y = 0; y < c.dstSize; ++y)
      for (int x = 0; x < c.dstSize; ++x) ASSERT_EQ(dst.At(x, y), 0x0001) << c.name;
  }
}

TEST_F(AniTest, OutlineDotsStayInsideTheView) {
  fx::Sf2Bank b = SmallBank();
  std::vector<uint16_t> px(kT * kT, 0);
  px[0] = 0x7FFF;  // one opaque pixel at the tile's corner
  b.AddTile(px);
  b.AddSprite(1, 1, {0});
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  // Destination 64 x 64, tile 8: dots only at 8 < x < 56 and 8 <= y < 56.
  const struct {
    int x, y;
    int dotX, dotY;
    bool drawn;
  } cases[] = {{9, 20, 8, 20, false}, {10, 20, 9, 20, true}, {55, 20, 56, 20, false}, {54, 20, 55, 20, true},
               {20, 9, 20, 8, true},  {20, 8, 20, 7, false}, {20, 55, 20, 56, false}, {20, 54, 20, 55, true}};
  // Each row places the opaque pixel so that one neighbouring dot falls on or just beside a limit:
  // at x = 9 the left dot is at 8 and is dropped, at x = 10 it is at 9 and is drawn. The limits
  // differ between the axes, for a dot at y = 8 is drawn.
  for (const auto& c : cases) {
    Pic dst(64, 64);
    EffectParams p;
    p[0] = 0x03E0;
    // p[1] and p[2] are the width and height of a dot, here a single pixel.
    p[1] = 1;
    p[2] = 1;
    a.DrawSprite(&dst.img, c.x, c.y, 0, p, 16);
    EXPECT_EQ(dst.At(c.dotX, c.dotY) == 0x03E0, c.drawn) << c.x << "," << c.y;
  }
}

TEST_F(AniTest, OutlineDotSizeFillsBlocks) {
  fx::Sf2Bank b = SmallBank();
  std::vector<uint16_t> px(kT * kT, 0);
  px[3 * kT + 3] = 0x7FFF;
  b.AddTile(px);
  b.AddSprite(1, 1, {0});
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  Pic dst(64, 64);
  EffectParams p;
  p[0] = 0x7C00;
  p[1] = 2;
  p[2] = 3;
  a.DrawSprite(&dst.img, 20, 20, 0, p, 16);
  // The dot left of the pixel at (23, 23) is a 2 x 3 block from (22, 23).
  EXPECT_EQ(dst.At(22, 23), 0x7C00);
  // The block grows right and down from its dot, so its three rows are 23, 24 and 25. Column 21
  // stays clear because nothing grows to the left.
  EXPECT_EQ(dst.At(22, 25), 0x7C00);
  EXPECT_EQ(dst.At(21, 25), 0);
}

TEST_F(AniTest, RotationTurnsQuadrantsAboutTheCentre) {
  // 16 x 16 picture of four 8 x 8 quadrants: red, green / blue, white.
  const uint16_t R = 0x7C00, G = 0x03E0, B = 0x001F, W = 0x7FFF;
  std::vector<uint16_t> pic(256);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pic[y * 16 + x] = y < 8 ? (x < 8 ? R : G) : (x < 8 ? B : W);
  fx::Sf2Bank b = SmallBank();
  b.AddPicture(16, 16, pic);
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  // Positive angles turn clockwise: at 90 the blue quadrant from the bottom left comes to the top
  // left, and red moves to the top right.
  const struct {
    int angle;
    uint16_t topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {{0, R, G, B, W}, {90, B, R, W, G}, {180, W, B, G, R}, {270, G, W, R, B}};
  for (const auto& c : cases) {
    Pic dst(64, 64);
    EffectParams p;
    // The scale is in thousandths, so 1000 keeps the size and only the turn is tested.
    p[0] = 1000;
    p[1] = c.angle;
    p[2] = 8;  // the centre in frame coordinates
    p[3] = 8;
    a.DrawSprite(&dst.img, 20, 20, 0, p, 18);
    // Quadrant centres around (28, 28).
    EXPECT_EQ(dst.At(24, 24), c.topLeft) << c.angle;
    // The sampled points lie 4 pixels from the centre in each direction, in the middle of a
    // quadrant, so rounding along the seams cannot change the colour.
    EXPECT_EQ(dst.At(32, 24), c.topRight) << c.angle;
    EXPECT_EQ(dst.At(24, 32), c.bottomLeft) << c.angle;
    EXPECT_EQ(dst.At(32, 32), c.bottomRight) << c.angle;
    EXPECT_EQ(dst.At(10, 10), 0) << c.angle;
  }
}

TEST_F(AniTest, RotationScaleGrowsAboutTheCentre) {
  clAni a = GradientBank(16, 16);
  Pic dst(96, 96);
  EffectParams p;
  p[0] = 2000;
  p[1] = 0;
  p[2] = 8;
  p[3] = 8;
  a.DrawSprite(&dst.img, 40, 40, 0, p, 18);
  // Twice the size about (48, 48): the box runs from 32 to 64.
  EXPECT_EQ(dst.At(31, 48), 0);
  // Columns 32, 63 and 64 are not checked, which leaves a pixel of rounding at each edge of the
  // box.
  EXPECT_NE(dst.At(33, 48), 0);
  EXPECT_NE(dst.At(62, 48), 0);
  EXPECT_EQ(dst.At(65, 48), 0);
}

TEST_F(AniTest, MosaicFillsBlocksFromTheirMiddlePixel) {
  clAni a = GradientBank(16, 16);
  Pic dst(48, 48, 0x0001);
  EffectParams p;
  p[0] = 4;
  p[1] = 4;
  a.DrawSprite(&dst.img, 10, 10, 0, p, 19);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // For x = 5 the block starts at 5 / 4 * 4 = 4 and its middle pixel is 4 + 2 = 6, so the
      // pixel shows source column 6. Rows work the same way.
      ASSERT_EQ(dst.At(10 + x, 10 + y), GradAt(x / 4 * 4 + 2, y / 4 * 4 + 2)) << x << "," << y;
    }
  EXPECT_EQ(dst.At(26, 10), 0x0001);
}

TEST_F(AniTest, MosaicKeepsTransparentBlocksTransparent) {
  fx::Sf2Bank b = SmallBank();
  std::vector<uint16_t> px(kT * kT, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px[y * kT + x] = 0x7C00;  // top-left quarter only
  b.AddTile(px);
  b.AddSprite(1, 1, {0});
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  Pic dst(32, 32, 0x0001);
  EffectParams p;
  p[0] = 4;
  p[1] = 4;
  a.DrawSprite(&dst.img, 10, 10, 0, p, 19);
  EXPECT_EQ(dst.At(10, 10), 0x7C00);
  // (15, 15) is tile pixel (5, 5). Its block takes its colour from (6, 6), which is transparent,
  // so the whole block leaves the background alone.
  EXPECT_EQ(dst.At(15, 15), 0x0001);
}

TEST_F(AniTest, RowOffsetsShiftEachRowSideways) {
  clAni a = GradientBank(8, 8);
  Pic dst(40, 40);
  // The table has one entry per destination row. An entry's index counts from the y given to the
  // draw call, not from the top of the picture, so entry 0 applies to row 10 here.
  std::vector<int32_t> rows(40, 0);
  for (int k = 0; k < 8; ++k) rows[k] = k;  // row k moves k pixels right
  a.DrawSprite(&dst.img, 10, 10, 0, {}, 0, rows.data(), 0, 0);
  for (int i = 0; i < 8; ++i) {
    for (int c = 0; c < 8; ++c) {
      ASSERT_EQ(dst.At(10 + i + c, 10 + i), GradAt(c, i)) << i << "," << c;
    }
    // Row 0 does not move, so it has no gap to its left. For the others, the pixel just before the
    // shifted start must be empty.
    if (i > 0) {
      EXPECT_EQ(dst.At(10 + i - 1, 10 + i), 0) << i;
    }
  }
}

TEST_F(AniTest, RowOffsetsUseThePartsYAndSkipRowsOutsideTheTable) {
  fx::Sf2Bank b = SmallBank();
  b.AddPicture(8, 8, Gradient(8, 8));
  b.AddSpriteFrame(0, 0, -4);  // rows 0-3 of the part have indices -4 .. -1
  clAni a;
  ASSERT_TRUE(a.Attach(Share(fx::BuildSf2(b)), false));
  Pic dst(40, 40);
  std::vector<int32_t> rows(40, 2);
  a.DrawFrame(&dst.img, 10, 14, 0, {}, 0, false, rows.data());
  // The part begins at 14 - 4 = 10. Its first four rows have no table entry and are not drawn at
  // all; drawn without a shift, they would show column 2 here.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.At(12, 10 + i), 0) << i;
  // Rows 4 to 7 use entries 0 to 3. Each shifts by 2, so column 0 appears at x = 12.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(dst.At(12, 10 + i), GradAt(0, i)) << i;
}

TEST_F(AniTest, RowOffsetsWithTheScaledModeStayInsideTheWorkPicture) {
  // Scaling each tile to the view size would write far past the work
  // picture; with row offsets the tiles draw unscaled instead.
  clAni a = GradientBank(16, 8);
  Pic dst(48, 48, 0x0001);
  std::vector<int32_t> rows(48, 0);
  EffectParams p;
  // With the view of 48 - 16 = 32, these sizes would scale by 640 / 32 = 20 across and 480 / 32 =
  // 15 down, so a single 8-pixel tile would become 160 x 120.
  p[0] = 640;
  p[1] = 480;
  a.DrawSprite(&dst.img, 10, 10, 0, p, 2, rows.data(), 0, 0);
  EXPECT_EQ(dst.At(10, 10), GradAt(0, 0));
  // The last pixel of the unscaled 16 x 8 sprite; the next column and the next row must still show
  // the background.
  EXPECT_EQ(dst.At(25, 17), GradAt(15, 7));
  EXPECT_EQ(dst.At(26, 17), 0x0001);
  EXPECT_EQ(dst.At(10, 18), 0x0001);
}

TEST_F(AniTest, RowOffsetsPushingRowsOffTheDestinationAreClipped) {
  clAni a = GradientBank(8, 8);
  Pic dst(24, 24);
  std::vector<int32_t> rows(24, 0);
  // Row 0 would start at 10 - 100 = -90 and row 1 at 110, both wholly outside the 24 pixels. Row 2
  // starts at 10 - 12 = -2, so its first two columns are cut and column 2 appears at x = 0.
  rows[0] = -100;
  rows[1] = 100;
  rows[2] = -12;
  a.DrawSprite(&dst.img, 10, 10, 0, {}, 0, rows.data(), 0, 0);
  EXPECT_EQ(dst.At(0, 10), 0);
  EXPECT_EQ(dst.At(0, 12), GradAt(2, 2));  // row 2 starts at x = -2
  // Row 3 has offset 0 and must come out whole, unaffected by the clipped rows above it.
  EXPECT_EQ(dst.At(10, 13), GradAt(0, 3));
}

}  // namespace
