// How many lines the message log has taken in as its newest line since the
// program started (a replaced line does not count): tests and comparisons of
// two runs read it.
#pragma once
#include <cstdint>

uint64_t GetLogPushCount();
