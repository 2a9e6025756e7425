/*
 * Parses the skill table into SkillRecords and serves their fields by skill and command number.
 * Load reads the file and LoadFrom checks the section, then each record's raw bytes, before
 * ParseSkill converts them. One bad record rejects the whole table. The getters share Find, so
 * they fail alike before a successful load: a log line, then 0 or an empty text.
 */
#include "data/skilldata.h"

#include "data/tablefile.h"
#include "engine/datafile.h"
#include "engine/log.h"

clSkillData SkillData;

namespace {
// Offsets are absolute within the 147-byte record, so reads may come in any order, but each width
// must match the layout: hpPower takes bytes 25-26 and mpKind follows at 27.
SkillRecord ParseSkill(ByteSpan b) {
  LeReader r{b};
  SkillRecord s;
  CopyField(s.name, b.subspan(0, 17));
  s.unused = r.I8(17);
  s.type = r.U8(18);
  s.afterMove = r.U8(19);
  s.costKind = r.U8(20);
  s.cost = r.U16(21);
  s.hitChance = r.U8(23);
  s.hpKind = r.U8(24);
  s.hpPower = r.I16(25);
  s.mpKind = r.U8(27);
  s.mpValue = r.I16(28);
  s.drain = r.U8(30);
  // Codes come before chances here, the other way round from items.
  for (int i = 0; i < 3; ++i) s.effect[i] = r.U8(31 + i);
  for (int i = 0; i < 3; ++i) s.effectChance[i] = r.U8(34 + i);
  s.targetKind = r.U8(37);
  s.areaKind = r.U8(38);
  s.minRange = r.U8(39);
  s.maxRange = r.U8(40);
  s.halfWidth = r.U8(41);
  // The quick animation (command 19) is stored before the presentation kind (18).
  s.quickAni = r.I16(42);
  s.presentation = r.U8(44);
  CopyField(s.desc, b.subspan(45, 51));
  CopyField(s.note, b.subspan(96, 51));
  return s;
}
}  // namespace

bool clSkillData::Load() { return LoadNamed(*this, "Skill.dat", "找不到魔法特技資料檔: %s\\Skill.dat"); }

bool clSkillData::LoadFrom(ByteSpan file) {
  Free();
  const TableSection t = ReadTableSection(file);
  if (!t.hasSection) {
    AddLogLinef(-1, "錯誤的資料結構: %s\\Skill.dat", kTableFolder);
    return false;
  }
  // Tested before the data area, so an empty table is reported as empty even when its data offset
  // is bad too.
  if (t.count < 1) {
    AddLogLinef(-1, "無魔法特技資料: %s\\Skill.dat", kTableFolder);
    return false;
  }
  // A data area too short for its records is as unusable as a missing one.
  if (!t.hasData || !t.Fits(kRecordSize)) {
    AddLogLinef(-1, "魔法特技資料格式錯誤,找不到資料區: %s\\Skill.dat", kTableFolder);
    return false;
  }
  for (int32_t i = 0; i < t.count; ++i) {
    const ByteSpan rec = t.Record(i, kRecordSize);
    bool bad = true;
    // The name array holds 16 characters and a terminator, so byte 16 of the field must be zero or
    // CopyField would drop a character. Only that byte is tested: a short name with a leftover
    // byte there is refused as well.
    if (rec[16] != 0) {
      AddLogLinef(-1, "魔法特技編號%d名稱過長", i);
    } else if (rec[38] > 1) {
      AddLogLinef(-1, "魔法特技編號%d無效攻擊區域種類", i);
    } else if (rec[39] > rec[40]) {
      AddLogLinef(-1, "魔法特技編號%d攻擊範圍錯誤(Min>Max)", i);
    } else {
      bad = false;
    }
    // Free also drops the records already accepted, so a failure at record 5 does not leave 0-4
    // behind.
    if (bad) {
      Free();
      return false;
    }
    records_.push_back(ParseSkill(rec));
  }
  // Set last because At bounds every lookup by count_, which must match the number of records
  // stored.
  count_ = t.count;
  return true;
}

const SkillRecord* clSkillData::Find(int32_t skill) const {
  const SkillRecord* r = At(skill);
  if (!r) AddLogLinef(-1, "嘗試讀取不正確的魔法特技編號:%d(Max%d)", skill, count_);
  return r;
}

int32_t clSkillData::GetData(int32_t skill, int32_t command, int32_t entry) const {
  const SkillRecord* s = Find(skill);
  if (!s) return 0;
  if (command < 0 || command >= skillcmd::kCount) {
    AddLogLine("SkillData.GetData: 不正確的Command參數", -1);
    return 0;
  }
  // The entry matters only to the two three-part fields. A bad one is noted here and logged in
  // their cases; other commands ignore it, so kCost with entry 7 still gives the cost.
  const bool badEntry = entry < 0 || entry > 2;
  const size_t e = badEntry ? 0 : static_cast<size_t>(entry);
  switch (command) {
    case skillcmd::kUnused: return s->unused;
    case skillcmd::kType: return s->type;
    case skillcmd::kAfterMove: return s->afterMove;
    case skillcmd::kCostKind: return s->costKind;
    case skillcmd::kCost: return s->cost;
    case skillcmd::kHitChance: return s->hitChance;
    case skillcmd::kHPKind: return s->hpKind;
    case skillcmd::kHPPower: return s->hpPower;
    case skillcmd::kMPKind: return s->mpKind;
    case skillcmd::kMPValue: return s->mpValue;
    case skillcmd::kDrain: return s->drain;
    case skillcmd::kEffect:
      if (badEntry) { AddLogLinef(-1, "嘗試讀取不正確的特技特效:%d", entry); return 0; }
      return s->effect[e];
    case skillcmd::kEffectChance:
      if (badEntry) { AddLogLinef(-1, "嘗試讀取不正確的特技特效出現率:%d", entry); return 0; }
      return s->effectChance[e];
    case skillcmd::kTargetKind: return s->targetKind;
    case skillcmd::kAreaKind: return s->areaKind;
    case skillcmd::kMinRange: return s->minRange;
    case skillcmd::kMaxRange: return s->maxRange;
    case skillcmd::kHalfWidth: return s->halfWidth;
    case skillcmd::kPresentation: return s->presentation;
    case skillcmd::kQuickAni: return s->quickAni;
  }
  return 0;
}

const char* clSkillData::GetName(int32_t skill) const {
  const SkillRecord* s = Find(skill);
  return s ? s->name.data() : "";
}
const char* clSkillData::GetDesc(int32_t skill) const {
  const SkillRecord* s = Find(skill);
  return s ? s->desc.data() : "";
}
const char* clSkillData::GetNote(int32_t skill) const {
  const SkillRecord* s = Find(skill);
  return s ? s->note.data() : "";
}
