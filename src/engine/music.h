// Music: one looping stream at a time from "Music/<track>.mp3" below the base
// directory.
#pragma once
#include <cstdint>
#include <string>

// Starts the music library (44100 samples per second, 32 channels); its
// result is the music-started flag.
bool InitMusic();
// Stops the music and closes the library (engine shutdown; tests).
void CloseMusic();
// Plays a track when the library started, music is on and the track is not
// already the current one; a track of 0 or below only stops the music.
void PlayMusic(int32_t track);
void StopMusic();

bool IsMusicStarted();
// The current track, -1 when none.
int32_t GetMusicTrack();
// The file a track is read from.
std::string MusicPath(int32_t track);
