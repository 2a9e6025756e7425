// Shared set-up of the party screens' tests: the town tests' engine with the
// identity font, more items (weapons and a herb), an interface bank whose
// frame sounds tell their frame, and banks whose every frame is a 2 x 2 mark
// of a colour of its own (window frames of "ComAni.sf2", the digits of
// "wbar1.sf2", the portraits, markers and icons of "wbar3.sf2", the small
// portraits of "Icom.sf2"), so that a pixel tells which frame was drawn
// where. Town 1 idles (its line stops every frame) until a test opens a
// screen over it.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "data/icon.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "fixtures/font_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/window_reader.h"
#include "town/city.h"
#include "town/save_test_support.h"
#include "town/town_test_support.h"

namespace pt {

// Colours of the marks, by bank.
inline uint16_t WindowColour(int32_t f) { return static_cast<uint16_t>(0x4000 | f); }
inline uint16_t DigitColour(int32_t f) { return static_cast<uint16_t>(0x1000 | f); }
inline uint16_t PictureColour(int32_t f) { return static_cast<uint16_t>(0x2000 | f); }
inline uint16_t SmallPortraitColour(int32_t f) { return static_cast<uint16_t>(0x3000 | f); }

inline fx::Bytes MarkBank(int32_t frames, uint16_t (*colour)(int32_t)) {
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 2;
  for (int32_t f = 0; f < frames; ++f) {
    const int32_t sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(bank.AddSolidTile(colour(f)))});
    bank.AddSpriteFrame(sprite, 0, 0);
  }
  return fx::BuildSf2(bank);
}

// Items: 0 "短劍" (weapon, attack +10 %), 1 "藥草" (no equipment), 2 "木棒"
// (weapon, attack -50 %), 3 "皮甲" (armour of a kind base record 0 may not
// wear).
inline void PartyTables(fx::TableFiles& tables) {
  fx::ItemSpec sword;
  sword.name = "短劍";
  sword.equipKind = 1;
  sword.category = 1;
  sword.attack = 10;
  sword.icon = 1;
  fx::ItemSpec herb;
  herb.name = "藥草";
  herb.useTarget = 2;
  herb.icon = 2;
  fx::ItemSpec club = sword;
  club.name = "木棒";
  club.attack = -50;
  club.icon = 3;
  fx::ItemSpec mail;
  mail.name = "皮甲";
  mail.equipKind = 2;
  mail.category = 5;
  mail.defence = 20;
  mail.icon = 4;
  tables.Set("Item.dat", fx::TableFile({fx::ItemRecord(sword), fx::ItemRecord(herb), fx::ItemRecord(club),
                                        fx::ItemRecord(mail)}));
}
constexpr int32_t kSword = 0, kHerb = 1, kClub = 2, kMail = 3;

class PartyScreenTest : public tt::TownTest {
 protected:
  bool WantFont() override { return true; }
  void ChangeTables(fx::TableFiles& tables) override { PartyTables(tables); }
  std::vector<qt::ExtraMember> ExtraData() override {
    return {{"Data", "IntFace.sf2", st::IntFaceWithSounds()},
            {"Data", "ComAni.sf2", MarkBank(212, WindowColour)},
            {"Data", "wbar1.sf2", MarkBank(162, DigitColour)},
            {"Data", "wbar3.sf2", MarkBank(91, PictureColour)},
            {"Data", "Icom.sf2", MarkBank(200, SmallPortraitColour)}};
  }
  void SetUp() override {
    tt::TownTest::SetUp();
    if (HasFatalFailure()) return;
    sink_ = &sounds_;
    SetFrameSoundPlayer([](int32_t, int32_t, int32_t rate, const uint8_t*, int32_t) { sink_->push_back(rate - 1000); });
    // The town idles: its line stops the run every frame and opens nothing.
    Load(kIdleTown);
    h_->RunFrames(1);
  }
  void TearDown() override {
    SetFrameSoundPlayer(nullptr);
    tt::TownTest::TearDown();
  }

  static inline const char* const kIdleTown = "scene 0\nidle:\n save\n goto idle\n";

  // A member of base record `base` (0 carries items, 1 does not) whose bag
  // holds `items` in order, with the slots in `equipped` equipped.
  clIcon* Join(int32_t base, const std::vector<int32_t>& items = {}, const std::vector<int32_t>& equipped = {}) {
    gCity.JoinIcon(base, 1, {-1, -1, -1});
    clIcon* m = gCity.GetIcon(gCity.GetIconCount() - 1);
    for (int32_t item : items) m->AddItem(item);
    for (int32_t slot : equipped) m->Equip(slot);
    return m;
  }
  // The shared bag filled with `count` entries of item.
  static void FillBag(int32_t count, int32_t item) {
    gScene.SetItemBagCount(0);
    for (int32_t i = 0; i < count; ++i) gScene.AddBagItem(item);
  }
  static std::vector<int32_t> Bag() {
    std::vector<int32_t> bag;
    for (int32_t i = 0; i < gScene.GetBagCount(); ++i) bag.push_back(gScene.GetBagItem(i));
    return bag;
  }
  static std::vector<int32_t> MemberItems(const clIcon* m) {
    std::vector<int32_t> items;
    for (int32_t s = 0; s < m->GetItemCount(); ++s) items.push_back(m->GetRecord().items[static_cast<size_t>(s)]);
    return items;
  }
  // A left click at (x, y) without moving the mouse there first.
  void Tap(int32_t x, int32_t y) {
    h_->LButtonDown(x, y);
    h_->LButtonUp(x, y);
  }
  std::vector<int32_t> TakeSounds() {
    std::vector<int32_t> s;
    s.swap(sounds_);
    return s;
  }
  // The pixel of the work image.
  static uint16_t Pixel(int32_t x, int32_t y) { return gScreen.GetPixels()[y * gScreen.GetWidth() + x]; }
  // Reads `digits` digits drawn from (x, y) advance 8: the digit set's first
  // frame (-1 when the digits are not of one set) and the value.
  static std::pair<int32_t, int32_t> ReadNumber(int32_t x, int32_t y, int32_t digits) {
    int32_t set = -2, value = 0;
    for (int32_t d = 0; d < digits; ++d) {
      const int32_t frame = Pixel(x + 8 * d, y) & 0x0FFF;
      for (int32_t first : {76, 86, 121}) {
        if (frame < first || frame > first + 9) continue;
        if (set == -2) set = first;
        if (set != first) return {-1, 0};
        value = value * 10 + (frame - first);
      }
    }
    return {set == -2 ? -1 : set, value};
  }
  // Whether the identity font drew big5 text from (x, y) in colour.
  static bool Text(int32_t x, int32_t y, const std::string& big5, uint16_t colour = 30546) {
    int32_t at = x;
    for (int g : fx::GlyphsOf(big5)) {
      if (fx::ReadGlyphIdentity(gScreen.GetPixels(), gScreen.GetWidth(), at, y, colour) != g) return false;
      at += g >= 256 ? 24 : 14;
    }
    return true;
  }

  std::vector<int32_t> sounds_;
  static inline std::vector<int32_t>* sink_ = nullptr;
};

}  // namespace pt
