// The shops' pictures: the buy and sell windows of "ComAni.sf2" (188-195),
// the price mark of the first battle interface bank (120), and the shared
// bag's portrait (25) and the holder markers (77-90) of the third.
#pragma once
#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace sample {

// Frames 188-191 (the buy window opening) and 192-195 (the sell window).
bool IsShopWindowFrame(int frame);
// Adds that frame to the bank as its next frame.
void AddShopWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s);

// Frame 120 of bank 1 (the price mark) and frames 25 (the shared bag's
// portrait) and 77-90 of bank 3 (the roster's marker 77-83 and the holders'
// marker 84-90, seven steps each).
bool IsShopMark(int bank, int frame);
// Adds that frame to the bank as its next frame.
void AddShopMark(fx::Sf2Bank& bank, int n, int frame);

}  // namespace sample
