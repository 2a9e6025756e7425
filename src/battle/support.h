// A shortcut for callers that refresh the support of many units in a row
// while no unit gains or loses a property: the list (ascending indices of
// every unit holding an aura flag, codes 10 and 11) lets the refresh read
// only those units. Null puts the whole scan back.
#pragma once
#include <cstdint>

void SetSupportCarriers(const int32_t* units, int32_t count);
