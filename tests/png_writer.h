// A small PNG writer for test pictures (RGB, uncompressed deflate blocks).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qt {

// 16-bit pixels, pitch in pixels; rgb565 chooses the channel layout.
std::vector<uint8_t> EncodePng16(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitch, bool rgb565);
bool WritePng16(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int32_t pitch,
                bool rgb565);

// The folder test pictures go to when QIR_TEST_PNG=1 asks for them, made if
// missing; empty when they are not asked for.
std::string TestPictureDir();

}  // namespace qt
