// The computer's choice between its best attack, skill and item, and the
// scoring of normal attacks.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "battle/range.h"
#include "battle/scene.h"
#include "commands/computer_internal.h"
#include "commands/computer_turn.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {
// Scores a computer unit's normal attack from the tiles its move range search finds, then picks
// between that, the best skill and the best item. ChooseAction runs the three scorers, which leave
// their results in request_, lets PickKind choose, and for a score of 60 or more plans the
// approach and pushes the states that carry the action out. The scorers share the static Scratch
// and the member work_, so they must run one after another, never nested. The flag here makes
// choice::Targets leave collection to the scene.
bool gPlainWork = false;
}  // namespace

void SetChoicePlainWork(bool on) { gPlainWork = on; }
bool IsChoicePlainWork() { return gPlainWork; }

namespace choice {

// Totals are kept in 64 bits and saturate here instead of wrapping, so a huge sum still compares
// as huge: 3,000,000,000 becomes 2,147,483,647.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

Stats& Counted() {
  static Stats s;
  return s;
}

int32_t Search(RangeData& range) {
  ++Counted().searches;
  return FindRange(range);
}

Scratch& Work() {
  static Scratch s;
  return s;
}

}  // namespace choice

bool clComputerTurn::IsPreferredTarget(int32_t unit) const {
  const clIcon* actor = gScene.GetIcon(unit_);
  const int32_t mode = actor != nullptr ? actor->GetAIMode() : 0;
  // In these two modes the AI parameters are not matched against units, even if one of them equals
  // the unit's index.
  if (mode == 4 || mode == 5) return false;
  return std::find(request_.aiParams.begin(), request_.aiParams.end(), unit) != request_.aiParams.end();
}

bool clComputerTurn::HasSkillOfType(int32_t unit, int32_t type) const {
  if (unit < 0 || unit >= gScene.GetIconCount()) {
    AddLogLinef(-1, "欲檢查有無法術的對象編號超出範圍: %d", unit);
    return false;
  }
  const clCharData& c = *gScene.GetIcon(unit)->GetCharData();
  const int32_t learned = std::min(c.GetData(attr::kSkillCount), static_cast<int32_t>(clCharData::kMaxSkills));
  for (int32_t k = 0; k < learned; ++k)
    if (SkillData.GetData(c.GetSkill(k), skillcmd::kType) == type) return true;
  return false;
}

int32_t choice::PickKind(int64_t a, int64_t av, int64_t s, int64_t sv, int64_t i, int64_t iv) {
  // A full tie keeps the attack over the skill and the earlier winner over the item. With attack
  // 60/20, skill 60/21 and item 60/21 the skill wins on value, then holds against the equal item.
  if (s < a || (s == a && sv <= av)) {
    return i < a || (i == a && iv <= av) ? ActionRequestRecord::kAttack : ActionRequestRecord::kItem;
  }
  return i < s || (i == s && iv <= sv) ? ActionRequestRecord::kSkill : ActionRequestRecord::kItem;
}

bool clComputerTurn::ChooseAction() {
  ScoreAttack();
  ScoreSkills();
  ScoreItems();
  int32_t kind = choice::PickKind(request_.attackScore, request_.attackValue, request_.skillScore,
                                  request_.skillValue, request_.itemScore, request_.itemValue);
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return false;
  // The scorers left work_ already searched, so the move range is filled in again before
  // FindApproach uses it with the chosen start tile.
  icon->GetMoveRange(work_);
  int32_t score = 0, startX = 0, startY = 0;
  switch (kind) {
    case ActionRequestRecord::kAttack:
      score = request_.attackScore, startX = request_.attackStartX, startY = request_.attackStartY;
      break;
    case ActionRequestRecord::kSkill:
      score = request_.skillScore, startX = request_.skillStartX, startY = request_.skillStartY;
      break;
    default:
      score = request_.itemScore, startX = request_.itemStartX, startY = request_.itemStartY;
      break;
  }
  // A lone ordinary target that the attack is not expected to hurt scores 60 - 15 = 45, so the
  // unit does not act for it.
  if (score < 60) {
    request_.kind = ActionRequestRecord::kNone;
    return false;
  }
  request_.kind = kind;
  work_.targetX = startX;
  work_.targetY = startY;
  FindApproach(work_);
  for (uint8_t code : {kGlideToUnit, kBeforeAction, kWalk, kAim, kBeforeTriggers, kPlay, kAfterTriggers, kDefeated})
    PushState(code);
  return true;
}

bool clComputerTurn::ScoreAttack() {
  request_.attackScore = 0;
  request_.attackValue = 0;
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return false;
  choice::Scratch& s = choice::Work();
  icon->GetMoveRange(work_);
  choice::Search(work_);
  const int32_t cells = std::min(work_.count, kRangeMaxResults);
  if (cells <= 0) return false;
  for (int32_t n = 0; n < cells; ++n) {
    s.cellX[static_cast<size_t>(n)] = static_cast<int8_t>(work_.resultX[static_cast<size_t>(n)]);
    s.cellY[static_cast<size_t>(n)] = static_cast<int8_t>(work_.resultY[static_cast<size_t>(n)]);
  }
  choice::Targets targets(unit_);
  int64_t bestScore = 0, bestValue = 0;
  RangeData& ar = s.aim;
  auto evaluate = [&](int32_t cx, int32_t cy, int32_t aimX, int32_t aimY) {
    const int32_t hit = targets.Collect(aimX, aimY, ar);
    if (hit == 0) return;
    int64_t score = 0, value = 0;
    for (int32_t h = 0; h < hit; ++h) {
      const int32_t u = ar.path[static_cast<size_t>(h)];
      int64_t base = IsPreferredTarget(u) ? 70 : 60;
      const int64_t damage = gScene.CalcAttackDamage(unit_, u, 0);
      // The division drops fractions: damage 40 at 50 percent counts as 20, but damage 1 at 50
      // percent counts as 0 and costs the target 15 points.
      int64_t d = damage * gScene.CalcHit(unit_, u) / 100;
      if (d <= 0) {
        base -= 15;
      } else if (d > gScene.GetIcon(u)->GetCharData()->GetData(attr::kHP)) {
        base += 12;
      }
      // Only an attack on a single tile weighs the counterattack. The candidate tile is passed in
      // because the icon itself is not moved during this scoring.
      if (ar.halfWidth == 0 && gScene.CanCounter(cx, cy, u)) {
        const int64_t back = gScene.CalcAttackDamage(u, unit_, 0);
        d -= back * gScene.CalcHit(u, unit_) / 100;
      }
      // Scores add up over the units hit, so two ordinary targets give 120 and outrank one
      // preferred target at 70.
      score += base;
      value += d;
    }
    // An aim equal in both score and value replaces the earlier one, so the last of equals wins;
    // ScoreUsable keeps the first.
    if (score > bestScore || (score == bestScore && value >= bestValue)) {
      bestScore = score;
      bestValue = value;
      request_.attackStartX = cx;
      request_.attackStartY = cy;
      request_.attackTargetX = aimX;
      request_.attackTargetY = aimY;
    }
  };
  for (int32_t n = 0; n < cells; ++n) {
    const int32_t cx = s.cellX[static_cast<size_t>(n)], cy = s.cellY[static_cast<size_t>(n)];
    // An unarmed unit's range names no shape: it strikes its own tile as an area.
    ar.mode = 0;
    icon->GetAttackRange(ar);
    ar.startX = cx;
    ar.startY = cy;
    if (ar.mode == 1) {
      // A strip weapon is aimed by its facing, kept as the target column.
      for (uint8_t facing : choice::kStripFacings) {
        ar.facing = facing;
        choice::Search(ar);
        evaluate(cx, cy, facing, cy);
      }
      continue;
    }
    choice::Search(ar);
    const int32_t aims = std::min(ar.count, kRangeMaxResults);
    for (int32_t t = 0; t < aims; ++t) {
      // The collection below may rewrite the range's path, never its cells.
      evaluate(cx, cy, static_cast<int8_t>(ar.resultX[static_cast<size_t>(t)]),
               static_cast<int8_t>(ar.resultY[static_cast<size_t>(t)]));
    }
  }
  request_.attackScore = choice::Clamp32(bestScore);
  request_.attackValue = choice::Clamp32(bestValue);
  // ChooseAction ignores this result and reads the score from request_.
  return bestScore >= 60;
}
