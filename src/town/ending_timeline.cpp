// The ending's timeline as a table. Two patterns make up most of it:
// - a caption at T copies its lines into the listed texts (the others keep
//   theirs) and blacks the colour out (but at 125), dims it in at T + 2 and
//   shows it fully at T + 4;
// - a figure's exit at T hides the figure with the texts fully shown, brings
//   it back at T + 4 with its leaving frames and the texts dimmed, and hides
//   it again at T + 8 with every text emptied.
// A variant's condition is read when its step runs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "data/flagmap.h"
#include "town/city.h"
#include "town/ending.h"

namespace {

constexpr int32_t kBlack = 0, kDim = 14761, kFull = 30546;
constexpr int32_t kFadeStep = 2, kExitReturn = 4, kExitGone = 8;
constexpr int32_t kVariantTown = 33;

enum class Kind : uint8_t { Caption, Exit, NewPicture, Last };
enum class Variant : uint8_t { None, Emperor, Gender, Town };

// Lines for texts 1-3; -1 leaves the text as it is.
using Lines = std::array<int8_t, clEnding::kTexts>;
constexpr Lines kNoLines{-1, -1, -1};

struct Event {
  int32_t at;
  Kind kind;
  Variant variant = Variant::None;
  Lines lines = kNoLines;
  Lines variantLines = kNoLines;
  int8_t figure = 0;  // an exit's figure, 1-7
  int16_t frame = 0, variantFrame = 0;
  bool keepColour = false;  // a caption that leaves the colour at its start
};

constexpr Event Caption(int32_t at, Lines lines, Variant v = Variant::None, Lines alt = kNoLines) {
  return Event{.at = at, .kind = Kind::Caption, .variant = v, .lines = lines, .variantLines = alt};
}
constexpr Event Exit(int32_t at, int8_t figure, int16_t frame, Variant v = Variant::None, int16_t alt = 0) {
  return Event{.at = at, .kind = Kind::Exit, .variant = v, .figure = figure, .frame = frame, .variantFrame = alt};
}

constexpr std::array kTimeline{
    Event{.at = 125, .kind = Kind::Caption, .lines = {-1, 37, -1}, .keepColour = true},
    Caption(250, {38, 39, 40}),
    Exit(500, 1, 3),
    Caption(600, {-1, 30, -1}),
    Caption(725, {31, 32, 33}, Variant::Emperor, {34, 35, 36}),
    Exit(900, 5, 19),
    Caption(1200, {-1, 22, 41}),
    Caption(1350, {23, 24, 25}),
    Exit(1600, 6, 23),
    Caption(1900, {-1, 26, -1}),
    Caption(2050, {27, 28, 29}),
    Exit(2300, 7, 39),
    Caption(2400, {-1, 18, -1}, Variant::Gender, {-1, 14, -1}),
    Caption(2550, {19, 20, 21}, Variant::Gender, {15, 16, 17}),
    Exit(2800, 4, 43, Variant::Gender, 15),
    Caption(2900, {-1, 0, -1}),
    Caption(3050, {1, 2, 3}, Variant::Town, {4, 5, 6}),
    Exit(3300, 2, 7),
    Caption(3450, {-1, 7, -1}),
    Caption(3600, {8, 9, 10}, Variant::Town, {11, 12, 13}),
    Exit(3850, 3, 11),
    Event{.at = 4200, .kind = Kind::NewPicture},
    Caption(4450, {-1, 42, -1}),
    Caption(4600, {43, 44, 45}, Variant::Town, {46, 47, 48}),
    Exit(4850, 1, 27),
    Caption(5100, {-1, 49, -1}),
    Caption(5250, {50, 51, 52}, Variant::Emperor, {53, 54, 55}),
    Exit(5500, 3, 35),
    Caption(5650, {-1, 56, -1}),
    Caption(5800, {57, 58, 59}, Variant::Town, {60, 61, 62}),
    Exit(6100, 2, 31),
    Event{.at = clEnding::kLastStep, .kind = Kind::Last},
};

constexpr bool InOrder() {
  for (size_t i = 1; i < kTimeline.size(); ++i)
    if (kTimeline[i].at - kTimeline[i - 1].at <= kExitGone) return false;
  return true;
}
static_assert(InOrder(), "the timeline's events are in order and do not overlap");

// Steps that skip ahead instead of going on by one.
struct Jump {
  int32_t from, to;
};
constexpr std::array kJumps{Jump{1608, 1759}, Jump{4200, 4301}};

// The second picture's figures.
constexpr std::array<int32_t, clEnding::kFigures> kNewPictureFigures{27, 31, 35, -1, -1, -1, -1};
constexpr std::array<int32_t, clEnding::kFigures> kLastFigures{27, -1, -1, -1, -1, -1, -1};
constexpr int32_t kNewPictureBackground = 1, kLastBackground = 2;

bool VariantHolds(Variant v) {
  switch (v) {
    case Variant::Emperor: return gFlagMap.GetFlag("皇帝");
    case Variant::Gender: return gFlagMap.GetFlag("男女旗標");
    case Variant::Town: return gCity.GetTownNumber() == kVariantTown;
    case Variant::None: break;
  }
  return false;
}

void SetFigures(clEnding& e, const std::array<int32_t, clEnding::kFigures>& figures) {
  for (int32_t n = 1; n <= clEnding::kFigures; ++n) e.SetFigure(n, figures[static_cast<size_t>(n - 1)]);
}

}  // namespace

void clEnding::Update() {
  if (!RunStep()) return;
  for (const Jump& j : kJumps) {
    if (counter_ == j.from) {
      counter_ = j.to;
      return;
    }
  }
  ++counter_;
}

bool clEnding::RunStep() {
  // The last event begun at or before the counter (they lie 100 steps apart
  // or more, so no other one can be under way).
  const auto next = std::upper_bound(kTimeline.begin(), kTimeline.end(), counter_,
                                     [](int32_t c, const Event& e) { return c < e.at; });
  if (next != kTimeline.begin()) {
    const Event& e = *std::prev(next);
    const int32_t since = counter_ - e.at;
    if (since > kExitGone) return true;
    switch (e.kind) {
      case Kind::Caption:
        if (since == 0) {
          const Lines& lines = VariantHolds(e.variant) ? e.variantLines : e.lines;
          for (int32_t n = 1; n <= kTexts; ++n)
            if (lines[static_cast<size_t>(n - 1)] >= 0) SetText(n, lines[static_cast<size_t>(n - 1)]);
          if (!e.keepColour) SetTextColour(kBlack);
        } else if (since == kFadeStep) {
          SetTextColour(kDim);
        } else if (since == 2 * kFadeStep) {
          SetTextColour(kFull);
        }
        break;
      case Kind::Exit:
        if (since == 0) {
          SetFigure(e.figure, -1);
          SetTextColour(kFull);
        } else if (since == kExitReturn) {
          SetFigure(e.figure, VariantHolds(e.variant) ? e.variantFrame : e.frame);
          SetTextColour(kDim);
        } else if (since == kExitGone) {
          SetFigure(e.figure, -1);
          ClearTexts();
        }
        break;
      case Kind::NewPicture:
        if (since == 0) {
          SetBackground(kNewPictureBackground);
          SetFigures(*this, kNewPictureFigures);
        }
        break;
      case Kind::Last:
        if (since == 0) {
          // This picture is never shown: the town takes over within the step.
          SetBackground(kLastBackground);
          SetFigures(*this, kLastFigures);
          Release();
          ++counter_;
          return false;
        }
        break;
    }
  }
  return true;
}
