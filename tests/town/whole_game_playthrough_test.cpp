// Whole-game play-throughs of the sample game, one per protagonist, from the
// title to the quit: the new game, the home town's opening, its square, a
// purchase, a save, map 1 won, the return, a load, the road, the black stone
// city and the ending; map 1 lost, back to the title, and new games after a
// lost one, which start from nothing. Keys and clicks
// only; after every stage the party, the money, the story flags, the
// current screen and the log are checked.
//
// Map 1 is won on its own start tiles by a new player's plain moves (the
// driver's PlainBattle): strike an enemy beside you, else walk to the tile
// nearest the goblins' leader, and eat a herb below a third of the HP. The
// lost games play a test-only variant of the start tiles (the test's copy of
// the map archive).
#include "town/whole_game_playthrough.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "combat/combat.h"
#include "engine/random.h"
#include "screen_fit.h"
#include "town/ending.h"
#include "town/equip_screen.h"
#include "town/load_screen.h"
#include "town/newgame.h"
#include "town/save_screen.h"
#include "town/shop_sell.h"
#include "town/shop_buy.h"
#include "town/title.h"

namespace wg {
namespace {

// The sample's cast (base records) and items.
constexpr int32_t kKarl = 0, kAshley = 1, kGray = 2, kMia = 3, kKarlPaladin = 5, kLeaderBase = 10;
constexpr int32_t kShortSword = 0, kLongSword = 1, kStaff = 2, kBow = 3, kLeather = 5, kChainMail = 6, kRobe = 7,
                  kRing = 8, kAmulet = 10, kHerb = 11, kHalberd = 18, kKey = 19;
// Each member's keepsake, in bag slot 0.
constexpr int32_t kKarlKeepsake = 20, kAshleyKeepsake = 21, kGrayKeepsake = 22, kMiaKeepsake = 23;
// Map 1's unit index of the goblins' leader (party slots first).
constexpr int32_t kLeaderUnit = 5;
// The herb's price in both shops.
constexpr int32_t kHerbPrice = 30;
// The leader's purse.
constexpr int32_t kLeaderPurse = 120;

struct Game {
  int32_t protagonist;  // base record
  int32_t town;
  int32_t choice;       // the new-game screen's choice
  int32_t money;        // after the opening
  std::vector<Member> party;
  std::set<std::string> flags;
  std::vector<std::string> rows, rowsAfterVictory;
  const char* talk;  // a square row that only talks
};

const Game kFirst = {
    kKarl,
    7,
    0,
    500,
    {{kKarl, kKarl, 1, {kKarlKeepsake, kShortSword, kLeather, kHerb, kLongSword, kHerb}},
     {kGray, kGray, 1, {kGrayKeepsake, kHalberd, kChainMail}}},
    {"序章完成", "卡爾序章", "格雷加入"},
    {"出發", "打聽消息", "存檔", "讀檔", "商店", "賣出", "整理道具", "裝備", "隊伍"},
    {"出發", "打聽消息", "存檔", "讀檔", "去黑石城", "繼續戰鬥", "商店", "賣出", "整理道具", "裝備", "隊伍",
     "找旅行商人"},
    "打聽消息",
};

const Game kSecond = {
    kAshley,
    20,
    1,
    300,
    {{kAshley, kAshley, 1, {kAshleyKeepsake, kStaff, kRobe, kHerb, kRing, kHerb}},
     {kGray, kGray, 1, {kGrayKeepsake, kHalberd, kChainMail}}},
    {"序章完成", "艾希莉序章", "艾希莉主角", "格雷加入"},
    {"出發", "酒館", "聽船長說話", "存檔", "讀檔", "商店", "賣出", "整理道具", "裝備", "隊伍"},
    {"出發", "酒館", "聽船長說話", "存檔", "讀檔", "商店", "賣出", "整理道具", "裝備", "隊伍", "去黑石城",
     "繼續戰鬥"},
    "聽船長說話",
};

std::multiset<int32_t> PartyItems(const std::vector<Member>& party) {
  std::multiset<int32_t> out;
  for (const Member& m : party) out.insert(m.items.begin(), m.items.end());
  return out;
}

class WholeGamePlaythrough : public WholeGameDriver {
 protected:
  // The checks every stage ends with.
  void Stage(const char* name, const Snapshot& expected, const clProcess* screen) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TakeSnapshot(), expected);
    EXPECT_EQ(Current(), screen);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }

  // The title, its logo skipped by a click; "新的遊戲" by Enter; the
  // protagonist by the arrow keys; Enter.
  void TitleAndNewGame(const Game& g) {
    Click();
    ASSERT_TRUE(RunUntil([] { return Current() == &gTitle; }, 20));
    Run(2);
    Stage("title", Snapshot{}, &gTitle);
    ASSERT_EQ(gTitle.GetCursor(), 0);
    Key(13);
    ASSERT_EQ(Current(), &gNewGame);
    Key(g.choice == 0 ? clKeyInput::kRight : clKeyInput::kLeft);
    ASSERT_EQ(gNewGame.GetChoice(), g.choice);
    Run(2);
    Key(13);
    ASSERT_EQ(Current(), &gCity);
    EXPECT_EQ(gCity.GetTownNumber(), g.town);
  }

  // The opening talked through to the square's menu.
  void Opening(const Game& g) {
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }));
    EXPECT_EQ(gCity.GetTownNumber(), g.town);
    EXPECT_EQ(Rows(), g.rows);
    Stage("opening", Snapshot{g.party, g.money, g.flags, 0}, &gCityOption);
  }

  // A row of the square that only talks: through its messages (lists take
  // their first row... or, for the captain's, the row that stays) and back
  // to the menu, nothing changed.
  void Square(const Game& g) {
    const Snapshot before = TakeSnapshot();
    ChooseRow(g.talk);
    ASSERT_TRUE(RunUntil([] { return Current() != &gCityOption; }, 20));
    // The captain's question stays over a menu of its own: the sea, or
    // "再想想", which stays.
    if (g.protagonist == kAshley) {
      ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption && gCity.GetOptionCount() == 2; }, 400));
      EXPECT_EQ(Rows(), (std::vector<std::string>{"出海去森林", "再想想"}));
      ChooseRow("再想想");
      ASSERT_TRUE(RunUntil([] { return Current() != &gCityOption; }, 20));
    }
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }));
    EXPECT_EQ(Rows(), g.rows);
    Stage("square", before, &gCityOption);
  }

  // "商店": the protagonist (first holder) by Enter, the herb's row by Down,
  // Enter; Escape twice back to the menu.
  void Purchase() {
    Snapshot expected = TakeSnapshot();
    ChooseRow("商店");
    ASSERT_TRUE(RunUntil([] { return Current() == &gShopBuy; }, 20));
    Run(4);
    int32_t herb = -1;
    for (int32_t k = 0; k < gShopBuy.GetGoodsCount(); ++k)
      if (gShopBuy.GetGoods(k) == kHerb && herb < 0) herb = k;
    ASSERT_GE(herb, 0) << "the shop sells herbs";
    ASSERT_EQ(gShopBuy.GetHolder(0), 0);
    Key(13);
    for (int32_t k = 0; k < herb; ++k) Key(clKeyInput::kDown);
    ASSERT_EQ(gShopBuy.GetGoodsCursor(), herb);
    Key(13);
    Key(27);
    Key(27);
    ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 40));
    expected.money -= kHerbPrice;
    expected.party[0].items.push_back(kHerb);
    Stage("purchase", expected, &gCityOption);
  }

  // "存檔" and slot `slot` (0-3) by keys; Escape back to the menu.
  void Save(int32_t slot) {
    const Snapshot before = TakeSnapshot();
    ChooseRow("存檔");
    ASSERT_TRUE(RunUntil([] { return Current() == &gSave; }, 20));
    Run(3);
    for (int32_t k = 0; k < slot; ++k) Key(clKeyInput::kDown);
    ASSERT_EQ(gSave.GetCursor(), slot);
    Key(13);
    const std::string file = dir_ + "/Vek00" + std::to_string(slot + 1) + ".sav";
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(gSave.GetMemberCount(slot), gCity.GetIconCount());
    Key(27);
    ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 40));
    Stage("save", before, &gCityOption);
  }

  // "讀檔" and slot `slot` by keys: the town the save was made in, at its
  // square's menu.
  void Load(int32_t slot, const Snapshot& expected, int32_t town) {
    ChooseRow("讀檔");
    ASSERT_TRUE(RunUntil([] { return Current() == &gLoad; }, 20));
    Run(3);
    for (int32_t k = 0; k < slot; ++k) Key(clKeyInput::kDown);
    seen_.clear();
    Key(13);
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 400));
    EXPECT_EQ(seen_.count(&gMessage), 0u) << "the opening talked again";
    EXPECT_EQ(gCity.GetTownNumber(), town);
    Stage("load", expected, &gCityOption);
  }

  // "出發" to map 1, its opening talked through, then the plain player's
  // moves until the battle ends (at most ten turns).
  void FightMap1ToVictory(const Game& g) {
    SetOutOnMapOne();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gScene.GetIcon(kLeaderUnit)->GetCharData()->GetData(attr::kBaseId), kLeaderBase);
    ASSERT_GE(UnitOf(g.protagonist, 1), 0);
    ASSERT_GE(UnitOf(kGray, 1), 0);
    EXPECT_EQ(UnitOf(g.protagonist == kKarl ? kAshley : kKarl, 1), -1);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    PlainBattle(kLeaderBase, 10);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(gScene.GetMapNumber(), 1) << "map 1 still on after ten turns";
  }

  // "出發" from the square, waited out until map 1 waits for the own phase.
  void SetOutOnMapOne() {
    ChooseRow("出發");
    ASSERT_TRUE(ClickUntil([] { return OwnTurnIdle(); }));
    ASSERT_EQ(gScene.GetMapNumber(), 1);
  }

  // A new game of the first protagonist through its opening and its first
  // victory, back in the village's square.
  void FirstVictoryInTheVillage() {
    TitleAndNewGame(kFirst);
    ASSERT_FALSE(HasFatalFailure());
    Opening(kFirst);
    ASSERT_FALSE(HasFatalFailure());
    FightMap1ToVictory(kFirst);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 4000));
    ASSERT_EQ(gCity.GetTownNumber(), 7);
  }

  // Won: the leader's words, the choice over his goblins (its first row,
  // they go), 米亞 joins, the ring; the home town's square without the
  // opening.
  void Return(const Game& g, const Snapshot& saved) {
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCity; }, 4000))
        << "town " << gCity.GetTownNumber() << (Current() == &gTitle ? ", the title" : "");
    EXPECT_EQ(gCity.GetTownNumber(), g.town);
    seen_.clear();
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 400));
    EXPECT_EQ(seen_.count(&gMessage), 0u) << "the opening talked again";
    EXPECT_EQ(Rows(), g.rowsAfterVictory);

    const Snapshot now = TakeSnapshot();
    // Each character once: the protagonist (perhaps in a new class), 格雷, 米亞.
    std::vector<int32_t> persons;
    for (const Member& m : now.party) persons.push_back(m.person);
    EXPECT_EQ(persons, (std::vector<int32_t>{g.protagonist, kGray, kMia}));
    // Levels: none lower, and the fight raised at least one.
    int32_t raised = 0;
    for (size_t i = 0; i < saved.party.size() && i < now.party.size(); ++i) {
      EXPECT_GE(now.party[i].level, saved.party[i].level) << i;
      raised += now.party[i].level > saved.party[i].level;
    }
    EXPECT_GE(raised, 1);
    // Items: what the party took in less the herbs eaten, the felled
    // enemies' drops, what the chests it opened held, 米亞's own and the ring
    // the protagonist was given; 米亞 came with her keepsake, her bow, her
    // leather armour and a herb.
    std::multiset<int32_t> items = PartyItems(saved.party);
    for (int32_t k = 0; k < herbsEaten_; ++k) {
      ASSERT_NE(items.find(kHerb), items.end());
      items.erase(items.find(kHerb));
    }
    items.insert(lootItems_.begin(), lootItems_.end());
    items.insert(chestItems_.begin(), chestItems_.end());
    for (int32_t i : {kMiaKeepsake, kBow, kLeather, kHerb, kRing}) items.insert(i);
    EXPECT_EQ(PartyItems(now.party), items);
    EXPECT_NE(std::find(now.party[0].items.begin(), now.party[0].items.end(), kRing), now.party[0].items.end());
    // Money: what was saved plus the loot (the leader's purse among it) and
    // the chests' coins.
    EXPECT_NE(std::find(loot_.begin(), loot_.end(), kLeaderPurse), loot_.end()) << "the leader fell";
    int32_t loot = 0;
    for (int32_t m : loot_) loot += m;
    EXPECT_EQ(now.money, saved.money + loot + chestMoney_);
    std::set<std::string> flags = saved.flags;
    flags.insert({"第一戰勝利", "米亞加入"});
    EXPECT_EQ(now.flags, flags);
    EXPECT_EQ(Current(), &gCityOption);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }

  // "裝備": 卡爾 (the first holder) by Enter; the long sword's row by the
  // arrows and Enter (he puts it on), the short sword's row and Enter (his
  // short sword is listed and goes on again), the long sword once more;
  // Escape twice. Only what he wears changes, which no stage compares.
  void Equipment() {
    const Snapshot before = TakeSnapshot();
    ChooseRow("裝備");
    ASSERT_TRUE(RunUntil([] { return Current() == &gEquip; }, 20));
    Run(4);
    ASSERT_EQ(gEquip.GetHolder(0), 0);
    Key(13);
    ASSERT_EQ(gEquip.GetFocus(), 1);
    const clIcon* karl = gCity.GetIcon(0);
    const int32_t sword = karl->FindItem(kShortSword), longSword = karl->FindItem(kLongSword);
    ASSERT_GE(sword, 1);
    ASSERT_GE(longSword, 1);
    EXPECT_TRUE(karl->IsEquipped(sword));
    // The rows list the bag from slot 1.
    const auto toRow = [this](int32_t row) {
      for (int k = 0; k < 8 && gEquip.GetItemCursor() != row; ++k)
        Key(gEquip.GetItemCursor() < row ? clKeyInput::kDown : clKeyInput::kUp);
      ASSERT_EQ(gEquip.GetItemCursor(), row);
      Key(13);
    };
    toRow(longSword - 1);
    EXPECT_TRUE(karl->IsEquipped(longSword));
    EXPECT_FALSE(karl->IsEquipped(sword));
    toRow(sword - 1);
    EXPECT_TRUE(karl->IsEquipped(sword));
    EXPECT_FALSE(karl->IsEquipped(longSword));
    toRow(longSword - 1);
    EXPECT_TRUE(karl->IsEquipped(longSword));
    Key(27);
    Key(27);
    ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 40));
    Stage("equipment", before, &gCityOption);
  }

  // "賣出": 卡爾 by Enter, his short sword's row by Down, Enter: half its
  // price of 100 back; Escape twice.
  void SellShortSword() {
    Snapshot expected = TakeSnapshot();
    ChooseRow("賣出");
    ASSERT_TRUE(RunUntil([] { return Current() == &gShopSell; }, 20));
    Run(4);
    ASSERT_EQ(gShopSell.GetHolder(0), 0);
    Key(13);
    ASSERT_EQ(gShopSell.GetFocus(), 1);
    const int32_t slot = gCity.GetIcon(0)->FindItem(kShortSword);
    ASSERT_GE(slot, 1);
    for (int32_t k = 0; k < slot - 1; ++k) Key(clKeyInput::kDown);
    ASSERT_EQ(gShopSell.GetItemCursor(), slot - 1);
    Key(13);
    expected.money += 50;
    std::vector<int32_t>& items = expected.party[0].items;
    items.erase(std::find(items.begin(), items.end(), kShortSword));
    Key(27);
    Key(27);
    ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 40));
    Stage("sale", expected, &gCityOption);
  }

  // "去黑石城": the road (map 2, which talks and plays its computer sides by
  // itself) leads straight on to the gate (map 3) and town 8; its greeting,
  // the ending, the closing words and the quit.
  void RoadAndEnding(const Snapshot& expected) {
    ChooseRow("去黑石城");
    ASSERT_TRUE(ClickUntil([] { return gCity.GetTownNumber() == 8 && Current() == &gMessage; }, 2000));
    EXPECT_EQ(maps_, (std::set<int32_t>{1, 2, 3})) << "map 1, the road and the gate";
    Stage("black stone city", expected, &gMessage);
    ASSERT_TRUE(ClickUntil([] { return Current() == &gEnding; }, 400));
    // The ending takes no input: its frames are what it needs. Its captions
    // are noted as they show.
    captions_.clear();
    ASSERT_TRUE(RunUntil(
        [this] {
          for (int32_t n = 1; n <= 3; ++n)
            if (gEnding.GetText(n)[0] != '\0') captions_.insert(gEnding.GetText(n));
          return Current() != &gEnding;
        },
        7000));
    Stage("ending", expected, &gCity);
    ASSERT_TRUE(ClickUntil([] { return gEngine.GetQuitRequest() != 0; }, 600));
    EXPECT_EQ(gCity.GetTownNumber(), 8);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }

  void Whole(const Game& g) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    TitleAndNewGame(g);
    ASSERT_FALSE(HasFatalFailure());
    Opening(g);
    ASSERT_FALSE(HasFatalFailure());
    Square(g);
    ASSERT_FALSE(HasFatalFailure());
    Purchase();
    ASSERT_FALSE(HasFatalFailure());
    Save(0);
    ASSERT_FALSE(HasFatalFailure());
    const Snapshot saved = TakeSnapshot();
    FightMap1ToVictory(g);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(seen_.count(&gCombat), 1u);
    EXPECT_EQ(seen_.count(&gLevelUp), 1u);
    Return(g, saved);
    ASSERT_FALSE(HasFatalFailure());
    if (g.protagonist == kKarl) {
      // Felling the goblins' leader took 卡爾 to level 5 and his new class.
      EXPECT_EQ(TownParty()[0].base, kKarlPaladin);
      EXPECT_GE(TownParty()[0].level, 5);
      Equipment();
      ASSERT_FALSE(HasFatalFailure());
      SellShortSword();
      ASSERT_FALSE(HasFatalFailure());
    }
    // The state after the victory into slot 2; slot 1 gives back the state
    // before the battle (its square without the road), slot 2 the later one.
    Save(1);
    ASSERT_FALSE(HasFatalFailure());
    const Snapshot won = TakeSnapshot();
    Load(0, saved, g.town);
    EXPECT_EQ(Row("去黑石城"), -1);
    Load(1, won, g.town);
    ASSERT_FALSE(HasFatalFailure());
    RoadAndEnding(won);
    // The epilogue speaks of the protagonist who led, never of the other.
    const std::string led = g.protagonist == kKarl ? "卡爾" : "艾希莉", other = g.protagonist == kKarl ? "艾希莉" : "卡爾";
    int32_t named = 0;
    for (const std::string& c : captions_) {
      named += c.find(led) != std::string::npos;
      EXPECT_EQ(c.find(other), std::string::npos) << screen_fit::Readable(c);
    }
    EXPECT_GE(named, 1);
    RecordProperty("frames", frames_);
  }
  std::set<std::string> captions_;  // the ending's captions as they showed
  // ---- New games after a lost one.
  // From the title, its cursor on "新的遊戲": Enter, the protagonist by the
  // arrow keys (choice 0 卡爾, 1 艾希莉), Enter; the first town loads.
  void NewGameBy(int32_t choice) {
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
  void OnToSquare() {
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }
  // "出發" to map 1, the own phase ended from the system menu each turn
  // until 卡爾 falls; his last words and the defeat, back to the title.
  void LoseMap1() {
    SetOutOnMapOne();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(UnitOf(kKarl, 1), 0);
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

  // ---- After the first victory: the leader's amulet, the merchant, map 1 again.
  // Where the party holds an item: members' bags and the shared bag.
  static int32_t Held(int32_t item) {
    int32_t n = 0;
    for (const Member& m : TownParty()) n += static_cast<int32_t>(std::count(m.items.begin(), m.items.end(), item));
    for (int32_t k = 0; k < gScene.GetBagCount(); ++k) n += gScene.GetBagItem(k) == item;
    return n;
  }
  // How often a message whose first shown words are these opened.
  int32_t Shown(const std::string& words) const {
    return static_cast<int32_t>(std::count(messages_.begin(), messages_.end(), words));
  }
  // From the square: "出發", each own phase ended from the system menu while
  // the others fight, until map 1 is over; on through the words after it to
  // the square of the first protagonist's village.
  void WinIdle() {
    SetOutOnMapOne();
    ASSERT_FALSE(HasFatalFailure());
    EndTurnsOnMapOne(12);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(gScene.GetMapNumber(), 1) << "map 1 still on after twelve turns";
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 4000))
        << "town " << gCity.GetTownNumber() << (Current() == &gTitle ? ", the title" : "");
    EXPECT_EQ(gCity.GetTownNumber(), 7);
    EXPECT_EQ(Rows(), kFirst.rowsAfterVictory);
  }
  // "找旅行商人": his offer, its row `answer` (0 "換吧", 1 "不換") by keys,
  // and on to the square's menu again.
  void AskTheMerchant(int32_t answer) {
    ChooseRow("找旅行商人");
    ASSERT_TRUE(RunUntil([] { return Current() == &gMessage && gMessage.GetState() == clMessage::kChoosing; }, 400));
    EXPECT_EQ(gMessage.GetShownToken(0), kOffer);
    for (int32_t k = 0; k < answer; ++k) Key(clKeyInput::kDown);
    ASSERT_EQ(gMessage.GetSelect(), answer);
    Key(13);
    ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 400)) << "the merchant's answer leads nowhere";
    EXPECT_EQ(Rows(), kFirst.rowsAfterVictory);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }
  static constexpr const char* kOffer = "旅行商人：用護身符換這把城門鑰匙吧？";
  static constexpr const char* kDeal = "旅行商人：成交！這把鑰匙能打開";
  static constexpr const char* kNoAmulet = "旅行商人：你身上沒有護身符啊。";
  static constexpr const char* kNoDeal = "旅行商人：那就算了，有需要再來找我。";
  static constexpr const char* kMiaJoins = "米亞：讓我也跟你們一起走吧！";
  static constexpr const char* kAmuletAndPurse = "得到了首領的護身符和一百二十金幣。";
};

TEST_F(WholeGamePlaythrough, FirstProtagonist) { Whole(kFirst); }

TEST_F(WholeGamePlaythrough, SecondProtagonist) { Whole(kSecond); }

// Map 1 as it ships, played by a new player's plain moves from its first own
// phase, the shared generator seeded there: five seeds for each protagonist,
// each game won within ten turns. The turn each game ended in and the HP its
// units had left are printed.
TEST_F(WholeGamePlaythrough, MapOneIsWonByPlainMoves) {
  const uint32_t kSeeds[] = {11, 2024, 31337, 48611, 777777};
  int totalFrames = 0;
  for (const Game* g : {&kFirst, &kSecond}) {
    for (uint32_t seed : kSeeds) {
      SCOPED_TRACE(testing::Message() << "protagonist " << g->protagonist << ", seed " << seed);
      Close();
      frames_ = 0;
      loot_.clear(), lootItems_.clear(), felled_.clear(), chestItems_.clear(), lastSeen_.clear();
      herbsEaten_ = chestMoney_ = 0;
      Open();
      ASSERT_FALSE(HasFatalFailure());
      TitleAndNewGame(*g);
      ASSERT_FALSE(HasFatalFailure());
      Opening(*g);
      ASSERT_FALSE(HasFatalFailure());
      SetOutOnMapOne();
      ASSERT_FALSE(HasFatalFailure());
      SeedRandom(seed);
      const int32_t turn = PlainBattle(kLeaderBase, 10);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_NE(gScene.GetMapNumber(), 1) << "map 1 still on after ten turns";
      // Won: the words after the battle lead home, not to the title.
      ASSERT_TRUE(ClickUntil([] { return Current() == &gCity || Current() == &gTitle; }, 4000));
      EXPECT_EQ(Current(), &gCity) << "lost in turn " << turn;
      EXPECT_EQ(gCity.GetTownNumber(), g->town);
      EXPECT_TRUE(gFlagMap.GetFlag("第一戰勝利")) << "turn " << turn;
      EXPECT_LE(turn, 10);
      EXPECT_EQ(LogLines(), std::vector<std::string>{});
      std::string hp;
      for (const UnitHp& u : lastSeen_)
        hp += " person " + std::to_string(u.person) + " (base " + std::to_string(u.base) + ", level " +
              std::to_string(u.level) + ") " + std::to_string(u.hp) + "/" + std::to_string(u.maxHP);
      std::printf("map 1, protagonist %d, seed %u: %s in turn %d after %d frames; HP left:%s; herbs eaten %d\n",
                  g->protagonist, seed, Current() == &gCity ? "won" : "lost", turn, frames_, hp.c_str(), herbsEaten_);
      totalFrames += frames_;
    }
  }
  RecordProperty("frames", totalFrames);
}

// Map 1 lost: 卡爾 starts between the skeletons, the goblins' leader far off
// (the test-only variant of the lost games), the own phase is ended from the
// system menu each turn until he falls; his last words, the defeat, the title
// again.
TEST_F(WholeGamePlaythrough, DefeatReturnsToTitle) {
  Open(AmongTheSkeletons());
  ASSERT_FALSE(HasFatalFailure());
  TitleAndNewGame(kFirst);
  ASSERT_FALSE(HasFatalFailure());
  Opening(kFirst);
  ASSERT_FALSE(HasFatalFailure());
  SetOutOnMapOne();
  ASSERT_FALSE(HasFatalFailure());
  const int32_t karl = UnitOf(kKarl, 1);
  ASSERT_GE(karl, 0);
  EndTurnsOnMapOne(8);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(gScene.GetMapNumber(), 1) << "卡爾 still standing after eight turns";
  EXPECT_EQ(seen_.count(&gCombat), 1u);
  // His last words, the defeat movie clicked away, the title.
  ASSERT_TRUE(ClickUntil([] { return Current() == &gTitle; }, 2000));
  EXPECT_LT(gScene.GetMapNumber(), 0);
  EXPECT_EQ(gTitle.GetCursor(), 0);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  RecordProperty("frames", frames_);
}

// A new game after an earlier one in the same run starts from nothing:
// 卡爾's game is lost on map 1, and the next game with 卡爾 runs his village's
// opening again and has the party, money and items of that opening, taken
// from the first game; that game is lost as well, and a game with 艾希莉 runs
// her opening with no 卡爾 in her party. Keys only, on the lost games' start
// tiles.
TEST_F(WholeGamePlaythrough, DefeatThenANewGameStartsFresh) {
  Open(AmongTheSkeletons());
  ASSERT_FALSE(HasFatalFailure());
  Click();  // the logo
  ASSERT_TRUE(RunUntil([] { return Current() == &gTitle; }, 20));

  // 卡爾's first game: its opening, then map 1 lost.
  NewGameBy(0);
  ASSERT_FALSE(HasFatalFailure());
  OnToSquare();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(seen_.count(&gMessage), 1u) << "the opening talks";
  const Snapshot opening = TakeSnapshot();
  ASSERT_EQ(Persons(), (std::vector<int32_t>{kKarl, kGray}));
  LoseMap1();
  ASSERT_FALSE(HasFatalFailure());

  // 卡爾 again: the opening runs again and leaves what it left the first time.
  NewGameBy(0);
  ASSERT_FALSE(HasFatalFailure());
  OnToSquare();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(seen_.count(&gMessage), 1u) << "the opening talks again";
  EXPECT_EQ(Persons(), (std::vector<int32_t>{kKarl, kGray}));
  EXPECT_EQ(TakeSnapshot(), opening);

  // That game lost too, then 艾希莉's: her opening, her party without 卡爾.
  LoseMap1();
  ASSERT_FALSE(HasFatalFailure());
  NewGameBy(1);
  ASSERT_FALSE(HasFatalFailure());
  OnToSquare();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(seen_.count(&gMessage), 1u) << "her opening talks";
  EXPECT_EQ(Persons(), (std::vector<int32_t>{kAshley, kGray}));
  const std::set<std::string> flags = TakeSnapshot().flags;
  EXPECT_EQ(flags.count("艾希莉序章"), 1u);
  EXPECT_EQ(flags.count("卡爾序章"), 0u);
  EXPECT_EQ(Current(), &gCityOption);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  RecordProperty("frames", frames_);
}

// Map 1 with the goblins' leader (unit 5) at (6, 11), beside 米亞 (unit 4,
// at (5, 11)), and 卡爾's slot (unit 0) off in the south-west at (2, 17): the
// party stays idle, and the allies' phases bring the leader down by 米亞's
// blows before he reaches 卡爾.
WholeGameDriver::Placement LeaderBesideMia() { return {{0, {2, 17}}, {5, {6, 11}}}; }

// 米亞 fells the goblins' leader: an ally's blow brings no loot, yet his
// amulet and his purse reach the party, and the travelling merchant trades
// the amulet for the key to the black stone city's side gate.
TEST_F(WholeGamePlaythrough, AnAllysBlowStillBringsTheAmulet) {
  Open(LeaderBesideMia());
  ASSERT_FALSE(HasFatalFailure());
  TitleAndNewGame(kFirst);
  ASSERT_FALSE(HasFatalFailure());
  Opening(kFirst);
  ASSERT_FALSE(HasFatalFailure());
  const Snapshot before = TakeSnapshot();
  EXPECT_EQ(Held(kAmulet), 0);
  WinIdle();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(felledSide_.count(kLeaderUnit), 1u) << "the leader did not fall";
  ASSERT_EQ(felledSide_[kLeaderUnit], 1) << "the leader fell to the party, not to 米亞";
  EXPECT_EQ(Shown(kAmuletAndPurse), 1);
  EXPECT_EQ(Shown(kMiaJoins), 1);
  // The amulet with 卡爾, the purse with the party's money beside what the
  // party's own blows brought (the idle party strikes only back).
  EXPECT_EQ(Held(kAmulet), 1);
  EXPECT_EQ(Held(kKey), 0);
  int32_t loot = 0;
  for (int32_t m : loot_) loot += m;
  EXPECT_EQ(gScene.GetMoney(), before.money + kLeaderPurse + loot);
  EXPECT_EQ(Persons(), (std::vector<int32_t>{kKarl, kGray, kMia}));

  // The merchant takes the amulet and gives the key.
  AskTheMerchant(0);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Shown(kDeal), 1);
  EXPECT_EQ(Held(kAmulet), 0);
  EXPECT_EQ(Held(kKey), 1);
  EXPECT_EQ(Current(), &gCityOption);
  RecordProperty("frames", frames_);
}

// The merchant's trade ends on the square's menu whatever the answer: with
// the amulet (the key for it), without it (he has nothing to trade) and
// declined.
TEST_F(WholeGamePlaythrough, MerchantTradeReturnsToTheSquare) {
  Open(LeaderBesideMia());
  ASSERT_FALSE(HasFatalFailure());
  TitleAndNewGame(kFirst);
  ASSERT_FALSE(HasFatalFailure());
  Opening(kFirst);
  ASSERT_FALSE(HasFatalFailure());
  WinIdle();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Held(kAmulet), 1);
  struct Visit {
    int32_t answer;
    const char* line;  // the merchant's answer
    int32_t amulets, keys;  // held afterwards
  };
  const Visit visits[] = {
      {1, kNoDeal, 1, 0},    // declined with the amulet: nothing changes
      {0, kDeal, 0, 1},      // with the amulet: the key
      {0, kNoAmulet, 0, 1},  // without it: nothing to trade
      {1, kNoDeal, 0, 1},    // declined without it
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(testing::Message() << "answer " << v.answer << ", " << v.amulets << " amulet");
    const int32_t money = gScene.GetMoney();
    const int32_t shown = Shown(v.line);
    AskTheMerchant(v.answer);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Shown(v.line), shown + 1);
    EXPECT_EQ(messages_.back(), v.line) << "the last words before the menu";
    EXPECT_EQ(Held(kAmulet), v.amulets);
    EXPECT_EQ(Held(kKey), v.keys);
    EXPECT_EQ(gScene.GetMoney(), money);
    EXPECT_EQ(Current(), &gCityOption);
  }
  // The square still works: "打聽消息" talks of the battle won and comes back.
  ChooseRow("打聽消息");
  ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 400));
  EXPECT_EQ(Rows(), kFirst.rowsAfterVictory);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  RecordProperty("frames", frames_);
}

// After the first victory 米亞 travels with the party; map 1 fought again
// from the square ("出發") has her on the field once, in a party slot (the
// system menu's counts: three own units, no ally), and won again she is in
// the party once and does not join again.
TEST_F(WholeGamePlaythrough, MapOneFoughtAgain) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  FirstVictoryInTheVillage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Persons(), (std::vector<int32_t>{kKarl, kGray, kMia}));
  EXPECT_EQ(Shown(kMiaJoins), 1);
  const Snapshot won = TakeSnapshot();
  const char* const call = "米亞：哥布林朝你們去了，我從側面牽制牠們！";  // the ally's call
  const int32_t calls = Shown(call);

  // Again: 米亞 stands on the map once, as one of the party.
  felled_.clear(), felledSide_.clear(), loot_.clear(), lootItems_.clear();
  SetOutOnMapOne();
  ASSERT_FALSE(HasFatalFailure());
  int32_t mias = 0;
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clCharData* c = gScene.GetIcon(i)->GetCharData();
    if (c->GetData(attr::kPersonId) == kMia && c->GetData(attr::kPresent) != 0) {
      ++mias;
      EXPECT_EQ(c->GetData(attr::kCamp), 1) << "unit " << i;
    }
  }
  EXPECT_EQ(mias, 1);
  EXPECT_GE(UnitOf(kMia, 1), 0);
  EXPECT_EQ(UnitOf(kMia, 2), -1);
  // The counts window (the system menu's panel, opened on an empty tile):
  // 我軍 003, 友軍 000.
  {
    ClickEmptyTileNearCentre();
    ASSERT_TRUE(RunUntil([] { return Current() == &gSystemMenu && gSystemMenu.GetOpeningFrame() == 3; }, 50));
    Run();
    const screen_fit::Shot shot = screen_fit::TakeShot();
    // The panel's numbers from the top: turn, allies, enemies, own units.
    std::vector<std::pair<int, std::string>> numbers;
    for (const screen_fit::Drawn& d : shot.texts)
      if (d.what.rfind("number ", 0) == 0 && d.what.size() == 10 && !d.ink.Empty()) numbers.push_back({d.ink.y0, d.what});
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers[0].second, "number 001");
    EXPECT_EQ(numbers[1].second, "number 000") << "友軍";
    EXPECT_EQ(numbers[3].second, "number 003") << "我軍";
    Key(27);
    ASSERT_TRUE(RunUntil([] { return OwnTurnIdle(); }, 100));
  }
  // Won again (米亞 waits where she stands): one 米亞 in the party, no
  // second welcome, no ally's call.
  waiting_.insert(kMia);
  PlainBattle(kLeaderBase, 10);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(gScene.GetMapNumber(), 1) << "map 1 still on after ten turns";
  ASSERT_TRUE(ClickUntil([] { return Current() == &gCityOption; }, 4000))
      << "town " << gCity.GetTownNumber() << (Current() == &gTitle ? ", the title" : "");
  EXPECT_EQ(gCity.GetTownNumber(), 7);
  EXPECT_EQ(Persons(), (std::vector<int32_t>{kKarl, kGray, kMia}));
  EXPECT_EQ(Shown(kMiaJoins), 1);
  EXPECT_EQ(Shown(call), calls);
  EXPECT_EQ(gScene.GetVer(17), 2) << "battles won";
  EXPECT_EQ(TakeSnapshot().flags, won.flags);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  RecordProperty("frames", frames_);
}

// One press acts once, however short: a press and its release queued
// together before one frame runs (a fast tap, a key repeat, a macro pad),
// by a key or by the left button. At 艾希莉's greeting the tap closes the
// message and the square's menu opens untouched; on map 1 Enter on her
// opens her move selection and a click on an empty tile opens the system
// menu, each without going on into them, and a tapped arrow moves the map
// cursor one tile; at the travelling merchant the tap that closes "成交！…"
// leaves the square's menu as it was, the trade done once.
TEST_F(WholeGamePlaythrough, ATapInOneFrameActsOnce) {
  const auto tapKey = [this](int32_t vk) {
    h_->Window().Push(plat::Event{plat::EventType::KeyDown, vk});
    h_->Window().Push(plat::Event{plat::EventType::KeyUp, vk});
    Run();
  };
  const auto tapClick = [this](int32_t x, int32_t y) {
    h_->MouseMove(x, y);
    h_->Window().Push(plat::Event{plat::EventType::LButtonDown, 0, x, y, plat::kMkLButton});
    h_->Window().Push(plat::Event{plat::EventType::LButtonUp, 0, x, y, 0});
    Run();
  };
  // The greeting closed by a tap: the menu opens on its first row ("出發")
  // and stays, nothing chosen; no map loads.
  const auto greetingClosedBy = [this](const std::function<void()>& tap) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    TitleAndNewGame(kSecond);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([] { return Current() == &gMessage && gMessage.IsPausing(); }, 1500));
    ASSERT_EQ(gMessage.GetShownToken(0), "歡迎來到港口，艾希莉。");
    tap();
    ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 10));
    seen_.clear();
    Run(50);
    EXPECT_EQ(seen_, (std::set<const clProcess*>{&gCityOption}));
    EXPECT_EQ(gCityOption.GetCursor(), 0);
    EXPECT_EQ(gScene.GetMapNumber(), 0);
    EXPECT_EQ(gCity.GetTownNumber(), 20);
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  };
  {
    SCOPED_TRACE("greeting, a click");
    greetingClosedBy([&] { tapClick(300, 200); });
    ASSERT_FALSE(HasFatalFailure());
    Close();
  }
  SCOPED_TRACE("greeting, Enter");
  greetingClosedBy([&] { tapKey(13); });
  ASSERT_FALSE(HasFatalFailure());

  // Map 1, her first own phase.
  SetOutOnMapOne();
  ASSERT_FALSE(HasFatalFailure());
  const int32_t ashley = UnitOf(kAshley, 1);
  ASSERT_GE(ashley, 0);
  const clIcon* her = gScene.GetIcon(ashley);
  const int32_t hx = TileX(her), hy = TileY(her);
  ShowTiles(hx - 2, hy - 2, hx + 2, hy + 2);
  Point(hx, hy);
  {
    SCOPED_TRACE("Enter on her");
    tapKey(13);
    // Her word before she acts: the tap that raised it does not close it.
    ASSERT_TRUE(RunUntil([] { return Current() == &gMessage && gMessage.IsPausing(); }, 100));
    const std::string word = gMessage.GetShownToken(0);
    Run(20);
    EXPECT_EQ(Current(), &gMessage);
    EXPECT_EQ(gMessage.GetShownToken(0), word);
    tapKey(13);
    ASSERT_TRUE(RunUntil([] { return Current() == &gMoveSelect; }, 100));
    Run(20);
    EXPECT_EQ(Current(), &gMoveSelect);
    EXPECT_EQ(gMoveSelect.GetState(), 0) << "choosing where to go, not walking";
    EXPECT_EQ(TileX(her), hx);
    EXPECT_EQ(TileY(her), hy);
    tapKey(27);
    ASSERT_TRUE(RunUntil([] { return OwnTurnIdle(); }, 100));
    EXPECT_EQ(her->IsEnd(), 0);
    EXPECT_EQ(TileX(her), hx);
  }
  {
    SCOPED_TRACE("an arrow");
    Point(hx, hy);
    h_->MouseMove(320, 240);
    ASSERT_TRUE(RunUntil([] { return OwnTurnIdle(); }, 100));
    const int32_t cx = gCursor.GetX(), cy = gCursor.GetY();
    tapKey(clKeyInput::kRight);
    Run(30);
    EXPECT_EQ(gCursor.GetX(), cx + 48);
    EXPECT_EQ(gCursor.GetY(), cy);
  }
  {
    SCOPED_TRACE("a click on an empty tile");
    int32_t tx = -1, ty = -1;
    for (int32_t k = 0; k < 25 && tx < 0; ++k) {
      const int32_t x = hx + k % 5 - 2, y = hy + k / 5 - 2;
      if (gScene.GetIconAt(x * 48, y * 48) < 0 && gScene.GetChestAt(x, y) == nullptr) tx = x, ty = y;
    }
    ASSERT_GE(tx, 0);
    Point(tx, ty);
    tapClick(ViewX(tx), ViewY(ty));
    ASSERT_TRUE(RunUntil([] { return Current() == &gSystemMenu && gSystemMenu.IsOpen(); }, 50));
    Run(20);
    EXPECT_EQ(Current(), &gSystemMenu);
    EXPECT_FALSE(gSystemMenu.IsAsking());
    EXPECT_EQ(gSystemMenu.GetRow(), 0);
    EXPECT_EQ(gScene.GetPhase() % 3, 0);
  }
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  Close();

  // The merchant, after 卡爾's first victory.
  SCOPED_TRACE("the merchant");
  Open();
  ASSERT_FALSE(HasFatalFailure());
  FirstVictoryInTheVillage();
  ASSERT_FALSE(HasFatalFailure());
  constexpr int32_t kAmulet = 10, kGateKey = 19;
  const auto count = [](int32_t item) {
    int32_t n = 0;
    for (const Member& m : TownParty()) n += static_cast<int32_t>(std::count(m.items.begin(), m.items.end(), item));
    return n;
  };
  ASSERT_EQ(count(kAmulet), 1) << "the leader's amulet";
  ASSERT_EQ(count(kGateKey), 0);
  ChooseRow("找旅行商人");
  const int32_t merchantRow = gCityOption.GetCursor();
  ASSERT_TRUE(RunUntil([] { return Current() == &gMessage && gMessage.GetState() == 2; }, 200));
  ASSERT_EQ(gMessage.GetSelect(), 0);
  tapKey(13);  // 換吧
  ASSERT_TRUE(RunUntil([] { return Current() == &gMessage && gMessage.IsPausing(); }, 200));
  ASSERT_EQ(gMessage.GetShownToken(0), "旅行商人：成交！這把鑰匙能打開");
  EXPECT_EQ(count(kAmulet), 0);
  EXPECT_EQ(count(kGateKey), 1);
  tapKey(13);
  ASSERT_TRUE(RunUntil([] { return Current() == &gCityOption; }, 10));
  seen_.clear();
  Run(50);
  EXPECT_EQ(seen_, (std::set<const clProcess*>{&gCityOption})) << "the merchant asked again";
  EXPECT_EQ(gCityOption.GetCursor(), merchantRow);
  EXPECT_EQ(count(kAmulet), 0);
  EXPECT_EQ(count(kGateKey), 1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace wg
