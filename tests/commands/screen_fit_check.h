// A small checker of how a screen's texts sit in its pictures. The screen is
// drawn from one frame's draw list three times: as it is, without texts
// (the font switched off) and also without numbers (the digit bank emptied);
// the differences are the texts and the numbers. Labels painted into the
// window pictures are found by their ink, border lines by the border colour
// of the picture drawn without texts. A text or number must not cross a
// border line, meet another one or lie outside a bordered panel.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/process.h"

namespace screenfit {

constexpr int kViewW = 640, kViewH = 480, kMargin = 48;

struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
  bool Empty() const { return x1 < x0; }
  void Add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  void Add(const Box& b) {
    Add(b.x0, b.y0);
    Add(b.x1, b.y1);
  }
  // Overlapping or closer than gap pixels.
  bool Meets(const Box& o, int gap = 0) const {
    return x0 - gap <= o.x1 && o.x0 - gap <= x1 && y0 - gap <= o.y1 && o.y0 - gap <= y1;
  }
  bool Contains(const Box& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
  int W() const { return x1 - x0 + 1; }
  int H() const { return y1 - y0 + 1; }
};

inline std::string Show(const Box& b) {
  std::ostringstream s;
  s << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
  return s.str();
}

// The 640 x 480 view, from the work image's inner part.
struct Picture {
  std::vector<uint16_t> px = std::vector<uint16_t>(static_cast<size_t>(kViewW) * kViewH, 0);
  uint16_t At(int x, int y) const { return px[static_cast<size_t>(y) * kViewW + x]; }
};

using Mask = std::vector<uint8_t>;  // kViewW x kViewH, 1 = set

// 8-connected pieces of the mask joined into lines: pieces whose rows overlap
// and that lie at most gapX apart across, again and again. Text lines drawn
// a glyph's height apart may touch: given the lines' tops, a piece never
// reaches from one line into the next, and a sliver of a row or two (an
// outline's edge cut off by a line's top) joins the piece it borders.
inline std::vector<Box> Groups(const Mask& m, int gapX, std::vector<int> lineTops = {}) {
  std::sort(lineTops.begin(), lineTops.end());
  auto band = [&](int y) {
    return static_cast<int>(std::upper_bound(lineTops.begin(), lineTops.end(), y) - lineTops.begin());
  };
  std::vector<int> seen(m.size(), 0);
  std::vector<Box> pieces;
  for (int y = 0; y < kViewH; ++y)
    for (int x = 0; x < kViewW; ++x) {
      const size_t at = static_cast<size_t>(y) * kViewW + x;
      if (!m[at] || seen[at]) continue;
      Box b;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[at] = 1;
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        b.Add(cx, cy);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= kViewW || ny >= kViewH || band(ny) != band(cy)) continue;
            const size_t n = static_cast<size_t>(ny) * kViewW + nx;
            if (m[n] && !seen[n]) {
              seen[n] = 1;
              stack.push_back({nx, ny});
            }
          }
      }
      pieces.push_back(b);
    }
  // Joined until no pair joins any more (each pass joins what it can).
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < pieces.size(); ++i)
      for (size_t j = i + 1; j < pieces.size();) {
        const Box &a = pieces[i], &b = pieces[j];
        const bool rows = a.y0 <= b.y1 && b.y0 <= a.y1 && band((a.y0 + a.y1) / 2) == band((b.y0 + b.y1) / 2);
        const int gap = std::max(a.x0, b.x0) - std::min(a.x1, b.x1) - 1;
        const bool sliver = (a.H() <= 2 || b.H() <= 2) && a.Meets(b, 1) && gap < 0;
        if ((rows && gap <= gapX) || sliver) {
          pieces[i].Add(b);
          pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        } else {
          ++j;
        }
      }
  }
  std::sort(pieces.begin(), pieces.end(), [](const Box& a, const Box& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
  return pieces;
}

inline Mask Differ(const Picture& a, const Picture& b) {
  Mask m(a.px.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) m[i] = a.px[i] != b.px[i];
  return m;
}
inline Mask OfColour(const Picture& p, const std::set<uint16_t>& colours) {
  Mask m(p.px.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) m[i] = colours.count(p.px[i]) != 0;
  return m;
}

// One screen drawn from the draw list of the frame just run.
struct Renders {
  Picture full, noText, bare;
};

inline Picture DrawListPicture(const std::vector<clProcess*>& list) {
  gScreen.Clear(0);
  SetLogFontStyle();
  for (clProcess* p : list) p->Draw();
  Picture out;
  for (int y = 0; y < kViewH; ++y)
    for (int x = 0; x < kViewW; ++x) out.px[static_cast<size_t>(y) * kViewW + x] = gScreen.GetPixel(x + kMargin, y + kMargin);
  return out;
}

inline Renders Render(const std::vector<clProcess*>& list) {
  Renders r;
  r.full = DrawListPicture(list);
  const uint8_t ready = gFontSettings.ready;
  gFontSettings.ready = 0;
  r.noText = DrawListPicture(list);
  const clAni digits = gWbar[0];
  gWbar[0] = clAni();
  r.bare = DrawListPicture(list);
  gWbar[0] = digits;
  gFontSettings.ready = ready;
  return r;
}

// A text, a number or a label: where it was drawn and what it is called.
struct Item {
  std::string name;
  Box box;
};

// Where a text is drawn (view pixels of its pen) and what it says.
struct Anchor {
  std::string name;
  int x, y;
};

// The groups named by the anchor that lies at their top-left (within a
// glyph's blank edge); others by kind and place.
inline std::vector<Item> Name(const std::vector<Box>& boxes, const std::vector<Anchor>& anchors, const std::string& kind) {
  std::vector<Item> out;
  for (const Box& b : boxes) {
    Item it{kind + " at " + Show(b), b};
    for (const Anchor& a : anchors)
      if (a.x >= b.x0 - 12 && a.x <= b.x0 + 2 && a.y >= b.y0 - 12 && a.y <= b.y0 + 2) it.name = "\"" + a.name + "\" " + Show(b);
    out.push_back(it);
  }
  return out;
}

// Straight runs of the border colour at least minRun long: the panels' lines.
inline std::vector<Box> BorderLines(const Picture& bare, const std::set<uint16_t>& border, int minRun = 16) {
  std::vector<Box> lines;
  const Mask m = OfColour(bare, border);
  auto on = [&](int x, int y) { return m[static_cast<size_t>(y) * kViewW + x] != 0; };
  for (int y = 0; y < kViewH; ++y)
    for (int x = 0; x < kViewW;) {
      int e = x;
      while (e < kViewW && on(e, y)) ++e;
      if (e - x >= minRun) lines.push_back(Box{x, y, e - 1, y});
      x = e == x ? x + 1 : e;
    }
  for (int x = 0; x < kViewW; ++x)
    for (int y = 0; y < kViewH;) {
      int e = y;
      while (e < kViewH && on(x, e)) ++e;
      if (e - y >= minRun) lines.push_back(Box{x, y, x, e - 1});
      y = e == y ? y + 1 : e;
    }
  return lines;
}

// The failures of one screen; empty when every item fits.
inline std::vector<std::string> Check(const std::vector<Item>& items, const std::vector<Box>& lines, int lineHeight) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.box.H() > lineHeight) faults.push_back(it.name + " is taller than a line: texts run into each other");
    for (const Box& l : lines)
      if (it.box.Meets(l)) {
        faults.push_back(it.name + " crosses the border line " + Show(l));
        break;
      }
    // Lines drawn a glyph's height apart share one row, which they may.
    for (size_t j = i + 1; j < items.size(); ++j)
      if (it.box.Meets(items[j].box, -1)) faults.push_back(it.name + " touches " + items[j].name);
    // Inside a panel: a border line on each side of it, across its middle.
    const int cx = (it.box.x0 + it.box.x1) / 2, cy = (it.box.y0 + it.box.y1) / 2;
    bool left = false, right = false, up = false, down = false;
    for (const Box& l : lines) {
      if (l.y0 <= cy && cy <= l.y1) {
        left = left || l.x1 < it.box.x0;
        right = right || l.x0 > it.box.x1;
      }
      if (l.x0 <= cx && cx <= l.x1) {
        up = up || l.y1 < it.box.y0;
        down = down || l.y0 > it.box.y1;
      }
    }
    if (!(left && right && up && down)) faults.push_back(it.name + " lies outside every panel");
  }
  return faults;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace screenfit
