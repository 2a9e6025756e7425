/*
 * Keeps a map chest's record, screen place and picture, and moves the record to and from its
 * 25-byte image. Setup and Load both end in CheckRecord, which rejects a bad flag name and empties
 * bad content. Whether the chest is open is not stored here: SetOpened and IsOpened go to the flag
 * map under the record's flag name, so the flag table has to be loaded before a chest is set up.
 */
#include "data/chest.h"

#include <cstdio>

#include "data/field.h"
#include "data/flagmap.h"
#include "data/itemdata.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {
// The body's frame origin lies this far up and left of the tile corner.
constexpr int32_t kBodyOffsetX = 274, kBodyOffsetY = 231;
}  // namespace

bool ReadChestRecord(ByteSpan in, ChestRecord& record) {
  if (in.size() < ChestRecord::kSize) return false;
  LeReader rd{in};
  record.picture = rd.U8(chest_offset::kPicture);
  record.kind = rd.U8(chest_offset::kKind);
  record.money = rd.I32(chest_offset::kMoney);
  record.item = rd.I16(chest_offset::kItem);
  // The name takes bytes 8 to 24, all 17 of them, so a missing terminator survives the read and is
  // left for CheckRecord to find.
  for (int i = 0; i < ChestRecord::kNameBytes; ++i) record.flag[i] = static_cast<char>(rd.U8(chest_offset::kFlag + i));
  return rd.ok;
}

void WriteChestRecord(const ChestRecord& record, Bytes& out, size_t offset) {
  // The buffer only grows: with 50 bytes and offset 100 it becomes 125, while a larger buffer
  // keeps what lies after the record.
  if (out.size() < offset + ChestRecord::kSize) out.resize(offset + ChestRecord::kSize);
  PutU8(out, offset + chest_offset::kPicture, record.picture);
  PutU8(out, offset + chest_offset::kKind, record.kind);
  PutI32(out, offset + chest_offset::kMoney, record.money);
  PutU16(out, offset + chest_offset::kItem, static_cast<uint16_t>(record.item));
  for (int i = 0; i < ChestRecord::kNameBytes; ++i) {
    PutU8(out, offset + chest_offset::kFlag + i, static_cast<uint8_t>(record.flag[i]));
  }
}

bool clChest::Setup(int32_t column, int32_t row, const int32_t* scrollX, const int32_t* scrollY,
                    const ChestRecord& record) {
  x_ = column * gSettings.tileWidth;
  y_ = row * gSettings.tileHeight;
  scrollX_ = scrollX;
  scrollY_ = scrollY;
  rec_ = record;
  if (rec_.picture < 255) {
    char name[16];
    std::snprintf(name, sizeof name, "chest%02d", static_cast<int>(static_cast<int8_t>(rec_.picture)));
    std::shared_ptr<const Bytes> image = field::UnitSprite(name);
    // Without a bank a new chest is simply not drawn; this does not make Setup fail.
    if (image != nullptr) ani_.Attach(std::move(image), false);
  }
  return CheckRecord();
}

// The flag name must fit its field and name a defined flag; a bad content is
// reported and turned into an empty chest.
bool clChest::CheckRecord() {
  // This must come first, because the calls below read the name as a terminated string.
  if (rec_.flag[ChestRecord::kNameBytes - 1] != 0) {
    AddLogLine("寶箱的旗標名稱過長", -1);
    return false;
  }
  if (!gFlagMap.IsDefined(rec_.flag.data())) {
    AddLogLinef(-1, "寶箱旗標名稱錯誤: %s", rec_.flag.data());
    return false;
  }
  if (rec_.kind > 3) {
    AddLogLinef(-1, "寶箱內容編號錯誤: %d", rec_.kind);
    rec_.kind = 0;
  }
  if (rec_.kind == 1 && rec_.money < 0) {
    AddLogLinef(-1, "寶箱內容金錢錯誤: %d", rec_.money);
    rec_.money = 0;
  }
  if (rec_.kind == 2 && (rec_.item < 0 || rec_.item >= ItemData.GetCount())) {
    AddLogLinef(-1, "寶箱內容道具錯誤: %d", rec_.item);
    // An item outside the table cannot be given to anyone: the chest is empty.
    rec_.kind = 0;
    rec_.money = 0;
  }
  return true;
}

bool clChest::IsOpened() const { return gFlagMap.GetFlag(rec_.flag.data()); }

void clChest::SetOpened() { gFlagMap.SetFlag(rec_.flag.data(), 1); }

int32_t clChest::GetContent() const {
  if (rec_.kind == 1) return rec_.money;
  if (rec_.kind == 2) return rec_.item;
  return 0;
}

void clChest::Save(Bytes& out, size_t offset) const { WriteChestRecord(rec_, out, offset); }

bool clChest::Load(ByteSpan in) {
  ChestRecord r;
  if (!ReadChestRecord(in, r)) return false;
  // Cutting the name here means the length check in CheckRecord cannot fail for a saved record.
  r.flag[ChestRecord::kNameBytes - 1] = 0;
  rec_ = r;
  return CheckRecord();
}

// Units on the ground use the same y + 11, so chests and units sort together by map row.
void clChest::EnterDrawList() { gEngine.AddDraw(this, y_ + 11); }

// The flag is asked on each call, so the picture changes group without the chest being told.
void clChest::PostUpdate() { ani_.StepInGroup(IsOpened() ? 1 : 0, 1); }

void clChest::Draw() {
  if (!ani_.HasFile()) return;
  // With 48-pixel tiles, column 2 gives 96 + 48 - 274 = -130 before scrolling; a null scroll
  // pointer counts as 0.
  const int32_t sx = x_ + gSettings.tileWidth - kBodyOffsetX - (scrollX_ != nullptr ? *scrollX_ : 0);
  const int32_t sy = y_ + gSettings.tileHeight - kBodyOffsetY - (scrollY_ != nullptr ? *scrollY_ : 0);
  ani_.DrawFrame(&gScreen, sx, sy, -1, EffectParams{}, 0, true);
}
