// The battle scene's campaign record and unit helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/campaign.h"
#include "battle/party.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "fixtures/table_builders.h"
#include "fixtures/unit_builders.h"
#include "harness.h"

namespace {

// Exercises the global gScene directly, without running engine frames: its counters, script
// variables, texts and bag, the byte image they are saved to, and its queries on tiles and units.
// The scene and the log outlive a single test, so the fixture resets them on both sides of each
// one. Saved() turns the scene's state into bytes, which lets a test compare a whole record with
// one built by fx::BuildCampaignRecord, or show that a refused call changed nothing. Many tests
// walk a table of cases. Some reset the scene or the log for each row, while others let state
// carry over from row to row, so the order of those rows matters.
class SceneState : public ::testing::Test {
 protected:
  void SetUp() override { qt::ResetAllForTests(); }
  void TearDown() override { qt::ResetAllForTests(); }

  Bytes Saved() const {
    Bytes out;
    gScene.SaveCampaign(out, 0);
    return out;
  }
};

// --- Money and rating ---

struct CounterCase {
  const char* name;
  // Runs on a counter that the loop has just cleared, so the expected value depends on these calls
  // alone.
  std::function<void()> ops;
  int32_t expected;
};

// The counter stays within 0 to INT_MAX, whether it is set or added to. Adding INT_MAX twice would
// overflow 32 bits, so it must stop at the top; 5 plus INT_MIN is merely a large negative sum and
// must end at 0.
TEST_F(SceneState, MoneyNeverDropsBelowZeroNorWraps) {
  const std::vector<CounterCase> cases = {
      {"spend more than held", [] { gScene.AddMoney(300); gScene.AddMoney(-500); }, 0},
      {"set negative", [] { gScene.SetMoney(-1); }, 0},
      {"set then add", [] { gScene.SetMoney(1000); gScene.AddMoney(-250); }, 750},
      {"set replaces", [] { gScene.AddMoney(70); gScene.SetMoney(5); }, 5},
      {"clear", [] { gScene.AddMoney(70); gScene.ClearMoney(); }, 0},
      {"saturate high", [] { gScene.AddMoney(INT_MAX); gScene.AddMoney(INT_MAX); }, INT_MAX},
      {"huge loss", [] { gScene.AddMoney(5); gScene.AddMoney(INT_MIN); }, 0},
      {"back down from the top", [] { gScene.SetMoney(INT_MAX); gScene.AddMoney(-7); }, INT_MAX - 7},
  };
  for (const auto& c : cases) {
    // Rows share one scene, so without this the amount left by one row would be added to the next.
    gScene.ClearMoney();
    c.ops();
    EXPECT_EQ(gScene.GetMoney(), c.expected) << c.name;
  }
}

// The saturating row starts one below the top: the first AddRating(1) reaches INT_MAX exactly and
// the second must leave it there.
TEST_F(SceneState, RatingFollowsTheSameRules) {
  const std::vector<CounterCase> cases = {
      {"frames", [] { for (int i = 0; i < 25; ++i) gScene.AddRating(1); }, 25},
      {"set negative", [] { gScene.SetRating(-40); }, 0},
      {"spend more than held", [] { gScene.SetRating(10); gScene.AddRating(-11); }, 0},
      {"saturate", [] { gScene.SetRating(INT_MAX - 1); gScene.AddRating(1); gScene.AddRating(1); }, INT_MAX},
  };
  for (const auto& c : cases) {
    gScene.ClearRating();
    c.ops();
    EXPECT_EQ(gScene.GetRating(), c.expected) << c.name;
  }
  // Money and rating are separate counters.
  gScene.SetMoney(3);
  // Set after the money and read back after it, so a shared storage slot would show up as 9 in
  // both.
  gScene.SetRating(9);
  EXPECT_EQ(gScene.GetMoney(), 3);
  EXPECT_EQ(gScene.GetRating(), 9);
}

// Unlike money and rating, these counters accept negative values: -5 is kept and advances to -4,
// and even INT_MIN is stored as given. Only the step upwards is limited, so NextPhase at INT_MAX
// stays put instead of wrapping to a negative phase.
TEST_F(SceneState, PhaseCountersSetAndAdvanceByOne) {
  gScene.SetPhase(7);
  gScene.NextPhase();
  EXPECT_EQ(gScene.GetPhase(), 8);
  gScene.SetEventCounter(-5);
  EXPECT_EQ(gScene.GetEventCounter(), -5);
  gScene.IncEventCounter();
  EXPECT_EQ(gScene.GetEventCounter(), -4);
  gScene.SetPhase(INT_MIN);
  EXPECT_EQ(gScene.GetPhase(), INT_MIN);
  gScene.SetPhase(INT_MAX);
  gScene.NextPhase();
  EXPECT_EQ(gScene.GetPhase(), INT_MAX);
}

// --- The saved record ---

TEST_F(SceneState, CampaignImageIsByteExactWithTheConstantsApplied) {
  gScene.SetMoney(1234);
  gScene.SetMapNumber(7);
  gScene.SetPhase(5);
  gScene.SetEventCounter(4);
  gScene.SetWinText("擊敗全部敵人");
  gScene.SetLoseText("lose");
  *gScene.GetVerPtr(0) = -3;
  *gScene.GetVerPtr(16) = 99;
  *gScene.GetVerPtr(47) = 0x01020304;
  // 1500, written as 25 * 60; the expected record below holds the same number less its bias.
  gScene.SetRating(25 * 60);
  gScene.SetMenuFrameFlag(1);
  gScene.AddBagItem(3);
  // Item number 0 is a real entry and not an empty slot, so it must be saved between 3 and 12 and
  // counted.
  gScene.AddBagItem(0);
  gScene.AddBagItem(12);

  fx::CampaignSpec spec;
  // The record does not hold the plain amounts. Money and rating are stored less kMoneyBias, phase
  // and event counter less kPhaseBias, while the map number, variables, flag and bag go in
  // unchanged.
  spec.money = 1234 - kMoneyBias;
  spec.mapNumber = 7;
  spec.phase = 5 - kPhaseBias;
  spec.eventPhase = 4 - kPhaseBias;
  spec.winText = "擊敗全部敵人";
  spec.loseText = "lose";
  spec.variables[0] = -3;
  spec.variables[16] = 99;
  spec.variables[47] = 0x01020304;
  spec.rating = 1500 - kMoneyBias;
  spec.menuFrame = 1;
  spec.bag = {3, 0, 12};
  // Comparing the complete image also covers the bytes that no setter touched, such as the unused
  // variables and bag slots.
  EXPECT_EQ(Saved(), fx::BuildCampaignRecord(spec));
}

// A counter of zero is stored as the negated bias. A record whose counter fields were all zero
// bytes would therefore not describe a new scene.
TEST_F(SceneState, FreshSceneHoldsZeroInEveryCounter) {
  fx::CampaignSpec spec;
  spec.money = -kMoneyBias;
  spec.rating = -kMoneyBias;
  spec.phase = -kPhaseBias;
  spec.eventPhase = -kPhaseBias;
  EXPECT_EQ(Saved(), fx::BuildCampaignRecord(spec));
  EXPECT_EQ(gScene.GetMoney(), 0);
  EXPECT_EQ(gScene.GetPhase(), 0);
}

// Loading adds back the biases that saving takes off: a stored 500 - kMoneyBias must read as 500.
// The negative map number has to survive as well, since ReleaseMap leaves such numbers behind.
TEST_F(SceneState, CampaignImageLoadsBack) {
  fx::CampaignSpec spec;
  spec.money = 500 - kMoneyBias;
  spec.mapNumber = -3;
  spec.phase = 10 - kPhaseBias;
  spec.eventPhase = 9 - kPhaseBias;
  spec.winText = "win";
  spec.loseText = "全滅";
  spec.variables[20] = 42;
  spec.rating = 77 - kMoneyBias;
  spec.menuFrame = 1;
  spec.bag = {5, 6};
  spec.townScene = 13;
  const Bytes image = fx::BuildCampaignRecord(spec);
  ASSERT_TRUE(gScene.LoadCampaign(image));
  EXPECT_EQ(gScene.GetMoney(), 500);
  EXPECT_EQ(gScene.GetMapNumber(), -3);
  EXPECT_EQ(gScene.GetPhase(), 10);
  EXPECT_EQ(gScene.GetEventCounter(), 9);
  EXPECT_STREQ(gScene.GetWinText(), "win");
  EXPECT_STREQ(gScene.GetLoseText(), "全滅");
  EXPECT_EQ(gScene.GetVer(20), 42);
  EXPECT_EQ(gScene.GetRating(), 77);
  EXPECT_EQ(gScene.GetMenuFrameFlag(), 1);
  EXPECT_EQ(gScene.GetBagCount(), 2);
  EXPECT_EQ(gScene.GetBagItem(1), 6);
  EXPECT_EQ(gScene.GetCampaign().townScene, 13);
  // Saving again must give the same bytes, so a field that was loaded wrongly or dropped shows up
  // even if no getter above reads it.
  EXPECT_EQ(Saved(), image);
}

TEST_F(SceneState, DamagedCampaignImagesStayInBounds) {
  // A kept money value below -K1 reads as 0; a bag count past 128 is cut.
  fx::CampaignSpec spec;
  spec.money = INT_MIN;
  spec.rating = INT_MIN;
  // Claims far more entries than the bag can hold; the loader has to limit the count itself before
  // anything indexes by it.
  spec.bagCount = 500;
  ASSERT_TRUE(gScene.LoadCampaign(fx::BuildCampaignRecord(spec)));
  EXPECT_EQ(gScene.GetMoney(), 0);
  EXPECT_EQ(gScene.GetRating(), 0);
  EXPECT_EQ(gScene.GetBagCount(), 128);
  // The cut bag counts as full, so the next add is refused instead of writing behind the last
  // slot.
  EXPECT_EQ(gScene.AddBagItem(1), -1);
  // A text without its terminator is cut at 40 bytes.
  Bytes image = fx::BuildCampaignRecord({});
  // The win text starts at byte 16 of the image. Filling 41 bytes covers its 40 characters and the
  // place of the terminator, so a plain string read would run on into the following field.
  std::memset(image.data() + 16, 'w', 41);
  ASSERT_TRUE(gScene.LoadCampaign(image));
  EXPECT_EQ(std::strlen(gScene.GetWinText()), 40u);
  // A short image is refused and changes nothing.
  gScene.SetMoney(8);
  // The image still holds the damaged text from above but is now too short. Refusal must come
  // before any field is taken over, which the money of 8 shows.
  image.resize(814);
  EXPECT_FALSE(gScene.LoadCampaign(image));
  EXPECT_EQ(gScene.GetMoney(), 8);
}

// --- Script variables ---

TEST_F(SceneState, BadVariableNumbersServeVariableZero) {
  *gScene.GetVerPtr(0) = 11;
  *gScene.GetVerPtr(16) = 7;
  struct Case {
    int32_t n;
    bool logs;
    int32_t value;
  };
  // Valid numbers are 0 to 47. Variable 47 was never set and reads 0 without a message, while 48
  // and -1 are answered with the 11 held by variable 0.
  const std::vector<Case> cases = {{0, false, 11}, {16, false, 7}, {47, false, 0}, {48, true, 11}, {-1, true, 11}};
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(gScene.GetVer(c.n), c.value) << c.n;
    if (c.logs) {
      EXPECT_EQ(GetLogLine(0), "clScene::GetVerPtr: 參數錯誤" + std::to_string(c.n));
      EXPECT_EQ(gScene.GetVerPtr(c.n), gScene.GetVerPtr(0));
    } else {
      EXPECT_EQ(GetLogLine(0), "") << c.n;
    }
  }
  // Writing through a bad number writes variable 0.
  *gScene.GetVerPtr(100) = 5;
  // The pointer for a bad number is a live one, never null, so a script's stray write lands in
  // variable 0 and replaces the 11.
  EXPECT_EQ(gScene.GetVer(0), 5);
}

// GetLocalVar is stricter than GetVer. Number 16 is a valid variable holding 7, yet it reads as 0
// here with a message, and a bad number gives 0 instead of the value of variable 0.
TEST_F(SceneState, LocalVariablesAreOnlyTheFirstSixteen) {
  *gScene.GetVerPtr(15) = 4;
  *gScene.GetVerPtr(16) = 7;
  EXPECT_EQ(gScene.GetLocalVar(15), 4);
  ClearLog();
  EXPECT_EQ(gScene.GetLocalVar(16), 0);
  EXPECT_EQ(GetLogLine(0), "欲讀取的區域變數編號超過範圍");
  // The next message is the same text, so the old one has to go first or the check would pass
  // without a new entry.
  ClearLog();
  EXPECT_EQ(gScene.GetLocalVar(-1), 0);
  EXPECT_EQ(GetLogLine(0), "欲讀取的區域變數編號超過範圍");
  // Clears variables 0 to 15 only; 16 and up keep their values.
  gScene.ClearLocalVars();
  EXPECT_EQ(gScene.GetVer(15), 0);
  EXPECT_EQ(gScene.GetVer(16), 7);
}

// --- Condition texts ---

TEST_F(SceneState, ConditionTextsKeepAtMostFortyBytesOfWholeCharacters) {
  struct Case {
    std::string in, out;
  };
  const std::string sixty(60, 'a');
  // Each character takes two bytes, so the 40-byte limit falls exactly between the twentieth and
  // the twenty-first. Putting one single-byte letter in front shifts every boundary by one: 1 + 19
  // * 2 = 39 bytes fit, and the next character would need bytes 40 and 41.
  const std::string twentyOne = "一二三四五六七八九十一二三四五六七八九十一";  // 42 bytes
  const std::vector<Case> cases = {
      {"", ""},
      {sixty, sixty.substr(0, 40)},
      {twentyOne, twentyOne.substr(0, 40)},
      // 41 bytes: the last character would straddle byte 40, so it goes whole.
      {"a" + twentyOne.substr(0, 40), "a" + twentyOne.substr(0, 38)},
  };
  for (const auto& c : cases) {
    gScene.SetWinText(c.in.c_str());
    gScene.SetLoseText(c.in.c_str());
    EXPECT_EQ(std::string(gScene.GetWinText()), c.out);
    EXPECT_EQ(std::string(gScene.GetLoseText()), c.out);
  }
}

// --- Item bag ---

TEST_F(SceneState, BagHoldsAtMost128Entries) {
  // AddBagItem returns the index of the new entry, which runs from 0 to 127 here. The item numbers
  // repeat, so equal items take separate entries and are not merged.
  for (int i = 0; i < 128; ++i) ASSERT_EQ(gScene.AddBagItem(i % 5), i);
  // Taken with the bag full, so both refused calls below can be checked against the entire record
  // and not just the count.
  const Bytes before = Saved();
  EXPECT_EQ(gScene.AddBagItem(1), -1);
  EXPECT_EQ(Saved(), before);
  // The last valid index is 127; one past it must be ignored.
  gScene.RemoveBagItem(128);
  EXPECT_EQ(Saved(), before);
}

TEST_F(SceneState, RemovingABagEntryClosesTheGapInOrder) {
  for (int item : {5, 6, 7, 8}) gScene.AddBagItem(item);
  struct Case {
    int32_t n;
    std::vector<int32_t> after;
  };
  // The rows work on one bag, each starting from what the row before left. Indexes -1 and 4 are
  // outside the four entries and do nothing; then index 1 takes out 6, index 2 takes out the 8
  // that has moved up, and index 0 takes out 5.
  const std::vector<Case> cases = {{-1, {5, 6, 7, 8}}, {4, {5, 6, 7, 8}}, {1, {5, 7, 8}}, {2, {5, 7}}, {0, {7}}};
  for (const auto& c : cases) {
    gScene.RemoveBagItem(c.n);
    std::vector<int32_t> got;
    for (int i = 0; i < gScene.GetBagCount(); ++i) got.push_back(gScene.GetBagItem(i));
    EXPECT_EQ(got, c.after) << c.n;
  }
}

// Fills each value before putting it back to zero, so that the zeros at the end come from the
// setters and not from the fixture's reset.
TEST_F(SceneState, StartUpDefaultsEmptyTheBagAndCounters) {
  gScene.AddBagItem(4);
  gScene.SetMoney(50);
  gScene.SetRating(50);
  gScene.SetMenuFrameFlag(1);
  gScene.SetItemBagCount(0);
  gScene.SetMenuFrameFlag(0);
  gScene.SetRating(0);
  gScene.SetMoney(0);
  EXPECT_EQ(gScene.GetBagCount(), 0);
  EXPECT_EQ(gScene.GetMoney(), 0);
  EXPECT_EQ(gScene.GetRating(), 0);
  EXPECT_EQ(gScene.GetMenuFrameFlag(), 0);
}

// --- Map queries ---

TEST_F(SceneState, LayerDataReadsTheTileFileAndRefusesOutsideTiles) {
  // A 3 x 2 tile file: header of 34 bytes with the size at 7 and 9, then
  // four bytes per cell in row order.
  Bytes dtl(34 + 4 * 6, 0);
  dtl[7] = 3;
  dtl[9] = 2;
  // A cell's index is y * width + x and its four bytes are layers 0 to 3. Tile (2, 1) is cell 5,
  // so its layer 0 is byte 34 + 20 = 54; tile (1, 0) is cell 1, so its layer 3 is byte 34 + 4 + 3
  // = 41.
  dtl[34 + 4 * (1 * 3 + 2) + 0] = 9;    // tile (2, 1) terrain
  dtl[34 + 4 * (0 * 3 + 1) + 3] = 200;  // tile (1, 0) map event
  ASSERT_TRUE(gScene.SetTileData(dtl));
  // The size is reported in pixels at 48 per tile: 3 * 48 = 144 and 2 * 48 = 96.
  EXPECT_EQ(gScene.GetMapWidth(), 144);
  EXPECT_EQ(gScene.GetMapHeight(), 96);

  struct Case {
    int32_t layer, x, y;
    uint32_t value;
    std::string log;
  };
  // In the messages the upper number of the layer range is still valid, but for the coordinates it
  // is the size and already outside: layer 3 can be read, x = 3 on a map three tiles wide cannot.
  // Every refused read gives 0.
  const std::vector<Case> cases = {
      {0, 2, 1, 9, ""},
      {3, 1, 0, 200, ""},
      {1, 0, 0, 0, ""},
      {4, 0, 0, 0, "嘗試讀取範圍外的資料層: 4(0-3)"},
      {-1, 0, 0, 0, "嘗試讀取範圍外的資料層: -1(0-3)"},
      {3, 3, 0, 0, "嘗試讀取範圍外的資料層水平座標: 3(0-3)"},
      {0, -1, 0, 0, "嘗試讀取範圍外的資料層水平座標: -1(0-3)"},
      {0, 0, 2, 0, "嘗試讀取範圍外的資料層垂直座標: 2(0-2)"},
  };
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(gScene.GetLayerData(c.layer, c.x, c.y), c.value) << c.layer << "," << c.x << "," << c.y;
    // Valid reads expect an empty line, so they must not log even when the stored value is 0.
    EXPECT_EQ(GetLogLine(0), c.log);
  }
}

TEST_F(SceneState, ShortTileFilesAreRefused) {
  // One byte less than the 58 that a 3 x 2 map needs, so only the last cell is incomplete. The
  // size in the header must not be taken over in that case.
  Bytes dtl(34 + 4 * 6 - 1, 0);
  dtl[7] = 3;
  dtl[9] = 2;
  EXPECT_FALSE(gScene.SetTileData(dtl));
  EXPECT_EQ(gScene.GetMapWidth(), 0);
  // Shorter than the header itself: the length has to be checked before the size bytes can be
  // relied on.
  EXPECT_FALSE(gScene.SetTileData(Bytes(20, 0)));
}

TEST_F(SceneState, LayerOffsetsOfMissingPagesLog) {
  ClearLog();
  EXPECT_EQ(gScene.GetLayerOffX(0), 0);
  EXPECT_EQ(GetLogLine(0), "clScene::GetLayerOffX 參數超出範圍");
  EXPECT_EQ(gScene.GetLayerOffY(-1), 0);
  EXPECT_EQ(GetLogLine(0), "clScene::GetLayerOffY 參數超出範圍");
}

TEST_F(SceneState, LayerOffsetsComeFromThePagesOwnReport) {
  struct Page : clProcess {
    // Elements 1 and 2 are what the scene reports as the horizontal and vertical offset. Element 0
    // differs from both, so an index off by one would be noticed.
    int32_t info[3] = {0, 17, -4};
    int32_t* GetLayerInfo(int32_t*) override { return info; }
  };
  gScene.AddLayer(std::make_unique<Page>());
  EXPECT_EQ(gScene.GetLayerCount(), 1);
  EXPECT_EQ(gScene.GetLayerOffX(0), 17);
  EXPECT_EQ(gScene.GetLayerOffY(0), -4);
}

// The sign marks the map as released. A second release must not negate again, or -5 would turn
// back into 5 and look like a loaded map.
TEST_F(SceneState, ReleasedMapNumberTurnsNegativeOnce) {
  gScene.SetMapNumber(5);
  gScene.ReleaseMap();
  EXPECT_EQ(gScene.GetMapNumber(), -5);
  gScene.ReleaseMap();
  EXPECT_EQ(gScene.GetMapNumber(), -5);
}

// --- Units ---

// A unit on tile (tx, ty) with the given camp, present unless told otherwise.
clIcon* PlaceUnit(int32_t tx, int32_t ty, int32_t camp, int32_t present = 1) {
  auto icon = std::make_unique<clIcon>();
  icon->SetPos(tx * 48, ty * 48);
  clCharData* c = icon->GetCharData();
  c->SetData(attr::kCamp, camp);
  c->SetData(attr::kPresent, present);
  clIcon* raw = icon.get();
  gScene.AddIcon(std::move(icon));
  return raw;
}

TEST_F(SceneState, UnitAccessorsLogOutOfRange) {
  gScene.SetMapForTests(10, 10);
  clIcon* a = PlaceUnit(1, 1, 1);
  a->GetCharData()->SetData(attr::kBaseId, 14);
  a->GetCharData()->SetData(attr::kPersonId, 3);
  clIcon* b = PlaceUnit(2, 1, 3);
  b->GetCharData()->SetData(attr::kPersonId, 3);

  EXPECT_EQ(gScene.GetIconCount(), 2);
  EXPECT_EQ(gScene.GetIcon(1), b);
  EXPECT_EQ(gScene.GetIconNum(0), 14);
  // Both units carry person id 3; the lower index wins. An unknown id gives -1 and not 0, which is
  // a valid unit.
  EXPECT_EQ(gScene.FindIconByChar(3), 0);
  EXPECT_EQ(gScene.FindIconByChar(4), -1);

  struct Case {
    std::function<void()> call;
    std::string log;
  };
  // With two units the valid indexes are 0 and 1, although the messages print the count as the
  // upper end. Each accessor has its own harmless answer: null, 0, false or no action.
  const std::vector<Case> cases = {
      {[] { EXPECT_EQ(gScene.GetIcon(2), nullptr); }, "嘗試讀取範圍外的人物:2(0-2)"},
      {[] { EXPECT_EQ(gScene.GetIcon(-1), nullptr); }, "嘗試讀取範圍外的人物:-1(0-2)"},
      {[] { EXPECT_EQ(gScene.GetIconNum(5), 0); }, "clScene::GetIconNum: 角色編號出出範圍: 5"},
      {[] { EXPECT_FALSE(gScene.CheckDead(2)); }, "clScene::CheckDead參數超出範圍: 2"},
      {[] { gScene.SetIconEnd(9, 1); }, "嘗試設定範圍外的人物的結束旗標:9(0-2)"},
  };
  for (const auto& c : cases) {
    ClearLog();
    c.call();
    EXPECT_EQ(GetLogLine(0), c.log);
  }
}

TEST_F(SceneState, CheckDeadNeedsAPresentUnitWithoutHP) {
  struct Case {
    int32_t present, hp;
    bool dead;
  };
  // HP of zero or below counts as dead, so -3 does as well. An absent unit without HP is not dead.
  const std::vector<Case> cases = {{1, 0, true}, {1, -3, true}, {1, 1, false}, {0, 0, false}};
  for (const auto& c : cases) {
    // Empties the scene so that the unit of this row is index 0 again.
    gScene.Reset();
    clIcon* u = PlaceUnit(0, 0, 1, c.present);
    u->GetCharData()->SetData(attr::kHP, c.hp);
    EXPECT_EQ(gScene.CheckDead(0), c.dead) << c.present << "," << c.hp;
  }
}

// The flags are cleared for every camp, not just the player's: the two units belong to camps 1 and
// 3.
TEST_F(SceneState, EndFlagsSetAndClear) {
  PlaceUnit(0, 0, 1);
  PlaceUnit(1, 0, 3);
  gScene.SetIconEnd(0, 1);
  gScene.SetIconEnd(1, 1);
  EXPECT_EQ(gScene.GetIcon(0)->IsEnd(), 1);
  gScene.ClearIconEnds();
  EXPECT_EQ(gScene.GetIcon(0)->IsEnd(), 0);
  EXPECT_EQ(gScene.GetIcon(1)->IsEnd(), 0);
}

// The question is whether nobody is left to wait for, so a scene without own units answers true.
// Units of other camps, absent units and those held by status 70, 71 or 73 are skipped; status 72
// does not stop a unit from acting, so it must still be waited for.
TEST_F(SceneState, AllPlayersActedCountsOnlyOwnUnitsThatCanAct) {
  // Each unit: camp, present, status counter attribute in force (0 none), end flag.
  struct Unit {
    int32_t camp, present, statusCounter, end;
  };
  struct Case {
    const char* name;
    std::vector<Unit> units;
    bool acted;
  };
  const std::vector<Case> cases = {
      {"no units", {}, true},
      {"one idle own unit", {{1, 1, 0, 0}}, false},
      {"own unit done", {{1, 1, 0, 1}}, true},
      {"idle ally and enemy do not count", {{1, 1, 0, 1}, {2, 1, 0, 0}, {3, 1, 0, 0}}, true},
      {"absent own units", {{1, 0, 0, 0}, {1, 0, 0, 0}}, true},
      {"status 70", {{1, 1, attr::kCounter70, 0}}, true},
      {"status 71", {{1, 1, attr::kCounter71, 0}}, true},
      {"status 73", {{1, 1, attr::kCounter73, 0}}, true},
      {"status 72 still acts", {{1, 1, attr::kCounter72, 0}}, false},
      {"one of two idle", {{1, 1, 0, 1}, {1, 1, 0, 0}}, false},
  };
  for (const auto& c : cases) {
    gScene.Reset();
    int x = 0;
    for (const Unit& u : c.units) {
      clIcon* icon = PlaceUnit(x++, 0, u.camp, u.present);
      // A status is put in force through its running counter, not by writing the status attribute.
      if (u.statusCounter != 0) icon->GetCharData()->SetData(u.statusCounter, 2);
      icon->SetEnd(static_cast<uint8_t>(u.end));
    }
    EXPECT_EQ(gScene.AllPlayersActed(), c.acted) << c.name;
  }
}

TEST_F(SceneState, GetIconAtFindsTheLowestPresentUnitOnTheTile) {
  PlaceUnit(2, 3, 1, 0);  // absent
  PlaceUnit(2, 3, 3);
  PlaceUnit(2, 3, 1);
  // x = 143 is the last pixel of column 2 and still hits the tile. Index 0 is absent and passed
  // over, so index 1 is found ahead of index 2 whatever their camps; x = 144 below already belongs
  // to column 3.
  EXPECT_EQ(gScene.GetIconAt(2 * 48 + 47, 3 * 48), 1);
  EXPECT_EQ(gScene.GetIconAt(3 * 48, 3 * 48), -1);
  // Left of the map is no tile, even though -1 / 48 rounds to column 0.
  PlaceUnit(0, 0, 1);
  EXPECT_EQ(gScene.GetIconAt(0, 0), 3);
  EXPECT_EQ(gScene.GetIconAt(-1, 0), -1);
  EXPECT_EQ(gScene.GetIconAt(5, -47), -1);
}

// A party of pieces found by person id.
class TestParty : public PartyList {
 public:
  // Held through pointers so that the addresses returned by Add stay valid when the vector grows.
  std::vector<std::unique_ptr<clIcon>> members;
  clIcon* Add(int32_t personId, int32_t hp) {
    members.push_back(std::make_unique<clIcon>());
    members.back()->GetCharData()->SetData(attr::kPersonId, personId);
    members.back()->GetCharData()->SetData(attr::kHP, hp);
    return members.back().get();
  }
  // Null tells the caller that the person is not a member, which is how a stranger on the map gets
  // skipped.
  clIcon* FindIcon(int32_t personId) override {
    for (auto& m : members) {
      if (m->GetCharData()->GetData(attr::kPersonId) == personId) return m.get();
    }
    return nullptr;
  }
};

TEST_F(SceneState, ReturnUnitsToPartyCopiesMembersBackWithoutBattleCounters) {
  TestParty party;
  clIcon* hero = party.Add(0, 30);
  clIcon* mage = party.Add(1, 20);

  clIcon* u0 = PlaceUnit(1, 1, 1);
  u0->GetCharData()->SetData(attr::kPersonId, 0);
  u0->GetCharData()->SetData(attr::kHP, 12);
  u0->GetCharData()->SetData(attr::kAttackBuff, 2);    // battle-only
  u0->GetCharData()->SetData(attr::kCounter70, 3);     // battle-only
  u0->GetCharData()->SetData(attr::kExp, 55);
  clIcon* stranger = PlaceUnit(2, 1, 1);
  // FindIcon answers null for this id; the return has to go on past such a unit.
  stranger->GetCharData()->SetData(attr::kPersonId, 9);  // not in the party
  // An enemy built from the mage's base record must not overwrite the mage.
  clIcon* enemy = PlaceUnit(3, 1, 3);
  enemy->GetCharData()->SetData(attr::kPersonId, 1);
  enemy->GetCharData()->SetData(attr::kHP, 1);

  gScene.ReturnUnitsToParty(party);
  EXPECT_EQ(hero->GetCharData()->GetData(attr::kHP), 12);
  EXPECT_EQ(hero->GetCharData()->GetData(attr::kExp), 55);
  // The unit still had a buff of 2 and a counter of 3, so these zeros show that battle values are
  // removed from the member's copy.
  EXPECT_EQ(hero->GetCharData()->GetData(attr::kAttackBuff), 0);
  EXPECT_EQ(hero->GetCharData()->GetData(attr::kCounter70), 0);
  // The position is copied along with the attributes: tile 1 is pixel 48.
  EXPECT_EQ(hero->GetX(), 48);
  EXPECT_EQ(mage->GetCharData()->GetData(attr::kHP), 20);
  // The map's own units keep their counters.
  EXPECT_EQ(u0->GetCharData()->GetData(attr::kAttackBuff), 2);
}

TEST_F(SceneState, AnEnemyNeverStandsForAPartyMember) {
  // The party's member with person id 4 holds 40 HP; one map unit of the
  // given camp shares that id and holds 7 HP. A member a script handed to the
  // computer (camp 2) is still the member; an enemy (camp 3) built from the
  // member's base record is somebody else.
  struct Case {
    int32_t camp;
    int32_t memberHp;
  };
  // Only camp 3 is left out, so the member keeps 40 HP there. Camps 1, 2 and even 0 bring back the
  // 7 HP of the map unit.
  const std::vector<Case> cases = {{1, 7}, {2, 7}, {3, 40}, {0, 7}};
  for (const auto& c : cases) {
    gScene.Reset();
    TestParty party;
    clIcon* member = party.Add(4, 40);
    clIcon* u = PlaceUnit(0, 0, c.camp);
    u->GetCharData()->SetData(attr::kPersonId, 4);
    u->GetCharData()->SetData(attr::kHP, 7);
    gScene.ReturnUnitsToParty(party);
    EXPECT_EQ(member->GetCharData()->GetData(attr::kHP), c.memberHp) << "camp " << c.camp;
  }
}

TEST_F(SceneState, AMemberUnderComputerControlComesBackWithWhatItGained) {
  TestParty party;
  clIcon* member = party.Add(6, 30);
  member->GetCharData()->SetData(attr::kLevel, 3);
  member->GetCharData()->SetData(attr::kExp, 10);
  member->GetCharData()->SetData(attr::kCamp, 1);
  // The script made the member an ally of the computer's for this map; it
  // gained a level and experience there and took damage.
  clIcon* u = PlaceUnit(4, 2, 2);
  u->GetCharData()->SetData(attr::kPersonId, 6);
  u->GetCharData()->SetData(attr::kHP, 18);
  u->GetCharData()->SetData(attr::kLevel, 4);
  u->GetCharData()->SetData(attr::kExp, 72);
  u->GetCharData()->SetData(attr::kAttackBuff, 1);  // battle-only
  // An enemy of the same person id after it changes nothing more.
  clIcon* enemy = PlaceUnit(5, 2, 3);
  enemy->GetCharData()->SetData(attr::kPersonId, 6);
  enemy->GetCharData()->SetData(attr::kLevel, 50);

  gScene.ReturnUnitsToParty(party);
  const clCharData* c = member->GetCharData();
  EXPECT_EQ(c->GetData(attr::kHP), 18);
  EXPECT_EQ(c->GetData(attr::kLevel), 4);
  EXPECT_EQ(c->GetData(attr::kExp), 72);
  EXPECT_EQ(c->GetData(attr::kAttackBuff), 0);
  EXPECT_EQ(member->GetX(), 4 * 48);
}

TEST_F(SceneState, LaterOwnUnitsWithTheSameIdOverwriteEarlierOnes) {
  TestParty party;
  clIcon* member = party.Add(2, 40);
  for (int32_t hp : {11, 22}) {
    // hp / 11 gives tiles 1 and 2, so the final position tells which unit was copied last: x = 96
    // belongs to the one with 22 HP.
    clIcon* u = PlaceUnit(hp / 11, 0, 1);
    u->GetCharData()->SetData(attr::kPersonId, 2);
    u->GetCharData()->SetData(attr::kHP, hp);
  }
  gScene.ReturnUnitsToParty(party);
  EXPECT_EQ(member->GetCharData()->GetData(attr::kHP), 22);
  EXPECT_EQ(member->GetX(), 2 * 48);
}

// --- GiveItem (needs the item table) ---

class SceneItems : public SceneState {
 protected:
  void SetUp() override {
    SceneState::SetUp();
    fx::TableFiles t = fx::MinimalTables();
    const Bytes& item = *t.Find("Item.dat");
    ASSERT_TRUE(ItemData.LoadFrom(item));
    // Two entries make 0 and 1 the only valid item numbers; the test below uses 2 as the unknown
    // one.
    ASSERT_EQ(ItemData.GetCount(), 2);
  }
};

TEST_F(SceneItems, GiveItemGoesToTheUnitOrTheBag) {
  struct Case {
    const char* name;
    int32_t type;       // attribute 8
    int32_t carried;    // items already in the unit's bag
    int32_t bagFilled;  // entries already in the shared bag
    int32_t item;
    bool result;
    // Totals after the call, including what was filled in beforehand.
    int32_t unitItems, bagItems;
  };
  // A unit of type 0 takes the item itself until it holds 12; after that, or for type 1, it goes
  // to the shared bag. The result is false only if the item ends up nowhere. An unknown item
  // offered to a carrier with room fails outright and must not slip into the shared bag, although
  // that has space.
  const std::vector<Case> cases = {
      {"carrier with room", 0, 3, 0, 1, true, 4, 0},
      {"carrier full", 0, 12, 0, 1, true, 12, 1},
      {"not a carrier", 1, 0, 0, 1, true, 0, 1},
      {"not a carrier, bag full", 1, 0, 128, 1, false, 0, 128},
      {"carrier full, bag full", 0, 12, 128, 0, false, 12, 128},
      {"carrier refuses an unknown item", 0, 0, 0, 2, false, 0, 0},
  };
  for (const auto& c : cases) {
    gScene.Reset();
    clIcon* u = PlaceUnit(0, 0, 1);
    u->GetCharData()->SetData(attr::kType, c.type);
    // Stops the test if the unit cannot be filled as far as the row demands, since the expected
    // totals build on it.
    for (int i = 0; i < c.carried; ++i) ASSERT_GE(u->AddItem(0), 0);
    for (int i = 0; i < c.bagFilled; ++i) gScene.AddBagItem(0);
    EXPECT_EQ(gScene.GiveItem(0, c.item), c.result) << c.name;
    EXPECT_EQ(u->GetItemCount(), c.unitItems) << c.name;
    EXPECT_EQ(gScene.GetBagCount(), c.bagItems) << c.name;
  }
  // No such unit.
  EXPECT_FALSE(gScene.GiveItem(5, 0));
}

}  // namespace

namespace {

// Runs without the fixture, so it resets the shared state itself. The closing reset comes while
// the local process is still alive.
TEST(SceneTargetChosen, MakesTheSceneCurrentAgain) {
  qt::ResetAllForTests();
  qt::RecordingProcess other("Other", nullptr);
  gEngine.SetProcess(&other);
  RangeData range;
  // Even an empty range counts as a choice: the call returns 0 and control goes from the other
  // process back to the scene.
  EXPECT_EQ(gScene.OnTargetChosen(range), 0);
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  qt::ResetAllForTests();
}

}  // namespace
