/*
 * Plays short sounds through one device and a fixed set of places, each owning one buffer.
 * PlayWave has ParseWave find the format and samples in a RIFF image, then PlayPcm copies them
 * into a new buffer and starts it. InitSound must succeed first; until then PlayPcm returns -1.
 */
#include "engine/sound.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "engine/settings.h"
#include "platform/media.h"

namespace {

struct SoundState {
  std::unique_ptr<plat::SoundDevice> device;
  bool started = false;
  std::array<std::unique_ptr<plat::SoundBuffer>, kSoundPlaces> places;
};

SoundState& State() {
  static SoundState state;
  return state;
}

// The bounds test comes first, so an image too short for the id simply does not match.
bool IdIs(ByteSpan image, size_t off, const char* id) {
  return off + 4 <= image.size() && std::memcmp(image.data() + off, id, 4) == 0;
}

// Copies the PCM data into a locked buffer, which may come in two parts.
void Fill(std::span<uint8_t> first, std::span<uint8_t> second, const uint8_t* pcm, size_t length) {
  // With parts of 600 and 400 bytes and a length of 1000, the first takes 600 and the second the
  // remaining 400.
  const size_t a = std::min(first.size(), length);
  if (a > 0) std::memcpy(first.data(), pcm, a);
  const size_t b = std::min(second.size(), length - a);
  if (b > 0) std::memcpy(second.data(), pcm + a, b);
}

}  // namespace

bool InitSound() {
  SoundState& s = State();
  if (s.started) return true;
  std::unique_ptr<plat::SoundDevice> device = plat::GetMedia().sound->CreateDevice();
  if (!device) return false;
  // The device is still local here, so a failure releases it and leaves the state not started.
  if (!device->SetNormalCooperation()) return false;
  for (auto& place : s.places) place.reset();
  s.device = std::move(device);
  s.started = true;
  return true;
}

void ExitSound() {
  SoundState& s = State();
  if (!s.started) return;
  for (auto& place : s.places) {
    if (place && place->IsPlaying()) place->Stop();
  }
  // Buffers go before the device that created them.
  for (auto& place : s.places) place.reset();
  s.device.reset();
  s.started = false;
}

bool IsSoundStarted() { return State().started; }

int32_t PlayPcm(int32_t channels, int32_t bits, int32_t rate, const uint8_t* pcm, int32_t length) {
  SoundState& s = State();
  if (!s.started || gSoundOn == 0) return -1;
  // Only formats the mixer can play, and at least one whole sample frame.
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate <= 0) return -1;
  // Bytes in one sample frame: 2 channels of 16 bits make 4.
  const int32_t blockAlign = channels * bits / 8;
  if (pcm == nullptr || length < blockAlign) return -1;

  // Finished sounds are released here, on the next request, rather than at the moment they end.
  for (auto& place : s.places) {
    if (place && !place->IsPlaying()) place.reset();
  }
  int32_t slot = -1;
  for (int32_t i = 0; i < kSoundPlaces; ++i) {
    if (!s.places[i]) {
      slot = i;
      break;
    }
  }
  // With every place still playing, the new sound is dropped and no older one is cut off.
  if (slot < 0) return -1;

  const plat::PcmFormat format{channels, bits, rate};
  std::unique_ptr<plat::SoundBuffer> buffer = s.device->CreateBuffer(format, static_cast<uint32_t>(length));
  if (!buffer) return -1;
  // The move below empties the unique_ptr, so the raw pointer keeps the buffer reachable; the
  // place owns it.
  plat::SoundBuffer* b = buffer.get();
  // From here on the buffer holds its place even when it fails; a later call
  // finds it not playing and releases it.
  s.places[slot] = std::move(buffer);

  std::span<uint8_t> first, second;
  plat::BufferResult locked = b->Lock(first, second);
  // A lost buffer is restored and locked once more; a second failure gives up.
  if (locked == plat::BufferResult::Lost) {
    b->Restore();
    locked = b->Lock(first, second);
  }
  if (locked != plat::BufferResult::Ok) return -1;
  Fill(first, second, pcm, static_cast<size_t>(length));
  if (!b->Unlock()) return -1;

  plat::BufferResult played = b->Play();
  if (played == plat::BufferResult::Lost) played = b->Play();
  if (played != plat::BufferResult::Ok) return -1;
  return slot;
}

// Writes out only on success. The resulting data pointer refers into image, so the image must
// outlive its use.
bool ParseWave(ByteSpan image, WaveFormat& out) {
  if (!IdIs(image, 0, "RIFF") || !IdIs(image, 8, "WAVE")) return false;
  LeReader r{image};
  bool haveFormat = false, haveData = false;
  WaveFormat w;
  size_t pos = 12;
  // Chunks may come in either order, and unknown ones are skipped by their size.
  while (!(haveFormat && haveData) && pos + 8 <= image.size()) {
    const uint32_t size = r.U32(pos + 4);
    const size_t body = pos + 8;
    // The loop condition guarantees body <= image.size(), so this subtraction cannot wrap, whereas
    // adding size to body could on a narrow size_t.
    if (size > image.size() - body) return false;  // a chunk running past the image
    if (IdIs(image, pos, "fmt ")) {
      if (size < 16) return false;
      if (r.U16(body) != 1) return false;  // only uncompressed PCM
      w.channels = r.U8(body + 2);
      w.rate = static_cast<int32_t>(r.U32(body + 4));
      w.bits = r.U8(body + 14);
      haveFormat = true;
    } else if (IdIs(image, pos, "data")) {
      // WaveFormat keeps the length as a signed 32-bit number.
      if (size > static_cast<uint32_t>(INT32_MAX)) return false;
      w.data = image.data() + body;
      w.length = static_cast<int32_t>(size);
      haveData = true;
    }
    // Chunks of odd size are followed by one pad byte.
    pos = body + size + (size & 1u);
  }
  if (!haveFormat || !haveData) return false;
  out = w;
  return true;
}

// The samples are copied into the sound buffer, so the image is needed only during the call. The
// result is the place used, or -1.
int32_t PlayWave(ByteSpan image) {
  WaveFormat w;
  if (!ParseWave(image, w)) return -1;
  return PlayPcm(w.channels, w.bits, w.rate, w.data, w.length);
}
