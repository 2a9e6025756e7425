// The quick map animations ("EasyAni"): one bank "Easy%03d.sf2" for every
// usable item (numbers 1-4) and every skill shown on the map (numbers from
// 11): a burst over a unit's tile (items, kind 3 skills after their scene, a
// heal at the cursor), a mist over the whole view (kind 2), or a blow running
// from the actor in the facing aimed at (kind 6: one bank per facing, the
// name ending in D, L, U or R). Each plays six frames with one sound on its
// first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fixtures/sf2_builder.h"
#include "../sample_set.h"

namespace {

constexpr int kSize = 64;  // the burst's picture, centred on a 48-pixel tile
// A map place is drawn 274 and 231 pixels up and left of its tile.
constexpr int kPartX = 274 - (kSize - 48) / 2, kPartY = 231 - (kSize - 48) / 2;

uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}

fx::Sf2Sound Chime(int pitch) {
  fx::Sf2Sound s;
  s.pcm.resize(2205);
  for (size_t i = 0; i < s.pcm.size(); ++i) {
    const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(s.pcm.size());
    s.pcm[i] = static_cast<uint8_t>(128 + 60 * fade * std::sin(static_cast<double>(i) * pitch * 0.01));
  }
  return s;
}

struct Colours {
  int r, g, b;
};

// Six frames of a ring growing out of a bright core.
fx::Bytes Burst(Colours c, int pitch) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  b.AddSound(Chime(pitch));
  for (int f = 0; f < 6; ++f) {
    std::vector<uint16_t> px(static_cast<size_t>(kSize) * kSize, 0);
    const double ring = 6.0 + f * 5.0, core = std::max(0.0, 10.0 - f * 2.0);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double d = std::hypot(x - kSize / 2 + 0.5, y - kSize / 2 + 0.5);
        if (std::abs(d - ring) < 2.5) {
          px[static_cast<size_t>(y) * kSize + x] = Rgb(c.r, c.g, c.b);
        } else if (d < core) {
          px[static_cast<size_t>(y) * kSize + x] = Rgb(31, 31, 28);
        }
      }
    }
    fx::Sf2Frame frame;
    frame.delay = 2;
    frame.sound = f == 0 ? 0 : -1;
    frame.parts.push_back(fx::Sf2Part{b.AddPicture(kSize, kSize, px), kPartX, kPartY, 0, 0, 0, 0});
    b.AddFrame(frame);
  }
  return fx::BuildSf2(b);
}

// Six frames of a speckled mist over the 640 x 480 view, thinning out.
fx::Bytes Mist(Colours c, int pitch) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 32;
  b.AddSound(Chime(pitch));
  for (int f = 0; f < 6; ++f) {
    std::vector<uint16_t> tile(32 * 32, 0);
    for (int i = 0; i < 32 * 32; ++i)
      if ((i * 7 + (i / 32) * 3 + f) % (3 + f) == 0) tile[static_cast<size_t>(i)] = Rgb(c.r, c.g, c.b);
    const int t = b.AddTile(tile);
    const int sprite = b.AddSprite(20, 15, std::vector<uint16_t>(20 * 15, static_cast<uint16_t>(t)));
    fx::Sf2Frame frame;
    frame.delay = 2;
    frame.sound = f == 0 ? 0 : -1;
    frame.parts.push_back(fx::Sf2Part{sprite, 0, 0, 0, 0, 0, 0});
    b.AddFrame(frame);
  }
  return fx::BuildSf2(b);
}

// Six frames of a blow running three tiles along the ground from the
// actor's tile, one bank per facing (dx, dy: the way it runs). The picture
// spans the actor's tile and the three beyond it.
fx::Bytes Strip(int dx, int dy, Colours c, int pitch) {
  fx::Sf2Bank b;
  b.tileW = b.tileH = 48;
  b.AddSound(Chime(pitch));
  const int w = dx != 0 ? 4 * 48 : 48, h = dy != 0 ? 4 * 48 : 48;
  // The actor's tile is the picture's first tile along the run.
  const int originX = dx < 0 ? 3 * 48 : 0, originY = dy < 0 ? 3 * 48 : 0;
  for (int f = 0; f < 6; ++f) {
    std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0);
    const int front = 24 + f * 30;  // distance of the front from the actor's tile centre
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int rx = x - originX - 24, ry = y - originY - 24;
        const int along = rx * dx + ry * dy, across = std::abs(dx != 0 ? ry : rx);
        if (along < 0 || along > front) continue;
        const int width = 4 + (front - along) / 12;  // wider behind the front
        if (across > width) continue;
        const bool edge = front - along < 8;
        px[static_cast<size_t>(y) * w + x] =
            edge ? Rgb(31, 31, 26) : Rgb(c.r - (front - along) / 16, c.g - (front - along) / 16, c.b);
      }
    }
    fx::Sf2Frame frame;
    frame.delay = 2;
    frame.sound = f == 0 ? 0 : -1;
    frame.parts.push_back(fx::Sf2Part{b.AddPicture(w, h, px), 274 - originX, 231 - originY, 0, 0, 0, 0});
    b.AddFrame(frame);
  }
  return fx::BuildSf2(b);
}

const sample::Register reg("54_easyani", [](sample::SampleSet& s) {
  // Items 1-4: herb, mana water, antidote, fire flask.
  s.Add("EasyAni", "Easy001.sf2", Burst({10, 31, 12}, 30));
  s.Add("EasyAni", "Easy002.sf2", Burst({8, 16, 31}, 34));
  s.Add("EasyAni", "Easy003.sf2", Burst({28, 31, 10}, 38));
  s.Add("EasyAni", "Easy004.sf2", Burst({31, 14, 4}, 22));
  // Skills: fireball 11, heal 12, ice arrow 14, poison mist 15, rally 16.
  s.Add("EasyAni", "Easy011.sf2", Burst({31, 10, 2}, 20));
  s.Add("EasyAni", "Easy012.sf2", Burst({14, 31, 18}, 42));
  s.Add("EasyAni", "Easy014.sf2", Burst({16, 26, 31}, 46));
  s.Add("EasyAni", "Easy015.sf2", Mist({12, 26, 6}, 18));
  s.Add("EasyAni", "Easy016.sf2", Mist({31, 26, 8}, 50));
  // The strip blow 17, one bank per facing: down, left, up, right.
  s.Add("EasyAni", "Easy017D.sf2", Strip(0, 1, {30, 22, 10}, 26));
  s.Add("EasyAni", "Easy017L.sf2", Strip(-1, 0, {30, 22, 10}, 26));
  s.Add("EasyAni", "Easy017U.sf2", Strip(0, -1, {30, 22, 10}, 26));
  s.Add("EasyAni", "Easy017R.sf2", Strip(1, 0, {30, 22, 10}, 26));
});

}  // namespace
