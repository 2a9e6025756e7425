// The screen-fit check: whether a screen's texts and numbers stay inside the
// panels its pictures draw for them. The current draw list is drawn twice in
// one frame: once without any text or number (the bare picture: frames,
// portraits, icons, markers and the labels painted into the frames) and once
// whole, with every DrawText and DrawNumber call of the screens recorded with
// the pixels it changed (the test program links those two calls through
// wrappers, see tests/CMakeLists.txt). Glyphs drawn one by one (the message
// window's text) are what else differs between the two pictures.
//
// A text fails when its ink box holds a pixel of a border colour in the bare
// picture (it crosses a frame's line), meets another text's ink box, holds a
// painted label, or is not enclosed by border lines (straight runs of at
// least 16 border pixels) on all four sides (it lies outside any panel). A
// painted label fails when its box holds a border pixel or lies outside any
// panel. A panel fails when a border line of it (a run of at least 16
// border pixels) crosses an edge of the view: the panel runs off the view
// and shows no border there.
// All places in messages are view pixels (the work image less one 48-pixel
// tile).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace screen_fit {

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);  // inclusive, work-image pixels
  bool Empty() const { return x1 < x0; }
  void Add(int x, int y);
  void Add(const Box& b);
  bool Meets(const Box& b) const;
  bool Holds(const Box& b) const;
  Box Grown(int by) const { return Empty() ? *this : Box{x0 - by, y0 - by, x1 + by, y1 + by}; }
  int W() const { return x1 - x0 + 1; }
  int H() const { return y1 - y0 + 1; }
  std::string Str() const;  // in view pixels
};

// One recorded text or number: what was drawn, where it was asked for, and
// the work-image pixels the call changed.
struct Drawn {
  std::string what;
  Box ink;
  std::vector<int> pixels;  // y x width + x
};

struct Shot {
  int w = 0, h = 0;
  std::vector<uint16_t> bare, full;
  std::vector<Drawn> texts;  // in drawing order; glyphs drawn one by one come last as one entry
  uint16_t Bare(int x, int y) const { return bare[static_cast<size_t>(y) * w + x]; }
  uint16_t Full(int x, int y) const { return full[static_cast<size_t>(y) * w + x]; }
};

// Draws the draw list of the frame just run twice as above (the mouse
// pointer left out) and leaves the whole picture in the work image.
Shot TakeShot();

struct Colours {
  std::vector<uint16_t> borders;  // the frames' border lines (and portrait frames)
  std::vector<uint16_t> labels;   // labels painted into the frames
};

// Every fault of the shot, one line each (empty when the screen fits).
std::vector<std::string> Faults(const Shot& shot, const Colours& colours);

// The box of the bare picture's pixels of this colour inside the area (empty
// when there are none).
Box PixelsOf(const Shot& shot, uint16_t colour, const Box& area);

// Whether the marker box frames the target: it holds it, with at most
// `slack` pixels to spare on each side.
bool Frames(const Box& marker, const Box& target, int slack);

// The painted labels of these colours: their pixels in the bare picture
// grouped into boxes (pixels up to 8 columns or 3 rows apart belong
// together), in the order of their first pixels row by row.
std::vector<Box> Labels(const Shot& shot, const std::vector<uint16_t>& colours);

// The set pixels of a view-sized mask (indexed like the work image, only
// the view read) grouped into boxes: pixels up to `nearX` columns and
// `nearY` rows apart belong together.
std::vector<Box> Pieces(const Shot& shot, const std::vector<char>& mask, int nearX, int nearY);

// The inside of the panel round the box: from the box's middle, the nearest
// border line on each side (the view's edge where there is none).
Box PanelAround(const Shot& shot, const Colours& colours, const Box& box);

// Big5 text as UTF-8, for messages.
std::string Readable(const std::string& big5);

// The recorded entry whose text is `what`, or null.
const Drawn* Find(const Shot& shot, const std::string& what);

// Writes the whole picture as PNG under the test output folder when
// QIR_TEST_PNG is set.
void MaybeWritePng(const Shot& shot, const std::string& name);

}  // namespace screen_fit
