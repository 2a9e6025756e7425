// The message window: one program-wide object, gMessage. Its first lines are
// the finished flag that the battle map's scene events read and set.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clMessage : public clProcess {
 public:
  void SetFinished(uint8_t finished) { finished_ = finished; }
  bool IsFinished() const { return finished_ != 0; }

 private:
  uint8_t finished_ = 0;
};

extern clMessage gMessage;
