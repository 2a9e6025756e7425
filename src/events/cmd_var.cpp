// Command 16, variables: arithmetic over the 48 script variables, the
// battle's counters, the units' parameters and what the running event knows
// of its trigger. Also the unit parameters by number and the count of the
// living units of a camp.
#include <climits>
#include <cstdint>

#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "dialogue/message.h"
#include "engine/settings.h"
#include "engine/types.h"
#include "events/sceeve.h"
#include "events/unit_params.h"

namespace {
// The id fills bytes 0-3. The form byte, three 16-bit variable numbers, a 32-bit constant and the
// parameter byte follow without padding, which makes the 16 bytes that LineLength(16) gives.
constexpr size_t kForm = 4, kDest = 5, kVar1 = 7, kVar2 = 9, kConstant = 11, kParam = 15;
constexpr int32_t kVariables = 48;

// Attribute of unit parameters 2-24 (0 and 1 are the tile).
constexpr int32_t kParamAttr[25] = {-1,
                                    -1,
                                    attr::kPresent,
                                    attr::kCamp,
                                    attr::kClass,
                                    attr::kLevel,
                                    attr::kExp,
                                    attr::kStrength,
                                    attr::kMagic,
                                    attr::kAgility,
                                    attr::kStamina,
                                    attr::kBaseMove,
                                    attr::kHP,
                                    attr::kBaseMaxHP,
                                    attr::kMP,
                                    attr::kBaseMaxMP,
                                    attr::kWeapon,
                                    attr::kArmour,
                                    attr::kAccessory,
                                    attr::kSkillCount,
                                    attr::kAttackPower,
                                    attr::kDefencePower,
                                    attr::kHitRate,
                                    attr::kEvasion,
                                    attr::kMagicPower};
// Bounds every lookup in kParamAttr. The two -1 entries are never used as attributes, because
// GetIconPara and SetIconPara deal with parameters 0 and 1 before they reach the table.
constexpr int32_t kParams = 25;

bool ValidVariable(int32_t n) { return n >= 0 && n < kVariables; }

// Signed 32-bit arithmetic that wraps.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// The operands are widened before the operation, so nothing overflows as a signed 32-bit value;
// Wrap then keeps the low 32 bits. 2147483647 + 1 gives -2147483648.
int32_t Add(int32_t a, int32_t b) { return Wrap(int64_t{a} + b); }
int32_t Sub(int32_t a, int32_t b) { return Wrap(int64_t{a} - b); }
int32_t Mul(int32_t a, int32_t b) { return Wrap(int64_t{a} * b); }
// Truncating division and the remainder with the dividend's sign; b != 0.
// The one quotient that does not fit, INT_MIN / -1, wraps to INT_MIN.
int32_t Div(int32_t a, int32_t b) { return Wrap(int64_t{a} / b); }
// Done in 64 bits because INT_MIN % -1 is undefined in 32; here it gives 0. -7 % 3 gives -1.
int32_t Mod(int32_t a, int32_t b) { return static_cast<int32_t>(int64_t{a} % b); }
}  // namespace

// Swaps only the first equipped item of the kind. A unit that has none of that kind equipped keeps
// its items as they are, and the new item is not added.
void ReplaceEquipped(clIcon& icon, int32_t kind, int32_t item) {
  for (int32_t slot = 0; slot < icon.GetItemCount(); ++slot) {
    if (!icon.IsEquipped(slot) || ItemData.GetData(icon.GetItem(slot), itemcmd::kEquipKind) != kind) continue;
    icon.RemoveItem(slot);
    // The result is the slot to equip. A negative one means there is nothing to equip, and the old
    // item is already gone by then.
    const int32_t added = icon.AddItem(item);
    if (added >= 0) icon.Equip(added);
    return;
  }
}

int32_t CountCampIcon(int32_t camp) {
  int32_t n = 0;
  for (int32_t i = 0; i < gScene.GetIconCount(); ++i) {
    const clIcon* icon = gScene.GetIcon(i);
    if (icon == nullptr) break;
    const clCharData* c = icon->GetCharData();
    if (c->GetData(attr::kCamp) == camp && c->GetData(attr::kPresent) != 0 && c->GetData(attr::kHP) > 0) ++n;
  }
  return n;
}

// Positions are kept in map pixels, so parameters 0 and 1 are divided down to a column or row: x
// 130 with tiles 64 wide gives 2. An unknown unit reads as 0, the same as a real value of 0.
int32_t clSceEve::GetIconPara(int32_t unit, int32_t p) {
  const clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr) return 0;
  if (p == 0) return icon->GetX() / gSettings.tileWidth;
  if (p == 1) return icon->GetY() / gSettings.tileHeight;
  if (p < 0 || p >= kParams) return 0;
  return icon->GetCharData()->GetData(kParamAttr[p]);
}

void clSceEve::SetIconPara(int32_t unit, int32_t p, int32_t value) {
  clIcon* icon = gScene.GetIcon(unit);
  if (icon == nullptr || p < 0 || p >= kParams) return;
  if (p == 0) {
    // The reverse of GetIconPara: column 2 with tiles 64 wide becomes x 128. The value comes from
    // a script and may be huge, hence the wrapping Mul.
    icon->SetPos(Mul(value, gSettings.tileWidth), icon->GetY());
  } else if (p == 1) {
    icon->SetPos(icon->GetX(), Mul(value, gSettings.tileHeight));
  } else if (p >= 16 && p <= 18) {
    // Parameters 16, 17 and 18 become item kinds 1, 2 and 3. They go through the unit's item list
    // instead of SetData, so the old item leaves it and the new one is equipped there.
    ReplaceEquipped(*icon, p - 15, value);
  } else {
    // Computed attributes (20-24) are not stored: SetData leaves them.
    icon->GetCharData()->SetData(kParamAttr[p], value);
  }
}

// Decodes all operands, checks the variable numbers the form needs, fetches their values and then
// carries out the form. A fault is logged and leaves the variables unchanged; the script still
// goes on, since ExecLine moves to the next line either way.
void clSceEve::CmdVar(const uint8_t* line) {
  LeReader r{ByteSpan(line, LineLength(16))};
  const int32_t form = r.U8(kForm);
  // Read as signed, so FF FF becomes -1, which ValidVariable rejects along with 48 and above.
  const int32_t dest = r.I16(kDest), var1 = r.I16(kVar1), var2 = r.I16(kVar2);
  const int32_t c = r.I32(kConstant);
  const int32_t p = r.U8(kParam);
  // Forms 14 and 15 read the destination, so they check it too; form 16
  // uses none.
  if (form != 16 && !ValidVariable(dest)) {
    LineFault("", "目的變數編號錯誤: %d", dest);
    return;
  }
  // Variable 1 is the left operand of forms 0-5 and 7-11 and the value written by form 33. Form 6
  // is absent because it takes only the constant.
  const bool needs1 = (form <= 5) || (form >= 7 && form <= 11) || form == 33;
  const bool needs2 = form >= 1 && form <= 5;
  if (needs1 && !ValidVariable(var1)) {
    LineFault("", "變數1編號錯誤: %d", var1);
    return;
  }
  if (needs2 && !ValidVariable(var2)) {
    LineFault("", "變數2編號錯誤: %d", var2);
    return;
  }
  // An operand the form does not use stays 0 and its number is never looked up, so a stray number
  // in an ignored field does no harm.
  const int32_t a = needs1 ? gScene.GetVer(var1) : 0;
  const int32_t b = needs2 ? gScene.GetVer(var2) : 0;
  // Null for form 16 alone, whose case does not touch it. A new form that uses d must stay under
  // the destination check above.
  int32_t* d = form != 16 ? gScene.GetVerPtr(dest) : nullptr;
  switch (form) {
    case 0: *d = a; break;
    case 1: *d = Add(a, b); break;
    case 2: *d = Sub(a, b); break;
    case 3: *d = Mul(a, b); break;
    case 4:
      // Div and Mod require a divisor other than 0, so it is caught here and the destination keeps
      // its old value.
      if (b == 0) {
        LineFault("", "變數／變數除數為0");
      } else {
        *d = Div(a, b);
      }
      break;
    case 5:
      if (b == 0) {
        LineFault("", "變數％變數除數為0");
      } else {
        *d = Mod(a, b);
      }
      break;
    case 6: *d = c; break;
    case 7: *d = Add(a, c); break;
    case 8: *d = Sub(a, c); break;
    case 9: *d = Mul(a, c); break;
    case 10:
      if (c == 0) {
        LineFault("", "變數／常數除數為0");
      } else {
        *d = Div(a, c);
      }
      break;
    case 11:
      if (c == 0) {
        LineFault("", "變數％常數除數為0");
      } else {
        *d = Mod(a, c);
      }
      break;
    // Three phases make one turn, and turns count from 1: phases 0-2 give 1, phase 7 gives 3.
    case 12: *d = gScene.GetPhase() / 3 + 1; break;
    case 13: *d = gScene.GetMoney(); break;
    // Here, as in forms 15, 18, 19 and 29, the destination variable is the source and is not
    // changed.
    case 14: gScene.SetMoney(*d); break;
    case 15: gScene.AddMoney(*d); break;
    case 16: gScene.AddMoney(c); break;
    case 17: *d = gScene.GetRating(); break;
    case 18: gScene.SetRating(*d); break;
    case 19: gScene.AddRating(*d); break;
    case 20: gScene.AddRating(c); break;
    case 21:
    case 22:
    // The form selects the camp: 21 counts camp 1, 22 camp 2 and 23 camp 3.
    case 23: *d = CountCampIcon(form - 20); break;
    case 24: *d = GetIconPara(c, p); break;
    case 25: *d = gMessage.GetSelect(); break;
    case 26: *d = runKind_; break;
    case 27: *d = attacker_; break;
    case 28: *d = gScene.FindIconByChar(c); break;
    // The constant names the unit and the destination variable holds the value. Form 33 differs:
    // the destination variable holds the unit number and variable 1 the value.
    case 29: SetIconPara(c, p, *d); break;
    case 30: *d = runActor_; break;
    case 31: *d = runPartner_; break;
    case 32: *d = attackedCount_; break;
    case 33: SetIconPara(*d, p, a); break;
    default: break;
  }
}
