// The settings file: its layout, loading with the missing and short file rules, writing back.
#include "frame/memstack.h"
#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST(SettingsIndex, OutOfRangeReadsAsZero) {
    EXPECT_EQ(settings_index(2, 3), 2);
    EXPECT_EQ(settings_index(3, 3), 0);
    EXPECT_EQ(settings_index(-1, 3), 0);
}

}  // namespace
