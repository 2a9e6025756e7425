// The program's one random generator: 15-bit values (0-32767), like the
// platform's rand(). Seedable, and scriptable by tests.
#pragma once
#include <cstdint>
#include <vector>

int32_t Random();                 // next value, 0-32767
void SeedRandom(uint32_t seed);   // restart the sequence
// Tests: the next values come from this list first, in order.
void ScriptRandom(const std::vector<int32_t>& values);
uint64_t RandomDrawCount();       // values drawn since the last seed (for tests)
