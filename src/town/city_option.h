// The town's option menu: the options its option command collected, one row
// each over the town, which goes on animating beneath. It writes the chosen
// row (or -1 for a cancel) and hands back to the town.
#pragma once
#include <cstdint>

#include "engine/process.h"

class clCityOption : public clProcess {
 public:
  static constexpr int32_t kDepth = 10000000;

  // Nothing for a null result.
  void Open(int32_t* result);
  int32_t GetCursor() const { return cursor_; }
  int32_t GetRowCount() const { return rowCount_; }

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  void Reset() { *this = clCityOption(); }

 private:
  void Choose(int32_t value, int32_t sound);
  int32_t cursor_ = 0;
  int32_t rowCount_ = 0;
  int32_t* result_ = nullptr;
  int32_t left_ = 60, top_ = 80, rowHeight_ = 30;
};

extern clCityOption gCityOption;
