// Shared set-up of the event runner tests: a data folder with the cursor
// banks, the work image, an empty map in the scene with units the tests add,
// an event file from the assembler and the map's event tables, and a frame
// that runs the current screen as the engine does.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/entry_points.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "fixtures/event_assembler.h"
#include "fixtures/map_builders.h"
#include "fixtures/table_builders.h"
#include "harness.h"

namespace et {

// Every log line, oldest first.
inline std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  for (int i = 19; i >= 0; --i)
    if (!GetLogLine(i).empty()) lines.push_back(GetLogLine(i));
  return lines;
}

inline int CountLog(const std::string& text) {
  int n = 0;
  for (const std::string& l : LogLines()) n += l == text;
  return n;
}

class EventFixture : public ::testing::Test {
 public:
  // A unit of the camp at tile (tx, ty) without an event of its own.
  static int32_t AddUnitAt(int32_t camp, int32_t tx, int32_t ty, bool present) {
    return AddUnit(camp, tx, ty, 0, 0, present);
  }

 protected:
  void SetUp() override {
    qt::ResetAllForTests();
    dir_ = qt::MakeTempDir();
    gBaseDir = dir_;
    fx::WriteLoose(dir_, {{"Data", "Cusor.sf2", fx::SolidGroupBank({1, 2, 3, 4, 5, 6})},
                          {"Data", "RangAni.sf2", fx::SolidGroupBank({7, 8, 9})}});
    ASSERT_TRUE(BuildMixTables());
    ASSERT_TRUE(gScreen.Create(736, 576, 2));
    gEngine.ClearDraw();
    gScene.SetMapForTests(14, 11);
    ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr()));
    fx::TableFiles t = fx::MinimalTables();
    ASSERT_TRUE(gFlagMap.LoadFrom(*t.Find("BitMap.dat")));
    ASSERT_TRUE(ItemData.LoadFrom(*t.Find("Item.dat")));
    ASSERT_TRUE(gBaseData.LoadFrom(*t.Find("BaseData.dat")));
    ASSERT_TRUE(gClassData.LoadFrom(*t.Find("Class.dat")));
    ASSERT_TRUE(SkillData.LoadFrom(*t.Find("Skill.dat")));
    ClearLog();
  }
  void TearDown() override {
    qt::ResetAllForTests();
    qt::RemoveTree(dir_);
  }

  // Writes the event file of map 1 and reads it with the tables of the lines.
  void Load(const std::string& script, const std::vector<std::string>& tables = {}, int32_t sections = 32) {
    fx::WriteLoose(dir_, {{"Scene", "Eve01.dat", fx::AssembleEvents(script, {.sections = sections})}});
    fx::MapSet m;
    const fx::EventTables t = fx::EventTablesFromLines(tables);
    m.turnEvents = t.turnEvents;
    m.mapEvents = t.mapEvents;
    map_ = m.Dat();
    gSceEve.ReadEve(1, map_);
    ClearLog();
  }

  // A unit of the camp at tile (tx, ty) with its own event (condition code, number).
  static int32_t AddUnit(int32_t camp, int32_t tx = 0, int32_t ty = 0, uint8_t code = 0, int16_t event = 0,
                         bool present = true) {
    auto icon = std::make_unique<clIcon>();
    UnitRecord rec;
    rec.x = tx * 48;
    rec.y = ty * 48;
    rec.eventKind = code;
    rec.eventNum = event;
    rec.chr.SetData(attr::kCamp, camp);
    rec.chr.SetData(attr::kPresent, present ? 1 : 0);
    rec.chr.SetData(attr::kHP, 10);
    icon->Init(nullptr, rec);
    return gScene.AddIcon(std::move(icon));
  }

  // Story flags of the table, each initially clear.
  static void LoadFlags(const std::vector<std::string>& names) {
    std::vector<fx::Bytes> records;
    for (const std::string& n : names) records.push_back(fx::FlagRecord({.name = n}));
    ASSERT_TRUE(gFlagMap.LoadFrom(fx::TableFile(records)));
  }

  // One frame as the engine runs it: the current screen is read again
  // before each call.
  static void Frame() {
    gEngine.ClearDraw();
    if (clProcess* p = gEngine.GetProcess()) p->Update();
    if (clProcess* p = gEngine.GetProcess()) p->EnterDrawList();
    if (clProcess* p = gEngine.GetProcess()) p->PostUpdate();
  }
  // Frames until the condition holds (at most cap); the frames run.
  template <typename F>
  static int FramesUntil(F done, int cap = 500) {
    int n = 0;
    while (!done() && n < cap) {
      Frame();
      ++n;
    }
    return n;
  }

  std::string dir_;
  fx::Bytes map_;
};

}  // namespace et
