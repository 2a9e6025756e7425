// Fuzzes the MP3 stream reader: any bytes, looping or not, must decode to a
// bounded amount of sound without reading outside the file or hanging.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool loop = (data[0] & 1) != 0;
  plat::Mp3Decoder decoder;
  if (!decoder.Open(std::vector<uint8_t>(data + 1, data + size), 44100, loop)) return 0;
  std::vector<int16_t> out(4096 * 2);
  for (int i = 0; i < 4; ++i) {
    const size_t got = decoder.Read(out.data(), 4096);
    if (got > 4096) __builtin_trap();
    if (got < 4096 && !decoder.Ended()) __builtin_trap();
  }
  return 0;
}
