// Frames of "ComAni.sf2" for the battle system menu and its panel, the
// options, the goal window and the unit status screen (written with the
// sample font, so the banks step asks for them).
#pragma once
#include <string>

#include "canvas.h"
#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace sample {

// 48-77 and 146-154, 159-171 (the menu, its labels, highlights and panel;
// the options), 176-179 (the goal window), 241-283 (the options' gauges and
// highlights), 286-314 (the status screen, its pages, tabs, page arrows and
// marks).
bool IsBattleWindowFrame(int frame);
// Adds that frame to the bank as its next frame.
void AddBattleWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s);
// A label in the battle windows' small type (16-pixel cells) and gold, with
// its shadow, on a clear canvas just large enough.
Canvas SmallLabel(const SampleSet& s, const std::string& text);

}  // namespace sample
