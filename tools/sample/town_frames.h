// Frames 91-109 of the third battle interface bank: the new-game screen's
// pictures (written with the sample font, so the banks step asks for them).
#pragma once
#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace sample {

// Adds frame `frame` (91-109) to the bank as its next frame.
void AddNewGameFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s);

}  // namespace sample
