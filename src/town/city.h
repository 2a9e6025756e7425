// Placeholder for the town interpreter until it is built.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clCity : public clProcess {
 public:
  // Opens town n (0: the title screen). Until towns exist this opens nothing.
  void LoadCity(int32_t n);
  void Reset() { running_ = 1; }

  // Pauses (0) and resumes (1) the town script.
  void SetRunning(uint8_t running) { running_ = running; }
  uint8_t IsRunning() const { return running_; }

 private:
  uint8_t running_ = 1;
};

extern clCity gCity;
