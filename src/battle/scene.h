// Placeholder for the battle scene until its state is built.
#pragma once
#include <cstdint>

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

 private:
  int32_t itemBagCount_ = 0, menuFrame_ = 0, rating_ = 0, money_ = 0;
};

extern clScene gScene;
