// Shared set-up of the party screens' tests, on the town tests' party
// builder and square-frame banks (town/town_party_support.h): the identity
// font, an interface bank whose frame sounds tell their frame, and small
// portraits in "Icom.sf2" whose every frame is a 2 x 2 mark of its own
// colour. Town 1 idles (its line stops every frame) until a test opens a
// screen over it.
#pragma once
#include <gtest/gtest.h>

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
#include "town/town_party_support.h"
#include "town/town_test_support.h"

namespace pt {

using tt::PartyMember;
// Items (town/town_party_support.h): the sword (attack +25 %), the mail
// (armour), the ring (no base record wears it), the herb, the stick (attack -20 %).
constexpr int32_t kSword = tt::kTownSword, kMail = tt::kTownMail, kRing = tt::kTownRing, kHerb = tt::kTownHerb,
                  kStick = tt::kTownStick;

inline uint16_t SmallPortraitColour(int32_t f) { return static_cast<uint16_t>(0x3000 | f); }

inline fx::Bytes SmallPortraits() {
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 2;
  for (int32_t f = 0; f < 200; ++f) {
    const int32_t sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(bank.AddSolidTile(SmallPortraitColour(f)))});
    bank.AddSpriteFrame(sprite, 0, 0);
  }
  return fx::BuildSf2(bank);
}

class PartyScreenTest : public tt::TownTest {
 protected:
  bool WantFont() override { return true; }
  void ChangeTables(fx::TableFiles& tables) override { tables = tt::TownScreenTables(); }
  std::vector<qt::ExtraMember> ExtraData() override {
    std::vector<qt::ExtraMember> banks = tt::TownScreenBanks();
    banks.push_back({"Data", "Icom.sf2", SmallPortraits()});
    return banks;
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

  // n members of alternating base records 0 (carries items) and 1 (does not), bags empty.
  static std::vector<PartyMember> Plain(int32_t n, bool carriersOnly = false) {
    std::vector<PartyMember> members;
    for (int32_t i = 0; i < n; ++i) members.push_back({carriersOnly ? 0 : i % 2, {}, {}});
    return members;
  }
  std::vector<int32_t> TakeSounds() {
    std::vector<int32_t> s;
    s.swap(sounds_);
    return s;
  }
  // A left click at (x, y) without moving the mouse there first.
  void Tap(int32_t x, int32_t y) {
    h_->LButtonDown(x, y);
    h_->LButtonUp(x, y);
  }
  static uint16_t Pixel(int32_t x, int32_t y) { return gScreen.GetPixel(x, y); }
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
