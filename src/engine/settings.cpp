/*
 * Holds the program-wide settings with their starting values and works out the program folder.
 */
#include "engine/settings.h"

Settings gSettings;
std::string gBaseDir;
std::string gProgramDir;

uint8_t gMusicOn = 1;
uint8_t gSoundOn = 1;
uint8_t gFrameSkip = 0;
int32_t gCursorSpeed = 3;
int32_t gCursorTrail = 5;
uint8_t gShowCursor = 1;

bool SetDefaults() {
  gSettings = Settings{};
  return true;
}

// For example, "C:\Game\play.exe" in quotes followed by -x gives C:\Game. A path without any
// separator is returned whole, file name included.
std::string ProgramDirFromCommandLine(const std::string& commandLine) {
  std::string path = commandLine;
  if (commandLine.find('"') != std::string::npos) {
    // From the second character up to the first quote found from there on.
    std::string rest = commandLine.size() > 1 ? commandLine.substr(1) : std::string();
    size_t q = rest.find('"');
    path = q == std::string::npos ? rest : rest.substr(0, q);
  }
  size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) path.resize(cut);
  return path;
}
