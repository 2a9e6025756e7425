// Program-wide settings: compiled-in defaults, changed only in memory.
#pragma once
#include <cstdint>
#include <string>

struct Settings {
  int32_t framesPerSecond = 25;
  int32_t tileWidth = 48, tileHeight = 48;
  int32_t displayWidth = 640, displayHeight = 480;
  int32_t viewWidth = 640, viewHeight = 480;
  int32_t fontCellWidth = 24;
  int32_t fontHeight = 24;
  int32_t halfWidthAdvance = 14;
};

extern Settings gSettings;
extern std::string gBaseDir;     // root of every data, save, music and movie path
extern std::string gProgramDir;  // the program's folder, without a trailing separator

extern uint8_t gMusicOn;
extern uint8_t gSoundOn;
extern uint8_t gFrameSkip;
extern int32_t gCursorSpeed;
// Frames over which the battle map cursor's trail fades; 0 leaves none.
extern int32_t gCursorTrail;
extern uint8_t gShowCursor;

// Writes the defaults above (the base directory becomes the program directory
// when the engine starts). Always succeeds.
bool SetDefaults();

// The program directory from a command line: the quoted path when the line
// holds a double quote, else the whole line; cut at the last separator.
std::string ProgramDirFromCommandLine(const std::string& commandLine);
