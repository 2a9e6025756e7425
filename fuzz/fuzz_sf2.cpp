// Fuzzes the sprite bank: attaching a file image, every query on its
// frames and groups, stepping, frame sounds and drawing the first frames in
// the tile modes and every whole-sprite mode, with and without row offsets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/ani.h"
#include "engine/image.h"

namespace {
uint32_t gSoundSum = 0;
// Reads every byte of a played sound, so a sound reaching past the image shows.
void ReadSound(int32_t, int32_t, int32_t, const uint8_t* pcm, int32_t length) {
  for (int32_t i = 0; i < length; ++i) gSoundSum += pcm[i];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tables = BuildMixTables();
  if (!tables) std::abort();
  SetFrameSoundPlayer(ReadSound);
  auto image = std::make_shared<const Bytes>(data, data + size);
  clAni a;
  if (!a.Attach(image, size % 2 == 1)) return 0;

  const int32_t frames = a.GetFrameCount();
  for (int32_t f = -2; f < frames && f < 40; ++f) {
    a.GetFrameDelay(f);
    for (int32_t k = -1; k <= 12; ++k) a.GetFrameValue(f, k);
    if (a.GetFrameRecord(f).size() > size) std::abort();
    AniPart part;
    for (int32_t p = 0; p < a.GetPartCount(f) && p < 8; ++p) a.GetPart(f, p, part);
    a.PlayFrameSound(f);
  }
  for (int32_t g = -1; g <= 34; ++g) {
    a.GetGroupStart(g);
    a.GetGroupSize(g);
    a.SetGroup(g);
    a.StepInGroup(g, g % 2);
    if (a.GetFrame() < 0 || (frames > 0 && a.GetFrame() >= frames)) std::abort();
  }
  for (int i = 0; i < 8; ++i) a.Step(i % 2, i % 3 - 1);
  a.SetFrame(size % 7, 0);

  // Drawing cost grows with the tile size; big tiles take the same paths.
  if (a.GetTileWidth() > 64 || a.GetTileHeight() > 64) return 0;
  clImage dst;
  if (!dst.Create(200, 160, 2)) return 0;
  dst.Clear(0x1234);
  std::vector<int32_t> rows(160);
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<int32_t>(k % 9) - 4;
  struct Mode {
    int32_t mode;
    intptr_t p0, p1, p2, p3;
  };
  const Mode modes[] = {{0, 0, 0, 0, 0},   {2, 76, 68, 0, 0},   {2, 300, 260, 0, 0}, {5, 0, 0, 0, 0},
                        {5, 2, 0, 0, 0},   {16, 0x7FFF, 2, 2, 0}, {18, 1500, 30, 8, 8}, {19, 3, 5, 0, 0},
                        {21, 0, 0, 0, 0},  {3, 0x7FFF, 1, 0, 0}, {99, 0, 0, 0, 0}};
  for (int32_t f = 0; f < frames && f < 4; ++f) {
    for (const Mode& m : modes) {
      EffectParams p;
      p[0] = m.p0;
      p[1] = m.p1;
      p[2] = m.p2;
      p[3] = m.p3;
      a.DrawFrame(&dst, 40, 30, f, p, m.mode, true, nullptr);
      a.DrawFrame(&dst, 40, 30, f, p, m.mode, false, rows.data());
    }
  }
  return 0;
}
