// The Big5 bitmap font (placeholder until the font Part is built).
#pragma once
#include <cstdint>

#include "engine/image.h"
#include "engine/types.h"

bool InitFont(Bytes file, int32_t cellWidth, int32_t halfAdvance, int32_t height);
void FreeFont();
// Draws Big5 text with the global font settings.
void DrawText(clImage* dst, int32_t x, int32_t y, const char* text);
// The message log's style: white text, no background, outline in colour 1.
void SetLogFontStyle();
