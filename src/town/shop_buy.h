// The buy shop (town command 9): up to 32 goods named by the script line,
// sold to a chosen holder (a party member that carries items, or the shared
// item bag "軍備庫") for the battle scene's money. A member's new equipment is
// put on at once; the window previews a member's values with the item under
// the cursor. One program-wide screen, gShopBuy.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

// The shops' holder list: the first 31 party members whose base record
// carries items, in party order, then -1 for the shared item bag. Returns the
// number of entries.
int32_t FillShopHolders(std::array<int32_t, 32>& holders);

class clShopBuy : public clProcess {
 public:
  static constexpr int32_t kMaxGoods = 32;
  static constexpr int32_t kMaxHolders = 32;
  static constexpr int32_t kStorage = -1;  // the shared item bag's holder entry
  static constexpr int32_t kDepth = 10000000;

  // goods: the line's 32 item numbers; those outside the item table are left out.
  void Open(const int16_t* goods);

  int32_t GetGoodsCount() const { return goodsCount_; }
  int32_t GetGoods(int32_t k) const { return goods_[static_cast<size_t>(k)]; }
  int32_t GetHolderCount() const { return holderCount_; }
  int32_t GetHolder(int32_t k) const { return holders_[static_cast<size_t>(k)]; }
  int32_t GetHolderCursor() const { return holderCursor_; }
  int32_t GetGoodsCursor() const { return goodsCursor_; }
  int32_t GetFocus() const { return focus_; }
  int32_t GetWindowStep() const { return windowStep_; }

  void Update() override {}
  void PostUpdate() override {}
  void EnterDrawList() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  void Reset() { *this = clShopBuy(); }

 private:
  void Buy();
  void DrawHolders() const;
  void DrawGoods() const;
  void DrawMemberValues() const;

  int32_t goodsCount_ = 0;
  std::array<int32_t, kMaxGoods> goods_{};
  int32_t holderCount_ = 0;
  std::array<int32_t, kMaxHolders> holders_{};
  clProcess* return_ = nullptr;
  int32_t holderCursor_ = 0;
  int32_t goodsCursor_ = 0;
  int32_t focus_ = 0;  // 0 the holder row, 1 the goods list
  int32_t windowStep_ = 0;
  uint8_t state_ = 0;
};

extern clShopBuy gShopBuy;

// Installs both shops in the town's entry points.
void InstallShops();

// What both shops draw alike.
namespace shop {
// The small portrait frame of "wbar3.sf2" of a holder: 25 for the shared bag,
// by base record 0-9 for a member, -1 (none) for other base records.
int32_t PortraitFrame(int32_t holder);
// The holder's name ("軍備庫" for the shared bag), drawn at (storageX, y) for
// the bag, else centred on centreX.
void DrawHolderName(int32_t holder, int32_t storageX, int32_t centreX, int32_t y);
int32_t Price(int32_t item);
// The item's icon with its name beside it.
void DrawItem(int32_t item, int32_t iconX, int32_t nameX, int32_t y, int32_t colour);
// The equipped mark over an icon.
void DrawEquippedMark(int32_t x, int32_t y);
// The animated row markers of the cursor row.
void DrawRowMarkers(int32_t leftX, int32_t rightX, int32_t y);
}  // namespace shop
