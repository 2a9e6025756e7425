// The combat record of one action (targets, rolled results, counterattack,
// animation names, experience), the experience formula, turning a unit
// towards a point and finding a chest on a tile.
#include "battle/combat_record.h"

#include <cstdlib>

#include "battle/scene.h"
#include "data/chest.h"
#include "data/icon.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

void PutHits(Bytes& b, size_t off, const HitValues& v) {
  for (int32_t i = 0; i < kMaxHits; ++i)
    for (int32_t k = 0; k < kOutcomes; ++k) PutI32(b, off + 4 * (i * kOutcomes + k), v[i][k]);
}

void PutName(Bytes& b, size_t off, const CombatRecord::Name& name) {
  for (int32_t i = 0; i < CombatRecord::kNameBytes; ++i) b[off + i] = static_cast<uint8_t>(name[i]);
}

}  // namespace

void WriteAttackResult(const AttackResultRecord& r, Bytes& out, size_t offset) {
  namespace o = attack_offset;
  if (out.size() < offset + AttackResultRecord::kSize) out.resize(offset + AttackResultRecord::kSize);
  PutI32(out, offset + o::kTarget, r.target);
  PutI32(out, offset + o::kHitChance, r.hitChance);
  PutI32(out, offset + o::kNormal, r.normalChance);
  PutI32(out, offset + o::kCritical, r.criticalChance);
  PutI32(out, offset + o::kSpecial, r.specialChance);
  PutI32(out, offset + o::kHits, r.hits);
  PutI32(out, offset + o::kDrain, r.drain);
  for (int32_t i = 0; i < kMaxHits; ++i) {
    PutI32(out, offset + o::kActorHP + 4 * i, r.actorHP[i]);
    PutI32(out, offset + o::kActorMP + 4 * i, r.actorMP[i]);
  }
  PutHits(out, offset + o::kRawHP, r.rawHP);
  PutHits(out, offset + o::kRawMP, r.rawMP);
  PutHits(out, offset + o::kClampedHP, r.clampedHP);
  PutHits(out, offset + o::kClampedMP, r.clampedMP);
  for (int32_t k = 0; k < kEffectSlots; ++k) {
    PutI32(out, offset + o::kEffectCode + 4 * k, r.effectCode[k]);
    PutI32(out, offset + o::kEffectChance + 4 * k, r.effectChance[k]);
  }
  for (int32_t i = 0; i < kMaxHits; ++i) {
    out[offset + o::kLanded + i] = r.landed[i];
    for (int32_t k = 0; k < kEffectSlots; ++k) out[offset + o::kHappened + i * kEffectSlots + k] = r.happened[i][k];
    PutI32(out, offset + o::kOutcome + 4 * i, r.outcome[i]);
  }
}

Bytes AttackResultToImage(const AttackResultRecord& r) {
  Bytes b(AttackResultRecord::kSize, 0);
  WriteAttackResult(r, b, 0);
  return b;
}

Bytes CombatRecordToImage(const CombatRecord& r) {
  namespace o = combat_offset;
  Bytes b(CombatRecord::kSize, 0);
  PutI32(b, o::kActor, r.actor);
  b[o::kKind] = r.kind;
  b[o::kCounter] = r.counterattack;
  PutName(b, o::kQuickName, r.quickName);
  PutName(b, o::kSceneName, r.sceneName);
  PutName(b, o::kCounterName, r.counterName);
  PutI32(b, o::kReturnScreen, 0);
  PutI32(b, o::kTargetCount, r.targetCount);
  for (int32_t i = 0; i < CombatRecord::kMaxTargets; ++i)
    WriteAttackResult(r.results[i], b, o::kResults + i * AttackResultRecord::kSize);
  PutI32(b, o::kExp, r.exp);
  PutI32(b, o::kExpReceiver, r.expReceiver);
  return b;
}

void clScene::GetCombatData(const ActionRequestRecord& request, CombatRecord& record) {
  record = CombatRecord();
  record.actor = request.actor;
}

int32_t clScene::CalcExp(int32_t, const AttackResultRecord&) { return 0; }

void clScene::TurnIconToward(int32_t n, int32_t px, int32_t py) {
  if (n < 0 || n >= GetIconCount()) {
    AddLogLinef(-1, "欲計算方向的角色編號超出範圍: %d", n);
    return;
  }
  clIcon& icon = *icons_[n];
  const int32_t x = icon.GetX(), y = icon.GetY();
  if (std::abs(x - px) <= std::abs(y - py))
    icon.SetDir(y <= py ? 0 : 2);
  else
    icon.SetDir(x <= px ? 3 : 1);
}

clChest* clScene::GetChestAt(int32_t tx, int32_t ty) const {
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  for (const auto& chest : chests_) {
    // A position left of or above the map lies on no tile.
    if (chest->GetX() < 0 || chest->GetY() < 0) continue;
    if (chest->GetX() / tw == tx && chest->GetY() / th == ty) return chest.get();
  }
  return nullptr;
}
