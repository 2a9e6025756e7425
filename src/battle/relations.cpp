// Side relations, target collection, counterattacks and support.
#include "battle/range.h"
#include "battle/scene.h"

bool clScene::AreOpponents(int32_t, int32_t) const { return false; }
bool clScene::AreSameSide(int32_t, int32_t) const { return false; }
bool clScene::IsPlayerIcon(int32_t) const { return false; }
int32_t clScene::NearestOpponentDistance(int32_t) const { return 10000; }
int32_t clScene::CollectTargets(int32_t, int32_t, int32_t, RangeData&) { return 0; }
bool clScene::CheckSkillCounter(int32_t, int32_t, int32_t, int32_t) { return false; }
bool clScene::CanCounter(int32_t, int32_t, int32_t) { return false; }
bool clScene::IsNearLeader(int32_t) const { return false; }
bool clScene::CountSupport(int32_t, int32_t) const { return false; }
void clScene::SetSupportBonus(int32_t) {}
