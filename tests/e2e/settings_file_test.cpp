// Whole-program runs over a settings file whose values lie outside their ranges.
#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

settings_block_record settings_of(const std::string& game) {
    settings_block_record s{};
    const std::string bytes = read_file(game + "/qm_exp.dat");
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    return s;
}

TEST(SettingsFile, AFlightOnValuesOutOfRangeFliesThemInRange) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    settings_block_record s = settings_of(game);
    s.cue_volume = INT32_MAX;
    s.tone_volume = INT32_MIN;
    s.master_volume = INT32_MAX;
    s.detail_level = 1000;
    s.joystick_kind = 250;
    s.realism_options[3] = 0xFF;
    s.realism_options[12] = 0xFF;
    for (axis_calibration_record& a : s.joystick_calibration) a = {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, -3, NAN};
    s.throttle_calibration = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    s.loadout_changed = 1;
    for (store_station_entry& e : s.loadout_block) e = {5, INT32_MAX};
    write_file(game + "/qm_exp.dat", std::string(reinterpret_cast<const char*>(&s), sizeof s));

    const program_run r = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + close_in_flight(400), .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // The file written back before the flight holds what the flight flew on.
    const settings_block_record w = settings_of(game);
    EXPECT_EQ(w.cue_volume, 5);
    EXPECT_EQ(w.tone_volume, 5);
    EXPECT_EQ(w.master_volume, 5);
    EXPECT_EQ(w.detail_level, 0);   // the preferences page's own rule for a level it has no step for
    EXPECT_EQ(w.joystick_kind, 0);
    EXPECT_EQ(w.realism_options[3], 0);
    EXPECT_EQ(w.realism_options[12], 2);
    for (const axis_calibration_record& a : w.joystick_calibration) {
        EXPECT_EQ(a.minimum, 0);
        EXPECT_EQ(a.maximum, 1023);
        EXPECT_EQ(a.dead_zone_percent, 0);
        EXPECT_EQ(a.curve, 0);
        EXPECT_EQ(a.gain, 0.0f);
    }
    EXPECT_EQ(w.throttle_calibration.reference, 1023);
    EXPECT_EQ(w.throttle_calibration.idle, 0);
    for (const store_station_entry& e : w.loadout_block) EXPECT_EQ(e.count, 3);
}

}  // namespace
