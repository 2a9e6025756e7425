// The screen-fit check (screen_fit.h) and the two drawing wrappers it
// records through.
#include "screen_fit.h"

#include <algorithm>
#include <cstdio>
#include <iconv.h>
#include <sstream>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/settings.h"
#include "png_writer.h"

namespace screen_fit {
namespace {

// What the wrappers do: pass through (the normal case), leave the call out,
// or draw and record.
enum class Mode { Pass, Leave, Record };
// Pass outside TakeShot, which sets Leave for its first pass, Record for its second, and then Pass
// again.
Mode gMode = Mode::Pass;
// Where Recorded appends. It points into the Shot that TakeShot is building, so it must be null
// again before that local goes away.
std::vector<Drawn>* gOut = nullptr;

// A snapshot in which pixel (x, y) sits at y * width + x, the index used for Drawn::pixels and for
// both pictures of a Shot.
std::vector<uint16_t> Copy(const clImage& img) {
  const size_t n = static_cast<size_t>(img.GetWidth()) * img.GetHeight();
  return std::vector<uint16_t>(img.GetPixels(), img.GetPixels() + n);
}

// Runs the drawing call and records the pixels it changed.
template <typename Draw>
void Recorded(clImage* dst, std::string what, Draw draw) {
  // Only calls onto gScreen are dropped. Text drawn into another image is drawn in both passes, so
  // it counts as part of the bare picture if that image then reaches the screen.
  if (gMode == Mode::Leave && dst == &gScreen) return;
  if (gMode != Mode::Record || dst != &gScreen || gOut == nullptr) {
    draw();
    return;
  }
  // Comparing the screen before and after finds the ink without knowing anything about the font. A
  // pixel redrawn in the colour it already had does not count as changed.
  const std::vector<uint16_t> before = Copy(gScreen);
  draw();
  Drawn d;
  d.what = std::move(what);
  const int w = gScreen.GetWidth();
  const uint16_t* now = gScreen.GetPixels();
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == now[i]) continue;
    d.pixels.push_back(static_cast<int>(i));
    // The index splits back into column and row: with a width of 736, index 1500 is column 28 of
    // row 2.
    d.ink.Add(static_cast<int>(i) % w, static_cast<int>(i) / w);
  }
  // Added even when no pixel changed. Such an entry has an empty ink box, and Faults passes over
  // it.
  gOut->push_back(std::move(d));
}

// Strings here are appended piece by piece: g++ 12 at -O3 takes
// `"literal" + std::string` for an overlapping copy (a false -Wrestrict).
std::string View(int x, int y) {
  // A place in the 48-pixel margin comes out negative: work-image x 38 prints as -10.
  std::string s = "(";
  s += std::to_string(x - 48);
  s += ", ";
  s += std::to_string(y - 48);
  s += ")";
  return s;
}

bool In(const std::vector<uint16_t>& set, uint16_t c) { return std::find(set.begin(), set.end(), c) != set.end(); }

// The border line through (x, y) of the bare picture, named by its longer run.
std::string LineThrough(const Shot& s, const std::vector<uint16_t>& borders, int x, int y) {
  // The bounds come first because Bare has no check of its own. The margin counts here, unlike in
  // OnLine, so a line is named to its real ends.
  auto isBorder = [&](int px, int py) {
    return px >= 0 && py >= 0 && px < s.w && py < s.h && In(borders, s.Bare(px, py));
  };
  // Grows from the pixel in all four directions. A hit at view (110, 199) on the tests' panel
  // widens to x 100-299 while y stays at 199, so the row is the line that gets named.
  int l = x, r = x, t = y, b = y;
  while (isBorder(l - 1, y)) --l;
  while (isBorder(r + 1, y)) ++r;
  while (isBorder(x, t - 1)) --t;
  while (isBorder(x, b + 1)) ++b;
  std::ostringstream os;
  // A tie goes to the row, so a single border pixel is named as a line at its view y.
  if (r - l >= b - t) {
    os << "the border line at view y " << y - 48 << " (x " << l - 48 << "-" << r - 48 << ")";
  } else {
    os << "the border line at view x " << x - 48 << " (y " << t - 48 << "-" << b - 48 << ")";
  }
  return os.str();
}

// The first pixel of these colours inside the box, or false.
bool FirstIn(const Shot& s, const Box& box, const std::vector<uint16_t>& colours, int& fx, int& fy) {
  // Clamping keeps the reads inside the picture, and an empty box runs no loop. The scan goes row
  // by row, so the hit is the topmost one, and the leftmost in that row.
  for (int y = std::max(box.y0, 0); y <= std::min(box.y1, s.h - 1); ++y)
    for (int x = std::max(box.x0, 0); x <= std::min(box.x1, s.w - 1); ++x)
      if (In(colours, s.Bare(x, y))) {
        fx = x;
        fy = y;
        return true;
      }
  return false;
}

// Whether (x, y) lies on a border line: a straight run of at least 16
// border pixels through it, across or down (a frame's line, not a stray
// pixel of a picture).
bool OnLine(const Shot& s, const std::vector<uint16_t>& borders, int x, int y) {
  // The view inside the work image: columns 48 to 687 and rows 48 to 527. Border pixels in the
  // margin do not lengthen a run here.
  auto isBorder = [&](int px, int py) {
    return px >= 48 && py >= 48 && px < 688 && py < 528 && In(borders, s.Bare(px, py));
  };
  // r - l and b - t are one less than the run's length, so 15 stands for 16 pixels. Each search
  // stops as soon as that is reached, however long the line is.
  int l = x, r = x, t = y, b = y;
  while (r - l < 15 && isBorder(l - 1, y)) --l;
  while (r - l < 15 && isBorder(r + 1, y)) ++r;
  while (b - t < 15 && isBorder(x, t - 1)) --t;
  while (b - t < 15 && isBorder(x, b + 1)) ++b;
  return r - l >= 15 || b - t >= 15;
}

// Whether a border line lies on the ray from (x, y) in direction (dx, dy)
// before the view's edge.
bool BorderOnRay(const Shot& s, const std::vector<uint16_t>& borders, int x, int y, int dx, int dy) {
  // The first step is taken before the first test, so the starting pixel itself never counts. A
  // border pixel on a shorter run is passed over and the ray goes on.
  for (x += dx, y += dy; x >= 48 && y >= 48 && x < 688 && y < 528; x += dx, y += dy)
    if (In(borders, s.Bare(x, y)) && OnLine(s, borders, x, y)) return true;
  return false;
}

// Whether border lines enclose the box on all four sides, across its middle.
bool Enclosed(const Shot& s, const std::vector<uint16_t>& borders, const Box& b) {
  // One ray leaves the middle of each side. A box lying across a line usually fails too: for a
  // label at view (90, 150)-(110, 160) over the panel's left line at x 100, the ray to the left
  // starts at 90 and finds nothing.
  const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
  return BorderOnRay(s, borders, mx, b.y0, 0, -1) && BorderOnRay(s, borders, mx, b.y1, 0, 1) &&
         BorderOnRay(s, borders, b.x0, my, -1, 0) && BorderOnRay(s, borders, b.x1, my, 1, 0);
}

// The border lines that cross an edge of the view: a run of border pixels
// across the edge (the last row or column inside and the first outside both
// border pixels) at least 16 long, the margin of the work image counted. A
// panel whose frame runs off the view shows no border on that side.
void LinesLeavingTheView(const Shot& s, const std::vector<uint16_t>& borders, std::vector<std::string>& out) {
  auto isBorder = [&](int px, int py) {
    return px >= 0 && py >= 0 && px < s.w && py < s.h && In(borders, s.Bare(px, py));
  };
  // Run length through (x, y) along (dx, dy), both ways.
  auto run = [&](int x, int y, int dx, int dy, int& from, int& to) {
    // a and b count the border pixels before and after (x, y), and the 1 in the result is the
    // pixel itself. from and to are the line's ends in work-image coordinates.
    int a = 0, b = 0;
    while (isBorder(x - (a + 1) * dx, y - (a + 1) * dy)) ++a;
    while (isBorder(x + (b + 1) * dx, y + (b + 1) * dy)) ++b;
    from = (dx != 0 ? x : y) - a;
    to = (dx != 0 ? x : y) + b;
    return a + b + 1;
  };
  struct Edge {
    const char* name;
    bool across;  // the edge is a row (lines cross it downward)
    int inside, outside;
  };
  // View rows 0 and 479 are work-image rows 48 and 527, and view columns 0 and 639 are 48 and 687.
  // Each is paired with its neighbour just outside.
  const Edge edges[4] = {{"top", true, 48, 47}, {"bottom", true, 527, 528}, {"left", false, 48, 47}, {"right", false, 687, 688}};
  for (const Edge& e : edges) {
    const int n = e.across ? 640 : 480;
    // The band of neighbouring crossings gathered so far. first is -1 while none is open; from and
    // to cover the furthest ends of its lines.
    int first = -1, last = -1, from = 0, to = 0;
    // Writes the open band as one message and closes it. Without an open band it does nothing, so
    // it can be called at every position that does not cross.
    auto flush = [&] {
      if (first < 0) return;
      std::ostringstream os;
      os << "a border line leaves the view across its " << e.name << " edge at view " << (e.across ? "x " : "y ")
         << first - 48;
      if (last != first) os << "-" << last - 48;
      os << " (" << (e.across ? "y " : "x ") << from - 48 << " to " << to - 48 << ")";
      out.push_back(os.str());
      first = -1;
    };
    for (int i = 0; i < n; ++i) {
      const int c = 48 + i;
      const int ix = e.across ? c : e.inside, iy = e.across ? e.inside : c;
      const int ox = e.across ? c : e.outside, oy = e.across ? e.outside : c;
      int f = 0, t = 0;
      // Both pixels must be border, so a frame lying on the view's last row and ending there is no
      // fault. The run is measured at right angles to the edge: downward for top and bottom,
      // across for left and right.
      const bool crosses = isBorder(ix, iy) && isBorder(ox, oy) &&
                           run(ix, iy, e.across ? 0 : 1, e.across ? 1 : 0, f, t) >= 16;
      // A thick line stays one message: work-image columns 200 to 202 crossing the bottom are
      // named as view x 152-154.
      if (crosses && first >= 0 && c == last + 1) {
        last = c;
        from = std::min(from, f);
        to = std::max(to, t);
      } else if (crosses) {
        flush();
        first = last = c;
        from = f;
        to = t;
      } else {
        flush();
      }
    }
    // A band that reaches the end of the edge is still open when the loop stops.
    flush();
  }
}

}  // namespace

// An empty box has its low edges at 2^30 and its high edges at -2^30, so the first pixel sets all
// four: adding (5, 7) gives (5, 7)-(5, 7).
void Box::Add(int x, int y) {
  x0 = std::min(x0, x);
  y0 = std::min(y0, y);
  x1 = std::max(x1, x);
  y1 = std::max(y1, y);
}
void Box::Add(const Box& b) {
  // The corners of an empty box are those extreme values; adding them would stretch this box over
  // everything.
  if (b.Empty()) return;
  Add(b.x0, b.y0);
  Add(b.x1, b.y1);
}
// Edges are inclusive, so boxes that share a single pixel already meet.
bool Box::Meets(const Box& b) const {
  return !Empty() && !b.Empty() && x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1;
}
// Equal boxes hold each other. An empty box is held by none and holds none.
bool Box::Holds(const Box& b) const { return !b.Empty() && x0 <= b.x0 && y0 <= b.y0 && b.x1 <= x1 && b.y1 <= y1; }
std::string Box::Str() const {
  if (Empty()) return "(nothing)";
  return View(x0, y0) + "-" + View(x1, y1);
}

// The two passes have to differ in text alone, since any other pixel that changes between them
// ends up in the last entry as glyphs.
Shot TakeShot() {
  Shot s;
  s.w = gScreen.GetWidth();
  s.h = gScreen.GetHeight();
  const uint8_t cursor = gShowCursor;
  gShowCursor = 0;
  const FontSettings font = gFontSettings;

  // Both passes start from a cleared screen, so places the draw list leaves untouched compare
  // equal instead of showing an older picture.
  gScreen.Clear(0);
  gFontSettings.ready = 0;  // glyphs drawn one by one as well
  gMode = Mode::Leave;
  gEngine.DrawAll();
  s.bare = Copy(gScreen);

  // The second pass needs the real font settings back, or the glyphs drawn one by one would be
  // missing from it too.
  gFontSettings = font;
  gScreen.Clear(0);
  gMode = Mode::Record;
  gOut = &s.texts;
  gEngine.DrawAll();
  gMode = Mode::Pass;
  gOut = nullptr;
  s.full = Copy(gScreen);
  gShowCursor = cursor;

  // What differs besides the recorded calls: glyphs drawn one by one.
  std::vector<char> recorded(s.full.size(), 0);
  for (const Drawn& d : s.texts)
    for (int i : d.pixels) recorded[static_cast<size_t>(i)] = 1;
  Drawn rest;
  rest.what = "glyphs drawn one by one";
  for (size_t i = 0; i < s.full.size(); ++i) {
    // A pixel already credited to a recorded call is not counted twice, even if a single glyph was
    // drawn over it as well.
    if (recorded[i] || s.full[i] == s.bare[i]) continue;
    rest.pixels.push_back(static_cast<int>(i));
    rest.ink.Add(static_cast<int>(i) % s.w, static_cast<int>(i) / s.w);
  }
  // All single glyphs share one entry and one box, so Faults can report that box against other
  // texts but never one glyph against another.
  if (!rest.pixels.empty()) s.texts.push_back(std::move(rest));
  return s;
}

std::vector<std::string> Faults(const Shot& s, const Colours& colours) {
  std::vector<std::string> out;
  // Pointers into s.texts, which stays unchanged here. Calls that changed no pixel are dropped, as
  // they have no place to check.
  std::vector<const Drawn*> texts;
  for (const Drawn& d : s.texts)
    if (!d.ink.Empty()) texts.push_back(&d);
  const std::vector<Box> labels = Labels(s, colours.labels);
  // The messages come in a fixed order, which the tests compare as a whole: each text, then pairs
  // of texts, then labels, then lines leaving the view.
  for (const Drawn* d : texts) {
    std::string name = "\"";
    name += Readable(d->what);
    name += "\" at ";
    name += d->ink.Str();
    // A text that reaches into the margin gets this one message and skips the panel and label
    // checks, but it still takes part in the pair check below.
    if (d->ink.x0 < 48 || d->ink.y0 < 48 || d->ink.x1 >= 688 || d->ink.y1 >= 528) {
      out.push_back(name + " leaves the view");
      continue;
    }
    int fx = 0, fy = 0;
    // Only the first border pixel found is named, so a text across two lines gives one message
    // here.
    if (FirstIn(s, d->ink, colours.borders, fx, fy)) out.push_back(name + " crosses " + LineThrough(s, colours.borders, fx, fy));
    if (!Enclosed(s, colours.borders, d->ink)) out.push_back(name + " lies outside any panel");
    for (const Box& l : labels)
      if (l.Meets(d->ink)) out.push_back(name + " meets the painted label at " + l.Str());
  }
  // j starts after i, so a pair is reported once, with the text drawn first named first.
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (texts[i]->ink.Meets(texts[j]->ink))
        out.push_back("\"" + Readable(texts[i]->what) + "\" at " + texts[i]->ink.Str() + " meets \"" +
                      Readable(texts[j]->what) + "\" at " + texts[j]->ink.Str());
  // Labels gathers pixels of the view alone, so a label needs no check for leaving it.
  for (const Box& l : labels) {
    int fx = 0, fy = 0;
    if (FirstIn(s, l, colours.borders, fx, fy))
      out.push_back("the painted label at " + l.Str() + " crosses " + LineThrough(s, colours.borders, fx, fy));
    if (!Enclosed(s, colours.borders, l)) out.push_back("the painted label at " + l.Str() + " lies outside any panel");
  }
  LinesLeavingTheView(s, colours.borders, out);
  return out;
}

// A flood fill from each set pixel not yet reached; everything it reaches goes into one box.
std::vector<Box> Pieces(const Shot& s, const std::vector<char>& mask, int nearX, int nearY) {
  std::vector<Box> boxes;
  std::vector<char> seen(static_cast<size_t>(s.w) * s.h, 0);
  auto at = [&](int x, int y) { return static_cast<size_t>(y) * s.w + x; };
  for (int y = 48; y < 528; ++y)
    for (int x = 48; x < 688; ++x) {
      if (seen[at(x, y)] || !mask[at(x, y)]) continue;
      Box b;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[at(x, y)] = 1;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        b.Add(px, py);
        // The neighbourhood is a rectangle round the pixel, 17 by 7 for the 8 and 3 that Labels
        // passes. Seven unset columns between two pixels of a row are bridged; eight are not,
        // unless other pixels link the two sides.
        for (int ny = py - nearY; ny <= py + nearY; ++ny)
          for (int nx = px - nearX; nx <= px + nearX; ++nx) {
            // The bounds are tested first, because an index made from a column outside the picture
            // would land in another row.
            if (nx < 48 || ny < 48 || nx >= 688 || ny >= 528 || seen[at(nx, ny)] || !mask[at(nx, ny)]) continue;
            // Marked when queued, not when taken out, so no pixel is queued twice.
            seen[at(nx, ny)] = 1;
            todo.push_back({nx, ny});
          }
      }
      boxes.push_back(b);
    }
  return boxes;
}

std::vector<Box> Labels(const Shot& s, const std::vector<uint16_t>& colours) {
  if (colours.empty()) return {};
  std::vector<char> mask(s.bare.size(), 0);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = In(colours, s.bare[i]);
  // Reaching further across than down joins characters side by side, while lines with more than
  // two empty rows between them stay apart.
  return Pieces(s, mask, 8, 3);
}

// Expects a box that is not empty and whose middle lies in the picture, as that row and column are
// read without a bounds check.
Box PanelAround(const Shot& s, const Colours& colours, const Box& box) {
  const int mx = (box.x0 + box.x1) / 2, my = (box.y0 + box.y1) / 2;
  auto border = [&](int x, int y) { return In(colours.borders, s.Bare(x, y)) && OnLine(s, colours.borders, x, y); };
  // Starts as the whole view. Each side that finds a line moves to the pixel just inside it: a
  // left line at view x 100 gives a left side of 101.
  Box p{48, 48, 687, 527};
  for (int x = box.x0 - 1; x >= 48; --x)
    if (border(x, my)) { p.x0 = x + 1; break; }
  for (int x = box.x1 + 1; x < 688; ++x)
    if (border(x, my)) { p.x1 = x - 1; break; }
  for (int y = box.y0 - 1; y >= 48; --y)
    if (border(mx, y)) { p.y0 = y + 1; break; }
  for (int y = box.y1 + 1; y < 528; ++y)
    if (border(mx, y)) { p.y1 = y - 1; break; }
  return p;
}

Box PixelsOf(const Shot& s, uint16_t colour, const Box& area) {
  Box b;
  for (int y = std::max(area.y0, 0); y <= std::min(area.y1, s.h - 1); ++y)
    for (int x = std::max(area.x0, 0); x <= std::min(area.x1, s.w - 1); ++x)
      if (s.Bare(x, y) == colour) b.Add(x, y);
  return b;
}

// A marker (96, 96)-(135, 135) round (100, 100)-(131, 131) has 4 pixels to spare on each side, so
// it passes with a slack of 4 and fails with 3. Holds rules out negative differences, which would
// pass any slack.
bool Frames(const Box& marker, const Box& target, int slack) {
  return marker.Holds(target) && target.x0 - marker.x0 <= slack && target.y0 - marker.y0 <= slack &&
         marker.x1 - target.x1 <= slack && marker.y1 - target.y1 <= slack;
}

// Text that cannot be converted comes back as its raw bytes, so a message still has something to
// name it by.
std::string Readable(const std::string& big5) {
  iconv_t cd = iconv_open("UTF-8", "BIG5");
  if (cd == reinterpret_cast<iconv_t>(-1)) return big5;
  // A two-byte Big5 character takes up to three bytes in UTF-8, so twice the input's length is
  // enough room.
  std::string out(big5.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(big5.data());
  size_t inLeft = big5.size(), outLeft = out.size();
  char* o = out.data();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return big5;
  // iconv lowers outLeft by what it wrote; the unused rest is cut off.
  out.resize(out.size() - outLeft);
  return out;
}

// Compares the raw bytes as they were recorded, so a number needs its "number " prefix. Of equal
// entries the first drawn is returned, and the pointer lasts only as long as the shot's texts are
// left alone.
const Drawn* Find(const Shot& s, const std::string& what) {
  for (const Drawn& d : s.texts)
    if (d.what == what) return &d;
  return nullptr;
}

void MaybeWritePng(const Shot& s, const std::string& name) {
  const std::string dir = qt::TestPictureDir();
  if (dir.empty()) return;
  // The start is 48 rows down and 48 columns in, the view's first pixel. The width of the work
  // image goes along because its rows are longer than the 640 pixels written.
  qt::WritePng16(dir + "/" + name + ".fit.png", s.full.data() + 48 * s.w + 48, 640, 480, s.w, false);
  qt::WritePng16(dir + "/" + name + ".bare.png", s.bare.data() + 48 * s.w + 48, 640, 480, s.w, false);
}

}  // namespace screen_fit

// The linker sends the screens' DrawText and DrawNumber calls here
// (-Wl,--wrap with their mangled names); the real ones are "__real_" + name.
extern "C" void __real__Z8DrawTextP7clImageiiPKc(clImage* dst, int32_t x, int32_t y, const char* text);
// A null text is recorded as an empty string but handed on as null, so the real function sees the
// arguments it was given.
extern "C" void __wrap__Z8DrawTextP7clImageiiPKc(clImage* dst, int32_t x, int32_t y, const char* text) {
  screen_fit::Recorded(dst, text != nullptr ? text : "", [&] { __real__Z8DrawTextP7clImageiiPKc(dst, x, y, text); });
}

extern "C" void __real__Z10DrawNumberP7clImageiiiiiPKciRK12EffectParams(clImage* dst, int32_t x, int32_t y,
                                                                          int32_t value, int32_t firstFrame,
                                                                          int32_t advance, const char* format,
                                                                          int32_t mode, const EffectParams& params);
extern "C" void __wrap__Z10DrawNumberP7clImageiiiiiPKciRK12EffectParams(clImage* dst, int32_t x, int32_t y,
                                                                          int32_t value, int32_t firstFrame,
                                                                          int32_t advance, const char* format,
                                                                          int32_t mode, const EffectParams& params) {
  // Holds only the recorded name, cut at 47 characters if longer; the real call gets value and
  // format as they came.
  char text[48];
  std::snprintf(text, sizeof text, format != nullptr ? format : "%d", value);
  screen_fit::Recorded(dst, std::string("number ") + text, [&] {
    __real__Z10DrawNumberP7clImageiiiiiPKciRK12EffectParams(dst, x, y, value, firstFrame, advance, format, mode,
                                                             params);
  });
}
