// Applying one rolled hit to the actor and the target.
#include "battle/scene.h"

void clScene::SetDamage(int32_t, const AttackResultRecord&, int32_t) {}
