// A new game after an earlier one in the same run starts from nothing: 卡爾's
// game is lost on map 1, and the next game with 卡爾 runs his village's
// opening again and has the party, money and items of that opening, taken
// from the first game; that game is lost as well, and a game with 艾希莉 runs
// her opening with no 卡爾 in her party. Keys only.
//
// Map 1 is played on the defeat's variant of its start tiles (卡爾 beside the
// goblins' leader and his goblins), as in DefeatReturnsToTitle.
#include <algorithm>
#include <vector>

#include "town/newgame.h"
#include "town/title.h"
#include "town/whole_game_playthrough.h"

namespace wg {
namespace {

// Base records of the cast.
constexpr int32_t kFreshKarl = 0, kFreshAshley = 1, kFreshGray = 2;

class FreshGameDriver : public WholeGameDriver {
 protected:
  // From the title, its cursor on "新的遊戲": Enter, the protagonist by the
  // arrow keys (choice 0 卡爾, 1 艾希莉), Enter; the first town loads.
  void NewGame(int32_t choice) {
    ASSERT_EQ(Current(), &gTitle);
    ASSERT_EQ(gTitle.GetCursor(), 0);
    Run(2);
    Key(13);
    ASSERT_EQ(Current(), &gNewGame);
    Key(choice == 0 ? clKeyInput::kRight : clKeyInput::kLeft);
    ASSERT_EQ(gNewGame.GetChoice(), choice);
    Run(2);
    seen_.clear();
    Key(13);
    ASSERT_EQ(Current(), &gCity);
    EXPECT_EQ(gCity.GetTownNumber(), choice == 0 ? 7 : 20);
  }
  // On through the town's messages to the square's menu.
  void ToSquare() {
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }
  // "出發" to map 1, the own phase ended from the system menu each turn
  // until 卡爾 falls; his last words and the defeat, back to the title.
  void LoseMap1() {
    ChooseRow("出發");
    ASSERT_TRUE(ClickUntil([] { return OwnTurnIdle(); }));
    ASSERT_EQ(gScene.GetMapNumber(), 1);
    ASSERT_GE(UnitOf(kFreshKarl, 1), 0);
    EndTurnsOnMapOne(12);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(gScene.GetMapNumber(), 1) << "卡爾 still standing";
    ASSERT_TRUE(ClickUntil([] { return Current() == &gTitle; }, 2000));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }
  static std::vector<int32_t> Persons() {
    std::vector<int32_t> out;
    for (const Member& m : TownParty()) out.push_back(m.person);
    return out;
  }
};

WHOLE_GAME_PLAYTHROUGH(FreshGameDriver, DefeatThenANewGameStartsFresh) {
  Open(AmongTheSkeletons());
  ASSERT_FALSE(HasFatalFailure());
  Click();  // the logo
  ASSERT_TRUE(RunUntil([] { return Current() == &gTitle; }, 20));

  // 卡爾's first game: its opening, then map 1 lost.
  NewGame(0);
  ASSERT_FALSE(HasFatalFailure());
  ToSquare();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(seen_.count(&gMessage), 1u) << "the opening talks";
  const Snapshot opening = TakeSnapshot();
  ASSERT_EQ(Persons(), (std::vector<int32_t>{kFreshKarl, kFreshGray}));
  LoseMap1();
  ASSERT_FALSE(HasFatalFailure());

  // 卡爾 again: the opening runs again and leaves what it left the first time.
  NewGame(0);
  ASSERT_FALSE(HasFatalFailure());
  ToSquare();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(seen_.count(&gMessage), 1u) << "the opening talks again";
  EXPECT_EQ(Persons(), (std::vector<int32_t>{kFreshKarl, kFreshGray}));
  EXPECT_EQ(TakeSnapshot(), opening);

  // That game lost too, then 艾希莉's: her opening, her party without 卡爾.
  LoseMap1();
  ASSERT_FALSE(HasFatalFailure());
  NewGame(1);
  ASSERT_FALSE(HasFatalFailure());
  ToSquare();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(seen_.count(&gMessage), 1u) << "her opening talks";
  EXPECT_EQ(Persons(), (std::vector<int32_t>{kFreshAshley, kFreshGray}));
  const std::set<std::string> flags = TakeSnapshot().flags;
  EXPECT_EQ(flags.count("艾希莉序章"), 1u);
  EXPECT_EQ(flags.count("卡爾序章"), 0u);
  EXPECT_EQ(Current(), &gCityOption);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  RecordProperty("frames", frames_);
}

}  // namespace
}  // namespace wg
