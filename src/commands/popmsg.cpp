// The popup over the battle map.
#include "commands/popmsg.h"

#include <cstring>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/keyinput.h"

// Shows a message of one or two lines over the running scene and returns to the screen that was
// current at Show. Input only clears open_; Draw plays the opening and closing frames and switches
// back after the last one.
clPopMsg gPopMsg;

namespace {
void CopyLine(std::array<char, clPopMsg::kLineBytes>& to, const char* from) {
  to.fill(0);
  // The buffer is zeroed and its last byte is never written, so a line cut at 127 bytes still ends
  // in a zero. Null gives an empty line.
  if (from != nullptr) std::strncpy(to.data(), from, to.size() - 1);
}
}  // namespace

void clPopMsg::Show(const char* first, const char* second) {
  CopyLine(first_, first);
  CopyLine(second_, second);
  openingFrame_ = 0;
  open_ = 1;
  previous_ = gEngine.GetProcess();
  gEngine.SetProcess(this);
}

void clPopMsg::Update() {
  gScene.LockInput();
  gCursor.Show(0);
  gScene.Update();
}

void clPopMsg::EnterDrawList() {
  gScene.EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clPopMsg::PostUpdate() { gScene.PostUpdate(); }

void clPopMsg::Draw() {
  gComAni.DrawFrame(&gScreen, 48, 48, kFrame + openingFrame_, EffectParams{}, 0, false);
  gFontSettings.textColour = kTextColour;
  if (second_[0] != 0) {
    DrawText(&gScreen, 270, 268, first_.data());
    DrawText(&gScreen, 270, 292, second_.data());
  } else {
    const auto bytes = static_cast<int32_t>(std::strlen(first_.data()));
    // Centres a single line on x 350, counting 12 pixels a byte: 10 bytes start at 350 - 60 = 290.
    DrawText(&gScreen, 350 - 6 * bytes, 280, first_.data());
  }
  if (open_ != 0) {
    if (openingFrame_ < 3) ++openingFrame_;
  } else if (openingFrame_ > 0) {
    --openingFrame_;
  } else {
    gEngine.SetProcess(previous_);
  }
}

void clPopMsg::OnKeyDown(int32_t) {
  gKeyInput.GetKey();
  Close();
}

void clPopMsg::OnLButtonDown(int32_t, int32_t, int32_t) { Close(); }

void clPopMsg::OnRButtonDown(int32_t, int32_t, int32_t) { Close(); }
