/*
 * Forwards each battle_entry call to the function held in gBattleEntries at that moment, so
 * installing or resetting an entry takes effect on the next call. The null tests live here and
 * callers need none of their own.
 */
#include "battle/entry_points.h"

BattleEntryPoints gBattleEntries;

void ResetBattleEntries() { gBattleEntries = BattleEntryPoints(); }

namespace battle_entry {

void OpenSystemMenu() {
  if (gBattleEntries.openSystemMenu != nullptr) gBattleEntries.openSystemMenu();
}
void StartMoveSelect(int32_t unit) {
  if (gBattleEntries.startMoveSelect != nullptr) gBattleEntries.startMoveSelect(unit);
}
void OpenStatus(int32_t unit) {
  if (gBattleEntries.openStatus != nullptr) gBattleEntries.openStatus(unit);
}
void StartComputerTurn() {
  if (gBattleEntries.startComputerTurn != nullptr) gBattleEntries.startComputerTurn();
}
void CheckTurnEvent(clProcess* returnScreen) {
  if (gBattleEntries.checkTurnEvent != nullptr) gBattleEntries.checkTurnEvent(returnScreen);
}
bool SaveBattle(const char* slot) {
  // False means either that no function is installed or that the installed one answered false; the
  // caller cannot tell which.
  return gBattleEntries.saveBattle != nullptr && gBattleEntries.saveBattle(slot);
}
bool LoadBattle(const char* slot) {
  return gBattleEntries.loadBattle != nullptr && gBattleEntries.loadBattle(slot);
}
bool IsTargetSelection(const clProcess* screen) {
  // A null screen is answered here, so an installed function is never asked about one.
  return screen != nullptr && gBattleEntries.isTargetSelection != nullptr && gBattleEntries.isTargetSelection(screen);
}
bool IsChoosingDestination(const clProcess* screen) {
  return screen != nullptr && gBattleEntries.isChoosingDestination != nullptr &&
         gBattleEntries.isChoosingDestination(screen);
}

}  // namespace battle_entry
