// Effect commands over a one-command scene: layer 0's first frame launches
// the command, layer 1 (depth 300) is its usual target, and every frame's
// state of the target, the camera, the boxes and the effect pool is compared
// with rows worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/command_table.h"
#include "combat_support.h"
#include "engine/colorbox.h"
#include "engine/effectpool.h"
#include "engine/image.h"

namespace {

using ct::SceneLayer;
using ct::SceneWorld;

// The index under which the target is reached, both as an operand in the command streams and in
// GetLayer. Play receives it second, after the layer that carries the commands.
constexpr int32_t kTarget = 1;
constexpr int32_t kView = 48;  // the view's corner in the work image

// A test launches a stream, steps frames one at a time and reads the state left after each step.
// Launching again within a test replaces the scene, so one test can go through many commands.
class Effects : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs on a world
  // that did not start.
  void SetUp() override { ASSERT_TRUE(w.started); }
  // Layer 0 carries the command stream (out of the way, at (600, 400));
  // layer 1 is the target: a 16-pixel square at (100, 100), depth 300.
  void Launch(const std::vector<int32_t>& stream) { LaunchFrames({StreamCodes(stream)}); }
  // Takes one code array per frame of the command layer, starting at frame 0. The ASSERT inside
  // leaves only this helper: a failed Play is reported, but the calling test carries on.
  void LaunchFrames(const std::vector<std::array<int32_t, 12>>& codes) {
    SceneLayer cmd;
    cmd.bank.codes = codes;
    // The bank gets one frame more than there are code arrays, so a single stream makes a bank of
    // two frames.
    cmd.bank.frames = static_cast<int32_t>(codes.size()) + 1;
    cmd.px = 600;
    cmd.py = 400;
    cmd.depth = 100;
    SceneLayer target;
    target.bank.frames = 2;
    target.bank.size = 16;
    target.px = 100;
    target.py = 100;
    target.depth = 300;
    ASSERT_TRUE(w.Play({cmd, target}));
  }
  static std::array<int32_t, 12> StreamCodes(const std::vector<int32_t>& stream) {
    // Unused places stay 0 and operands past the twelfth are dropped, so a stream with several
    // commands must fit in 12 values altogether.
    std::array<int32_t, 12> a{};
    for (size_t i = 0; i < stream.size() && i < 12; ++i) a[i] = stream[i];
    return a;
  }
  clSprite& Target() { return gCombat.GetLayer(kTarget)->GetSprite(); }
  int32_t Mode() { return Target().GetMode(); }
  // Parameters may hold pointers. The cast keeps only the low 32 bits on a 64-bit build, so an
  // expected pointer must be narrowed in the same way or compared through GetParams directly.
  int32_t Param(size_t i) { return static_cast<int32_t>(Target().GetParams()[i]); }
  int32_t Slots() { return gCombat.GetActiveSlotCount(); }
  void Frame() { w.h.RunFrames(1); }
  // The view pixel (x, y) after a frame drawn over a cleared screen.
  static uint16_t ViewPixel(int32_t x, int32_t y) { return gScreen.GetPixel(kView + x, kView + y); }
  // Goes through the whole usable pool, not just box 0, so a box left behind at any index shows up
  // in the count.
  static int32_t CreatedBoxes() {
    int32_t n = 0;
    for (int32_t i = 0; i < clColorBoxPool::kUsable; ++i) n += gColorBoxPool.GetBox(i)->IsCreated() ? 1 : 0;
    return n;
  }

  SceneWorld w;
};

// --- Shakes. ---

TEST_F(Effects, ShakeCameraSwingsAndReturns) {
  // Amplitude 8 in x and 0 in y, swing 3, no decay, 4 frames. The swing gives 8, 0, -8; the fourth
  // and fifth readings show the camera back at 0.
  Launch({20, 8, 0, 3, 0, 4});
  std::vector<int32_t> xs;
  for (int i = 0; i < 5; ++i) {
    Frame();
    xs.push_back(gCombat.GetCameraX());
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{8, 0, -8, 0, 0}));
  EXPECT_EQ(Slots(), 0);
  EXPECT_EQ(gCombat.GetCameraY(), 0);
}

TEST_F(Effects, ShakeCameraDecays) {
  // Swing 2: k is always 0, the offset is the amplitude, which flips sign
  // every step and decays as start - start * c / 4.
  Launch({20, 0, 12, 2, 4, 4});
  std::vector<int32_t> ys;
  for (int i = 0; i < 4; ++i) {
    Frame();
    // The reading is taken after the step, so the fourth value is 0 and not the computed -3:
    // ending the shake puts the camera back within that same frame.
    ys.push_back(gCombat.GetCameraY());
  }
  // c=0: 12; flip, start -12, amp -12 + 12/4 = -9; c=1: -9; flip, start 12,
  // amp 12 - 12*2/4 = 6; c=2: 6; flip, amp -12 + 12*3/4 = -3; c=3: -3, then off.
  EXPECT_EQ(ys, (std::vector<int32_t>{12, -9, 6, 0}));
}

TEST_F(Effects, ShakesThatCannotSwingEndAtOnce) {
  // The three cases are a swing of 1, a frame total of 0, and a target id of -1 that names neither
  // a layer nor a panel used here.
  for (std::vector<int32_t> cmd : {std::vector<int32_t>{20, 8, 8, 1, 0, 4}, std::vector<int32_t>{20, 8, 8, 3, 0, 0},
                                   std::vector<int32_t>{21, 8, 8, -1, 3, 0, 4}}) {
    Launch(cmd);
    Frame();
    EXPECT_EQ(gCombat.GetCameraX(), 0) << cmd[0];
    EXPECT_EQ(Slots(), 0) << cmd[0];
  }
}

TEST_F(Effects, ShakeTargetMovesALayerOrAPanel) {
  for (int32_t id : {kTarget, 101}) {
    // With a total of 2 only the first frame leaves the target displaced by 6. The second is the
    // last one and already reads 0.
    Launch({21, 0, 6, id, 3, 0, 2});
    std::vector<int32_t> ys;
    for (int i = 0; i < 3; ++i) {
      Frame();
      ys.push_back(id == kTarget ? Target().GetOffsetY() : gCombat.GetPanel(101)->GetOffsetY());
    }
    EXPECT_EQ(ys, (std::vector<int32_t>{6, 0, 0})) << id;
  }
}

// --- Colour effects. ---

TEST_F(Effects, ColourCycleWordsAndSteps) {
  struct Row {
    int32_t colour, word;
  };
  // Colours 0 to -3 select fixed words: red, green, blue and the top bit alone. A positive value
  // such as 0x1234 is used as it stands.
  for (Row row : {Row{0, 0x7C00}, Row{-1, 0x03E0}, Row{-2, 0x001F}, Row{-3, 0x8000}, Row{0x1234, 0x1234}}) {
    Launch({26, kTarget, row.colour, 4, 5});
    std::vector<int32_t> levels;
    for (int i = 0; i < 5; ++i) {
      Frame();
      EXPECT_EQ(Mode(), 3);
      EXPECT_EQ(Param(0), row.word);
      levels.push_back(Param(1));
    }
    // The level is 31 * c / 4 in whole numbers: 0, 31/4 = 7, 62/4 = 15, 93/4 = 23. At c = 4 the
    // period of 4 starts again at 0, and a sixth frame then clears the mode.
    EXPECT_EQ(levels, (std::vector<int32_t>{0, 7, 15, 23, 0}));
    Frame();
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(Slots(), 0);
  }
}

TEST_F(Effects, ColourFlashHidesOrInverts) {
  struct Row {
    int32_t colour, mode, param;
  };
  for (Row row : {Row{0x03E0, 15, 0x03E0}, Row{-1, 6, 0x7FFF}}) {
    // Two frames on and one off within a total of 6. The colour -1 selects the inverting mode with
    // 0x7FFF, while a real colour is passed on as the parameter of mode 15.
    Launch({27, kTarget, 2, 1, 6, row.colour});
    std::vector<int32_t> modes;
    for (int i = 0; i < 7; ++i) {
      Frame();
      modes.push_back(Mode());
      if (Mode() != 0) {
        EXPECT_EQ(Param(0), row.param);
      }
    }
    const int32_t m = row.mode;
    EXPECT_EQ(modes, (std::vector<int32_t>{m, m, 0, m, m, 0, 0}));
    EXPECT_EQ(Slots(), 0);
  }
  // Without an on frame, or a total below 2, nothing changes.
  Target().SetEffect(-1, 0, 9);
  for (auto cmd : {std::vector<int32_t>{27, kTarget, 0, 1, 6, 5}, std::vector<int32_t>{27, kTarget, 1, 1, 1, 5}}) {
    Launch(cmd);
    // Mode 9 is a marker set after the launch and before the first step, so finding it afterwards
    // shows that the refused command wrote no mode, not even 0.
    Target().SetEffect(-1, 0, 9);
    Frame();
    EXPECT_EQ(Mode(), 9);
    EXPECT_EQ(Slots(), 0);
  }
}

TEST_F(Effects, FadeBranchesInTheirOrder) {
  struct Row {
    int32_t colour;
    std::vector<int32_t> modes, levels;
  };
  // Levels run 16 - 16 * (c + 1) / 4, so 12, 8, 4, 0. At level 0 the colour and -2 branches switch
  // the mode off, while -1 keeps mode 7 with level 0. A -1 in the levels means the value is not
  // compared.
  const std::vector<Row> rows = {
      {0x001F, {4, 4, 4, 0}, {12, 8, 4, -1}},
      {-1, {7, 7, 7, 7}, {12, 8, 4, 0}},
      {-2, {1, 1, 1, 0}, {12, 8, 4, -1}},
  };
  for (const Row& row : rows) {
    Launch({28, kTarget, 16, 0, 4, row.colour});
    for (int i = 0; i < 4; ++i) {
      Frame();
      EXPECT_EQ(Mode(), row.modes[static_cast<size_t>(i)]) << row.colour << " " << i;
      EXPECT_EQ(Param(0), static_cast<int32_t>(reinterpret_cast<intptr_t>(gAlphaTable))) << row.colour;
      if (row.levels[static_cast<size_t>(i)] >= 0) {
        EXPECT_EQ(Param(1), row.levels[static_cast<size_t>(i)]);
      }
      if (row.colour == -1) {
        EXPECT_EQ(Param(2), 0x7FFF);
      }
      if (row.colour == 0x001F && i < 3) {
        EXPECT_EQ(Param(2), 0x001F);
      }
    }
    Frame();
    EXPECT_EQ(Slots(), 0);
    EXPECT_EQ(Mode(), row.modes[3]);  // the last setting stays
  }
  // From and to are clamped to 0-16.
  Launch({28, kTarget, 40, -5, 2, -2});
  Frame();
  // Clamped, the fade goes from 16 to 0 in 2 frames and is at 8 after one. Unclamped it would be
  // at 40 - 45/2 = 18.
  EXPECT_EQ(Param(1), 8);
}

TEST_F(Effects, ColourLightPartsAreClamped) {
  // Each operand packs two parts as high * 100 + low: 1020 is (10, 20) and 3216 is (32, 16).
  // Halfway that gives 10 + 22/2 = 21 and 20 - 4/2 = 18. The colour -1 selects mode 10, which
  // needs no colour.
  Launch({29, kTarget, 1020, 3216, 2, -1});
  Frame();
  EXPECT_EQ(Mode(), 10);
  EXPECT_EQ(Param(0), 21);
  EXPECT_EQ(Param(1), 18);
  Frame();
  EXPECT_EQ(Param(0), 32);
  EXPECT_EQ(Param(1), 16);
  // 5099: high 50 -> 32, low 99 -> 32; to 0; with a colour, mode 11.
  Launch({29, kTarget, 5099, 0, 1, 0x0400});
  Frame();
  EXPECT_EQ(Mode(), 11);
  EXPECT_EQ(Param(0), 0);
  EXPECT_EQ(Param(1), 0);
  EXPECT_EQ(Param(2), 0x0400);
  // Here the clamp shows in the numbers: both parts start at 32 and are at 16 halfway to 0.
  // Unclamped they would be near 25 and 49.
  Launch({29, kTarget, 5099, 0, 2, 0x0400});
  Frame();
  EXPECT_EQ(Param(0), 16);
  EXPECT_EQ(Param(1), 16);
}

// --- Shapes. ---

TEST_F(Effects, WaveOffsetsMoveOneRowAFrame) {
  Launch({30, kTarget, 4, 10, 3});
  for (int32_t c = 0; c < 3; ++c) {
    Frame();
    const int32_t* rows = Target().GetRowOffsets();
    // One wave of length 4 and amplitude 10, sampled every 90 degrees. Row r in frame c takes
    // entry (c + r) % 4, which moves the wave up by one row a frame.
    const int32_t table[4] = {0, 10, 0, -10};
    for (int32_t r = 0; r < 8; ++r) EXPECT_EQ(rows[r], table[(c + r) % 4]) << c << " " << r;
    EXPECT_EQ(rows[575], table[(c + 575) % 4]);
  }
  Frame();
  // Row 1 stood at table[3] = -10 in the last wave frame, so a 0 here shows the offsets were
  // cleared and not just left alone.
  EXPECT_EQ(Target().GetRowOffsets()[1], 0);
  EXPECT_EQ(Slots(), 0);
  // Length 8, amplitude 5: 5 sin 45° = 3.54 -> 4, 5 sin 90° = 5, 5 sin 225° = -3.54 -> -4.
  Launch({30, kTarget, 8, 5, 1});
  Frame();
  const int32_t* rows = Target().GetRowOffsets();
  EXPECT_EQ(rows[1], 4);
  EXPECT_EQ(rows[2], 5);
  EXPECT_EQ(rows[5], -4);
  EXPECT_EQ(rows[8], 0);
}

TEST_F(Effects, SplitPullsBackOrShiftsTwoParts) {
  Launch({31, kTarget, 0, 0, 0, 4});
  // The offsets are planted after the launch because this form, with row and both shifts 0, has no
  // goal of its own: it pulls back whatever the rows already hold, in either direction.
  int32_t* rows = Target().GetRowOffsets();
  rows[0] = 12;
  rows[300] = -12;
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    Frame();
    seen.push_back(Target().GetRowOffsets()[0]);
  }
  // 12 - 12/4 = 9; 9 - 9*2/4 = 5; 5 - 5*3/4 = 2; 2 - 2 = 0.
  EXPECT_EQ(seen, (std::vector<int32_t>{9, 5, 2, 0}));
  EXPECT_EQ(Target().GetRowOffsets()[300], 0);
  for (int32_t n : {2, -2}) {
    // Rows up to 5 move toward 10 and rows from 6 on toward -6, so after one of two frames they
    // stand at 5 and -3. The sign of the total makes no difference to the result.
    Launch({31, kTarget, 5, 10, -6, n});
    Frame();
    EXPECT_EQ(Target().GetRowOffsets()[5], 5) << n;
    EXPECT_EQ(Target().GetRowOffsets()[6], -3) << n;
    Frame();
    EXPECT_EQ(Target().GetRowOffsets()[0], 10) << n;
    EXPECT_EQ(Target().GetRowOffsets()[6], -6) << n;
    Frame();
    EXPECT_EQ(Slots(), 0);
    EXPECT_EQ(Target().GetRowOffsets()[6], -6) << n;  // offsets stay
  }
}

TEST_F(Effects, LineDeformGrowsTowardTheLine) {
  // Operands are row, shift, row, shift, total. Row 15 lies midway between shift 0 and 10, so its
  // goal is 5 and half of it is 5/2 = 2. Giving the ends in reverse, or a negative total, must
  // produce the same line.
  for (auto cmd : {std::vector<int32_t>{32, kTarget, 10, 0, 20, 10, 2}, std::vector<int32_t>{32, kTarget, 20, 10, 10, 0, -2}}) {
    Launch(cmd);
    Frame();
    EXPECT_EQ(Target().GetRowOffsets()[15], 2);
    EXPECT_EQ(Target().GetRowOffsets()[20], 5);
    Frame();
    EXPECT_EQ(Target().GetRowOffsets()[15], 5);
    EXPECT_EQ(Target().GetRowOffsets()[20], 10);
    EXPECT_EQ(Target().GetRowOffsets()[21], 0);
  }
  // Equal rows after clamping (both past the last row): that row's goal is x1.
  Launch({32, kTarget, 900, 7, 1000, 3, 1});
  Frame();
  EXPECT_EQ(Target().GetRowOffsets()[575], 7);
}

TEST_F(Effects, ResizeToHalfTheView) {
  struct Row {
    int32_t id, width, height, n;
    std::vector<std::pair<int32_t, int32_t>> sizes;
  };
  // Sizes are in thousandths of the full 640 x 480; a negative value divides, so -2000 equals 500.
  // Halfway from 640 to 320 is 480. The panel row implies a panel of 200 x 50: halved in width and
  // doubled in height, it becomes 100 x 100.
  const std::vector<Row> rows = {
      {kTarget, 500, 1000, 2, {{480, 480}, {320, 480}}},
      {kTarget, -2000, -1000, 2, {{480, 480}, {320, 480}}},
      {kTarget, 500, 500, -2, {{480, 360}, {320, 240}}},
      {100, 500, 2000, 1, {{100, 100}}},
  };
  for (const Row& row : rows) {
    Launch({33, row.id, row.width, row.height, 7, 9, row.n});
    for (auto [sw, sh] : row.sizes) {
      Frame();
      if (row.id == kTarget) {
        EXPECT_EQ(Mode(), 2);
        EXPECT_EQ(Target().GetScaledWidth(), sw) << row.width;
        EXPECT_EQ(Target().GetScaledHeight(), sh) << row.width;
      } else {
        EXPECT_EQ(gCombat.GetPanel(100)->GetScaledWidth(), sw);
        EXPECT_EQ(gCombat.GetPanel(100)->GetScaledHeight(), sh);
      }
    }
  }
  // A frame total of 0 frees the slot at its first step, the size unchanged.
  Launch({33, kTarget, 500, 500, 0, 0, 0});
  Frame();
  EXPECT_EQ(Slots(), 0);
  EXPECT_EQ(Target().GetScaledWidth(), 640);
  EXPECT_EQ(Mode(), 0);
}

TEST_F(Effects, FlipsRotationMosaicAndWindow) {
  for (int32_t code : {34, 35, 36}) {
    // One frame on, one off, total 3. The three codes share mode 5 and differ only in its first
    // parameter, 0 to 2.
    Launch({code, kTarget, 1, 1, 3});
    std::vector<int32_t> modes;
    for (int i = 0; i < 4; ++i) {
      Frame();
      modes.push_back(Mode());
      if (Mode() == 5) {
        EXPECT_EQ(Param(0), code - 34);
      }
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{5, 0, 5, 0})) << code;
  }
  // The operands give the angle pair 0 to 90 first and the scale pair 1000 to 2000 second, but the
  // sprite's parameters hold scale before angle.
  Launch({43, kTarget, 0, 90, 1000, 2000, 5, 6, 2});
  Frame();
  EXPECT_EQ(Mode(), 18);
  EXPECT_EQ(Param(0), 1500);
  EXPECT_EQ(Param(1), 45);
  EXPECT_EQ(Param(2), 5);
  EXPECT_EQ(Param(3), 6);
  Frame();
  EXPECT_EQ(Param(0), 2000);
  EXPECT_EQ(Param(1), 90);
  // 8002 packs a start of 8 and an end of 2 as thousands and remainder. Three steps include both
  // ends, so widths go 8, 5, 2, and the fourth frame starts over at 8.
  Launch({45, kTarget, 8002, 4004, 3, 4});
  std::vector<int32_t> widths, heights;
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_EQ(Mode(), 19);
    widths.push_back(Param(0));
    heights.push_back(Param(1));
  }
  EXPECT_EQ(widths, (std::vector<int32_t>{8, 5, 2, 8}));
  EXPECT_EQ(heights, (std::vector<int32_t>{4, 4, 4, 4}));
  Frame();
  EXPECT_EQ(Mode(), 0);
  Launch({45, kTarget, 8000, 4004, 3, 4});  // an end size of 0
  Frame();
  EXPECT_EQ(Mode(), 0);
  EXPECT_EQ(Slots(), 0);
  Launch({42, kTarget, 2});
  Frame();
  EXPECT_EQ(Mode(), 17);
  // Compared at full width through GetParams, since Param would cut the pointer.
  EXPECT_EQ(Target().GetParams()[0], reinterpret_cast<intptr_t>(&gScreenCopy));
  Frame();
  Frame();
  EXPECT_EQ(Mode(), 0);
}

TEST_F(Effects, PanelsTakeSettingsButSomeShapesEndAtOnce) {
  struct Row {
    std::vector<int32_t> cmd;
    bool runs;
  };
  // The totals of the running rows are 3, so a command that is accepted still holds its slot after
  // one frame. Those marked false have already let go by then.
  const std::vector<Row> rows = {
      {{30, 100, 4, 10, 3}, false}, {{31, 100, 0, 1, 1, 3}, false}, {{32, 100, 0, 1, 2, 1, 3}, false},
      {{42, 100, 3}, false},        {{24, 100, 3, 1, 3}, false},     {{24, -1, 3, 1, 3}, false},
      {{34, 100, 1, 1, 3}, true},   {{43, 100, 0, 9, 1, 2, 0, 0, 3}, true}, {{45, 101, 2002, 2002, 1, 3}, true},
      {{26, 101, 0, 4, 3}, true},   {{28, 100, 16, 0, 3, 0}, true},
  };
  for (const Row& row : rows) {
    Launch(row.cmd);
    Frame();
    EXPECT_EQ(Slots(), row.runs ? 1 : 0) << row.cmd[0];
  }
  Launch({43, 100, 0, 9, 1, 2, 0, 0, 3});
  Frame();
  EXPECT_EQ(gCombat.GetPanel(100)->GetEffectMode(), 18);
  // The angle goes from 0 to 9 in 3 frames, so the first one gives 3.
  EXPECT_EQ(gCombat.GetPanel(100)->GetEffectParam(1), 3);
}

TEST_F(Effects, AfterimagesFadeOneDepthBelowTheLayer) {
  for (int32_t n : {4, -4}) {
    // Empties the pool so that record 0 read below belongs to this pass and not to the one before.
    gEffectPool.Release();
    Launch({24, kTarget, 3, 2, n});
    // Set before the first step, so the entry must record the drawn place, 100 + 5 = 105, and not
    // the bare layer position.
    Target().SetOffsetX(5);
    std::vector<int32_t> used;
    for (int i = 0; i < 5; ++i) {
      Frame();
      used.push_back(gEffectPool.GetUsedCount());
    }
    // Entries at c = 0 and 2, each fading for 3 frames.
    EXPECT_EQ(used[0], 1) << n;
    EXPECT_EQ(used[2], 2) << n;
    const SpriteRecord* r = gEffectPool.GetRecord(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->depth, 299);
    EXPECT_EQ(r->x, 105);
    EXPECT_EQ(r->y, 100);
    // The sign of the total chooses the look of the entries: plain blending for a positive one,
    // mode 7 for a negative one. Their number and timing stay the same.
    EXPECT_EQ(r->mode, n > 0 ? 1 : 7);
    EXPECT_EQ(r->params[2], 0x7FFF);
    EXPECT_EQ(r->soundOn, 0);
  }
}

// --- Screen boxes. ---

TEST_F(Effects, FlashBoxesLiveTheirOnFrames) {
  Launch({37, 3, 2, 3, 10, 0x001F});
  std::vector<int> lit;
  for (int i = 0; i < 11; ++i) {
    // Cleared before each step, or the blue of an earlier frame would still be on screen and count
    // as lit. Two frames on and three off give a period of 5, hence frames 0, 1, 5 and 6.
    gScreen.Clear(0);
    Frame();
    if (ViewPixel(320, 20) == 0x001F) lit.push_back(i);
  }
  EXPECT_EQ(lit, (std::vector<int>{0, 1, 5, 6}));
  EXPECT_EQ(Slots(), 0);
  Launch({37, 3, 1, 0, 2, -1});
  gScreen.Clear(0x0421);
  Frame();
  EXPECT_EQ(ViewPixel(320, 20), 0x0421 ^ 0x7FFF);
}

TEST_F(Effects, BoxesCoverLayersBelowTheirDepth) {
  struct Row {
    int32_t p0;
    bool covers;
  };
  // The target layer (depth 300) shows a square of frame 0 at view (100, 100).
  for (Row row : {Row{2, false}, Row{4, true}}) {
    // The first operand times 100 is the box's depth: 200 leaves the target at 300 visible on top,
    // 400 hides it. The point (300, 20) lies outside the target's square, so the box shows there
    // either way.
    Launch({37, row.p0, 2, 0, 2, 0x7C00});
    gScreen.Clear(0);
    Frame();
    EXPECT_EQ(ViewPixel(104, 104), row.covers ? 0x7C00 : fx::FrameIdColour(0)) << row.p0;
    EXPECT_EQ(ViewPixel(300, 20), 0x7C00);
    const clColorBox* box = gColorBoxPool.GetBox(0);
    EXPECT_EQ(box->GetRecord().depth, row.p0 * 100);
    EXPECT_EQ(box->GetRecord().x, 48);
    EXPECT_EQ(box->GetRecord().width, 640);
    EXPECT_EQ(box->GetRecord().cameraX, nullptr);
  }
}

TEST_F(Effects, ScreenFadeLightAndColourCycleOverAKnownBackground) {
  // Fade of red over black: the screen keeps level/16, the box the rest.
  Launch({38, 3, 16, 0, 4, 0x7C00});
  std::vector<int32_t> red;
  for (int i = 0; i < 4; ++i) {
    gScreen.Clear(0);
    Frame();
    red.push_back(ViewPixel(320, 20) >> 10);
  }
  // The levels are 12, 8, 4, 0 and red is 31 * (16 - level) / 16, cut to whole numbers: 7, 15, 23,
  // 31.
  EXPECT_EQ(red, (std::vector<int32_t>{7, 15, 23, 31}));
  Frame();
  EXPECT_EQ(Slots(), 0);
  // Light of blue over blue 8: from high 10 low 8 to high 10 low 16.
  Launch({39, 3, 1008, 1016, 2, 0x001F});
  gScreen.Clear(8);
  Frame();
  // Halfway the low part is 12, so the sum is (80 + 372) / 16 = 28. In the next frame (80 + 496) /
  // 16 = 36 exceeds a channel and stops at 31.
  EXPECT_EQ(ViewPixel(320, 20), (8 * 10 + 31 * 12) / 16);
  gScreen.Clear(8);
  Frame();
  EXPECT_EQ(ViewPixel(320, 20), 31);
  // Colour cycle toward red over (1, 1, 1): the red channel gains 0, 7, 15.
  Launch({40, 3, 0, 4, 3});
  std::vector<uint16_t> seen;
  for (int i = 0; i < 3; ++i) {
    gScreen.Clear(0x0421);
    Frame();
    seen.push_back(ViewPixel(320, 20));
  }
  // Red goes 1, 1 + 7 = 8, 1 + 15 = 16, which are 0x0400, 0x2000 and 0x4000. Green and blue read 0
  // from the first frame on.
  EXPECT_EQ(seen, (std::vector<uint16_t>{0x0400, 0x2000, 0x4000}));
}

// A background whose pixel tells its place: (x & 31) + ((y & 31) << 5) + 1.
void Pattern() {
  // Masking with 31 also wraps the negative places left of and above the view. Values run from 1
  // to 1024, so no pixel is 0, and the pattern repeats every 32 pixels.
  for (int32_t y = 0; y < gScreen.GetHeight(); ++y)
    for (int32_t x = 0; x < gScreen.GetWidth(); ++x)
      gScreen.PutPixel(x, y, static_cast<uint16_t>(((x - kView) & 31) + (((y - kView) & 31) << 5) + 1));
}
// Must stay the same formula as in Pattern, but takes view coordinates, so the corner is not
// subtracted here.
uint16_t PatternAt(int32_t vx, int32_t vy) { return static_cast<uint16_t>((vx & 31) + ((vy & 31) << 5) + 1); }

TEST_F(Effects, ScreenMosaicAndZoomOverAPattern) {
  Launch({44, 3, 4004, 4004, 1, 2});
  Pattern();
  Frame();
  // 4 x 4 blocks from the view's corner, each the pixel in its middle.
  EXPECT_EQ(ViewPixel(201, 200), PatternAt(202, 202));
  // The block covers x 204 to 207 and y 200 to 203, so its middle pixel is (206, 202).
  EXPECT_EQ(ViewPixel(205, 203), PatternAt(206, 202));
  Launch({53, 3, 200200, 200200, 2, 2});
  Pattern();
  Frame();
  // The top-left quarter of the view doubled.
  EXPECT_EQ(ViewPixel(400, 300), PatternAt(200, 150));
  // Doubling halves the place in whole numbers: 403/2 = 201 and 301/2 = 150. The box parameters
  // checked below are the source size 320 x 240 and the drawn size 640 x 480.
  EXPECT_EQ(ViewPixel(403, 301), PatternAt(201, 150));
  const clColorBox* box = gColorBoxPool.GetBox(0);
  EXPECT_EQ(box->GetRecord().params[0], 320);
  EXPECT_EQ(box->GetRecord().params[1], 240);
  EXPECT_EQ(box->GetRecord().params[2], 640);
  EXPECT_EQ(box->GetRecord().params[3], 480);
}

TEST_F(Effects, SaveScreenQueuesACopyAtItsDepth) {
  Launch({41, 2, 2});
  gScreen.Clear(0x1111);
  Frame();
  // The copy is taken at depth 200, before the target layer (300) is drawn.
  EXPECT_EQ(gScreenCopy.GetPixel(kView + 104, kView + 104), 0x1111);
  EXPECT_EQ(gScreenCopy.GetPixel(kView + 320, kView + 20), 0x1111);
  Frame();
  Frame();
  EXPECT_EQ(Slots(), 0);
}

// --- Faults: totals of 0 or less, boxes gone, no box free. ---

TEST_F(Effects, TotalsOfZeroOrLessFreeTheSlotAtTheFirstStep) {
  // The total is not always the last operand: a colour follows it in 28, 29, 38 and 39, and the
  // box's lifetime of 4 in 53. Commands 31, 32 and 33 accept negative totals in the tests above,
  // so their rows use 0.
  const std::vector<std::vector<int32_t>> rows = {
      {26, kTarget, 0, 4, -1},        {28, kTarget, 16, 0, 0, 0},       {29, kTarget, 1, 2, -3, 0},
      {38, 3, 16, 0, 0, 0},           {39, 3, 1, 2, 0, 0},               {40, 3, 0, 4, 0},
      {44, 3, 2002, 2002, 1, 0},      {53, 3, 100100, 100100, 0, 4},    {43, kTarget, 0, 9, 1, 2, 0, 0, -2},
      {45, kTarget, 2002, 2002, 1, -1}, {33, kTarget, 500, 500, 0, 0, 0}, {31, kTarget, 0, 1, 1, 0},
      {32, kTarget, 0, 1, 2, 1, 0},   {41, 3, -2},                        {42, kTarget, 0},
  };
  for (const auto& cmd : rows) {
    Launch(cmd);
    Frame();
    EXPECT_EQ(Slots(), 0) << cmd[0];
    // Counted as well as the slots, because a freed slot could still leave a box on screen.
    EXPECT_EQ(CreatedBoxes(), 0) << cmd[0];
  }
}

TEST_F(Effects, ABoxCommandLetsGoWhenItsBoxIsGone) {
  // Frame 0: a one-step save (slot 0) and a zoom of 6 steps whose box lives
  // 2 frames (slot 1). Frame 3 (read in the fourth frame): a flash in slot 0,
  // which takes box 0 again before the zoom looks for its own.
  LaunchFrames({StreamCodes({41, 0, 1, 53, 1, 100100, 100100, 6, 2}), {}, {}, StreamCodes({37, 5, 1, 0, 2, 0x1F})});
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(gCombat.GetSlot(1).active, 0);
  const clColorBox* box = gColorBoxPool.GetBox(0);
  ASSERT_TRUE(box->IsCreated());
  // The flash now owns index 0. Had the zoom gone by the index alone, its draw mode and sizes
  // would stand in this record instead of zeros.
  EXPECT_EQ(box->GetRecord().drawMode, 0);
  EXPECT_EQ(box->GetRecord().params[0], 0);
}

TEST_F(Effects, NoFreeBoxEndsTheCommand) {
  for (int i = 0; i < clColorBoxPool::kUsable; ++i) {
    ColorBoxRecord r;
    r.dst = &gScreen;
    r.width = r.height = 4;
    r.lifetime = 100;
    ASSERT_GE(gColorBoxPool.Add(r), 0);
  }
  SceneLayer cmd = SceneWorld::Stream({38, 3, 16, 0, 4, 0});
  // Load is used in place of Play so that the pool can be filled between loading and the first
  // step. The process is therefore set by hand further down.
  ASSERT_TRUE(w.Load({cmd}));
  // The load released the pool: fill it again.
  for (int i = 0; i < clColorBoxPool::kUsable; ++i) {
    ColorBoxRecord r;
    r.dst = &gScreen;
    r.width = r.height = 4;
    // A long lifetime keeps the boxes in place while the command's first step looks for a free
    // one.
    r.lifetime = 100;
    ASSERT_GE(gColorBoxPool.Add(r), 0);
  }
  gEngine.SetProcess(&gCombat);
  Frame();
  EXPECT_EQ(Slots(), 0);
}

}  // namespace
