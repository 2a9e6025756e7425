// Fuzzes the layer files: the input is split into a tile picture (".fb2")
// and a tile map (".mpl") written into a scratch folder; a picture page loads
// them and draws at a few offsets in the blend the input chooses, and an
// animated page loads the rest of the input as its bank.
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

const std::string& Scratch() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qir-fuzz-layer-XXXXXX";
    std::string d = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((d + "/Map").c_str(), 0755);
    return d;
  }();
  return dir;
}

void Name(std::array<char, 17>& field, const char* text) {
  field.fill(0);
  std::memcpy(field.data(), text, std::strlen(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  static const bool ready = [] {
    BuildMixTables();
    // A small work image keeps the draws quick for the smallest tiles.
    gScreen.Create(120, 96, 2);
    gBaseDir = Scratch();
    return true;
  }();
  (void)ready;
  const size_t split = std::min<size_t>(size - 8, data[0] | (data[1] << 8));
  const uint8_t blend = data[2] % 4;
  const int16_t step = static_cast<int16_t>(data[3] | (data[4] << 8));
  const int16_t parallax = static_cast<int16_t>(data[5] | (data[6] << 8));
  const uint8_t* body = data + 8;
  const size_t rest = size - 8;
  Write(Scratch() + "/Map/f.fb2", body, split);
  Write(Scratch() + "/Map/f.mpl", body + split, rest - split);
  Write(Scratch() + "/Map/f.sf2", body, rest);

  int32_t viewX = static_cast<int8_t>(data[7]) * 97, viewY = static_cast<int8_t>(data[7]) * -31;
  PicLayerRecord rec;
  Name(rec.name, "f");
  Name(rec.flag, "NONE");
  rec.blend = blend;
  rec.stepX = step;
  rec.stepY = static_cast<int16_t>(-step);
  rec.parallaxX = parallax;
  rec.parallaxY = static_cast<int16_t>(parallax / 2);
  clPicLayer pic;
  if (pic.Load(rec, &viewX, &viewY)) {
    for (int i = 0; i < 3; ++i) {
      pic.Update();
      pic.Draw();
      pic.GetLayerInfo(nullptr);
      viewX = -viewX + 13;
    }
  }
  AniLayerRecord ani;
  Name(ani.name, "f");
  Name(ani.flag, "NONE");
  ani.x = step;
  ani.y = parallax;
  ani.parallaxX = parallax;
  ani.depth = static_cast<int32_t>(step) << 16;
  clAniLayer anim;
  if (anim.Load(ani, &viewX, &viewY)) {
    for (int i = 0; i < 3; ++i) {
      anim.Draw();
      anim.PostUpdate();
      (void)anim.GetDrawDepth();
    }
  }
  gEngine.ClearDraw();
  ClearLog();
  return 0;
}
