#include "engine/keyinput.h"

clKeyInput gKeyInput;
