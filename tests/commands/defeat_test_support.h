// The command world with the data of the screens after an action: the
// explosion bank, base records that grow, learn and change class, names for
// them, and a screen to hand back to. Shared by the defeat, level-up and
// class-change tests.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "commands/class_change.h"
#include "commands/command_test_support.h"
#include "commands/defeat.h"
#include "commands/level_up.h"
#include "battle/damage_numbers.h"
#include "data/basedata.h"
#include "data/itemdata.h"
#include "engine/font.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "fixtures/font_builder.h"
#include "engine/image.h"
#include "fixtures/window_reader.h"
#include "fixtures/after_action_builders.h"

namespace aat {

// A screen that does nothing: where the sequences hand back to.
class Idle : public clProcess {};

// A screen whose Update runs a call once, then stays idle.
class Starter : public clProcess {
 public:
  void Update() override {
    if (call) {
      auto c = std::move(call);
      call = nullptr;
      c();
    }
  }
  std::function<void()> call;
};

constexpr int32_t kBoomSound = 50;  // the explosion's sound as the recorder reads it

class AfterActionWorld : public cmt::CommandWorld {
 protected:
  void SetUp() override {
    cmt::CommandWorld::SetUp();
    tables = fx::AfterActionTables();
    bt::LoadTables(tables);
    gNameData.Reset();
    gNameData.LoadNames(fx::NameText({"兵0", "兵1", "兵2", "兵3", "長", "侍", "聖騎士", "孤", "散"}));
    PutBoom(3, 1);
    fx::FontBuilder font;
    font.SetIdentityAll();
    ASSERT_TRUE(InitFont(font.Take(), gSettings.fontCellWidth, gSettings.halfWidthAdvance, gSettings.fontHeight));
  }
  void PutBoom(int32_t frames, int32_t delay) {
    w.Put("Data", "Boom.sf2", fx::BoomBank(frames, delay, cmt::kSoundLengthBase + kBoomSound));
  }
  // Whether the text was drawn at (x, y) in the colour: the same text drawn
  // into an empty image with the same settings has its ink exactly where the
  // work image has that colour, over the text's cells.
  // With outline, the reference is drawn in the unit panel's style (an
  // outline of colour 1, each glyph's outline over its left neighbour).
  static bool TextAt(int32_t x, int32_t y, const std::string& big5, uint16_t colour = 30546, bool outline = false) {
    clImage ref;
    if (!ref.Create(gScreen.GetWidth(), gScreen.GetHeight(), 2)) return false;
    ref.FillRect(0, 0, 0, ref.GetWidth(), ref.GetHeight());
    const FontSettings saved = gFontSettings;
    gFontSettings.textColour = colour;
    if (outline) {
      gFontSettings.backColour = 0;
      gFontSettings.shadowColour = 1;
      gFontSettings.outline = 1;
      gFontSettings.smoothing = 0;
    }
    DrawText(&ref, x, y, big5.c_str());
    gFontSettings = saved;
    int32_t width = 0;
    for (const int g : fx::GlyphsOf(big5)) width += g >= 256 ? 24 : 14;
    int32_t ink = 0;
    for (int32_t py = y; py < y + 24; ++py)
      for (int32_t px = x; px < x + width; ++px) {
        const bool want = ref.GetPixel(px, py) == colour;
        if (want != (gScreen.GetPixel(px, py) == colour)) return false;
        ink += want ? 1 : 0;
      }
    return ink > 0;
  }
  // Work-image pixel near the top-left corner of unit n's tile.
  static uint16_t TilePixel(int32_t n) {
    return gScreen.GetPixel(Icon(n)->GetX() + 48 - gScene.GetViewX() + 4, Icon(n)->GetY() + 48 - gScene.GetViewY() + 4);
  }
  static clCharData* Char(int32_t n) { return Icon(n)->GetCharData(); }
  static int32_t Attr(int32_t n, int32_t a) { return Char(n)->GetData(a); }
  static bool Present(int32_t n) { return Attr(n, attr::kPresent) != 0; }
  static std::vector<int32_t> Listed() {
    std::vector<int32_t> items;
    for (int32_t i = 0; i < gDefeat.GetItemCount(); ++i) items.push_back(gDefeat.GetItem(i));
    return items;
  }
  static std::vector<int32_t> Bag(int32_t n) {
    std::vector<int32_t> items;
    for (int32_t s = 0; s < Icon(n)->GetItemCount(); ++s) items.push_back(Icon(n)->GetItem(s));
    return items;
  }
  static int32_t Count(const std::vector<int32_t>& v, int32_t x) {
    return static_cast<int32_t>(std::count(v.begin(), v.end(), x));
  }
  // Runs the call inside the next frame's Update (that frame is "F").
  void StartInFrame(std::function<void()> call) {
    starter.call = std::move(call);
    gEngine.SetProcess(&starter);
    w.h.RunFrames(1);
  }

  Idle back;
  Starter starter;
};

}  // namespace aat
