/*
 * Sends each call through a table of function pointers, testing the pointer first so that a screen
 * nobody installed is passed over silently.
 */
#include "town/entry_points.h"

TownEntryPoints gTownEntries;

// The struct's default initialisers make every pointer null again, so screens must be reinstalled
// afterwards.
void ResetTownEntries() { gTownEntries = TownEntryPoints(); }

namespace town_entry {

// The town passes a local array, so goods is valid only during the call.
void OpenBuyShop(const int16_t* goods) {
  if (gTownEntries.openBuyShop != nullptr) gTownEntries.openBuyShop(goods);
}
void OpenSellShop() {
  if (gTownEntries.openSellShop != nullptr) gTownEntries.openSellShop();
}
void OpenSave() {
  if (gTownEntries.openSave != nullptr) gTownEntries.openSave();
}
void OpenLoad(clProcess* from) {
  if (gTownEntries.openLoad != nullptr) gTownEntries.openLoad(from);
}
void OpenItemTransfer() {
  if (gTownEntries.openItemTransfer != nullptr) gTownEntries.openItemTransfer();
}
void OpenEquipment() {
  if (gTownEntries.openEquipment != nullptr) gTownEntries.openEquipment();
}
void OpenRoster() {
  if (gTownEntries.openRoster != nullptr) gTownEntries.openRoster();
}
void OpenEnding() {
  if (gTownEntries.openEnding != nullptr) gTownEntries.openEnding();
}

}  // namespace town_entry
