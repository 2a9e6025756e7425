// Frames 91-109 of the third battle interface bank: the new-game screen's
// pictures, and the save and load screens' frames of the window bank
// (written with the sample font, so the banks step asks for them).
#pragma once
#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace sample {

// Adds frame `frame` (91-109) to the bank as its next frame.
void AddNewGameFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s);

// Frames of "ComAni.sf2" that the save and load screens draw over their
// window (232-235): 236-239 the slot rows, 240 the cursor, 284 and 285 the
// lists headed "讀取進度" and "儲存進度".
bool IsSaveWindowFrame(int frame);
// Adds that frame to the bank as its next frame.
void AddSaveWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s);

}  // namespace sample
