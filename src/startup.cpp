// The start-up unit: the game's own part of the start and of every frame,
// above every layer. The engine runs its own start-up steps (display, colour
// tables, work images, font, sound, shared banks, snapshot, key delay), then
// hands over here; each frame it runs the game step here before the screen's
// update.
#include "battle/scene.h"
#include "commands/command_windows.h"
#include "commands/computer_turn.h"
#include "data/basedata.h"
#include "data/classdata.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "data/mapeffdata.h"
#include "data/musicdata.h"
#include "data/namedata.h"
#include "data/property.h"
#include "data/skilldata.h"
#include "engine/engine.h"
#include "engine/movie.h"
#include "engine/music.h"
#include "events/sceeve.h"
#include "town/city.h"
#include "town/ending.h"
#include "town/newgame.h"
#include "town/party_view.h"
#include "town/save_screen.h"
#include "town/shop_buy.h"

bool RunGameStartSteps() {
  // 14-16. Names, music, movies.
  gNameData.Load();
  InitMusic();
  gMoviePlayer.Init();

  // 17. Tables, the first failure ending the start.
  if (!gFlagMap.Load() || !ItemData.Load() || !gBaseData.Load() || !gClassData.Load() || !SkillData.Load() ||
      !gMapEffData.Load() || !gProperty.Load() || !gMusicData.Load())
    return false;

  // 18. The campaign from nothing: no party, the battle scene's defaults
  // (empty item bag, menu frame flag off, rating and money 0), the flags as
  // loaded. Every new game starts the same way.
  StartFreshCampaign();

  // The battle scene reaches the event runner's turn-event check through its entry.
  InstallEventEntries();
  // And the command screens through theirs.
  InstallCommandEntries();
  // The save and load screens and the battle saves over the town.
  InstallSaveScreens();
  InstallShops();
  // The party screens.
  InstallPartyScreens();
  InstallBattleSaves();
  InstallComputerEntries();
  // The ending that a town script starts.
  InstallEnding();

  // 19. Town 0: the title screen.
  gCity.LoadCity(0);
  return true;
}

void RunGameFrameStep() {
  // The rating counts frames.
  gScene.AddRating(1);
}
