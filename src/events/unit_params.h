// Unit changes shared by the unit commands and the variable command.
#pragma once
#include <cstdint>

class clIcon;

// Replaces the equipped item of equipment kind 1 (weapon), 2 (armour) or 3
// (accessory) by item and equips the new bag slot, once: the first bag slot
// that is equipped and holds an item of that kind goes, the new item comes in
// at the end of the bag. A unit with no such item is not changed; when the
// new item gets no slot, nothing is equipped.
void ReplaceEquipped(clIcon& icon, int32_t kind, int32_t item);
