// The unit piece: one character as the game moves it about, a party member in
// town or a unit on the battle map. It holds the unit record (position,
// facing, bag and equipment, computer-control settings, drops, the unit's own
// event and the character), the character's sprite bank and a shadow sprite.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/chardata.h"
#include "engine/ani.h"
#include "engine/process.h"
#include "engine/sprite.h"
#include "engine/types.h"

struct RangeData;

// The record of a unit. Its 338-byte image (UnitRecord::kSize) is copied into
// save files; the two scroll pointers are native and never part of an image.
struct UnitRecord {
  static constexpr size_t kSize = 338;
  static constexpr int kBagSlots = 12;
  static constexpr int kAIParams = 4;

  int32_t x = 0, y = 0;  // map pixels
  uint8_t facing = 0;    // 0 down, 1 left, 2 up, 3 right
  // Bag slots of the equipped weapon, armour and accessory; -1 none.
  std::array<int8_t, 3> equipped{-1, -1, -1};
  uint8_t itemCount = 0;
  std::array<int16_t, kBagSlots> items{};
  uint8_t aiMode = 0;
  std::array<int8_t, kAIParams> aiParams{};
  // The battle scene's view origin (null: reads as 0).
  const int32_t* scrollX = nullptr;
  const int32_t* scrollY = nullptr;
  uint8_t end = 0;  // the unit has acted this turn
  int32_t group = 0;
  int32_t dropItem = -1;
  int32_t dropMoney = 0;
  uint8_t eventKind = 0;
  int16_t eventNum = 0;
  clCharData chr;
};

// Byte offsets of the record image.
namespace unit_offset {
constexpr size_t kX = 0, kY = 4, kFacing = 8, kEquipped = 9, kItemCount = 12, kItems = 13, kAIMode = 37,
                 kAIParams = 38, kScrollX = 42, kScrollY = 46, kEnd = 50, kGroup = 51, kDropItem = 55,
                 kDropMoney = 59, kEventKind = 63, kEventNum = 64, kChar = 66;
}

// Writes the 338-byte image at out[offset] (scroll fields as zero).
void WriteUnitRecord(const UnitRecord& record, Bytes& out, size_t offset);
// Reads a 338-byte image: every field but the scroll pointers (left as they
// are in record) and the character (see withChar). False when short.
bool ReadUnitRecord(ByteSpan in, UnitRecord& record, bool withChar);

class clIcon : public clProcess {
 public:
  static constexpr int32_t kSaveSize = UnitRecord::kSize + clCharData::kSaveSize;  // 610

  clIcon();
  ~clIcon() override;
  // A piece is one character on the map or in the party: never copied whole.
  clIcon(const clIcon&) = delete;
  clIcon& operator=(const clIcon&) = delete;

  // Copies the record in (battle-only counters cleared), binds the bank image
  // when given, sets up the shadow and draws a new jitter counter.
  bool Init(std::shared_ptr<const Bytes> sprite, const UnitRecord& record);
  void SetSprite(std::shared_ptr<const Bytes> sprite);
  clAni& GetSprite() { return ani_; }
  const Bytes* GetSpriteData() const { return ani_.GetImage().get(); }
  const std::shared_ptr<const Bytes>& GetSpriteImage() const { return ani_.GetImage(); }
  clSprite& GetShadow() { return shadow_; }

  // Position and facing.
  void SetPos(int32_t x, int32_t y) { rec_.x = x; rec_.y = y; }
  int32_t GetX() const { return rec_.x; }
  int32_t GetY() const { return rec_.y; }
  void SetDir(int32_t d);
  int32_t GetDir() const { return rec_.facing; }
  void Move(int32_t dx, int32_t dy);
  void SetMoving(uint8_t flag) { moving_ = flag; }
  uint8_t IsMoving() const { return moving_; }

  // Record fields.
  clCharData* GetCharData() { return &rec_.chr; }
  const clCharData* GetCharData() const { return &rec_.chr; }
  void SetEnd(uint8_t flag) { rec_.end = flag; }
  int8_t IsEnd() const { return static_cast<int8_t>(rec_.end); }
  int32_t GetGroup() const { return rec_.group; }
  int32_t GetDropItem() const { return rec_.dropItem; }
  void SetDropItem(int32_t item);
  int32_t GetDropMoney() const { return rec_.dropMoney; }
  void SetDropMoney(int32_t money);
  uint8_t GetEventKind() const { return rec_.eventKind; }
  int16_t GetEventNum() const { return rec_.eventNum; }
  void SetAIMode(uint8_t mode) { rec_.aiMode = mode; }
  uint8_t GetAIMode() const { return rec_.aiMode; }
  void SetAIParam(int32_t i, int32_t value);
  int8_t GetAIParam(int32_t i) const;
  // The equipped bag slot of kind 0 weapon, 1 armour, 2 accessory; -1 none.
  int32_t GetEquippedSlot(int32_t kind) const;
  const UnitRecord& GetRecord() const { return rec_; }

  // Item bag (12 slots).
  int32_t AddItem(int32_t item);
  int32_t GetItemCount() const { return rec_.itemCount; }
  int32_t GetItem(int32_t slot) const;
  int32_t FindItem(int32_t item) const;
  bool IsEquipped(int32_t slot) const;
  bool Equip(int32_t slot);
  void RemoveItem(int32_t slot);
  bool CanEquip(int32_t slot) const;
  bool CanUseItem(int32_t slot, int32_t moved) const;

  // Skills and ranges.
  int32_t CountSkills(int32_t kind) const;
  void GetMoveRange(RangeData& range) const;
  void GetAttackRange(RangeData& range) const;
  void GetSkillRange(int32_t position, RangeData& range) const;
  void GetItemRange(int32_t slot, RangeData& range) const;

  // Saving and copying.
  static constexpr int32_t GetSaveSize() { return kSaveSize; }
  // Writes the 610-byte save image at out[offset].
  void Save(Bytes& out, size_t offset) const;
  // From a 610-byte save image; false (piece unchanged) when short.
  bool Load(ByteSpan image, const int32_t* scrollX, const int32_t* scrollY);
  void CopyFrom(const clIcon& other);
  // The whole record, the battle-only counters 21-38 included.
  void CopyRecordFrom(const clIcon& other);
  void CopyToRecord(UnitRecord& record) const;

  // Frame operations.
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;

  // Depth this piece registers with this frame (fliers over other units).
  int32_t GetDrawDepth() const;
  uint32_t GetJitter() const { return jitter_; }
  uint32_t GetDrawCount() const { return drawCount_; }

 private:
  bool Present() const { return rec_.chr.GetData(attr::kPresent) != 0; }
  bool Status(int32_t status) const { return rec_.chr.GetData(status) != 0; }
  void SetupShadow();
  void FillCommonRange(RangeData& range) const;
  void DrawStatusIcons(int32_t sx, int32_t sy, bool front);

  UnitRecord rec_;
  uint8_t moving_ = 0;
  int32_t walkGroup_ = 0;
  clAni ani_;
  clSprite shadow_;
  uint32_t jitter_ = 0;
  uint32_t drawCount_ = 0;
};
