// The explosion a defeated unit leaves the map under ("Data/Boom.sf2"):
// eight frames in group 0 of a fireball swelling over the unit's tile and
// thinning into smoke, with a rumble on the first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fixtures/sf2_builder.h"
#include "../sample_set.h"

namespace {

constexpr int kSize = 72;  // the picture, centred on a 48-pixel tile
// A map place is drawn 274 and 231 pixels up and left of its tile.
constexpr int kPartX = 274 - (kSize - 48) / 2, kPartY = 231 - (kSize - 48) / 2;
constexpr int kFrames = 8;

uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}

// A low rumble fading out, 8-bit at 11025 samples a second.
fx::Sf2Sound Rumble() {
  fx::Sf2Sound s;
  s.pcm.resize(5500);
  uint32_t noise = 12345;
  for (size_t i = 0; i < s.pcm.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(s.pcm.size());
    const double wave = std::sin(static_cast<double>(i) * 0.05) * 0.6 + ((noise >> 16) % 100 - 50) / 125.0;
    s.pcm[i] = static_cast<uint8_t>(std::clamp(128.0 + 90.0 * fade * wave, 0.0, 255.0));
  }
  return s;
}

fx::Bytes Boom() {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 24;
  b.AddSound(Rumble());
  for (int f = 0; f < kFrames; ++f) {
    std::vector<uint16_t> px(static_cast<size_t>(kSize) * kSize, 0);
    const double radius = 8.0 + f * 4.0;
    const double heat = 1.0 - static_cast<double>(f) / kFrames;  // white-hot to smoke
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double dx = x - kSize / 2 + 0.5, dy = y - kSize / 2 + 0.5;
        // A ragged edge: the radius wobbles with the angle.
        const double edge = radius * (1.0 + 0.15 * std::sin(std::atan2(dy, dx) * 7.0 + f));
        const double d = std::hypot(dx, dy);
        if (d > edge) continue;
        const double inner = d / edge;  // 0 at the centre, 1 at the edge
        if (f >= 6 && ((x + y + f) % 3 == 0)) continue;  // the smoke thins out
        const int r = static_cast<int>(31 * heat + 10 * (1 - heat));
        const int g = static_cast<int>((28 - 20 * inner) * heat + 9 * (1 - heat));
        const int bl = static_cast<int>((20 - 20 * inner) * heat * heat + 9 * (1 - heat));
        px[static_cast<size_t>(y) * kSize + x] = Rgb(r, g, bl);
      }
    }
    fx::Sf2Frame frame;
    frame.delay = 2;
    frame.sound = f == 0 ? 0 : -1;
    frame.parts.push_back(fx::Sf2Part{b.AddPicture(kSize, kSize, px), kPartX, kPartY, 0, 0, 0, 0});
    b.AddFrame(frame);
  }
  b.groups[0] = kFrames;
  return fx::BuildSf2(b);
}

const sample::Register reg("56_boom", [](sample::SampleSet& s) { s.Add("Data", "Boom.sf2", Boom()); });

}  // namespace
