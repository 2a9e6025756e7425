// Shakes of the camera (code 20) and of a layer or panel (code 21): the
// offset swings between the amplitude and its opposite, the amplitudes
// decaying, and the last offset is taken off again at the end.
#include "combat/combat.h"
#include "combat/command_table.h"
#include "combat/effects.h"

using fx_internal::Clamp32;

void clCombat::ExecShake(CommandSlot& s, bool camera) {
  auto& p = s.params;
  // Parameters: 20 (ax, ay, swing, decay, n), 21 (ax, ay, target, swing, decay, n).
  const int32_t swing = camera ? p[2] : p[3];
  const int32_t decay = camera ? p[3] : p[4];
  const int32_t n = camera ? p[4] : p[5];
  // Scratch: current amplitudes, starting amplitudes, applied offset.
  int32_t& ampX = p[8];
  int32_t& ampY = p[9];
  int32_t& startX = p[10];
  int32_t& startY = p[11];
  int32_t& appliedX = p[12];
  int32_t& appliedY = p[13];
  clComLayer* layer = nullptr;
  clComPanel* panel = nullptr;
  if (!camera) {
    layer = GetLayer(p[2]);
    panel = GetPanel(p[2]);
    if (layer == nullptr && panel == nullptr) {
      s.active = 0;
      return;
    }
  }
  auto move = [&](int64_t dx, int64_t dy) {
    if (camera) {
      cameraX_ = Clamp32(cameraX_ + dx);
      cameraY_ = Clamp32(cameraY_ + dy);
    } else if (layer != nullptr) {
      layer->SetOffsetX(Clamp32(layer->GetOffsetX() + dx));
      layer->SetOffsetY(Clamp32(layer->GetOffsetY() + dy));
    } else {
      panel->SetOffsetX(Clamp32(panel->GetOffsetX() + dx));
      panel->SetOffsetY(Clamp32(panel->GetOffsetY() + dy));
    }
  };
  if (s.count == 0) {
    ampX = startX = p[0];
    ampY = startY = p[1];
    appliedX = appliedY = 0;
  }
  const int64_t span = int64_t{swing} - 1;
  if (n < 1 || span < 1) {
    s.active = 0;
    return;
  }
  const int64_t k = s.count % span;
  const int32_t offX = Clamp32(ampX - int64_t{ampX} * k * 2 / span);
  const int32_t offY = Clamp32(ampY - int64_t{ampY} * k * 2 / span);
  move(int64_t{offX} - appliedX, int64_t{offY} - appliedY);
  appliedX = offX;
  appliedY = offY;
  if (k == span - 1) {
    ampX = Clamp32(-int64_t{ampX});
    ampY = Clamp32(-int64_t{ampY});
    startX = Clamp32(-int64_t{startX});
    startY = Clamp32(-int64_t{startY});
  }
  ++s.count;
  if (decay != 0) {
    ampX = Clamp32(startX - int64_t{startX} * s.count / decay);
    ampY = Clamp32(startY - int64_t{startY} * s.count / decay);
  }
  if (s.count >= n) {
    move(-int64_t{appliedX}, -int64_t{appliedY});
    s.active = 0;
  }
}
