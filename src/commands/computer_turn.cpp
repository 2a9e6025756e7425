// The computer sides' turn driver: the phases, the per-unit decision and the
// command queue that plays it out.
#include "commands/computer_turn.h"

#include <algorithm>
#include <cstdlib>

#include "battle/cursor.h"
#include "battle/damage_numbers.h"
#include "battle/entry_points.h"
#include "battle/range.h"
#include "battle/scene.h"
#include "combat/combat.h"
#include "commands/command_windows.h"
#include "commands/defeat.h"
#include "data/chest.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/musicdata.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/music.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "events/sceeve.h"

// Plays the allied and enemy phases as a state machine that is the engine's current process
// meanwhile. Both phases tick status effects, remove the defeated, check turn events and then take
// units one at a time: NextUnit picks one, DecideUnit fills the queue and RunQueue plays it. A
// banner, event check, defeat sequence or combat receives this driver as the process to come back
// to, so state_ must already hold the continuation when it starts. The members work_, request_ and
// record_ carry the decision to the later commands, and work_ is reused for different ranges on
// the way.
clComputerTurn gComputerTurn;

namespace {

constexpr int32_t kNoDistance = 10000;

int32_t Attr(const clIcon& icon, int32_t no) { return icon.GetCharData()->GetData(no); }
bool Present(const clIcon& icon) { return Attr(icon, attr::kPresent) != 0; }
int32_t TileX(const clIcon& icon) { return icon.GetX() / gSettings.tileWidth; }
int32_t TileY(const clIcon& icon) { return icon.GetY() / gSettings.tileHeight; }

// A present unit with that index, or null.
clIcon* PresentUnit(int32_t n) {
  // Unit numbers from the AI parameters arrive here unchecked, so the bounds test has to come
  // before the lookup.
  if (n < 0 || n >= gScene.GetIconCount()) return nullptr;
  clIcon* icon = gScene.GetIcon(n);
  return icon != nullptr && Present(*icon) ? icon : nullptr;
}

}  // namespace

void InstallComputerEntries() {
  gBattleEntries.startComputerTurn = [] { gComputerTurn.Start(); };
}

void clComputerTurn::Reset() { *this = clComputerTurn(); }

void clComputerTurn::Start() {
  // Side 1 makes FindNextUnit look for camp 2; kAlliesEnd later sets side 0, which means camp 3.
  side_ = 1;
  state_ = kTickAllies;
  gCursor.Show(0);
  gEngine.SetProcess(this);
}

void clComputerTurn::EnterDrawList() { gScene.EnterDrawList(); }

void clComputerTurn::PostUpdate() { gScene.PostUpdate(); }

void clComputerTurn::OnKeyDown(int32_t) { gKeyInput.GetKey(); }

void clComputerTurn::HideCursorUnlessWaiting() {
  // Aiming is excepted as well, because CommitAction sends the cursor gliding to the target tile.
  if (state_ != kGlideToUnit && state_ != kWalk && state_ != kAim) gCursor.Show(0);
}

void clComputerTurn::Update() {
  gKeyInput.GetKey();
  // The queue runs before the switch, so a state it leaves behind is handled in the same call: a
  // glide is polled at once, and a side with no units left ends its phase without an idle frame.
  if (state_ == kRunQueue) RunQueue();
  HideCursorUnlessWaiting();
  const int32_t map = gScene.GetMapNumber();
  switch (state_) {
    case kGlideToUnit:
    case kWalk:
      // Once the scene event in slot_ is over, the queue continues at the next Update with the
      // code after this one.
      if (!gScene.IsSceneEventActive(slot_)) state_ = kRunQueue;
      break;
    case kAim:
      // The cursor form follows the width of the action's range: halfWidth 1 gives form 2,
      // halfWidth 2 gives form 3, and other values give form 1.
      gCursor.SetForm(work_.halfWidth == 1 ? 2 : work_.halfWidth == 2 ? 3 : 1);
      if (!gScene.IsSceneEventActive(slot_)) state_ = kRunQueue;
      break;
    case kAlliesEnd:
      gScene.ClearIconEnds();
      // The phase must advance before the tick state runs, because TickStatus derives the camp
      // from the scene's phase.
      gScene.NextPhase();
      side_ = 0;
      StopMusic();
      state_ = kTickEnemies;
      gPhaseBanner.Start(this);
      break;
    case kEnemyMusic:
      PlayMusic(gMusicData.GetEnemyMusic(map));
      state_ = kNextUnitState;
      gSceEve.CheckTurnEvent(this);
      break;
    case kTurnEvents:
      state_ = kNextUnitState;
      gSceEve.CheckTurnEvent(this);
      break;
    case kHandBack:
      PlayMusic(gMusicData.GetMusic(map));
      FocusFirstPlayerUnit();
      gEngine.SetProcess(&gScene);
      break;
    case kEnemiesEnd:
      // An event started by the last enemy finishes first.
      if (gEngine.GetProcess() != this) break;
      gScene.NextPhase();
      gScene.ClearIconEnds();
      StopMusic();
      state_ = kTickOwn;
      gPhaseBanner.Start(this);
      break;
    case kTickOwn:
      TickStatus();
      state_ = kDefeatOwn;
      break;
    case kTickAllies:
      TickStatus();
      state_ = kDefeatAllies;
      break;
    case kTickEnemies:
      TickStatus();
      state_ = kDefeatEnemies;
      break;
    case kDefeatEnemies:
      state_ = kEnemiesGone;
      // Receiver -1 means no loot and no level-up. Without victims Start returns at once and this
      // driver stays current, going on with the state set above.
      gDefeat.Start(-1, -1, 0, this);
      break;
    case kDefeatAllies:
      state_ = kTurnEvents;
      gDefeat.Start(-1, -1, 0, this);
      break;
    case kDefeatOwn:
      state_ = kHandBack;
      gDefeat.Start(-1, -1, 0, this);
      break;
    case kEnemiesGone:
      state_ = kEnemyMusic;
      gSceEve.CheckEnemyAll(this);
      break;
    case kNextUnitState:
      // A phase begins without a usable queue, so the first unit is fetched directly; later ones
      // come through the kNextUnit code that ends each unit's queue.
      NextUnit();
      break;
    default:
      break;
  }
  gScene.LockInput();
  gScene.Update();
}

// --- The queue ---

void clComputerTurn::PushState(uint8_t code) {
  // A full queue logs and drops the new code, leaving the stored ones untouched.
  if (queueLength_ >= kQueueSize) {
    AddLogLine("欲儲存電腦行動用的狀態旗標超出堆疊範圍", -1);
    return;
  }
  queue_[static_cast<size_t>(queueLength_)] = code;
  ++queueLength_;
}

int32_t clComputerTurn::PopState() {
  if (queuePos_ < 0 || queuePos_ >= queueLength_) {
    AddLogLine("欲讀取電腦行動用的狀態旗標超出堆疊範圍", -1);
    // The position stops at kQueueSize, so repeated reads past the end cannot overflow the 8-bit
    // counter. The kNextUnit answer makes the driver move on to another unit instead of stalling.
    if (queuePos_ < kQueueSize) ++queuePos_;
    return kNextUnit;
  }
  return queue_[static_cast<size_t>(queuePos_++)];
}

void clComputerTurn::RunQueue() {
  for (;;) {
    const int32_t code = PopState();
    // Command codes double as states. A code that waits leaves its own number here for Update to
    // poll; the others set kRunQueue again so that the queue goes on.
    state_ = static_cast<int8_t>(code);
    switch (code) {
      case kNextUnit:
        // On success the queue has been rebuilt for the new unit and the loop goes straight on
        // with it. On failure state_ holds the end of the phase, and Update's switch takes over.
        if (!NextUnit()) return;
        break;
      case kGlideToUnit:
        slot_ = gScene.MoveCursorToIcon(unit_, 1);
        return;
      case kWalk:
        // The route is copied because CommitAction overwrites work_ with the action's range, while
        // the move events after the action still need the tiles walked.
        move_ = work_;
        slot_ = gScene.MoveIconAlongRoute(unit_, work_);
        return;
      case kAim:
        CommitAction();
        return;
      case kTakeChest:
        TakeChest();
        return;
      case kLeave:
        LeaveMap();
        return;
      case kPlay: {
        gCursor.HideRange();
        StartCombat();
        if (request_.kind == ActionRequestRecord::kItem) {
          if (clIcon* icon = gScene.GetIcon(unit_)) {
            const int32_t item = icon->GetItem(request_.itemSlot);
            // The chance is a percentage: with 30, remainders 0 to 29 use the item up and 30 to 99
            // keep it.
            if (item >= 0 && Random() % 100 < ItemData.GetData(item, itemcmd::kUseUpChance)) {
              icon->RemoveItem(request_.itemSlot);
            }
          }
        }
        return;
      }
      case kDefeated:
        state_ = kRunQueue;
        gDefeat.Start(unit_, record_.expReceiver, record_.exp, this);
        return;
      case kEndUnit:
        // The end flag makes FindNextUnit pass over this unit; without it the same unit would be
        // picked again.
        gScene.SetIconEnd(unit_, 1);
        gCursor.HideRange();
        state_ = kRunQueue;
        return;
      case kBeforeAction:
        state_ = kRunQueue;
        gSceEve.SetAttacked(0, nullptr);
        gSceEve.CheckIconEvent(unit_, trigger::kBeforeAction, this, -1);
        // If an event took the screen, the loop must stop here. Since state_ is already kRunQueue,
        // the next code follows when the driver becomes current again.
        if (gEngine.GetProcess() != this) return;
        break;
      case kAfterAction: {
        state_ = kRunQueue;
        // The first target is named as partner only if it struck back. DecideUnit clears
        // counterattack for a unit without an action, so an old record cannot supply a partner.
        const int32_t partner = record_.counterattack == 1 ? record_.results[0].target : -1;
        gSceEve.CheckIconEvent(unit_, trigger::kAfterAction, this, partner);
        gSceEve.CheckMoveEvent(unit_, move_, this);
        gSceEve.CheckEnemyAll(this);
        if (gEngine.GetProcess() != this) return;
        break;
      }
      case kBeforeTriggers:
      case kAfterTriggers:
        state_ = kRunQueue;
        RaiseActionTriggers(code == kAfterTriggers);
        if (gEngine.GetProcess() != this) return;
        break;
      default:
        break;
    }
  }
}

void clComputerTurn::RaiseActionTriggers(bool after) {
  const CombatRecord& r = record_;
  // Clamping keeps the loops below inside both the results and the local targets array.
  const int32_t count = std::clamp(r.targetCount, 0, CombatRecord::kMaxTargets);
  const int32_t partner = r.counterattack == 1 ? r.results[0].target : -1;
  // The first target decides for the whole action: if it is on the actor's side, the heal triggers
  // are raised for all targets, otherwise the attack triggers.
  const bool heal = request_.kind != ActionRequestRecord::kNone && count > 0 &&
                    gScene.AreSameSide(unit_, r.results[0].target);
  if (!after) {
    std::array<int32_t, CombatRecord::kMaxTargets> targets{};
    for (int32_t i = 0; i < count; ++i) targets[static_cast<size_t>(i)] = r.results[static_cast<size_t>(i)].target;
    gSceEve.SetAttacked(count, targets.data());
    const int32_t own = heal ? trigger::kBeforeHeal : trigger::kBeforeAttack;
    const int32_t theirs = heal ? trigger::kBeforeHealed : trigger::kBeforeAttacked;
    gSceEve.CheckIconEvent(unit_, own, this, partner);
    for (int32_t i = 0; i < count; ++i) gSceEve.CheckIconEvent(r.results[static_cast<size_t>(i)].target, theirs, this, partner);
    return;
  }
  const int32_t own = heal ? trigger::kAfterHeal : trigger::kAfterAttack;
  const int32_t theirs = heal ? trigger::kAfterHealed : trigger::kAfterAttacked;
  gSceEve.CheckIconEvent(unit_, own, this, partner);
  if (gScene.CheckDead(unit_)) gSceEve.CheckIconEvent(unit_, trigger::kDeath, this, partner);
  if (request_.kind == ActionRequestRecord::kNone) return;
  for (int32_t i = 0; i < count; ++i) gSceEve.CheckIconEvent(r.results[static_cast<size_t>(i)].target, theirs, this, partner);
  // A second pass, so that the after triggers of all targets come before the first target's death
  // trigger.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t t = r.results[static_cast<size_t>(i)].target;
    if (gScene.CheckDead(t)) gSceEve.CheckIconEvent(t, trigger::kDeath, this, partner);
  }
}

// --- One unit ---

int32_t clComputerTurn::FindNextUnit() const {
  const int32_t camp = side_ == 1 ? 2 : 3;
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon* icon = gScene.GetIcon(i);
    if (icon == nullptr || Attr(*icon, attr::kCamp) != camp || icon->IsEnd() != 0 || !Present(*icon)) continue;
    // These statuses skip the unit without marking it as ended.
    if (Attr(*icon, attr::kStatus71) != 0 || Attr(*icon, attr::kStatus73) != 0 || Attr(*icon, attr::kStatus70) != 0) {
      continue;
    }
    return i;
  }
  return -1;
}

bool clComputerTurn::NextUnit() {
  const int32_t u = FindNextUnit();
  if (u < 0) {
    state_ = side_ == 1 ? kAlliesEnd : kEnemiesEnd;
    return false;
  }
  unit_ = u;
  // The queue must be empty before DecideUnit, which tests its length to see whether the chosen
  // mode queued anything.
  ClearQueue();
  // A unit that does not walk crosses no tile: its move events are those of
  // the tile it stands on.
  const clIcon& icon = *gScene.GetIcon(u);
  move_.startX = TileX(icon);
  move_.startY = TileY(icon);
  move_.pathLength = 0;
  DecideUnit();
  state_ = kRunQueue;
  gSceEve.SetAttacker(u);
  return true;
}

// Copies the unit's AI parameters into the request, lets the AI mode queue moves or an action,
// then appends the closing codes. A successful walk in mode 5 gives: glide, before action, walk,
// end unit, after action, next unit.
void clComputerTurn::DecideUnit() {
  clIcon* icon = gScene.GetIcon(unit_);
  request_.kind = ActionRequestRecord::kNone;
  request_.actor = unit_;
  for (int32_t i = 0; i < 4; ++i) request_.aiParams[static_cast<size_t>(i)] = icon != nullptr ? icon->GetAIParam(i) : 0;
  const int32_t mode = icon != nullptr ? icon->GetAIMode() : 0;
  switch (mode) {
    case 1:
      ChooseAction();
      break;
    case 2:
      if (!ChooseAction()) ApproachNearest();
      break;
    case 3:
      FollowUnit();
      break;
    case 4:
      GoToChest();
      break;
    case 5:
    case 6:
      work_.targetX = request_.aiParams[0];
      work_.targetY = request_.aiParams[1];
      MoveToPoint();
      // Queued even when the tile is out of reach this turn; LeaveMap checks the position itself,
      // so a unit still on its way stays on the map.
      if (mode == 6) PushState(kLeave);
      break;
    default:
      break;
  }
  // An empty queue means the unit neither moves nor acts, yet its before-action event is still
  // checked. MoveToPoint and ApproachNearest queue that code themselves.
  if (queueLength_ == 0) PushState(kBeforeAction);
  PushState(kEndUnit);
  PushState(kAfterAction);
  PushState(kNextUnit);
  if (request_.kind != ActionRequestRecord::kNone) {
    // The outcome is worked out here, before the unit has visibly moved; StartCombat later plays
    // this same record.
    gScene.GetCombatData(request_, record_);
  } else {
    // The after-action trigger names no partner for a unit that did nothing.
    record_.counterattack = 0;
  }
}

// Expects the target tile in work_ and queues the walk towards it. When FindApproach returns 0
// nothing is queued and the result is false.
bool clComputerTurn::MoveToPoint() {
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return false;
  icon->GetMoveRange(work_);
  FindRange(work_);
  // A coordinate outside the map becomes 0: on a map 20 columns wide, target column 20 turns into
  // column 0.
  if (work_.targetX < 0 || work_.targetX >= gScene.GetMapColumns()) {
    AddLogLinef(-1, "移動的水平目標出超出戰場範圍: %d(改為0)", work_.targetX);
    work_.targetX = 0;
  }
  if (work_.targetY < 0 || work_.targetY >= gScene.GetMapRows()) work_.targetY = 0;
  if (FindApproach(work_) == 0) return false;
  PushState(kGlideToUnit);
  PushState(kBeforeAction);
  PushState(kWalk);
  return true;
}

void clComputerTurn::FollowUnit() {
  // The first present unit in parameter order is followed, not the nearest. If it cannot be
  // approached, the remaining ones are not tried.
  for (int32_t p : request_.aiParams) {
    const clIcon* target = PresentUnit(p);
    if (target == nullptr) continue;
    work_.targetX = TileX(*target);
    work_.targetY = TileY(*target);
    MoveToPoint();
    return;
  }
}

bool clComputerTurn::ApproachNearest() {
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return false;
  icon->GetMoveRange(work_);
  const int32_t ux = TileX(*icon), uy = TileY(*icon);
  work_.targetX = ux;
  work_.targetY = uy;
  int32_t best = kNoDistance, target = -1;
  auto consider = [&](int32_t n) {
    const clIcon& other = *gScene.GetIcon(n);
    // Distance is counted in tiles along both axes: from (3,4) to (6,2) it is 3 + 2 = 5. The
    // strict comparison lets the first unit considered win a tie.
    const int32_t d = std::abs(TileX(other) - ux) + std::abs(TileY(other) - uy);
    if (d < best) {
      best = d;
      target = n;
    }
  };
  // In the chest and tile modes the parameters are tiles, not units.
  const int32_t mode = icon->GetAIMode();
  if (mode != 4 && mode != 5) {
    for (int32_t p : request_.aiParams)
      if (PresentUnit(p) != nullptr) consider(p);
  }
  // Opponents are searched only when none of the units named in the parameters is present.
  if (target < 0) {
    for (int32_t j = 0; j < gScene.GetIconCount(); ++j)
      if (gScene.AreOpponents(unit_, j)) consider(j);
  }
  if (target < 0) return false;
  const clIcon& goal = *gScene.GetIcon(target);
  work_.targetX = TileX(goal);
  work_.targetY = TileY(goal);
  FindNearest(work_);
  FindRange(work_);
  if (FindApproach(work_) == 0) return false;
  // Here the before-action event precedes the cursor glide, whereas MoveToPoint queues the glide
  // first.
  PushState(kBeforeAction);
  PushState(kGlideToUnit);
  PushState(kWalk);
  return true;
}

void clComputerTurn::GoToChest() {
  const int32_t p0 = request_.aiParams[0], p1 = request_.aiParams[1];
  const clChest* chest = gScene.GetChestAt(p0, p1);
  if (chest == nullptr) {
    AddLogLinef(-1, "目的點無寶箱: %d %d", p0, p1);
    return;
  }
  if (!chest->IsOpened()) {
    work_.targetX = p0;
    work_.targetY = p1;
    MoveToPoint();
    // Queued whether or not a walk was found, so a unit already standing on the chest's tile can
    // take it; TakeChest does nothing on any other tile.
    PushState(kTakeChest);
    return;
  }
  // With the chest already opened, the unit behaves as in mode 2: act if possible, otherwise
  // approach.
  if (!ChooseAction()) ApproachNearest();
}

void clComputerTurn::TakeChest() {
  state_ = kRunQueue;
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return;
  const int32_t p0 = icon->GetAIParam(0), p1 = icon->GetAIParam(1);
  clChest* chest = gScene.GetChestAt(p0, p1);
  if (chest == nullptr || TileX(*icon) != p0 || TileY(*icon) != p1) return;
  if (chest->GetKind() == 2) {
    // The content also becomes the unit's drop, so clDefeat can pass it to whoever defeats the
    // carrier.
    icon->SetDropItem(chest->GetContent());
    icon->AddItem(chest->GetContent());
  } else if (chest->GetKind() == 1) {
    icon->SetDropMoney(chest->GetContent());
  }
  // From its next decision on, the unit heads for the exit: parameters 2 and 3 replace the chest's
  // tile in 0 and 1, where mode 6 and LeaveMap read their target.
  icon->SetAIMode(6);
  icon->SetAIParam(0, icon->GetAIParam(2));
  icon->SetAIParam(1, icon->GetAIParam(3));
  chest->SetOpened();
}

void clComputerTurn::LeaveMap() {
  state_ = kRunQueue;
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) return;
  if (TileX(*icon) == icon->GetAIParam(0) && TileY(*icon) == icon->GetAIParam(1)) {
    // Only the present flag changes. As clDefeat collects present units only, one that left this
    // way is not treated as a victim.
    icon->GetCharData()->SetData(attr::kPresent, 0);
  }
}

void clComputerTurn::CommitAction() {
  clIcon* icon = gScene.GetIcon(unit_);
  if (icon == nullptr) {
    state_ = kRunQueue;
    return;
  }
  int32_t tx = 0, ty = 0;
  switch (request_.kind) {
    case ActionRequestRecord::kAttack:
      work_.mode = 0;
      icon->GetAttackRange(work_);
      tx = request_.attackTargetX;
      ty = request_.attackTargetY;
      break;
    case ActionRequestRecord::kSkill:
      icon->GetSkillRange(request_.skillPos, work_);
      tx = request_.skillTargetX;
      ty = request_.skillTargetY;
      break;
    case ActionRequestRecord::kItem:
      icon->GetItemRange(request_.itemSlot, work_);
      tx = request_.itemTargetX;
      ty = request_.itemTargetY;
      break;
    default:
      state_ = kRunQueue;
      return;
  }
  // In mode 1 the target's x value is a direction, not a column.
  if (work_.mode == 1) work_.facing = static_cast<uint8_t>(tx);
  FindRange(work_);
  gCursor.ShowRange(work_, 0);
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  // Mode 0 aims at a tile, so the queue waits in kAim until the cursor arrives. In other modes the
  // queue resumes at the next Update.
  if (work_.mode == 0) {
    gScene.TurnIconToward(unit_, tx * tw, ty * th);
    slot_ = gScene.MoveCursorTo(tx * tw, ty * th, 1);
    state_ = kAim;
    return;
  }
  // Directions 1 to 4 map to icon directions 0 to 3, so 3 becomes 2; other values leave the unit
  // facing as it was.
  if (tx >= 1 && tx <= 4) icon->SetDir(tx - 1);
  state_ = kRunQueue;
}

void clComputerTurn::StartCombat() {
  state_ = kRunQueue;
  int32_t tx = 0, ty = 0;
  switch (request_.kind) {
    case ActionRequestRecord::kAttack: tx = request_.attackTargetX; ty = request_.attackTargetY; break;
    case ActionRequestRecord::kSkill: tx = request_.skillTargetX; ty = request_.skillTargetY; break;
    case ActionRequestRecord::kItem: tx = request_.itemTargetX; ty = request_.itemTargetY; break;
    default: break;
  }
  // Relies on work_.mode as CommitAction left it; outside mode 0 the target values are not a tile
  // to turn to.
  if (work_.mode == 0) gScene.TurnIconToward(unit_, tx * gSettings.tileWidth, ty * gSettings.tileHeight);
  record_.returnScreen = this;
  gCombat.Start(&record_);
}

void clComputerTurn::TickStatus() {
  // The phase number cycles through the three camps: phase 4 gives 4 % 3 + 1 = 2.
  const int32_t camp = gScene.GetPhase() % 3 + 1;
  const int32_t count = gScene.GetIconCount();
  for (int32_t i = 0; i < count; ++i) {
    clIcon* icon = gScene.GetIcon(i);
    if (icon == nullptr || !Present(*icon) || Attr(*icon, attr::kCamp) != camp) continue;
    clCharData& c = *icon->GetCharData();
    const int32_t m = c.GetData(attr::kMaxHP), p = c.GetData(attr::kMaxMP);
    // A negative loss heals. With 200 maximum HP, status 69 takes 20 and shows -20, while status
    // 77 passes -20 and shows 20. The divisions round down, so a maximum below 10 gives no change
    // for a tenth.
    auto hp = [&](int32_t status, int32_t loss) {
      if (c.GetData(status) == 0) return;
      c.SubHP(loss);
      gDamageNumbers.Add(i, 0, -loss);
    };
    hp(attr::kStatus69, m / 10);
    hp(attr::kStatus72, m / 20);
    hp(attr::kStatus73, m / 20);
    hp(attr::kStatus77, -(m / 10));
    if (c.GetData(attr::kStatus78) != 0) {
      c.SubMP(-(p / 10));
      gDamageNumbers.Add(i, 0, p / 10);
    }
    // Only the death event is raised here; the unit is taken off the map by gDefeat in the state
    // that follows.
    if (c.GetData(attr::kHP) < 1) gSceEve.CheckIconEvent(i, trigger::kDeath, this, -1);
  }
  static constexpr int32_t kCounters[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 37, 38, 36};
  for (int32_t i = 0; i < count; ++i) {
    clIcon* icon = gScene.GetIcon(i);
    if (icon == nullptr || !Present(*icon) || Attr(*icon, attr::kCamp) != camp) continue;
    clCharData& c = *icon->GetCharData();
    for (int32_t no : kCounters) {
      // Each counter moves one step towards zero: 3 becomes 2, -2 becomes -1, and 0 stays. The
      // value is read once, so both tests judge the old value.
      const int32_t v = c.GetData(no);
      if (v > 0) c.SetData(no, v - 1);
      if (v < 0) c.SetData(no, v + 1);
    }
  }
}
