/*
 * Plays one tint over the town. Open reads the levels and length from a script line, puts a box in
 * the shared pool and becomes the current process; each PostUpdate then sets the box's next level.
 * The town is drawn but not updated meanwhile, and HandBack makes it current again.
 */
#include "town/city_fade.h"

#include <algorithm>

#include "engine/colorbox.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "town/city.h"

clCityFade gCityFade;

void clCityFade::Open(const uint8_t* line, size_t size) {
  // The last byte read below is line[11], hence at least 12.
  if (line == nullptr || size < 12) return;
  from_ = std::min<int32_t>(line[4], kMaxLevel);
  to_ = std::min<int32_t>(line[5], kMaxLevel);
  const uint32_t depth = static_cast<uint32_t>(line[6]) | (static_cast<uint32_t>(line[7]) << 8) |
                         (static_cast<uint32_t>(line[8]) << 16) | (static_cast<uint32_t>(line[9]) << 24);
  frames_ = static_cast<int32_t>(line[10] | (line[11] << 8));
  step_ = 0;
  ColorBoxRecord box;
  box.dst = &gScreen;
  box.x = gSettings.tileWidth;
  box.y = gSettings.tileHeight;
  box.width = gSettings.viewWidth;
  box.height = gSettings.viewHeight;
  box.corners = {32767, 32767, 32767, 32767};
  box.params[0] = 0;
  box.params[1] = from_;
  box.depth = static_cast<int32_t>(depth);
  box.pixels = nullptr;
  box.drawMode = 2;
  box.lifetime = frames_;
  box_ = gColorBoxPool.Add(box);
  gEngine.SetProcess(this);
}

void clCityFade::Update() { gColorBoxPool.Update(); }

void clCityFade::EnterDrawList() {
  gCity.EnterDrawList();
  gColorBoxPool.EnterDrawList();
}

void clCityFade::PostUpdate() {
  gColorBoxPool.PostUpdate();
  clColorBox* box = gColorBoxPool.GetBox(box_);
  // A lost box or a length of 0 ends the tint here, before the division by frames_.
  if (box == nullptr || !box->IsCreated() || frames_ <= 0) {
    HandBack();
    return;
  }
  // From 16 to 0 over 8 frames, step 1 sets 16 - 16 * 1 / 8 = 14 and step 7 sets 2.
  box->SetParam(1, from_ - ((from_ - to_) * step_) / frames_);
  ++step_;
  if (step_ >= frames_) HandBack();
}

// The box goes with the tint, so that no later tint shows it again.
void clCityFade::HandBack() {
  if (clColorBox* box = gColorBoxPool.GetBox(box_)) box->Release();
  box_ = -1;
  gEngine.SetProcess(&gCity);
}
