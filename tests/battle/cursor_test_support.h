// Shared set-up of the cursor and view tests: a data folder with solid-colour
// cursor and range banks, the work image and an empty map in the scene.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/icon.h"
#include "engine/effectpool.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "fixtures/map_builders.h"
#include "harness.h"

namespace bt {

// Cursor groups 0-5 and range groups 0-2, one colour each.
inline const std::vector<uint16_t> kCursorColours = {0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406};
inline const std::vector<uint16_t> kRangeColours = {0x001F, 0x03E0, 0x7C00};
constexpr uint16_t kBackground = 0x1234;

class CursorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::ResetAllForTests();
    dir_ = qt::MakeTempDir();
    gBaseDir = dir_;
    fx::WriteLoose(dir_, {{"Data", "Cusor.sf2", fx::SolidGroupBank(kCursorColours)},
                          {"Data", "RangAni.sf2", fx::SolidGroupBank(kRangeColours)}});
    ASSERT_TRUE(BuildMixTables());
    ASSERT_TRUE(gScreen.Create(736, 576, 2));
    gScreen.Clear(kBackground);
    gEngine.ClearDraw();
    gScene.SetMapForTests(40, 30);
    ClearLog();
  }
  void TearDown() override {
    qt::ResetAllForTests();
    qt::RemoveTree(dir_);
  }

  void LoadCursor() { ASSERT_TRUE(gCursor.Load(gScene.GetViewXPtr(), gScene.GetViewYPtr())); }

  // A present unit of the camp at map pixel (x, y) with a solid bank.
  clIcon* AddUnit(int32_t camp, int32_t x, int32_t y, bool withBank = true) {
    auto icon = std::make_unique<clIcon>();
    UnitRecord rec;
    rec.x = x;
    rec.y = y;
    rec.chr.SetData(attr::kCamp, camp);
    rec.chr.SetData(attr::kPresent, 1);
    std::shared_ptr<const Bytes> bank;
    if (withBank) bank = std::make_shared<const Bytes>(fx::SolidUnitBank(0x2222));
    icon->Init(bank, rec);
    clIcon* raw = icon.get();
    gScene.AddIcon(std::move(icon));
    return raw;
  }

  // Index of the object in this frame's draw list, or -1.
  static int32_t DrawIndex(const void* object) {
    for (int32_t i = 0; i < gEngine.GetDrawCount(); ++i)
      if (gEngine.GetDrawObject(i) == object) return i;
    return -1;
  }

  std::string dir_;
};

}  // namespace bt
