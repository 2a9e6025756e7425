#include "platform/sdl/sdl_media.h"

namespace plat {
void InstallSdlMedia() {}
void ShutdownSdlMedia() {}
}  // namespace plat
