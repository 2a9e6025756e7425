// The quick map animation: a short animation over the battle map for actions
// without a combat scene (and after the scene of a skill), which then applies
// the first hit of every target and shows it with rising numbers.
#pragma once
#include <cstdint>

#include "battle/combat_record.h"
#include "engine/ani.h"
#include "engine/process.h"

class clEasyAni : public clProcess {
 public:
  static constexpr int32_t kDepth = 10000000;
  // Map places are drawn this far up and left of the unit's tile, so that a
  // picture centred in its frame lies over the tile.
  static constexpr int32_t kShiftX = 274, kShiftY = 231;

  clEasyAni() = default;
  ~clEasyAni() override { bank_.Free(); }
  clEasyAni(const clEasyAni&) = delete;
  clEasyAni& operator=(const clEasyAni&) = delete;

  // Plays the record's quick animation ("EasyAni\<name>.sf2"); the record
  // must stay in place until it ends. True when the animation started (the
  // overlay is then current); a missing record or bank logs its line.
  bool Open(CombatRecord* record);

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;

  const CombatRecord* GetRecord() const { return record_; }
  const clAni& GetBank() const { return bank_; }
  // Program-start state, for tests.
  void Reset();

 private:
  CombatRecord* record_ = nullptr;
  clAni bank_;
};

extern clEasyAni gEasyAni;
