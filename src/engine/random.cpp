/*
 * Draws come from the scripted list while it lasts, then from a linear congruential generator
 * whose state the scripted draws leave untouched.
 */
#include "engine/random.h"

#include <deque>

namespace {
// Function-local state so the generator is usable during static initialisation.
struct RandomState {
  uint32_t state = 1;
  std::deque<int32_t> scripted;
  uint64_t draws = 0;
};
RandomState& State() {
  static RandomState s;
  return s;
}
}  // namespace

int32_t Random() {
  RandomState& s = State();
  ++s.draws;
  if (!s.scripted.empty()) {
    int32_t v = s.scripted.front();
    s.scripted.pop_front();
    // The mask keeps scripted values in range too: -1 comes out as 32767.
    return v & 0x7FFF;
  }
  // Unsigned arithmetic wraps by design; from state 1 the first result is 41.
  s.state = s.state * 214013u + 2531011u;
  return static_cast<int32_t>((s.state >> 16) & 0x7FFF);
}

void SeedRandom(uint32_t seed) {
  RandomState& s = State();
  s.state = seed;
  s.scripted.clear();
  s.draws = 0;
}

void ScriptRandom(const std::vector<int32_t>& values) {
  RandomState& s = State();
  s.scripted.assign(values.begin(), values.end());
}

uint64_t RandomDrawCount() { return State().draws; }
