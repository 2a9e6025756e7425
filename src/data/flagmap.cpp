#include "data/flagmap.h"

clFlagMap gFlagMap;

bool clFlagMap::Load() { return false; }
