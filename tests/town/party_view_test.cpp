// The party roster: its fifteen places spreading out while the window opens,
// the portraits, the name and the marker, keys and the mouse over members
// 0-14, the unit status screen of the chosen member over the town and back;
// and how the three party screens close and hand back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/status.h"
#include "data/flagmap.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/entry_points.h"
#include "town/equip_screen.h"
#include "town/item_transfer.h"
#include "town/item_transfer_test_support.h"
#include "town/town_party_support.h"
#include "town/party_view.h"

namespace {

constexpr int32_t kViewUp = clKeyInput::kUp, kViewDown = clKeyInput::kDown, kViewLeft = clKeyInput::kLeft,
                  kViewRight = clKeyInput::kRight, kViewEnter = 13, kViewSpace = clKeyInput::kSpace,
                  kViewEscape = clKeyInput::kEscape;
using Sounds = std::vector<int32_t>;

class Roster : public pt::PartyScreenTest {
 protected:
  // n members of base records 0, 1, 0, 1, ...
  static void Members(int32_t n) { tt::PutParty(Plain(n)); }
  void OpenOverTown() {
    town_entry::OpenRoster();
    ASSERT_EQ(gEngine.GetProcess(), &gPartyView);
  }
  bool Drawn(const clProcess* p) const {
    for (const qt::Harness::DrawEntry& e : h_->DrawList())
      if (e.object == p) return true;
    return false;
  }
};

// Place i at step s: (x0 + (xi - x0) s / 3 + 48, y0 + (yi - y0) s / 3 + 48),
// place 0 = (279, 149), each division truncated toward zero.
TEST_F(Roster, PlacesSpreadFromTheFirstOverThreeSteps) {
  struct Case {
    int32_t place, step, x, y;
  };
  const Case cases[] = {
      {0, 0, 327, 197},  {0, 3, 327, 197},  {9, 0, 327, 197},  {9, 1, 237, 150},  {9, 2, 147, 103},
      {9, 3, 57, 55},    {4, 1, 386, 161},  {4, 2, 446, 125},  {4, 3, 506, 89},   {13, 1, 239, 274},
      {13, 2, 151, 352}, {13, 3, 62, 430},  {1, 1, 297, 179},  {1, 2, 267, 161},  {14, 2, 504, 352},
  };
  for (const Case& c : cases) {
    const clPartyView::Place p = clPartyView::DrawnPlace(c.place, c.step);
    EXPECT_EQ(p.x, c.x) << c.place << " step " << c.step;
    EXPECT_EQ(p.y, c.y) << c.place << " step " << c.step;
  }
}

// Frame 199 of "Icom.sf2" on every place, the member's frame (its base
// record) over it; the drawn steps are 1, 2 and 3.
TEST_F(Roster, TheOpeningFramesDrawEveryPlaceWhereItStands) {
  Members(3);  // base records 0, 1, 0
  OpenOverTown();
  for (int32_t step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    gScreen.Clear(0);
    h_->RunFrames(1);
    ASSERT_EQ(gPartyView.GetWindowStep(), step);
    EXPECT_EQ(tt::WindowFrameAt(48, 48), 208 + step);
    for (int32_t i = 3; i < clPartyView::kPlaces; ++i) {
      const clPartyView::Place p = clPartyView::DrawnPlace(i, step);
      EXPECT_EQ(Pixel(p.x, p.y), pt::SmallPortraitColour(199)) << i;
    }
    const clPartyView::Place p1 = clPartyView::DrawnPlace(1, step), p2 = clPartyView::DrawnPlace(2, step);
    EXPECT_EQ(Pixel(p1.x, p1.y), pt::SmallPortraitColour(1));
    EXPECT_EQ(Pixel(p2.x, p2.y), pt::SmallPortraitColour(0));
  }
  // The marker only once open, at the cursor's place less (230, 139).
  EXPECT_EQ(tt::MarkFrameAt(279 - 230, 149 - 139), 77 + gFrameCount % 7);
  // The name of the member under the cursor ends at 368: "甲" is two bytes.
  EXPECT_TRUE(Text(368 - 12, 354, "甲"));
  Press(kViewDown);
  gScreen.Clear(0);
  h_->RunFrames(1);
  EXPECT_TRUE(Text(368 - 12, 354, "乙"));
}

TEST_F(Roster, KeysWrapOverTheFirstFifteenMembers) {
  Members(20);
  OpenOverTown();
  struct Step {
    int32_t vk, want, sound;
  };
  const Step steps[] = {{kViewUp, 14, 12},  {kViewDown, 0, 13},  {kViewLeft, 14, 12}, {kViewRight, 0, 13},
                        {kViewRight, 1, 13}, {kViewUp, 0, 12}};
  for (const Step& s : steps) {
    Press(s.vk);
    EXPECT_EQ(gPartyView.GetCursor(), s.want) << s.vk;
    EXPECT_EQ(TakeSounds(), Sounds{s.sound}) << s.vk;
  }
}

TEST_F(Roster, TheMouseFindsTheFirstPlaceItIsStrictlyInside) {
  Members(20);
  OpenOverTown();
  struct Move {
    int32_t x, y, cursor, sound;  // sound -1: none
  };
  const Move moves[] = {
      {280, 150, 0, -1},  // place 0, the cursor already
      {546, 383, 14, 13}, {624, 461, 14, -1}, {625, 461, 14, -1},  // 545 + 80 is outside
      {190, 95, 1, 12},  {189, 95, 1, -1},  // x 189 is not inside place 1
      {370, 95, 2, 13},  {10, 8, 9, 13},  {19, 171, 11, 13}, {15, 383, 13, 13}, {15, 380, 13, -1},
  };
  for (const Move& m : moves) {
    TakeSounds();
    h_->MouseMove(m.x, m.y);
    EXPECT_EQ(gPartyView.GetCursor(), m.cursor) << m.x << "," << m.y;
    EXPECT_EQ(TakeSounds(), m.sound < 0 ? Sounds{} : Sounds{m.sound}) << m.x << "," << m.y;
  }
}

TEST_F(Roster, PlacesOfMembersNotInThePartyTakeNoPointer) {
  Members(3);
  OpenOverTown();
  h_->MouseMove(136, 215);  // place 5
  EXPECT_EQ(gPartyView.GetCursor(), 0);
  EXPECT_EQ(TakeSounds(), Sounds{});
}

TEST_F(Roster, WithoutMembersItOnlyCancels) {
  OpenOverTown();
  h_->RunFrames(3);
  for (int32_t vk : {kViewDown, kViewUp, kViewEnter, kViewSpace}) Press(vk);
  Tap(300, 200);
  h_->MouseMove(280, 150);
  EXPECT_EQ(gEngine.GetProcess(), &gPartyView);
  EXPECT_EQ(TakeSounds(), Sounds{});
  Press(kViewEscape);
  EXPECT_EQ(TakeSounds(), Sounds{10});
  EXPECT_GE(h_->RunUntil([] { return gEngine.GetProcess() == &gCity; }, 50), 0);
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
}

// The status screen over the town: the town's draw list beneath it while it
// opens, nothing of the battle scene; right clicks go back to the roster,
// then to the town, whose next line runs.
TEST_F(Roster, AClickOpensTheStatusOverTheTownAndRightClicksComeBack) {
  Members(3);
  WriteTown(1, "scene 0\n bg Back\n roster\n setflag 雲霧 1\nidle:\n save\n goto idle\n", {"好"},
            {{"BACK.SF2", pt::SmallPortraits()}});
  gCity.LoadCity(1);
  h_->RunFrames(4);
  ASSERT_EQ(gEngine.GetProcess(), &gPartyView);
  h_->MouseMove(190, 95);  // member 1
  TakeSounds();
  Tap(190, 95);
  EXPECT_EQ(TakeSounds(), Sounds{11});
  ASSERT_EQ(gEngine.GetProcess(), &gStatus);
  EXPECT_EQ(gStatus.GetPrevious(), &gPartyView);
  h_->RunFrames(1);
  EXPECT_TRUE(Drawn(&gStatus));
  EXPECT_TRUE(Drawn(&gCity.GetBackground()));
  EXPECT_FALSE(Drawn(&gPartyView));
  h_->RunFrames(3);
  EXPECT_EQ(gStatus.GetOpeningFrame(), 3);
  // Fully open it covers the view alone.
  h_->RunFrames(1);
  EXPECT_TRUE(Drawn(&gStatus));
  EXPECT_FALSE(Drawn(&gCity.GetBackground()));
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();

  h_->RClick(300, 300);
  EXPECT_EQ(TakeSounds(), Sounds{14});
  EXPECT_GE(h_->RunUntil([] { return gEngine.GetProcess() == &gPartyView; }, 50), 0);
  EXPECT_EQ(gPartyView.GetCursor(), 1);
  h_->RClick(300, 300);
  EXPECT_EQ(TakeSounds(), Sounds{10});
  EXPECT_GE(h_->RunUntil([] { return gEngine.GetProcess() == &gCity; }, 50), 0);
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
}

TEST_F(Roster, TheStatusShowsTheChosenMember) {
  Members(2);
  gCity.GetIcon(1)->GetCharData()->SetData(9, 7);  // level
  OpenOverTown();
  h_->RunFrames(3);
  Press(kViewDown);
  Press(kViewEnter);
  ASSERT_EQ(gEngine.GetProcess(), &gStatus);
  h_->RunFrames(4);
  // Member 1's level "%02d" with digits from frame 132, advance 11, at (105, 342).
  EXPECT_EQ(tt::FrameAt(105, 342, &fx::DigitColour, tt::kTownDigitFrames), 132);
  EXPECT_EQ(tt::FrameAt(116, 342, &fx::DigitColour, tt::kTownDigitFrames), 139);
  EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
}

// Each party screen, opened by its town line, closes in four window steps
// (3, 2, 1, then 0 hands back) and returns to the town.
TEST_F(Roster, TheThreeCloseInFourStepsAndReturnToTheTown) {
  struct Case {
    const char* line;
    const clProcess* screen;
    int32_t (*step)();
  };
  const Case cases[] = {
      {"transfer", &gItemTransfer, [] { return gItemTransfer.GetWindowStep(); }},
      {"equip", &gEquip, [] { return gEquip.GetWindowStep(); }},
      {"roster", &gPartyView, [] { return gPartyView.GetWindowStep(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Restart();
    Members(2);
    Load(std::string("scene 0\n ") + c.line + "\n setflag 雲霧 1\nidle:\n save\n goto idle\n");
    h_->RunFrames(1);
    ASSERT_EQ(gEngine.GetProcess(), c.screen);
    EXPECT_EQ(c.step(), 1);
    h_->RunFrames(2);
    EXPECT_EQ(c.step(), 3);
    TakeSounds();
    h_->RClick(300, 300);
    EXPECT_EQ(TakeSounds(), Sounds{10});
    std::vector<int32_t> steps;
    for (int32_t f = 0; f < 3; ++f) {
      h_->RunFrames(1);
      steps.push_back(c.step());
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(gEngine.GetProcess(), &gCity);
    EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
    h_->RunFrames(1);
    EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
    EXPECT_TRUE(h_->Log().front().empty()) << h_->Log().front();
  }
}

}  // namespace
