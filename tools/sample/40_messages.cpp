// The sample game's message texts and portraits: town 7's texts, where a new
// game with the first protagonist begins, battle map 1's texts, and one face
// bank per base character.
#include <cstdio>

#include "fixtures/message_builder.h"
#include "../sample_set.h"

namespace {

const sample::Register reg("40_messages", [](sample::SampleSet& s) {
  fx::MessageTextOptions town;
  town.lineEnd = fx::LineEnd::CrLf;  // the town's text was written on another system
  s.Add("City", "City07.txt", fx::BuildMessageText(fx::SampleCity07Texts(), town));
  s.Add("Scene", "Map01.txt", fx::BuildMessageText(fx::SampleMap01Texts()));
  for (int n = 0; n < fx::kSampleFaceCount; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Face%03d.sf2", n);
    s.Add("Face", name, fx::BuildFaceBank(n));
  }
});

}  // namespace
