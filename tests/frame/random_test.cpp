// The shared random source: its first numbers from a fixed seed, its range, re-initialisation.
#include "frame/random.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Resetting the shared source first makes the sequence from seed -1 the same whatever ran before.
TEST(Random, FirstValuesFromSeedMinusOne) {
    random_reset();
    int32_t seed = -1;
    struct step {
        float value;
        int32_t state;
    };
    const step expected[] = {
        {157787 / 714025.0f, 134611}, {119308 / 714025.0f, 525090}, {399988 / 714025.0f, 542729},
        {163260 / 714025.0f, 360753}, {327917 / 714025.0f, 262237}, {27820 / 714025.0f, 640106},
    };
    // Each call both returns a value and rewrites the seed, so the two are checked together at
    // every step.
    for (const auto& e : expected) {
        EXPECT_FLOAT_EQ(random_uniform(&seed), e.value);
        EXPECT_EQ(seed, e.state);
    }
}

TEST(Random, NegativeSeedReinitialisesTheSameWay) {
    random_reset();
    int32_t a = -1;
    float first = random_uniform(&a);
    random_uniform(&a);
    // A fresh negative seed restarts the sequence, so b's first draw equals a's first even though
    // a has moved on.
    int32_t b = -1;
    EXPECT_FLOAT_EQ(random_uniform(&b), first);
}

TEST(Random, StaysInsideZeroToOne) {
    random_reset();
    int32_t seed = 12345;
    // Over 200000 draws the value stays in [0, 1) and the state in [0, 714025).
    for (int i = 0; i < 200000; ++i) {
        float v = random_uniform(&seed);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        ASSERT_GE(seed, 0);
        ASSERT_LT(seed, 714025);
    }
}

TEST(Random, AnyStateReadBackFromASaveIsSafe) {
    random_reset();
    int32_t seed = 7;
    random_uniform(&seed);
    // A state above the range, as a save file could hold, is still brought back under 714025 by
    // one call.
    seed = 2147483647;
    float v = random_uniform(&seed);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    EXPECT_LT(seed, 714025);
    // The most negative state re-initialises like any other negative one.
    seed = INT32_MIN;
    v = random_uniform(&seed);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    EXPECT_GE(seed, 0);
    EXPECT_LT(seed, 714025);
}

}  // namespace
