#include "data/skilldata.h"

clSkillData SkillData;

bool clSkillData::Load() { return false; }
