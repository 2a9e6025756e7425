// The attribute record of one character (a party member or a unit on the map).
// Attributes 0-42, 79 and 80 are stored, held exclusive-or'ed with a key drawn
// at every Reset; 43-78 and 81 are computed on every read from the stored
// values, the equipped items, the property slots and the class table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/types.h"

// Attribute numbers: the one vocabulary in which every subsystem, and the town
// and battle scripts, speak of a character's values.
namespace attr {
enum : int32_t {
  // Per-action flags written by the battle scene before an action.
  kLeaderNear = 0,      // the unit's leader stands within three tiles
  kFoeFlag10Near = 1,   // an opponent within three tiles holds property flag code 10
  kFoeFlag11Near = 2,   // an opponent within three tiles holds property flag code 11
  kPresent = 3,         // takes part on the map
  kCamp = 4,            // 1 own side, 2 computer-controlled allies, 3 enemies
  kPersonId = 5,        // base record the character was created from
  kBaseId = 6,          // current base record (changes with the class)
  kClass = 7,           // class record
  kType = 8,            // 0 = a character that carries items
  kLevel = 9,
  kLevelOffset = 10,
  kExp = 11,
  kStrength = 12,
  kMagic = 13,
  kAgility = 14,
  kStamina = 15,
  kBaseMove = 16,
  kHP = 17,
  kBaseMaxHP = 18,
  kMP = 19,
  kBaseMaxMP = 20,
  // Battle-only counters 21-38: positive raised, negative lowered, 0 none.
  kAttackBuff = 21,
  kMagicBuff = 22,
  kDefenceBuff = 23,
  kHitBuff = 24,
  kMoveBuff = 25,
  kCounter69 = 26,  // counters of statuses 69-76: kCounter69 + (status - 69)
  kCounter70 = 27,
  kCounter71 = 28,
  kCounter72 = 29,
  kCounter73 = 30,
  kCounter74 = 31,
  kCounter75 = 32,
  kCounter76 = 33,
  kAttackBoost = 34,
  kDefenceBoost = 35,
  kHitBoost = 36,
  kCounter77 = 37,
  kCounter78 = 38,
  // Equipment: item numbers, -1 none.
  kWeapon = 39,
  kArmour = 40,
  kAccessory = 41,
  kSkillCount = 42,  // learned skills, 0-16
  // Computed on read.
  kAttackFactor = 43,   // percent
  kDefenceFactor = 44,  // percent
  kHitBonus = 45,
  kMagicFactor = 46,    // percent
  kMoveBonus = 47,
  kAttackPower = 48,
  kDefencePower = 49,
  kHitRate = 50,
  kDoubleRate = 51,     // percent
  kCriticalRate = 52,   // percent
  kEvasion = 53,
  kMagicPower = 54,
  kMovement = 55,       // 0-16
  kMaxHP = 56,
  kMaxMP = 57,
  kReduceType0 = 58,    // damage reduction against skills of type 0
  kReduceType1 = 59,    // damage reduction against skills of type 1
  kResist60 = 60,       // resistances 60-68, percent (100 = immune)
  kResist61 = 61,
  kResist62 = 62,
  kResist63 = 63,
  kResist64 = 64,
  kResist65 = 65,
  kResist66 = 66,
  kResistSpecial = 67,  // against the special effect (effect code 5)
  kResistDrain = 68,    // against the drain effects (codes 1-4)
  kStatus69 = 69,       // statuses in force 69-78, 0 or 1
  kStatus70 = 70,
  kStatus71 = 71,
  kStatus72 = 72,       // weakens attack and defence
  kStatus73 = 73,
  kStatus74 = 74,       // blocks skills of type 0
  kStatus75 = 75,       // blocks skills of the other types
  kStatus76 = 76,
  kStatus77 = 77,
  kStatus78 = 78,
  // Stored again.
  kBaseFlag = 79,       // the base record's flag byte was non-zero
  kLeader = 80,         // unit index of the leader on the map, -1 none
  kDamageTaken = 81,    // computed: damage-taken factor, 80 or 100
  kCount = 82,
};
}  // namespace attr

class clCharData {
 public:
  static constexpr int kSaveSize = 272;
  static constexpr int kMaxSkills = 16;
  static constexpr int kStateSlots = 6;    // 0-3 innate, 4-5 gained
  static constexpr int kInnateSlots = 4;

  clCharData();

  // Draws a new key, then stores every stored attribute's start value and
  // empties the six property slots. The skill words are left as they are.
  void Reset();

  // Stored numbers (0-42, 79, 80) only; anything else is ignored.
  void SetData(int32_t no, int32_t value);
  // Any number 0-81; numbers outside read 0.
  int32_t GetData(int32_t no) const;
  // GetData + delta, stored when the number is a stored one; returns the sum.
  int32_t AddData(int32_t no, int32_t delta);
  // Attributes 21-38 := 0.
  void ClearBattleStatus();
  // All 272 bytes, key included; a null source is ignored.
  void Copy(const clCharData* other);

  // The 272-byte image (also the character part of a unit's save image).
  static constexpr int GetSaveSize() { return kSaveSize; }
  void Save(uint8_t* out) const;            // writes kSaveSize bytes
  void Save(Bytes& out, size_t offset) const;  // grows out as needed
  void Load(const uint8_t* in);             // reads kSaveSize bytes
  bool Load(ByteSpan in);                   // false (record unchanged) when short

  // Learned skills.
  bool AddSkill(int32_t skillId);
  int32_t GetSkill(int32_t pos) const;  // -1 outside the list
  bool CanUseSkill(int32_t pos, int32_t moved) const;

  // HP/MP loss (negative amounts heal), clamped to 0 and the computed maximum.
  void SubHP(int32_t amount);
  void SubMP(int32_t amount);

  // Property slots: clProperty record numbers, -1 empty.
  std::array<int32_t, kStateSlots>& GetStates() { return states_; }
  const std::array<int32_t, kStateSlots>& GetStates() const { return states_; }
  bool AddState(int32_t propertyId);       // into slots 0-3
  bool AddExtraState(int32_t propertyId);  // into slots 4-5
  void ClearStates();                      // slots 0-3 := -1
  bool HasStateFlag(int32_t code) const;

 private:
  bool AddStateIn(int32_t propertyId, int first, int last);
  int32_t Stored(int32_t no) const { return static_cast<int32_t>(held_[no] ^ key_); }
  int32_t Compute(int32_t no) const;

  // Held words by attribute number (only stored numbers are used).
  std::array<uint32_t, attr::kCount> held_{};
  std::array<int32_t, kStateSlots> states_{};
  std::array<int32_t, kMaxSkills> skills_{};
  uint32_t key_ = 0;
};
