// Sound effects: short PCM sounds played once, fire-and-forget, in up to
// eight places at a time.
#pragma once
#include <cstdint>

#include "engine/types.h"

constexpr int32_t kSoundPlaces = 8;

// Opens the effect device; true when it is (or already was) open.
bool InitSound();
// Stops and releases every place and closes the device.
void ExitSound();

// Plays PCM data (8-bit unsigned or 16-bit signed, 1 or 2 channels) once.
// Returns the place 0-7 it plays in, or -1: sound not started or switched
// off, a malformed format, all eight places busy, or a device failure.
int32_t PlayPcm(int32_t channels, int32_t bits, int32_t rate, const uint8_t* pcm, int32_t length);

// What a RIFF WAVE image holds: its PCM format and data (inside the image).
struct WaveFormat {
  int32_t channels = 0;
  int32_t bits = 0;
  int32_t rate = 0;
  const uint8_t* data = nullptr;
  int32_t length = 0;
};

// Reads a whole ".wav" file image. False unless it is RIFF WAVE with an
// uncompressed PCM "fmt " chunk and a "data" chunk that both lie inside it.
bool ParseWave(ByteSpan image, WaveFormat& out);
// ParseWave, then PlayPcm; -1 when the image is not a usable WAVE.
int32_t PlayWave(ByteSpan image);

// Whether the effect device is open (for tests and the options screen).
bool IsSoundStarted();
