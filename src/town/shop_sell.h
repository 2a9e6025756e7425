// The sell shop (town command 10): the holders' items bought back at half
// their price. The holders stand in a grid of three columns; a member's bag
// lists from its second slot, the shared item bag in pages of 13. One
// program-wide screen, gShopSell.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

class clShopSell : public clProcess {
 public:
  static constexpr int32_t kMaxHolders = 32;
  static constexpr int32_t kPageRows = 13;
  static constexpr int32_t kDepth = 10000000;

  void Open();

  int32_t GetHolderCursor() const { return holderCursor_; }
  int32_t GetItemCursor() const { return itemCursor_; }
  int32_t GetFocus() const { return focus_; }
  int32_t GetPageTop() const { return pageTop_; }
  int32_t GetHolderCount() const { return holderCount_; }
  int32_t GetHolder(int32_t k) const { return holders_[static_cast<size_t>(k)]; }
  int32_t GetWindowStep() const { return windowStep_; }
  // Listed items of the current holder: the shared bag's entries, or a
  // member's bag slots after the first.
  int32_t ListedCount() const;

  void Update() override {}
  void PostUpdate() override {}
  void EnterDrawList() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  void Reset() { *this = clShopSell(); }

 private:
  int32_t Holder() const { return holders_[static_cast<size_t>(holderCursor_)]; }
  // The first listed row's index: the page top for the shared bag, 0 for a member.
  int32_t ListTop() const;
  // The item cursor kept on a listed row (0 when nothing is listed).
  void KeepCursorInList();
  void Sell();
  void HolderKey(int32_t key);
  void ItemKey(int32_t key);

  clProcess* return_ = nullptr;
  int32_t holderCursor_ = 0;
  int32_t itemCursor_ = 0;  // row on the page, 0-12
  int32_t focus_ = 0;       // 0 the holders, 1 the items
  int32_t pageTop_ = 0;     // a multiple of 13
  int32_t holderCount_ = 0;
  std::array<int32_t, kMaxHolders> holders_{};
  int32_t windowStep_ = 0;
  uint8_t state_ = 0;
};

extern clShopSell gShopSell;
