// Commands 10 and 11: changes to a range of map units (drops, skills, items,
// presence, blinking, turning, action state, sprite, position, party,
// computer control, statuses), and one unit parameter set from a variable.
#include <cstring>
#include <string>

#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/skilldata.h"
#include "engine/settings.h"
#include "engine/types.h"
#include "events/sceeve.h"
#include "events/unit_params.h"
#include "town/city.h"

namespace {
namespace icon_op {
// The bank name fills bytes 37 to 53, directly before the wait byte at 54. First, last, item and
// skill are 16-bit values, while A to E are 32-bit ones whose meaning depends on the
// sub-operation.
constexpr size_t kSub = 4, kFirst = 5, kLast = 7, kA = 9, kB = 13, kC = 17, kD = 21, kE = 25, kItem = 33, kSkill = 35,
                 kBank = 37, kBankWidth = 17, kWait = 54;
// The scene events of subs 7-9 take the 51 bytes from the sub-operation on.
constexpr size_t kBlock = 51, kBlockAt = 9;
constexpr int32_t kLastSub = 16;
}  // namespace icon_op
namespace para {
constexpr size_t kUnit = 4, kParam = 6, kVariable = 7;
constexpr int32_t kParams = 16;
// Attributes of parameters 0-12; 13-15 are the equipment of kinds 1-3.
constexpr int32_t kAttr[13] = {attr::kCamp,     attr::kClass,   attr::kLevel,   attr::kExp,     attr::kStrength,
                               attr::kMagic,    attr::kAgility, attr::kStamina, attr::kBaseMove, attr::kHP,
                               attr::kBaseMaxHP, attr::kMP,     attr::kBaseMaxMP};
}  // namespace para
constexpr int32_t kVariables = 48;

// Map pixels of a tile count (or pixels as they are), wrapping like the
// script's 32-bit values.
int32_t ToPixels(int32_t v, int32_t tile, bool pixels) {
  // The product is taken in 64 bits and then cut to 32, because overflow of a signed 32-bit
  // multiplication is undefined in C++.
  return pixels ? v : static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v) * tile));
}
// Added as unsigned so that an overflow wraps instead of being undefined.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
}  // namespace

// Works in three stages: the unit range is resolved, the arguments are checked once, then the
// change is applied unit by unit. A fault in the first two stages returns before a unit has been
// touched, so a bad line never leaves a range half changed. Sub-operations 7 to 9 leave early with
// a single scene event for the whole range.
void clSceEve::CmdIcon(const uint8_t* line) {
  using namespace icon_op;
  LeReader r{ByteSpan(line, LineLength(10))};
  const int32_t sub = r.U8(kSub);
  const int32_t count = gScene.GetIconCount();
  int32_t first = r.I16(kFirst);
  // A negative first unit names a script variable that holds the unit number: -1 reads variable 0,
  // -3 reads variable 2.
  if (first < 0) first = gScene.GetVer(-first - 1);
  int32_t last = r.I16(kLast);
  // With 20 units on the map and first at 4, a last of -1 gives 4 to 4 and a last of -2 gives 4 to
  // 19.
  if (last == -1) {
    last = first;
  } else if (last < -1) {
    last = count - 1;
  }
  // These three tests together put both ends within the map's units. On a map without units they
  // always fail, so the loop below needs no further bounds check.
  if (first < 0 || first > last || last >= count) {
    LineFault("", "扁扁人範圍錯誤:(0-%d)", count);
    return;
  }
  if (sub > kLastSub) {
    LineFault("", "不正確的扁扁人命令:%d", sub);
    return;
  }
  const int32_t a = r.I32(kA), b = r.I32(kB), c = r.I32(kC), d = r.I32(kD), e = r.I32(kE);
  const int32_t item = r.I16(kItem), skill = r.I16(kSkill);
  // The checks of each sub-operation, once for the range.
  switch (sub) {
    case 0:
      if (a < 0) {
        LineFault("", "不正確的掉落金錢:%d", a);
        return;
      }
      break;
    case 1:
      // An item of -1 passes here as a drop, though giving, equipping and removing below require a
      // real item number.
      if (item < -1 || item >= ItemData.GetCount()) {
        LineFault("", "不正確的道具編號:%d", item);
        return;
      }
      break;
    case 2:
      if (skill < 0 || skill >= SkillData.GetCount()) {
        LineFault("", "不正確的魔法特技編號:%d", skill);
        return;
      }
      break;
    case 3:
    case 4:
    case 5:
      if (item < 0 || item >= ItemData.GetCount()) {
        LineFault("", "不正確的道具編號:%d", item);
        return;
      }
      // Only equipping needs an item with an equipment kind; giving and removing take any valid
      // item.
      if (sub == 4 && ItemData.GetData(item, itemcmd::kEquipKind) == 0) {
        LineFault("", "'%s'無法裝備", ItemData.GetName(item));
        return;
      }
      break;
    case 7:
      if (b <= 0 || c <= 0 || d <= 0) {
        LineFault("", "不正確的死亡旗標(閃動)參數");
        return;
      }
      break;
    case 8:
      if (b <= 0) {
        LineFault("", "不正確的死亡旗標(順序)參數");
        return;
      }
      break;
    case 9:
      if (a <= 0 || b <= 0) {
        LineFault("", "不正確的旋轉扁扁人參數");
        return;
      }
      break;
    default:
      break;
  }
  if (sub >= 7 && sub <= 9) {
    // One scene event for the whole range: blink, one after another, turn.
    SceneEventRecord ev;
    // Sub-operations 7, 8 and 9 become scene event types 4, 5 and 6.
    ev.SetType(sub - 3);
    // Copies line bytes 4 to 54, the wait byte included. The resolved range is written afterwards,
    // since the raw line may still hold a variable reference or a negative last unit.
    std::memcpy(&ev.Image()[kBlockAt], line + kSub, kBlock);
    ev.SetI32(sev::units::kFirst, first);
    ev.SetI32(sev::units::kLast, last);
    if (sub == 7) ev.SetI32(sev::units::kBlinkCycles, d);
    if (sub == 9) ev.SetI32(sev::units::kTurnCount, b);
    gScene.AddSceneEvent(ev);
    if (line[kWait] != 0) Wait();
    return;
  }
  std::shared_ptr<const Bytes> bank;
  if (sub == 11) {
    // One byte longer than the field and zeroed, so the name stays terminated even when it uses
    // all 17 bytes.
    char name[kBankWidth + 1] = {};
    std::memcpy(name, line + kBank, kBankWidth);
    // Fetched once before the loop; the units of the range are all handed the same bank.
    bank = gScene.GetIconSprite(name);
  }
  const int32_t tw = gSettings.tileWidth, th = gSettings.tileHeight;
  for (int32_t u = first; u <= last; ++u) {
    clIcon* icon = gScene.GetIcon(u);
    if (icon == nullptr) continue;
    clCharData* chr = icon->GetCharData();
    switch (sub) {
      case 0: icon->SetDropMoney(a); break;
      case 1: icon->SetDropItem(item); break;
      case 2: chr->AddSkill(skill); break;
      case 3: gScene.GiveItem(u, item); break;
      case 4:
        // A full bag is left alone: the item is neither added nor equipped.
        if (icon->GetItemCount() < UnitRecord::kBagSlots) {
          const int32_t slot = icon->AddItem(item);
          if (slot >= 0) icon->Equip(slot);
        }
        break;
      case 5: {
        // At most one slot is emptied per unit, and a unit without the item is passed over.
        const int32_t slot = icon->FindItem(item);
        if (slot >= 0) icon->RemoveItem(slot);
        break;
      }
      case 6: chr->SetData(attr::kPresent, a != 0 ? 1 : 0); break;
      case 10: icon->SetEnd(a != 0 ? 1 : 0); break;
      case 11:
        // A bank that cannot be had leaves the unit as it was.
        if (bank) icon->SetSprite(bank);
        break;
      case 12: icon->SetPos(ToPixels(a, tw, c != 0), ToPixels(b, th, c != 0)); break;
      case 13:
        icon->SetPos(WrapAdd(icon->GetX(), ToPixels(a, tw, c != 0)), WrapAdd(icon->GetY(), ToPixels(b, th, c != 0)));
        break;
      case 14: gCity.AddIcon(*icon); break;
      case 15: {
        icon->SetAIMode(static_cast<uint8_t>(a));
        const int32_t params[4] = {b, c, d, e};
        // A parameter below -1 keeps the unit's present setting, while -1 itself is still written.
        for (int32_t i = 0; i < 4; ++i)
          if (params[i] >= -1) icon->SetAIParam(i, params[i]);
        break;
      }
      case 16: chr->ClearBattleStatus(); break;
      default: break;
    }
  }
}

// Copies one script variable into one parameter of one unit. Unlike the range command, it takes
// the unit number literally, so a negative one is a fault and not a variable reference.
void clSceEve::CmdSetPara(const uint8_t* line) {
  using namespace para;
  LeReader r{ByteSpan(line, LineLength(11))};
  const int32_t unit = r.I16(kUnit);
  const int32_t param = r.U8(kParam), variable = r.U8(kVariable);
  const int32_t count = gScene.GetIconCount();
  if (unit < 0 || unit >= count) {
    LineFault("", "扁扁人編號錯誤: %d(0-%d)", unit, count);
    return;
  }
  if (variable >= kVariables) {
    LineFault("", "變數編號錯誤: %d", variable);
    return;
  }
  if (param >= kParams) {
    LineFault("", "人物參數錯誤: %d", param);
    return;
  }
  clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr) return;
  const int32_t value = gScene.GetVer(variable);
  if (param <= 12) {
    icon->GetCharData()->SetData(kAttr[param], value);
  } else {
    // Parameters 13, 14 and 15 become equipment kinds 1, 2 and 3, with the variable's value passed
    // on as the new item.
    ReplaceEquipped(*icon, param - 12, value);
  }
}
