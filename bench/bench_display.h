// A display for whole-frame benchmarks: its two 640x480 surfaces are fixed
// buffers, so presenting allocates nothing and shows nothing.
#pragma once
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "platform/platform.h"

// Answers each setup call with success and hands out plain memory as surfaces, so frames can be
// drawn without a screen.
class BenchDisplay : public plat::Display {
 public:
  static constexpr int kW = 640, kH = 480;
  bool rgb565 = false;
  bool CreateDevice() override { return true; }
  bool SetExclusive() override { return true; }
  bool SetMode(int32_t, int32_t, int32_t) override { return true; }
  bool CreatePrimary() override { return true; }
  bool GetBackBuffer() override { return true; }
  bool GetSurfaceFormat(plat::SurfaceFormat& out) override {
    // The flag is read at each call, so set it before the engine asks for the format.
    out.redMask = rgb565 ? 0xF800 : 0x7C00;
    out.greenMask = rgb565 ? 0x07E0 : 0x03E0;
    out.blueMask = 0x001F;
    out.pitchBytes = kW * 2;
    return true;
  }
  bool Lock(bool primary, uint16_t*& pixels, int32_t& pitchBytes) override {
    pixels = primary ? primary_.data() : back_.data();
    // In bytes, 1280 a row, though the pointer steps in 16-bit pixels.
    pitchBytes = kW * 2;
    return true;
  }
  void Unlock(bool) override {}
  // Counts as a use of pixel 153600, the start of row 240.
  void Present() override { benchmark::DoNotOptimize(back_[kW * kH / 2]); }
  void PresentPrimary() override {}
  void Release() override {}

 private:
  // Each buffer holds 614400 bytes, so keep instances off the stack.
  std::array<uint16_t, kW * kH> primary_{};
  std::array<uint16_t, kW * kH> back_{};
};
