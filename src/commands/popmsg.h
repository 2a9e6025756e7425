// The popup: one or two lines over the battle map until a key or a click
// (the wait command's chest messages). One program-wide object, gPopMsg.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/process.h"

class clPopMsg : public clProcess {
 public:
  static constexpr int32_t kFrame = 228;
  static constexpr int32_t kDepth = 10000000;
  static constexpr uint16_t kTextColour = 30546;
  static constexpr size_t kLineBytes = 128;  // each line keeps at most 127 bytes

  // Keeps copies of both lines, starts opening and becomes current.
  void Show(const char* first, const char* second);

  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;

  const char* GetFirst() const { return first_.data(); }
  const char* GetSecond() const { return second_.data(); }
  bool IsOpen() const { return open_ != 0; }
  int32_t GetOpeningFrame() const { return openingFrame_; }
  clProcess* GetPrevious() const { return previous_; }

  // Tests: back to the state of program start.
  void Reset() { *this = clPopMsg(); }

 private:
  void Close() { open_ = 0; }

  clProcess* previous_ = nullptr;
  int32_t openingFrame_ = 0;
  uint8_t open_ = 0;
  std::array<char, kLineBytes> first_{};
  std::array<char, kLineBytes> second_{};
};

extern clPopMsg gPopMsg;
