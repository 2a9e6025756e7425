// The skill table "Skill.dat" (magic and special techniques): 147-byte
// records read field by field through GetData with a command number.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "data/tablefile.h"
#include "engine/types.h"

// Skill command numbers: the fields of a skill record.
namespace skillcmd {
enum : int32_t {
  kUnused = 0,        // i8, not used by the game
  kType = 1,          // u8 0 or other (status 74 blocks 0, status 75 the others)
  kAfterMove = 2,     // u8 usable after moving
  kCostKind = 3,      // u8 0 = HP, otherwise MP
  kCost = 4,          // u16
  kHitChance = 5,     // u8 percent
  kHPKind = 6,        // u8 HP effect kind; 3 = strikes with the weapon
  kHPPower = 7,       // i16 power, or the number of strikes for kind 3
  kMPKind = 8,        // u8
  kMPValue = 9,       // i16
  kDrain = 10,        // u8 percent
  kEffect = 11,       // u8 x3 effect codes
  kEffectChance = 12, // u8 x3 percent
  kTargetKind = 13,   // u8 target kind less 1
  kAreaKind = 14,     // u8 0 or 1
  kMinRange = 15,     // u8
  kMaxRange = 16,     // u8
  kHalfWidth = 17,    // u8
  kPresentation = 18, // u8 presentation kind of the action
  kQuickAni = 19,     // i16 quick map animation number
  kCount = 20,
};
}  // namespace skillcmd

struct SkillRecord {
  std::array<char, 17> name{};
  int8_t unused = 0;
  uint8_t type = 0;
  uint8_t afterMove = 0;
  uint8_t costKind = 0;
  uint16_t cost = 0;
  uint8_t hitChance = 0;
  uint8_t hpKind = 0;
  int16_t hpPower = 0;
  uint8_t mpKind = 0;
  int16_t mpValue = 0;
  uint8_t drain = 0;
  std::array<uint8_t, 3> effect{};
  std::array<uint8_t, 3> effectChance{};
  uint8_t targetKind = 0;
  uint8_t areaKind = 0, minRange = 0, maxRange = 0, halfWidth = 0;
  int16_t quickAni = 0;
  uint8_t presentation = 0;
  std::array<char, 52> desc{};  // 51-byte fields, always terminated here
  std::array<char, 52> note{};
};

class clSkillData : public TableRecords<SkillRecord> {
 public:
  static constexpr size_t kRecordSize = 147;

  bool Load();                   // "Skill.dat" in the "Data" folder
  bool LoadFrom(ByteSpan file);  // the checks of Load over a file image
  void Reset() { Free(); }

  int32_t GetData(int32_t skill, int32_t command, int32_t entry = 0) const;
  const char* GetName(int32_t skill) const;
  const char* GetDesc(int32_t skill) const;  // first description line
  const char* GetNote(int32_t skill) const;  // second description line

 private:
  const SkillRecord* Find(int32_t skill) const;

};

extern clSkillData SkillData;
