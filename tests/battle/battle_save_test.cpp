// Saved games whole: the size of a battle save, the round trip of every slot
// (four town slots, the suspended battle and ten quick slots), failures of
// the writer seen from the game, and files that must be refused before
// anything changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/entry_points.h"
#include "battle/saved_game.h"
#include "battle/scene.h"
#include "data/chest.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "events/sceeve.h"
#include "fixtures/map_builders.h"
#include "platform/save_file.h"
#include "town/load_screen.h"
#include "town/save_screen.h"
#include "town/save_test_support.h"
#include "town/title.h"

namespace {

using st::RichState;
using st::RichUnit;

// Map n: two party slots (the roster's first members), `units` enemies of
// base record 1 and `chests` chests on tiles naming records 1..chests.
fx::MapSet BattleMap(int32_t n, int32_t units, int32_t chests) {
  fx::MapSet m;
  m.number = n;
  m.grid = fx::OpenGrid(20, 12);
  m.slots = {fx::PartySlotRecord({.id = -1}), fx::PartySlotRecord({.id = -1})};
  m.positions = {{1, 1}, {2, 1}};
  for (int32_t i = 0; i < units; ++i) {
    m.units.push_back(fx::MapUnitRecord({.base = 1, .level = 2, .camp = 3}));
    m.positions.push_back({1 + i % 18, 3 + i / 18});
  }
  m.chests.push_back(fx::BuildChestRecord({.flag = "無"}));
  for (int32_t i = 0; i < chests; ++i) {
    m.chests.push_back(fx::BuildChestRecord({.kind = 1, .money = 10 * (i + 1), .flag = i % 2 ? "雲霧" : "戰鬥中"}));
    m.grid.At(3 + i, 8)[2] = static_cast<uint8_t>(i + 1);
  }
  m.iconFiles = {{"Icon000.sf2", fx::SolidUnitBank(12)}, {"Icon001.sf2", fx::SolidUnitBank(13)}};
  return m;
}

class BattleSaveTest : public st::SaveTest {
 protected:
  void SetUp() override {
    st::SaveTest::SetUp();
    if (HasFatalFailure()) return;
    for (int32_t n : {0, 4, 7}) fx::WriteLoose(h_->DataDir(), BattleMap(n, n == 7 ? 3 : 10, n == 7 ? 1 : 3).Files());
  }
  // Town 1 at scene 3 with a rich party of five, then map n.
  void StartBattle(int32_t map) {
    ASSERT_TRUE(gCity.LoadData(fx::BuildCityState(RichState(1, 5, 3))));
    ASSERT_TRUE(gScene.LoadMap(map, gCity));
    ClearLog();
  }
  // Units moved, wounded and done, a chest opened, phase 7.
  static void Play() {
    for (int32_t k = 0; k < gScene.GetIconCount(); ++k) {
      clIcon* u = gScene.GetIcon(k);
      u->SetPos(48 * (k % 10), 48 * (4 + k / 10));
      u->GetCharData()->SetData(attr::kHP, 1 + k);
      u->SetEnd(static_cast<uint8_t>(k % 2));
      u->SetDir(k % 4);
    }
    if (gScene.GetChestCount() > 0) gScene.GetChest(0)->SetOpened();
    gScene.SetPhase(7);
    gScene.SetEventCounter(7);
    gScene.SetMoney(4321);
  }
  // Every field of the game and the map different from what was saved.
  static void ChangeEverything() {
    fx::CityStateSpec other = RichState(2, 7, 1, 9);
    other.campaign.mapNumber = gScene.GetMapNumber();  // the map shown stays the map shown
    gCity.RestoreData(fx::BuildCityState(other));
    for (int32_t k = 0; k < gScene.GetIconCount(); ++k) {
      const fx::Bytes image = fx::BuildUnitSaveImage(RichUnit(30 + k).unit, RichUnit(30 + k).second);
      gScene.GetIcon(k)->Load(image, gScene.GetViewXPtr(), gScene.GetViewYPtr());
    }
    gFlagMap.SetFlag("戰鬥中", true);
    gFlagMap.SetFlag("雲霧", true);
  }
  std::string BattleFile(const std::string& slot) const { return SavePath("VEK" + slot + ".SAV"); }
  static fx::Bytes GameImage() {
    fx::Bytes b;
    gCity.SaveData(b);
    return b;
  }
};

TEST_F(BattleSaveTest, APartyOfFiveOnAMapOfTwelveUnitsAndThreeChests) {
  StartBattle(4);
  ASSERT_EQ(gScene.GetIconCount(), 12);
  ASSERT_EQ(gScene.GetChestCount(), 3);
  ASSERT_TRUE(battle_entry::SaveBattle(""));
  const fx::Bytes file = st::ReadFile(BattleFile(""));
  EXPECT_EQ(file.size(), 887u + 3050u + 7320u + 75u);
  EXPECT_EQ(file.size(), 11332u);
  EXPECT_EQ(saved_game::ReadI32(file, 4), 5);
  EXPECT_EQ(saved_game::ReadI32(file, 12), 4);  // the map number at file offset 12
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(BattleSaveTest, TheTownsResumeLineResumesOnlyASoundSuspendedBattle) {
  // No suspended battle: the town stays and its next line runs next frame.
  gCity.LoadCity(5);
  h_->RunFrames(1);
  EXPECT_TRUE(gCity.HasScript());
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));
  EXPECT_TRUE(LogLines().empty());

  // A suspended battle on map 4, then a damaged copy of it.
  StartBattle(4);
  Play();
  gFlagMap.SetFlag("雲霧", false);
  ASSERT_TRUE(battle_entry::SaveBattle(""));
  const fx::Bytes good = st::ReadFile(BattleFile(""));
  const int32_t x = gScene.GetIcon(5)->GetX(), hp = gScene.GetIcon(5)->GetCharData()->GetData(attr::kHP);
  gScene.Release();
  WriteSave("VEK.SAV", fx::Bytes(good.begin(), good.end() - 25));
  gCity.LoadCity(5);
  ClearLog();
  h_->RunFrames(1);
  EXPECT_TRUE(gCity.HasScript());
  EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔資料不正確: VEK.SAV"});
  h_->RunFrames(1);
  EXPECT_TRUE(gFlagMap.GetFlag("雲霧"));

  // The sound one: the town is released and the battle resumes on its map.
  WriteSave("VEK.SAV", good);
  gCity.LoadCity(5);
  ClearLog();
  h_->RunFrames(1);
  EXPECT_FALSE(gCity.HasScript());
  ASSERT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_EQ(gScene.GetMapNumber(), 4);
  EXPECT_EQ(gScene.GetIcon(5)->GetX(), x);
  EXPECT_EQ(gScene.GetIcon(5)->GetCharData()->GetData(attr::kHP), hp);
  EXPECT_FALSE(gFlagMap.GetFlag("雲霧"));
  EXPECT_EQ(gScene.GetPhase(), 7);
  EXPECT_TRUE(LogLines().empty());
}

class SaveRoundTrip : public BattleSaveTest {};

TEST_F(SaveRoundTrip, EverySlotGivesBackEveryField) {
  struct Row {
    std::string slot;  // "1"-"4" town slots, else a battle slot text
    int32_t savedMap = 4, shownMap = 4;
  };
  std::vector<Row> rows = {{"1"}, {"2"}, {"3"}, {"4"}, {""}};
  for (int q = 0; q < 10; ++q) rows.push_back({(q < 10 ? "0" : "") + std::to_string(q)});
  rows[5 + 5].savedMap = 7;  // quick slot 5 holds map 7 while map 4 is shown
  rows[5 + 5].shownMap = 4;
  for (const Row& row : rows) {
    SCOPED_TRACE("slot '" + row.slot + "'");
    const bool town = row.slot.size() == 1;
    if (town) {
      // A rich town state, saved through the save screen.
      ASSERT_TRUE(gCity.LoadData(fx::BuildCityState(RichState(1, 5, 3))));
      const int32_t slot = std::stoi(row.slot);
      gSave.Open();
      for (int32_t i = 0; i < slot - 1; ++i) Press(clKeyInput::kDown);
      Press(13);
      const fx::Bytes saved = st::ReadFile(SavePath(clSlotList::SlotFileName(slot)));
      EXPECT_EQ(fx::FirstSaveDifference(fx::BuildCityState(RichState(1, 5, 3)), saved), "");
      gCity.LoadData(fx::BuildCityState(RichState(2, 7, 1, 9)));
      EXPECT_NE(fx::FirstSaveDifference(GameImage(), saved), "");
      gLoad.Open(&gCity);
      for (int32_t i = 0; i < slot - 1; ++i) Press(clKeyInput::kDown);
      Press(13);
      EXPECT_EQ(gEngine.GetProcess(), &gCity);
      EXPECT_EQ(gCity.GetTownNumber(), 1);
      EXPECT_EQ(gCity.GetScene(), 3);
      const fx::Bytes again = GameImage();
      EXPECT_EQ(fx::FirstSaveDifference(saved, again), "");
      EXPECT_EQ(saved, again);
      continue;
    }
    StartBattle(row.savedMap);
    Play();
    ASSERT_TRUE(battle_entry::SaveBattle(row.slot.c_str()));
    const int32_t units = gScene.GetIconCount(), chests = gScene.GetChestCount();
    const fx::Bytes saved = st::ReadFile(BattleFile(row.slot));
    if (row.shownMap != row.savedMap) {
      ASSERT_TRUE(gScene.LoadMap(row.shownMap, gCity));
      ChangeEverything();
    } else {
      ChangeEverything();
      // A scene event running on the same map goes on through the load.
      const int32_t glide = gScene.MoveCursorTo(480, 240, 0);
      ASSERT_GE(glide, 0);
      ASSERT_TRUE(gScene.IsSceneEventActive(glide));
      ASSERT_TRUE(battle_entry::LoadBattle(row.slot.c_str()));
      EXPECT_TRUE(gScene.IsSceneEventActive(glide));
    }
    if (row.shownMap != row.savedMap) {
      ASSERT_TRUE(battle_entry::LoadBattle(row.slot.c_str()));
    }
    EXPECT_EQ(gScene.GetMapNumber(), row.savedMap);
    EXPECT_EQ(gEngine.GetProcess(), &gScene);
    // The saved phase's turn events are not raised again: both counters come back.
    EXPECT_EQ(gScene.GetPhase(), 7);
    EXPECT_EQ(gScene.GetEventCounter(), 7);
    EXPECT_EQ(gScene.GetMoney(), 4321);
    if (chests > 0) {
      EXPECT_TRUE(gScene.GetChest(0)->IsOpened());
    }
    ASSERT_TRUE(battle_entry::SaveBattle(row.slot.c_str()));
    const fx::Bytes again = st::ReadFile(BattleFile(row.slot));
    EXPECT_EQ(fx::FirstSaveDifference(saved, again, units, chests), "");
    EXPECT_EQ(saved, again);
    // Every unit is drawn against the view again and wears its bank.
    for (int32_t k = 0; k < units; ++k) EXPECT_NE(gScene.GetIcon(k)->GetSpriteData(), nullptr) << k;
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
  }
}

TEST_F(SaveRoundTrip, AMapZeroSaveResumedFromTheTitleLoadsItsMap) {
  StartBattle(0);
  Play();
  ASSERT_TRUE(battle_entry::SaveBattle(""));
  const fx::Bytes saved = st::ReadFile(BattleFile(""));
  gScene.Release();
  EXPECT_EQ(gScene.GetMapNumber(), 0);  // a released map 0 stays 0
  gCity.LoadCity(0);
  ASSERT_EQ(gEngine.GetProcess(), &gTitle);
  ASSERT_TRUE(gTitle.HasPicture());
  ClearLog();
  ASSERT_TRUE(battle_entry::LoadBattle(""));
  EXPECT_EQ(gEngine.GetProcess(), &gScene);
  EXPECT_EQ(gScene.GetIconCount(), 12);
  EXPECT_FALSE(gTitle.HasPicture());
  ASSERT_TRUE(battle_entry::SaveBattle(""));
  EXPECT_EQ(st::ReadFile(BattleFile("")), saved);
}

class SaveFaultInjection : public BattleSaveTest {};

TEST_F(SaveFaultInjection, AFailedWriteKeepsTheOldSaveAndSaysSo) {
  ASSERT_TRUE(gCity.LoadData(fx::BuildCityState(RichState(1, 2, 1))));
  gSave.Open();
  Press(13);  // the old save in slot 1
  const fx::Bytes old = st::ReadFile(SavePath("Vek001.sav"));
  ASSERT_EQ(old.size(), 887u + 2 * 610u);
  const int64_t listed = gSave.GetPlaySeconds(0);
  ASSERT_TRUE(gCity.LoadData(fx::BuildCityState(RichState(2, 3, 2, 4))));
  const size_t n = 887 + 3 * 610;
  const struct {
    const char* name;
    plat::SaveFault fault;
  } cases[] = {
      {"byte 0", {.step = plat::SaveStep::kWrite, .failAtByte = 0}},
      {"byte 1", {.step = plat::SaveStep::kWrite, .failAtByte = 1}},
      {"half-way", {.step = plat::SaveStep::kWrite, .failAtByte = n / 2}},
      {"one before the end", {.step = plat::SaveStep::kWrite, .failAtByte = n - 1}},
      {"fsync", {.step = plat::SaveStep::kFsync}},
      {"rename", {.step = plat::SaveStep::kRename}},
      {"read-only folder", {.step = plat::SaveStep::kOpen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    gSave.Open();
    plat::SetSaveFault(c.fault);
    Press(13);
    plat::ClearSaveFault();
    EXPECT_EQ(st::ReadFile(SavePath("Vek001.sav")), old);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"無法寫入存檔: Vek001.sav"});
    EXPECT_EQ(gSave.GetPlaySeconds(0), listed);
    EXPECT_EQ(gSave.GetMemberCount(0), 2);
    EXPECT_FALSE(st::FileExists(SavePath(plat::SaveTempName("Vek001.sav"))));
    // A battle save answers false the same way.
    plat::SetSaveFault(c.fault);
    EXPECT_FALSE(battle_entry::SaveBattle("03"));
    plat::ClearSaveFault();
    EXPECT_FALSE(st::FileExists(BattleFile("03")));
  }
}

// Files refused before anything changes: the log line, false, the game's
// record, the current screen and the title picture as they were, and the
// slot listed as empty.
class CorruptSaves : public BattleSaveTest {};

TEST_F(CorruptSaves, SlotFilesAreCheckedWhole) {
  const fx::Bytes good = fx::BuildCityState(RichState(1, 45, 2));
  struct Case {
    const char* name;
    fx::Bytes file;
  };
  auto withCount = [&](int32_t n) {
    fx::Bytes b = good;
    saved_game::WriteI32(b, 4, n);
    return b;
  };
  fx::Bytes plusOne = good, minusOne = good, cut = good;
  plusOne.push_back(0);
  minusOne.pop_back();
  cut.resize(823 + 610 * 44 + 300);  // inside member 44
  fx::CityStateSpec missingTown = RichState(3, 2, 0);
  const std::vector<Case> cases = {
      {"886 bytes", fx::Bytes(good.begin(), good.begin() + 886)},
      {"51 members", withCount(51)},
      {"-1 members", withCount(-1)},
      {"45 members cut inside member 44", cut},
      {"one byte more", plusOne},
      {"one byte less", minusOne},
      {"a town without its script", fx::BuildCityState(missingTown)},
  };
  ASSERT_TRUE(gCity.LoadData(fx::BuildCityState(RichState(2, 3, 1, 6))));
  const fx::Bytes before = GameImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSave("Vek001.sav", c.file);
    ClearLog();
    gLoad.Open(&gCity);
    EXPECT_EQ(gLoad.GetPlaySeconds(0), 0);
    EXPECT_EQ(std::string(gLoad.GetTitle(0)), "");
    Press(13);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔資料不正確: Vek001.sav"});
    EXPECT_EQ(gEngine.GetProcess(), &gLoad);
    EXPECT_EQ(GameImage(), before);
    EXPECT_FALSE(gCity.LoadData(c.file));
    EXPECT_EQ(GameImage(), before);
  }
  // From the title: its picture stays and the load screen stays open.
  gCity.LoadCity(0);
  ASSERT_TRUE(gTitle.HasPicture());
  ClearLog();
  gLoad.Open(&gTitle);
  Press(13);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔資料不正確: Vek001.sav"});
  EXPECT_EQ(gEngine.GetProcess(), &gLoad);
  EXPECT_TRUE(gTitle.HasPicture());
  EXPECT_EQ(GameImage(), before);
}

TEST_F(CorruptSaves, BattleSavesAreCheckedAgainstTheirMap) {
  StartBattle(4);
  Play();
  ASSERT_TRUE(battle_entry::SaveBattle("01"));
  const fx::Bytes good = st::ReadFile(BattleFile("01"));
  // The same game on map 7 (3 + 2 units, 1 chest) with map 4's pieces.
  fx::Bytes otherMap = good;
  saved_game::WriteI32(otherMap, 12, 7);
  fx::Bytes badChest = good;
  badChest[good.size() - 25 + 8] = 'Z';  // the last chest names no flag
  fx::Bytes badCount = good;
  saved_game::WriteI32(badCount, 4, 51);
  fx::Bytes shortFile(good.begin(), good.end() - 1), longFile = good;
  longFile.push_back(1);
  struct Case {
    const char* name;
    fx::Bytes file;
  };
  const std::vector<Case> cases = {{"other unit and chest counts", otherMap},
                                   {"a chest failing its checks", badChest},
                                   {"51 members", badCount},
                                   {"one byte less", shortFile},
                                   {"one byte more", longFile}};
  ChangeEverything();
  const fx::Bytes before = GameImage();
  const clIcon* unit = gScene.GetIcon(3);
  const int32_t x = unit->GetX(), hp = unit->GetCharData()->GetData(attr::kHP);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSave("VEK01.SAV", c.file);
    ClearLog();
    EXPECT_FALSE(gScene.CheckBattleSave("01"));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔資料不正確: VEK01.SAV"});
    ClearLog();
    EXPECT_FALSE(battle_entry::LoadBattle("01"));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔資料不正確: VEK01.SAV"});
    EXPECT_EQ(GameImage(), before);
    EXPECT_EQ(gScene.GetMapNumber(), 4);
    EXPECT_EQ(gEngine.GetProcess(), &gScene);
    EXPECT_EQ(gScene.GetIcon(3)->GetX(), x);
    EXPECT_EQ(gScene.GetIcon(3)->GetCharData()->GetData(attr::kHP), hp);
  }
  // A missing file: false and no line at all.
  ClearLog();
  EXPECT_FALSE(gScene.CheckBattleSave("08"));
  EXPECT_FALSE(battle_entry::LoadBattle("08"));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CorruptSaves, TheTitleKeepsItsPictureWhenTheSuspendedBattleIsRefused) {
  StartBattle(4);
  ASSERT_TRUE(battle_entry::SaveBattle(""));
  fx::Bytes bad = st::ReadFile(BattleFile(""));
  bad.pop_back();
  WriteSave("VEK.SAV", bad);
  gScene.Release();
  gCity.LoadCity(0);
  ASSERT_EQ(gEngine.GetProcess(), &gTitle);
  ASSERT_TRUE(gTitle.HasPicture());
  const fx::Bytes before = GameImage();
  ClearLog();
  Press(clKeyInput::kDown);
  Press(clKeyInput::kDown);
  Press(13);  // "繼續戰鬥"
  EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔資料不正確: VEK.SAV"});
  EXPECT_EQ(gEngine.GetProcess(), &gTitle);
  EXPECT_TRUE(gTitle.HasPicture());
  EXPECT_EQ(GameImage(), before);
}

TEST_F(CorruptSaves, BattleSavesAreCheckedForTheirTownAsSlotsAre) {
  StartBattle(4);
  Play();
  ASSERT_TRUE(battle_entry::SaveBattle("02"));
  const fx::Bytes saved = st::ReadFile(BattleFile("02"));
  ASSERT_EQ(saved_game::ReadI32(saved, 0), 1);
  struct Case {
    int32_t town;
    bool sound;
  };
  // Towns 1, 2 and 5 have their files; town 3 has none; 0 is the title.
  const Case cases[] = {{-1, false}, {-2147483647 - 1, false}, {0, false}, {3, false}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.town);
    fx::Bytes file = saved;
    saved_game::WriteI32(file, 0, c.town);
    WriteSave("VEK02.SAV", file);
    ChangeEverything();
    gCity.KeepTownNumber(1);
    const fx::Bytes before = GameImage();
    const int32_t x = gScene.GetIcon(3)->GetX();
    ClearLog();
    EXPECT_EQ(gScene.CheckBattleSave("02"), c.sound);
    EXPECT_EQ(battle_entry::LoadBattle("02"), c.sound);
    EXPECT_EQ(gEngine.GetProcess(), &gScene);
    EXPECT_EQ(gScene.GetMapNumber(), 4);
    if (!c.sound) {
      EXPECT_EQ(LogLines(), (std::vector<std::string>{"存檔資料不正確: VEK02.SAV", "存檔資料不正確: VEK02.SAV"}));
      EXPECT_EQ(GameImage(), before);
      EXPECT_EQ(gScene.GetIcon(3)->GetX(), x);
      EXPECT_EQ(gCity.GetTownNumber(), 1);
    } else {
      EXPECT_TRUE(LogLines().empty());
      EXPECT_EQ(gScene.GetMoney(), 4321);
      EXPECT_EQ(gScene.GetIcon(3)->GetX(), 48 * 3);
      // The resumed battle keeps the town it names for its own saves.
      EXPECT_EQ(gCity.GetTownNumber(), 2);
    }
  }
}

TEST_F(SaveRoundTrip, ABattleResumedFromTheTitleAtStartNamesItsTownInItsNextSave) {
  StartBattle(4);
  Play();
  ASSERT_TRUE(battle_entry::SaveBattle(""));
  gScene.Release();
  // As the program starts: no town was ever loaded, the title is shown.
  gCity.Reset();
  ASSERT_EQ(gCity.GetTownNumber(), 0);
  gCity.LoadCity(0);
  ASSERT_EQ(gEngine.GetProcess(), &gTitle);
  ClearLog();
  ASSERT_TRUE(battle_entry::LoadBattle(""));
  EXPECT_EQ(gCity.GetTownNumber(), 1);
  ASSERT_TRUE(battle_entry::SaveBattle("05"));
  const fx::Bytes again = st::ReadFile(BattleFile("05"));
  EXPECT_EQ(saved_game::ReadI32(again, 0), 1);
  EXPECT_TRUE(battle_entry::LoadBattle("05"));
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
