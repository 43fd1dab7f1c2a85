// The shared random source: a shuffled linear congruential generator.
#pragma once

#include <cstdint>

constexpr int32_t RANDOM_MODULUS = 714025;
constexpr int32_t RANDOM_MULTIPLIER = 1366;
constexpr int32_t RANDOM_INCREMENT = 150889;
constexpr int RANDOM_TABLE_SIZE = 97;

// The next number in [0, 1); a negative state (or the first call) re-initialises the table.
float random_uniform(int32_t* state);
// Forgets the shuffle table, as at program start.
void random_reset();
