// Entry points of the screens that towns and the title open but that are
// built elsewhere: shops, party screens, the save and load screens and the
// ending. Each screen installs its function here when it is built; until then
// the call does nothing (the town's line still stops, and the next line runs
// the next frame). Tests install recorders.
#pragma once
#include <cstdint>

class clProcess;

struct TownEntryPoints {
  // Buy shop with the line's 32 goods (i16 item numbers, -1 none).
  void (*openBuyShop)(const int16_t* goods) = nullptr;
  void (*openSellShop)() = nullptr;
  void (*openSave)() = nullptr;
  // The load screen; it returns to `from` (the town or the title) when cancelled.
  void (*openLoad)(clProcess* from) = nullptr;
  void (*openItemTransfer)() = nullptr;
  void (*openEquipment)() = nullptr;
  void (*openRoster)() = nullptr;
  // The ending; it hands the play back to the town when it ends.
  void (*openEnding)() = nullptr;
};

extern TownEntryPoints gTownEntries;

void ResetTownEntries();

namespace town_entry {
void OpenBuyShop(const int16_t* goods);
void OpenSellShop();
void OpenSave();
void OpenLoad(clProcess* from);
void OpenItemTransfer();
void OpenEquipment();
void OpenRoster();
void OpenEnding();
}  // namespace town_entry
