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

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
// The gold edge of the sample's window panes.
constexpr uint16_t kGold = Rgb(29, 26, 18);

// The sample game in a folder of the test's own, started at the title.
class SampleGame {
 public:
  SampleGame() {
    const std::string game = QIR_GAME_DIR;
    if (!std::filesystem::exists(game + "/City.dat")) return;
    dir_ = qt::MakeTempDir();
    for (const auto& e : std::filesystem::directory_iterator(game))
      std::filesystem::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    h_ = std::make_unique<qt::Harness>(qt::HarnessOptions{.writeData = false}, dir_);
    const std::string logo = FindFileNoCase(dir_, "MOVE/Logo.mov");
    if (logo.empty()) return;
    media_.movies.files[logo] = fake::MovieClip{640, 480, {0x0842}};
    ready_ = h_->Start();
  }
  ~SampleGame() {
    h_.reset();
    if (!dir_.empty()) qt::RemoveTree(dir_);
  }
  bool Ready() const { return ready_; }
  qt::Harness& H() { return *h_; }

  void Click(int x = 300, int y = 200) {
    h_->LButtonDown(x, y);
    h_->LButtonUp(x, y);
  }
  void RClick(int x = 300, int y = 200) {
    h_->RButtonDown(x, y);
    h_->RButtonUp(x, y);
  }
  void Key(int32_t vk) {
    h_->KeyDown(vk);
    h_->KeyUp(vk);
  }
  template <typename Cond>
  bool RunUntil(Cond cond, int cap) {
    for (int f = 0; f < cap && !cond(); ++f) h_->RunFrames(1);
    return cond();
  }
  // Clicks through the town's messages until its option menu shows.
  bool ToOptionMenu() {
    for (int f = 0; f < 4000 && gEngine.GetProcess() != &gCityOption; ++f) {
      if (gEngine.GetProcess() == &gMessage && f % 2 == 0) Click();
      h_->RunFrames(1);
    }
    return gEngine.GetProcess() == &gCityOption;
  }
  // Opens a party screen from the option menu: its row when the town offers
  // one, else the screen's entry over the menu. The screen it returns to.
  clProcess* OpenFromMenu(const char* row, void (*open)(), const clProcess* screen) {
    if (!ToOptionMenu()) return nullptr;
    for (int32_t i = 0; i < gCity.GetOptionCount(); ++i) {
      if (std::string(gCity.GetOptionText(i)) != row) continue;
      for (int k = 0; k < 16 && gCityOption.GetCursor() != i; ++k) Key(clKeyInput::kDown);
      Key(13);
      RunUntil([screen] { return gEngine.GetProcess() == screen; }, 40);
      return &gCity;
    }
    open();
    return &gCityOption;
  }
  uint16_t Shown(int x, int y) const { return h_->LastPresented()->At(x, y); }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& l : h_->Log())
      if (!l.empty()) lines.insert(lines.begin(), l);
    return lines;
  }

 private:
  std::string dir_;
  fake::FakeMedia media_;
  std::unique_ptr<qt::Harness> h_;
  bool ready_ = false;
};

std::vector<int32_t> Bag() {
  std::vector<int32_t> bag;
  for (int32_t i = 0; i < gScene.GetBagCount(); ++i) bag.push_back(gScene.GetBagItem(i));
  return bag;
}

TEST(TownScreensPlaythrough, PartyScreensFromANewGame) {
  SampleGame g;
  ASSERT_TRUE(g.Ready()) << "the sample game is built with the tools";
  // Title, new game, the first protagonist: town 7.
  g.Click();
  ASSERT_TRUE(g.RunUntil([] { return gEngine.GetProcess() == &gTitle; }, 10));
  g.H().RunFrames(2);
  g.Click();
  ASSERT_EQ(gEngine.GetProcess(), &gNewGame);
  g.H().RunFrames(5);
  g.Click(500, 200);
  ASSERT_EQ(gCity.GetTownNumber(), 7);
  ASSERT_TRUE(g.ToOptionMenu());
  clIcon* hero = gCity.GetIcon(0);
  ASSERT_EQ(hero->GetItemCount(), 2);  // slot 0 and the one listed item
  const int32_t item = hero->GetItem(1);
  const std::vector<int32_t> bagBefore = Bag();

  // The transfer: by keys the hero's item into the bag (pane 1 on the bag),
  // by the mouse back from the bag's last entry.
  clProcess* back = g.OpenFromMenu("整理道具", [] { town_entry::OpenItemTransfer(); }, &gItemTransfer);
  ASSERT_EQ(gEngine.GetProcess(), &gItemTransfer);
  g.H().RunFrames(3);
  EXPECT_EQ(g.Shown(52, 43), kGold);
  ASSERT_EQ(gItemTransfer.GetHolder(0), 0);
  // Space to the lower pane, right to the bag (the last holder), Space back,
  // Enter to choose the hero's item, Enter to move it.
  const int32_t bagHolder = gItemTransfer.GetHolderCount() - 1;
  ASSERT_EQ(gItemTransfer.GetHolder(bagHolder), party_screens::kBag);
  g.Key(clKeyInput::kSpace);
  for (int32_t k = 0; k < bagHolder; ++k) g.Key(clKeyInput::kRight);
  g.Key(clKeyInput::kSpace);
  g.Key(13);
  g.Key(13);
  std::vector<int32_t> bag = bagBefore;
  bag.push_back(item);
  EXPECT_EQ(Bag(), bag);
  EXPECT_EQ(hero->GetItemCount(), 1);
  EXPECT_EQ(gItemTransfer.GetMode(), 0);  // the hero lists nothing now
  // The bag's last entry in the lower pane: row and column of its index.
  const int32_t last = static_cast<int32_t>(bag.size()) - 1;
  ASSERT_LT(last, 12);
  const int x = 100 + 185 * (last % 2), y = 290 + 27 * (last / 2);
  g.H().MouseMove(x, y);
  EXPECT_EQ(gItemTransfer.GetMode(), 3);
  EXPECT_EQ(gItemTransfer.GetItemCursor(1), last);
  g.Click(x, y);
  EXPECT_EQ(Bag(), bagBefore);
  ASSERT_EQ(hero->GetItemCount(), 2);
  EXPECT_EQ(hero->GetItem(1), item);
  g.H().RunFrames(1);
  EXPECT_EQ(g.Shown(52, 43), kGold);
  g.Key(clKeyInput::kEscape);
  if (gItemTransfer.GetState() != 0) g.Key(clKeyInput::kEscape);
  ASSERT_TRUE(g.RunUntil([&] { return gEngine.GetProcess() == back; }, 20));
  g.H().RunFrames(2);
  EXPECT_NE(g.Shown(52, 43), kGold);

  // The equipment screen: the hero's item (unequipped by its trip) goes on
  // when the hero may wear it, else the refusal leaves it off.
  back = g.OpenFromMenu("裝備", [] { town_entry::OpenEquipment(); }, &gEquip);
  ASSERT_EQ(gEngine.GetProcess(), &gEquip);
  g.H().RunFrames(3);
  EXPECT_EQ(g.Shown(100, 38), kGold);
  EXPECT_FALSE(hero->IsEquipped(1));
  const bool wearable = hero->CanEquip(1);
  g.Key(13);
  EXPECT_EQ(gEquip.GetFocus(), 1);
  g.Key(13);
  EXPECT_EQ(hero->IsEquipped(1), wearable);
  g.RClick();
  g.RClick();
  ASSERT_TRUE(g.RunUntil([&] { return gEngine.GetProcess() == back; }, 20));
  g.H().RunFrames(2);
  EXPECT_NE(g.Shown(100, 38), kGold);

  // The roster: the hero on place 0, Enter opens the status over the town,
  // right clicks come back to the roster and then to the town.
  back = g.OpenFromMenu("隊伍", [] { town_entry::OpenRoster(); }, &gPartyView);
  ASSERT_EQ(gEngine.GetProcess(), &gPartyView);
  g.H().RunFrames(3);
  EXPECT_EQ(g.Shown(200, 300), kGold);
  g.Key(13);
  ASSERT_EQ(gEngine.GetProcess(), &gStatus);
  EXPECT_EQ(gStatus.GetPrevious(), &gPartyView);
  ASSERT_TRUE(g.RunUntil([] { return gStatus.GetOpeningFrame() == 3; }, 10));
  g.H().RunFrames(1);
  for (const qt::Harness::DrawEntry& e : g.H().DrawList()) EXPECT_NE(e.object, &gPartyView);
  g.RClick();
  ASSERT_TRUE(g.RunUntil([] { return gEngine.GetProcess() == &gPartyView; }, 20));
  g.H().RunFrames(1);
  EXPECT_EQ(g.Shown(200, 300), kGold);
  g.RClick();
  ASSERT_TRUE(g.RunUntil([&] { return gEngine.GetProcess() == back; }, 20));
  g.H().RunFrames(2);
  EXPECT_NE(g.Shown(200, 300), kGold);
  EXPECT_TRUE(g.LogLines().empty()) << g.LogLines().front();
}

}  // namespace
