#include "engine/engine.h"

bool clEngine::LoadTransition(const char*) { return false; }
