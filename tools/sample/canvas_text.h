// Text and frames for the sample's window painters: the sample font taken
// from the data set, Big5 text written onto a canvas in its cells, and a
// canvas added to a bank as one frame padded to whole tiles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas.h"
#include "fixtures/font_builder.h"
#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace sample {

// "WORD.FNT" of the data set's "Data" archive, or null before the font step.
inline const fx::Bytes* FontOf(const SampleSet& s) {
  const auto it = s.archives.find("Data");
  if (it == s.archives.end()) return nullptr;
  for (const fx::ArchiveMember& m : it->second)
    if (m.name == "WORD.FNT") return &m.data;
  return nullptr;
}

// Text in the sample font at a whole-number scale, with an optional shadow
// drawn first one scale step down and right (colour 0: none).
class TextWriter {
 public:
  explicit TextWriter(const SampleSet& s) : font_(FontOf(s)) {}
  explicit TextWriter(const fx::Bytes* font) : font_(font) {}
  // Returns the width written.
  int Write(Canvas& c, int x, int y, const std::string& text, uint16_t colour, int scale = 1,
            uint16_t shadow = 0) const {
    int pen = x;
    for (size_t i = 0; i < text.size();) {
      const auto lead = static_cast<uint8_t>(text[i]);
      int glyph = lead, width = 14;
      if (lead >= 0xA1 && i + 1 < text.size()) {
        glyph = fx::Big5FontGlyph(lead, static_cast<uint8_t>(text[i + 1]));
        width = 24;
        i += 2;
      } else {
        i += 1;
      }
      if (shadow != 0) Glyph(c, pen + scale, y + scale, glyph, width, shadow, scale);
      Glyph(c, pen, y, glyph, width, colour, scale);
      pen += width * scale;
    }
    return pen - x;
  }

 private:
  void Glyph(Canvas& c, int x, int y, int glyph, int width, uint16_t colour, int scale) const {
    if (font_ == nullptr) return;
    const size_t base = static_cast<size_t>(glyph) * fx::kGlyphBytes;
    if (base + fx::kGlyphBytes > font_->size()) return;
    for (int row = 0; row < fx::kGlyphRows; ++row)
      for (int col = 0; col < width; ++col)
        if ((*font_)[base + static_cast<size_t>(row) * 3 + col / 8] & (0x80 >> (col % 8)))
          c.Fill(x + col * scale, y + row * scale, scale, scale, colour);
  }
  const fx::Bytes* font_ = nullptr;
};

// Big5 text in the sample font's 24-pixel cells (half-width glyphs 14 wide).
inline void WriteText(Canvas& c, const fx::Bytes* font, int x, int y, const std::string& text, uint16_t colour) {
  TextWriter(font).Write(c, x, y, text, colour);
}

// The canvas as one frame of the bank with its picture at (x, y), padded to
// whole tiles.
inline void AddPadded(fx::Sf2Bank& bank, const Canvas& c, int x, int y) {
  Canvas padded((c.w + bank.tileW - 1) / bank.tileW * bank.tileW, (c.h + bank.tileH - 1) / bank.tileH * bank.tileH);
  for (int py = 0; py < c.h; ++py)
    for (int px = 0; px < c.w; ++px) padded.Put(px, py, c.px[static_cast<size_t>(py) * c.w + px]);
  fx::Sf2Frame f;
  f.parts.push_back({.sprite = bank.AddPicture(padded.w, padded.h, padded.px), .x = x, .y = y});
  bank.AddFrame(f);
}

}  // namespace sample
