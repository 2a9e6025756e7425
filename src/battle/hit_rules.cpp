// Hit and damage rules of normal attacks and the shared rolling steps.
#include "battle/scene.h"

int8_t clScene::GetTerrainAttack(int32_t, int32_t, int32_t) const { return 0; }
int8_t clScene::GetTerrainDefence(int32_t, int32_t, int32_t) const { return 0; }
int32_t clScene::CalcHit(int32_t, int32_t) { return 0; }
int32_t clScene::CalcAttackDamage(int32_t, int32_t, uint8_t) { return 0; }
void clScene::ResolveAttack(int32_t, int32_t t, AttackResultRecord& r) {
  r = AttackResultRecord();
  r.target = t;
}
void clScene::RollStatusEffect(AttackResultRecord&, const clCharData&, int32_t, int32_t) {}
void clScene::FinishHits(AttackResultRecord&) {}
void clScene::ClampHits(int32_t, int32_t, const HitValues& raw, HitValues& clamped) { clamped = raw; }
void clScene::RandomizeDamage(int32_t v, std::array<int32_t, kOutcomes>& out) { out.fill(v); }
int32_t clScene::GetHitHpDamage(const AttackResultRecord&, int32_t) { return 0; }
int32_t clScene::GetHitMpDamage(const AttackResultRecord&, int32_t) { return 0; }
