#include "dialogue/message.h"

clMessage gMessage;
