#include "data/property.h"

clProperty gProperty;

bool clProperty::Load() { return false; }
