// Placeholder for the battle scene until its state is built.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/process.h"

class clScene : public clProcess {
 public:
  void SetItemBagCount(int32_t n) { itemBagCount_ = n; }
  void SetMenuFrameFlag(int32_t f) { menuFrame_ = f; }
  void SetRating(int32_t v) { rating_ = v; }
  void AddRating(int32_t v) { rating_ += v; }
  int32_t GetRating() const { return rating_; }
  void SetMoney(int32_t v) { money_ = v; }
  void Reset() { *this = clScene(); }

  // The loaded map's tile grid: four data layers per tile.
  int32_t GetMapWidth() const { return mapWidth_; }
  int32_t GetMapHeight() const { return mapHeight_; }
  uint32_t GetLayerData(int32_t layer, int32_t x, int32_t y) const {
    if (layer < 0 || layer > 3 || x < 0 || x >= mapWidth_ || y < 0 || y >= mapHeight_) return 0;
    return tiles_[4 * (static_cast<size_t>(y) * mapWidth_ + x) + layer];
  }
  // Tests: an empty map of the given size.
  void SetMapForTests(int32_t w, int32_t h) {
    mapWidth_ = w;
    mapHeight_ = h;
    tiles_.assign(4 * static_cast<size_t>(w) * h, 0);
  }
  void SetLayerDataForTests(int32_t layer, int32_t x, int32_t y, uint8_t v) {
    if (layer < 0 || layer > 3 || x < 0 || x >= mapWidth_ || y < 0 || y >= mapHeight_) return;
    tiles_[4 * (static_cast<size_t>(y) * mapWidth_ + x) + layer] = v;
  }

 private:
  int32_t itemBagCount_ = 0, menuFrame_ = 0, rating_ = 0, money_ = 0;
  int32_t mapWidth_ = 0, mapHeight_ = 0;
  std::vector<uint8_t> tiles_;
};

extern clScene gScene;
