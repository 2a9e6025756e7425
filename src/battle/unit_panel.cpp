// The unit information panel: frame, portrait, name, level, HP and MP of the
// present unit under the map cursor, at the top or the bottom of the view.
#include <cstring>

#include "battle/cursor.h"
#include "battle/scene.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "data/namedata.h"
#include "engine/engine.h"
#include "engine/font.h"

namespace {

constexpr int32_t kPanelFrame = 155;
constexpr int32_t kPanelX = 48;
constexpr int32_t kPanelBottom = 388, kPanelTop = 48;
// Digit frames of the number drawer: normal and low values.
constexpr int32_t kDigits = 76, kLowDigits = 86;

// Name x offset from the panel's left edge by the name's length in bytes / 2.
int32_t NameOffset(size_t bytes) {
  static constexpr int32_t kOffsets[7] = {145, 165, 155, 145, 145, 130, 130};
  const size_t half = bytes / 2;
  return kOffsets[half < 7 ? half : 6];
}

}  // namespace

void clScene::Draw() {
  const int32_t unit = GetIconAt(gCursor.GetX(), gCursor.GetY());
  if (unit < 0) return;
  const clCharData* c = icons_[static_cast<size_t>(unit)]->GetCharData();

  // The panel keeps out of the cursor's way: at the bottom while the cursor
  // is near the top of the view, at the top while it is far down.
  const int32_t below = gCursor.GetY() - viewY_;
  if (below < 150) {
    panelY_ = kPanelBottom;
  } else if (below > 300) {
    panelY_ = kPanelTop;
  }
  const int32_t y = panelY_;
  const EffectParams none{};
  gComAni.DrawFrame(&gScreen, kPanelX, y, kPanelFrame, none, 0, false);
  const int32_t person = c->GetData(attr::kBaseId);
  gIcom.DrawFrame(&gScreen, 83, y + 25, person, none, 0, false);

  const char* name = gNameData.GetName(person);
  gFontSettings.textColour = 0x7FFF;
  gFontSettings.backColour = 0;
  gFontSettings.shadowColour = 1;
  gFontSettings.outline = 1;
  gFontSettings.smoothing = 0;
  DrawText(&gScreen, kPanelX + NameOffset(std::strlen(name)), y + 20, name);

  const int32_t hp = c->GetData(attr::kHP), maxHp = c->GetData(attr::kMaxHP);
  const int32_t mp = c->GetData(attr::kMP), maxMp = c->GetData(attr::kMaxMP);
  DrawNumber(&gScreen, 214, y + 53, c->GetData(attr::kLevel), kDigits, 10, "%02d", 0, none);
  DrawNumber(&gScreen, 253, y + 75, maxHp, kDigits, 8, "%05d", 0, none);
  DrawNumber(&gScreen, 205, y + 75, hp, hp < maxHp / 4 ? kLowDigits : kDigits, 8, "%05d", 0, none);
  DrawNumber(&gScreen, 258, y + 97, maxMp, kDigits, 8, "%04d", 0, none);
  DrawNumber(&gScreen, 212, y + 97, mp, mp < maxMp / 4 ? kLowDigits : kDigits, 8, "%04d", 0, none);
}
