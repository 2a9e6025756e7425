#include "data/musicdata.h"

clMusicData gMusicData;

bool clMusicData::Load() { return false; }
