#include "data/namedata.h"

clNameData gNameData;

bool clNameData::Load() { return false; }
