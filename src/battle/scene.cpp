#include "battle/scene.h"

clScene gScene;
