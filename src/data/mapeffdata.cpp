#include "data/mapeffdata.h"

clMapEffData gMapEffData;

bool clMapEffData::Load() { return false; }
