#include "engine/font.h"

bool InitFont(Bytes, int32_t, int32_t, int32_t) { return true; }
void FreeFont() {}
void DrawText(clImage*, int32_t, int32_t, const char*) {}
void SetLogFontStyle() {}
