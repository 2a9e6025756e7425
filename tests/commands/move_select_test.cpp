// The move selection: opening from the battle scene, the before-action
// trigger, choosing the destination with the keys and the mouse, the walk,
// the hand-over to the command menu and the undo chain back to the scene.
#include "commands/command_test_support.h"

namespace {

using cmt::CommandWorld;

class MoveSelect : public CommandWorld {
 protected:
  void SetUp() override {
    CommandWorld::SetUp();
    fx::BattleUnit a = bt::Unit('a', 1), b = bt::Unit('b', 3);
    a.items = {fx::kSwordItem};
    a.weaponSlot = 0;
    a.attrs[attr::kBaseMove] = 2;
    // a at (1, 1) with a movement of 2; b far away.
    Place({"0 0 0 0 0 0 0", "0 a 0 0 0 0 0", "0 0 0 0 0 0 0", "0 0 0 0 0 0 b"}, {a, b});
    Icon(0)->SetDir(3);  // facing right
  }
  // Opens the move selection on unit a as a click on it does.
  void OpenOnA() {
    CursorTo(1, 1);
    w.h.Click(ViewX(1), ViewY(1));
    ASSERT_EQ(Current(), &gMoveSelect);
  }
};

TEST_F(MoveSelect, AClickOnAnOwnUnitRaisesItsBeforeActionTriggerAndShowsItsRange) {
  OpenOnA();
  EXPECT_EQ(gMoveSelect.GetState(), clMoveSelect::kOpened);
  EXPECT_EQ(gCursor.IsVisible(), 0);
  // Movement 2 from (1, 1) on a 7 x 4 open map, every tile within 2 steps:
  // row 0 x 0-2, row 1 x 0-3, row 2 x 0-2, row 3 x 1.
  EXPECT_EQ(gMoveSelect.GetRange().count, 11);
  w.h.RunFrames(1);
  // Kind 1 for unit 0 (event 1), returning to the move selection, no partner.
  ASSERT_EQ(Current(), &gSceEve);
  EXPECT_EQ(gSceEve.GetAttackedCount(), 0);
  EXPECT_EQ(gSceEve.GetReturnScreen(), &gMoveSelect);
  w.h.RunUntil([] { return Current() == &gMoveSelect; }, 50);
  EXPECT_EQ(gMoveSelect.GetState(), clMoveSelect::kChoosing);
  w.h.RunFrames(1);
  EXPECT_EQ(gCursor.GetRange().count, 11);  // the range is shown
}

struct DestinationCase {
  const char* name;
  int32_t tx, ty;
  bool opensMenu;
  int32_t tiles;  // path length
};

class Destination : public MoveSelect, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(Destination, ByTheMouse) {
  const DestinationCase& c = GetParam();
  OpenOnA();
  w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  w.h.RunFrames(1);
  // The pointer moves the cursor by a glide; the click acts on the cursor's tile.
  w.h.MouseMove(ViewX(c.tx), ViewY(c.ty));
  w.h.RunUntil([] { return !gScene.IsGliding(); }, 100);
  ASSERT_EQ(gCursor.GetX(), c.tx * 48);
  cmt::Sounds().clear();
  w.h.Click(ViewX(c.tx), ViewY(c.ty));
  EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{8});
  if (!c.opensMenu) {
    EXPECT_EQ(gMoveSelect.GetState(), clMoveSelect::kChoosing);
    w.h.RunFrames(3);
    EXPECT_EQ(Current(), &gMoveSelect);
    return;
  }
  EXPECT_EQ(gMoveSelect.GetState(), clMoveSelect::kWalking);
  EXPECT_EQ(gMoveSelect.GetMoved(), c.tiles > 0 ? 1 : 0);
  if (c.tiles == 0) {
    // No walk: the menu opens on the next frame.
    EXPECT_FALSE(gScene.IsSceneEventActive(gMoveSelect.GetWalkSlot()));
    w.h.RunFrames(1);
    EXPECT_EQ(Current(), &gCommandMenu);
    return;
  }
  // 4 pixels a step (move speed 0): 12 frames a tile.
  const int32_t frames = c.tiles * 48 / 4;
  w.h.RunFrames(frames - 1);
  EXPECT_FALSE(TileX(0) == c.tx && TileY(0) == c.ty && Icon(0)->GetX() % 48 == 0 && Icon(0)->GetY() % 48 == 0);
  EXPECT_EQ(Current(), &gMoveSelect);
  w.h.RunFrames(1);
  EXPECT_EQ(Icon(0)->GetX(), c.tx * 48);
  EXPECT_EQ(Icon(0)->GetY(), c.ty * 48);
  w.h.RunUntil([] { return Current() == &gCommandMenu; }, 3);
  EXPECT_EQ(gCommandMenu.GetMoved(), 1);
  EXPECT_EQ(gCursor.GetRange().count, 0);
}

INSTANTIATE_TEST_SUITE_P(MoveSelect, Destination,
                         ::testing::Values(DestinationCase{"OwnTile", 1, 1, true, 0},
                                           DestinationCase{"OneTile", 2, 1, true, 1},
                                           DestinationCase{"TwoTiles", 1, 3, true, 2},
                                           DestinationCase{"Outside", 4, 1, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveSelect, KeysDuringTheWalkWaitInTheRing) {
  OpenOnA();
  w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  CursorTo(3, 1);
  w.h.Press(clKeyInput::kSpace);
  ASSERT_EQ(gMoveSelect.GetState(), clMoveSelect::kWalking);
  // Esc during the walk is not taken: it waits in the ring and reaches the menu.
  w.h.Press(27);
  w.h.RunFrames(5);
  EXPECT_EQ(gMoveSelect.GetState(), clMoveSelect::kWalking);
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 1);
  w.h.RunUntil([] { return Current() == &gCommandMenu; }, 100);
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 1);
  // The menu takes it on the next frame and closes as a cancel.
  w.h.RunFrames(1);
  EXPECT_EQ(gKeyInput.GetQueuedCount(), 0);
  EXPECT_EQ(gCommandMenu.GetChosen(), -1);
}

TEST_F(MoveSelect, CancellingTheMenuUndoesTheWalkAndCancellingTheSelectionReturnsToTheScene) {
  OpenOnA();
  w.h.RunUntil([] { return Current() == &gMoveSelect && gMoveSelect.GetState() == 0; }, 50);
  CursorTo(1, 3);
  w.h.Press(13);
  w.h.RunUntil([] { return Current() == &gCommandMenu; }, 100);
  ASSERT_EQ(Icon(0)->GetX(), 1 * 48);
  ASSERT_EQ(Icon(0)->GetY(), 3 * 48);
  EXPECT_EQ(Icon(0)->GetDir(), 0);  // it walked down
  // Cancel the menu: after its closing it hands back to the move selection,
  // which puts the unit back on (1, 1) facing right and shows the range again.
  w.h.RClick(300, 300);
  w.h.RunUntil([] { return Current() == &gMoveSelect; }, 20);
  w.h.RunFrames(1);
  EXPECT_EQ(Icon(0)->GetX(), 48);
  EXPECT_EQ(Icon(0)->GetY(), 48);
  EXPECT_EQ(Icon(0)->GetDir(), 3);
  EXPECT_EQ(gCursor.GetRange().count, 11);
  // Cancel the selection: back to the scene with the cursor on the start tile.
  gCursor.MoveTo(5 * 48, 3 * 48);
  cmt::Sounds().clear();
  w.h.Press(27);
  EXPECT_EQ(Current(), &gScene);
  EXPECT_EQ(cmt::Sounds(), std::vector<int32_t>{10});
  EXPECT_EQ(gCursor.GetX(), 48);
  EXPECT_EQ(gCursor.GetY(), 48);
  EXPECT_EQ(gCursor.GetRange().count, 0);
}

TEST_F(MoveSelect, AStartOnNoUnitFails) {
  EXPECT_FALSE(gMoveSelect.Start(7));
  EXPECT_EQ(Current(), &gScene);
}

}  // namespace
