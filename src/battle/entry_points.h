// Entry points of the battle screens that the battle scene opens or asks
// about. Each screen installs its own function here when it is built; until
// then the default does nothing (the saves answer false, the identity checks
// answer false). Tests install recorders.
#pragma once
#include <cstdint>

class clProcess;

struct BattleEntryPoints {
  // The battle system menu over the map.
  void (*openSystemMenu)() = nullptr;
  // The move selection for an own unit able to act.
  void (*startMoveSelect)(int32_t unit) = nullptr;
  // The status screen of a unit.
  void (*openStatus)(int32_t unit) = nullptr;
  // Hands the play to the computer sides.
  void (*startComputerTurn)() = nullptr;
  // The event runner's turn-event check, with the screen to return to.
  void (*checkTurnEvent)(clProcess* returnScreen) = nullptr;
  // Battle saves under a slot text ("" the suspended battle, "00"-"09" quick slots).
  bool (*saveBattle)(const char* slot) = nullptr;
  bool (*loadBattle)(const char* slot) = nullptr;
  // Whether a screen is the target selection, or the move selection while it
  // chooses the destination (the unit panel shows under both).
  bool (*isTargetSelection)(const clProcess* screen) = nullptr;
  bool (*isChoosingDestination)(const clProcess* screen) = nullptr;
};

extern BattleEntryPoints gBattleEntries;

// Every entry back to its default.
void ResetBattleEntries();

// Callers go through these: each does nothing (or answers false) while its
// entry is empty.
namespace battle_entry {
void OpenSystemMenu();
void StartMoveSelect(int32_t unit);
void OpenStatus(int32_t unit);
void StartComputerTurn();
void CheckTurnEvent(clProcess* returnScreen);
bool SaveBattle(const char* slot);
bool LoadBattle(const char* slot);
bool IsTargetSelection(const clProcess* screen);
bool IsChoosingDestination(const clProcess* screen);
}  // namespace battle_entry
