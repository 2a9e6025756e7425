// The SDL2 sound device shared by effects, music and movie sound
// (placeholder until the audio back end is built).
#pragma once

namespace plat {
// Installs the SDL audio back end for effects, music and movies; when there
// is no audio device the null back ends stay in place.
void InstallSdlMedia();
void ShutdownSdlMedia();
}  // namespace plat
