// The quick map animation: a short animation over the battle map for actions
// without a combat scene, which then applies the first hit of every target.
// Until the overlay is built, Open answers that nothing started.
#pragma once
#include "battle/combat_record.h"
#include "engine/process.h"

class clEasyAni : public clProcess {
 public:
  // Plays the record's quick animation; the record must stay in place until
  // it ends. True when the animation started (the overlay is then current).
  bool Open(CombatRecord* record);
};

extern clEasyAni gEasyAni;
