// The triggers that queue a map's events: a unit's own event, the turn
// events of a side's phase, the map events of a move, and the event of no
// enemy left. The attacker and the attacked list are kept for scripts.
#include <algorithm>

#include "battle/entry_points.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/rangedata.h"
#include "engine/log.h"
#include "events/sceeve.h"

// Maps a trigger to the condition number, 1 to 11, that CheckIconEvent compares with the unit's
// event kind. Other triggers give 0, which never matches.
int32_t clSceEve::ConditionForKind(int32_t kind) {
  switch (kind) {
    case trigger::kBeforeAction: return 1;
    case trigger::kAfterAction: return 2;
    case trigger::kBeforeAttack: return 3;
    case trigger::kAfterAttack: return 4;
    case trigger::kBeforeHeal: return 5;
    case trigger::kAfterHeal: return 6;
    case trigger::kBeforeAttacked: return 7;
    case trigger::kAfterAttacked: return 8;
    case trigger::kBeforeHealed: return 9;
    case trigger::kAfterHealed: return 10;
    case trigger::kDeath: return 11;
    default: return 0;
  }
}

bool clSceEve::CheckIconEvent(int32_t u, int32_t kind, clProcess* r, int32_t partner) {
  const int32_t count = gScene.GetIconCount();
  if (u < 0 || u >= count) {
    AddLogLinef(-1, "clSceEve::CheckIconEvent參數Icon超出範圍:%d(0-%d)", u, count);
    return false;
  }
  const clIcon* icon = gScene.GetIcon(u);
  if (icon == nullptr || icon->GetCharData()->GetData(attr::kPresent) == 0) return false;
  const int32_t wanted = ConditionForKind(kind);
  // This must come before the test for 12: that code accepts any of the eleven unit triggers, and
  // would otherwise accept one without a condition number too.
  if (wanted == 0) return false;
  const int32_t code = icon->GetEventKind();
  if (code != wanted && code != 12) return false;
  return Creat(icon->GetEventNum(), r, kind, u, partner);
}

void clSceEve::CheckTurnEvent(clProcess* r) {
  const int32_t phase = gScene.GetPhase();
  // The event counter lets each phase through once. It moves on before the loop, so a second call
  // in the same phase returns here.
  if (phase != gScene.GetEventCounter()) return;
  gScene.IncEventCounter();
  // Three phases make one turn: phase 7 gives turn 7 / 3 + 1 = 3 and side 7 % 3 = 1.
  const uint16_t turn = static_cast<uint16_t>(phase / 3 + 1);
  const int32_t side = phase % 3;
  // Creat may not change the table, but the loop reads it by index all the same.
  for (size_t i = 0; i < turnEvents_.size(); ++i) {
    const TurnEventRecord rec = turnEvents_[i];
    // Both ends of the turn range count, and side 3 matches every side. The trigger is kOwnTurn
    // plus the side, so those three values must stay consecutive.
    if (rec.firstTurn <= turn && turn <= rec.lastTurn && (rec.side == side || rec.side == 3)) {
      Creat(rec.event, r, trigger::kOwnTurn + side, -1, -1);
    }
  }
}

// Side 0 admits all three camps, 1 to 3 admit the camp of that number, 4 admits camps 1 and 2, and
// 5 admits camps 2 and 3.
bool clSceEve::MatchMapEvent(int32_t camp, int32_t record) const {
  if (record < 0 || record >= GetMapEveCount()) return false;
  const int32_t f = mapEvents_[static_cast<size_t>(record)].side;
  switch (camp) {
    case 1: return f == 0 || f == 1 || f == 4;
    case 2: return f == 0 || f == 2 || f == 4 || f == 5;
    case 3: return f == 0 || f == 3 || f == 5;
    default: return false;
  }
}

void clSceEve::CheckMoveEvent(int32_t u, const RangeData& range, clProcess* r) {
  const clIcon* icon = gScene.GetIcon(u);
  if (icon == nullptr) return;
  const int32_t camp = icon->GetCharData()->GetData(attr::kCamp);
  const int32_t count = GetMapEveCount();
  int32_t x = range.startX, y = range.startY;
  int32_t lastFired = -1;
  const int32_t steps = std::clamp(range.pathLength, 0, static_cast<int32_t>(range.path.size()));
  for (int32_t i = 0; i < steps; ++i) {
    switch (range.path[static_cast<size_t>(i)]) {
      case 1: ++y; break;
      case 2: --x; break;
      case 3: --y; break;
      case 4: ++x; break;
      default: break;
    }
    const int32_t v = static_cast<int32_t>(gScene.GetLayerData(3, x, y));
    // lastFired keeps a record that spans several cells from firing on each. It changes only when
    // another crossing fires: cells 5, 5, 0, 5 fire record 5 once, while 5, 6, 5 fire three times
    // if both records are matching crossings.
    if (v > 0 && v < count && v != lastFired && MatchMapEvent(camp, v) &&
        mapEvents_[static_cast<size_t>(v)].kind == MapEventRecord::kCross) {
      Creat(mapEvents_[static_cast<size_t>(v)].event, r, trigger::kCross, u, -1);
      lastFired = v;
    }
  }
  const int32_t v = static_cast<int32_t>(gScene.GetLayerData(3, x, y));
  if (v > 0 && v < count && v != lastFired && MatchMapEvent(camp, v) &&
      mapEvents_[static_cast<size_t>(v)].kind == MapEventRecord::kStop) {
    Creat(mapEvents_[static_cast<size_t>(v)].event, r, trigger::kStop, u, -1);
  }
  // Fixed records ignore the cells walked: each one that matches the camp fires on every call,
  // record 0 included.
  for (int32_t j = 0; j < count; ++j) {
    if (mapEvents_[static_cast<size_t>(j)].kind == MapEventRecord::kFixed && MatchMapEvent(camp, j)) {
      Creat(mapEvents_[static_cast<size_t>(j)].event, r, trigger::kFixed, u, -1);
    }
  }
}

void clSceEve::CheckEnemyAll(clProcess* r) {
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon* icon = gScene.GetIcon(i);
    if (icon == nullptr) continue;
    const clCharData* c = icon->GetCharData();
    // One present unit of camp 3 is enough to hold the event back; an empty unit list lets it
    // through.
    if (c->GetData(attr::kPresent) != 0 && c->GetData(attr::kCamp) == 3) return;
  }
  Creat(kEvents - 1, r, trigger::kEnemiesGone, -1, -1);
}

// A count above kAttackedRoom is cut, and a null list counts as empty. Entries past the new count
// keep old values, which GetAttacked hides behind -1.
void clSceEve::SetAttacked(int32_t count, const int32_t* units) {
  attackedCount_ = std::clamp(count, 0, kAttackedRoom);
  if (units == nullptr) attackedCount_ = 0;
  for (int32_t i = 0; i < attackedCount_; ++i) attacked_[static_cast<size_t>(i)] = units[i];
}

int32_t clSceEve::GetAttacked(int32_t n) const {
  return n >= 0 && n < attackedCount_ ? attacked_[static_cast<size_t>(n)] : -1;
}

void InstallEventEntries() {
  gBattleEntries.checkTurnEvent = [](clProcess* r) { gSceEve.CheckTurnEvent(r); };
}
