// The phase banner: a short animation between the sides' phases, played for
// the computer-turn driver before the enemies' phase and before the own
// side's next phase. One program-wide object, gPhaseBanner.
#pragma once
#include <cstdint>

#include "engine/ani.h"
#include "engine/process.h"

class clPhaseBanner : public clProcess {
 public:
  static constexpr int32_t kDepth = 10000000;

  // Clears the key state and loads "EPH.sf2" (the enemies' phase begins:
  // phase counter mod 3 is 2) or "PPH.sf2" from "Data". Loaded, the banner
  // becomes current and hands over to the driver when it ends; missing, it
  // logs the file and the caller stays current.
  void Start(clProcess* driver);

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;

  const clAni& GetBank() const { return bank_; }
  int32_t GetStartCount() const { return starts_; }
  // Tests: back to the state of program start.
  void Reset() { *this = clPhaseBanner(); }

 private:
  // Frees the bank and makes the driver current.
  void Finish();

  clAni bank_;
  clProcess* driver_ = nullptr;
  int32_t starts_ = 0;
};

extern clPhaseBanner gPhaseBanner;
