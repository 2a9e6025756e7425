// The battle event runner: the interpreter of a map's event scripts, its
// triggers and its queue. One program-wide object, gSceEve.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clSceEve : public clProcess {
 public:
  // Tests: back to the state of program start.
  void Reset();

  // Asks the runner to run no further script line in this frame. Called by
  // waiting commands, waited scene events and the message window.
  void Wait() { waiting_ = 1; }
  bool IsWaiting() const { return waiting_ != 0; }
  void ClearWait() { waiting_ = 0; }

 private:
  uint8_t waiting_ = 0;
};

extern clSceEve gSceEve;
