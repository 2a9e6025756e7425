/*
 * Turns 16-bit pixels into an uncompressed RGB PNG, in memory or on disk. EncodePng16 widens the
 * pixels into scanlines, wraps them in a zlib stream of stored blocks and frames the result with
 * Chunk, which adds the length and checksum. WritePng16 checks its arguments, then encodes and
 * saves the bytes. TestPictureDir decides separately whether and where pictures are wanted.
 */
#include "png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qt {
namespace {
// Table-driven CRC-32, with the table built on the first call. The value is inverted on entry and
// exit, so passing an earlier result as crc continues the sum over the next piece.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool built = false;
  if (!built) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    built = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, but the CRC covers type and data, so start is taken after the
// length is written. The type must have four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(out.data() + start, out.size() - start));
}
}  // namespace

std::vector<uint8_t> EncodePng16(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                 bool rgb565) {
  // Raw scanlines: filter byte 0, then RGB.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t p = pixels[static_cast<size_t>(y) * pitch + x];
      uint32_t r, g, b;
      if (rgb565) {
        r = (p >> 11) & 31;
        g = (p >> 5) & 63;
        b = p & 31;
        // Repeating the top bits at the bottom maps the full range exactly: 63 becomes 252 | 3 =
        // 255, where a plain shift would stop at 252.
        g = (g << 2) | (g >> 4);
      } else {
        r = (p >> 10) & 31;
        g = (p >> 5) & 31;
        b = p & 31;
        g = (g << 3) | (g >> 2);
      }
      raw.push_back(static_cast<uint8_t>((r << 3) | (r >> 2)));
      raw.push_back(static_cast<uint8_t>(g));
      raw.push_back(static_cast<uint8_t>((b << 3) | (b >> 2)));
    }
  }
  // zlib stream of stored deflate blocks.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    // A stored block has a 16-bit length, so 70000 bytes split into 65535 and a final 4465. The
    // do-while still emits one final block when there is no data.
    const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement: 7 gives 07 00 F8 FF.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 over the raw scanlines, not the block headers. It is stored high byte first, unlike
  // the block lengths.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(z, (b << 16) | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, static_cast<uint32_t>(width));
  PutBe32(ihdr, static_cast<uint32_t>(height));
  // Eight bits per channel, colour type 2 for RGB, standard compression and filtering, no
  // interlace.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng16(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int32_t pitch,
                bool rgb565) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  const std::vector<uint8_t> png = EncodePng16(pixels, width, height, pitch, rgb565);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first so that the file is closed even after a short write; it also reports errors
  // from flushing buffered bytes.
  return std::fclose(f) == 0 && ok;
}

std::string TestPictureDir() {
  const char* png = std::getenv("QIR_TEST_PNG");
  // Only the exact value 1 counts. Otherwise the result is empty and no folder is made.
  if (png == nullptr || std::string(png) != "1") return {};
#ifdef QIR_TEST_OUTPUT_DIR
  const std::string dir = QIR_TEST_OUTPUT_DIR;
#else
  const std::string dir = "test-output";
#endif
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace qt
