// The battle windows the command menu and the sequencer open: the unit status
// screen, the skill window and the item sub-menu, each with a header of its
// own, included here for the callers.
#pragma once
#include <cstdint>

#include "commands/item_menu.h"
#include "commands/skill_menu.h"
#include "commands/status.h"
#include "engine/process.h"

// Installs the command screens' entry points of the battle scene.
void InstallCommandEntries();
// Puts every command screen back to its program-start state.
void ResetCommandScreens();
