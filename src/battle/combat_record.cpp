// The combat record of one action (targets, rolled results, counterattack,
// animation names, experience), the experience formula, turning a unit
// towards a point and finding a chest on a tile.
#include "battle/combat_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "battle/range.h"
#include "battle/rules_internal.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "data/chest.h"
#include "data/icon.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

// Values lie hit by hit, three outcomes each: hit 2 with outcome 2 is value 8, so it starts 32
// bytes past off.
void PutHits(Bytes& b, size_t off, const HitValues& v) {
  for (int32_t i = 0; i < kMaxHits; ++i)
    for (int32_t k = 0; k < kOutcomes; ++k) PutI32(b, off + 4 * (i * kOutcomes + k), v[i][k]);
}

// Copies all 17 bytes, including those after the terminator. It indexes the buffer directly, so
// the caller must have sized it first.
void PutName(Bytes& b, size_t off, const CombatRecord::Name& name) {
  for (int32_t i = 0; i < CombatRecord::kNameBytes; ++i) b[off + i] = static_cast<uint8_t>(name[i]);
}

}  // namespace

void WriteAttackResult(const AttackResultRecord& r, Bytes& out, size_t offset) {
  namespace o = attack_offset;
  // The landed and happened flags below are stored by plain indexing, which does not grow the
  // buffer, so the full size must exist before the first write.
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
    // One byte per flag, grouped by hit: hit 1, slot 2 is at 337 + 3 + 2 = 342.
    for (int32_t k = 0; k < kEffectSlots; ++k) out[offset + o::kHappened + i * kEffectSlots + k] = r.happened[i][k];
    PutI32(out, offset + o::kOutcome + 4 * i, r.outcome[i]);
  }
}

Bytes AttackResultToImage(const AttackResultRecord& r) {
  Bytes b(AttackResultRecord::kSize, 0);
  WriteAttackResult(r, b, 0);
  return b;
}

// The image has a constant size: all 36 result slots are written whatever the target count. They
// start at 65 and take 372 bytes each, so they end at 13457, exactly where the experience begins.
Bytes CombatRecordToImage(const CombatRecord& r) {
  namespace o = combat_offset;
  Bytes b(CombatRecord::kSize, 0);
  PutI32(b, o::kActor, r.actor);
  b[o::kKind] = r.kind;
  b[o::kCounter] = r.counterattack;
  PutName(b, o::kQuickName, r.quickName);
  PutName(b, o::kSceneName, r.sceneName);
  PutName(b, o::kCounterName, r.counterName);
  // The pointer's value is left out, so the image does not depend on memory addresses.
  PutI32(b, o::kReturnScreen, 0);
  PutI32(b, o::kTargetCount, r.targetCount);
  for (int32_t i = 0; i < CombatRecord::kMaxTargets; ++i)
    WriteAttackResult(r.results[i], b, o::kResults + i * AttackResultRecord::kSize);
  PutI32(b, o::kExp, r.exp);
  PutI32(b, o::kExpReceiver, r.expReceiver);
  return b;
}

namespace {

// A name formatted into its 17-byte field (cut short rather than overrun).
template <typename... Args>
void SetName(CombatRecord::Name& name, const char* format, Args... args) {
  std::snprintf(name.data(), name.size(), format, args...);
}

// Letter of a strip direction in a quick animation name; none for others.
const char* DirectionLetter(int32_t facing) {
  switch (facing) {
    case 1: return "D";
    case 2: return "L";
    case 3: return "U";
    case 4: return "R";
    default: return "";
  }
}

}  // namespace

// Each kind of action sets up a range, collects the units in it and resolves them one by one,
// target i into result i. Experience is worked out last because it reads the finished results. An
// unknown actor leaves the record empty except for the actor number.
void clScene::GetCombatData(const ActionRequestRecord& request, CombatRecord& record) {
  // Nothing of an earlier action is kept.
  record = CombatRecord();
  record.actor = request.actor;
  clIcon* icon = GetIcon(request.actor);
  if (icon == nullptr) return;
  const int32_t actor = request.actor;
  const int32_t homeX = icon->GetX(), homeY = icon->GetY();
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  RangeData range;

  auto collect = [&](int32_t aimX, int32_t aimY) {
    const int32_t n = CollectTargets(actor, aimX, aimY, range);
    // The record holds 36 results: the first 36 targets are kept.
    record.targetCount = std::min(n, CombatRecord::kMaxTargets);
  };
  // Reads the unit numbers that CollectTargets left in range.path, so it is valid only after
  // collect and for i below targetCount.
  auto target = [&](int32_t i) { return static_cast<int32_t>(range.path[i]); };

  switch (request.kind) {
    case ActionRequestRecord::kAttack: {
      SetName(record.sceneName, "Att%03d", GetIconNum(actor));
      icon->GetAttackRange(range);
      range.startX = request.attackStartX;
      range.startY = request.attackStartY;
      // A strip weapon reads its direction where skills and items do.
      range.facing = static_cast<uint8_t>(request.attackTargetX);
      FindRange(range);
      collect(request.attackTargetX, request.attackTargetY);
      for (int32_t i = 0; i < record.targetCount; ++i) ResolveAttack(actor, target(i), record.results[i]);
      // Only an attack on a single target is answered (result 1 is free then).
      if (record.targetCount == 1 && CanCounter(request.attackStartX, request.attackStartY, target(0))) {
        record.counterattack = 1;
        SetName(record.counterName, "fgb%03d", GetIconNum(target(0)));
        // The roles are swapped: the first target acts, and the original actor becomes the target
        // of result 1.
        ResolveAttack(target(0), actor, record.results[1]);
      }
      record.kind = 0;
      break;
    }
    case ActionRequestRecord::kSkill: {
      const int32_t skill = icon->GetCharData()->GetSkill(request.skillPos);
      SetName(record.sceneName, "S%03d%03d", GetIconNum(actor), skill);
      // The unit stands on the tile it acts from while range, damage and counterattack are worked
      // out. Positions are in pixels, hence the tile size. The move is temporary, so each path out
      // of this branch must pass the SetPos that takes it home.
      icon->SetPos(request.skillStartX * tw, request.skillStartY * th);
      icon->GetSkillRange(request.skillPos, range);
      range.startX = request.skillStartX;
      range.startY = request.skillStartY;
      range.facing = static_cast<uint8_t>(request.skillTargetX);
      FindRange(range);
      collect(request.skillTargetX, request.skillTargetY);
      for (int32_t i = 0; i < record.targetCount; ++i) CalcSkillDamage(skill, actor, target(i), record.results[i]);
      const int32_t kind = SkillData.GetData(skill, skillcmd::kPresentation);
      // Only a single target of a skill played as a combat scene of kind 0
      // strikes back (result 1 is free then, and no map animation follows).
      if (record.targetCount == 1 && kind == 0 &&
          CheckSkillCounter(skill, request.skillStartX, request.skillStartY, target(0))) {
        record.counterattack = 1;
        SetName(record.counterName, "Fgb%03d", GetIconNum(target(0)));
        ResolveAttack(target(0), actor, record.results[1]);
      }
      // The cost is taken from the actor's change on the first hit of result 0, on top of what is
      // already there: a gain of 12 with a cost of 20 becomes -8. This must follow the damage
      // calculation, which fills that result. The subtraction is done in 64 bits and then limited
      // to 32.
      const int32_t cost = SkillData.GetData(skill, skillcmd::kCost);
      AttackResultRecord& first = record.results[0];
      // A nonzero cost kind is paid in MP, zero in HP.
      if (SkillData.GetData(skill, skillcmd::kCostKind) != 0)
        first.actorMP[0] = rules::Clamp32(int64_t{first.actorMP[0]} - cost);
      else
        first.actorHP[0] = rules::Clamp32(int64_t{first.actorHP[0]} - cost);
      icon->SetPos(homeX, homeY);
      record.kind = static_cast<uint8_t>(kind);
      const int32_t quick = SkillData.GetData(skill, skillcmd::kQuickAni);
      // Kind 6 has one animation per direction: number 7 with facing 2 gives "Easy007L". Other
      // kinds use the number alone.
      if (kind == 6)
        SetName(record.quickName, "Easy%03d%s", quick, DirectionLetter(range.facing));
      else
        SetName(record.quickName, "Easy%03d", quick);
      break;
    }
    case ActionRequestRecord::kItem: {
      const int32_t item = icon->GetItem(request.itemSlot);
      SetName(record.sceneName, "Item%03d", item);
      icon->SetPos(request.itemStartX * tw, request.itemStartY * th);
      icon->GetItemRange(request.itemSlot, range);
      range.startX = request.itemStartX;
      range.startY = request.itemStartY;
      range.facing = static_cast<uint8_t>(request.itemTargetX);
      FindRange(range);
      collect(request.itemTargetX, request.itemTargetY);
      // The unit goes home before the damage is worked out here, whereas the skill branch keeps it
      // on the acting tile until the end.
      icon->SetPos(homeX, homeY);
      for (int32_t i = 0; i < record.targetCount; ++i) CalcItemDamage(item, actor, target(i), record.results[i]);
      record.counterattack = 0;
      AttackResultRecord& first = record.results[0];
      // An item's cost is paid in MP only, again through the first hit of result 0.
      first.actorMP[0] = rules::Clamp32(int64_t{first.actorMP[0]} - ItemData.GetData(item, itemcmd::kUseMPCost));
      record.kind = 1;
      SetName(record.quickName, "Easy%03d", ItemData.GetData(item, itemcmd::kAnimation));
      // An item use earns no experience.
      record.expReceiver = -1;
      return;
    }
    default:
      AddLogLine("clScene::GetCombatData :不正確的攻擊資料", -1);
      return;
  }

  // Reached by attacks and skills only. An actor of camp 1 earns from all its targets; otherwise a
  // player unit that struck back earns from its counterattack alone, and in the remaining cases
  // nobody does.
  record.expReceiver = -1;
  if (icon->GetCharData()->GetData(attr::kCamp) == 1) {
    record.expReceiver = actor;
    std::array<int32_t, CombatRecord::kMaxTargets> e{};
    const int32_t n = record.targetCount;
    for (int32_t i = 0; i < n; ++i) e[i] = CalcExp(actor, record.results[i]);
    // Sorting in descending order lets the best target count in full, the second by half, the
    // third by a third: 60, 40 and 30 give 60 + 20 + 10 = 90. Only the first n entries are sorted,
    // as the rest are unused.
    std::sort(e.begin(), e.begin() + n, std::greater<int32_t>());
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += e[i] / (i + 1);
    record.exp = rules::Clamp32(sum);
  } else if (record.counterattack == 1 && IsPlayerIcon(target(0))) {
    record.expReceiver = target(0);
    record.exp = CalcExp(target(0), record.results[1]);
  }
}

// Experience unit u earns from one result: a base for damage or healing, plus a bonus for effects,
// divided by u's level. For example, 50 damage to a target with 120 HP, a base maximum of 200 and
// a table value of 100 gives 25; at level 5 that is 5, and the 130 percent step makes it 6. If
// either unit has no character data the answer is 0.
int32_t clScene::CalcExp(int32_t u, const AttackResultRecord& r) {
  const clCharData* cu = rules::CharOf(*this, u);
  const clCharData* ct = rules::CharOf(*this, r.target);
  if (cu == nullptr || ct == nullptr) return 0;
  const int64_t lu = int64_t{cu->GetData(attr::kLevel)} + cu->GetData(attr::kLevelOffset);
  const int64_t lt = int64_t{ct->GetData(attr::kLevel)} + ct->GetData(attr::kLevelOffset);
  int64_t d = 0;
  const int32_t hits = std::clamp(r.hits, 0, kMaxHits);
  // Hits are summed with their sign, so a negative total means the target was healed on balance.
  for (int32_t i = 0; i < hits; ++i) d += GetHitHpDamage(r, i);
  // At least 1, because it is a divisor below.
  const int64_t m = std::max(1, ct->GetData(attr::kBaseMaxHP));
  const int64_t h = ct->GetData(attr::kHP);

  int64_t e = 0;
  if (d > 0) {
    const int64_t b = gBaseData.GetExp(ct->GetData(attr::kBaseId), rules::Clamp32(lt));
    // Damage that reaches the target's current HP pays the whole table value; less pays in
    // proportion to the base maximum.
    e = d >= h ? b : d * b / m;
  } else if (d < 0) {
    // Healing a unit more than 5 levels below pays nothing. At level 12, a level 6 target gives 0,
    // while a level 7 target still gives a weight of 280.
    const int64_t w = lu - lt > 5 ? 0 : rules::Clamp32(lt * 40);
    // HP above the base maximum leaves nothing to heal, never a negative amount.
    const int64_t healed = rules::Clamp32(std::max<int64_t>(0, std::min(-d, m - h)));
    // Only HP the target was really missing counts: healing 80 at 150 of 200 HP counts as 50, and
    // a weight of 280 yields 70.
    e = healed * w / m;
  }
  // An effect slot pays once, however many hits it took on, so a level 10 target adds 50 per slot.
  for (int32_t k = 0; k < kEffectSlots; ++k) {
    bool took = false;
    for (int32_t i = 0; i < hits; ++i) took = took || r.happened[i][k] != 0;
    if (took) e += 5 * lt;
  }
  // Divides the effect bonus as well as the base; the minimum of 1 prevents division by zero.
  e /= std::max<int64_t>(1, lu);
  e = rules::Clamp32(e);
  // While the flag is clear, the result is raised by 30 percent, so 50 becomes 65.
  if (!gFlagMap.GetFlag("男女旗標")) e = e * 130 / 100;
  return rules::Clamp32(e);
}

void clScene::TurnIconToward(int32_t n, int32_t px, int32_t py) {
  if (n < 0 || n >= GetIconCount()) {
    AddLogLinef(-1, "欲計算方向的角色編號超出範圍: %d", n);
    return;
  }
  clIcon& icon = *icons_[n];
  const int32_t x = icon.GetX(), y = icon.GetY();
  // The axis with the larger distance decides, and a tie goes to the vertical one. From (100, 100)
  // towards (130, 120) the horizontal distance wins and the direction is 3. A point on the unit
  // itself gives 0.
  if (std::abs(x - px) <= std::abs(y - py))
    icon.SetDir(y <= py ? 0 : 2);
  else
    icon.SetDir(x <= px ? 3 : 1);
}

// Takes tile coordinates and compares them with chest positions in pixels. The first match in list
// order wins; the chest stays owned by the scene, and null means the tile has none.
clChest* clScene::GetChestAt(int32_t tx, int32_t ty) const {
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  for (const auto& chest : chests_) {
    // A position left of or above the map lies on no tile.
    if (chest->GetX() < 0 || chest->GetY() < 0) continue;
    // Integer division rounds towards zero, so without the skip above a chest at -5 would be found
    // on tile 0.
    if (chest->GetX() / tw == tx && chest->GetY() / th == ty) return chest.get();
  }
  return nullptr;
}
