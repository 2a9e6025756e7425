// What the options do beyond their own values: sound off silences the
// interface sounds that follow on the sound device; fog off takes its page
// off the presented picture in the next frame and after a map load; frame
// skipping makes the frame timer owe frames and the owed frame skip its
// draw; speed 0 slows key steps, edge scrolling and glides (by the mouse
// and by scene events) but keeps the key-direction delay of the start; a
// trail of 0 leaves no fading copies.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "commands/battle_window_support.h"
#include "battle/party.h"
#include "data/flagmap.h"
#include "engine/app.h"
#include "engine/effectpool.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "media_fakes.h"
#include "platform/platform.h"

namespace {

using bwt::BattleWindows;

constexpr uint16_t kGroundColour = 0x4210, kFogColour = 0x7C00;

// A party of nobody.
class NoParty : public PartyList {
 public:
  clIcon* FindIcon(int32_t) override { return nullptr; }
};

class OptionEffects : public BattleWindows {
 protected:
  void SetUp() override {
    BattleWindows::SetUp();
    // 20 x 14 open tiles, the one unit in the far corner.
    std::vector<std::string> rows(14, "");
    for (int32_t y = 0; y < 14; ++y)
      for (int32_t x = 0; x < 20; ++x) rows[static_cast<size_t>(y)] += (x == 19 && y == 13) ? "a " : "0 ";
    Place(rows, {bt::Unit('a', 1)});
    NoUnitEvents();
    std::vector<fx::Bytes> flags;
    for (const char* n : {"男女旗標", "雲霧"}) flags.push_back(fx::FlagRecord({.name = n, .keep = 1}));
    ASSERT_TRUE(gFlagMap.LoadFrom(fx::TableFile(flags)));
  }
  void OpenOptions() {
    gEngine.SetProcess(&gSystemMenu);
    gOption.Open();
    w.h.RunFrames(4);
  }
  void CloseOptions() {
    w.h.Press(27);
    w.h.RunUntil([] { return Current() == &gSystemMenu; }, 10);
  }
  // From the options' first row: row `row`, then `presses` of the key.
  void Press(int32_t row, int32_t key, int32_t presses) {
    for (int32_t r = 0; r < row; ++r) w.h.Press(clKeyInput::kDown);
    for (int32_t i = 0; i < presses; ++i) w.h.Press(key);
  }
  // The scene current with the cursor on tile (5, 5) and the view at the origin.
  void BackToTheMap() {
    gEngine.SetProcess(&gScene);
    gCursor.Show(1);
    gScene.SetViewPos(0, 0);
    CursorTo(5, 5);
    w.h.RunFrames(1);
  }
  uint16_t Presented(int32_t x, int32_t y) const {
    const plat::MemoryDisplay::Picture* p = w.h.LastPresented();
    return p != nullptr ? p->At(x, y) : 0;
  }
};

// Sound n of the interface bank is n + 100 bytes long.
std::vector<int32_t> Played(const fake::FakeSound& sound) {
  std::vector<int32_t> played;
  for (const auto& b : sound.buffers) played.push_back(static_cast<int32_t>(b->length) - cmt::kSoundLengthBase);
  return played;
}

TEST_F(OptionEffects, SoundOffSilencesLaterInterfaceSounds) {
  fake::FakeMedia media;
  ASSERT_TRUE(InitSound());
  SetFrameSoundPlayer(nullptr);  // the sounds go to the device
  gSoundOn = 1;
  OpenOptions();
  auto press = [&](int32_t key) {
    w.h.Press(key);
    media.sound.FinishAll();
  };
  press(clKeyInput::kDown);   // 13, heard
  press(clKeyInput::kRight);  // sound off: its own 8 is not heard
  press(clKeyInput::kUp);     // 12, silent
  press(clKeyInput::kDown);   // 13, silent
  press(27);                  // 10, silent
  w.h.RunUntil([] { return Current() == &gSystemMenu; }, 10);
  press(clKeyInput::kDown);   // the menu's row sound, silent
  EXPECT_EQ(Played(media.sound), std::vector<int32_t>{13});
  gOption.Open();
  w.h.RunFrames(4);
  press(clKeyInput::kDown);   // 13, silent
  press(clKeyInput::kLeft);   // sound on: its 8 is heard
  press(clKeyInput::kUp);     // 12, heard
  EXPECT_EQ(Played(media.sound), (std::vector<int32_t>{13, 8, 12}));
  EXPECT_EQ(gSoundOn, 1);
}

struct FogCase {
  bool before;       // the flag when the options open
  int32_t key;       // pressed on the fog row
  uint16_t colour;   // at a map pixel the next frame and after the map is loaded again
};

TEST_F(OptionEffects, FogOffHidesItsPageNextFrameAndAfterLoadMap) {
  fx::MapSet m;
  m.grid = fx::OpenGrid(20, 14);
  m.pages.push_back(fx::PageRecord(0, fx::PicPageRecord({.name = "fog", .depth = 5, .flag = "雲霧"})));
  m.mapFiles.push_back({"fog.fb2", fx::SolidFb2(48, 48, {kFogColour})});
  m.mapFiles.push_back({"fog.mpl", fx::BuildMpl(1, 1, {0})});
  for (const auto& f : m.Files()) w.Put(f.folder, f.name, f.data);
  NoParty party;
  for (const FogCase& c : {FogCase{true, clKeyInput::kRight, kGroundColour},
                           FogCase{false, clKeyInput::kLeft, kFogColour},
                           FogCase{true, clKeyInput::kLeft, kFogColour},
                           FogCase{false, clKeyInput::kRight, kGroundColour}}) {
    SCOPED_TRACE(testing::Message() << c.before << " " << c.key);
    gFlagMap.SetFlag("雲霧", c.before);
    ASSERT_TRUE(gScene.LoadMap(1, party)) << GetLogLine(0);
    gEngine.SetProcess(&gScene);
    w.h.RunFrames(3);
    EXPECT_EQ(Presented(300, 300), c.before ? kFogColour : kGroundColour);
    OpenOptions();
    Press(clOption::kFog, c.key, 1);
    w.h.RunFrames(1);
    EXPECT_EQ(Presented(300, 300), c.colour);
    CloseOptions();
    ASSERT_TRUE(gScene.LoadMap(1, party)) << GetLogLine(0);
    gEngine.SetProcess(&gScene);
    w.h.RunFrames(3);
    EXPECT_EQ(Presented(300, 300), c.colour);
    EXPECT_EQ(Presented(600, 100), c.colour);
  }
}

// The frame timer reads the switch: with frame skipping on, a period that
// ends while its frame is still waiting owes a frame, and the frame that
// pays it runs without its draw pass (the switch's animation, advanced only
// by drawing, stays where the change put it).
TEST_F(OptionEffects, FrameSkippingSeenByTheTimer) {
  struct SkipCase {
    int32_t key;
    int32_t owed;         // after the four ticks of one period
    int32_t switchFrame;  // after the frame they posted
  };
  OpenOptions();
  Press(clOption::kFrameSkip, clKeyInput::kRight, 0);
  for (const SkipCase& c : {SkipCase{clKeyInput::kLeft, 1, 0}, SkipCase{clKeyInput::kRight, 0, 1},
                            SkipCase{clKeyInput::kLeft, 1, 0}}) {
    SCOPED_TRACE(c.key);
    w.h.Press(c.key);
    ASSERT_EQ(gOption.GetSwitchFrame(clOption::kFrameSkip), 0);
    const int posts = w.h.Window().framePosts;
    w.h.Timer().Fire(4);  // the first tick posts; the fourth ends the period with the frame still queued
    EXPECT_EQ(w.h.Window().framePosts, posts + 1);
    EXPECT_EQ(gFrameTimer.framesOwed.load(), c.owed);
    w.h.Pump();
    EXPECT_EQ(gFrameTimer.framesOwed.load(), 0);
    EXPECT_EQ(gOption.GetSwitchFrame(clOption::kFrameSkip), c.switchFrame);
  }
}

struct SpeedCase {
  int32_t lefts;                  // presses on the speed row from the start-up speed 3
  std::vector<int32_t> keySteps;  // cursor x moves in the frames a right arrow is held
  int32_t edgeStep;               // view x move a frame with the pointer on the right edge
  int32_t glideFrames, glideStep; // a glide of four tiles by the pointer, and by a scene event
};

// Start-up speed 3 (24 pixels a frame) sets a key-direction delay of 2:
// after the first step the next two polls answer no direction. At speed 3
// a step lasts 2 frames, so the delay leaves one frame without a move; at
// speed 0 a step lasts 6 frames and the two empty polls fall inside it.
// A glide of d pixels lasts d / (2 x speed) frames, rounded up.
TEST_F(OptionEffects, SpeedZeroSlowsKeyAndEdgeScrollingAndGlidesButNotTheRepeatDelay) {
  ASSERT_EQ(gCursorSpeed, 3);
  const int32_t delay = gKeyInput.GetDirectionDelay();
  ASSERT_EQ(delay, 2);
  for (const SpeedCase& c :
       {SpeedCase{0, {24, 24, 0, 24, 24, 24, 24}, 24, 4, 48}, SpeedCase{3, {8, 8, 8, 8, 8, 8, 8}, 8, 12, 16}}) {
    SCOPED_TRACE(c.lefts);
    OpenOptions();
    Press(clOption::kSpeed, clKeyInput::kLeft, c.lefts);
    CloseOptions();
    EXPECT_EQ(gKeyInput.GetDirectionDelay(), delay);

    // Key steps.
    BackToTheMap();
    std::vector<int32_t> steps;
    w.h.KeyDown(plat::kVkRight);
    for (size_t i = 0; i < c.keySteps.size(); ++i) {
      const int32_t x = gCursor.GetX();
      w.h.RunFrames(1);
      steps.push_back(gCursor.GetX() - x);
    }
    w.h.KeyUp(plat::kVkRight);
    EXPECT_EQ(steps, c.keySteps);
    w.h.RunUntil([] { return gScene.GetKeyScrollFrames() == 0; }, 10);  // the step under way ends

    // Edge scrolling.
    BackToTheMap();
    w.h.MouseMove(639, 240);
    steps.clear();
    for (int i = 0; i < 5; ++i) {
      const int32_t x = gScene.GetViewX();
      w.h.RunFrames(1);
      steps.push_back(gScene.GetViewX() - x);
    }
    // The first frame finds the pointer on the edge and sets the step up.
    EXPECT_EQ(steps, (std::vector<int32_t>{0, c.edgeStep, c.edgeStep, c.edgeStep, c.edgeStep}));
    w.h.MouseMove(320, 240);
    w.h.RunUntil([] { return gScene.GetEdgeScrollFrames() == 0 && !gScene.IsGliding(); }, 40);

    // The pointer on tile (9, 5): 192 pixels away.
    BackToTheMap();
    w.h.MouseMove(8 + 9 * 48 + 24, 5 * 48 + 24);
    steps.clear();
    while (gCursor.GetX() != 9 * 48 && steps.size() < 40) {
      const int32_t x = gCursor.GetX();
      w.h.RunFrames(1);
      steps.push_back(gCursor.GetX() - x);
    }
    EXPECT_EQ(steps, std::vector<int32_t>(static_cast<size_t>(c.glideFrames), c.glideStep));

    // A scene event's glide over the same way.
    w.h.MouseMove(320, 240);
    BackToTheMap();
    w.h.RunUntil([] { return !gScene.IsGliding(); }, 40);
    CursorTo(5, 5);
    const int32_t slot = gScene.MoveCursorTo(9 * 48, 5 * 48, 1);
    steps.clear();
    while (gScene.IsSceneEventActive(slot) && steps.size() < 40) {
      const int32_t x = gCursor.GetX();
      w.h.RunFrames(1);
      if (gCursor.GetX() != x) steps.push_back(gCursor.GetX() - x);
    }
    EXPECT_EQ(steps, std::vector<int32_t>(static_cast<size_t>(c.glideFrames), c.glideStep));
    gCursorSpeed = 3;
  }
}

// The cursor stepping one tile right: with the start-up trail of 5 each
// place it leaves holds a fading copy for a few frames; with trail 0 set in
// the options no copy is made in any frame of the step.
TEST_F(OptionEffects, TrailZeroLeavesNone) {
  struct TrailCase {
    int32_t lefts;
    int32_t mostCopies;  // in the effect pool over the frames of the step
  };
  // At 24 pixels a frame the step leaves two places, each copy living 5 frames.
  for (const TrailCase& c : {TrailCase{0, 2}, TrailCase{5, 0}}) {
    SCOPED_TRACE(c.lefts);
    OpenOptions();
    Press(clOption::kTrail, clKeyInput::kLeft, c.lefts);
    CloseOptions();
    BackToTheMap();
    gEffectPool.Reset();
    int32_t most = 0;
    w.h.KeyDown(plat::kVkRight);
    w.h.RunFrames(1);
    most = std::max(most, gEffectPool.GetUsedCount());
    w.h.KeyUp(plat::kVkRight);
    for (int i = 0; i < 4; ++i) {
      w.h.RunFrames(1);
      most = std::max(most, gEffectPool.GetUsedCount());
    }
    EXPECT_EQ(gCursor.GetX(), 6 * 48);
    EXPECT_EQ(most, c.mostCopies);
  }
}

}  // namespace
