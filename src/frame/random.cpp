// The random source every simulation draw goes through.
#include "frame/random.h"

namespace {

int32_t g_table[RANDOM_TABLE_SIZE + 1];   // indices 1..97
int32_t g_y = 0;
bool g_initialised = false;

// In 64 bits: a state read back from a save can be any 32-bit number.
int32_t step(int32_t s) {
    return static_cast<int32_t>((static_cast<int64_t>(RANDOM_MULTIPLIER) * s + RANDOM_INCREMENT) % RANDOM_MODULUS);
}

}  // namespace

float random_uniform(int32_t* state) {
    if (*state < 0 || !g_initialised) {
        g_initialised = true;
        // In 64 bits: the most negative state would overflow the subtraction.
        auto s = static_cast<int32_t>((static_cast<int64_t>(RANDOM_INCREMENT) - *state) % RANDOM_MODULUS);
        if (s < 0) s = -s;
        for (int j = 1; j <= RANDOM_TABLE_SIZE; ++j) {
            s = step(s);
            g_table[j] = s;
        }
        s = step(s);
        g_y = s;
        *state = s;
    }
    int j = 1 + static_cast<int>(97.0 * static_cast<double>(g_y) / 714025.0);
    if (j < 1 || j > RANDOM_TABLE_SIZE) j = 1;   // a state written from outside can be anything
    g_y = g_table[j];
    *state = step(*state);
    g_table[j] = *state;
    return static_cast<float>(g_y) / 714025.0f;
}

void random_reset() {
    g_initialised = false;
    g_y = 0;
}
