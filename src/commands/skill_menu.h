// The skill window: lists a unit's learned skills of one kind and aims the
// chosen one through the target selection. One program-wide object, gSkillMenu.
#pragma once
#include <array>
#include <cstdint>

#include "commands/battle_window.h"
#include "commands/target_select.h"

class clSkillMenu : public clBattleWindow {
 public:
  static constexpr int32_t kBase = 180;
  static constexpr int32_t kMaxRows = 12;
  static constexpr int32_t kRowY = 99, kRowHeight = 22, kNameX = 238;
  static constexpr int32_t kMouseLeft = 180, kMouseRight = 460, kMouseTop = 46;

  // List kind 0: skills of type 0; 1: skills of another type (at most 12,
  // in learned order). Opens only with at least one row.
  bool Open(int32_t unit, uint8_t moved, int32_t listKind);
  // The chosen skill's position in the actor's learned-skill list.
  int32_t GetSkill() const { return skill_; }
  // Tests of the skill requester: the position it reads.
  void SetSkill(int32_t position) { skill_ = position; }
  int32_t GetRowSkill(int32_t row) const;
  int32_t GetRowPosition(int32_t row) const;
  bool IsRowUsable(int32_t row) const;
  const TargetRequest& GetRequest() const { return request_; }

  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  // Tests: back to the state of program start.
  void Reset() { *this = clSkillMenu(); }

 private:
  struct Row {
    int32_t skill = -1;
    int32_t position = -1;
  };
  std::array<Row, kMaxRows> rows_{};
  uint8_t moved_ = 0;
  int32_t skill_ = 0;
  TargetRequest request_;
};

extern clSkillMenu gSkillMenu;
