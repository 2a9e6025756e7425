// Full-screen movies (placeholder until the movie Part is built).
#pragma once
#include <cstdint>

#include "engine/process.h"

class clMoviePlayer : public clProcess {
 public:
  bool Init() { return true; }
  bool IsPlaying() const { return false; }
  // Copies the current picture into a locked display surface.
  void CopyToSurface(uint16_t* pixels, int32_t pitchBytes, int32_t height, bool rgb565) {}
  void Reset() {}
};

extern clMoviePlayer gMoviePlayer;
