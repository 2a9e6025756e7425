#include "data/classdata.h"

clClassData gClassData;

bool clClassData::Load() { return false; }
