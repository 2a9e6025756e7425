// The base character table "BaseData.dat": starting values, growth, learned
// skills and class changes of every character; builds characters from it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "data/tablefile.h"
#include "engine/types.h"

class clCharData;

struct BaseRecord {
  uint8_t cls = 0;
  uint8_t type = 0;
  uint8_t flag = 0;
  std::array<int8_t, 4> property{};   // innate properties, negative = none
  uint16_t strength = 0, magic = 0, agility = 0, stamina = 0;
  uint8_t move = 0;
  uint16_t maxHP = 0, maxMP = 0;
  uint8_t levelOffset = 0;
  std::array<int8_t, 8> equipKind{};  // equipment categories
  // Growth pairs (gain, spread) in the order of the Growth enum.
  std::array<std::array<uint8_t, 2>, 6> growth{};
  uint16_t expBase = 0, expPerLevel = 0;
  std::array<uint8_t, 10> learnLevel{};
  std::array<int16_t, 10> skill{};    // negative = none
  int8_t shadow = 0;
  uint8_t moveSpeed = 0;
  int8_t ccLevel = 0;
  std::array<int16_t, 4> ccList{};    // negative = none
};

// What a level-up brings (filled by clBaseData::GetLevUpData).
struct LevUpRecord {
  int32_t level = 0;  // in: the current level; out: the new one
  int32_t hp = 0, mp = 0, strength = 0, magic = 0, agility = 0, stamina = 0;
  int32_t skill = -1;  // skill learned at the new level, -1 none
};

class clBaseData : public TableRecords<BaseRecord> {
 public:
  static constexpr size_t kRecordSize = 103;
  enum Growth { kGrowHP = 0, kGrowMP, kGrowStrength, kGrowMagic, kGrowAgility, kGrowStamina };

  bool Load();
  bool LoadFrom(ByteSpan file);
  void Reset() { Free(); }

  int32_t GetType(int32_t id) const;
  int32_t GetClass(int32_t id) const;
  std::array<int8_t, 4> GetProperty(int32_t id) const;
  std::array<int8_t, 8> GetEquipKind(int32_t id) const;
  int32_t GetShadowType(int32_t id) const;
  int32_t GetMoveSpeed(int32_t id) const;
  int32_t GetCCLv(int32_t id) const;
  std::array<int16_t, 4> GetCCData(int32_t id) const;
  int32_t GetExp(int32_t id, int32_t level) const;
  void GetLevUpData(int32_t id, LevUpRecord& rec) const;
  void GetSkill(int32_t id, clCharData& ch) const;
  // Adds the skills the record teaches at exactly this level (GetSkill takes
  // those below it).
  void AddSkillsAtLevel(int32_t id, int32_t level, clCharData& ch) const;
  // Fills a freshly reset character for a base record at a level.
  bool InitChar(int32_t id, int32_t level, clCharData* ch) const;

 private:
  // The record, or null after logging format (one %d, the id).
  const BaseRecord* Find(int32_t id, const char* format) const;

};

extern clBaseData gBaseData;
