// Reinforcements and the nearest free tile, on maps drawn as text.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "events/event_test_support.h"

namespace {

using et::LogLines;

// A map as rows of cells separated by blanks: a cell is a terrain digit
// ('0'-'9', 'g' for 16), optionally followed by unit letters standing there
// ('a' is unit 0, 'b' unit 1, ...). Units carry camp 3 and movement 5; the
// one class enters terrain 0-1 for 1, 2 for 4 and 9 for 5 (never, with 5).
struct TextMap {
  int32_t width = 0, height = 0;
  std::vector<std::pair<int32_t, int32_t>> units;  // by letter
};

TextMap Build(const std::vector<std::string>& rows, const std::vector<bool>& present = {}) {
  TextMap m;
  m.height = static_cast<int32_t>(rows.size());
  std::vector<std::vector<std::string>> cells;
  for (const std::string& r : rows) {
    std::istringstream in(r);
    std::vector<std::string> row;
    std::string c;
    while (in >> c) row.push_back(c);
    m.width = static_cast<int32_t>(row.size());
    cells.push_back(row);
  }
  gScene.SetMapForTests(m.width, m.height);
  for (int32_t y = 0; y < m.height; ++y) {
    for (int32_t x = 0; x < m.width; ++x) {
      const std::string& c = cells[static_cast<size_t>(y)][static_cast<size_t>(x)];
      gScene.SetLayerDataForTests(0, x, y, static_cast<uint8_t>(c[0] == 'g' ? 16 : c[0] - '0'));
      for (size_t i = 1; i < c.size(); ++i) {
        const size_t u = static_cast<size_t>(c[i] - 'a');
        if (m.units.size() <= u) m.units.resize(u + 1);
        m.units[u] = {x, y};
      }
    }
  }
  for (size_t u = 0; u < m.units.size(); ++u) {
    const bool on = u >= present.size() || present[u];
    const int32_t i = et::EventFixture::AddUnitAt(3, m.units[u].first, m.units[u].second, on);
    gScene.GetIcon(i)->GetCharData()->SetData(attr::kBaseMove, 5);
  }
  return m;
}

class Reinforcements : public et::EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    fx::ClassSpec c;
    c.name = "步兵";
    c.moveCost = {1, 1, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    ASSERT_TRUE(gClassData.LoadFrom(fx::TableFile({fx::ClassRecord(c)})));
  }
  static std::pair<int32_t, int32_t> TileOf(int32_t u) {
    return {gScene.GetIcon(u)->GetX() / 48, gScene.GetIcon(u)->GetY() / 48};
  }
};

struct PlaceCase {
  const char* name;
  std::vector<std::string> rows;
  int32_t unit;
  std::pair<int32_t, int32_t> expected;
};

TEST_F(Reinforcements, PlaceFreeOnDrawnMaps) {
  const std::vector<PlaceCase> cases = {
      {"its own free tile is kept", {"1 1 1", "1 1a 1", "1 1 1"}, 0, {1, 1}},
      {"terrain 2 costs 4 of 5: enterable", {"1 1 1", "1 2a 1"}, 0, {1, 1}},
      // b (unit 1) stands on a's tile; of the four tiles at distance 1 the first
      // in row order is taken.
      {"row-major ties", {"1 1 1 1", "1 1 1ab 1", "1 1 1 1"}, 1, {2, 0}},
      // a tile held by a unit of lower index is refused for the higher one,
      // and the other way round.
      {"held by a lower index", {"1 1 1", "1 1ab 1"}, 0, {1, 0}},
      // Above: terrain 9 (cost 5, not below 5); left: unit c; right: terrain 16;
      // below: free.
      {"impassable and occupied tiles passed over", {"1 1 9 1 1", "1 1c 1ab g 1", "1 1 1 1 1"}, 1, {2, 2}},
      {"an absent unit holds nothing", {"1 1 1", "1 1ab 1"}, 1, {1, 1}},
      // Nothing nearer than the top-left tile qualifies: the unit goes there untested.
      {"the top-left fallback", {"9 9 9", "9 1b 9", "9 9 1ac"}, 0, {0, 0}},
      {"far tiles are found", {"1 9 9 9", "9 9 9 9", "9 9 9 1ab"}, 1, {0, 0}},
      {"the nearest beats the first", {"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1", "1 9 9 1ab 1"}, 1, {3, 2}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    qt::ResetAllForTests();
    SetUp();
    std::vector<bool> present;
    if (std::string(c.name) == "an absent unit holds nothing") present = {false, true};
    Build(c.rows, present);
    gSceEve.PlaceFree(c.unit);
    EXPECT_EQ(TileOf(c.unit), c.expected);
  }
}

TEST_F(Reinforcements, AGroupArrivesWhereItStandsOrOnTheNearestFreeTiles) {
  // Units 0-2 of group 2 (unit 2 already present), 3 of group 1, 4 of group -1.
  Build({"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1abcde 1"}, {false, false, true, false, false});
  const int32_t groups[5] = {2, 2, 2, 1, -1};
  for (int32_t u = 0; u < 5; ++u) {
    UnitRecord r = gScene.GetIcon(u)->GetRecord();
    r.group = groups[u];
    gScene.GetIcon(u)->Init(nullptr, r);
  }
  *gScene.GetVerPtr(0) = 2;
  Load("event 1\n reinforce 0 near\n reinforce -1\n reinforce 1\n");
  ASSERT_TRUE(gSceEve.Creat(1, &gScene, 0, -1, -1));
  Frame();
  for (int32_t u = 0; u < 4; ++u) EXPECT_EQ(gScene.GetIcon(u)->GetCharData()->GetData(attr::kPresent), 1) << u;
  EXPECT_EQ(gScene.GetIcon(4)->GetCharData()->GetData(attr::kPresent), 0);
  // One after another, each made present and then placed: only present units
  // hold tiles. Unit 0 finds 2 on its tile and takes the first tile at
  // distance 1 in row order; 1 finds 2 there and 0 above; 2 then has its own
  // tile to itself.
  EXPECT_EQ(TileOf(0), std::make_pair(3, 1));
  EXPECT_EQ(TileOf(1), std::make_pair(2, 2));
  EXPECT_EQ(TileOf(2), std::make_pair(3, 2));
  // Group 1 without mode 1 stays where it stood, on the others' tile.
  EXPECT_EQ(TileOf(3), std::make_pair(3, 2));
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace

namespace {

TEST_F(Reinforcements, OwnUnitsThatAllArriveInTheTurnOneEventStillPlayTheOwnPhase) {
  InstallEventEntries();
  // Two own units of group 1, absent until the own turn-1 event brings them.
  for (int32_t x : {2, 3}) {
    const int32_t u = AddUnitAt(1, x, 2, false);
    UnitRecord r = gScene.GetIcon(u)->GetRecord();
    r.group = 1;
    gScene.GetIcon(u)->Init(nullptr, r);
  }
  AddUnitAt(3, 8, 8, true);
  Load("event 1\n reinforce 1\n", {"turn 1-1 own -> 1"});
  gEngine.SetProcess(&gScene);
  Frame();  // the scene raises the turn event and hands the frame to the runner
  EXPECT_EQ(gEngine.GetProcess(), &gSceEve);
  FramesUntil([] { return gEngine.GetProcess() == &gScene; }, 20);
  Frame();
  Frame();
  EXPECT_EQ(gScene.GetPhase(), 0);
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_EQ(gScene.GetIcon(0)->GetCharData()->GetData(attr::kPresent), 1);
  EXPECT_FALSE(gScene.AllPlayersActed());
}

}  // namespace
