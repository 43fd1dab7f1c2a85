// The standard atmosphere and the store fall prediction.
#include "sim/atmos.h"
#include "sim/bkp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Atmosphere, SeaLevelFigures) {
    float mach, rho, q;
    // 1116.3655 ft/s is the sea-level speed of sound, so Mach is exactly 1. q is half the density
    // times the speed squared.
    atmos_air_data(1116.3655f, 0.0f, &mach, &rho, &q);
    EXPECT_FLOAT_EQ(mach, 1.0f);
    EXPECT_FLOAT_EQ(rho, 0.0023769f);
    EXPECT_FLOAT_EQ(q, 0.0023769f * 0.5f * 1116.3655f * 1116.3655f);
}

TEST(Atmosphere, WithinTheStandardTables) {
    // Published standard atmosphere: density (slug/ft3) and speed of sound (ft/s).
    struct row {
        float altitude, density, sound;
    };
    // Above 36089 ft the speed of sound stays at 968.08 ft/s. Density and sound speed must each
    // match within 1.5 %.
    const row table[] = {
        {10000.0f, 0.0017556f, 1077.39f}, {20000.0f, 0.0012673f, 1036.94f}, {36089.0f, 0.00070613f, 968.08f},
        {45000.0f, 0.00046227f, 968.08f}, {60000.0f, 0.00022387f, 968.08f},
    };
    for (const auto& r : table) {
        float mach, rho, q;
        atmos_air_data(500.0f, r.altitude, &mach, &rho, &q);
        EXPECT_NEAR(rho, r.density, r.density * 0.015f) << r.altitude;
        EXPECT_NEAR(500.0f / mach, r.sound, r.sound * 0.015f) << r.altitude;
    }
}

TEST(Atmosphere, BothLayersMeetAtTheTropopause) {
    float m_low, rho_low, q_low, m_high, rho_high, q_high;
    // The formulas just below and at the tropopause must agree within 0.2 %, so density and Mach
    // show no jump there.
    atmos_air_data(800.0f, 36088.99f, &m_low, &rho_low, &q_low);
    atmos_air_data(800.0f, 36089.0f, &m_high, &rho_high, &q_high);
    EXPECT_NEAR(rho_low, rho_high, rho_high * 0.002f);
    EXPECT_NEAR(m_low, m_high, m_high * 0.002f);
}

TEST(Atmosphere, StandingStillIsAlmostNoSpeed) {
    // A speed of zero or below is replaced by 1e-7 ft/s, giving a tiny positive Mach and a dynamic
    // pressure of almost 0.
    for (float speed : {0.0f, -50.0f}) {
        float mach, rho, q;
        atmos_air_data(speed, 0.0f, &mach, &rho, &q);
        EXPECT_FLOAT_EQ(mach, 1e-7f / 1116.3655f);
        EXPECT_NEAR(q, 0.0f, 1e-15f);
        EXPECT_FLOAT_EQ(rho, 0.0023769f);
    }
}

// Clears the world tables before each test. place stores altitude as a negative down coordinate
// and velocity as north, east and down.
struct drop_fixture : ::testing::Test {
    void SetUp() override { world_tables = {}; }
    void place(int slot, double north, double east, float altitude, float vn, float ve, float vd) {
        world_tables.entity_position[slot] = {north, east, -altitude};
        world_tables.entity_velocity[slot][0] = vn;
        world_tables.entity_velocity[slot][1] = ve;
        world_tables.entity_velocity[slot][2] = vd;
    }
};
using StoreFall = drop_fixture;

TEST_F(StoreFall, DragValuesByCarrier) {
    struct row {
        int slot, type;
        float k;
    };
    const row table[] = {{0, 6, 0.004f}, {0, 7, 0.001f}, {0, 8, 0.05f}, {0, 9, 0.04f}, {0, 10, 0.06f},
                         {3, 8, 0.004f}, {3, 9, 0.001f}, {3, 10, 0.05f}, {3, 11, 0.04f}, {3, 12, 0.06f},
                         {0, 11, 0.0f},  {0, 12, 0.0f},  {5, 6, 0.0f},   {5, 7, 0.0f},   {0, 0, 0.0f}};
    // Slot 0 has drag for types 6 to 10, and slot 3 has the same five values for types 8 to 12;
    // every other pair here gives 0.
    for (const auto& r : table) EXPECT_FLOAT_EQ(atmos_store_drag(r.slot, r.type), r.k) << r.slot << " " << r.type;
}

TEST_F(StoreFall, LevelReleaseFromAThousandFeet) {
    place(0, 1000.0, 2000.0, 1000.0f, 300.0f, 400.0f, 0.0f);
    double n, e;
    float t;
    atmos_predict_weapon_drop(0, 1000.0f, 7, &n, &e, &t);
    // With no vertical speed, the fall time is sqrt(h / 16.087), half of g = 32.174, which is
    // about 7.88 s for 1000 ft.
    EXPECT_NEAR(t, std::sqrt(1000.0 / 16.087), 0.001);
    EXPECT_NEAR(t, 7.9, 0.05);
    // Light drag: a little short of the vacuum range of 500 ft/s for the fall time, along the track.
    double range = std::hypot(n - 1000.0, e - 2000.0);
    EXPECT_LT(range, 500.0 * t);
    EXPECT_GT(range, 0.99 * 500.0 * t);
    // 300 ft/s north and 400 ft/s east make 500 ft/s with direction 0.6, 0.8, and the impact lies
    // along that line.
    EXPECT_NEAR((n - 1000.0) / range, 0.6, 1e-6);
    EXPECT_NEAR((e - 2000.0) / range, 0.8, 1e-6);
}

TEST_F(StoreFall, HighDragStoreFallsShort) {
    place(4, 0.0, 0.0, 1000.0f, 1000.0f, 0.0f, 0.0f);
    double n, e;
    float t;
    atmos_predict_weapon_drop(4, 1000.0f, 12, &n, &e, &t);
    float mach, rho, q;
    atmos_air_data(1000.0f, 500.0f, &mach, &rho, &q);
    // The drag term is k × rho × speed, with rho taken at 500 ft, half the release height.
    double w = 0.06 * rho * 1000.0;
    ASSERT_GE(w * t, 0.591);   // the drag-corrected model
    EXPECT_NEAR(t, std::sqrt(1000.0 / 16.087), 0.001);
    // In this model the range shrinks linearly with w × t: n = (0.76284 − 0.098765 w t) × V × t.
    EXPECT_NEAR(n, (0.76284 - 0.098765 * w * t) * 1000.0 * t, 0.5);
    EXPECT_DOUBLE_EQ(e, 0.0);
}

TEST_F(StoreFall, DivingReleaseLandsSooner) {
    place(0, 0.0, 0.0, 1000.0f, 400.0f, 0.0f, 100.0f);
    double n, e;
    float t;
    atmos_predict_weapon_drop(0, 1000.0f, 6, &n, &e, &t);
    // Starting at 100 ft/s downward solves 16.087 t² + 100 t − 1000 = 0, which gives a shorter
    // fall than the level release.
    double exact = (-100.0 + std::sqrt(100.0 * 100.0 + 4 * 16.087 * 1000.0)) / (2 * 16.087);
    EXPECT_NEAR(t, exact, 0.05);
    EXPECT_LT(t, 7.8);
}

TEST_F(StoreFall, NearlyAtRestGoesAlongNorthOnly) {
    place(0, 10.0, 20.0, 1000.0f, 0.5f, 0.5f, 0.0f);
    double n, e;
    float t;
    atmos_predict_weapon_drop(0, 1000.0f, 7, &n, &e, &t);
    // At 0.5 ft/s each way the east coordinate is left as it was and only north moves.
    EXPECT_DOUBLE_EQ(e, 20.0);
    EXPECT_GE(n, 10.0);
    EXPECT_NEAR(t, 7.884, 0.01);
}

TEST_F(StoreFall, StoreWithoutDragFallsInVacuum) {
    place(0, 0.0, 0.0, 1000.0f, 500.0f, 0.0f, 0.0f);
    double n, e;
    float t;
    atmos_predict_weapon_drop(0, 1000.0f, 3, &n, &e, &t);
    EXPECT_TRUE(std::isfinite(n));
    // Type 3 has no drag, so the range is exactly the speed times the fall time.
    EXPECT_NEAR(n, 500.0 * t, 1e-3);
    EXPECT_NEAR(t, 7.884, 0.01);
}

}  // namespace
