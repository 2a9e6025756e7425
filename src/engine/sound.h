// Sound effects (placeholder until the sound Part is built).
#pragma once
#include <cstdint>

bool InitSound();
void ExitSound();
// Plays raw PCM in one of the 8 effect places.
void PlayPcm(int32_t channels, int32_t bits, int32_t rate, const uint8_t* pcm, int32_t length);
