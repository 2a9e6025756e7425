// The triggers: a unit's own event by its condition code, the turn events of
// a phase, the map events of a move, no enemy left; the attacked list.
#include <string>
#include <vector>

#include "data/rangedata.h"
#include "events/event_test_support.h"
#include "fixtures/scene_event_builder.h"

namespace {

using et::LogLines;

class Triggers : public et::EventFixture {
 protected:
  // The queued (event, kind, actor, partner) entries, run off one by one.
  struct Queued {
    int32_t event, kind, actor, partner;
    bool operator==(const Queued&) const = default;
  };
  static std::vector<Queued> Drain() {
    std::vector<Queued> out;
    qt::RecordingProcess back("back", nullptr);
    for (int guard = 0; guard < 20 && gSceEve.GetQueueCount() > 0; ++guard) {
      gSceEve.ReleaseEventSprites();
      // Each queued event has no lines: the frame starts it and it ends.
      gEngine.SetProcess(&gSceEve);
      gSceEve.Update();
      out.push_back({gSceEve.GetRunEvent(), gSceEve.GetRunKind(), gSceEve.GetRunActor(), gSceEve.GetRunPartner()});
    }
    return out;
  }
};

// Kinds a unit event answers to, and the condition code of each.
struct KindCode {
  int32_t kind, code;
};
const std::vector<KindCode> kUnitKinds = {{1, 1}, {2, 2},  {3, 3}, {4, 4},  {20, 5},  {21, 6},
                                          {5, 7}, {6, 8},  {18, 9}, {19, 10}, {7, 11}};

TEST_F(Triggers, IconEventCodesAgainstEveryKind) {
  Load("");
  qt::RecordingProcess back("back", nullptr);
  for (int32_t code = 0; code <= 13; ++code) {
    AddUnit(1, 0, 0, static_cast<uint8_t>(code), 9);
    const int32_t unit = gScene.GetIconCount() - 1;
    for (int32_t kind = 0; kind < trigger::kKinds; ++kind) {
      int32_t wanted = 0;
      for (const KindCode& kc : kUnitKinds)
        if (kc.kind == kind) wanted = kc.code;
      const bool expected = wanted != 0 && (code == wanted || code == 12);
      const int32_t before = gSceEve.GetQueueCount();
      EXPECT_EQ(gSceEve.CheckIconEvent(unit, kind, &back, 3), expected) << "code " << code << " kind " << kind;
      EXPECT_EQ(gSceEve.GetQueueCount(), before + (expected ? 1 : 0));
      if (expected) {
        EXPECT_EQ(Drain(), (std::vector<Queued>{{9, kind, unit, 3}}));
      }
    }
  }
}

TEST_F(Triggers, IconEventOfAnAbsentUnitABadIndexAndABadEventNumber) {
  Load("");
  qt::RecordingProcess back("back", nullptr);
  AddUnit(1, 0, 0, 12, 4, /*present=*/false);
  AddUnit(1, 1, 0, 12, 40);
  EXPECT_FALSE(gSceEve.CheckIconEvent(0, 1, &back, -1));
  EXPECT_TRUE(LogLines().empty());
  for (int32_t u : {-1, 2}) {
    ClearLog();
    EXPECT_FALSE(gSceEve.CheckIconEvent(u, 1, &back, -1));
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"clSceEve::CheckIconEvent參數Icon超出範圍:" + std::to_string(u) + "(0-2)"});
  }
  // Event 40 does not exist: nothing was queued, and the answer says so.
  ClearLog();
  EXPECT_FALSE(gSceEve.CheckIconEvent(1, 1, &back, -1));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"clSceEve::Creat 不正確的參數:40"});
  EXPECT_EQ(gSceEve.GetQueueCount(), 0);
  // Without an event file nothing is done either.
  gSceEve.Release();
  gEngine.SetProcess(&back);
  EXPECT_FALSE(gSceEve.CheckIconEvent(1, 7, &back, -1));
  EXPECT_EQ(gEngine.GetProcess(), &back);
}

TEST_F(Triggers, TurnEventsOncePerPhaseValue) {
  Load("", {"turn 1-1 own -> 1", "turn 1-2 enemies -> 2", "turn 2-3 any -> 3", "turn 3-3 allies -> 4"});
  qt::RecordingProcess back("back", nullptr);
  struct Case {
    int32_t phase;
    std::vector<Queued> queued;
  };
  const std::vector<Case> cases = {
      {0, {{1, 13, -1, -1}}},                    // turn 1, own side
      {1, {}},                                   // turn 1, allies
      {2, {{2, 15, -1, -1}}},                    // turn 1, enemies
      {3, {{3, 13, -1, -1}}},                    // turn 2, own side
      {4, {{3, 14, -1, -1}}},                    // turn 2, allies
      {5, {{2, 15, -1, -1}, {3, 15, -1, -1}}},  // turn 2, enemies: table order
      {7, {{3, 14, -1, -1}, {4, 14, -1, -1}}},  // turn 3, allies
      {9, {}},                                   // turn 4
  };
  for (const Case& c : cases) {
    gScene.SetPhase(c.phase);
    gScene.SetEventCounter(c.phase);
    gSceEve.CheckTurnEvent(&back);
    EXPECT_EQ(gScene.GetEventCounter(), c.phase + 1);
    EXPECT_EQ(Drain(), c.queued) << "phase " << c.phase;
    // The second check of the same phase does nothing.
    gSceEve.CheckTurnEvent(&back);
    EXPECT_EQ(gSceEve.GetQueueCount(), 0);
    EXPECT_EQ(gScene.GetEventCounter(), c.phase + 1);
  }
  // A turn-event phase that is not the phase raises nothing and stays.
  gScene.SetPhase(0);
  gScene.SetEventCounter(3);
  gSceEve.CheckTurnEvent(&back);
  EXPECT_EQ(gSceEve.GetQueueCount(), 0);
  EXPECT_EQ(gScene.GetEventCounter(), 3);
}

TEST_F(Triggers, TurnsCompareAsSixteenBitValues) {
  Load("", {"turn 65535-65535 own -> 5", "turn 1-1 own -> 6"});
  qt::RecordingProcess back("back", nullptr);
  struct Case {
    int32_t phase;
    std::vector<Queued> queued;
  };
  // Phase 196602 is turn 65535; phase 196605 is turn 65536, which reads as 0.
  const std::vector<Case> cases = {{196602, {{5, 13, -1, -1}}}, {196605, {}}, {196608, {{6, 13, -1, -1}}}};
  for (const Case& c : cases) {
    gScene.SetPhase(c.phase);
    gScene.SetEventCounter(c.phase);
    gSceEve.CheckTurnEvent(&back);
    EXPECT_EQ(Drain(), c.queued) << "phase " << c.phase;
  }
}

class MoveEvents : public Triggers {
 protected:
  // A 5 x 1 strip; tile x holds map-event record layer[x].
  void Strip(const std::vector<uint8_t>& layer, const std::vector<std::string>& tables) {
    gScene.Release();
    gScene.SetMapForTests(5, 1);
    Load("", tables);
    for (size_t x = 0; x < layer.size(); ++x) gScene.SetLayerDataForTests(3, static_cast<int32_t>(x), 0, layer[x]);
  }
  static RangeData Path(int32_t x, int32_t y, const std::string& route) {
    RangeData r;
    r.startX = x;
    r.startY = y;
    const std::vector<uint8_t> codes = fx::RoutePathCodes(route);
    for (size_t i = 0; i < codes.size(); ++i) r.path[i] = codes[i];
    r.pathLength = static_cast<int32_t>(codes.size());
    return r;
  }
};

TEST_F(MoveEvents, ACrossRecordFiresOnceUntilAnotherFires) {
  // Record 1 cross -> event 11, record 2 cross -> event 12; tiles: A A . A B
  Strip({1, 1, 0, 1, 2}, {"tile cross every -> 11", "tile cross every -> 12"});
  const int32_t u = AddUnit(1);
  qt::RecordingProcess back("back", nullptr);
  // The start tile (x 0) is never tested as crossed.
  gSceEve.CheckMoveEvent(u, Path(0, 0, "RRRR"), &back);
  EXPECT_EQ(Drain(), (std::vector<Queued>{{11, 11, u, -1}, {12, 11, u, -1}}));
  // Back again: B is the start, then A . A A: A once.
  gSceEve.CheckMoveEvent(u, Path(4, 0, "LLLL"), &back);
  EXPECT_EQ(Drain(), (std::vector<Queued>{{11, 11, u, -1}}));
}

TEST_F(MoveEvents, EndingOnACrossOnlyTileFiresNothingForTheEnd) {
  Strip({0, 0, 0, 0, 1}, {"tile cross every -> 11"});
  const int32_t u = AddUnit(1);
  qt::RecordingProcess back("back", nullptr);
  gSceEve.CheckMoveEvent(u, Path(3, 0, "R"), &back);  // crossed: fires as a cross
  EXPECT_EQ(Drain(), (std::vector<Queued>{{11, 11, u, -1}}));
  gSceEve.CheckMoveEvent(u, Path(4, 0, ""), &back);  // no path: the end only
  EXPECT_TRUE(Drain().empty());
}

TEST_F(MoveEvents, AStopRecordFiresAtTheEndUnlessItFiredLast) {
  Strip({0, 0, 1, 2, 2}, {"tile stop every -> 21", "tile stop every -> 22"});
  const int32_t u = AddUnit(1);
  qt::RecordingProcess back("back", nullptr);
  gSceEve.CheckMoveEvent(u, Path(0, 0, "RRRR"), &back);  // crosses the stop tiles: nothing; ends on 2
  EXPECT_EQ(Drain(), (std::vector<Queued>{{22, 10, u, -1}}));
}

TEST_F(MoveEvents, AnEmptyPathTestsTheStartTileAndTheFixedRecords) {
  Strip({0, 0, 1, 0, 0}, {"tile0 fixed every -> 30", "tile stop every -> 21", "tile fixed camp3 -> 31",
                          "tile fixed camp12 -> 29"});
  const int32_t u = AddUnit(1);
  qt::RecordingProcess back("back", nullptr);
  gSceEve.CheckMoveEvent(u, Path(2, 0, ""), &back);
  // The stop record of the start tile, then the fixed ones of camp 1 in table order, record 0 included.
  EXPECT_EQ(Drain(), (std::vector<Queued>{{21, 10, u, -1}, {30, 12, u, -1}, {29, 12, u, -1}}));
}

TEST_F(MoveEvents, CampFilters) {
  // Filters 0-5 against camps 0-4: camp 1 {0,1,4}, camp 2 {0,2,4,5}, camp 3 {0,3,5}.
  const std::vector<std::vector<bool>> match = {
      /* camp 0 */ {false, false, false, false, false, false},
      /* camp 1 */ {true, true, false, false, true, false},
      /* camp 2 */ {true, false, true, false, true, true},
      /* camp 3 */ {true, false, false, true, false, true},
      /* camp 4 */ {false, false, false, false, false, false}};
  Strip({1, 0, 0, 0, 0}, {"tile stop 0 -> 1", "tile stop 1 -> 1", "tile stop 2 -> 1", "tile stop 3 -> 1",
                          "tile stop 4 -> 1", "tile stop 5 -> 1"});
  for (int32_t camp = 0; camp <= 4; ++camp)
    for (int32_t filter = 0; filter <= 5; ++filter)
      EXPECT_EQ(gSceEve.MatchMapEvent(camp, filter + 1), match[camp][filter]) << camp << " " << filter;
  EXPECT_FALSE(gSceEve.MatchMapEvent(1, -1));
  EXPECT_FALSE(gSceEve.MatchMapEvent(1, 7));
  // Through a move: an enemy ending on a camp-1 tile raises nothing.
  const int32_t enemy = AddUnit(3);
  qt::RecordingProcess back("back", nullptr);
  for (int32_t filter : {1, 3}) {
    gScene.SetLayerDataForTests(3, 1, 0, static_cast<uint8_t>(filter + 1));
    gSceEve.CheckMoveEvent(enemy, Path(0, 0, "R"), &back);
    EXPECT_EQ(Drain().size(), filter == 3 ? 1u : 0u);
  }
}

TEST_F(Triggers, EveryCallWithNoEnemyLeftQueuesEventThirtyOne) {
  Load("");
  qt::RecordingProcess back("back", nullptr);
  AddUnit(1);
  const int32_t enemy = AddUnit(3);
  gSceEve.CheckEnemyAll(&back);
  EXPECT_EQ(gSceEve.GetQueueCount(), 0);
  gScene.GetIcon(enemy)->GetCharData()->SetData(attr::kPresent, 0);
  gSceEve.CheckEnemyAll(&back);
  gSceEve.CheckEnemyAll(&back);
  EXPECT_EQ(Drain(), (std::vector<Queued>{{31, 17, -1, -1}, {31, 17, -1, -1}}));
}

TEST_F(Triggers, TheAttackedListKeepsTheFirstThirtySix) {
  std::vector<int32_t> units;
  for (int32_t i = 0; i < 40; ++i) units.push_back(100 + i);
  gSceEve.SetAttacked(40, units.data());
  EXPECT_EQ(gSceEve.GetAttackedCount(), 36);
  EXPECT_EQ(gSceEve.GetAttacked(35), 135);
  EXPECT_EQ(gSceEve.GetAttacked(36), -1);
  gSceEve.SetAttacked(0, units.data());
  EXPECT_EQ(gSceEve.GetAttackedCount(), 0);
  EXPECT_EQ(gSceEve.GetAttacked(0), -1);
}

TEST_F(Triggers, TheSceneRaisesTheOwnTurnEventsThroughItsEntry) {
  Load("", {"turn 1-1 own -> 1"});
  InstallEventEntries();
  gEngine.SetProcess(&gScene);
  gScene.Update();
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  EXPECT_EQ(gSceEve.GetReturnScreen(), &gScene);
  EXPECT_EQ(gSceEve.GetQueueCount(), 1);
}

}  // namespace
