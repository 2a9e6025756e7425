// Play-through on the sample game's map 1 (the data set the game carries):
// the engine started headless, the map loaded with a party of the two
// protagonists, frames run with keys and the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/layer.h"
#include "engine/settings.h"
#include "fixtures/sample_map.h"
#include "harness.h"

#ifndef QIR_GAME_DIR
#define QIR_GAME_DIR ""
#endif

namespace {

class Protagonists : public PartyList {
 public:
  Protagonists() {
    for (int32_t base : {fx::kCastRyan, fx::kCastLisa}) {
      auto icon = std::make_unique<clIcon>();
      UnitRecord rec;
      gBaseData.InitChar(base, 3, &rec.chr);
      icon->Init(nullptr, rec);
      members_.push_back(std::move(icon));
    }
  }
  clIcon* FindIcon(int32_t id) override {
    for (auto& m : members_)
      if (m->GetCharData()->GetData(attr::kPersonId) == id) return m.get();
    return nullptr;
  }
  int32_t GetIconCount() override { return static_cast<int32_t>(members_.size()); }
  clIcon* GetIcon(int32_t n) override { return n >= 0 && n < GetIconCount() ? members_[n].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<clIcon>> members_;
};

bool InList(const qt::Harness& h, const void* object) {
  for (const auto& e : h.DrawList())
    if (e.object == object) return true;
  return false;
}

// Share of the pixels of rows y0 .. y0 + rows - 1, columns 100 .. 500, at
// which the current screen equals the earlier picture shifted left by dx.
double ShiftMatch(const std::vector<uint16_t>& before, int32_t dx, int32_t y0, int32_t rows) {
  int32_t same = 0, all = 0;
  for (int32_t y = y0; y < y0 + rows; ++y)
    for (int32_t x = 100; x < 500; ++x, ++all)
      same += gScreen.GetPixel(x, y) == before[static_cast<size_t>(y) * gScreen.GetWidth() + x + dx];
  return static_cast<double>(same) / all;
}

std::vector<uint16_t> Picture() {
  return std::vector<uint16_t>(gScreen.GetPixels(), gScreen.GetPixels() + gScreen.GetWidth() * gScreen.GetHeight());
}

TEST(MapPlaythrough, SampleMapOneScrollsUnderTheCursor) {
  const std::string game = QIR_GAME_DIR;
  ASSERT_TRUE(std::filesystem::exists(game + "/Scene.dat")) << "the sample game is built with the tools";
  qt::Harness h({.writeData = false}, game);
  ASSERT_TRUE(h.Start());
  h.MouseMove(320, 240);  // the pointer away from the edges
  Protagonists party;
  ASSERT_TRUE(gScene.LoadMap(1, party)) << h.Log()[0];
  EXPECT_EQ(gScene.GetLayerCount(), 5);
  EXPECT_EQ(gScene.GetChestCount(), 2);
  ASSERT_EQ(gScene.GetIconCount(), 13);
  EXPECT_EQ(std::string(gScene.GetWinText()).empty(), false);

  // Two settle frames draw no map.
  h.RunFrames(2);
  EXPECT_TRUE(h.DrawList().empty());
  h.RunFrames(1);
  // Then the pages (the banner waits for its flag), the chests, the present units and the cursor.
  const auto positions = fx::SampleMap01Positions();
  EXPECT_TRUE(InList(h, &gCursor.GetSprite()));
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    clIcon* unit = gScene.GetIcon(i);
    const bool present = unit->GetCharData()->GetData(attr::kPresent) != 0;
    EXPECT_EQ(present, i < 2 || (i >= 4 && i < 11)) << i;  // the free slots and the reinforcements wait
    EXPECT_EQ(unit->GetX(), positions[static_cast<size_t>(i)].first * 48) << i;
    EXPECT_EQ(unit->GetY(), positions[static_cast<size_t>(i)].second * 48) << i;
    EXPECT_EQ(InList(h, unit), present) << i;
  }
  EXPECT_EQ(gCursor.GetX(), 3 * 48);  // on the first protagonist
  EXPECT_EQ(gCursor.GetY(), 9 * 48);
  int32_t pages = 0;
  for (const auto& e : h.DrawList()) pages += e.depth == -2000000 || e.depth == -1900000 || e.depth == 90000;
  EXPECT_EQ(pages, 3);

  // Clearing the fog's flag hides it from the next frame on.
  gFlagMap.SetFlag("雲霧", false);
  h.RunFrames(1);
  for (const auto& e : h.DrawList()) EXPECT_NE(e.depth, 90000);

  // Holding Right: the cursor walks right, then the view follows.
  const int32_t startView = gScene.GetViewX();
  h.KeyDown(clKeyInput::kRight);
  int32_t frames = 0;
  while (gScene.GetViewX() == startView && frames < 200) {
    h.RunFrames(1);
    ++frames;
  }
  ASSERT_GT(gScene.GetViewX(), startView);
  EXPECT_GE(gCursor.GetX() - gScene.GetViewX(), 576);
  // One more frame: the ground moves by the view's change, the leaves by half of it.
  const int32_t v0 = gScene.GetViewX();
  const std::vector<uint16_t> before = Picture();
  h.RunFrames(1);
  const int32_t dv = gScene.GetViewX() - v0;
  ASSERT_GT(dv, 0);
  EXPECT_EQ(gScene.GetLayerOffX(0), gScene.GetViewX());
  EXPECT_EQ(gScene.GetLayerOffX(1), gScene.GetViewX() / 2);
  EXPECT_GT(ShiftMatch(before, dv, 60, 300), 0.7);
  EXPECT_LT(ShiftMatch(before, 0, 60, 300), 0.5);
  h.KeyUp(clKeyInput::kRight);
  h.RunFrames(3);
  EXPECT_EQ(gCursor.GetX() % 48, 0);
  EXPECT_EQ(gScene.GetViewX() % 48, 0);

  // A mouse move glides the cursor to the tile under the pointer.
  h.MouseMove(8 + 5 * 48 + 10, 4 * 48 + 20);
  EXPECT_TRUE(gScene.IsGliding());
  for (int i = 0; i < 40 && gScene.IsGliding(); ++i) h.RunFrames(1);
  EXPECT_EQ(gCursor.GetX(), gScene.GetViewX() + 5 * 48);
  EXPECT_EQ(gCursor.GetY(), gScene.GetViewY() + 4 * 48);
}

}  // namespace
