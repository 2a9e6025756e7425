// Play-through of the party screens in the sample game: from a new game in
// town 7, the item transfer moves the hero's item into the shared bag by keys
// and back by the mouse, the equipment screen puts it on, the roster opens
// the hero's status over the town and right clicks come back; every window
// shows on the presented picture while open and is gone after, and the log
// stays empty. The real engine headless on the data set the tools build, in
// a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "commands/status.h"
#include "data/icon.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "harness.h"
#include "media_fakes.h"
#include "town/city.h"
#include "town/city_option.h"
#include "town/entry_points.h"
#include "town/equip_screen.h"
#include "town/item_transfer.h"
#include "town/newgame.h"
#include "town/party_view.h"
#include "town/title.h"
#include "town/town_screens_playthrough_fixture.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

constexpr uint16_t PartyRgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
// The gold edge of the sample's window panes.
constexpr uint16_t kGold = PartyRgb(29, 26, 18);

std::vector<int32_t> Bag() {
  std::vector<int32_t> bag;
  for (int32_t i = 0; i < gScene.GetBagCount(); ++i) bag.push_back(gScene.GetBagItem(i));
  return bag;
}

TEST_F(TownScreensPlaythrough, PartyScreensFromANewGame) {
  // Title, new game, the first protagonist: town 7.
  NewGameToTheSquare();
  clIcon* hero = gCity.GetIcon(0);
  // Slot 0 and the listed items: the joining pair and what town 7 gave him.
  const int32_t listed = hero->GetItemCount() - 1;
  ASSERT_GE(listed, 1);
  const int32_t item = hero->GetItem(1);
  const std::vector<int32_t> bagBefore = Bag();

  // The transfer: by keys the hero's item into the bag (pane 1 on the bag),
  // by the mouse back from the bag's last entry.
  clProcess* back = OpenFromMenu("整理道具", [] { town_entry::OpenItemTransfer(); }, &gItemTransfer);
  ASSERT_EQ(gEngine.GetProcess(), &gItemTransfer);
  h_->RunFrames(3);
  EXPECT_EQ(Presented(52, 43), kGold);
  ASSERT_EQ(gItemTransfer.GetHolder(0), 0);
  // Space to the lower pane, right to the bag (the last holder), Space back,
  // Enter to choose the hero's item, Enter to move it.
  const int32_t bagHolder = gItemTransfer.GetHolderCount() - 1;
  ASSERT_EQ(gItemTransfer.GetHolder(bagHolder), party_screens::kBag);
  Key(clKeyInput::kSpace);
  for (int32_t k = 0; k < bagHolder; ++k) Key(clKeyInput::kRight);
  Key(clKeyInput::kSpace);
  Key(13);
  Key(13);
  std::vector<int32_t> bag = bagBefore;
  bag.push_back(item);
  EXPECT_EQ(Bag(), bag);
  EXPECT_EQ(hero->GetItemCount(), listed);
  // Item choice goes on while the hero lists something, else back to holders.
  EXPECT_EQ(gItemTransfer.GetMode(), listed > 1 ? 2 : 0);
  // The bag's last entry in the lower pane: row and column of its index.
  const int32_t last = static_cast<int32_t>(bag.size()) - 1;
  ASSERT_LT(last, 12);
  const int x = 100 + 185 * (last % 2), y = 290 + 27 * (last / 2);
  h_->MouseMove(x, y);
  EXPECT_EQ(gItemTransfer.GetMode(), 3);
  EXPECT_EQ(gItemTransfer.GetItemCursor(1), last);
  Click(x, y);
  EXPECT_EQ(Bag(), bagBefore);
  // Taken back, the item goes to the end of the hero's bag.
  ASSERT_EQ(hero->GetItemCount(), listed + 1);
  EXPECT_EQ(hero->GetItem(listed), item);
  h_->RunFrames(1);
  EXPECT_EQ(Presented(52, 43), kGold);
  Key(clKeyInput::kEscape);
  if (gItemTransfer.GetState() != 0) Key(clKeyInput::kEscape);
  ASSERT_TRUE(RunUntil([&] { return gEngine.GetProcess() == back; }, 20));
  h_->RunFrames(2);
  EXPECT_NE(Presented(52, 43), kGold);

  // The equipment screen: the hero's item (unequipped by its trip) goes on
  // when the hero may wear it, else the refusal leaves it off.
  back = OpenFromMenu("裝備", [] { town_entry::OpenEquipment(); }, &gEquip);
  ASSERT_EQ(gEngine.GetProcess(), &gEquip);
  h_->RunFrames(3);
  EXPECT_EQ(Presented(100, 38), kGold);
  EXPECT_FALSE(hero->IsEquipped(listed));
  const bool wearable = hero->CanEquip(listed);
  Key(13);
  EXPECT_EQ(gEquip.GetFocus(), 1);
  // Up from the first listed item wraps to the last: the one that travelled.
  Key(clKeyInput::kUp);
  Key(13);
  EXPECT_EQ(hero->IsEquipped(listed), wearable);
  RClick();
  RClick();
  ASSERT_TRUE(RunUntil([&] { return gEngine.GetProcess() == back; }, 20));
  h_->RunFrames(2);
  EXPECT_NE(Presented(100, 38), kGold);

  // The roster: the hero on place 0, Enter opens the status over the town,
  // right clicks come back to the roster and then to the town.
  back = OpenFromMenu("隊伍", [] { town_entry::OpenRoster(); }, &gPartyView);
  ASSERT_EQ(gEngine.GetProcess(), &gPartyView);
  h_->RunFrames(3);
  EXPECT_EQ(Presented(200, 300), kGold);
  Key(13);
  ASSERT_EQ(gEngine.GetProcess(), &gStatus);
  EXPECT_EQ(gStatus.GetPrevious(), &gPartyView);
  ASSERT_TRUE(RunUntil([] { return gStatus.GetOpeningFrame() == 3; }, 10));
  h_->RunFrames(1);
  for (const qt::Harness::DrawEntry& e : h_->DrawList()) EXPECT_NE(e.object, &gPartyView);
  RClick();
  ASSERT_TRUE(RunUntil([] { return gEngine.GetProcess() == &gPartyView; }, 20));
  h_->RunFrames(1);
  EXPECT_EQ(Presented(200, 300), kGold);
  RClick();
  ASSERT_TRUE(RunUntil([&] { return gEngine.GetProcess() == back; }, 20));
  h_->RunFrames(2);
  EXPECT_NE(Presented(200, 300), kGold);
  EXPECT_TRUE(LogLines().empty()) << LogLines().front();
}

}  // namespace
