#include "engine/ani.h"

bool clAni::Attach(std::shared_ptr<const Bytes> image, bool) {
  Free();
  if (!image || image->size() < 3 || (*image)[0] != 'S' || (*image)[1] != 'F' || (*image)[2] != '2') return false;
  image_ = std::move(image);
  return true;
}
void clAni::Free() { image_.reset(); }
void clAni::Restart() {}
int32_t clAni::GetFrameCount() const { return 0; }
bool clAni::Step(int32_t, int32_t) { return true; }
void clAni::DrawFrame(clImage*, int32_t, int32_t, int32_t, const EffectParams&, int32_t, bool, const int32_t*) {}
