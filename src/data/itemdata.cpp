/*
 * Turns an item table image into typed records and answers field queries on them by item number.
 * LoadFrom checks the table's layout first, then the raw bytes of each record before ParseItem
 * decodes it, and a single failure leaves the table empty. The getters all go through Find, which
 * logs a bad item number, so a caller receives 0 or an empty string instead of a null pointer.
 */
#include "data/itemdata.h"

#include "data/tablefile.h"
#include "engine/datafile.h"
#include "engine/log.h"

clItemData ItemData;

namespace {
// Decodes one packed record by fixed byte offset, because the file's fields are unaligned and
// can't be overlaid by the struct. The span must hold all 176 bytes.
ItemRecord ParseItem(ByteSpan b) {
  LeReader r{b};
  ItemRecord it;
  // LoadFrom has already required byte 16 to be zero, so these 17 bytes include the terminator.
  CopyField(it.name, b.subspan(0, 17));
  it.price = r.U16(17);
  it.animation = r.U8(19);
  it.equipKind = r.U8(20);
  it.category = r.I8(21);
  it.maxHP = r.I16(22);
  it.maxMP = r.I16(24);
  it.attack = r.I16(26);
  it.defence = r.I16(28);
  it.magic = r.I16(30);
  it.reduceType0 = r.I16(32);
  it.reduceType1 = r.I16(34);
  it.hit = r.I16(36);
  it.evasion = r.I16(38);
  it.move = r.I8(40);
  // The three codes are consecutive bytes, 41 to 43, and the next field starts at 44.
  for (int i = 0; i < 3; ++i) it.equipEffect[i] = r.U8(41 + i);
  it.doubleRate = r.I8(44);
  it.criticalRate = r.I8(45);
  it.weaponEffectChance = r.U8(46);
  it.weaponEffectKind = r.U8(47);
  it.attackAreaKind = r.U8(48);
  it.attackHalfWidth = r.U8(49);
  it.attackMinRange = r.U8(50);
  it.attackMaxRange = r.U8(51);
  it.useTarget = r.U8(52);
  it.useUpChance = r.U8(53);
  it.useAfterMove = r.U8(54);
  it.useMPCost = r.U16(55);
  it.useHitChance = r.U8(57);
  it.useHP = r.I16(58);
  it.useMP = r.I16(60);
  it.drain = r.U8(62);
  for (int i = 0; i < 3; ++i) it.useEffectChance[i] = r.U8(63 + i);
  for (int i = 0; i < 3; ++i) it.useEffect[i] = r.U8(66 + i);
  it.useAreaKind = r.U8(69);
  it.useHalfWidth = r.U8(70);
  it.useMinRange = r.U8(71);
  it.useMaxRange = r.U8(72);
  it.icon = r.U8(73);
  // Each text fills 51 bytes and may lack a terminator, hence the 52-byte arrays. The second one
  // ends at 125 + 51 = 176, exactly the record size.
  CopyField(it.text1, b.subspan(74, 51));
  CopyField(it.text2, b.subspan(125, 51));
  return it;
}
}  // namespace

bool clItemData::Load() { return LoadNamed(*this, "Item.dat", "找不到道具資料檔: %s\\Item.dat"); }

bool clItemData::LoadFrom(ByteSpan file) {
  // Dropping the old records first means a failed reload can't leave stale items, and the
  // push_back calls below start at item 0.
  Free();
  const TableSection t = ReadTableSection(file);
  if (!t.hasSection) {
    AddLogLinef(-1, "錯誤的資料結構: %s\\Item.dat", kTableFolder);
    return false;
  }
  if (t.count < 1) {
    AddLogLinef(-1, "無道具資料: %s\\Item.dat", kTableFolder);
    return false;
  }
  // A data area too short for its records is as unusable as a missing one.
  if (!t.hasData || !t.Fits(kRecordSize)) {
    AddLogLinef(-1, "道具資料格式錯誤,找不到資料區: %s\\Item.dat", kTableFolder);
    return false;
  }
  for (int32_t i = 0; i < t.count; ++i) {
    const ByteSpan rec = t.Record(i, kRecordSize);
    // Assumed bad until the chain below falls through to its last branch, so only the first fault
    // of a record is logged.
    bool bad = true;
    // Byte 16 is the last of the name field; a nonzero value there means the name has no room for
    // its terminator.
    if (rec[16] != 0) {
      AddLogLinef(-1, "道具編號%d名稱過長", i);
    } else if (rec[48] > 1) {
      AddLogLinef(-1, "道具編號%d無效攻擊區域種類", i);
    } else if (rec[50] > rec[51]) {
      // Equal limits pass: a range of 1 to 1 is accepted, while 2 to 1 rejects the file.
      AddLogLinef(-1, "道具編號%d攻擊範圍錯誤:Min(%d)>Max(%d)", i, rec[50], rec[51]);
    } else if (rec[69] > 1) {
      AddLogLinef(-1, "道具編號%d無效使用區域種類", i);
    } else if (rec[71] > rec[72]) {
      AddLogLinef(-1, "道具編號%d使用範圍錯誤(Min>Max)", i);
    } else {
      bad = false;
    }
    // One bad record discards the whole table, including the items already parsed.
    if (bad) {
      Free();
      return false;
    }
    // Records are appended in file order without gaps, so the vector index is the item number.
    records_.push_back(ParseItem(rec));
  }
  // Set only once every record has been accepted.
  count_ = t.count;
  return true;
}

const ItemRecord* clItemData::Find(int32_t item) const {
  const ItemRecord* r = At(item);
  if (!r) AddLogLinef(-1, "嘗試讀取不正確的道具編號:%d(Max%d)", item, count_);
  return r;
}

// Checks the item, then the command, and looks at entry only for the three array fields. A result
// of 0 can be a real value or a rejected request; only the log tells them apart.
int32_t clItemData::GetData(int32_t item, int32_t command, int32_t entry) const {
  const ItemRecord* it = Find(item);
  if (!it) return 0;
  if (command < 0 || command >= itemcmd::kCount) {
    AddLogLine("ItemData.GetData( int Command, int Para )不正確的Command參數", -1);
    return 0;
  }
  const bool badEntry = entry < 0 || entry > 2;
  // A bad entry becomes index 0 so the conversion to size_t is harmless. With entry 7, kPrice
  // still returns the price, but kUseEffect logs and returns 0.
  const size_t e = badEntry ? 0 : static_cast<size_t>(entry);
  switch (command) {
    case itemcmd::kPrice: return it->price;
    case itemcmd::kAnimation: return it->animation;
    case itemcmd::kEquipKind: return it->equipKind;
    case itemcmd::kCategory: return it->category;
    case itemcmd::kMaxHP: return it->maxHP;
    case itemcmd::kMaxMP: return it->maxMP;
    case itemcmd::kAttack: return it->attack;
    case itemcmd::kDefence: return it->defence;
    case itemcmd::kMagic: return it->magic;
    case itemcmd::kReduceType0: return it->reduceType0;
    case itemcmd::kReduceType1: return it->reduceType1;
    case itemcmd::kHit: return it->hit;
    case itemcmd::kEvasion: return it->evasion;
    case itemcmd::kMove: return it->move;
    case itemcmd::kEquipEffect:
      if (badEntry) { AddLogLinef(-1, "嘗試讀取不正確的道具裝備特效:%d", entry); return 0; }
      return it->equipEffect[e];
    case itemcmd::kDoubleRate: return it->doubleRate;
    case itemcmd::kCriticalRate: return it->criticalRate;
    case itemcmd::kWeaponEffectChance: return it->weaponEffectChance;
    case itemcmd::kWeaponEffectKind: return it->weaponEffectKind;
    case itemcmd::kAttackAreaKind: return it->attackAreaKind;
    case itemcmd::kAttackHalfWidth: return it->attackHalfWidth;
    case itemcmd::kAttackMinRange: return it->attackMinRange;
    case itemcmd::kAttackMaxRange: return it->attackMaxRange;
    case itemcmd::kUseTarget: return it->useTarget;
    case itemcmd::kUseUpChance: return it->useUpChance;
    case itemcmd::kUseAfterMove: return it->useAfterMove;
    case itemcmd::kUseMPCost: return it->useMPCost;
    case itemcmd::kUseHitChance: return it->useHitChance;
    case itemcmd::kUseHP: return it->useHP;
    case itemcmd::kUseMP: return it->useMP;
    case itemcmd::kDrain: return it->drain;
    case itemcmd::kUseEffectChance:
      if (badEntry) { AddLogLinef(-1, "嘗試讀取不正確的道具使用特效發生率:%d", entry); return 0; }
      return it->useEffectChance[e];
    case itemcmd::kUseEffect:
      if (badEntry) { AddLogLinef(-1, "嘗試讀取不正確的道具使用特效:%d", entry); return 0; }
      return it->useEffect[e];
    case itemcmd::kUseAreaKind: return it->useAreaKind;
    case itemcmd::kUseHalfWidth: return it->useHalfWidth;
    case itemcmd::kUseMinRange: return it->useMinRange;
    case itemcmd::kUseMaxRange: return it->useMaxRange;
    case itemcmd::kIcon: return it->icon;
  }
  // Every command from 0 to 37 has a case above, so this only satisfies the function's return
  // path.
  return 0;
}

// The pointer refers to the table's own storage, so it must not be kept across a reload or Reset.
const char* clItemData::GetName(int32_t item) const {
  const ItemRecord* it = Find(item);
  return it ? it->name.data() : "";
}
const char* clItemData::GetText1(int32_t item) const {
  const ItemRecord* it = Find(item);
  return it ? it->text1.data() : "";
}
const char* clItemData::GetText2(int32_t item) const {
  const ItemRecord* it = Find(item);
  return it ? it->text2.data() : "";
}
