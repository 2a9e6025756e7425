// Placeholder until the fixed tables are built.
#pragma once

class clSkillData {
 public:
  bool Load();
  void Reset() {}
};

extern clSkillData SkillData;
