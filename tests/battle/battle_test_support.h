// Shared set-up of the battle rule tests: the battle tables in the global
// tables, an empty scene, and a strict scripted random generator.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/combat_record.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/log.h"
#include "engine/random.h"
#include "fixtures/battle_records.h"
#include "fixtures/battle_world.h"
#include "harness.h"

namespace bt {

inline void LoadTables(fx::TableFiles& t) {
  ASSERT_TRUE(gFlagMap.LoadFrom(*t.Find("BitMap.dat")));
  ASSERT_TRUE(ItemData.LoadFrom(*t.Find("Item.dat")));
  ASSERT_TRUE(gBaseData.LoadFrom(*t.Find("BaseData.dat")));
  ASSERT_TRUE(gClassData.LoadFrom(*t.Find("Class.dat")));
  ASSERT_TRUE(SkillData.LoadFrom(*t.Find("Skill.dat")));
  ASSERT_TRUE(gMapEffData.LoadFrom(*t.Find("MapEff.dat")));
  ASSERT_TRUE(gProperty.LoadFrom(*t.Find("Property.dat")));
}

// Every newest-first log line, oldest first.
inline std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  for (int i = 19; i >= 0; --i)
    if (!GetLogLine(i).empty()) lines.push_back(GetLogLine(i));
  return lines;
}

inline fx::BattleUnit Unit(char letter, int32_t camp) {
  fx::BattleUnit u;
  u.letter = letter;
  u.camp = camp;
  return u;
}

class BattleRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::ResetAllForTests();
    tables_ = fx::BattleTables();
    LoadTables(tables_);
  }
  void TearDown() override { qt::ResetAllForTests(); }

  // Replaces one table (items, skills...) and loads the set again.
  void SetTable(const std::string& name, const std::vector<fx::Bytes>& records) {
    tables_.Set(name, fx::TableFile(records));
    LoadTables(tables_);
  }

  // The next draws come from values; Drawn() checks that exactly these were
  // taken (a draw past the script or one left over fails).
  void Script(const std::vector<int32_t>& values) {
    ScriptRandom(values);
    scripted_ = values.size();
    drawStart_ = RandomDrawCount();
  }
  uint64_t Drawn() const { return RandomDrawCount() - drawStart_; }
  void ExpectAllDrawn() const { EXPECT_EQ(Drawn(), scripted_); }

  clCharData& Char(int32_t unit) { return *gScene.GetIcon(unit)->GetCharData(); }

  fx::TableFiles tables_;
  size_t scripted_ = 0;
  uint64_t drawStart_ = 0;
};

}  // namespace bt
