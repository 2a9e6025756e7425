// Placeholder for the town interpreter until it is built.
#pragma once
#include <cstdint>

#include "battle/party.h"
#include "engine/process.h"

class clCity : public clProcess, public PartyList {
 public:
  // Opens town n (0: the title screen). Until towns exist this opens nothing.
  void LoadCity(int32_t n);
  void Reset() { running_ = 1; }

  // Pauses (0) and resumes (1) the town script.
  void SetRunning(uint8_t running) { running_ = running; }
  uint8_t IsRunning() const { return running_; }

  // The party (up to 50 members); empty until towns exist.
  clIcon* FindIcon(int32_t personId) override { return nullptr; }
  int32_t GetIconCount() override { return 0; }
  clIcon* GetIcon(int32_t n) override { return nullptr; }

 private:
  uint8_t running_ = 1;
};

extern clCity gCity;
