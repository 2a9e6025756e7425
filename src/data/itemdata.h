// The item table "Item.dat": 176-byte records read field by field through
// GetData with a command number.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "data/tablefile.h"
#include "engine/types.h"

// Item command numbers: the fields of an item record.
namespace itemcmd {
enum : int32_t {
  kPrice = 0,              // u16 money
  kAnimation = 1,          // u8 weapon kind / quick map animation number
  kEquipKind = 2,          // u8 0 none, 1 weapon, 2 armour, 3 accessory
  kCategory = 3,           // i8 equipment category
  kMaxHP = 4,              // i16 percent change of attribute 56
  kMaxMP = 5,              // i16 percent change of attribute 57
  kAttack = 6,             // i16 percent change of attribute 48
  kDefence = 7,            // i16 percent change of attribute 49
  kMagic = 8,              // i16 percent change of attribute 54
  kReduceType0 = 9,        // i16 added to attribute 58
  kReduceType1 = 10,       // i16 added to attribute 59
  kHit = 11,               // i16 added to attribute 50
  kEvasion = 12,           // i16 added to attribute 53
  kMove = 13,              // i8 added to attribute 55
  kEquipEffect = 14,       // u8 x3 equip-effect codes (0 none)
  kDoubleRate = 15,        // i8 percent
  kCriticalRate = 16,      // i8 percent
  kWeaponEffectChance = 17,// u8 percent
  kWeaponEffectKind = 18,  // u8 1-12
  kAttackAreaKind = 19,    // u8 0 or 1
  kAttackHalfWidth = 20,   // u8
  kAttackMinRange = 21,    // u8
  kAttackMaxRange = 22,    // u8
  kUseTarget = 23,         // u8 0 = cannot be used, else a target kind
  kUseUpChance = 24,       // u8 percent that a use removes the item
  kUseAfterMove = 25,      // u8
  kUseMPCost = 26,         // u16
  kUseHitChance = 27,      // u8 percent
  kUseHP = 28,             // i16
  kUseMP = 29,             // i16
  kDrain = 30,             // u8 percent
  kUseEffectChance = 31,   // u8 x3 percent
  kUseEffect = 32,         // u8 x3 codes
  kUseAreaKind = 33,       // u8 0 or 1
  kUseHalfWidth = 34,      // u8
  kUseMinRange = 35,       // u8
  kUseMaxRange = 36,       // u8
  kIcon = 37,              // u8
  kCount = 38,
};
}  // namespace itemcmd

struct ItemRecord {
  std::array<char, 17> name{};
  uint16_t price = 0;
  uint8_t animation = 0;
  uint8_t equipKind = 0;
  int8_t category = 0;
  int16_t maxHP = 0, maxMP = 0, attack = 0, defence = 0, magic = 0;
  int16_t reduceType0 = 0, reduceType1 = 0, hit = 0, evasion = 0;
  int8_t move = 0;
  std::array<uint8_t, 3> equipEffect{};
  int8_t doubleRate = 0;
  int8_t criticalRate = 0;
  uint8_t weaponEffectChance = 0;
  uint8_t weaponEffectKind = 0;
  uint8_t attackAreaKind = 0, attackHalfWidth = 0, attackMinRange = 0, attackMaxRange = 0;
  uint8_t useTarget = 0;
  uint8_t useUpChance = 0;
  uint8_t useAfterMove = 0;
  uint16_t useMPCost = 0;
  uint8_t useHitChance = 0;
  int16_t useHP = 0, useMP = 0;
  uint8_t drain = 0;
  std::array<uint8_t, 3> useEffectChance{};
  std::array<uint8_t, 3> useEffect{};
  uint8_t useAreaKind = 0, useHalfWidth = 0, useMinRange = 0, useMaxRange = 0;
  uint8_t icon = 0;
  std::array<char, 52> text1{};  // 51-byte fields, always terminated here
  std::array<char, 52> text2{};
};

class clItemData : public TableRecords<ItemRecord> {
 public:
  static constexpr size_t kRecordSize = 176;

  bool Load();                 // "Item.dat" in the "Data" folder
  bool LoadFrom(ByteSpan file);  // the checks of Load over a file image
  void Reset() { Free(); }

  int32_t GetData(int32_t item, int32_t command, int32_t entry = 0) const;
  const char* GetName(int32_t item) const;
  const char* GetText1(int32_t item) const;
  const char* GetText2(int32_t item) const;

 private:
  const ItemRecord* Find(int32_t item) const;

};

extern clItemData ItemData;
