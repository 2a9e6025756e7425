#include "combat/easyani.h"

clEasyAni gEasyAni;

bool clEasyAni::Open(CombatRecord*) { return false; }
