// The buy shop: the goods list, the holder row, buying, and the preview of a
// member's values with the item under the cursor.
#include "town/shop_buy.h"

#include <algorithm>
#include <cstring>

#include "battle/scene.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/equip_preview.h"
#include "data/icon.h"
#include "data/itemdata.h"
#include "data/namedata.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "town/city.h"
#include "town/entry_points.h"
#include "town/shop_sell.h"

clShopBuy gShopBuy;

namespace {

constexpr int32_t kSoundCancel = 10, kSoundConfirm = 11, kSoundUp = 12, kSoundDown = 13;
constexpr int32_t kPlainColour = 30546, kCursorColour = 32767, kDearColour = 15855;
constexpr int32_t kWindowFrame = 188;
// kMemberBag is compared with GetItemCount, which includes slot 0, a slot the lists leave out.
// kShownStorage limits only the drawing; the shared bag itself takes up to kStorageSize items.
constexpr int32_t kMemberBag = 12, kStorageSize = 128, kShownStorage = 11;
constexpr int32_t kSameDigits = equip_values::kSameDigits, kPriceDigits = 96;
constexpr int32_t kPriceMark = 120;
constexpr int32_t kMarkerFrame = 84, kMarkerFrames = 7;
constexpr std::array<int32_t, 10> kPortraitFrame{22, 21, 27, 26, 20, 28, 27, 27, 24, 23};
constexpr int32_t kStoragePortrait = 25;
const char* const kStorageName = "軍備庫";

// Holder row: holder r at x 317 + 32 r, with the click band 320 < y < 352.
int32_t HolderAt(int32_t x) { return (x - 317) / 32; }

// The buy shop's places of the values (its movement and resistance rows lie
// lower than the equipment screens').
constexpr std::array<EquipValueRow, 14> kValues{{
    {attr::kMaxHP, "%05d", 105, 424, 160, 424},
    {attr::kMaxMP, "%04d", 113, 446, 160, 446},
    {attr::kAttackPower, "%04d", 129, 467, 174, 467},
    {attr::kDefencePower, "%04d", 129, 491, 174, 491},
    {attr::kMagicPower, "%04d", 276, 422, 320, 423},
    {attr::kReduceType0, "%03d", 283, 444, 320, 444},
    {attr::kHitRate, "%03d", 283, 466, 320, 466},
    {attr::kEvasion, "%03d", 283, 488, 318, 488},
    {attr::kMovement, "%02d", 436, 448, 464, 448},
    {attr::kResist63, "%03d", -1, -1, 447, 468},
    {attr::kResist64, "%03d", -1, -1, 447, 490},
    {attr::kResist60, "%03d", -1, -1, 615, 446},
    {attr::kResist61, "%03d", -1, -1, 615, 468},
    {attr::kResist62, "%03d", -1, -1, 615, 488},
}};

void DrawWindowFrame(int32_t frame) { gComAni.DrawFrame(&gScreen, 48, 48, frame, EffectParams{}, 0, false); }
void DrawMark(int32_t frame, int32_t x, int32_t y) { gWbar[2].DrawFrame(&gScreen, x, y, frame, EffectParams{}, 0, false); }

}  // namespace

// --- What both shops share ---

int32_t FillShopHolders(std::array<int32_t, 32>& holders) {
  int32_t n = 0;
  const int32_t members = gCity.GetIconCount();
  // Stops one short of the array's size, so that there is always room for the shared bag. The
  // entries are party indexes, not positions in this list: if only members 0 and 2 qualify, the
  // list is 0, 2, -1.
  for (int32_t m = 0; m < members && n < static_cast<int32_t>(holders.size()) - 1; ++m) {
    if (gBaseData.GetType(gCity.GetIcon(m)->GetCharData()->GetData(attr::kBaseId)) == 0) holders[static_cast<size_t>(n++)] = m;
  }
  // The bag is added whatever the party holds, so the list is never empty and holder cursor 0 is
  // valid in both shops.
  holders[static_cast<size_t>(n++)] = clShopBuy::kStorage;
  return n;
}

namespace shop {

int32_t PortraitFrame(int32_t holder) {
  if (holder < 0) return kStoragePortrait;
  const int32_t base = gCity.GetIcon(holder)->GetCharData()->GetData(attr::kBaseId);
  // Other base records have no portrait in the table. Callers must test for -1 before drawing.
  if (base < 0 || base >= static_cast<int32_t>(kPortraitFrame.size())) return -1;
  return kPortraitFrame[static_cast<size_t>(base)];
}

void DrawHolderName(int32_t holder, int32_t storageX, int32_t centreX, int32_t y) {
  gFontSettings.textColour = kPlainColour;
  if (holder < 0) {
    DrawText(&gScreen, storageX, y, kStorageName);
    return;
  }
  const char* name = gNameData.GetName(gCity.GetIcon(holder)->GetCharData()->GetData(attr::kBaseId));
  const int32_t bytes = static_cast<int32_t>(std::strlen(name));
  // Moves the start left by 12 pixels for each pair of bytes: a name of 6 bytes centred on 510
  // starts at 474. An odd last byte is not counted.
  DrawText(&gScreen, centreX - (bytes / 2) * 12, y, name);
}

int32_t Price(int32_t item) { return ItemData.GetData(item, itemcmd::kPrice, 0); }

// Leaves the global text colour at the given value, so whatever is drawn afterwards has to set its
// own.
void DrawItem(int32_t item, int32_t iconX, int32_t nameX, int32_t y, int32_t colour) {
  DrawMark(ItemData.GetData(item, itemcmd::kIcon) + 2, iconX, y);
  gFontSettings.textColour = colour;
  DrawText(&gScreen, nameX, y, ItemData.GetName(item));
}

void DrawEquippedMark(int32_t x, int32_t y) { DrawMark(18, x, y); }

// The left marker runs through frames 29-40 and the right one through 41-52. Both use the same
// frame counter and so stay in step.
void DrawRowMarkers(int32_t leftX, int32_t rightX, int32_t y) {
  DrawMark(29 + gFrameCount % 12, leftX, y);
  DrawMark(41 + gFrameCount % 12, rightX, y);
}

}  // namespace shop

// --- The buy shop ---

void clShopBuy::Open(const int16_t* goods) {
  goodsCount_ = 0;
  // Reads exactly 32 entries, so the caller's array must be at least that long. Numbers outside
  // the item table are closed up: 5, -1, 9 becomes 5, 9 with a count of 2.
  for (int32_t k = 0; k < kMaxGoods; ++k) {
    const int32_t item = goods[k];
    if (item >= 0 && item < ItemData.GetCount()) goods_[static_cast<size_t>(goodsCount_++)] = item;
  }
  // Built anew at each opening, because the entries are indexes into the party as it stands now.
  holderCount_ = FillShopHolders(holders_);
  holderCursor_ = goodsCursor_ = focus_ = 0;
  windowStep_ = 0;
  state_ = 1;
  // Taken before SetProcess makes the shop current; OnRButtonDown goes back to it.
  return_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
}

void clShopBuy::EnterDrawList() {
  gCity.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clShopBuy::Draw() {
  // The step only ever grows to 3. There is no closing animation, since leaving hands over at
  // once.
  windowStep_ = std::min(windowStep_ + 1, 3);
  gFontSettings.shadowColour = 1;
  gFontSettings.outline = 0;
  DrawWindowFrame(kWindowFrame + windowStep_);
  DrawGoods();
  DrawHolders();
  DrawNumber(&gScreen, 333, 221, gScene.GetMoney(), kSameDigits, 8, "%08d", 0, EffectParams{});
  // The shared bag's entry is -1, which is no party index and has no values to show, so
  // DrawMemberValues may only be called for a member.
  if (holders_[static_cast<size_t>(holderCursor_)] >= 0) DrawMemberValues();
}

void clShopBuy::DrawGoods() const {
  const int32_t money = gScene.GetMoney();
  for (int32_t k = 0; k < goodsCount_; ++k) {
    const int32_t item = goods_[static_cast<size_t>(k)];
    // DrawItem is given y - 4, so row 0 starts at 78, which is 30 in view pixels. OnMouseMove
    // counts its rows of 26 from that same 30, so the two have to change together.
    const int32_t y = 82 + 26 * k;
    const int32_t price = shop::Price(item);
    // The cursor colour wins over the too-dear colour. With 100 money a price of 100 stays plain
    // and 101 is marked, matching the test in Buy.
    const int32_t colour = focus_ == 1 && k == goodsCursor_ ? kCursorColour : price > money ? kDearColour : kPlainColour;
    shop::DrawItem(item, 88, 114, y - 4, colour);
    DrawNumber(&gScreen, 241, y, price, kPriceDigits, 10, "%05d", 0, EffectParams{});
    gWbar[0].DrawFrame(&gScreen, 292, y + 2, kPriceMark, EffectParams{}, 0, false);
  }
  if (focus_ == 1 && goodsCount_ > 0) shop::DrawRowMarkers(72, 303, 82 + 26 * goodsCursor_);
}

void clShopBuy::DrawHolders() const {
  for (int32_t k = 0; k < holderCount_; ++k) {
    const int32_t frame = shop::PortraitFrame(holders_[static_cast<size_t>(k)]);
    // Less the window offset of 48, the portraits start at view x 320 with a pitch of 32. HolderAt
    // has the same pitch, so a change of spacing must be made in both.
    if (frame >= 0) DrawMark(frame, 368 + 32 * k, 371);
  }
  if (focus_ == 0) DrawMark(kMarkerFrame + gFrameCount % kMarkerFrames, 52 + 32 * holderCursor_, 145);
  const int32_t holder = holders_[static_cast<size_t>(holderCursor_)];
  shop::DrawHolderName(holder, 474, 510, 404);
  if (holder < 0) {
    // Shows the first eleven entries only; items bought beyond those still enter the bag but do
    // not appear here.
    for (int32_t j = 0; j < std::min(gScene.GetBagCount(), kShownStorage); ++j)
      shop::DrawItem(gScene.GetBagItem(j), 436, 462, 81 + 25 * j, kPlainColour);
    return;
  }
  const clIcon* member = gCity.GetIcon(holder);
  // Slot 0 is not listed, so slot 1 stands on the first row. The equipped mark is drawn after the
  // item so that it lies over the icon.
  for (int32_t slot = 1; slot < member->GetItemCount(); ++slot) {
    const int32_t y = 81 + 25 * (slot - 1);
    shop::DrawItem(member->GetItem(slot), 436, 462, y, kPlainColour);
    if (member->IsEquipped(slot)) shop::DrawEquippedMark(436, y);
  }
}

void clShopBuy::DrawMemberValues() const {
  const clIcon* member = gCity.GetIcon(holders_[static_cast<size_t>(holderCursor_)]);
  // Stays null unless the goods list has the focus and the piece can wear the item; then only the
  // present values are handed to the drawing.
  const clCharData* then = nullptr;
  if (focus_ == 1 && goodsCount_ > 0) {
    const clIcon& preview = gEquipPreview.Make(*member, goods_[static_cast<size_t>(goodsCursor_)]);
    // The item is the piece's last slot; a piece that could not take it or
    // may not wear it shows nothing.
    const int32_t slot = preview.GetItemCount() - 1;
    if (slot >= 0 && preview.GetItem(slot) == goods_[static_cast<size_t>(goodsCursor_)] && preview.CanEquip(slot))
      then = preview.GetCharData();
  }
  equip_values::Draw(kValues, *member->GetCharData(), then);
}

void clShopBuy::OnKeyDown(int32_t) {
  const int32_t key = gKeyInput.GetKey();
  switch (key) {
    case 1:
    case 3:
      // The focus decides which keys work: up and down move in the goods list, left and right in
      // the holder row. The count is tested as well, because it is the divisor below.
      if (focus_ != 1 || goodsCount_ <= 0) break;
      gIntFace.PlayFrameSound(key == 1 ? kSoundUp : kSoundDown);
      // Going up adds the count less one, which wraps without a negative value: with five goods,
      // row 0 goes to (0 + 4) % 5 = 4.
      goodsCursor_ = (goodsCursor_ + (key == 1 ? goodsCount_ - 1 : 1)) % goodsCount_;
      break;
    case 2:
    case 4:
      if (focus_ != 0 || holderCount_ <= 0) break;
      gIntFace.PlayFrameSound(key == 2 ? kSoundUp : kSoundDown);
      holderCursor_ = (holderCursor_ + (key == 2 ? holderCount_ - 1 : 1)) % holderCount_;
      break;
    case 13:
    // x 0 gives holder -9, so the keyboard never hits the holder row in OnLButtonDown. The first
    // press moves the focus to the goods and the next one buys.
    case 32: OnLButtonDown(0, 0, 0); break;
    case 27: OnRButtonDown(0, 0, 0); break;
    default: break;
  }
}

void clShopBuy::OnLButtonDown(int32_t x, int32_t y, int32_t) {
  const int32_t r = HolderAt(x);
  // A click on the holder row picks that holder whichever part has the focus, so the buyer can be
  // changed without going back first. A click elsewhere moves the focus to the goods, or buys the
  // item under the cursor if it is already there.
  if (r >= 0 && r < holderCount_ && y > 320 && y < 352) {
    focus_ = 1;
    holderCursor_ = r;
    gIntFace.PlayFrameSound(kSoundConfirm);
    return;
  }
  if (focus_ == 0) {
    focus_ = 1;
    gIntFace.PlayFrameSound(kSoundConfirm);
    return;
  }
  Buy();
}

void clShopBuy::Buy() {
  if (goodsCount_ <= 0) return;
  const int32_t item = goods_[static_cast<size_t>(goodsCursor_)];
  const int32_t price = shop::Price(item);
  if (gScene.GetMoney() < price) return;
  // Sounds once the money suffices. A full bag or a refused item still returns below, but without
  // any charge.
  gIntFace.PlayFrameSound(kSoundConfirm);
  const int32_t holder = holders_[static_cast<size_t>(holderCursor_)];
  if (holder < 0) {
    if (gScene.GetBagCount() >= kStorageSize) return;
    gScene.AddBagItem(item);
    // The money is taken only after the item has been handed over, here and for a member, so every
    // early return leaves it untouched.
    gScene.AddMoney(-price);
    return;
  }
  clIcon* member = gCity.GetIcon(holder);
  // The count includes slot 0, so a member is full with eleven listed items.
  if (member->GetItemCount() >= kMemberBag) return;
  const int32_t slot = member->AddItem(item);
  // A negative slot means that the member did not take the item.
  if (slot < 0) return;
  gScene.AddMoney(-price);
  if (member->CanEquip(slot)) member->Equip(slot);
}

// Steps back one level at a time: from the goods to the holder row, and from there out of the
// shop.
void clShopBuy::OnRButtonDown(int32_t, int32_t, int32_t) {
  gIntFace.PlayFrameSound(kSoundCancel);
  if (focus_ == 1) {
    focus_ = 0;
    return;
  }
  gEngine.SetProcess(return_);
}

void clShopBuy::OnMouseMove(int32_t x, int32_t y, int32_t) {
  // Points to the cursor of the part that has the focus, so that the comparison, the sound and the
  // move below serve both lists.
  int32_t* cursor = nullptr;
  int32_t row = -1;
  if (focus_ == 0) {
    row = HolderAt(x);
    if (y < 320 || y >= 353 || row >= holderCount_) return;
    cursor = &holderCursor_;
  } else {
    if (x < 33 || x >= 261) return;
    // Rows of 26 pixels from y 30: y 82 gives (82 - 30) / 26 = 2.
    row = (y - 30) / 26;
    if (row >= goodsCount_) return;
    cursor = &goodsCursor_;
  }
  // An unchanged row is dropped as well, so the sound plays only when the cursor really moves.
  if (row < 0 || row == *cursor) return;
  gIntFace.PlayFrameSound(row > *cursor ? kSoundDown : kSoundUp);
  *cursor = row;
}

void InstallShops() {
  // Open copies the item numbers it accepts, so the script line's array is not needed once the
  // call returns.
  gTownEntries.openBuyShop = [](const int16_t* goods) { gShopBuy.Open(goods); };
  gTownEntries.openSellShop = [] { gShopSell.Open(); };
}
