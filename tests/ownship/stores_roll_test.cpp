// The generated fighter's store stations: a full load weighs on the roll at realism level 1.
#include "fixture.h"
#include "sim/vmdb.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The fighter as the generated data set has it, not as the fixture draws it.
struct generated_fighter : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        write_file(dir.file("test.vmd"), read_file(std::string(TORVANE_GAME_DIR) + "/theater/tvx/tvx.vmd"));
        vm_load_database("cd:test.vmd");
    }
    const vm_record& fighter() { return world_tables.vm_records[static_cast<size_t>(world_tables.vm_index[1])]; }
};

// AIM_120 on the outer pairs, GBU_10 on the inner pairs, a tank under the centre line.
own_file_desc full_load() {
    own_file_desc own;
    own.stations = {{STORE_AIM_120, 1}, {STORE_AIM_120, 1}, {STORE_GBU_10, 1}, {STORE_GBU_10, 1}, {STORE_FUEL, 1},
                    {STORE_GBU_10, 1},  {STORE_GBU_10, 1},  {STORE_AIM_120, 1}, {STORE_AIM_120, 1}};
    return own;
}

TEST_F(generated_fighter, StationsAreMirroredPairsWithStationFourOnTheCentreLine) {
    const vm_record& m = fighter();
    ASSERT_EQ(m.station_count, 9);
    // The record is packed: its positions are read by value.
    auto position = [&](int s) {
        return std::array<double, 3>{m.stations[s].longitudinal, m.stations[s].lateral, m.stations[s].vertical};
    };
    for (int s = 0; s < 4; ++s) {
        const auto right = position(s), left = position(8 - s);
        EXPECT_GT(right[1], 0.0) << s;
        EXPECT_EQ(left[1], -right[1]) << s;
        EXPECT_EQ(left[0], right[0]) << s;
        EXPECT_EQ(left[2], right[2]) << s;
    }
    EXPECT_EQ(position(4)[1], 0.0);
    EXPECT_GT(position(4)[2], 0.0);
    start(full_load());
    EXPECT_GT(f().full_load_inertia, 0.0f);
    EXPECT_NEAR(f().stores_inertia / f().full_load_inertia, 1.0f, 1e-5f) << "the full load is the full load";
}

TEST_F(generated_fighter, FullLoadRollsSlowerAtRealismLevelOne) {
    struct roll_result {
        float max_roll_rate, roll_time_const, bank;
    };
    // Full stick right for one second from wings level, after one frame to set the limits.
    auto roll = [&](uint8_t level) {
        settings_block.realism_options[REALISM_FLIGHT_MODEL] = level;
        start(full_load());
        fly(0.05f);
        roll_result r{f().max_roll_rate, f().roll_time_const, 0.0f};
        pilot_control.stick_x = 1.0f;
        fly(1.0f);
        pilot_control.stick_x = 0.0f;
        r.bank = f().path_bank;   // degrees
        return r;
    };
    const roll_result level0 = roll(0);
    const roll_result level1 = roll(1);
    EXPECT_NEAR(level1.max_roll_rate, 0.7f * level0.max_roll_rate, 0.005f * level0.max_roll_rate);
    EXPECT_NEAR(level1.roll_time_const, level0.roll_time_const + 0.3f, 0.005f);
    EXPECT_GT(level0.bank, 90.0f) << "without the stores' effect the aircraft rolls past the vertical in a second";
    EXPECT_LT(level1.bank, 0.8f * level0.bank) << level0.bank << " at level 0";
}

}  // namespace
