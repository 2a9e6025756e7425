// Shared set-up of the table and character tests: loads builder-made table
// images straight into the global tables and restores them afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/basedata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "data/musicdata.h"
#include "data/namedata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/log.h"
#include "engine/random.h"
#include "fixtures/table_builders.h"

namespace dt {

inline void ResetTables() {
  gNameData.Reset();
  gFlagMap.Reset();
  ItemData.Reset();
  gBaseData.Reset();
  gClassData.Reset();
  SkillData.Reset();
  gMapEffData.Reset();
  gProperty.Reset();
  gMusicData.Reset();
}

inline std::vector<fx::Bytes> Items(const std::vector<fx::ItemSpec>& specs) {
  std::vector<fx::Bytes> out;
  for (const auto& s : specs) out.push_back(fx::ItemRecord(s));
  return out;
}
inline std::vector<fx::Bytes> Properties(const std::vector<fx::PropertySpec>& specs) {
  std::vector<fx::Bytes> out;
  for (const auto& s : specs) out.push_back(fx::PropertyRecord(s));
  return out;
}
inline std::vector<fx::Bytes> Skills(const std::vector<fx::SkillSpec>& specs) {
  std::vector<fx::Bytes> out;
  for (const auto& s : specs) out.push_back(fx::SkillRecord(s));
  return out;
}

// True when the newest log line is exactly text.
inline bool NewestLogIs(const std::string& text) { return GetLogLine(0) == text; }

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTables();
    ClearLog();
    SeedRandom(1);
  }
  void TearDown() override {
    ResetTables();
    ClearLog();
    SeedRandom(1);
  }
};

}  // namespace dt
