// Fuzzes the message texts: the tokenizer over the input's bytes, then every
// message shown and revealed for a bounded number of frames with keys, clicks
// and mouse moves taken from the input, the drawing of each frame, number
// operands, digit-by-digit numbers and plain texts into small buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/scene.h"
#include "dialogue/message.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "events/sceeve.h"
#include "town/city.h"

namespace {

// A font whose glyphs have some ink, so the drawing goes through every pass.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  Bytes font(static_cast<size_t>(kFontGlyphCount) * 72);
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>((i * 37) & 0xA5);
  InitFont(std::move(font), 24, 14, 24);
  gScreen.Create(736, 576, 2);
}

constexpr int32_t kKeys[8] = {13, 32, 27, 46, 38, 40, 37, 39};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  // The first 32 bytes (when there are more) steer the input; the whole is the text.
  const ByteSpan in(data, size);
  const ByteSpan steer = size > 32 ? in.first(32) : ByteSpan();
  clProcess covered;
  gMessage.Reset();
  gMessage.LoadFrom(in);
  gMessage.SetPos(100, 414);
  gMessage.SetColors(0x7FFF, 0, 1);
  gMessage.SetMetrics(14, 24, 25);
  gMessage.SetSelectColors(30546, 0, 1);
  gMessage.SetMaxLines(3);
  if (!steer.empty()) gFontSettings.smoothing = steer[0] & 1;

  int32_t frames = 0;
  size_t s = 0;
  const int32_t messages = std::min(gMessage.GetMessageCount(), 8);
  for (int32_t n = -1; n <= messages; ++n) {
    gMessage.Show(n, &covered);
    for (int32_t f = 0; f < 30 && frames < 120 && !gMessage.IsFinished(); ++f, ++frames) {
      if (!steer.empty()) {
        const uint8_t b = steer[s++ % steer.size()];
        const int32_t key = kKeys[(b >> 3) & 7];
        switch (b & 7) {
          case 1: gMessage.OnLButtonDown(0, 0, 1); break;
          case 2: gMessage.OnRButtonDown(0, 0, 2); break;
          case 3: gMessage.OnRButtonUp(0, 0, 0); break;
          case 4:
            gKeyInput.KeyDown(key);
            gMessage.OnKeyDown(key);
            break;
          case 5:
            gKeyInput.KeyUp(key);
            gMessage.OnKeyUp(key);
            break;
          case 6: gMessage.OnMouseMove(0, static_cast<int32_t>(b) * 3 - 200, 0); break;
          default: break;
        }
      }
      ++gFrameCount;
      gEngine.ClearDraw();
      gMessage.Update();
      gMessage.EnterDrawList();
      gMessage.Draw();
      gMessage.PostUpdate();
    }
    gMessage.Draw();  // as a town keeps a finished message shown
    for (int32_t i = -1; i <= gMessage.GetShownCount() && i < 300; ++i) (void)gMessage.GetNumber(i);
  }
  for (int32_t n = -1; n <= std::min(gMessage.GetMessageCount(), 8); ++n) {
    for (size_t cap : {size_t{1}, size_t{2}, size_t{3}, size_t{41}}) {
      std::vector<char> buffer(cap);
      gMessage.GetText(n, buffer.data(), cap);
    }
  }
  char out[clMessage::kNumStrBytes];
  const char* table = reinterpret_cast<const char*>(data);
  if (size >= 23 && data[22] == 0) clMessage::NumStr(static_cast<int32_t>(size) * (data[0] & 1 ? -1 : 1), table, out, sizeof out);
  clMessage::NumStr(-2147483647 - 1, "-0123456789-0123456789", out, sizeof out);
  gKeyInput.Reset();
  gScene.Reset();
  gSceEve.Reset();
  gCity.Reset();
  gEngine.SetProcess(nullptr);
  gMessage.Reset();
  ClearLog();
  return 0;
}
