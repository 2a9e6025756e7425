#include "engine/sound.h"

bool InitSound() { return true; }
void ExitSound() {}
void PlayPcm(int32_t, int32_t, int32_t, const uint8_t*, int32_t) {}
