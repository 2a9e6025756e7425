// The phase banner between the sides' phases: which bank a phase plays, a
// missing bank, the frames with their sounds before the driver goes on, and
// a key or a click cutting it short.
#include "commands/computer_test_support.h"
#include "commands/phase_banner.h"

namespace {

using cpt::ComputerWorld;

constexpr uint16_t kEnemyColour = 0x1234;
constexpr uint16_t kOwnColour = 0x0567;

// Frame k is a solid square of colour base + k, shown for delays[k] ticks and
// playing sound k (its length tells it apart: 100 + k samples).
fx::Bytes BannerBank(uint16_t base, const std::vector<int32_t>& delays) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = cmt::kSquare;
  for (size_t k = 0; k < delays.size(); ++k) {
    fx::Sf2Sound s;
    s.pcm.assign(cmt::kSoundLengthBase + k, 128);
    b.AddSound(s);
    const int32_t sprite = b.AddSprite(1, 1, {static_cast<uint16_t>(b.AddSolidTile(static_cast<uint16_t>(base + k)))});
    b.AddSpriteFrame(sprite, 0, 0, delays[k]);
    b.frames.back().sound = static_cast<int32_t>(k);
  }
  b.groups[0] = static_cast<int32_t>(delays.size());
  return fx::BuildSf2(b);
}

class PhaseBanner : public ComputerWorld {
 protected:
  void SetUp() override {
    ComputerWorld::SetUp();
    fx::BattleUnit b = bt::Unit('b', 1), e = bt::Unit('e', 3);
    e.attrs[attr::kCounter71] = 3;  // asleep: the enemies' phase has nothing to do
    Place({"b 0 0 e"}, {b, e});
    NoUnitEvents();
    // No banners unless a test puts them.
    w.Drop("Data", "EPH.sf2");
    w.Drop("Data", "PPH.sf2");
  }
  void PutBanners(const std::vector<int32_t>& delays) {
    w.Put("Data", "EPH.sf2", BannerBank(kEnemyColour, delays));
    w.Put("Data", "PPH.sf2", BannerBank(kOwnColour, delays));
  }
  // The view's top-left pixel (the banner's place).
  static uint16_t Corner() { return gScreen.GetPixel(48, 48); }
};

struct PhaseCase {
  int32_t phase;
  uint16_t colour;
};

TEST_F(PhaseBanner, ThePhaseCounterChoosesTheBank) {
  PutBanners({5});
  for (const PhaseCase& c : {PhaseCase{2, kEnemyColour}, PhaseCase{5, kEnemyColour}, PhaseCase{0, kOwnColour},
                             PhaseCase{1, kOwnColour}, PhaseCase{3, kOwnColour}, PhaseCase{4, kOwnColour}}) {
    gScene.SetPhase(c.phase);
    gEngine.SetProcess(&gComputerTurn);
    gPhaseBanner.Start(&gComputerTurn);
    EXPECT_EQ(Current(), &gPhaseBanner) << c.phase;
    w.h.RunFrames(1);
    EXPECT_EQ(Corner(), c.colour) << c.phase;
    w.h.Press(65);
    EXPECT_EQ(Current(), &gComputerTurn) << c.phase;
  }
  EXPECT_EQ(GetLogLine(0), "");
}

// The driver ends the allies' phase; with no banner it goes on with the
// enemies' status ticks in the next frame and logs the missing file.
TEST_F(PhaseBanner, AMissingBankIsLoggedAndTheDriverGoesOn) {
  gScene.SetPhase(1);
  gComputerTurn.Start();
  gComputerTurn.SetState(clComputerTurn::kAlliesEnd);
  w.h.RunFrames(1);
  EXPECT_EQ(gScene.GetPhase(), 2);
  EXPECT_EQ(Current(), &gComputerTurn);
  EXPECT_EQ(gComputerTurn.GetState(), clComputerTurn::kTickEnemies);
  EXPECT_EQ(GetLogLine(0), "找不到檔案: Data\\EPH.sf2");
  EXPECT_FALSE(gPhaseBanner.GetBank().HasFile());
  w.h.RunFrames(1);
  EXPECT_EQ(gComputerTurn.GetState(), clComputerTurn::kDefeatEnemies);
}

TEST_F(PhaseBanner, AMissingOwnBankNamesItsFile) {
  gScene.SetPhase(3);
  gEngine.SetProcess(&gComputerTurn);
  gPhaseBanner.Start(&gComputerTurn);
  EXPECT_EQ(Current(), &gComputerTurn);
  EXPECT_EQ(GetLogLine(0), "找不到檔案: Data\\PPH.sf2");
}

// Delays 2, 1, 3: six frames of banner, each frame's sound on its first
// tick, then the driver runs its next state.
TEST_F(PhaseBanner, PlaysItsFramesThenHandsBackToTheDriver) {
  PutBanners({2, 1, 3});
  gScene.SetPhase(1);
  gComputerTurn.Start();
  gComputerTurn.SetState(clComputerTurn::kAlliesEnd);
  cmt::Sounds().clear();
  std::vector<uint16_t> corners;
  std::vector<const clProcess*> screens;
  for (int32_t frame = 0; frame < 7; ++frame) {
    w.h.RunFrames(1);
    corners.push_back(Corner());
    screens.push_back(Current());
  }
  const uint16_t e0 = kEnemyColour, e1 = kEnemyColour + 1, e2 = kEnemyColour + 2;
  EXPECT_EQ(std::vector<uint16_t>(corners.begin(), corners.begin() + 6), (std::vector<uint16_t>{e0, e0, e1, e2, e2, e2}));
  for (int32_t frame = 0; frame < 5; ++frame) EXPECT_EQ(screens[static_cast<size_t>(frame)], &gPhaseBanner) << frame;
  EXPECT_EQ(screens[5], &gComputerTurn);
  EXPECT_EQ(cmt::Sounds(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(gPhaseBanner.GetBank().HasFile());
  // The frame after the hand-back runs the driver's next state.
  EXPECT_EQ(gComputerTurn.GetState(), clComputerTurn::kDefeatEnemies);
  EXPECT_EQ(GetLogLine(0), "");
}

struct SkipCase {
  const char* name;
  bool key;
};
class PhaseBannerSkip : public PhaseBanner, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(PhaseBannerSkip, AKeyOrAClickEndsItAtOnce) {
  PutBanners({10, 10});
  gScene.SetPhase(2);
  gEngine.SetProcess(&gComputerTurn);
  // Keys pressed before the banner are forgotten.
  gKeyInput.KeyDown(65);
  gKeyInput.KeyUp(65);
  gPhaseBanner.Start(&gComputerTurn);
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);
  w.h.RunFrames(2);
  ASSERT_EQ(Current(), &gPhaseBanner);
  if (GetParam().key) {
    w.h.Press(65);
  } else {
    w.h.Click(300, 300);
  }
  EXPECT_EQ(Current(), &gComputerTurn);
  EXPECT_FALSE(gPhaseBanner.GetBank().HasFile());
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(PhaseBanner, PhaseBannerSkip, ::testing::Values(SkipCase{"Key", true}, SkipCase{"Click", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
