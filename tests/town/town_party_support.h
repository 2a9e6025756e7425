// Shared set-up of the tests of the town's party screens and shops: tables
// with priced items whose effects are easy to compute by hand and twelve base
// records whose item-carrying type each test may choose, a party builder that
// puts members with chosen base records, bags and equipment into the town, a
// filler of the shared item bag, and banks whose frames are squares of their
// own colours (window frames of "ComAni.sf2", the digit sets and marks of
// "wbar1.sf2", the portraits, markers, arrows and icons of "wbar3.sf2") with
// readers that tell each drawn frame and number.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/ani.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "fixtures/battle_windows.h"
#include "fixtures/font_builder.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/table_builders.h"
#include "fixtures/window_reader.h"
#include "town/city.h"
#include "town/town_test_support.h"

namespace tt {

// ---- Tables ----

// Items of the town screens' tables.
enum TownItem : int32_t {
  kTownSword = 0,  // weapon (category 1): attack +25 %, price 300, icon frame 5
  kTownMail = 1,   // armour (category 2): defence +10 %, movement -1, price 151, icon frame 6
  kTownRing = 2,   // category 9, which no base record takes: not equippable, price 75, icon frame 7
  kTownHerb = 3,   // usable, not equipment, price 21, icon frame 8
  kTownStick = 4,  // weapon (category 1): attack -20 %, price 9, icon frame 9
  kTownItemCount = 5,
};
constexpr std::array<int32_t, kTownItemCount> kTownPrice{300, 151, 75, 21, 9};
// The icon frame of "wbar3.sf2" that each item shows (its icon number + 2).
constexpr std::array<int32_t, kTownItemCount> kTownIconFrame{5, 6, 7, 8, 9};

// Base records 0-11, every one level 1 with strength 40, stamina 20, agility
// 20, magic 10, movement 5, max HP 100, max MP 30, equipping categories 1
// and 2. So a member's attack power is 40 (50 with the sword, 32 with the
// stick), its defence power 10 (11 in the mail) and its movement 5 (4 in the
// mail). Names: "甲" "乙" "丙" "丁" "戊" "己" "庚" "辛" "壬" "癸" "子" "丑".
constexpr int32_t kTownBaseCount = 12;
inline const std::array<std::string, kTownBaseCount> kTownNames{"甲", "乙", "丙", "丁", "戊", "己",
                                                                "庚", "辛", "壬", "癸", "子", "丑"};
// Types of the base records (0 carries items): by default record 1 alone
// carries none.
inline std::array<uint8_t, kTownBaseCount> DefaultTownTypes() {
  std::array<uint8_t, kTownBaseCount> t{};
  t[1] = 1;
  return t;
}

// The minimal tables with the items and base records above.
inline fx::TableFiles TownScreenTables(const std::array<uint8_t, kTownBaseCount>& types = DefaultTownTypes()) {
  fx::TableFiles t = fx::MinimalTables();
  std::vector<fx::Bytes> items;
  fx::ItemSpec s;
  s.name = "長劍";
  s.price = 300;
  s.equipKind = 1;
  s.category = 1;
  s.attack = 25;
  s.attackMin = s.attackMax = 1;
  s.icon = 3;
  items.push_back(fx::ItemRecord(s));
  s = fx::ItemSpec();
  s.name = "重甲";
  s.price = 151;
  s.equipKind = 2;
  s.category = 2;
  s.defence = 10;
  s.move = -1;
  s.icon = 4;
  items.push_back(fx::ItemRecord(s));
  s = fx::ItemSpec();
  s.name = "戒指";
  s.price = 75;
  s.equipKind = 3;
  s.category = 9;
  s.icon = 5;
  items.push_back(fx::ItemRecord(s));
  s = fx::ItemSpec();
  s.name = "藥草";
  s.price = 21;
  s.useTarget = 2;
  s.useHit = 100;
  s.useHP = -20;
  s.useMin = 0;
  s.useMax = 1;
  s.attackMax = 0;
  s.icon = 6;
  items.push_back(fx::ItemRecord(s));
  s = fx::ItemSpec();
  s.name = "木棒";
  s.price = 9;
  s.equipKind = 1;
  s.category = 1;
  s.attack = -20;
  s.attackMin = s.attackMax = 1;
  s.icon = 7;
  items.push_back(fx::ItemRecord(s));
  t.Set("Item.dat", fx::TableFile(items));

  std::vector<fx::Bytes> bases;
  for (int32_t k = 0; k < kTownBaseCount; ++k) {
    fx::BaseSpec b;
    b.name = kTownNames[static_cast<size_t>(k)];
    b.type = types[static_cast<size_t>(k)];
    b.strength = 40;
    b.stamina = 20;
    b.agility = 20;
    b.magic = 10;
    b.move = 5;
    b.maxHP = 100;
    b.maxMP = 30;
    b.equipKind[0] = 1;
    b.equipKind[1] = 2;
    b.expBase = 100;
    b.expPerLevel = 100;
    bases.push_back(fx::BaseRecord(b));
  }
  t.Set("BaseData.dat", fx::TableFile(bases));
  t.Set("Name.txt", fx::NameText(std::vector<std::string>(kTownNames.begin(), kTownNames.end())));
  return t;
}

// ---- The party and the shared bag ----

struct PartyMember {
  int32_t base = 0;                 // base record (0-11)
  std::vector<int32_t> bag{};       // items from slot 0 on (slot 0 is never listed)
  std::vector<int32_t> equipped{};  // bag slots to equip
  int32_t level = 1;
};

// Replaces the town's party with these members, joined in order.
inline void PutParty(const std::vector<PartyMember>& members) {
  gCity.SetIconCount(0);
  for (const PartyMember& m : members) {
    const int32_t before = gCity.GetIconCount();
    gCity.JoinIcon(m.base, m.level, {-1, -1, -1});
    ASSERT_EQ(gCity.GetIconCount(), before + 1) << "base record " << m.base;
    clIcon* icon = gCity.GetIcon(before);
    for (const int32_t item : m.bag) ASSERT_GE(icon->AddItem(item), 0) << "item " << item;
    for (const int32_t slot : m.equipped) ASSERT_TRUE(icon->Equip(slot)) << "slot " << slot;
  }
}
// A member's bag, slot 0 first.
inline std::vector<int32_t> BagOf(int32_t member) {
  const clIcon* icon = gCity.GetIcon(member);
  std::vector<int32_t> items;
  for (int32_t s = 0; s < icon->GetItemCount(); ++s) items.push_back(icon->GetItem(s));
  return items;
}
// The bag slot a member has equipped for kind 0 (weapon), 1 (armour) or 2, or -1.
inline int32_t EquippedSlot(int32_t member, int32_t kind) { return gCity.GetIcon(member)->GetEquippedSlot(kind); }

// The shared item bag holds exactly these entries.
inline void FillStorage(const std::vector<int32_t>& items) {
  gScene.SetItemBagCount(0);
  for (const int32_t item : items) ASSERT_GE(gScene.AddBagItem(item), 0);
}
// The shared item bag holds count entries: items[k % size] for entry k.
inline void FillStorage(int32_t count, const std::vector<int32_t>& items) {
  std::vector<int32_t> all;
  for (int32_t k = 0; k < count; ++k) all.push_back(items[static_cast<size_t>(k) % items.size()]);
  FillStorage(all);
}
inline std::vector<int32_t> StorageItems() {
  std::vector<int32_t> items;
  for (int32_t k = 0; k < gScene.GetBagCount(); ++k) items.push_back(gScene.GetBagItem(k));
  return items;
}

// ---- Banks ----

// "ComAni.sf2": 300 frames, frame k a 16 x 16 square of fx::PanelColour(k).
// "wbar1.sf2": 140 frames, frame k an 8 x 8 square of fx::DigitColour(k)
// (digit sets from 76, 86, 96 and 121, the price mark 120).
// "wbar3.sf2": 110 frames, frame k an 8 x 8 square of fx::MarkColour(k)
// (item icons, the equipped mark 18, portraits 20-28, row markers 29-52,
// arrows 53-76, markers 77-90).
constexpr int32_t kTownWindowFrames = 300, kTownDigitFrames = 140, kTownMarkFrames = 110;

// "IntFace.sf2" whose frame k plays a sound of rate 1000 + k.
inline fx::Bytes TownIntFaceWithSounds() {
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 8;
  for (int i = 0; i < 15; ++i) {
    fx::Sf2Frame f;
    f.sound = bank.AddSound({1, 8, 1000 + i, fx::Bytes(16, 128)});
    bank.AddFrame(f);
  }
  return fx::BuildSf2(bank);
}

inline std::vector<qt::ExtraMember> TownScreenBanks() {
  return {{"Data", "IntFace.sf2", TownIntFaceWithSounds()},
          {"Data", "ComAni.sf2", fx::SquareBank(kTownWindowFrames, fx::kPanelSquare, &fx::PanelColour)},
          {"Data", "wbar1.sf2", fx::SquareBank(kTownDigitFrames, fx::kDigitSquare, &fx::DigitColour)},
          {"Data", "wbar3.sf2", fx::SquareBank(kTownMarkFrames, fx::kDigitSquare, &fx::MarkColour)}};
}

// The frame of a square bank drawn with its corner at (x, y), or -1.
inline int32_t FrameAt(int32_t x, int32_t y, uint16_t (*colour)(int32_t), int32_t frames) {
  const int32_t f = static_cast<int32_t>(gScreen.GetPixel(x + 1, y + 1)) - static_cast<int32_t>(colour(0));
  return f >= 0 && f < frames ? f : -1;
}
inline int32_t WindowFrameAt(int32_t x, int32_t y) { return FrameAt(x, y, &fx::PanelColour, kTownWindowFrames); }
inline int32_t MarkFrameAt(int32_t x, int32_t y) { return FrameAt(x, y, &fx::MarkColour, kTownMarkFrames); }

// One drawn digit: the first frame of its set (121, 96, 86 or 76) and the digit.
struct Digit {
  int32_t set = -1, digit = -1;
  bool operator==(const Digit&) const = default;
};
inline Digit ReadDigit(int32_t x, int32_t y) {
  const int32_t frame = FrameAt(x, y, &fx::DigitColour, kTownDigitFrames);
  for (int32_t set : {121, 96, 86, 76}) {
    if (frame >= set && frame < set + 10) return Digit{set, frame - set};
  }
  return Digit{};
}
// A drawn number of n digits: its value and its set, or set -1 when a digit
// is missing or the digits come from different sets.
struct Number {
  int32_t value = 0, set = -1;
  bool operator==(const Number&) const = default;
};
inline Number ReadNumber(int32_t x, int32_t y, int32_t digits, int32_t advance = 8) {
  Number n;
  for (int32_t i = 0; i < digits; ++i) {
    const Digit d = ReadDigit(x + advance * i, y);
    if (d.set < 0 || (i > 0 && d.set != n.set)) return Number{};
    n.set = d.set;
    n.value = n.value * 10 + d.digit;
  }
  return n;
}
// Whether the text (Big5) was drawn with the identity font at (x, y) in the
// colour: digits and double-byte characters are read, other marks only take
// their place.
inline bool TextAt(int32_t x, int32_t y, const std::string& big5, uint16_t colour) {
  int32_t at = x;
  for (const int g : fx::GlyphsOf(big5)) {
    const bool readable = (g >= '0' && g <= '9') || g >= 256;
    if (readable && fx::ReadGlyphIdentity(gScreen.GetPixels(), gScreen.GetWidth(), at, y, colour) != g) return false;
    at += g >= 256 ? 24 : 14;
  }
  return true;
}

// ---- The test base ----

// The town tests' engine with the tables and banks above, the identity font,
// and the interface sounds recorded by frame number.
class TownScreenTest : public TownTest {
 protected:
  bool WantFont() override { return true; }
  std::vector<qt::ExtraMember> ExtraData() override { return TownScreenBanks(); }
  void ChangeTables(fx::TableFiles& tables) override { tables = TownScreenTables(types_); }
  void SetUp() override {
    TownTest::SetUp();
    if (HasFatalFailure()) return;
    sink_ = &sounds_;
    SetFrameSoundPlayer([](int32_t, int32_t, int32_t rate, const uint8_t*, int32_t) { sink_->push_back(rate - 1000); });
  }
  void TearDown() override {
    SetFrameSoundPlayer(nullptr);
    TownTest::TearDown();
  }
  // The interface sounds played since the last call, by frame number.
  std::vector<int32_t> TakeSounds() {
    std::vector<int32_t> s;
    s.swap(sounds_);
    return s;
  }
  // Restarts with other base-record types.
  void RestartWithTypes(const std::array<uint8_t, kTownBaseCount>& types) {
    types_ = types;
    Restart();
  }
  // One frame over a blank work image.
  void FreshFrame() {
    gScreen.Clear(0);
    h_->RunFrames(1);
  }

  std::array<uint8_t, kTownBaseCount> types_ = DefaultTownTypes();
  std::vector<int32_t> sounds_;
  static inline std::vector<int32_t>* sink_ = nullptr;
};

}  // namespace tt
