// Treasure chests on the battle map. A chest holds money or an item; whether
// it has been opened lives in the story flag the chest names.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/ani.h"
#include "engine/process.h"
#include "engine/types.h"

struct ChestRecord {
  static constexpr size_t kSize = 25;
  static constexpr int kNameBytes = 17;  // at most 16 bytes and a terminator

  uint8_t picture = 255;  // 255: no picture
  uint8_t kind = 0;       // 0 nothing, 1 money, 2 item, 3 nothing
  int32_t money = 0;
  int16_t item = 0;
  std::array<char, kNameBytes> flag{};
};

namespace chest_offset {
constexpr size_t kPicture = 0, kKind = 1, kMoney = 2, kItem = 6, kFlag = 8;
}

// Reads the 25-byte image as it is (no checks); false when short.
bool ReadChestRecord(ByteSpan in, ChestRecord& record);
void WriteChestRecord(const ChestRecord& record, Bytes& out, size_t offset);

class clChest : public clProcess {
 public:
  clChest() = default;
  clChest(const clChest&) = delete;
  clChest& operator=(const clChest&) = delete;

  // Places the chest on a tile, binds its picture from the battle scene's
  // bank cache, and checks the flag name and the content. False when the
  // flag name is too long or not defined.
  bool Setup(int32_t column, int32_t row, const int32_t* scrollX, const int32_t* scrollY,
             const ChestRecord& record);

  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  bool IsOpened() const;
  void SetOpened();
  uint8_t GetKind() const { return rec_.kind; }
  int32_t GetContent() const;
  const ChestRecord& GetRecord() const { return rec_; }
  clAni& GetSprite() { return ani_; }

  // The 25-byte record for battle saves.
  void Save(Bytes& out, size_t offset) const;
  // Takes a saved record back (the picture stays). The flag name is cut at
  // 16 bytes and the same checks as Setup apply; false when short or when
  // the name is not a defined flag.
  bool Load(ByteSpan in);

  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;

 private:
  bool CheckRecord();

  clAni ani_;
  ChestRecord rec_;
  int32_t x_ = 0, y_ = 0;
  const int32_t* scrollX_ = nullptr;
  const int32_t* scrollY_ = nullptr;
};
