// The program: the SDL back end, the media back ends, the run, and an
// explicit shutdown in a fixed order.
#include <SDL.h>

#include <string>

#include "engine/app.h"
#include "platform/sdl/sdl_media.h"
#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  // The command line as the game reads it: the program's path in quotes
  // (its folder is the data root), then the arguments.
  std::string exe = ReadSelfExePath();
  if (exe.empty() && argc > 0) exe = argv[0];
  std::string commandLine = "\"" + exe + "\"";
  for (int i = 1; i < argc; ++i) commandLine += std::string(" ") + argv[i];

  static plat::SdlPlatform platform;
  platform.Install();
  plat::InstallSdlMedia();
  // The title's clip is the first picture: its module loads while the engine
  // starts. While a library loads, opening another one or making a thread
  // waits for it: SDL's video (which opens libraries of its own; the window
  // takes it up again) and the frame timer's thread come first.
  SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  platform.timer.Prepare();
  plat::BeginLoadingSdlMovies();
  const int code = RunApp(commandLine);

  AppShutdown();
  plat::ShutdownSdlMedia();
  platform.Shutdown();
  SDL_Quit();
  return code;
}
