// Fuzzes the font: an arbitrary font file, settings and text drawn into a
// small image. Layout of the input: 9 bytes of settings (flags, shadow x and
// y, half width, glyph height, pen x and y, font length low and high), then
// the font file, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const uint8_t flags = data[0];
  const size_t fontLength = static_cast<size_t>(data[7] | (data[8] << 8));
  size_t pos = 9;
  const size_t take = fontLength < size - pos ? fontLength : size - pos;
  Bytes font(data + pos, data + pos + take);
  pos += take;
  const std::string text(reinterpret_cast<const char*>(data + pos), size - pos);  // stops at its first zero

  // Cell sizes from the flags' top bits: 24 x 24 mostly, sometimes odd ones.
  const int32_t cell = (flags & 0x80) ? 9 + (flags & 7) : 24;
  const int32_t height = (flags & 0x40) ? 5 + (flags & 7) : 24;
  InitFont(std::move(font), cell, 14, height);
  gFontSettings.outline = flags & 1;
  gFontSettings.smoothing = (flags >> 1) & 1;
  gFontSettings.shadowColour = (flags & 4) ? 0x1CE7 : 0;
  gFontSettings.backColour = (flags & 8) ? 0x0421 : 0;
  gFontSettings.textColour = (flags & 16) ? 0 : 0x7FFF;
  gFontSettings.shadowX = static_cast<int8_t>(data[1]);
  gFontSettings.shadowY = static_cast<int8_t>(data[2]);
  if (flags & 32) {
    gFontSettings.halfWidth = static_cast<int8_t>(data[3]);
    gFontSettings.fullWidth = static_cast<int8_t>(data[3]) * 2;
    gFontSettings.glyphHeight = static_cast<int8_t>(data[4]);
  }
  std::vector<uint16_t> image(64 * 48, 0x2222);
  DrawString(image.data(), 64, static_cast<int8_t>(data[5]), static_cast<int8_t>(data[6]), text.c_str(), 48);
  FreeFont();
  return 0;
}
