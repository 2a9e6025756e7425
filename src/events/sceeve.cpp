#include "events/sceeve.h"

clSceEve gSceEve;

void clSceEve::Reset() { waiting_ = 0; }
