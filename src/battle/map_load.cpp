// Loading a battle map into the scene and taking it down again.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/cursor.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chest.h"
#include "data/flagmap.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/keyinput.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"

// The draw list holds pointers to the objects entered in it, so it is emptied before ReleasePieces
// destroys the layers, chests and units.
void clScene::Release() {
  gSceEve.Release();
  gEngine.ClearDraw();
  gCursor.Release();
  ReleasePieces();
}

void clScene::ReleasePieces() {
  // A released map n is kept as -n; releasing twice keeps it negative.
  if (campaign_.mapNumber > 0) campaign_.mapNumber = -campaign_.mapNumber;
  tiles_.clear();
  mapColumns_ = mapRows_ = 0;
  layers_.clear();
  chests_.clear();
  icons_.clear();
  spriteCache_.clear();
  viewX_ = viewY_ = 0;
  keyScrollFrames_ = 0;
  glideDone_ = glideTotal_ = 0;
  edgeFrames_ = 0;
  ClearSceneEvents();
}

namespace {

// These sizes bound the field offsets read below: the last byte used of a unit record is AI
// parameter 3 at offset 56, and of a party slot the second byte of its event number at offset 7.
constexpr size_t kUnitRecordSize = 57, kSlotSize = 8, kChestSize = ChestRecord::kSize;
constexpr size_t kTurnEventSize = TurnEventRecord::kSize, kMapEventSize = MapEventRecord::kSize;
// A start position entry holds x at offset 2 and y at offset 4. The grid file has its columns at 7
// and rows at 9, inside a 34-byte header followed by four bytes for each tile.
constexpr size_t kCodHeader = 9, kCodEntry = 6, kDtlHeader = 34;
// The range searches' work maps hold this many tiles; hit lists hold unit
// indices as bytes.
constexpr int64_t kMaxTiles = 10000;
constexpr int32_t kMaxUnits = 255;

std::string Name(const char* format, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, format, static_cast<int>(n));
  return name;
}

// A fixed section's records, or nullopt when the section does not exist.
// False in `fits` when its count is negative or its records run past the end.
struct Section {
  // A view into the file's bytes, so the loaded file must outlive the section.
  ByteSpan data;
  int32_t count = 0;
};
// An absent section is nullopt with fits true, and an empty one has count 0. Callers test fits
// first, because a broken section also comes back as an empty one.
std::optional<Section> FixedSection(ByteSpan file, int32_t s, size_t recordSize, bool& fits) {
  fits = true;
  const auto section = GetSection(file, s);
  if (!section) return std::nullopt;
  Section out;
  out.count = section->count;
  if (out.count == 0) return out;
  const auto data = GetSectionData(file, s);
  // Dividing the size avoids overflow in count times size: five 57-byte records need 285 bytes,
  // and 284 / 57 = 4 is too few.
  if (out.count < 0 || !data || data->size() / recordSize < static_cast<size_t>(out.count)) {
    fits = false;
    out.count = 0;
    return out;
  }
  out.data = *data;
  return out;
}

// Does no range check of its own; i must be below the section's count.
ByteSpan Record(const Section& s, int32_t i, size_t size) {
  return s.data.subspan(static_cast<size_t>(i) * size, size);
}

}  // namespace

// The old map is gone whatever the result, since it is released before any file of the new one is
// read. Units are numbered with the party slots first and the map's own units after them; start
// positions and leaders rely on that numbering.
bool clScene::LoadMap(int32_t n, PartyList& party) {
  // 1. A clean scene for map n.
  Release();
  SetPhase(0);
  // Set after Release(), which turns the previous map's number negative.
  campaign_.mapNumber = n;
  SetWinText("");
  SetLoseText("");
  settle_ = 0;
  ClearLocalVars();
  gFlagMap.Reset(false);

  // 2. The map's messages; the first two are the victory and defeat texts.
  const std::string txtName = Name("Map%02d.txt", n);
  if (!gMessage.Load("Scene", txtName.c_str())) {
    AddLogLinef(-1, "找不到檔案: %s\\%s", "Scene", txtName.c_str());
    return false;
  }
  char text[CampaignRecord::kTextBytes];
  gMessage.GetText(0, text, sizeof text);
  SetWinText(text);
  gMessage.GetText(1, text, sizeof text);
  SetLoseText(text);

  // 3. The map file; its event tables go to the event runner.
  const std::string datName = Name("Map%02d.dat", n);
  std::optional<Bytes> dat = LoadDataFile("Scene", datName);
  if (!dat) {
    AddLogLinef(-1, "找不到檔案: %s\\%s", "Scene", datName.c_str());
    return false;
  }
  const ByteSpan file(*dat);
  auto badFile = [](const char* folder, const std::string& name) {
    AddLogLinef(-1, "不正確的場景描述檔格式: %s\\%s", folder, name.c_str());
    return false;
  };
  // Every record section must hold its records.
  bool fits = true;
  Section units, slots, chests;
  const size_t sizes[6] = {0, kUnitRecordSize, kSlotSize, kChestSize, kTurnEventSize, kMapEventSize};
  // Sections 4 and 5, the event tables, are only checked here; the event runner reads them from
  // the same bytes afterwards.
  for (int32_t s = 1; s <= 5; ++s) {
    const std::optional<Section> sec = FixedSection(file, s, sizes[s], fits);
    if (!fits) return badFile("Scene", datName);
    if (!sec) continue;
    if (s == 1) units = *sec;
    if (s == 2) slots = *sec;
    if (s == 3) chests = *sec;
  }
  // Slots and map units share one index range, so the limit applies to their sum.
  const int32_t unitCount = units.count + slots.count;
  if (unitCount > kMaxUnits) return badFile("Scene", datName);
  // Runs only after all five sections have passed their size checks.
  gSceEve.ReadEve(n, file);
  SetEventCounter(0);

  // 4. Start positions, party slots first.
  const std::string codName = Name("Map%02d.cod", n);
  std::optional<Bytes> cod = LoadDataFile("Map", codName);
  if (!cod) {
    AddLogLinef(-1, "找不到檔案: %s\\%s", "Map", codName.c_str());
    return false;
  }
  // There must be one entry for each unit: 20 units need 9 + 6 * 20 = 129 bytes. This check lets
  // startPos read without testing again.
  if (cod->size() < kCodHeader + kCodEntry * static_cast<size_t>(unitCount)) return badFile("Map", codName);
  LeReader codReader{ByteSpan(*cod)};
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  // Every unit starts on its tile and is drawn relative to the view, like
  // the pages and chests.
  auto startPos = [&](int32_t unit, UnitRecord& rec) {
    // Unit 3 starts at 9 + 18 = 27, so its column is at 29 and its row at 31. With tiles 32 pixels
    // wide, column 5 becomes x = 160.
    const size_t at = kCodHeader + kCodEntry * static_cast<size_t>(unit);
    rec.x = codReader.I16(at + 2) * tw;
    rec.y = codReader.I16(at + 4) * th;
    rec.scrollX = &viewX_;
    rec.scrollY = &viewY_;
  };

  // 5. Section 0: the layer pages.
  const auto pageSection = GetSection(file, 0);
  if (!pageSection) return badFile("Scene", datName);
  if (pageSection->count < 1) {
    AddLogLinef(-1, "場景'%s'錯誤的層頁數目: %d", datName.c_str(), pageSection->count);
    return false;
  }

  // 6. Each page as its kind says, following the view origin.
  for (int32_t i = 0; i < pageSection->count; ++i) {
    const auto record = GetSectionRecord(file, 0, i);
    if (!record) {
      AddLogLinef(-1, "場景'%s'錯誤的層頁編號: %d", datName.c_str(), i);
      return false;
    }
    LeReader r{*record};
    const int32_t kind = r.I32(0);
    // The body follows the four-byte kind. A shorter record gets an empty body, and the r.ok tests
    // below reject it.
    const ByteSpan body = record->size() >= 4 ? record->subspan(4) : ByteSpan();
    bool loaded = false;
    if (kind == 0) {
      PicLayerRecord pic;
      if (!r.ok || !ReadPicLayerRecord(body, pic)) {
        badFile("Scene", datName);
      } else {
        auto layer = std::make_unique<clPicLayer>();
        loaded = layer->Load(pic, &viewX_, &viewY_);
        // The scene takes ownership only of a page that loaded; a failed one is destroyed at the
        // end of its block.
        if (loaded) AddLayer(std::move(layer));
      }
    } else if (kind == 1) {
      AniLayerRecord ani;
      if (!r.ok || !ReadAniLayerRecord(body, ani)) {
        badFile("Scene", datName);
      } else {
        auto layer = std::make_unique<clAniLayer>();
        loaded = layer->Load(ani, &viewX_, &viewY_);
        if (loaded) AddLayer(std::move(layer));
      }
    } else {
      // A page of another kind would renumber the pages that scene events follow.
      badFile("Scene", datName);
    }
    if (!loaded) {
      // Earlier pages may already belong to the scene, so a failure from here on has pieces to
      // take down.
      Release();
      return false;
    }
  }

  // 7. The tile grid stays with the scene.
  const std::string dtlName = Name("Map%02d.DTL", n);
  std::optional<Bytes> dtl = LoadDataFile("Scene", dtlName);
  if (!dtl) {
    AddLogLinef(-1, "找不到檔案: %s\\%s", "Scene", dtlName.c_str());
    Release();
    return false;
  }
  {
    LeReader d{ByteSpan(*dtl)};
    // The dimensions are read as signed values and multiplied in 64 bits, so negative or huge ones
    // are caught by the test below.
    const int32_t columns = d.I16(7), rows = d.I16(9);
    const int64_t cells = int64_t{columns} * rows;
    // A grid of 20 by 15 has 300 tiles and needs at least 34 + 1200 = 1234 bytes. SetTileData
    // stands last because it takes over the buffer, which the size test still needs.
    if (!d.ok || columns < 1 || rows < 1 || cells > kMaxTiles ||
        static_cast<int64_t>(dtl->size()) < static_cast<int64_t>(kDtlHeader) + 4 * cells ||
        !SetTileData(std::move(*dtl))) {
      badFile("Scene", dtlName);
      Release();
      return false;
    }
  }

  // 8. Tiles naming a map event must name a tile event.
  const int32_t eventCount = gSceEve.GetMapEveCount();
  const MapEventRecord* events = gSceEve.GetMapEve();
  for (int32_t y = 0; y < mapRows_; ++y) {
    for (int32_t x = 0; x < mapColumns_; ++x) {
      const int32_t v = static_cast<int32_t>(GetLayerData(3, x, y));
      // 0 means no event, so map event 0 cannot be placed through a tile. Bad numbers are only
      // logged and loading goes on.
      if (v == 0) continue;
      // The range test must come before events[v] is read.
      if (v >= eventCount) {
        AddLogLinef(-1, "(%d,%d)地圖事件編號超出範圍:%d", x, y, v);
      } else if (events[v].kind == MapEventRecord::kFixed) {
        AddLogLinef(-1, "(%d,%d)地圖事件%d的發動條件錯誤(固定發動)", x, y, v);
      }
    }
  }

  // 9. A chest on every tile that names a chest record.
  for (int32_t y = 0; y < mapRows_; ++y) {
    for (int32_t x = 0; x < mapColumns_; ++x) {
      const int32_t v = static_cast<int32_t>(GetLayerData(2, x, y));
      // 0 means no chest, so with four chest records only 1-3 can be placed.
      if (v == 0) continue;
      if (v >= chests.count) {
        AddLogLinef(-1, "座標(%d,%d)的寶箱編號超出範圍: %d(Max:%d)", x, y, v, chests.count);
        // A bad chest number costs only that chest, whereas a failed Setup below abandons the
        // whole map.
        continue;
      }
      ChestRecord record;
      ReadChestRecord(Record(chests, v, kChestSize), record);
      auto chest = std::make_unique<clChest>();
      if (!chest->Setup(x, y, &viewX_, &viewY_, record)) {
        Release();
        return false;
      }
      AddChest(std::move(chest));
    }
  }

  // 10. Party slots, filled from the party's roster.
  std::vector<int32_t> named;
  // The named members are collected before any slot is filled, so that an open slot cannot take
  // someone a later slot asks for. With slots (open, 5) and a roster of 5 and 8, the open slot
  // gets 8.
  for (int32_t j = 0; j < slots.count; ++j) {
    LeReader r{Record(slots, j, kSlotSize)};
    if (r.I8(0) >= 0) named.push_back(r.I8(0));
  }
  auto isNamed = [&](int32_t id) { return std::find(named.begin(), named.end(), id) != named.end(); };
  int32_t rosterStart = 0;
  for (int32_t j = 0; j < slots.count; ++j) {
    LeReader r{Record(slots, j, kSlotSize)};
    const int32_t id = r.I8(0);
    UnitRecord rec;
    rec.chr.Reset();
    rec.equipped = {-1, -1, -1};
    const clIcon* member = nullptr;
    if (id >= 0) {
      member = party.FindIcon(id);
    } else {
      // An open slot takes the next roster member that no slot names.
      for (int32_t k = rosterStart; k < party.GetIconCount(); ++k) {
        const clIcon* m = party.GetIcon(k);
        if (m == nullptr || isNamed(m->GetCharData()->GetData(attr::kPersonId))) continue;
        member = m;
        // The search resumes behind the member just taken, so nobody fills two open slots.
        rosterStart = k + 1;
        break;
      }
    }
    if (member != nullptr) {
      member->CopyToRecord(rec);
      rec.group = r.U16(3);
    } else {
      // An unfilled slot still becomes a unit, which keeps later unit indices in step with start
      // positions and leaders. Group -1 gives it no sprite and keeps step 12 from putting it on
      // the map.
      rec.group = -1;
    }
    // A leader is a unit index of this map, or none.
    int32_t leader = r.I16(1);
    if (leader < -1 || leader >= unitCount) leader = -1;
    rec.chr.SetData(attr::kLeader, leader);
    rec.chr.SetData(attr::kCamp, 1);
    rec.eventKind = r.U8(5);
    rec.eventNum = static_cast<int16_t>(r.U16(6));
    std::shared_ptr<const Bytes> sprite = rec.group != -1 ? LoadIconSprite(&rec.chr) : nullptr;
    rec.end = 0;
    startPos(j, rec);
    rec.aiMode = 0;
    rec.dropMoney = 0;
    rec.dropItem = -1;
    // Comes after CopyToRecord, so party members begin the battle with full HP and MP whatever
    // they had before.
    rec.chr.SetData(attr::kHP, rec.chr.GetData(attr::kMaxHP));
    rec.chr.SetData(attr::kPresent, 0);
    rec.chr.SetData(attr::kMP, rec.chr.GetData(attr::kMaxMP));
    auto icon = std::make_unique<clIcon>();
    icon->Init(sprite, rec);
    AddIcon(std::move(icon));
  }

  // 11. The map's own units.
  for (int32_t j = 0; j < units.count; ++j) {
    LeReader r{Record(units, j, kUnitRecordSize)};
    UnitRecord rec;
    rec.chr.Reset();
    rec.equipped = {-1, -1, -1};
    if (!gBaseData.InitChar(r.U16(0), r.U8(2), &rec.chr)) {
      Release();
      return false;
    }
    std::shared_ptr<const Bytes> sprite = LoadIconSprite(&rec.chr);
    rec.group = r.U8(44);
    int32_t drop = r.I16(48);
    // -1 means no drop; a number outside the item table is logged and treated the same way.
    if (drop < -1 || drop >= ItemData.GetCount()) {
      AddLogLinef(-1, "不正確的掉落物品標號:%d(-1~%d)", drop, ItemData.GetCount());
      drop = -1;
    }
    rec.dropItem = drop;
    rec.dropMoney = r.U16(50);
    int32_t equipped[3] = {0, 0, 0};
    for (size_t e = 0; e < 3; ++e) {
      // Three item numbers at offsets 6, 8 and 10. Their order does not matter, because the item's
      // own kind chooses the place.
      const int32_t item = r.I16(6 + 2 * e);
      if (item == -1) continue;
      const int32_t kind = ItemData.GetData(item, itemcmd::kEquipKind);
      // Kinds 1, 2 and 3 are weapon, armour and accessory; an item of another kind is ignored
      // here.
      if (kind < 1 || kind > 3) continue;
      if (++equipped[kind - 1] > 1) {
        if (kind == 1) AddLogLinef(-1, "第%d號人物裝備武器超過一個", j);
        if (kind == 2) AddLogLinef(-1, "第%d號人物裝備防具超過一個", j);
        if (kind == 3) AddLogLinef(-1, "第%d號人物裝備飾物超過一個", j);
        return false;
      }
      // Kind 2 goes to kWeapon + 1, so the three equipment attributes must stay consecutive and in
      // the order of the kinds.
      rec.chr.SetData(attr::kWeapon + kind - 1, item);
    }
    const int32_t camp = r.U8(3);
    if (camp > 3) {
      AddLogLinef(-1, "第%d號人物不正確的陣營資料: %d", j, camp);
      return false;
    }
    rec.chr.SetData(attr::kCamp, camp);
    const int32_t ai = r.U8(52);
    if (ai > 7) {
      AddLogLinef(-1, "第%d號人物不正確的AI種類: %d", j, ai);
      return false;
    }
    rec.aiMode = static_cast<uint8_t>(ai);
    // The parameters are signed bytes: 0xFF is read as -1.
    for (size_t p = 0; p < 4; ++p) rec.aiParams[p] = static_cast<int8_t>(r.U8(53 + p));
    for (size_t s = 0; s < 8; ++s) {
      // Eight skill numbers from offset 12; a negative one is an empty place.
      const int32_t skill = r.I16(12 + 2 * s);
      if (skill >= 0) rec.chr.AddSkill(skill);
    }
    rec.eventKind = r.U8(45);
    rec.eventNum = static_cast<int16_t>(r.U16(46));
    int32_t leader = r.I16(4);
    if (leader < -1 || leader >= unitCount) {
      AddLogLinef(-1, "第%d號人物不正確的被指揮對象資料: %d(Max%d)", j, leader, unitCount);
      leader = -1;
    }
    rec.chr.SetData(attr::kLeader, leader);
    rec.itemCount = 0;
    rec.end = 0;
    // Map units follow the party slots: with 4 slots, map unit 2 uses entry 6.
    startPos(slots.count + j, rec);
    rec.chr.SetData(attr::kHP, rec.chr.GetData(attr::kMaxHP));
    rec.chr.SetData(attr::kMP, rec.chr.GetData(attr::kMaxMP));
    auto icon = std::make_unique<clIcon>();
    icon->Init(sprite, rec);
    // Taken before the move empties icon; the unit itself stays at the same address once the scene
    // owns it.
    clIcon* unit = icon.get();
    AddIcon(std::move(icon));
    // The equipment attributes carried the item numbers this far. Equipping now, before the
    // carried items below, puts the equipment into the bag ahead of them.
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t item = unit->GetCharData()->GetData(attr::kWeapon + k);
      if (item == -1) continue;
      // The equipment goes into the bag first; equipping it marks its slot.
      unit->GetCharData()->SetData(attr::kWeapon + k, -1);
      unit->Equip(unit->AddItem(item));
    }
    for (size_t c = 0; c < 8; ++c) {
      // Eight carried items from offset 28, with -1 for an empty place.
      const int32_t item = r.I16(28 + 2 * c);
      if (item != -1) unit->AddItem(item);
    }
  }

  // 12. Group 0 is on the map from the start.
  for (auto& icon : icons_) {
    // Units of other groups are left as they are here.
    if (icon->GetGroup() == 0) icon->GetCharData()->SetData(attr::kPresent, 1);
  }

  // 13. Input, cursor and screen.
  gKeyInput.Clear();
  // Release() let go of the cursor at the start, so it is loaded again and tied to this scene's
  // view origin.
  gCursor.Load(&viewX_, &viewY_);
  gCursor.SetForm(1);
  // The scene becomes the engine's process only once the map is complete; no failure return above
  // gets this far.
  gEngine.SetProcess(this);

  // 14. The message window of a battle map.
  gMessage.SetPos(100, 414);
  gMessage.SetColors(0x7FFF, 0, 1);
  gMessage.SetMetrics(14, 24, 25);
  gMessage.SetSelectColors(0x7752, 0, 1);
  gMessage.SetMaxLines(3);

  // 15. View and cursor on the first own unit that can act.
  FocusFirstPlayerUnit();
  return true;
}
