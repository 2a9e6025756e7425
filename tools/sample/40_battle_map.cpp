// The sample game's battle map 1 with its layer pages, units, party slots and
// chests, and the banks every battle map shows: the cast's unit banks, the
// chest, the map cursor and the range display.
#include "fixtures/sample_map.h"
#include "sample_set.h"

namespace {

const sample::Register reg("40_battle_map", [](sample::SampleSet& s) {
  for (const fx::MapSet::File& f : fx::SampleMap01().Files()) s.Add(f.folder, f.name, f.data);
  for (const fx::MapSet::File& f : fx::SampleBattleBanks()) s.Add(f.folder, f.name, f.data);
});

}  // namespace
