// The settings file: its layout, loading with the missing and short file rules, writing back.
#include "frame/memstack.h"
#include "frame/settings.h"
#include "game/startup.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Settings = sandbox_test;

TEST_F(Settings, MissingFileGivesZerosAndTheMemoryClass) {
    std::memset(&settings_block, 0x77, sizeof settings_block);
    settings_load(2);
    EXPECT_EQ(settings_block.detail_level, 2);
    EXPECT_EQ(settings_block.mission_kind, 0);
    for (uint8_t option : settings_block.realism_options) EXPECT_EQ(option, 0);
    EXPECT_EQ(settings_block.reserved_setting, 0);
    EXPECT_EQ(settings_block.theater_file_name[0], '\0');
    EXPECT_EQ(mem_current_bytes, 0);
}

TEST_F(Settings, WrittenFileReadsBackFieldForField) {
    std::memset(&settings_block, 0, sizeof settings_block);
    settings_block.frame_dt = 0.05f;
    std::strcpy(settings_block.theater_file_name, "theater\\tvx.thr");
    std::strcpy(settings_block.pilot_callsign, "VIPER");
    std::strcpy(settings_block.pilot_name, "JONES");
    settings_block.realism_options[16] = 2;
    settings_block.joystick_kind = 3;
    settings_block.master_volume = 9;
    settings_block.detail_level = 1;
    settings_block.reserved_setting = 77;
    settings_block.loadout_block[8] = {12, 2};
    settings_block.joystick_calibration[2] = {3, 990, 480, 7, 1, 1.5f};
    settings_block.theater_north_offset = 1234567.5;
    settings_block_record saved = settings_block;
    settings_save();
    EXPECT_EQ(read_file(dir.file("qm_exp.dat")).size(), 728u);
    std::memset(&settings_block, 0, sizeof settings_block);
    settings_load(3);
    saved.reserved_setting = 0;   // cleared at every load
    EXPECT_EQ(std::memcmp(&settings_block, &saved, sizeof saved), 0);
}

TEST_F(Settings, StoredDetailLevelMinusOneBecomesTheMemoryClass) {
    settings_block_record s{};
    s.detail_level = -1;
    s.weather = 1;
    write_file(dir.file("qm_exp.dat"), std::string(reinterpret_cast<char*>(&s), sizeof s));
    settings_load(1);
    EXPECT_EQ(settings_block.detail_level, 1);
    EXPECT_EQ(settings_block.weather, 1);
}

TEST_F(Settings, LongerFileCountsOnlyItsFirst728Bytes) {
    settings_block_record s{};
    s.detail_level = 2;
    std::string bytes(reinterpret_cast<char*>(&s), sizeof s);
    bytes += std::string(100, '\x55');
    write_file(dir.file("qm_exp.dat"), bytes);
    settings_load(0);
    EXPECT_EQ(settings_block.detail_level, 2);
    settings_save();
    EXPECT_EQ(read_file(dir.file("qm_exp.dat")).size(), 728u);
}

TEST_F(Settings, ShortFileFillsWhatItHoldsAndNoMore) {
    struct short_case {
        size_t length;
        int32_t expected_detail;
    };
    settings_block_record s{};
    s.frame_dt = 0.25f;
    s.detail_level = 2;
    std::string full(reinterpret_cast<char*>(&s), sizeof s);
    for (const auto& c : {short_case{2, 3}, short_case{100, 3}, short_case{500, 2}, short_case{727, 2}}) {
        write_file(dir.file("qm_exp.dat"), full.substr(0, c.length));
        settings_load(3);
        EXPECT_EQ(settings_block.detail_level, c.expected_detail) << c.length;
        EXPECT_EQ(settings_block.theater_north_offset, 0.0) << c.length;
    }
}

TEST_F(Settings, ValuesOutOfRangeAreReadIntoTheirRange) {
    struct range_case {
        const char* what;
        void (*set)(settings_block_record& s);
        bool (*holds)(const settings_block_record& s);
    };
    constexpr int32_t BIG = INT32_MAX, SMALL = INT32_MIN;
    const range_case cases[] = {
        {"volumes", [](settings_block_record& s) { s.cue_volume = BIG; s.tone_volume = -1; s.master_volume = 11; },
         [](const settings_block_record& s) { return s.cue_volume == 5 && s.tone_volume == 5 && s.master_volume == 5; }},
        {"volumes at their ends", [](settings_block_record& s) { s.cue_volume = 0; s.tone_volume = 10; s.master_volume = 7; },
         [](const settings_block_record& s) { return s.cue_volume == 0 && s.tone_volume == 10 && s.master_volume == 7; }},
        {"detail above", [](settings_block_record& s) { s.detail_level = 99; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"detail one above", [](settings_block_record& s) { s.detail_level = 4; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"detail at its top", [](settings_block_record& s) { s.detail_level = 3; }, [](const settings_block_record& s) { return s.detail_level == 3; }},
        {"detail just below", [](settings_block_record& s) { s.detail_level = -2; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"detail below", [](settings_block_record& s) { s.detail_level = SMALL; }, [](const settings_block_record& s) { return s.detail_level == 0; }},
        {"device kinds", [](settings_block_record& s) { s.joystick_kind = 200; s.pedals_fitted = 7; s.analog_throttle_fitted = 1; },
         [](const settings_block_record& s) { return s.joystick_kind == 0 && s.pedals_fitted == 0 && s.analog_throttle_fitted == 1; }},
        {"the FCS with WCS stays", [](settings_block_record& s) { s.joystick_kind = 4; }, [](const settings_block_record& s) { return s.joystick_kind == 4; }},
        {"realism bytes",
         [](settings_block_record& s) {
             s.realism_options[0] = 0xFF;
             s.realism_options[7] = 1;
             s.realism_options[8] = 3;
             s.realism_options[16] = 2;
         },
         [](const settings_block_record& s) {
             return s.realism_options[0] == 0 && s.realism_options[7] == 1 && s.realism_options[8] == 2 && s.realism_options[16] == 2;
         }},
        {"loadout counts", [](settings_block_record& s) { s.loadout_block[0] = {3, BIG}; s.loadout_block[8] = {5, SMALL}; s.loadout_block[4] = {1, 2}; },
         [](const settings_block_record& s) { return s.loadout_block[0].count == 3 && s.loadout_block[8].count == 0 && s.loadout_block[4].count == 2; }},
        {"calibration",
         [](settings_block_record& s) {
             s.joystick_calibration[0] = {SMALL, BIG, -5, 101, 7, NAN};
             s.joystick_calibration[1] = {10, 1000, 500, 5, 2, 9.0f};
             s.throttle_calibration = {BIG, SMALL, 400, 1024};
         },
         [](const settings_block_record& s) {
             const axis_calibration_record& a = s.joystick_calibration[0];
             const axis_calibration_record& b = s.joystick_calibration[1];
             const throttle_calibration_record& t = s.throttle_calibration;
             return a.minimum == 0 && a.maximum == 1023 && a.centre == 0 && a.dead_zone_percent == 0 && a.curve == 0 &&
                    a.gain == 0.0f && b.minimum == 10 && b.maximum == 1000 && b.centre == 500 && b.dead_zone_percent == 5 &&
                    b.curve == 2 && b.gain == 2.0f && t.reference == 1023 && t.idle == 0 && t.detent == 400 && t.full == 1023;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings_block_record s{};
        s.detail_level = 1;
        c.set(s);
        write_file(dir.file("qm_exp.dat"), std::string(reinterpret_cast<char*>(&s), sizeof s));
        settings_load(2);
        EXPECT_TRUE(c.holds(settings_block));
    }
}

// The clock of a script run starts at 1996-06-15 12:00:00; each row is that many seconds into a
// later day of it, so the date rolls over at the row past midnight.
TEST(ReadClock, WritesTheDateIntoTheSettingsAndReturnsTheSecondsModulo20) {
    virtual_clock();
    constexpr int64_t UNITS = 1800;   // a second
    const int64_t day = plat_time_units() / UNITS / 86400 + 1;
    struct clock_case {
        int64_t seconds;   // after 12:00:00 of that day
        int hour, minute, result;
        int days_on;       // the date's day after the day of the run
    };
    const clock_case cases[] = {
        {0, 12, 0, 0, 0},          {1, 12, 0, 1, 0},      {19, 12, 0, 19, 0},         {20, 12, 0, 0, 0},
        {3599, 12, 59, 19, 0},     {3661, 13, 1, 1, 0},   {12 * 3600 - 1, 23, 59, 19, 0}, {12 * 3600 + 62, 0, 1, 2, 1},
    };
    using namespace std::chrono;
    for (const clock_case& c : cases) {
        plat_clock_advance((day * 86400 + c.seconds) * UNITS - plat_time_units());
        std::memset(&settings_block, 0x5A, sizeof settings_block);
        const settings_block_record before = settings_block;
        clock_hour = clock_minute = -1;
        EXPECT_EQ(read_clock(), c.result) << c.seconds;
        const year_month_day date{sys_days{1996y / June / 15} + days{day + c.days_on}};
        EXPECT_EQ(settings_block.flight_day, static_cast<int>(static_cast<unsigned>(date.day()))) << c.seconds;
        EXPECT_EQ(settings_block.flight_month, static_cast<int>(static_cast<unsigned>(date.month()))) << c.seconds;
        EXPECT_EQ(settings_block.flight_year, static_cast<int>(date.year())) << c.seconds << ": with the century";
        EXPECT_EQ(clock_hour, c.hour) << c.seconds;
        EXPECT_EQ(clock_minute, c.minute) << c.seconds;
        // Nothing else of the block changes.
        settings_block_record expected = before;
        expected.flight_day = settings_block.flight_day;
        expected.flight_month = settings_block.flight_month;
        expected.flight_year = settings_block.flight_year;
        EXPECT_EQ(std::memcmp(&expected, &settings_block, sizeof expected), 0) << c.seconds;
    }
}

TEST(SettingsIndex, OutOfRangeReadsAsZero) {
    EXPECT_EQ(settings_index(2, 3), 2);
    EXPECT_EQ(settings_index(3, 3), 0);
    EXPECT_EQ(settings_index(-1, 3), 0);
}

}  // namespace
