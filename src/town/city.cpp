#include "town/city.h"

clCity gCity;

void clCity::LoadCity(int32_t) {}
