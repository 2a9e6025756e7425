// The screen-fit check on small hand-made pictures: a panel whose gold
// border runs round view (100, 100)-(299, 199), texts placed inside it,
// across its border, over each other or outside it, and a painted label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_fit.h"

namespace {

constexpr uint16_t kFitGold = 0x7752, kFitLabel = 0x631C, kFitInk = 0x7FFF;
const screen_fit::Colours kFitColours{{kFitGold}, {kFitLabel}};

// A work image of 736 x 576 with the panel's border (view pixels + 48).
screen_fit::Shot FitPanelShot() {
  screen_fit::Shot s;
  s.w = 736;
  s.h = 576;
  s.bare.assign(static_cast<size_t>(s.w) * s.h, 1);
  auto put = [&](int vx, int vy) { s.bare[static_cast<size_t>(vy + 48) * s.w + vx + 48] = kFitGold; };
  for (int x = 100; x < 300; ++x) {
    put(x, 100);
    put(x, 199);
  }
  for (int y = 100; y < 200; ++y) {
    put(100, y);
    put(299, y);
  }
  s.full = s.bare;
  return s;
}

// A text whose ink fills the view box (x0, y0)-(x1, y1).
void AddFitText(screen_fit::Shot& s, const std::string& what, int x0, int y0, int x1, int y1) {
  screen_fit::Drawn d;
  d.what = what;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      d.pixels.push_back((y + 48) * s.w + x + 48);
      d.ink.Add(x + 48, y + 48);
      s.full[static_cast<size_t>(y + 48) * s.w + x + 48] = kFitInk;
    }
  s.texts.push_back(d);
}

struct FitCase {
  const char* name;
  std::vector<std::vector<int>> texts;  // view boxes
  std::vector<int> label;               // a painted label's view box, or empty
  std::vector<std::string> faults;
};

TEST(ScreenFitCheck, NamesEveryTextThatLeavesItsPlace) {
  const std::vector<FitCase> cases = {
      {"inside", {{110, 110, 150, 130}, {110, 140, 150, 160}}, {}, {}},
      {"across the bottom line", {{110, 190, 150, 210}}, {}, {"\"t0\" at (110, 190)-(150, 210) crosses the border line at view y 199 (x 100-299)",
        "\"t0\" at (110, 190)-(150, 210) lies outside any panel"}},
      {"across the right line", {{280, 120, 320, 130}}, {}, {"\"t0\" at (280, 120)-(320, 130) crosses the border line at view x 299 (y 100-199)",
        "\"t0\" at (280, 120)-(320, 130) lies outside any panel"}},
      {"over another", {{110, 110, 150, 130}, {140, 120, 180, 140}}, {}, {"\"t0\" at (110, 110)-(150, 130) meets \"t1\" at (140, 120)-(180, 140)"}},
      {"outside", {{400, 300, 440, 320}}, {}, {"\"t0\" at (400, 300)-(440, 320) lies outside any panel"}},
      {"on a label", {{110, 110, 150, 130}}, {140, 125, 170, 135}, {"\"t0\" at (110, 110)-(150, 130) meets the painted label at (140, 125)-(170, 135)"}},
      {"label across a line", {}, {90, 150, 110, 160}, {"the painted label at (90, 150)-(110, 160) crosses the border line at view x 100 (y 100-199)",
        "the painted label at (90, 150)-(110, 160) lies outside any panel"}},
      {"label outside", {}, {400, 300, 420, 310}, {"the painted label at (400, 300)-(420, 310) lies outside any panel"}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen_fit::Shot s = FitPanelShot();
    for (size_t i = 0; i < c.texts.size(); ++i) {
      std::string text = "t";  // appended: `"t" + std::to_string(i)` draws a false -Wrestrict from g++ 12 at -O3
      text += std::to_string(i);
      AddFitText(s, text, c.texts[i][0], c.texts[i][1], c.texts[i][2], c.texts[i][3]);
    }
    if (!c.label.empty())
      for (int y = c.label[1]; y <= c.label[3]; ++y)
        for (int x = c.label[0]; x <= c.label[2]; ++x)
          if (s.bare[static_cast<size_t>(y + 48) * s.w + x + 48] != kFitGold)
            s.bare[static_cast<size_t>(y + 48) * s.w + x + 48] = kFitLabel;
    EXPECT_EQ(screen_fit::Faults(s, kFitColours), c.faults);
  }
}

// Pieces of gold of 15 pixels on all four sides of a text (a picture's
// flecks) are no panel's lines; of 16 they are.
TEST(ScreenFitCheck, ShortGoldPiecesMakeNoPanel) {
  for (const int run : {15, 16}) {
    SCOPED_TRACE("pieces of " + std::to_string(run));
    screen_fit::Shot s = FitPanelShot();
    AddFitText(s, "t0", 400, 300, 440, 320);
    auto put = [&](int vx, int vy) { s.bare[static_cast<size_t>(vy + 48) * s.w + vx + 48] = kFitGold; };
    for (int k = 0; k < run; ++k) {
      put(390, 303 + k);  // left and right, down across the middle row 310
      put(450, 303 + k);
      put(413 + k, 290);  // above and below, across the middle column 420
      put(413 + k, 330);
    }
    const std::vector<std::string> outside = {"\"t0\" at (400, 300)-(440, 320) lies outside any panel"};
    EXPECT_EQ(screen_fit::Faults(s, kFitColours), run == 15 ? outside : std::vector<std::string>{});
  }
}

// A panel whose frame runs off the view: its side lines cross the view's
// edge into the work image's margin (or are cut there), one fault per
// edge crossed, named by the columns or rows where the lines cross.
TEST(ScreenFitCheck, NamesEveryPanelThatLeavesTheView) {
  struct OffCase {
    const char* name;
    int x0, y0, x1, y1;  // the second panel's border, view pixels (inclusive)
    std::vector<std::string> faults;
  };
  const std::vector<OffCase> cases = {
      {"inside, on the view's last row and column", 400, 300, 639, 479, {}},
      {"off the bottom", 400, 300, 500, 520,
       {"a border line leaves the view across its bottom edge at view x 400 (y 300 to 520)",
        "a border line leaves the view across its bottom edge at view x 500 (y 300 to 520)"}},
      {"off the top and the right, cut by the work image", 560, -60, 700, 100,
       {"a border line leaves the view across its top edge at view x 560 (y -48 to 100)",
        "a border line leaves the view across its right edge at view y 100 (x 560 to 687)"}},
      {"off the left", -10, 200, 300, 210, {"a border line leaves the view across its left edge at view y 200 (x -10 to 300)",
                                                           "a border line leaves the view across its left edge at view y 210 (x -10 to 300)"}},
  };
  for (const OffCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen_fit::Shot s = FitPanelShot();
    auto put = [&](int vx, int vy) {
      if (vx + 48 >= 0 && vy + 48 >= 0 && vx + 48 < s.w && vy + 48 < s.h)
        s.bare[static_cast<size_t>(vy + 48) * s.w + vx + 48] = kFitGold;
    };
    for (int x = c.x0; x <= c.x1; ++x) {
      put(x, c.y0);
      put(x, c.y1);
    }
    for (int y = c.y0; y <= c.y1; ++y) {
      put(c.x0, y);
      put(c.x1, y);
    }
    s.full = s.bare;
    EXPECT_EQ(screen_fit::Faults(s, kFitColours), c.faults);
  }
  // Gold flecks of 15 pixels across an edge are no panel's line; a thick
  // line is named once with its width.
  screen_fit::Shot s = FitPanelShot();
  for (int k = 0; k < 15; ++k) s.bare[static_cast<size_t>(520 + k) * s.w + 300] = kFitGold;
  for (int x = 200; x < 203; ++x)
    for (int y = 500; y < 560; ++y) s.bare[static_cast<size_t>(y) * s.w + x] = kFitGold;
  EXPECT_EQ(screen_fit::Faults(s, kFitColours),
            std::vector<std::string>{"a border line leaves the view across its bottom edge at view x 152-154 (y 452 to 511)"});
}

TEST(ScreenFitCheck, PanelAroundIsTheInsideOfTheNearestLines) {
  const screen_fit::Shot s = FitPanelShot();
  const screen_fit::Box inside = screen_fit::PanelAround(s, kFitColours, {200, 200, 220, 210});
  EXPECT_EQ(inside.Str(), "(101, 101)-(298, 198)");
  // Nothing round a box outside the panel but the view's edges.
  EXPECT_EQ(screen_fit::PanelAround(s, kFitColours, {448, 348, 468, 358}).Str(), "(0, 0)-(639, 479)");
}

TEST(ScreenFitCheck, MarkerFramesItsTargetWithinTheSlack) {
  const screen_fit::Box target{100, 100, 131, 131};
  EXPECT_TRUE(screen_fit::Frames({96, 96, 135, 135}, target, 4));
  EXPECT_FALSE(screen_fit::Frames({96, 96, 135, 135}, target, 3));
  EXPECT_FALSE(screen_fit::Frames({52, 52, 91, 91}, target, 8));  // beside it
  EXPECT_FALSE(screen_fit::Frames({104, 96, 135, 135}, target, 8));  // cuts into it
}

}  // namespace
