// Shared set-up of the computer-turn tests: the command-screen world with
// its tables, banks and combat descriptions, and helpers to read the
// driver's queue and to take the units' own events away.
#pragma once
#include <vector>

#include "commands/command_test_support.h"
#include "commands/computer_turn.h"
#include "battle/damage_numbers.h"
#include "data/musicdata.h"

namespace cpt {

inline std::vector<int32_t> QueueOf(const clComputerTurn& d) {
  std::vector<int32_t> q;
  for (int32_t i = 0; i < d.GetQueueLength(); ++i) q.push_back(d.GetQueued(i));
  return q;
}

// The computer-turn world, for tests that set it up within a larger one.
class ComputerSetup : public cmt::CommandSetup {
 public:
  void Init() {
    cmt::CommandSetup::Init();
    InstallComputerEntries();
    // Phase banners without frames: each ends in the frame it starts in.
    w.Put("Data", "EPH.sf2", qt::EmptyBank());
    w.Put("Data", "PPH.sf2", qt::EmptyBank());
  }
  // Between the cases of a table: no units, no driver state, an empty log.
  static void Fresh() {
    gScene.Reset();
    gSceEve.Reset();
    gComputerTurn.Reset();
    gPhaseBanner.Reset();
    gDamageNumbers.Reset();
    gEngine.SetProcess(nullptr);
    ClearLog();
  }
  // Units without their own events (the event file stays).
  static void NoUnitEvents() {
    for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
      clIcon* icon = gScene.GetIcon(i);
      UnitRecord rec = icon->GetRecord();
      rec.eventKind = 0;
      rec.eventNum = 0;
      // Init clears the battle-only counters; keep them.
      std::array<int32_t, 18> counters{};
      for (int32_t n = 21; n <= 38; ++n) counters[static_cast<size_t>(n - 21)] = icon->GetCharData()->GetData(n);
      icon->Init(icon->GetSpriteImage(), rec);
      for (int32_t n = 21; n <= 38; ++n) icon->GetCharData()->SetData(n, counters[static_cast<size_t>(n - 21)]);
    }
  }
  // Places the drawing; the units' stored attributes are written again
  // afterwards (placing gives every unit its event and clears the counters).
  void Place(const std::vector<std::string>& rows, const std::vector<fx::BattleUnit>& units) {
    cmt::CommandSetup::Place(rows, units);
    for (size_t i = 0; i < units.size(); ++i)
      for (const auto& [no, value] : units[i].attrs)
        gScene.GetIcon(world[units[i].letter])->GetCharData()->SetData(no, value);
    gMusicData.LoadFrom(*tables.Find("MUSIC.dat"));
  }
  static void Mind(int32_t unit, uint8_t mode, std::array<int32_t, 4> params = {-1, -1, -1, -1}) {
    clIcon* icon = gScene.GetIcon(unit);
    icon->SetAIMode(mode);
    for (int32_t i = 0; i < 4; ++i) icon->SetAIParam(i, params[static_cast<size_t>(i)]);
  }
};

class ComputerWorld : public ::testing::Test, public ComputerSetup {
 protected:
  void SetUp() override { Init(); }
  void TearDown() override { Finish(); }
};

}  // namespace cpt
