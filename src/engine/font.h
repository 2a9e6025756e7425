// The Big5 bitmap font and text drawing. The font file holds glyphs of
// ceil(cell width / 8) x height bytes, one bit per pixel, most significant bit
// leftmost: glyphs 0-255 are the single-byte characters, then 86 x 157 glyphs
// for lead bytes A4-F9, then 3 x 157 for lead bytes A1-A3.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/image.h"
#include "engine/types.h"

// Program-wide text settings. The draw pass leaves them in the message log's
// style every frame, so a screen sets each one it relies on right before drawing.
struct FontSettings {
  uint8_t ready = 0;           // nothing is drawn without a loaded font
  int32_t fullWidth = 0;       // drawn width of a double-byte glyph
  int32_t halfWidth = 0;       // drawn width of a single-byte glyph (its first columns)
  int32_t glyphHeight = 0;
  int32_t fullAdvance = 0;     // pen step after a double-byte character
  int32_t halfAdvance = 0;     // pen step after a single-byte character
  int32_t lineAdvance = 0;     // pen step down at a line feed
  int32_t textColour = 0x7FFF;    // 0: no body
  int32_t backColour = 0;         // not 0: the cell is filled first
  int32_t shadowColour = 0x1CE7;  // shadow and outline colour; 0: no shadow
  int32_t shadowX = 1, shadowY = 0;
  uint8_t outline = 0;    // 1: drawn in the shadow colour one pixel below, left, above and right
  uint8_t smoothing = 0;  // 1: the pixels around the body are softened (no shadow or outline)
  int32_t glyphWidth = 0;  // the width of the glyph being drawn (half or full)
};

extern FontSettings gFontSettings;

constexpr int32_t kFontSingleGlyphs = 256;
constexpr int32_t kFontTrailCount = 157;
constexpr int32_t kFontGlyphCount = 256 + 89 * 157;  // 14229

// Takes the font file image (kept until FreeFont) and sets every setting to
// its start value. False only for a cell width or height below 1.
bool InitFont(Bytes file, int32_t cellWidth, int32_t halfAdvance, int32_t height);
// Frees the font file and the work cell; text then draws nothing.
void FreeFont();
bool IsFontReady();
// The state of program start: no font, every setting at its initial value.
void ResetFont();

// The glyph of a double-byte character, or -1 when the lead byte is outside
// A1-F9 or the trail byte outside 40-7E and A1-FE.
int32_t Big5GlyphNumber(uint8_t lead, uint8_t trail);

// Draws zero-terminated Big5 text into a 16-bit image with the settings:
// CR returns the pen to the left, LF moves it down a line.
void DrawText(clImage* dst, int32_t x, int32_t y, const char* text);
void DrawString(uint16_t* pixels, int32_t width, int32_t x, int32_t y, const char* text, int32_t height);
void DrawHalfGlyph(uint16_t* pixels, int32_t width, int32_t x, int32_t y, uint8_t byte, int32_t height);
// code = lead byte + 256 x trail byte.
void DrawFullGlyph(uint16_t* pixels, int32_t width, int32_t x, int32_t y, int32_t code, int32_t height);
// One glyph cell with background, shadow or outline, body and smoothing;
// not drawn at all unless it fits wholly inside the image with what surrounds it.
void BlitGlyph(uint16_t* pixels, int32_t width, int32_t x, int32_t y, int32_t glyph, int32_t height);

// The message log's style: white text, no background, outline in colour 1.
void SetLogFontStyle();

// Text drawn unchanged frame after frame (a line of the message log): the
// first draw prepares a picture of what DrawString writes, kept as the runs
// of pixels it writes on each row; while the text, the font, the settings,
// the position and the image size stay the same, later draws copy only those
// runs, with the same pixels and settings afterwards as DrawString. Text
// whose drawing reads the image (smoothing) or writes colour 0 is always
// drawn directly.
class TextPicture {
 public:
  void Draw(uint16_t* pixels, int32_t width, int32_t x, int32_t y, const char* text, int32_t height);
  void Forget() { valid_ = false; }

 private:
  bool Matches(int32_t width, int32_t x, int32_t y, const char* text, int32_t height) const;
  void Prepare(int32_t width, int32_t x, int32_t y, const char* text, int32_t height);

  bool valid_ = false;
  uint64_t font_ = 0;  // the font's load count
  FontSettings settings_;
  int32_t width_ = 0, height_ = 0, x_ = 0, y_ = 0;
  std::vector<char> text_;       // with its terminator
  bool setsGlyphWidth_ = false;  // whether the text has a character to draw
  int32_t glyphWidthAfter_ = 0;  // the glyph width DrawString then leaves behind
  // One run of written pixels: where it starts in the image (row x width +
  // column) and its length; its pixels follow those of the run before it.
  struct Run {
    uint32_t at;
    uint32_t length;
  };
  std::vector<Run> runs_;
  size_t runCount_ = 0;
  std::vector<uint16_t> pixels_;  // the runs' pixels, one run after another
};
