// The player's actions: the attack, skill and item requesters that turn a
// chosen target into a combat record, and the action sequencer that plays it
// between the triggers of the actor and its targets. One program-wide object
// each: gAttackDone, gSkillDone, gItemDone, gActionRun.
#pragma once
#include <cstdint>

#include "battle/combat_record.h"
#include "engine/process.h"

// The request and the record live as long as the program; the sequencer reads
// them by address while the action plays.
class clActionDone : public clProcess {
 public:
  explicit clActionDone(int32_t kind) : kind_(kind) {}
  int32_t OnTargetChosen(const RangeData& range) override;
  const ActionRequestRecord& GetRequest() const { return request_; }
  const CombatRecord& GetRecord() const { return record_; }
  // Tests: back to the state of program start.
  void Reset();

 private:
  int32_t kind_;
  ActionRequestRecord request_;
  CombatRecord record_;
};

extern clActionDone gAttackDone;
extern clActionDone gSkillDone;
extern clActionDone gItemDone;

class clActionRun : public clProcess {
 public:
  // Stores both, step 0 and becomes current (it ends in the battle scene).
  void Start(const ActionRequestRecord* request, CombatRecord* record);
  // One step per frame.
  void Update() override { Run(); }
  void Run();
  int32_t GetStep() const { return step_; }
  // Tests: back to the state of program start.
  void Reset() { *this = clActionRun(); }

 private:
  const ActionRequestRecord* request_ = nullptr;
  CombatRecord* record_ = nullptr;
  int32_t step_ = 0;
};

extern clActionRun gActionRun;
