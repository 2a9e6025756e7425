#include "data/itemdata.h"

clItemData ItemData;

bool clItemData::Load() { return false; }
