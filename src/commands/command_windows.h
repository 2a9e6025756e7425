// The battle windows the command menu and the sequencer open: the unit status
// screen, the skill window and the item sub-menu. So far
// they hold the state their callers read and set; until each window is built
// its Open answers false (an empty list: the caller stays).
#pragma once
#include <cstdint>

#include "commands/status.h"
#include "engine/process.h"

class clSkillMenu : public clProcess {
 public:
  // List kind 0: skills of type 0; 1: skills of a non-zero type.
  bool Open(int32_t unit, uint8_t moved, int32_t listKind);
  // The chosen skill's position in the actor's learned-skill list.
  int32_t GetSkill() const { return skill_; }
  void SetSkill(int32_t position) { skill_ = position; }
  void Reset() { *this = clSkillMenu(); }

 private:
  int32_t skill_ = 0;
};

class clItemMenu : public clProcess {
 public:
  bool Open(int32_t unit, uint8_t moved);
  // The row chosen in the item-use window (the used bag slot is row + 1).
  int32_t GetUseRow() const { return useRow_; }
  void SetUseRow(int32_t row) { useRow_ = row; }
  void Reset() { *this = clItemMenu(); }

 private:
  int32_t useRow_ = 0;
};

extern clSkillMenu gSkillMenu;
extern clItemMenu gItemMenu;

// Installs the command screens' entry points of the battle scene.
void InstallCommandEntries();
// Puts every command screen back to its program-start state.
void ResetCommandScreens();
