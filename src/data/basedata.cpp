#include "data/basedata.h"

clBaseData gBaseData;

bool clBaseData::Load() { return false; }
