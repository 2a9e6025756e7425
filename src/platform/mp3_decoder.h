// MP3 streams decoded in memory to 16-bit stereo at a chosen rate, looping
// without a gap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

class Mp3Decoder {
 public:
  Mp3Decoder();
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Takes the whole file. False when no MPEG audio frame can be decoded.
  bool Open(std::vector<uint8_t> file, int32_t outputRate, bool loop);
  // Fills up to frames stereo sample frames (2 values each) and returns how
  // many it wrote: fewer only once a stream that does not loop has ended.
  size_t Read(int16_t* stereo, size_t frames);
  int32_t Rate() const { return rate_; }
  bool Ended() const { return ended_; }

 private:
  struct Handle;
  Handle* h_ = nullptr;
  std::vector<uint8_t> file_;
  size_t pos_ = 0;
  int32_t rate_ = 0;
  bool loop_ = false;
  bool ended_ = true;
};

}  // namespace plat
