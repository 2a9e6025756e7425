// Rectangle overlays: a solid colour, a four-corner gradient or given pixels,
// drawn in one of seven modes for a limited number of frames.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/image.h"
#include "engine/process.h"

// Set-up record of a box; callers fill it.
struct ColorBoxRecord {
  clImage* dst = nullptr;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  // Corner colours: top-left, bottom-left, top-right, bottom-right.
  std::array<uint16_t, 4> corners{};
  std::array<int32_t, 5> params{};
  int32_t depth = 0;
  // width x height RGB555 pixels, or null.
  const uint16_t* pixels = nullptr;
  // 0 copy, 1 translucent, 2 weighted blend, 3 XOR, 4 grey, 5 mosaic of what
  // lies beneath, 6 scaled copy of what lies beneath.
  int32_t drawMode = 0;
  // The box lives lifetime + 1 frames.
  int32_t lifetime = 0;
  const int32_t* cameraX = nullptr;
  const int32_t* cameraY = nullptr;
};

class clColorBox : public clProcess {
 public:
  clColorBox() = default;
  clColorBox(const clColorBox&) = delete;
  clColorBox& operator=(const clColorBox&) = delete;

  // False without a destination or below 2x2 pixels.
  bool Create(const ColorBoxRecord& record);
  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;

  // Hidden until the next PostUpdate.
  void Hide() { visible_ = false; }
  void SetParam(int32_t index, int32_t value);
  bool IsCreated() const { return created_; }
  bool IsVisible() const { return visible_; }
  const ColorBoxRecord& GetRecord() const { return record_; }
  const clImage& GetImage() const { return image_; }

 private:
  void FillGradient();
  bool created_ = false;
  bool visible_ = false;
  // The box's picture lives in store_, which only grows: a pool box made
  // again and again allocates nothing after its first time.
  std::vector<uint16_t> store_;
  clImage image_;
  ColorBoxRecord record_;
};

class clColorBoxPool : public clProcess {
 public:
  static constexpr int32_t kBoxes = 32;
  static constexpr int32_t kUsable = 8;

  // The number (0-7) of the box made from the record, or -1 when none is
  // free or the record is refused.
  int32_t Add(const ColorBoxRecord& record);
  clColorBox* GetBox(int32_t i);

  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;

  // Program-start state, for tests.
  void Reset() { Release(); }

 private:
  std::array<clColorBox, kBoxes> boxes_;
};

extern clColorBoxPool gColorBoxPool;
