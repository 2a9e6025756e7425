// Shared set-up of the saved-game tests: the town tests' engine and tables,
// an interface bank whose frame sounds tell their frame (rate 1000 + frame),
// window frames of "ComAni.sf2" with a colour each where the save screens draw
// them, small portraits in "wbar3.sf2", towns 1 and 2 (four scenes of one
// message each) and 5 (a resume line), and rich saved games built byte by
// byte.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/campaign.h"
#include "engine/ani.h"
#include "fixtures/map_builders.h"
#include "fixtures/save_builders.h"
#include "fixtures/sf2_builder.h"
#include "fixtures/title_kit.h"
#include "town/save_screen.h"
#include "town/town_test_support.h"

namespace st {

// Where each window frame of the save screens puts its colour: frames are
// drawn at (48, 48) and carry their own offsets.
constexpr int32_t kWindowFrameBase = 232;
inline uint16_t FrameColour(int32_t frame) { return static_cast<uint16_t>(0x4000 | frame); }
// A 4 x 4 mark of each frame at a place of its own on the work image.
inline int32_t MarkX(int32_t frame) {
  if (frame >= 236 && frame <= 239) return 60;  // the row's left edge
  if (frame == 240) return 52;
  return 600 + 8 * (frame % 4);
}
inline int32_t MarkY(int32_t frame) {
  constexpr int32_t tops[4] = {60, 165, 274, 383};
  if (frame >= 236 && frame <= 239) return tops[frame - 236] + 10;
  if (frame == 240) return 0;  // relative to where the cursor frame is drawn
  if (frame == 284 || frame == 285) return 500;
  return 20;
}
inline uint16_t PortraitColour(int32_t frame) { return static_cast<uint16_t>(0x2000 | frame); }

inline fx::Bytes IntFaceWithSounds() {
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 8;
  for (int i = 0; i < 15; ++i) {
    fx::Sf2Frame f;
    f.sound = bank.AddSound({1, 8, 1000 + i, fx::Bytes(16, 128)});
    bank.AddFrame(f);
  }
  return fx::BuildSf2(bank);
}

inline fx::Bytes WindowBank() {
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 4;
  for (int32_t f = 0; f <= 285; ++f) {
    fx::Sf2Frame frame;
    const bool drawn = (f >= 232 && f <= 240) || f == 284 || f == 285;
    if (drawn) {
      const int32_t sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(bank.AddSolidTile(FrameColour(f)))});
      frame.parts.push_back({sprite, MarkX(f) - 48, MarkY(f) - (f == 240 ? 0 : 48), 0, 0, 0, 0});
    }
    bank.AddFrame(frame);
  }
  return fx::BuildSf2(bank);
}

inline fx::Bytes PortraitBank() {
  fx::Sf2Bank bank;
  bank.tileW = bank.tileH = 8;
  for (int32_t f = 0; f <= 28; ++f) {
    fx::Sf2Frame frame;
    const int32_t sprite = bank.AddSprite(1, 1, {static_cast<uint16_t>(bank.AddSolidTile(PortraitColour(f)))});
    frame.parts.push_back({sprite, 0, 0, 0, 0, 0, 0});
    bank.AddFrame(frame);
  }
  return fx::BuildSf2(bank);
}

// Counters in their kept form.
inline int32_t KeptMoney(int32_t real) { return static_cast<int32_t>(int64_t{real} - kMoneyBias); }
inline int32_t KeptPhase(int32_t real) { return static_cast<int32_t>(int64_t{real} - kPhaseBias); }

// A member or unit with every field set (non-zero keys, items, equipment,
// statuses, skills); `seed` makes each one different.
inline fx::SavedUnitSpec RichUnit(int32_t seed, int32_t base = 0) {
  fx::SavedUnitSpec s;
  fx::UnitSpec& u = s.unit;
  u.x = 48 * (2 + seed);
  u.y = 48 * 3;
  u.facing = static_cast<uint8_t>(seed % 4);
  u.itemCount = 3;
  u.items = {1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  u.equipped = {1, -1, -1};
  u.aiMode = static_cast<uint8_t>(seed % 8);
  u.aiParams = {1, static_cast<int8_t>(seed), -3, 4};
  u.end = static_cast<uint8_t>(seed % 2);
  u.group = seed % 3;
  u.dropItem = -1;
  u.dropMoney = 10 * seed;
  u.eventKind = static_cast<uint8_t>(1 + seed % 12);
  u.eventNum = static_cast<int16_t>(seed + 3);
  u.chr.key = 0x1111u * static_cast<uint32_t>(seed + 1);
  u.chr.attrs = {{5, 100 + seed}, {6, base}, {9, 1}};
  s.second.key = 0x9E3779B9u ^ static_cast<uint32_t>(seed * 977);
  s.second.attrs = {{3, 1}, {4, 1}, {5, 100 + seed}, {6, base}, {7, 0}, {8, 0}, {9, 10 + seed},
                    {11, 250 + seed}, {17, 40 - seed}, {18, 55}, {19, 12}, {20, 30}, {39, 1},
                    {70, 0}, {80, -1}};
  s.second.skills = {0, static_cast<int32_t>(seed), -1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return s;
}

// A saved game of `members` rich members in town `town`, scene `scene`.
inline fx::CityStateSpec RichState(int32_t town, int32_t members, int32_t scene, int32_t seed = 0) {
  fx::CityStateSpec s;
  s.town = town;
  for (int32_t k = 0; k < members; ++k) s.members.push_back(RichUnit(k + seed, k % 2));
  s.campaign.money = KeptMoney(12345 + seed);
  s.campaign.mapNumber = -1;
  s.campaign.phase = KeptPhase(7 + seed);
  s.campaign.eventPhase = KeptPhase(7 + seed);
  s.campaign.winText = "擊敗敵人";
  s.campaign.loseText = "我方全滅";
  for (int i = 0; i < 48; ++i) s.campaign.variables[static_cast<size_t>(i)] = (i % 3 == 0 ? -1 : 1) * (i * 37 + seed);
  s.campaign.rating = KeptMoney(90000 + seed);
  s.campaign.menuFrame = 1;
  for (int i = 0; i < 128; ++i) s.campaign.bag.push_back((i + seed) % 2);
  s.campaign.townScene = scene;
  for (size_t i = 0; i < 64; ++i) s.flags[i] = static_cast<uint8_t>(i * 13 + seed);
  s.flags[0] = 1;  // "開始" set: the flag table's first flag
  return s;
}

inline fx::Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return fx::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

// Town 5 resumes the suspended battle, or goes on to its flag and message.
inline const char* const kResumeTown = "scene 0\n resume\n setflag 雲霧 1\nwait:\n say 0\n goto wait\n";

class SaveTest : public tt::TownTest {
 protected:
  bool WantFont() override { return true; }
  std::vector<qt::ExtraMember> ExtraData() override {
    return {{"Data", "IntFace.sf2", IntFaceWithSounds()},
            {"Data", "ComAni.sf2", WindowBank()},
            {"Data", "wbar3.sf2", PortraitBank()},
            {"Data", "Title.sf2", fx::TitleKitTitle()},
            {"Data", "Cusor.sf2", fx::SolidGroupBank({1, 2, 3, 4, 5, 6})},
            {"Data", "RangAni.sf2", fx::SolidGroupBank({7, 8, 9})}};
  }
  // Music for maps 0-9.
  void ChangeTables(fx::TableFiles& tables) override {
    std::vector<std::array<uint8_t, 2>> music;
    for (uint8_t m = 0; m < 10; ++m) music.push_back({static_cast<uint8_t>(m + 1), 1});
    tables.Set("MUSIC.dat", fx::MusicFile(music));
  }
  void SetUp() override {
    tt::TownTest::SetUp();
    if (HasFatalFailure()) return;
    InstallSaveScreens();
    sink_ = &sounds_;
    SetFrameSoundPlayer([](int32_t, int32_t, int32_t rate, const uint8_t*, int32_t) { sink_->push_back(rate - 1000); });
    // Towns 1 and 2, four scenes each; every scene shows its message and stops.
    std::string one, two;
    for (int s = 0; s < 4; ++s) {
      one += "scene " + std::to_string(s) + "\n say " + std::to_string(s) + "\n goto 0\n";
      two += "scene " + std::to_string(s) + "\n say " + std::to_string(s) + "\n goto 0\n";
    }
    fx::WriteFile(h_->DataDir() + "/City.dat",
                  fx::BuildArchive({{"CITY01.DAT", fx::AssembleTown(one)},
                                    {"CITY01.TXT", fx::BuildMessageText({"一", "二", "三", "四"})},
                                    {"CITY02.DAT", fx::AssembleTown(two)},
                                    {"CITY02.TXT", fx::BuildMessageText({"甲", "乙", "丙", "丁"})},
                                    {"CITY05.DAT", fx::AssembleTown(kResumeTown)},
                                    {"CITY05.TXT", fx::BuildMessageText({"好"})}}));
  }
  void TearDown() override {
    SetFrameSoundPlayer(nullptr);
    tt::TownTest::TearDown();
  }
  std::string SavePath(const std::string& name) const { return h_->DataDir() + "/" + name; }
  void WriteSave(const std::string& name, const fx::Bytes& data) const { fx::WriteFile(SavePath(name), data); }
  std::vector<int32_t> TakeSounds() {
    std::vector<int32_t> s;
    s.swap(sounds_);
    return s;
  }

  std::vector<int32_t> sounds_;
  static inline std::vector<int32_t>* sink_ = nullptr;
};

}  // namespace st
