#include "engine/music.h"

bool InitMusic() { return true; }
void CloseMusic() {}
void PlayMusic(int32_t) {}
void StopMusic() {}
