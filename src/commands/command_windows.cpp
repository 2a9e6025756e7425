// The first lines of the battle windows that the command menu and the
// sequencer open, and the command screens' entry points of the battle scene.
#include "commands/command_windows.h"

#include "battle/entry_points.h"
#include "commands/action_run.h"
#include "commands/battle_equip.h"
#include "commands/item_drop.h"
#include "commands/item_trade.h"
#include "commands/item_use.h"
#include "commands/command_menu.h"
#include "commands/computer_turn.h"
#include "commands/move_select.h"
#include "commands/popmsg.h"
#include "commands/system_menu.h"
#include "commands/target_select.h"
#include "data/equip_preview.h"
#include "engine/engine.h"


// Hands the battle scene callbacks into the command screens and puts those screens back to their
// start state. The scene opens the system menu, the status screen and move selection through
// gBattleEntries and asks there which screen is active. The lambdas capture nothing and name
// global objects, so the installed entries stay valid after ResetCommandScreens.
void InstallCommandEntries() {
  gBattleEntries.openSystemMenu = [] { gSystemMenu.Open(); };
  gBattleEntries.openStatus = [](int32_t unit) { gStatus.Open(unit); };
  gBattleEntries.startMoveSelect = [](int32_t unit) { gMoveSelect.Start(unit); };
  gBattleEntries.isTargetSelection = [](const clProcess* screen) { return screen == &gTargetSelect; };
  // The move selection counts only in its kChoosing state; in another state the same screen
  // answers false.
  gBattleEntries.isChoosingDestination = [](const clProcess* screen) {
    return screen == &gMoveSelect && gMoveSelect.GetState() == clMoveSelect::kChoosing;
  };
}

void ResetCommandScreens() {
  gMoveSelect.Reset();
  gCommandMenu.Reset();
  gTargetSelect.Reset();
  gAttackDone.Reset();
  gSkillDone.Reset();
  gItemDone.Reset();
  gActionRun.Reset();
  gPopMsg.Reset();
  gStatus.Reset();
  gSkillMenu.Reset();
  gItemMenu.Reset();
  gItemUse.Reset();
  gBattleEquip.Reset();
  gItemDrop.Reset();
  gItemTrade.Reset();
  gEquipPreview.Reset();
  gComputerTurn.Reset();
  gPhaseBanner.Reset();
  // This switch is a file variable of computer_choice.cpp, not a screen member, so it is put back
  // by its own call.
  SetChoicePlainWork(false);
}
