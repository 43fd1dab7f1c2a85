// The career's rules as tables: difficulty levels and presets, weight and balance, placing stores, calibration and the pilot file reader.
#include "career_fixture.h"

#include "control_center/calibration.h"
#include "control_center/difficulty.h"
#include "control_center/missions.h"
#include "control_center/preferences.h"
#include "control_center/record_pages.h"
#include "ownship/constants.h"
#include "sim/bkp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using namespace cc_test;

// Builds an option set with every byte set to v, so one value covers the all-zero, all-two and
// single-byte cases below.
realism_option_set all(uint8_t v) {
    realism_option_set o;
    o.fill(v);
    return o;
}

TEST(Difficulty, PresetLevelsAndMatching) {
    // Levels are listed in preset order, so levels[p] is the level expected from
    // realism_presets[p]; each preset must also be found again as its own index p.
    const int levels[] = {12, 33, 62, 79, 100};
    for (int p = 0; p < DIFFICULTY_PRESETS; ++p) {
        EXPECT_EQ(difficulty_level(realism_presets[static_cast<size_t>(p)]), levels[p]) << realism_preset_names[static_cast<size_t>(p)];
        EXPECT_EQ(difficulty_find_preset(realism_presets[static_cast<size_t>(p)].data()), p);
    }
    struct level_case {
        const char* what;
        realism_option_set options;
        int level;
        int preset;
    };
    // Ace with option 16 lowered to 1 still scores 97, but as it no longer matches any preset byte
    // for byte, the lookup gives -1.
    realism_option_set ace_but_one = realism_presets[PRESET_ACE];
    ace_but_one[16] = 1;
    // Rookie scores 12; turning on option 7 raises that to 38, and the set stops being a preset.
    realism_option_set rookie_plus_g = realism_presets[PRESET_ROOKIE];
    rookie_plus_g[7] = 1;
    // Every case here expects preset -1, since none equals a preset exactly; the level and the
    // preset lookup are checked separately.
    const level_case cases[] = {
        {"all zero: -12 raised to 0", all(0), 0, -1},
        {"all on and high", all(2), 100, -1},   // the switches count any non-zero byte as on
        {"Ace with one option a level down", ace_but_one, 97, -1},
        {"Rookie with G effects", rookie_plus_g, 38, -1},
        {"a three-level byte of 7 adds nothing", [] { auto o = all(0); o[8] = 7; return o; }(), 0, -1},
    };
    // difficulty_find_preset takes the raw bytes, so the set is passed through data() rather than
    // as the array type.
    for (const auto& c : cases) {
        EXPECT_EQ(difficulty_level(c.options), c.level) << c.what;
        EXPECT_EQ(difficulty_find_preset(c.options.data()), c.preset) << c.what;
    }
}

// The status panel reads settings_block each time cc_status_texts is called. Text 7 is the preset
// name and text 8 the level, so changing one byte after the copy is seen on the next call: option
// 3 set to 1 turns "Intermediate" into "Custom " (with its trailing blank) and level 62 into 67.
TEST(Difficulty, OneChangeFromAPresetIsCustomInTheStatusPanel) {
    settings_block = {};
    // Only REALISM_OPTION_COUNT bytes are copied, filling the options from the Intermediate preset
    // and leaving the rest of the zeroed block as it is.
    std::memcpy(settings_block.realism_options, realism_presets[PRESET_INTERMEDIATE].data(), REALISM_OPTION_COUNT);
    EXPECT_EQ(cc_status_texts()[7], "Intermediate");
    EXPECT_EQ(cc_status_texts()[8], "Level 62");
    settings_block.realism_options[3] = 1;
    EXPECT_EQ(cc_status_texts()[7], "Custom ");
    EXPECT_EQ(cc_status_texts()[8], "Level 67");
}

// Syncing the page brings byte 8, a three-level option at 7, back to 1. Byte 9 at 2 is already in
// range and is kept. Byte 2, a switch, keeps its 9 because any non-zero switch byte already counts
// as on.
TEST(Difficulty, SyncingTheOptionsRepairsAThreeLevelByte) {
    settings_block = {};
    settings_block.realism_options[8] = 7;
    settings_block.realism_options[9] = 2;
    settings_block.realism_options[2] = 9;
    difficulty_sync_page();
    EXPECT_EQ(settings_block.realism_options[8], 1) << "the middle level";
    EXPECT_EQ(settings_block.realism_options[9], 2);
    EXPECT_EQ(settings_block.realism_options[2], 9) << "a switch keeps its byte";
}

// Returns the settings block's own station array, so stores written through it are exactly what
// check_loadout_balance and loadout_apply_choice see.
store_station_entry (&stations())[STORE_STATION_COUNT] { return settings_block.loadout_block; }

// An empty aircraft weighs 25450 lb. Each case's weight is that base plus its stores: a tank adds
// 383 + 1950, an AIM-9 195 (25645), a GBU-10 2052 (27502), and a MK-84 1970 more (29472). A moment
// past 25000 either way tips the result to right or left heavy, and mirrored stations give the
// negative moment. Gun rounds weigh 0.3 lb each: 43500 rounds add 13050 and reach 38500 exactly.
// 67 AIM-9 add 13065 and reach 38515.
TEST(Loadout, WeightAndBalance) {
    struct balance_case {
        const char* what;
        std::vector<std::array<int, 3>> stores;   // station (1 to 9), type, count
        float weight;
        int result;
        const char* radius;   // as the label shows it
    };
    const balance_case cases[] = {
        {"empty", {}, 25450.0f, BALANCE_OK, "502"},
        {"three tanks", {{4, STORE_FUEL, 1}, {5, STORE_FUEL, 1}, {6, STORE_FUEL, 1}}, 25450.0f + 3 * (383 + 1950), BALANCE_OK,
         nullptr},
        {"one AIM-9 on station 1 (moment 3042)", {{1, STORE_AIM_9, 1}}, 25645.0f, BALANCE_OK, nullptr},
        {"one GBU-10 on station 3 (moment 21546)", {{3, STORE_GBU_10, 1}}, 27502.0f, BALANCE_OK, nullptr},
        {"and a MK-84 on station 4 (moment 34548)", {{3, STORE_GBU_10, 1}, {4, STORE_MK_84, 1}}, 29472.0f,
         BALANCE_RIGHT_HEAVY, nullptr},
        {"the same on stations 7 and 6 (moment -34548)", {{7, STORE_GBU_10, 1}, {6, STORE_MK_84, 1}}, 29472.0f,
         BALANCE_LEFT_HEAVY, nullptr},
        {"exactly 38500 lb is not overloaded", {{5, STORE_M61A1, 43500}}, 38500.0f, BALANCE_OK, nullptr},
        {"fifteen pounds more is", {{5, STORE_AIM_9, 67}}, 38515.0f, BALANCE_OVERLOADED, nullptr},
        {"types outside the table and negative counts weigh nothing",
         {{1, 14, 3}, {2, -1, 3}, {3, STORE_MK_84, -2}, {4, 0x10D, 1}}, 25450.0f + 383 + 1950, BALANCE_OK, nullptr},
    };
    // Each case starts from a zeroed block, so stores from the previous case cannot add weight.
    for (const auto& c : cases) {
        settings_block = {};
        // Stations in the table are numbered 1 to 9, and the array is indexed from 0.
        for (const auto& [station, type, count] : c.stores) stations()[station - 1] = {type, count};
        float w = 0, r = 0;
        EXPECT_EQ(check_loadout_balance(stations(), &w, &r), c.result) << c.what;
        EXPECT_FLOAT_EQ(w, c.weight) << c.what;
        // Only the empty case pins the radius. There the label shows " 502": "%4.0f" pads a
        // three-digit number to four characters, so the expectation gets a leading blank.
        if (c.radius != nullptr) {
            char text[16];
            std::snprintf(text, sizeof text, "%4.0f", static_cast<double>(r));
            EXPECT_STREQ(text, (std::string(" ") + c.radius).c_str()) << c.what;
        }
    }
}

// At 38500 lb the result is still OK, and one hundredth more is overloaded. A moment of exactly
// ±25000 is OK, and beyond that it is right or left heavy. The last case is both too heavy and off
// balance, and overloaded is the answer given.
TEST(Loadout, BalanceLimitsAreInclusive) {
    // No loadout of whole stores lands exactly on a moment limit, so the limits are pinned here.
    struct limit_case {
        float weight, moment;
        int result;
    };
    const limit_case cases[] = {
        {38500.0f, 0.0f, BALANCE_OK},        {38500.01f, 0.0f, BALANCE_OVERLOADED},
        {30000.0f, 25000.0f, BALANCE_OK},    {30000.0f, 25000.01f, BALANCE_RIGHT_HEAVY},
        {30000.0f, -25000.0f, BALANCE_OK},   {30000.0f, -25000.01f, BALANCE_LEFT_HEAVY},
        {40000.0f, 30000.0f, BALANCE_OVERLOADED},
    };
    for (const auto& c : cases) EXPECT_EQ(loadout_balance_result(c.weight, c.moment), c.result) << c.weight << " " << c.moment;
}

// A placed store returns 1, writes its type and count into the station and sets loadout_changed. A
// refused store returns 0, leaves the station empty and leaves the flag at 0. The cases cover
// which stations take which types; the gun, STORE_NONE and an index past the ninth station are
// never placed.
TEST(Loadout, PlacingStoresByTypeAndStation) {
    struct place_case {
        const char* what;
        int type, station, count;   // station index from 0
        int placed;
    };
    const place_case cases[] = {
        {"AIM-9 on station 1", STORE_AIM_9, 0, 1, 1},       {"AIM-120 on station 4", STORE_AIM_120, 3, 1, 0},
        {"AGM-65 on station 7", STORE_AGM_65, 6, 3, 1},     {"AGM-88 on station 4", STORE_AGM_88, 3, 1, 0},
        {"GBU-10 on station 6", STORE_GBU_10, 5, 1, 1},     {"MK-82 on station 5", STORE_MK_82, 4, 2, 0},
        {"CBU-72 on station 3", STORE_CBU_72, 2, 2, 1},     {"fuel on station 5", STORE_FUEL, 4, 1, 1},
        {"fuel on station 3", STORE_FUEL, 2, 1, 0},         {"ECM pod on station 9", STORE_ECM_POD, 8, 1, 0},
        {"the gun is never a store", STORE_M61A1, 4, 1, 0}, {"nothing is never placed", STORE_NONE, 4, 0, 0},
        {"a station outside the nine", STORE_AIM_9, 9, 1, 0},
    };
    for (const auto& c : cases) {
        settings_block = {};
        EXPECT_EQ(loadout_apply_choice(c.type, c.station, c.count), c.placed) << c.what;
        // Index 9 lies past the array, so for that case only the return value and the changed flag
        // are checked.
        if (c.station >= 0 && c.station < STORE_STATION_COUNT) {
            EXPECT_EQ(stations()[c.station].store_type, c.placed ? c.type : 0) << c.what;
            EXPECT_EQ(stations()[c.station].count, c.placed ? c.count : 0) << c.what;
        }
        EXPECT_EQ(settings_block.loadout_changed, c.placed) << c.what;
    }
}

TEST(Loadout, NuclearStoreNeedsApprovalAndOnePodMoves) {
    // With a zeroed block no mission gives nuclear approval, so a B-61 on station 5 (index 4) is
    // refused and raises nuclear_store_refused.
    settings_block = {};
    nuclear_store_refused = 0;
    EXPECT_EQ(missions_selected_nuclear_approval(), 0);
    EXPECT_EQ(loadout_apply_choice(STORE_B_61, 4, 1), 0);
    EXPECT_EQ(stations()[4].store_type, 0);
    EXPECT_EQ(nuclear_store_refused, 1);
    EXPECT_EQ(settings_block.loadout_changed, 0);
    // The flag is cleared first so that the next refusal can be told apart. Station 1 turns down
    // the B-61 without raising the flag, which shows the station check comes before the approval
    // check.
    nuclear_store_refused = 0;
    EXPECT_EQ(loadout_apply_choice(STORE_B_61, 0, 1), 0) << "station 1 never takes it";
    EXPECT_EQ(nuclear_store_refused, 0);

    // Only one ECM pod is carried: placing it on station 7 (index 6) empties station 2 (index 1),
    // where it was before.
    EXPECT_EQ(loadout_apply_choice(STORE_ECM_POD, 1, 1), 1);
    EXPECT_EQ(loadout_apply_choice(STORE_ECM_POD, 6, 1), 1);
    EXPECT_EQ(stations()[1].store_type, 0) << "the pod moved to station 7";
    EXPECT_EQ(stations()[6].store_type, STORE_ECM_POD);
    // A station that refuses the pod returns 0 before anything moves, so the pod stays on station
    // 7.
    EXPECT_EQ(loadout_apply_choice(STORE_ECM_POD, 5, 1), 0);
    EXPECT_EQ(stations()[6].store_type, STORE_ECM_POD) << "a pod refused by its station moves nothing";
}

TEST(Loadout, StationPicturesFollowTheChoices) {
    // The picture depends on count as well as type. Two MK-82 have their own file, three AGM-65
    // use the plain agm65 picture, and four MK-82 or no store give null.
    EXPECT_STREQ(loadout_picture_of(STORE_MK_82, 2), "cd:bmps/mk82x2.bmp");
    EXPECT_STREQ(loadout_picture_of(STORE_AGM_65, 3), "cd:bmps/agm65.bmp");
    EXPECT_EQ(loadout_picture_of(STORE_MK_82, 4), nullptr) << "four MK-82 have no picture";
    EXPECT_EQ(loadout_picture_of(STORE_NONE, 0), nullptr);
    // store_choices is ordered list by list. List 0 rows come first, list 1 rows start at index 6
    // and list 2 rows at index 16, so list 1 row 2 must sit at index 8.
    for (size_t i = 0; i < store_choices.size(); ++i) {
        const store_choice& c = store_choices[i];
        EXPECT_EQ(static_cast<size_t>(c.list == 0 ? c.row : (c.list == 1 ? c.row + 6 : c.row + 16)), i) << c.name;
    }
}

// Fixture for the calibration page. The virtual clock is installed before the sandbox is set up,
// and each test starts from a zeroed settings block.
struct Calibration : sandbox_test {
    void SetUp() override {
        virtual_clock();
        sandbox_test::SetUp();
        settings_block = {};
    }
    // Queues one reading per axis as input at time 0, then reads the game port so that
    // calib_readings holds these four values.
    void axes(int x, int y, int rudder, int throttle) {
        feed({{0, "axis stickx " + std::to_string(x)},
              {0, "axis sticky " + std::to_string(y)},
              {0, "axis rudder " + std::to_string(rudder)},
              {0, "axis throttle " + std::to_string(throttle)}});
        calib_read_game_port();
    }
    // Returns the record inside settings_block itself, so tests can set up and inspect it in
    // place.
    static axis_calibration_record& axis(int a) { return settings_block.joystick_calibration[a]; }
};

// Reset opens a window of two counts on either side of each reading. Stick X at 500 gets minimum
// 498 and maximum 502, a 2% dead zone and a gain of 1. The throttle at 900 gets reference 902,
// while idle, detent and full all start at 898.
TEST_F(Calibration, ResetCentreIdleAndMilitaryTakeTheReadings) {
    axes(500, 480, 300, 900);
    ASSERT_EQ(calib_readings[CALIB_STICK_X], 500);
    calib_reset();
    const int readings[] = {500, 480, 300};
    for (int a = 0; a < CALIB_AXES; ++a) {
        EXPECT_EQ(axis(a).minimum, readings[a] - 2);
        EXPECT_EQ(axis(a).maximum, readings[a] + 2);
        EXPECT_EQ(axis(a).dead_zone_percent, 2);
        EXPECT_FLOAT_EQ(axis(a).gain, 1.0f);
    }
    const throttle_calibration_record& t = settings_block.throttle_calibration;
    EXPECT_EQ(t.reference, 902);
    EXPECT_EQ(t.idle, 898);
    EXPECT_EQ(t.detent, 898);
    EXPECT_EQ(t.full, 898);
    // Centre takes the current stick and rudder readings, and idle and detent take the current
    // throttle reading directly, with no ±2 offset.
    axes(510, 470, 320, 100);
    calib_centre();
    EXPECT_EQ(axis(CALIB_STICK_X).centre, 510);
    EXPECT_EQ(axis(CALIB_RUDDER).centre, 320);
    calib_set_idle();
    EXPECT_EQ(t.idle, 100);
    axes(510, 470, 320, 700);
    calib_set_detent();
    EXPECT_EQ(t.detent, 700);
    // A reset at the port's ends stays within the readings a record may hold.
    axes(1, 1, 1, 1);
    // Readings of 1 would give 1 − 2 = −1, so the minimum and the throttle's full position stop at
    // 0.
    calib_reset();
    EXPECT_EQ(axis(CALIB_STICK_X).minimum, 0);
    EXPECT_EQ(t.full, 0);
}

// Each row steps one setting and wraps at its ends. Row 0 is the dead zone, 0 to 100 in ones. Row
// 1 is the curve, 0 to 2. Row 2 is the gain, 0.2 to 2.0 in tenths. A step past either end lands on
// the other end.
TEST_F(Calibration, StepperWraps) {
    struct step_case {
        const char* what;
        int row;
        bool up;
        int dead_zone, curve;
        float gain;
        int dead_zone_after, curve_after;
        float gain_after;
    };
    const step_case cases[] = {
        {"dead zone past 100", 0, true, 100, 0, 1.0f, 0, 0, 1.0f},
        {"dead zone below 0", 0, false, 0, 0, 1.0f, 100, 0, 1.0f},
        {"curve up from 2", 1, true, 0, 2, 1.0f, 0, 0, 1.0f},
        {"curve down from 0", 1, false, 0, 0, 1.0f, 0, 2, 1.0f},
        {"gain down from 0.2", 2, false, 0, 0, 0.2f, 0, 0, 2.0f},
        {"gain up from 2.0", 2, true, 0, 0, 2.0f, 0, 0, 0.2f},
        {"gain up from 1.0", 2, true, 0, 0, 1.0f, 0, 0, 1.1f},
    };
    for (const auto& c : cases) {
        // The record's fields run minimum, maximum, centre, dead zone, curve and gain. Only the
        // last three change between cases.
        axis(CALIB_STICK_Y) = {0, 1000, 500, c.dead_zone, c.curve, c.gain};
        calib_step(c.row, CALIB_STICK_Y, c.up);
        EXPECT_EQ(axis(CALIB_STICK_Y).dead_zone_percent, c.dead_zone_after) << c.what;
        EXPECT_EQ(axis(CALIB_STICK_Y).curve, c.curve_after) << c.what;
        EXPECT_FLOAT_EQ(axis(CALIB_STICK_Y).gain, c.gain_after) << c.what;
    }
    // Ten steps up from 1.00 reach 2.00, or wrap to 0.20 when the sum lands above it.
    axis(CALIB_STICK_X).gain = 1.0f;
    // Adding 0.1 ten times in float can land just above 2.0, which counts as past the top and
    // wraps. For that reason either result is accepted.
    for (int i = 0; i < 10; ++i) calib_step(2, CALIB_STICK_X, true);
    EXPECT_TRUE(std::fabs(axis(CALIB_STICK_X).gain - 2.0f) < 1e-5f || std::fabs(axis(CALIB_STICK_X).gain - 0.2f) < 1e-5f);
    // Without pedals the rudder's steppers do nothing.
    axis(CALIB_RUDDER).dead_zone_percent = 7;
    calib_step(0, CALIB_RUDDER, true);
    EXPECT_EQ(axis(CALIB_RUDDER).dead_zone_percent, 7);
    // Once pedals_fitted is non-zero, the same step raises the rudder's dead zone from 7 to 8.
    settings_block.pedals_fitted = 1;
    calib_step(0, CALIB_RUDDER, true);
    EXPECT_EQ(axis(CALIB_RUDDER).dead_zone_percent, 8);
}

// Readings are clamped into 0 to 1023, so −5 becomes 0 and 1024 and 2000 become 1023. Settings out
// of range go back to their defaults instead of being clamped: dead zone 150 becomes 0, curve 3
// becomes 0 and gain 5.0 becomes 1.0.
TEST_F(Calibration, RangeCheckRepairsTheRecords) {
    axis(CALIB_STICK_X) = {-5, 1024, 2000, 150, 3, 5.0f};
    // Every value here sits exactly on a range end, and each must survive the check.
    axis(CALIB_STICK_Y) = {0, 1023, 512, 100, 2, 0.2f};
    axis(CALIB_RUDDER) = {10, 20, 15, -1, -1, std::nanf("")};
    // The throttle fields run reference, idle, detent and full, so 1500 is clamped to 1023 and −3
    // to 0.
    settings_block.throttle_calibration = {1500, -3, 700, 1023};
    calib_check_ranges();
    const axis_calibration_record& x = axis(CALIB_STICK_X);
    EXPECT_EQ(x.minimum, 0);
    EXPECT_EQ(x.maximum, 1023);
    EXPECT_EQ(x.centre, 1023);
    EXPECT_EQ(x.dead_zone_percent, 0);
    EXPECT_EQ(x.curve, 0);
    EXPECT_FLOAT_EQ(x.gain, 1.0f);
    const axis_calibration_record& y = axis(CALIB_STICK_Y);
    EXPECT_EQ(y.dead_zone_percent, 100) << "the ends of each range are kept";
    EXPECT_EQ(y.curve, 2);
    EXPECT_FLOAT_EQ(y.gain, 0.2f);
    EXPECT_EQ(axis(CALIB_RUDDER).dead_zone_percent, 0);
    EXPECT_FLOAT_EQ(axis(CALIB_RUDDER).gain, 1.0f) << "not a number";
    EXPECT_EQ(settings_block.throttle_calibration.reference, 1023);
    EXPECT_EQ(settings_block.throttle_calibration.idle, 0);
}

// ---- the pilot file ---------------------------------------------------------------------------

struct PilotFile : sandbox_test {
    // The settings names are filled in so that the test for a missing file can show they are taken
    // over when no file is read.
    void SetUp() override {
        sandbox_test::SetUp();
        settings_block = {};
        std::snprintf(settings_block.pilot_callsign, sizeof settings_block.pilot_callsign, "%s", "Rook");
        std::snprintf(settings_block.pilot_name, sizeof settings_block.pilot_name, "%s", "Ada Lind");
    }
    // Builds one flight for the file. Shot i gets weapon entity 100 + i and miss distance 12.5 ×
    // i, so shot 99 is expected at 1237.5.
    static plt_entry_desc entry(const std::string& theater, const std::string& mission, int kind, int shots) {
        plt_entry_desc e = flight_of(theater, mission);
        e.result.mission_kind = kind;
        for (int i = 0; i < shots; ++i) {
            shot_record s{};
            s.weapon_entity = 100 + i;
            s.miss_distance = 12.5f * static_cast<float>(i);
            e.shots.push_back(s);
        }
        return e;
    }
};

// The file is written under the sandbox and read through an "hd:" path that points at the same
// file. The name loses its left padding but keeps the blank inside it. The theater "b c" loses
// every blank. The debrief text comes back verbatim, trailing blank included.
TEST_F(PilotFile, AFileOfTheStoredLayoutReadsIn) {
    pilot_career_block career = new_career();
    career.rank = 3;
    career.pilot_state = 1;
    career.medals[5] = 2;
    std::vector<plt_entry_desc> entries = {entry("theater\\tvx.thr", "cd:theater\\tvx\\active1.mis", 1, 2),
                                           entry("theater\\b c.thr", "cd:theater\\tvx\\train1.mis", 0, 0),
                                           entry("theater\\tvx.thr", "cd:theater\\tvx\\train2.mis", 0, 100)};
    std::strcpy(entries[0].result.skp_debrief_text, "MISSION COMPLETE. ");
    // A callsign of exactly 20 characters has no padding.
    write_file(dir.file("pilots/p.plt"), plt_bytes("Twentycharactername1", "Ada Lind", career, entries));
    cc_read_pilot_file("hd:pilots\\p.plt");
    EXPECT_EQ(cc_pilot_file.present, 1);
    EXPECT_EQ(cc_pilot_file.callsign, "Twentycharactername1");
    EXPECT_EQ(cc_pilot_file.name, "Ada Lind") << "the left padding dropped, the blank inside kept";
    EXPECT_EQ(cc_pilot_file.career.rank, 3);
    EXPECT_EQ(cc_pilot_file.career.medals[5], 2);
    ASSERT_EQ(cc_pilot_file.entries.size(), 3u);
    EXPECT_EQ(cc_pilot_file.entries[0].theater, "theater\\tvx.thr");
    EXPECT_EQ(cc_pilot_file.entries[1].theater, "theater\\bc.thr") << "every blank removed";
    EXPECT_EQ(cc_pilot_file.entries[0].mission, "cd:theater\\tvx\\active1.mis");
    EXPECT_STREQ(cc_pilot_file.entries[0].result.skp_debrief_text, "MISSION COMPLETE. ");
    ASSERT_EQ(cc_pilot_file.entries[0].shots.size(), 2u);
    EXPECT_EQ(cc_pilot_file.entries[0].shots[1].weapon_entity, 101);
    EXPECT_EQ(cc_pilot_file.entries[2].shots.size(), 100u);
    EXPECT_FLOAT_EQ(cc_pilot_file.entries[2].shots[99].miss_distance, 1237.5f);
    // Theaters are listed once each, in the order first seen: the third flight's tvx is not added
    // again.
    const std::vector<std::string> theaters = {"theater\\tvx.thr", "theater\\bc.thr"};
    EXPECT_EQ(cc_pilot_file.theaters, theaters);
}

TEST_F(PilotFile, MissingFileGivesANewCareerWithTheSettingsNames) {
    // present is set to 1 beforehand to show that the reader clears it when the file is absent.
    cc_pilot_file.present = 1;
    cc_read_pilot_file("hd:pilots\\none.plt");
    EXPECT_EQ(cc_pilot_file.present, 0);
    EXPECT_EQ(cc_pilot_file.callsign, "Rook");
    EXPECT_EQ(cc_pilot_file.name, "Ada Lind");
    EXPECT_TRUE(cc_pilot_file.entries.empty());
    EXPECT_TRUE(cc_pilot_file.theaters.empty());
    EXPECT_EQ(cc_pilot_file.career.rank, 0);
}

// Fifteen flights in fifteen different theaters all read in, giving fifteen entries and fifteen
// theaters.
TEST_F(PilotFile, MoreEntriesThanTwelveAllReadIn) {
    std::vector<plt_entry_desc> entries;
    for (int i = 0; i < 15; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back(entry(std::string("theater\\t").append(n).append(".thr"), std::string("m").append(n), 1, 1));
    }
    write_file(dir.file("pilots/p.plt"), plt_bytes("Rook", "Ada", new_career(), entries));
    cc_read_pilot_file("hd:pilots\\p.plt");
    EXPECT_EQ(cc_pilot_file.entries.size(), 15u);
    EXPECT_EQ(cc_pilot_file.theaters.size(), 15u);
    EXPECT_EQ(cc_pilot_file.entries[14].mission, "m14");
}

TEST_F(PilotFile, ShortFilesAndCountsOutOfRangeAreCorrupt) {
    const std::string good = plt_bytes("Rook", "Ada", new_career(), {entry("t", "m", 0, 3)});
    // Overwrites four bytes at the given offset with a native-order int32, so a count can be
    // corrupted without changing the file's length.
    auto with_count = [&](size_t at, int32_t v) {
        std::string b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // The shot count is the last four bytes of the first entry's fixed part, just as the entry
    // count is the last four bytes of the header.
    const size_t shot_count_at = PLT_HEADER_SIZE + PLT_ENTRY_SIZE - 4;
    struct corrupt_case {
        const char* what;
        std::string bytes;
        int step;
    };
    // The step in the message tells where reading stopped. Step 1 covers the header, names and
    // career, step 2 the entry count, step 3 an entry's result, step 4 its shot count and step 5
    // the shots. The shot count may run from 0 to 100.
    const corrupt_case cases[] = {
        {"empty", "", 1},
        {"names only", good.substr(0, 40), 1},
        {"career cut", good.substr(0, 100), 1},
        {"no count", good.substr(0, PLT_HEADER_SIZE - 4), 2},
        {"negative count", with_count(PLT_HEADER_SIZE - 4, -1), 2},
        {"more entries than the file holds", with_count(PLT_HEADER_SIZE - 4, 2), 3},
        {"a huge count", with_count(PLT_HEADER_SIZE - 4, 0x7fffffff), 3},
        {"result cut", good.substr(0, PLT_HEADER_SIZE + 300), 3},
        {"no shot count", good.substr(0, shot_count_at), 4},
        {"101 shots", with_count(shot_count_at, 101), 4},
        {"negative shots", with_count(shot_count_at, -3), 4},
        {"shots cut", good.substr(0, good.size() - 1), 5},
        // Bytes the count leaves out: a count that lost entries.
        {"a byte after the last entry", good + std::string(1, '\0'), 2},
        {"an entry after the count", with_count(PLT_HEADER_SIZE - 4, 0), 2},
    };
    for (const auto& c : cases) {
        write_file(dir.file("pilots/p.plt"), c.bytes);
        const fatal_error e = fatal_of([] { cc_read_pilot_file("hd:pilots\\p.plt"); });
        EXPECT_EQ(e.message, "FILE IO ERROR [SKP." + std::to_string(c.step) + "]. PLT file corrupted. Delete pilots/p.plt")
            << c.what;
    }
}

// The same damaged file reports a restore only when p.bak itself reads whole. A missing or cut
// backup still says to delete the file.
TEST_F(PilotFile, ADamagedFileWithAWholeBackupPointsAtTheRestoreNotAtDeleting) {
    const std::string good = plt_bytes("Rook", "Ada", new_career(), {entry("t", "m", 0, 3)});
    write_file(dir.file("pilots/p.plt"), good.substr(0, 100));
    struct backup_case {
        const char* what;
        std::string backup;   // empty: none
        const char* message;
    };
    const backup_case cases[] = {
        {"no backup", "", "FILE IO ERROR [SKP.1]. PLT file corrupted. Delete pilots/p.plt"},
        {"a damaged backup", good.substr(0, 200), "FILE IO ERROR [SKP.1]. PLT file corrupted. Delete pilots/p.plt"},
        {"a whole backup", good,
         "FILE IO ERROR [SKP.1]. PLT file corrupted. Restore from backup pilots/p.bak over pilots/p.plt"},
    };
    for (const auto& c : cases) {
        // Each case removes the backup left by the case before it, so only that case's backup is
        // seen.
        std::filesystem::remove(dir.file("pilots/p.bak"));
        if (!c.backup.empty()) write_file(dir.file("pilots/p.bak"), c.backup);
        EXPECT_EQ(fatal_of([] { cc_read_pilot_file("hd:pilots\\p.plt"); }).message, c.message) << c.what;
    }
    // This runs after the whole backup is in place. A missing file gets the step-less code [SKP]
    // and the restore text.
    EXPECT_EQ(fatal_of([] { plt_raise_corrupt(PLT_MISSING, "hd:pilots\\p.plt"); }).message,
              "FILE IO ERROR [SKP]. PLT file not found. Restore from backup pilots/p.bak over pilots/p.plt");
}

// Step 0 cases are careers the program could write and must read whole. The rest must fail at the
// step that reads the bad field: 1 for names and career fields, 3 for a flight's result. A year
// may run from 0 to 9999, day 1 to 31 and month 1 to 12. A flight time must be a number from 0 to
// FLIGHT_TIME_MAX. The aircraft state may be 0 to 2, and success only 0 or 1.
TEST_F(PilotFile, AFieldNoCareerHoldsIsDamagedAtTheStepThatReadsIt) {
    pilot_career_block career = new_career();
    career.rank = 1;
    career.pilot_state = 1;
    career.flight_time = 600.0f;
    career.missions_completed = 1;
    plt_entry_desc flown = entry("theater\\tvx.thr", "cd:theater\\tvx\\train1.mis", 0, 2);
    flown.result.flight_time = 600.0f;
    flown.result.success = 1;
    const std::string good = plt_bytes("Rook", "Ada Lind", career, {flown});
    struct field_case {
        const char* what;
        std::function<void(pilot_career_block&, mission_result_block&, std::string& callsign, std::string& name)> change;
        int step;   // 0: a career the program can write, read whole
    };
    // The lambdas take generic auto& for the blocks a case does not touch, so each one names only
    // the field it changes.
    const field_case cases[] = {
        {"as written", [](auto&, auto&, auto&, auto&) {}, 0},
        {"the last rank and state", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank = 5, c.pilot_state = 3; }, 0},
        {"the last day of a year", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank_date = {31, 12, 9999}; }, 0},
        {"a year without its century", [](auto&, mission_result_block& r, auto&, auto&) { r.flight_date = {1, 1, 0}; }, 0},
        {"a lost aircraft", [](auto&, mission_result_block& r, auto&, auto&) { r.aircraft = 2; }, 0},
        {"a blank callsign", [](auto&, auto&, std::string& callsign, auto&) { callsign = ""; }, 1},
        {"a blank name", [](auto&, auto&, auto&, std::string& name) { name = "    "; }, 1},
        {"a rank past general", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank = 6; }, 1},
        {"a state past retired", [](pilot_career_block& c, auto&, auto&, auto&) { c.pilot_state = 4; }, 1},
        {"day 0", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank_date.day = 0; }, 1},
        {"day 32", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank_date.day = 32; }, 1},
        {"month 13", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank_date.month = 13; }, 1},
        {"a negative year", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank_date.year = -1; }, 1},
        {"a year of five digits", [](pilot_career_block& c, auto&, auto&, auto&) { c.rank_date.year = 10000; }, 1},
        {"a negative flight time", [](pilot_career_block& c, auto&, auto&, auto&) { c.flight_time = -1.0f; }, 1},
        {"a flight time that is no number", [](pilot_career_block& c, auto&, auto&, auto&) { c.flight_time = NAN; }, 1},
        {"the longest flight time", [](pilot_career_block& c, auto&, auto&, auto&) { c.flight_time = FLIGHT_TIME_MAX; }, 0},
        {"a flight time past the longest",
         [](pilot_career_block& c, auto&, auto&, auto&) { c.flight_time = std::nextafter(FLIGHT_TIME_MAX, INFINITY); }, 1},
        {"an endless flight time", [](pilot_career_block& c, auto&, auto&, auto&) { c.flight_time = INFINITY; }, 1},
        {"a negative kill count", [](pilot_career_block& c, auto&, auto&, auto&) { c.air_kills = -1; }, 1},
        {"a negative medal count", [](pilot_career_block& c, auto&, auto&, auto&) { c.medals[3] = -2; }, 1},
        {"a flight of month 0", [](auto&, mission_result_block& r, auto&, auto&) { r.flight_date.month = 0; }, 3},
        {"an aircraft state past lost", [](auto&, mission_result_block& r, auto&, auto&) { r.aircraft = 3; }, 3},
        {"a success flag of 2", [](auto&, mission_result_block& r, auto&, auto&) { r.success = 2; }, 3},
        {"a negative round count", [](auto&, mission_result_block& r, auto&, auto&) { r.gun_misses = -5; }, 3},
        {"a negative flight's time", [](auto&, mission_result_block& r, auto&, auto&) { r.flight_time = -0.5f; }, 3},
        {"the longest flight", [](auto&, mission_result_block& r, auto&, auto&) { r.flight_time = FLIGHT_TIME_MAX; }, 0},
        {"a flight of 3.4e38 s", [](auto&, mission_result_block& r, auto&, auto&) { r.flight_time = 3.4e38f; }, 3},
        {"a negative medal flag", [](auto&, mission_result_block& r, auto&, auto&) { r.medals[1] = -1; }, 3},
    };
    for (const auto& c : cases) {
        // Each case works on fresh copies of the good career and flight, so changes never pile up
        // from one case to the next.
        pilot_career_block k = career;
        plt_entry_desc e = flown;
        std::string callsign = "Rook", name = "Ada Lind";
        c.change(k, e.result, callsign, name);
        write_file(dir.file("pilots/p.plt"), plt_bytes(callsign, name, k, {e}));
        if (c.step == 0) {
            cc_read_pilot_file("hd:pilots\\p.plt");
            EXPECT_EQ(cc_pilot_file.present, 1) << c.what;
            continue;
        }
        const fatal_error err = fatal_of([] { cc_read_pilot_file("hd:pilots\\p.plt"); });
        EXPECT_EQ(err.message, "FILE IO ERROR [SKP." + std::to_string(c.step) + "]. PLT file corrupted. Delete pilots/p.plt")
            << c.what;
    }
    // Files of one byte throughout, of a career's length.
    for (const char fill : {'\0', '\xff', ' '}) {
        write_file(dir.file("pilots/p.plt"), std::string(good.size(), fill));
        plt_file_record f;
        EXPECT_EQ(plt_read_file("hd:pilots\\p.plt", f), PLT_READ_CAREER) << static_cast<int>(fill);
    }
    plt_file_record none;
    EXPECT_EQ(plt_read_file("hd:pilots\\none.plt", none), PLT_MISSING);
}

// A date prints as month name, day and year, with the year as stored, so 96, 1996 and 0 each print
// unchanged. Month 13 or month 0 prints "NA".
TEST(RecordTexts, DatesTimesAndShares) {
    struct date_case {
        plt_date date;
        const char* text;
    };
    const date_case dates[] = {{{15, 6, 96}, "JUN 15 96"}, {{1, 1, 1996}, "JAN 1 1996"}, {{31, 12, 0}, "DEC 31 0"},
                               {{3, 13, 97}, "NA 3 97"},   {{0, 0, 0}, "NA 0 0"}};
    for (const auto& c : dates) EXPECT_EQ(record_date_text(c.date), c.text);
    // Seconds become hours and minutes, with seconds dropped: 3725 s is 1 h 2 min 5 s, which
    // prints "01:02". 90000 s prints as 25 h, and a negative time prints as zero.
    EXPECT_EQ(record_time_text(0.0f), "00:00");
    EXPECT_EQ(record_time_text(3725.0f), "01:02");
    EXPECT_EQ(record_time_text(90000.0f), "25:00") << "whole hours, not wrapped at a day";
    EXPECT_EQ(record_time_text(-5.0f), "00:00");
    EXPECT_EQ(record_time_text(FLIGHT_TIME_MAX), "555555:33") << "the longest career a pilot file holds";
    // The share is the first count over the sum of both: 1 and 2 give 1/3, shown as 33%. With no
    // counts at all it shows "NA". Two counts of 2e9 sum past the int32 range yet must still give
    // 50%.
    EXPECT_EQ(record_share_text(0, 0), "NA");
    EXPECT_EQ(record_share_text(1, 2), "33%");
    EXPECT_EQ(record_share_text(0, 7), "0%");
    EXPECT_EQ(record_share_text(5, 0), "100%");
    EXPECT_EQ(record_share_text(2000000000, 2000000000), "50%") << "no overflow";
}

}  // namespace
