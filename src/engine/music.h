// Music streams (placeholder until the music Part is built).
#pragma once
#include <cstdint>

bool InitMusic();   // starts the music library; its success is the music-started flag
void CloseMusic();
void PlayMusic(int32_t track);
void StopMusic();
