// The attack, skill and item requesters and the action sequencer.
#include "commands/action_run.h"

#include <array>

#include "battle/scene.h"
#include "combat/combat.h"
#include "commands/command_windows.h"
#include "commands/defeat.h"
#include "commands/item_use.h"
#include "commands/move_select.h"
#include "commands/target_select.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "events/sceeve.h"

// Turns a chosen target into an action that plays step by step. OnTargetChosen copies the aim into
// a request, has the scene work out the combat record from it, and hands the addresses of both to
// gActionRun, which becomes the current process. Run then does one numbered step per call:
// triggers before, the fight, triggers after, defeat, end of the unit's action. Up to the defeat
// step it passes itself along as the process to come back to. The requesters differ only in kind_,
// which picks the request fields that are filled.
clActionDone gAttackDone(ActionRequestRecord::kAttack);
clActionDone gSkillDone(ActionRequestRecord::kSkill);
clActionDone gItemDone(ActionRequestRecord::kItem);
clActionRun gActionRun;

// kind_ is left alone: it is set by the constructor and tells the three requesters apart.
void clActionDone::Reset() {
  request_ = ActionRequestRecord();
  record_ = CombatRecord();
}

int32_t clActionDone::OnTargetChosen(const RangeData& range) {
  const TargetRequest& chosen = TargetRequest::From(range);
  // Starting from a blank request keeps values of the previous action out of the fields this kind
  // does not fill.
  request_ = ActionRequestRecord();
  request_.actor = chosen.actor;
  request_.kind = kind_;
  // A strip aims with its facing in place of the target column.
  const int32_t targetX = chosen.mode == 1 ? chosen.facing : chosen.targetX;
  if (kind_ == ActionRequestRecord::kAttack) {
    request_.attackTargetX = targetX;
    request_.attackTargetY = chosen.targetY;
    request_.attackStartX = chosen.startX;
    request_.attackStartY = chosen.startY;
  } else if (kind_ == ActionRequestRecord::kSkill) {
    request_.skillPos = gSkillMenu.GetSkill();
    request_.skillStartX = chosen.startX;
    request_.skillStartY = chosen.startY;
    request_.skillTargetX = targetX;
    request_.skillTargetY = chosen.targetY;
  } else {
    request_.itemSlot = gItemUse.GetSlot();
    request_.itemStartX = chosen.startX;
    request_.itemStartY = chosen.startY;
    request_.itemTargetX = targetX;
    request_.itemTargetY = chosen.targetY;
  }
  // The record is worked out while a used item is still in its slot; the removal below has to stay
  // after this call.
  gScene.GetCombatData(request_, record_);
  // An area action faces its aim; a strip keeps the facing it was aimed with.
  if (chosen.mode != 1) {
    gScene.TurnIconToward(chosen.actor, chosen.targetX * gSettings.tileWidth, chosen.targetY * gSettings.tileHeight);
  }
  gActionRun.Start(&request_, &record_);
  if (kind_ == ActionRequestRecord::kItem) {
    if (clIcon* icon = gScene.GetIcon(chosen.actor)) {
      const int32_t item = icon->GetItem(request_.itemSlot);
      // The random draw happens only when the slot holds an item. With a use-up chance of 30, a
      // remainder of 29 removes the item and 30 keeps it; a chance of 100 removes it on every use.
      if (item >= 0 && Random() % 100 < ItemData.GetData(item, itemcmd::kUseUpChance)) {
        icon->RemoveItem(request_.itemSlot);
      }
    }
  }
  return 0;
}

void clActionRun::Start(const ActionRequestRecord* request, CombatRecord* record) {
  request_ = request;
  record_ = record;
  step_ = 0;
  gEngine.SetProcess(this);
}

void clActionRun::Run() {
  if (record_ == nullptr || request_ == nullptr) {
    gEngine.SetProcess(&gScene);
    return;
  }
  // The counter moves on before the work, so when a process opened by this step comes back here,
  // the next step runs and not the same one again.
  const int32_t step = step_++;
  const CombatRecord& r = *record_;
  const int32_t actor = r.actor;
  // The cap also keeps the list built in step 0 within its kMaxTargets places.
  const int32_t count = std::min(r.targetCount, CombatRecord::kMaxTargets);
  // Every target on the actor's side: the healing kinds; else the hostile ones.
  bool hostile = false;
  // One target of the other side is enough to make the action hostile. With no targets the flag
  // stays false and the healing triggers apply.
  for (int32_t i = 0; i < count; ++i) hostile = hostile || !gScene.AreSameSide(actor, r.results[i].target);
  const int32_t actorBefore = hostile ? trigger::kBeforeAttack : trigger::kBeforeHeal;
  const int32_t targetBefore = hostile ? trigger::kBeforeAttacked : trigger::kBeforeHealed;
  const int32_t actorAfter = hostile ? trigger::kAfterAttack : trigger::kAfterHeal;
  const int32_t targetAfter = hostile ? trigger::kAfterAttacked : trigger::kAfterHealed;
  const int32_t partner = r.counterattack == 1 ? r.results[0].target : -1;
  // The actor is never among its own targets for the triggers.
  auto isTarget = [&](int32_t i) { return r.results[i].target != actor; };
  switch (step) {
    case 0: {
      // An actor 3 with targets 3, 5 and 7 gives units {5, 7} and n = 2. The list is handed over
      // before the first trigger is checked, so it already describes this action by then.
      std::array<int32_t, CombatRecord::kMaxTargets> units{};
      int32_t n = 0;
      for (int32_t i = 0; i < count; ++i)
        if (isTarget(i)) units[n++] = r.results[i].target;
      gSceEve.SetAttacked(n, units.data());
      gSceEve.CheckIconEvent(actor, actorBefore, this, partner);
      for (int32_t i = 0; i < count; ++i)
        if (isTarget(i)) gSceEve.CheckIconEvent(r.results[i].target, targetBefore, this, partner);
      break;
    }
    case 1:
      // The way back has to be in the record before the fight starts, since the record is all that
      // gCombat receives.
      record_->returnScreen = this;
      gCombat.Start(record_);
      break;
    case 2:
      // The actor's triggers come first, its death included. The targets take two passes, so the
      // after-triggers of all of them are checked before the death of any one.
      gSceEve.CheckIconEvent(actor, actorAfter, this, partner);
      if (gScene.CheckDead(actor)) gSceEve.CheckIconEvent(actor, trigger::kDeath, this, partner);
      for (int32_t i = 0; i < count; ++i)
        if (isTarget(i)) gSceEve.CheckIconEvent(r.results[i].target, targetAfter, this, partner);
      for (int32_t i = 0; i < count; ++i)
        if (isTarget(i) && gScene.CheckDead(r.results[i].target))
          gSceEve.CheckIconEvent(r.results[i].target, trigger::kDeath, this, partner);
      break;
    case 3:
      gDefeat.Start(actor, r.expReceiver, r.exp, this);
      break;
    case 4:
      gScene.SetIconEnd(actor, 1);
      // These checks name the scene as the process to go on with, where the earlier steps name the
      // sequencer.
      gSceEve.CheckIconEvent(actor, trigger::kAfterAction, &gScene, -1);
      gSceEve.CheckMoveEvent(actor, gMoveSelect.GetRange(), &gScene);
      gSceEve.CheckEnemyAll(&gScene);
      break;
    default:
      // Step 5 ends the action if the sequencer is still current after step 4.
      gEngine.SetProcess(&gScene);
      break;
  }
}
