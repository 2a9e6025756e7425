// Results of skills and items on one target.
#include "battle/scene.h"

void clScene::CalcSkillDamage(int32_t, int32_t, int32_t t, AttackResultRecord& r) {
  r = AttackResultRecord();
  r.target = t;
}
void clScene::CalcMultiHitDamage(int32_t, int32_t, int32_t, int32_t, int32_t, HitValues&) {}
void clScene::CalcItemDamage(int32_t, int32_t, int32_t t, AttackResultRecord& r) {
  r = AttackResultRecord();
  r.target = t;
}
