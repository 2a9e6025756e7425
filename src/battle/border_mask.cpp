/*
 * Fills both strips downward from the tile origin, taking the view as 640 by 480.
 */
#include "battle/border_mask.h"

#include "engine/engine.h"
#include "engine/settings.h"

clBorderMask gBorderMask;

void clBorderMask::Draw() {
  const int32_t x = gSettings.tileWidth, y = gSettings.tileHeight;
  gScreen.FillRect(0, x, y, kStrip, 480);
  gScreen.FillRect(0, x + 640 - kStrip, y, kStrip, 480);
}
