// The target selection: aiming (area and strip, ties, nobody), confirming,
// cancelling, the glide, the strip arrow and the empty-tile stage.
#include "commands/command_test_support.h"

namespace {

using cmt::CommandWorld;
using cmt::RecordingRequester;

class TargetSelect : public CommandWorld {
 protected:
  // Opens the selection for unit 0 with its attack reach (or the given one)
  // over the scene.
  void OpenWith(TargetRequest r) {
    r.actor = 0;
    r.requester = &requester;
    gEngine.SetProcess(&gScene);
    ASSERT_TRUE(gTargetSelect.Open(&r));
    ASSERT_EQ(Current(), &gTargetSelect);
  }
  TargetRequest AttackReach() {
    TargetRequest r;
    Icon(0)->GetAttackRange(r);
    r.targetKind = 1;
    return r;
  }
  RecordingRequester requester;
};

TEST_F(TargetSelect, ANullRequestOpensNothing) {
  Place({"a 0", "0 b"}, {bt::Unit('a', 1), bt::Unit('b', 3)});
  EXPECT_FALSE(gTargetSelect.Open(nullptr));
  EXPECT_EQ(Current(), &gScene);
}

TEST_F(TargetSelect, AnAreaAimOnEqualCountsGlidesToTheFirstCellRowByRow) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3), c = bt::Unit('c', 3);
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  // Sword reach 1: cells (2, 1), (1, 2), (3, 2), (2, 3); b left of a and c below
  // it: the left cell comes first row by row.
  Place({"0 0 0 0", "0 0 0 0", "0 b a 0", "0 0 c 0"}, {a, b, c});
  Icon(0)->SetDir(2);
  OpenWith(AttackReach());
  EXPECT_EQ(gCursor.GetX(), 2 * 48);  // moved onto the actor at once
  EXPECT_EQ(gCursor.GetY(), 2 * 48);
  EXPECT_TRUE(gTargetSelect.IsGliding());
  EXPECT_EQ(Icon(0)->GetDir(), 2);  // an area aim turns nobody
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  EXPECT_EQ(gCursor.GetX(), 1 * 48);
  EXPECT_EQ(gCursor.GetY(), 2 * 48);
}

TEST_F(TargetSelect, AnAreaReachHittingNobodyOpensOnTheActorAndItsCellsRefuseAClick) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  Place({"0 0 0 0", "0 a 0 0", "0 0 0 b"}, {a, b});
  OpenWith(AttackReach());
  EXPECT_FALSE(gTargetSelect.IsGliding());
  w.h.RunFrames(2);
  EXPECT_EQ(gCursor.GetX(), 48);
  EXPECT_EQ(gCursor.GetY(), 48);
  CursorTo(2, 1);
  cmt::Sounds().clear();
  w.h.Press(13);
  w.h.RunFrames(1);
  EXPECT_TRUE(requester.received.empty());
  EXPECT_TRUE(cmt::Sounds().empty());
  EXPECT_EQ(Current(), &gTargetSelect);
}

struct StripCase {
  const char* name;
  std::vector<std::string> rows;
  int32_t facing;  // the aim's facing 1-4
};
class StripAim : public TargetSelect, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripAim, TakesTheStrictMaximumAndTheLowestFacingOnTies) {
  std::vector<fx::BattleUnit> units{bt::Unit('a', 1)};
  units[0].items = {fx::kSpearItem};
  units[0].weaponSlot = 0;
  for (char l : std::string("bcde"))
    for (const std::string& row : GetParam().rows)
      if (row.find(l) != std::string::npos) units.push_back(bt::Unit(l, 3));
  Place(GetParam().rows, units);
  OpenWith(AttackReach());
  EXPECT_EQ(gTargetSelect.GetRequest().facing, GetParam().facing);
  EXPECT_EQ(gTargetSelect.GetFacingGroup(), GetParam().facing - 1);
  EXPECT_EQ(Icon(0)->GetDir(), GetParam().facing - 1);
  EXPECT_FALSE(gTargetSelect.IsGliding());
  w.h.RunFrames(1);
  EXPECT_EQ(CursorPixel(), FormColour(4));
}

// The spear's strip reaches 2 tiles; a stands at (2, 2).
INSTANTIATE_TEST_SUITE_P(TargetSelect, StripAim,
                         ::testing::Values(StripCase{"Nobody", {"0 0 0 0 0", "0 0 0 0 0", "0 0 a 0 0", "0 0 0 0 0", "b 0 0 0 0"}, 1},
                                           StripCase{"LeftAndRightTie", {"0 0 0 0 0", "0 0 0 0 0", "b 0 a c 0", "0 0 0 0 0", "0 0 0 0 0"}, 2},
                                           StripCase{"TwoUpBeatOneLeft", {"0 0 b 0 0", "0 0 c 0 0", "0 d a 0 0", "0 0 0 0 0", "0 0 0 0 0"}, 3},
                                           StripCase{"RightOnly", {"0 0 0 0 0", "0 0 0 0 0", "0 0 a b c", "0 0 0 0 0", "0 0 0 0 0"}, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetSelect, TheStripArrowFollowsTheCursor) {
  fx::BattleUnit a = bt::Unit('a', 1);
  a.items = {fx::kSpearItem};
  a.weaponSlot = 0;
  Place({"0 0 0 0 0", "0 0 0 0 0", "0 0 a 0 0", "0 0 0 0 0", "0 0 0 0 0"}, {a});
  OpenWith(AttackReach());
  struct Step {
    int32_t tx, ty, facing;
  };
  // Down on |dx| <= |dy| with dy > 0; left and right when |dx| > |dy|.
  for (const Step s : {Step{2, 4, 1}, Step{0, 3, 2}, Step{4, 1, 4}, Step{3, 0, 3}, Step{1, 0, 3}}) {
    CursorTo(s.tx, s.ty);
    w.h.RunFrames(1);
    EXPECT_EQ(gTargetSelect.GetFacingGroup(), s.facing - 1) << s.tx << "," << s.ty;
    EXPECT_EQ(Icon(0)->GetDir(), s.facing - 1);
    // The arrow of the facing's group just left of the actor (work image = view + 48).
    EXPECT_EQ(gScreen.GetPixel(2 * 48 + 48 - cmt::kSquare, 2 * 48 + 48), cmt::ArrowColour(s.facing));
  }
}

TEST_F(TargetSelect, AConfirmHandsTheFilledRequestToTheRequester) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  Place({"0 0 0", "0 a b", "0 0 0"}, {a, b});
  TargetRequest r = AttackReach();
  r.spare0 = 41;
  r.spare1 = 42;
  OpenWith(r);
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  cmt::Sounds().clear();
  w.h.Press(13);
  ASSERT_EQ(requester.received.size(), 1u);
  const TargetRequest& got = requester.received[0];
  EXPECT_EQ(got.targetX, 2);
  EXPECT_EQ(got.targetY, 1);
  EXPECT_EQ(got.pathLength, 1);
  EXPECT_EQ(got.path[0], 1);
  EXPECT_EQ(got.actor, 0);
  EXPECT_EQ(got.spare0, 41);
  EXPECT_EQ(got.spare1, 42);
  EXPECT_EQ(got.startX, 1);
  EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{8});
  EXPECT_EQ(gCursor.GetRange().count, 0);
  // The requester makes the next screen current; the selection does not.
  EXPECT_EQ(Current(), &gTargetSelect);
}

TEST_F(TargetSelect, InputDuringTheGlide) {
  fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  Place({"0 0 0", "0 a b", "0 0 0"}, {a, b});
  OpenWith(AttackReach());
  ASSERT_TRUE(gTargetSelect.IsGliding());
  // A right click and a left click are lost; Enter waits in the key ring.
  w.h.RClick(300, 300);
  w.h.Click(ViewX(2), ViewY(1));
  EXPECT_EQ(Current(), &gTargetSelect);
  w.h.Press(13);
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 1);
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  EXPECT_TRUE(requester.received.empty());
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 1);
  // The next frame's repeat of the waiting key confirms.
  w.h.RunFrames(1);
  ASSERT_EQ(requester.received.size(), 1u);
  EXPECT_EQ(requester.received[0].targetX, 2);
  EXPECT_EQ(Current(), &gTargetSelect);
}

TEST_F(TargetSelect, ARightClickReturnsToThePreviousScreen) {
  fx::BattleUnit a = bt::Unit('a', 1);
  a.items = {fx::kSwordItem};
  a.weaponSlot = 0;
  Place({"0 0 0", "0 a 0", "0 0 0"}, {a});
  qt::RecordingProcess before("before", nullptr);
  gEngine.SetProcess(&before);
  TargetRequest r = AttackReach();
  r.requester = &requester;
  ASSERT_TRUE(gTargetSelect.Open(&r));
  cmt::Sounds().clear();
  w.h.RClick(300, 300);
  EXPECT_EQ(Current(), &before);
  EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{10});
}

// Target kind 3: the first click picks an own unit, the second an empty tile.
struct TileCase {
  const char* name;
  int32_t tx, ty;
  bool taken;
};
class TileStage : public TargetSelect, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileStage, TakesOnlyAFreeTileTheUnitCanEnter) {
  // Class 0 cannot enter terrain 5.
  fx::ClassSpec foot;
  foot.moveCost[5] = 100;
  fx::ClassSpec fly;
  fly.flying = 2;
  tables.Set("Class.dat", fx::TableFile({fx::ClassRecord(foot), fx::ClassRecord(fly)}));
  bt::LoadTables(tables);
  // a at (1, 1), its ally c at (2, 1); b (an enemy) at (1, 2); terrain 5 at (3, 1).
  Place({"0 0 0 0", "0 a c 5", "0 b 0 0", "0 0 0 0"},
        {bt::Unit('a', 1), bt::Unit('c', 1), bt::Unit('b', 3)});
  gScene.SetLayerDataForTests(0, 0, 1, 16);  // terrain 16 at (0, 1)
  TargetRequest r;
  r.mode = 0;
  r.targetKind = 3;
  r.budget = 2;
  r.minimum = 1;  // not the actor's own tile
  r.halfWidth = 0;
  OpenWith(r);
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  // The aim went to c (unit 1).
  ASSERT_EQ(gCursor.GetX(), 2 * 48);
  cmt::Sounds().clear();
  w.h.Press(13);
  EXPECT_TRUE(gTargetSelect.InTileStage());
  EXPECT_TRUE(cmt::Sounds().empty());
  EXPECT_TRUE(requester.received.empty());
  w.h.RunFrames(1);
  EXPECT_EQ(CursorPixel(), FormColour(5));
  EXPECT_EQ(gCursor.GetRange().count, 0);
  CursorTo(GetParam().tx, GetParam().ty);
  w.h.Press(13);
  if (!GetParam().taken) {
    EXPECT_TRUE(requester.received.empty());
    EXPECT_TRUE(gTargetSelect.InTileStage());
    return;
  }
  ASSERT_EQ(requester.received.size(), 1u);
  const TargetRequest& got = requester.received[0];
  EXPECT_EQ(got.targetX, 2);  // the first click's tile
  EXPECT_EQ(got.targetY, 1);
  EXPECT_EQ(got.pathLength, 1);
  EXPECT_EQ(got.path[0], 1);
  EXPECT_EQ(got.path[1], GetParam().tx);
  EXPECT_EQ(got.path[2], GetParam().ty);
  EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{8});
}

INSTANTIATE_TEST_SUITE_P(TargetSelect, TileStage,
                         ::testing::Values(TileCase{"Occupied", 1, 2, false}, TileCase{"Terrain16", 0, 1, false},
                                           TileCase{"Cost100", 3, 1, false}, TileCase{"Free", 2, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetSelect, ARightClickLeavesTheTileStageGlidingBackToTheActor) {
  Place({"0 0 0 0", "0 a c 0", "0 0 0 0"}, {bt::Unit('a', 1), bt::Unit('c', 1)});
  TargetRequest r;
  r.targetKind = 3;
  r.budget = 2;
  r.minimum = 1;
  OpenWith(r);
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  w.h.Press(13);
  ASSERT_TRUE(gTargetSelect.InTileStage());
  w.h.RClick(300, 300);
  EXPECT_FALSE(gTargetSelect.InTileStage());
  EXPECT_TRUE(gTargetSelect.IsGliding());
  EXPECT_EQ(Current(), &gTargetSelect);
  w.h.RunUntil([] { return !gTargetSelect.IsGliding(); }, 100);
  EXPECT_EQ(gCursor.GetX(), 48);
  EXPECT_EQ(gCursor.GetY(), 48);
}

}  // namespace
