// Placeholder for the town interpreter until it is built.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clCity : public clProcess {
 public:
  // Opens town n (0: the title screen). Until towns exist this opens nothing.
  void LoadCity(int32_t n);
  void Reset() {}
};

extern clCity gCity;
