// The battle list windows' frames of "ComAni.sf2" (the skill window, the item
// sub-menu with its highlights, item use, battle equip, discard with its
// yes/no box, the exchange) and their marks in the battle interface banks.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "fixtures/sf2_builder.h"
#include "sample_set.h"

namespace sample {

// Frames of "ComAni.sf2" painted here: 24-47, 82-85, 110-113, 180-183, 204-207, 212-223.
bool IsListWindowFrame(int frame);
// Adds that frame to the bank as its next frame.
void AddListWindowFrame(fx::Sf2Bank& bank, int frame, const SampleSet& s);
// The sprite of frame `frame` of interface bank n ("wbar<n>.sf2") when it is
// one of the windows' marks (1: the HP and MP marks 116 and 118; 3: the item
// icons 2-12 and the equipped mark 18), added to the bank; -1 otherwise.
int ListWindowMarkSprite(fx::Sf2Bank& bank, int n, int frame);

// The labels of the value tables (view places), the status page's names:
// those of the equipment screens, or of the buy shop, whose movement and
// resistances stand elsewhere.
std::vector<std::pair<std::string, std::pair<int, int>>> StatLabels(bool buyShop);
// The labels of the equipment screens' value table (view places), after a
// window title at `at`.
std::vector<std::pair<std::string, std::pair<int, int>>> EquipValueLabels(const char* title, std::pair<int, int> at);

}  // namespace sample
