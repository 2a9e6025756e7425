// The computer sides' turn: the allies' phase, the enemies' phase and the
// hand-back to the player. Each unit decides once (computer_choice.cpp and
// computer_scoring.cpp score its attacks, skills and items) and its decision
// becomes a queue of small commands that run one after another, waiting for
// glides, walks, combat scenes and event scripts between them. One
// program-wide object, gComputerTurn.
#pragma once
#include <array>
#include <cstdint>

#include "battle/combat_record.h"
#include "commands/phase_banner.h"
#include "data/rangedata.h"
#include "engine/process.h"

class clComputerTurn : public clProcess {
 public:
  static constexpr int32_t kQueueSize = 20;
  // Queue command codes.
  enum Code : uint8_t {
    kNextUnit = 1,
    kGlideToUnit = 2,
    kWalk = 3,
    kAim = 4,
    kTakeChest = 6,
    kLeave = 7,
    kPlay = 8,
    kDefeated = 9,
    kEndUnit = 10,
    kBeforeAction = 11,
    kAfterAction = 12,
    kBeforeTriggers = 13,
    kAfterTriggers = 14,
  };
  // States of Update besides the command codes.
  enum State : int8_t {
    kRunQueue = 0,
    kAlliesEnd = 5,
    kEnemyMusic = 15,
    kTurnEvents = 16,
    kHandBack = 17,
    kEnemiesEnd = 18,
    kTickOwn = 19,
    kTickAllies = 20,
    kTickEnemies = 21,
    kDefeatEnemies = 22,
    kDefeatAllies = 23,
    kDefeatOwn = 24,
    kEnemiesGone = 25,
    kNextUnitState = 100,
  };

  // Allies first: side flag 1, state 20, the map cursor hidden, current.
  void Start();
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  // Keys during the computer phase are taken and dropped.
  void OnKeyDown(int32_t key) override;

  // --- The queue. ---
  void PushState(uint8_t code);
  // The next code; reading past the queue logs, moves on and answers 1.
  int32_t PopState();
  // Runs queued codes until one waits or hands the screen over.
  void RunQueue();

  // --- One unit. ---
  // The next unit of the running side able to act, -1 for none.
  int32_t FindNextUnit() const;
  // Takes the next unit and decides for it; false (state 5 or 18) for none.
  bool NextUnit();
  void DecideUnit();
  bool MoveToPoint();
  void FollowUnit();
  bool ApproachNearest();
  void GoToChest();
  void TakeChest();
  void LeaveMap();
  void CommitAction();
  void StartCombat();
  // Status effects over time for the camp of the current phase.
  void TickStatus();

  // --- The choice (computer_choice.cpp, computer_scoring.cpp). ---
  bool ChooseAction();
  bool ScoreAttack();
  bool ScoreSkills();
  bool ScoreItems();
  // Expected HP plus MP loss of the record's target per use (negative for a gain).
  int32_t ExpectedChange(const AttackResultRecord& r, bool capped) const;
  // Worth of the record's three effect slots on its target.
  int32_t StatusValue(const AttackResultRecord& r) const;
  bool HasSkillOfType(int32_t unit, int32_t type) const;
  bool IsPreferredTarget(int32_t unit) const;

  // --- Reading the driver. ---
  int32_t GetState() const { return state_; }
  void SetState(int32_t s) { state_ = static_cast<int8_t>(s); }
  int32_t GetUnit() const { return unit_; }
  void SetUnit(int32_t u) { unit_ = u; }
  uint8_t GetSide() const { return side_; }
  void SetSide(uint8_t s) { side_ = s; }
  int32_t GetSlot() const { return slot_; }
  int32_t GetQueueLength() const { return queueLength_; }
  int32_t GetQueuePos() const { return queuePos_; }
  uint8_t GetQueued(int32_t i) const { return i >= 0 && i < kQueueSize ? queue_[static_cast<size_t>(i)] : 0; }
  void ClearQueue() { queueLength_ = queuePos_ = 0; }
  ActionRequestRecord& Request() { return request_; }
  const ActionRequestRecord& GetRequest() const { return request_; }
  const CombatRecord& GetRecord() const { return record_; }
  RangeData& WorkRange() { return work_; }
  const RangeData& GetMoveCopy() const { return move_; }

  // Tests: back to the state of program start.
  void Reset();

 private:
  // Raises the before (13) or after (14) triggers of the actor and targets.
  void RaiseActionTriggers(bool after);
  // The three scorers share this walk over reachable cells; see computer_scoring.cpp.
  bool ScoreUsable(bool items);
  // Hides the map cursor, except while a glide or walk is awaited.
  void HideCursorUnlessWaiting();

  RangeData work_;
  RangeData move_;
  ActionRequestRecord request_;
  CombatRecord record_;
  int8_t state_ = 0;
  std::array<uint8_t, kQueueSize> queue_{};
  int8_t queueLength_ = 0;
  int8_t queuePos_ = 0;
  int32_t unit_ = -1;
  int32_t slot_ = -1;
  uint8_t side_ = 0;
};

extern clComputerTurn gComputerTurn;

// Installs the driver as the battle scene's hand-over at the end of the own phase.
void InstallComputerEntries();

// Benchmarks and tests: true makes the choice do its plain work (a range copy
// and a search per collection, a unit scan per tile and a support refresh per
// rule) as a reference for the faster work, which gives the same answers.
void SetChoicePlainWork(bool on);
bool IsChoicePlainWork();
