// The party screens' window frames of "ComAni.sf2": the equipment screen
// (196-199), the item transfer (200-203) and the roster (208-211), each
// opening in four steps, painted so that their panes and grids lie where the
// screens draw and take clicks.
#pragma once
#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace sample {

bool IsPartyScreenFrame(int frame);
// Adds that frame to the bank as its next frame.
void AddPartyScreenFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s);

}  // namespace sample
