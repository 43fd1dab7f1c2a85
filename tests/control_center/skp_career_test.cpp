// The end of a mission: the pilot file rewritten with the flight first, the debrief, the aircraft
// and the pilot, medals, promotion and retirement, and the save section's copy of the career.
#include "control_center/difficulty.h"
#include "formats/byte_writer.h"
#include "frame/misc.h"
#include "sim/atmos.h"
#include "sim/save.h"
#include "skp_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using skp_test::padded;
using skp_test::PILOT_FILE;
using skp_test::set_text;
using skp_test::skp_fixture;
using skp_test::TEMP_FILE;

// Fixture for tests that run a flight to end_mission() and then read back the pilot file it wrote,
// through pilot() for the parsed record and pilot_bytes() for the raw bytes.
struct EndOfMission : skp_fixture {
    // A flight that met its objectives, as the evaluation leaves it.
    static void succeed() {
        // The evaluation message is what sets te_block.skp_mission_success. An ASSERT inside a
        // helper returns only from the helper, so a failure here is reported but the calling test
        // goes on.
        skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
        ASSERT_EQ(te_block.skp_mission_success, 1);
    }
    // The flight just ended is written as the first entry, so entry 0 holds its debrief. at()
    // throws if the file has no entries.
    std::string debrief() const { return pilot().entries.at(0).result.skp_debrief_text; }
};

TEST_F(EndOfMission, ANewPilotsFirstFlightStartsTheFile) {
    // The clock at the end of the mission becomes the flight time, so 321.5 appears in both the
    // career total and the entry.
    world_tables.sim_time = 321.5f;
    // One realism option is changed so that the expected difficulty, computed further down from
    // these same settings, comes from the settings rather than from the fixture's defaults.
    settings_block.realism_options[4] = 1;
    // Each message carries a single int32. The 30 hits and 70 misses go straight into the career's
    // gun counters.
    skp_handle_message(SKP_CODE_GUN_HITS, std::array<int32_t, 1>{30}.data());
    skp_handle_message(SKP_CODE_GUN_MISSES, std::array<int32_t, 1>{70}.data());
    // This gives the entry one shot record, with weapon entity 150.
    shoot(0, -1, 150);
    succeed();
    end_mission();
    const std::string bytes = pilot_bytes();
    // At least a header, one entry and one shot record must be present before the substr() calls
    // below can run.
    ASSERT_GE(bytes.size(), PLT_HEADER_SIZE + PLT_ENTRY_SIZE + sizeof(shot_record));
    // Callsign and name come first, each in a 20-byte field.
    EXPECT_EQ(bytes.substr(0, 40), padded("Anvil", 20) + padded("Mira Holt", 20));
    // The entry starts with the theater and mission names, each in an 80-byte field.
    EXPECT_EQ(bytes.substr(PLT_HEADER_SIZE, 160), padded(skp_test::THEATER, 80) + padded(skp_test::MISSION_ONE, 80));
    const plt_file_record f = pilot();
    EXPECT_EQ(bytes.size(), PLT_HEADER_SIZE + PLT_ENTRY_SIZE + sizeof(shot_record)) << "nothing after the last shot";
    // Rank 1 is captain, matching the promotion clause in the debrief.
    EXPECT_EQ(f.career.rank, 1) << "the theater's one lieutenant mission, flown with success";
    EXPECT_EQ(f.career.pilot_state, 1) << "active duty";
    // The new rank is dated on the same day the flight is dated (day 15, checked below).
    EXPECT_EQ(f.career.rank_date.day, 15);
    EXPECT_EQ(f.career.rank_date.month, 6);
    EXPECT_EQ(f.career.rank_date.year, 96);
    EXPECT_FLOAT_EQ(f.career.flight_time, 321.5f);
    EXPECT_EQ(f.career.missions_completed, 1);
    EXPECT_EQ(f.career.gun_hits, 30);
    EXPECT_EQ(f.career.gun_misses, 70);
    // A pilot with a single flight has an average difficulty equal to that flight's difficulty.
    const int level = difficulty_level(difficulty_options_of(settings_block));
    EXPECT_EQ(f.career.average_difficulty, level);
    ASSERT_EQ(f.entries.size(), 1u);
    const mission_result_block& r = f.entries[0].result;
    EXPECT_EQ(r.mission_kind, 1);
    EXPECT_EQ(r.flight_date.day, 15);
    EXPECT_FLOAT_EQ(r.flight_time, 321.5f);
    EXPECT_EQ(r.success, 1);
    EXPECT_EQ(r.difficulty, level);
    // Aircraft state 0 means the aircraft came back undamaged.
    EXPECT_EQ(r.aircraft, 0);
    EXPECT_STREQ(r.skp_debrief_text, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! PROMOTION TO CAPTAIN APPROVED. ");
    ASSERT_EQ(f.entries[0].shots.size(), 1u);
    EXPECT_EQ(f.entries[0].shots[0].weapon_entity, 150);
    // The rewrite goes through a temporary file, and that file must be gone once the pilot file is
    // in place.
    EXPECT_FALSE(file_exists(dir.file(TEMP_FILE)));

    // The Control Center's reader takes it byte for byte.
    cc_read_pilot_file("hd:pilots\\tvnp0001.plt");
    EXPECT_EQ(cc_pilot_file.present, 1);
    EXPECT_EQ(cc_pilot_file.callsign, "Anvil");
    EXPECT_EQ(cc_pilot_file.name, "Mira Holt");
    ASSERT_EQ(cc_pilot_file.entries.size(), 1u);
    EXPECT_EQ(cc_pilot_file.entries[0].mission, skp_test::MISSION_ONE);
    // The two career records must match byte for byte, padding included.
    EXPECT_EQ(std::memcmp(&cc_pilot_file.career, &f.career, sizeof f.career), 0);
}

// The stored layout field by field, little-endian, independent of the records' packing: the
// names right-aligned, the career, the count, then the entry with its block and its shot.
TEST_F(EndOfMission, ThePilotFileIsWrittenFieldByField) {
    // An enemy aircraft at (3000, 4000, 1000) with model 103. Both numbers reappear in the shot
    // record: its distance is sqrt(9e6 + 16e6 + 1e6) = sqrt(26e6), about 5099 ft.
    place(5, ENTITY_AIRCRAFT, 2, 3000.0, 4000.0, 1000.0f, 103);
    // The bomb is the weapon, with model 207. The shot record stores 207 and a 1 right after it.
    place(150, ENTITY_BOMB, 1, 0.0, 0.0, 0.0f, 207);
    // A velocity of (400, 300) is a speed of 500. It is passed to atmos_air_data at altitude 0 to
    // get the Mach number the shot record should hold.
    world_tables.entity_velocity[0][0] = 400.0f;
    world_tables.entity_velocity[0][1] = 300.0f;
    float mach = 0.0f, density = 0.0f, pressure = 0.0f;
    atmos_air_data(500.0f, 0.0f, &mach, &density, &pressure);
    // This guards that the speed gives a real Mach number, so the comparison below cannot pass on
    // zeros.
    ASSERT_GT(mach, 0.4f);
    // The shot is timed at 12.5, which is stored in the shot record.
    world_tables.sim_time = 12.5f;
    shoot(0, 5, 150);
    // The report's values 7, 0.5, 2.0 and 30.0 appear near the end of the expected shot record, in
    // the order 2.0, 7, 0.5, 30.0.
    report(1, 150, 7, 0.5f, 2.0f, 30.0f);
    skp_handle_message(SKP_CODE_GUN_HITS, std::array<int32_t, 1>{30}.data());
    skp_handle_message(SKP_CODE_GUN_MISSES, std::array<int32_t, 1>{70}.data());
    // The clock moves on to 321.5 before the mission ends, so the flight time differs from the
    // shot time.
    world_tables.sim_time = 321.5f;
    succeed();
    end_mission();
    const int32_t level = difficulty_level(difficulty_options_of(settings_block));
    const char* debrief_text = "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! PROMOTION TO CAPTAIN APPROVED. ";

    // The expected file is built independently, one field at a time, and compared whole at the
    // end.
    byte_writer w;
    w.raw(padded("Anvil", 20));
    w.raw(padded("Mira Holt", 20));
    w.u8(1);                      // rank: promoted to captain
    w.u8(1);                      // active
    // Two zero bytes follow the rank and state bytes.
    w.u16(0);
    for (int32_t v : {15, 6, 96}) w.i32(v);   // rank date
    w.f32(321.5f);
    w.i32(1);                     // missions completed
    for (int32_t v : {0, 0, 0, 0}) w.i32(v);  // air, surface, friendly kills, aircraft lost
    // The single bomb shot is counted as a bomb hit.
    for (int32_t v : {0, 0, 30, 70, 1, 0}) w.i32(v);   // missiles, gun rounds, bombs: hit, missed
    w.i32(level);
    // Six medal counts, all zero.
    for (int m = 0; m < 6; ++m) w.i32(0);
    w.i32(1);                     // entries
    w.raw(padded(skp_test::THEATER, 80));
    w.raw(padded(skp_test::MISSION_ONE, 80));
    w.i32(1);                     // active duty
    for (int32_t v : {15, 6, 96}) w.i32(v);
    w.f32(321.5f);
    // The result holds nine counts, where the career holds ten.
    for (int32_t v : {0, 0, 0, 0, 0, 30, 70, 1, 0}) w.i32(v);
    w.i32(level);
    for (int m = 0; m < 6; ++m) w.i32(0);
    w.u8(0);                      // aircraft undamaged
    w.u8(1);                      // success
    // The debrief is written into its fixed DEBRIEF_TEXT_SIZE field.
    w.text(debrief_text, DEBRIEF_TEXT_SIZE);
    w.i32(1);                     // shots
    w.i32(150);
    w.i32(0);
    w.i32(5);
    w.f32(12.5f);
    w.i32(207);
    w.u8(1);
    // Three zero bytes follow the single byte before them.
    w.raw(std::string(3, '\0'));
    w.i32(1);
    w.f32(mach);
    w.f32(0.0f);                  // altitude
    w.u8(2);
    w.raw(std::string(3, '\0'));
    w.i32(103);
    // This is the computed 5099 ft distance, rounded to float.
    w.f32(static_cast<float>(std::sqrt(3000.0 * 3000.0 + 4000.0 * 4000.0 + 1000.0 * 1000.0)));
    w.f32(0.0f);                  // aspect of a target standing still
    w.f32(2.0f);
    w.i32(7);
    w.f32(0.5f);
    w.f32(30.0f);                 // a bomb keeps its reported miss distance
    // Any difference, including an extra or missing byte, fails the test.
    EXPECT_EQ(pilot_bytes(), w.bytes);
}

TEST_F(EndOfMission, ReflyingAMissionMovesItFirstAndReplacesItsResult) {
    // A mission is matched whether it is stored under the current name or under another path form
    // of the same file.
    struct refly_case {
        const char* name;
        const char* stored_as;
    };
    // The second case stores the mission with a drive prefix and backslashes, and the scorekeeper
    // must still treat it as the same mission.
    const refly_case cases[] = {{"the same name", skp_test::MISSION_ONE}, {"its hd: form", "hd:theater\\tvx\\m1.mis"}};
    for (const auto& c : cases) {
        // Here entry() takes the mission, a success flag, a difficulty and a shot count. The
        // flight being replaced has difficulty 90, and the one kept has 40 and two shots.
        plt_file_record old = career_of(1, {entry(skp_test::MISSION_TWO, 1, 40, 2), entry(c.stored_as, 0, 90, 3)});
        // 65 is the average of 40 and 90, the two flights already in the file.
        old.career.average_difficulty = 65;
        write_pilot(old);
        // The scorekeeper is reset so that each pass starts a new flight against the file just
        // written.
        skp_init();
        shoot(0, -1, 150);
        end_mission();
        const plt_file_record f = pilot();
        // The reflown mission replaces its old entry rather than adding a third one.
        ASSERT_EQ(f.entries.size(), 2u) << c.name;
        // The new flight is stored first, under the current mission name.
        EXPECT_EQ(f.entries[0].mission, padded(skp_test::MISSION_ONE, 80)) << c.name;
        EXPECT_EQ(f.entries[0].shots.size(), 1u) << c.name;
        EXPECT_EQ(f.entries[1].mission, padded(skp_test::MISSION_TWO, 80)) << c.name;
        EXPECT_EQ(f.entries[1].shots.size(), 2u) << c.name;
        const int level = difficulty_level(difficulty_options_of(settings_block));
        // The new average drops the replaced 90 and averages the new flight with 40.
        EXPECT_EQ(f.career.average_difficulty, (level + 40) / 2) << c.name << ": the replaced flight does not count";
    }
    // Another theater's mission of the same name is another mission.
    plt_file_record old = career_of(1, {entry(skp_test::MISSION_ONE, 1, 40)});
    old.entries[0].theater = padded("theater\\other.thr", 80);
    write_pilot(old);
    skp_init();
    end_mission();
    // A different theater makes it a different mission, so the new flight is added alongside it.
    EXPECT_EQ(pilot().entries.size(), 2u);
}

TEST_F(EndOfMission, TheCallsignComesFromTheFileWholeAndTheNameFromTheSettings) {
    plt_file_record old = career_of(0, {});
    // This callsign fills all 20 bytes and has no terminator.
    old.callsign = "Twentycharactername1";
    // The name stored in the file does not matter; the name written comes from the settings.
    old.name = padded("Mira Holt", 20);
    write_pilot(old);
    end_mission();
    const std::string bytes = pilot_bytes();
    // The callsign is kept whole at 20 bytes, and the name is the one from the settings.
    EXPECT_EQ(bytes.substr(0, 40), "Twentycharactername1" + padded("Mira Holt", 20));
    cc_read_pilot_file("hd:pilots\\tvnp0001.plt");
    EXPECT_EQ(cc_pilot_file.callsign, "Twentycharactername1");

    // Names that fill their settings fields to the last byte, without an end, stay in their fields.
    plt_file_record named = pilot();
    named.name = "Twentycharactername2";
    write_pilot(named);
    // memcpy writes exactly 20 bytes, with no terminator after them.
    std::memcpy(settings_block.pilot_name, "Twentycharactername2", 20);
    // The prefix, 73 'x' characters and the suffix make 3 + 73 + 4 = 80 bytes, the field's full
    // width.
    const std::string long_mission = "cd:" + std::string(73, 'x') + ".mis";
    std::memcpy(settings_block.main_mission_file_name, long_mission.data(), 80);
    skp_init();
    end_mission();
    const plt_file_record f = pilot();
    // Reading the name stops at the end of its field and does not run into the next setting.
    EXPECT_EQ(f.name, "Twentycharactername2");
    // The long mission is a different mission from MISSION_ONE, flown earlier in this test, so it
    // is added as a second entry.
    ASSERT_EQ(f.entries.size(), 2u);
    EXPECT_EQ(f.entries[0].mission, long_mission);
    EXPECT_EQ(f.entries[1].mission, padded(skp_test::MISSION_ONE, 80));
}

TEST_F(EndOfMission, AnotherPilotsFileIsNeitherBackedUpNorWrittenAndItIsSaid) {
    // Settings that name Mira with Tomas's file (a flight started straight from them): the career
    // stored under his name, in the file, or in its backup where the file is damaged or missing.
    const std::string backup_file = "pilots/tvnp0001.bak";
    // A career that belongs to Tomas: his name and one flight of MISSION_TWO.
    plt_file_record tomas = career_of(1, {entry(skp_test::MISSION_TWO, 1, 50, 2)});
    tomas.name = padded("Tomas Varga", PLT_SHORT_FIELD);
    struct owner_case {
        const char* what;
        std::optional<std::string> pilot_file, backup;   // no file when unset
    };
    // In each case the career found (in the file or in the backup) is Tomas's, while the settings
    // name Mira.
    const owner_case cases[] = {
        {"his pilot file", plt_format(tomas), std::nullopt},
        {"his pilot file, and a backup of Mira's", plt_format(tomas), plt_format(career_of(0, {}))},
        {"his backup, the pilot file damaged", std::string(300, '\0'), plt_format(tomas)},
        {"his backup, the pilot file gone", std::nullopt, plt_format(tomas)},
    };
    for (const owner_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed first, so a case only sees the files it writes.
        for (const char* f : {PILOT_FILE, "pilots/tvnp0001.bak"}) std::filesystem::remove(dir.file(f));
        if (c.pilot_file) write_file(dir.file(PILOT_FILE), *c.pilot_file);
        if (c.backup) write_file(dir.file(backup_file), *c.backup);
        error_clear_notes();
        skp_init();
        skp_flight_begins();
        succeed();
        end_mission();
        // Each file that existed is left exactly as it was, and each one that was missing is still
        // missing.
        EXPECT_EQ(file_exists(dir.file(PILOT_FILE)) ? pilot_bytes() : "", c.pilot_file.value_or(""));
        EXPECT_EQ(file_exists(dir.file(backup_file)) ? read_file(dir.file(backup_file)) : "", c.backup.value_or(""));
        EXPECT_FALSE(file_exists(dir.file(TEMP_FILE)));
        // A single note names both pilots and the file.
        EXPECT_EQ(exit_report_notes(),
                  "torvane: Flight of \"Mira Holt\" not recorded, the pilot file is \"Tomas Varga\"'s: pilots/tvnp0001.plt\n");
        // The debrief is still built, even though it is not recorded.
        EXPECT_EQ(std::string(skp_state.result.skp_debrief_text).rfind("CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ", 0), 0u)
            << "the debrief is built";
    }
    // No pilot named: a career without a name is one no reader takes.
    for (const char* f : {PILOT_FILE, "pilots/tvnp0001.bak"}) std::filesystem::remove(dir.file(f));
    // An empty first byte leaves the settings with no pilot name at all.
    settings_block.pilot_name[0] = '\0';
    error_clear_notes();
    skp_init();
    end_mission();
    EXPECT_FALSE(file_exists(dir.file(PILOT_FILE)));
    // In this case the note names qm_exp.dat.
    EXPECT_EQ(exit_report_notes(), "torvane: Flight not recorded, no pilot is named: qm_exp.dat\n");
}

TEST_F(EndOfMission, AFileCutShortIsCorruptAndLeftAsItWas) {
    const std::string good = plt_format(career_of(2, {entry(skp_test::MISSION_TWO, 1, 50, 3)}));
    // Returns a copy of the good file with the four bytes at the given offset replaced by the
    // bytes of v.
    auto with_i32 = [&](size_t at, int32_t v) {
        std::string b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // The shot count is the last four bytes of an entry.
    const size_t shot_count_at = PLT_HEADER_SIZE + PLT_ENTRY_SIZE - 4;
    struct corrupt_case {
        const char* name;
        std::string bytes;
        int step;
    };
    // The step number shows where reading stopped: 1 in the career, 2 at the entry count or at
    // trailing bytes, 3 in an entry, 4 at the shot count, 5 in a shot. A count of 0 with an entry
    // still present fails at step 2, as trailing bytes do. A count of 101 fails at step 4.
    const corrupt_case cases[] = {
        {"empty", "", 1},
        {"career cut", good.substr(0, 60), 1},
        {"no entry count", good.substr(0, PLT_HEADER_SIZE - 2), 2},
        {"negative entry count", with_i32(PLT_HEADER_SIZE - 4, -1), 2},
        {"a name cut", good.substr(0, PLT_HEADER_SIZE + 100), 3},
        {"result cut", good.substr(0, PLT_HEADER_SIZE + 400), 3},
        {"two entries counted", with_i32(PLT_HEADER_SIZE - 4, 2), 3},
        {"no entry counted", with_i32(PLT_HEADER_SIZE - 4, 0), 2},
        {"a byte after the last entry", good + "x", 2},
        {"no shot count", good.substr(0, shot_count_at + 1), 4},
        {"101 shots", with_i32(shot_count_at, 101), 4},
        {"negative shots", with_i32(shot_count_at, -1), 4},
        {"a shot cut", good.substr(0, good.size() - 10), 5},
    };
    for (const auto& c : cases) {
        write_file(dir.file(PILOT_FILE), c.bytes);
        skp_init();
        // fatal_of catches the program-ending error so that its message can be checked.
        const fatal_error e = fatal_of([] { end_mission(); });
        EXPECT_EQ(e.message, "FILE IO ERROR [SKP." + std::to_string(c.step) + "]. PLT file corrupted. Delete " + PILOT_FILE)
            << c.name;
        // A corrupt file is never overwritten.
        EXPECT_EQ(pilot_bytes(), c.bytes) << c.name;
        EXPECT_FALSE(file_exists(dir.file(TEMP_FILE))) << c.name;
    }
}

TEST_F(EndOfMission, APilotFileThatCannotBeReadIsNotTakenForANewPilot) {
    // A directory stands where the file should be: it is there, yet nothing can be read from it.
    std::filesystem::create_directories(dir.file(PILOT_FILE));
    // Failing to read an existing file is fatal. It is not treated as a missing file, which would
    // start a new career.
    const fatal_error e = fatal_of([] { end_mission(); });
    EXPECT_EQ(e.message, std::string("FILE IO ERROR [SKP]. Could not open pilot scoring file, ") + PILOT_FILE);
    // The directory is neither removed nor replaced.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(PILOT_FILE)));
    EXPECT_FALSE(file_exists(dir.file(TEMP_FILE)));
}

TEST_F(EndOfMission, ATemporaryNameThatCannotBeMadeKeepsTheOldFile) {
    const std::string old = plt_format(career_of(2, {entry(skp_test::MISSION_TWO, 1, 50, 3)}));
    write_file(dir.file(PILOT_FILE), old);
    // A directory sits where the temporary file would be created, so that file cannot be opened.
    std::filesystem::create_directories(dir.file(TEMP_FILE));
    const fatal_error e = fatal_of([] { end_mission(); });
    EXPECT_EQ(e.message, std::string("FILE IO ERROR [SKP]. Could not open temp pilot scoring file, ") + TEMP_FILE);
    // The old file is kept byte for byte.
    EXPECT_EQ(pilot_bytes(), old);

    // A path this short is rejected, with its own message, as unusable for building the temporary
    // name.
    set_text(settings_block.pilot_file_path, "a.b");
    const fatal_error short_name = fatal_of([] { end_mission(); });
    EXPECT_EQ(short_name.message, "FILE IO ERROR [SKP]. Bad temp pilot file name, a.b");
}

TEST_F(EndOfMission, WithoutAFlightTheFileIsLeftByteForByte) {
    const std::string old = plt_format(career_of(0, {entry(skp_test::MISSION_TWO, 1, 50, 3)}));
    write_file(dir.file(PILOT_FILE), old);
    // Clearing flight_flown makes this an end with no flight.
    flight_flown = 0;
    succeed();
    end_mission();
    EXPECT_EQ(pilot_bytes(), old);
    // The debrief is built all the same.
    EXPECT_STREQ(skp_state.result.skp_debrief_text, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! PROMOTION TO CAPTAIN APPROVED. ")
        << "the debrief is built all the same";
    // With no file present, an end without a flight does not create one either.
    std::filesystem::remove(dir.file(PILOT_FILE));
    end_mission();
    EXPECT_FALSE(file_exists(dir.file(PILOT_FILE)));
}

TEST_F(EndOfMission, LandingNearAndFarFromAFriendlyBase) {
    struct landing_case {
        const char* name;
        double distance;
        uint8_t base_side;
        uint8_t aircraft;
        int lost;
    };
    // Each base is placed at (0.6 d, 0.8 d), exactly d from the origin since 0.36 + 0.64 = 1. At
    // 30000 ft the aircraft is kept; at 30400 ft it is captured (state 2, one aircraft lost). Near
    // an enemy base it is captured even at 100 ft.
    const landing_case cases[] = {
        {"30000 ft from a friendly base", 30000.0, 1, 0, 0},
        {"30400 ft from a friendly base", 30400.0, 1, 2, 1},
        {"next to an enemy base", 100.0, 2, 2, 1},
    };
    const std::string captured =
        "YOU LANDED OUTSIDE THE AREA CONTROLLED BY A FRIENDLY AIRBASE AND YOUR PLANE WAS CAPTURED. ";
    for (const auto& c : cases) {
        std::filesystem::remove(dir.file(PILOT_FILE));
        // The base table is cleared, so each case has only its one base.
        air_base_table = {};
        add_air_base(c.base_side, 0.6 * c.distance, 0.8 * c.distance);
        skp_init();
        succeed();
        end_mission();
        const plt_file_record f = pilot();
        EXPECT_EQ(f.entries[0].result.aircraft, c.aircraft) << c.name;
        EXPECT_EQ(f.career.aircraft_lost, c.lost) << c.name;
        // The capture clause appears exactly when the aircraft is lost.
        EXPECT_EQ(std::string(f.entries[0].result.skp_debrief_text).find(captured) != std::string::npos, c.lost == 1) << c.name;
    }
    // In the air at the end nothing is lost, whatever the bases.
    std::filesystem::remove(dir.file(PILOT_FILE));
    air_base_table = {};
    // Being airborne at the end overrides the base check even with no bases listed.
    os_public.os_airborne = 1;
    skp_init();
    end_mission();
    EXPECT_EQ(pilot().entries[0].result.aircraft, 0);
}

TEST_F(EndOfMission, ALandingWhereTheEnemyTakesTheAircraftIsToldOnce) {
    // A flight that must land, flown and set down whole 30400 ft from the one friendly base.
    air_base_table = {};
    // The one friendly base is 30400 ft away, beyond the distance that keeps the aircraft.
    add_air_base(1, 0.6 * 30400.0, 0.8 * 30400.0);
    os_public.os_must_land = 1;
    os_public.os_airborne = 1;
    // One update while airborne records that the aircraft flew.
    skp_update();
    os_public.os_airborne = 0;
    // The aircraft is then on the ground when the mission is evaluated.
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    end_mission();
    // The failure and the capture appear in one debrief, and the capture clause appears only once.
    EXPECT_EQ(debrief(), "YOUR MISSION FAILED. YOU LANDED OUTSIDE THE AREA CONTROLLED BY A FRIENDLY AIRBASE AND YOUR "
                         "PLANE WAS CAPTURED. ");
    EXPECT_EQ(pilot().entries[0].result.aircraft, 2);
}

TEST_F(EndOfMission, TheTimeFlownEndsWhenThePilotEjects) {
    // He ejects 100 s into a flight that asks for ten minutes; the world runs on behind him while
    // the ejection menu is up, and a later evaluation changes nothing.
    os_public.os_min_flight_time = 600.0f;
    world_tables.sim_time = 100.0f;
    // State 2 with fate 1 means the pilot ejected and survived.
    world_tables.entity_state[0] = 2;
    os_public.os_fate = 1;
    // The evaluation at 100 s fixes the end of the time flown.
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    world_tables.sim_time = 131.0f;
    // A second evaluation at 131 s leaves that end time as it is.
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    world_tables.sim_time = 140.0f;
    end_mission();
    const plt_file_record f = pilot();
    EXPECT_FLOAT_EQ(f.entries[0].result.flight_time, 100.0f);
    EXPECT_FLOAT_EQ(f.career.flight_time, 100.0f);
    // 100 s is 1.667 minutes, which the debrief prints as 1.6, so it is cut rather than rounded.
    // 600 s prints as 10.0.
    EXPECT_EQ(debrief().rfind("YOUR MISSION FAILED. YOU ONLY FLEW FOR 1.6 MINUTES, AND 10.0 WERE REQUIRED. ", 0), 0u)
        << debrief();
    // A flight the pilot stays with runs to the clock's end.
    std::filesystem::remove(dir.file(PILOT_FILE));
    skp_init();
    // This time the pilot stays with the aircraft, so the flight time is the clock at the end,
    // 140.
    world_tables.entity_state[0] = 1;
    os_public.os_fate = 0;
    world_tables.sim_time = 100.0f;
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    world_tables.sim_time = 140.0f;
    end_mission();
    EXPECT_FLOAT_EQ(pilot().entries[0].result.flight_time, 140.0f);
}

TEST_F(EndOfMission, LosingTheFirstAndTheSecondAircraft) {
    // Model 103 is given the name MIG-29, which appears in the shot-down clause.
    add_model(3, 103, "MIG-29");
    place(5, ENTITY_AIRCRAFT, 2, 1000.0, 0.0, 5000.0f, 103);
    place(160, ENTITY_MISSILE, 2, 1000.0, 0.0, 5000.0f, 202);
    // This damage flag and the empty fuel tank give the "ran out of fuel" clause.
    os_public.damage.system[4] = 1;
    os_public.instrument.total_fuel = 0;
    world_tables.entity_state[0] = 2;
    os_public.os_fate = 1;   // ejected and survived: the pilot lives on
    // Two flights in a row against the same file. The second loss gets the second ending text.
    for (const char* ending : {"TOO BAD ABOUT LOSING YOUR PLANE. ",
                               "THE OLD MAN IS GOING TO BE PISSED ABOUT YOU LOSING ANOTHER PLANE. "}) {
        skp_init();
        // Entity 5 shoots missile 160 at the pilot's entity 0.
        shoot(5, 0, 160);
        report(0, 160, 16, 1.0f, 3.0f, 0.0f);
        end_mission();
        const std::string text = debrief();
        EXPECT_NE(text.find("YOU WERE SHOT DOWN BY A MIG-29. YOU RAN OUT OF FUEL. "), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - std::strlen(ending)), ending);
        EXPECT_EQ(pilot().entries[0].result.aircraft, 2);
        // Pilot state 2 would mean killed, and an ejection with fate 1 must not give it.
        EXPECT_NE(pilot().career.pilot_state, 2);
    }
    // The loss from each flight adds up in the career.
    EXPECT_EQ(pilot().career.aircraft_lost, 2);
}

TEST_F(EndOfMission, EjectionRescueCaptureAndDeath) {
    world_tables.entity_state[0] = 2;
    struct eject_case {
        const char* name;
        uint8_t fate;
        double unit_distance;
        uint8_t unit_side, unit_state;
        const char* clause;
        uint8_t state;
    };
    // An enemy unit 14000 ft or 14999 ft away captures the pilot, even when the unit is in state
    // 0. At 16000 ft he is rescued. A friendly or neutral unit at 100 ft does not capture. Fate 2
    // and fate 0 both give pilot state 2.
    const eject_case cases[] = {
        {"rescued", 1, 16000.0, 2, 1, "YOU MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. ", 1},
        {"captured by an enemy unit", 1, 14000.0, 2, 1,
         "YOU MANAGED TO EJECT SAFELY BUT WERE CAPTURED BY THE ENEMY  AND SPENT ", 1},
        {"beside our own unit", 1, 100.0, 1, 1,
         "YOU MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. ", 1},
        {"beside a neutral building", 1, 100.0, 0, 1,
         "YOU MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. ", 1},
        {"captured beside a destroyed site", 1, 14999.0, 2, 0,
         "YOU MANAGED TO EJECT SAFELY BUT WERE CAPTURED BY THE ENEMY  AND SPENT ", 1},
        {"killed in the ejection", 2, 16000.0, 2, 1, "YOU WERE KILLED WHILE ATTEMPTING TO EJECT UNDER UNSAFE CONDITIONS. ", 2},
        {"died with the aircraft", 0, 16000.0, 2, 1, "TOO BAD ABOUT LOSING YOUR PLANE. ", 2},
    };
    // An aircraft on the ground nearby is no surface unit: it takes nobody.
    place(31, ENTITY_AIRCRAFT, 2, 0.0, 50.0, 0.0f, 103);
    for (const auto& c : cases) {
        std::filesystem::remove(dir.file(PILOT_FILE));
        // The surface list is cleared, so each case has only its one unit.
        se_list = {};
        // The unit is placed at (0, d), exactly d from the origin.
        add_surface_unit(30, c.unit_side, 0.0, c.unit_distance);
        world_tables.entity_state[30] = c.unit_state;
        os_public.os_fate = c.fate;
        skp_init();
        end_mission();
        EXPECT_NE(debrief().find(c.clause), std::string::npos) << c.name << ": " << debrief();
        EXPECT_EQ(pilot().career.pilot_state, c.state) << c.name;
    }
    // The days in interrogation: 2 to 11.
    os_public.os_fate = 1;
    se_list = {};
    // An enemy unit 100 ft away is sure to capture.
    add_surface_unit(30, 2, 0.0, 100.0);
    std::filesystem::remove(dir.file(PILOT_FILE));
    skp_init();
    end_mission();
    const std::string text = debrief();
    const size_t at = text.find(" AND SPENT ");
    ASSERT_NE(at, std::string::npos);
    // The number begins right after " AND SPENT ", which is 11 characters long.
    const int days = std::stoi(text.substr(at + 11));
    EXPECT_GE(days, 2);
    EXPECT_LE(days, 11);
    EXPECT_NE(text.find(" DAYS IN INTERROGATION BEFORE WE OVERRAN THE COMPOUND. "), std::string::npos);
}

TEST_F(EndOfMission, MedalsForASuccessfulActiveDutyFlight) {
    struct medal_case {
        const char* name;
        uint8_t kind;
        uint8_t option0, option5, option15;
        float hull, threshold;
        int friendlies;
        std::array<int32_t, MEDAL_KINDS> medals;
    };
    // Medal 1 comes with the hull and medal 2 with the objectives. The names' hull shares match
    // (hull − threshold) / (1 − threshold): 0.375 / 0.75 = 0.5 and 0.05 / 0.75 ≈ 0.07. With
    // threshold 1 no share can be formed; a whole hull still earns medal 4, and 0.99 is treated
    // like the below-0.1 case. With option 5 off, or on a training flight, no medals are given.
    const medal_case cases[] = {
        {"option 0 off, hull share 0.2", 1, 0, 1, 0, 0.2f, 0.0f, 0, {0, 1, 1, 0, 0, 0}},
        {"option 0 on", 1, 1, 1, 1, 1.0f, 0.0f, 0, {0, 0, 0, 1, 0, 0}},
        {"option 15 at 2, hull share 0.5", 1, 1, 1, 2, 0.625f, 0.25f, 0, {0, 0, 0, 0, 1, 0}},
        {"option 15 at 2, hull share below 0.1", 1, 1, 1, 2, 0.3f, 0.25f, 0, {0, 1, 0, 0, 0, 1}},
        {"crash damage off: none", 1, 0, 0, 0, 0.2f, 0.0f, 0, {0, 0, 0, 0, 0, 0}},
        {"training: none", 0, 0, 1, 0, 0.2f, 0.0f, 0, {0, 0, 0, 0, 0, 0}},
        {"threshold 1, hull whole", 1, 1, 1, 2, 1.0f, 1.0f, 0, {0, 0, 0, 0, 1, 0}},
        {"threshold 1, hull hurt", 1, 1, 1, 2, 0.99f, 1.0f, 0, {0, 1, 0, 0, 0, 1}},
    };
    // Each case starts with no pilot file, so the career's medals equal this flight's medals.
    for (const auto& c : cases) {
        std::filesystem::remove(dir.file(PILOT_FILE));
        settings_block.mission_kind = c.kind;
        settings_block.realism_options[0] = c.option0;
        settings_block.realism_options[5] = c.option5;
        settings_block.realism_options[15] = c.option15;
        os_public.os_hull = c.hull;
        os_public.os_hull_threshold = c.threshold;
        skp_init();
        succeed();
        end_mission();
        const plt_file_record f = pilot();
        for (int m = 0; m < MEDAL_KINDS; ++m) {
            EXPECT_EQ(f.entries[0].result.medals[m], c.medals[static_cast<size_t>(m)]) << c.name << " medal " << m;
            EXPECT_EQ(f.career.medals[m], c.medals[static_cast<size_t>(m)]) << c.name << " medal " << m;
        }
    }
    // An objective missed: only the hull's medal.
    std::filesystem::remove(dir.file(PILOT_FILE));
    settings_block.mission_kind = 1;
    settings_block.realism_options[0] = 0;
    os_public.os_hull = 0.2f;
    os_public.os_hull_threshold = 0.0f;
    // Three targets are listed; two of them are given state 0 and the third is left as placed.
    os_public.os_objective_lists[0] = {3, {10, 11, 12}};
    for (int slot : {10, 11, 12}) place(slot, ENTITY_STATIC_OBJECT, 2, 0.0, 0.0, 0.0f);
    world_tables.entity_state[10] = world_tables.entity_state[11] = 0;
    skp_init();
    succeed();
    end_mission();
    EXPECT_EQ(pilot().entries[0].result.medals[1], 1);
    EXPECT_EQ(pilot().entries[0].result.medals[2], 0) << "two of three targets make the mission, not the medal";
}

// Rank labels are matched without regard to case. A rank is left once every mission carrying that
// rank has been flown with success, and a general with all general missions done retires, which is
// pilot state 3.
TEST_F(EndOfMission, PromotionAndRetirementByTheTheatersMissions) {
    struct promotion_case {
        const char* name;
        uint8_t rank;
        std::vector<std::pair<std::string, std::string>> theater;
        std::vector<plt_mission_entry> entries;
        bool success;
        uint8_t new_rank, state;
        const char* clause;
    };
    const promotion_case cases[] = {
        {"lieutenant, the one mission flown", 0, {{"m1", "lieutenant"}, {"m2", "captain"}}, {}, true, 1, 1,
         "PROMOTION TO CAPTAIN APPROVED. "},
        {"lieutenant, the mission failed", 0, {{"m1", "lieutenant"}}, {}, false, 0, 1, nullptr},
        {"lieutenant in a theater without lieutenant missions", 0, {{"m1", "captain"}, {"m2", "Major"}}, {}, true, 0, 1,
         nullptr},
        {"captain with one of two missions done", 1, {{"m1", "CAPTAIN"}, {"m2", "captain"}}, {}, true, 1, 1, nullptr},
        {"captain with the other done before", 1, {{"m1", "CAPTAIN"}, {"m2", "captain"}},
         {entry(skp_test::MISSION_TWO, 1, 50)}, true, 2, 1, "PROMOTION TO MAJOR APPROVED. "},
        {"colonel to general", 4, {{"m1", "colonel"}}, {}, true, 5, 1, "PROMOTION TO GENERAL APPROVED. "},
        {"lt_colonel", 3, {{"m1", "lt_colonel"}}, {}, true, 4, 1, "PROMOTION TO COLONEL APPROVED. "},
        {"a general retires", 5, {{"m1", "general"}, {"m2", "general"}}, {entry(skp_test::MISSION_TWO, 1, 50)}, true, 5,
         3, "RETIREMENT APPROVED. "},
        {"a general with a general mission left", 5, {{"m1", "general"}, {"m2", "general"}},
         {entry(skp_test::MISSION_TWO, 0, 50)}, true, 5, 1, nullptr},
    };
    for (const auto& c : cases) {
        // The theater file lists each mission together with the rank it belongs to.
        write_theater(c.theater);
        write_pilot(career_of(c.rank, c.entries));
        skp_init();
        if (c.success) succeed();
        // The success flag is set directly, so the failed case ends without an evaluation having
        // set it.
        te_block.skp_mission_success = c.success;
        end_mission();
        const plt_file_record f = pilot();
        EXPECT_EQ(f.career.rank, c.new_rank) << c.name;
        EXPECT_EQ(f.career.pilot_state, c.state) << c.name;
        const std::string text = f.entries[0].result.skp_debrief_text;
        if (c.clause != nullptr) {
            EXPECT_EQ(text.substr(text.size() - std::strlen(c.clause)), c.clause) << c.name;
        } else {
            // With no clause expected, nothing in the debrief may be approved.
            EXPECT_EQ(text.find("APPROVED"), std::string::npos) << c.name;
        }
        // The rank date changes only when the rank does.
        if (c.new_rank != c.rank) {
            EXPECT_EQ(f.career.rank_date.day, 15) << c.name;
        }
    }
}

TEST_F(EndOfMission, TheTheaterAndItsMissionsMustBeThere) {
    // Each mission file the theater lists must be opened, and a missing one is fatal and named in
    // the message.
    std::filesystem::remove(dir.file("theater/tvx/m2.mis"));
    EXPECT_EQ(fatal_of([] { end_mission(); }).message,
              "FILE IO ERROR [SKP]. Could not open mission file, theater/tvx/m2.mis");
    std::filesystem::remove(dir.file("theater/tvx.thr"));
    // Without the theater file the error names the theater file.
    EXPECT_EQ(fatal_of([] { end_mission(); }).message, "FILE IO ERROR [SKP]. Could not open theater file, theater/tvx.thr");
    // Neither error leaves a pilot file behind.
    EXPECT_FALSE(file_exists(dir.file(PILOT_FILE)));
    // A theater file without its "#" lines lists no mission: nobody is promoted, nothing fails.
    write_file(dir.file("theater/tvx.thr"), "Kestrel Coast\r\nno lists here\r\n");
    // The mission ends normally.
    end_mission();
    EXPECT_EQ(pilot().career.rank, 0);
}

TEST_F(EndOfMission, EveryDebriefClauseAtOnceStaysInItsField) {
    add_model(3, 103, "MIG-29");
    place(5, ENTITY_AIRCRAFT, 2, 1000.0, 0.0, 5000.0f, 103);
    add_surface_unit(30, 2, 0.0, 100.0);
    // Thirty missiles fired by the MIG-29 at the pilot, each one reported, make the debrief as
    // long as possible.
    for (int slot = 100; slot < 130; ++slot) {
        place(slot, ENTITY_MISSILE, 2, 0.0, 0.0, 5000.0f, 202);
        shoot(5, 0, slot);
        report(0, slot, 16, 1.0f, 2.0f, 0.0f);
    }
    // The failure text is filled to its last byte, leaving only the terminator.
    std::memset(skp_state.skp_failure_text, 'F', sizeof skp_state.skp_failure_text - 1);
    skp_state.skp_failure_text[sizeof skp_state.skp_failure_text - 1] = '\0';
    world_tables.entity_state[0] = 2;
    os_public.os_fate = 1;
    os_public.instrument.total_fuel = 0;
    end_mission();
    const plt_file_record f = pilot();
    const char* text = f.entries[0].result.skp_debrief_text;
    // The debrief is cut to fit, keeping its terminator.
    EXPECT_EQ(strnlen(text, DEBRIEF_TEXT_SIZE), static_cast<size_t>(DEBRIEF_TEXT_SIZE - 1));
    // The failure text's 599 F's come first, unbroken, and the next clause starts right after
    // them.
    EXPECT_EQ(std::string(text, 600), std::string(599, 'F') + "Y");
}

// ---- the save section ------------------------------------------------------------------------

struct ScorekeeperSave : skp_fixture {
    // The scorekeeper's section alone, through the save frame.
    static void save() {
        // The save frame around skp_save() is what the save needs in order to be opened.
        save_file_begin();
        skp_save();
        save_file_commit();
    }
    // The main section's bytes, after the flight's own section of one byte.
    std::string section_bytes() const {
        // In the file, the flight marker comes first, then one byte, then the main marker.
        const std::string file = read_file(dir.file("save0001.sav"));
        const std::string flight = "\nSCOREKEEPER_FLIGHT\n", mark = "\nSCOREKEEPER_SAVE\n";
        EXPECT_EQ(file.rfind(flight, 0), 0u);
        // The main marker starts right after the flight section's one byte.
        EXPECT_EQ(file.find(mark), flight.size() + 1);
        return file.substr(flight.size() + 1 + mark.size());
    }
    // Writes a save file that holds only the main section, with no flight section.
    void write_section(const std::string& body) const { write_file(dir.file("save0001.sav"), "\nSCOREKEEPER_SAVE\n" + body); }
};

TEST_F(ScorekeeperSave, TheBlockAndThePilotCopyComeBack) {
    place(5, ENTITY_AIRCRAFT, 2, 3000.0, 4000.0, 1000.0f, 103);
    place(150, ENTITY_MISSILE, 1, 0.0, 0.0, 0.0f, 200);
    shoot(0, 5, 150);
    shoot(0, 5, 150);
    report(0, 150, 7, 0.0f, 2.0f, 30.0f);
    skp_handle_message(SKP_CODE_GUN_HITS, std::array<int32_t, 1>{9}.data());
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    std::strcpy(skp_state.skp_failure_text, "YOUR MISSION FAILED. SOMETHING. ");
    // A snapshot of the state, used to check the restore.
    const skp_state_record saved = skp_state;
    const std::string career = plt_format(career_of(3, {entry(skp_test::MISSION_TWO, 1, 50, 4)}));
    write_file(dir.file(PILOT_FILE), career);
    save();
    // The section is the raw state record followed by a copy of the pilot file as it was at save
    // time.
    EXPECT_EQ(section_bytes().size(), sizeof(skp_state_record) + career.size());
    EXPECT_EQ(section_bytes().substr(sizeof(skp_state_record)), career);

    // The pilot flew on after the save; restoring the save during a flight takes the career back.
    write_file(dir.file(PILOT_FILE), "something newer");
    skp_init();
    // During a flight, restoring puts back both the state and the saved career file.
    skp_restore();
    EXPECT_EQ(std::memcmp(&skp_state, &saved, sizeof saved), 0);
    EXPECT_EQ(pilot_bytes(), career);
    EXPECT_FALSE(file_exists(dir.file(TEMP_FILE)));

    // Without a flight (a saved mission only looked at), the file stays as it is or absent.
    flight_flown = 0;
    write_file(dir.file(PILOT_FILE), "something newer");
    skp_restore();
    EXPECT_EQ(pilot_bytes(), "something newer");
    std::filesystem::remove(dir.file(PILOT_FILE));
    skp_restore();
    EXPECT_FALSE(file_exists(dir.file(PILOT_FILE)));

    // Flying the restored mission takes the career back as the flight begins, once.
    write_file(dir.file(PILOT_FILE), "something newer");
    skp_restore();
    EXPECT_EQ(pilot_bytes(), "something newer");
    flight_flown = 1;
    skp_flight_begins();
    EXPECT_EQ(pilot_bytes(), career);
    EXPECT_FALSE(file_exists(dir.file(TEMP_FILE)));
    write_file(dir.file(PILOT_FILE), "flown since");
    // A second flight start writes nothing more.
    skp_flight_begins();
    EXPECT_EQ(pilot_bytes(), "flown since");
    // A new mission started after the look at the save brings nothing back.
    flight_flown = 0;
    skp_restore();
    // skp_init() after a restore drops the career waiting to be put back.
    skp_init();
    flight_flown = 1;
    skp_flight_begins();
    EXPECT_EQ(pilot_bytes(), "flown since");
}

TEST_F(ScorekeeperSave, OnlyThePilotsOwnCareerIsPutBackAndOnlyOverHisOwnFile) {
    const std::string mira = plt_format(career_of(3, {entry(skp_test::MISSION_TWO, 1, 50, 4)}));
    plt_file_record tomas_record = career_of(1, {});
    tomas_record.name = padded("Tomas Varga", PLT_SHORT_FIELD);
    const std::string tomas = plt_format(tomas_record);
    // A save made for Tomas, restored for Mira: his career would become hers.
    write_file(dir.file(PILOT_FILE), tomas);
    set_text(settings_block.pilot_name, "Tomas Varga");
    save();
    set_text(settings_block.pilot_name, "Mira Holt");
    write_file(dir.file(PILOT_FILE), mira);
    error_clear_notes();
    skp_init();
    // The settings now name Mira, so the saved career is kept from her file and a note is left.
    skp_restore();
    skp_flight_begins();
    EXPECT_EQ(pilot_bytes(), mira);
    EXPECT_EQ(exit_report_notes(), "torvane: Career in the save not put back, it is \"Tomas Varga\"'s, not \"Mira Holt\"'s: save0001.sav\n");
    // Her own save, restored while the settings name Tomas's file: his file stays his.
    save();
    // The file on disk is now Tomas's, so putting her career over it would overwrite another
    // pilot's file.
    write_file(dir.file(PILOT_FILE), tomas);
    error_clear_notes();
    skp_init();
    skp_restore();
    skp_flight_begins();
    EXPECT_EQ(pilot_bytes(), tomas);
    // Refusing in this case leaves no note.
    EXPECT_EQ(exit_report_notes(), "");
    EXPECT_FALSE(file_exists(dir.file(TEMP_FILE)));
}

TEST_F(ScorekeeperSave, WhetherTheAircraftHasFlownComesBack) {
    struct flown_case {
        const char* name;
        std::string file;
        uint8_t airborne_seen;
    };
    // The scorekeeper's sections, saved after a frame on the ground or one in the air, and a save
    // that has only the main section.
    auto saved_after = [this](uint8_t airborne) {
        skp_init();
        os_public.os_airborne = airborne;
        skp_update();
        save();
        return read_file(dir.file("save0001.sav"));
    };
    const std::string on_the_ground = saved_after(0), flown = saved_after(1);
    // The flight section's single byte records whether the aircraft was seen airborne.
    EXPECT_EQ(on_the_ground.substr(0, 21), std::string("\nSCOREKEEPER_FLIGHT\n") + '\0');
    EXPECT_EQ(flown.substr(0, 21), std::string("\nSCOREKEEPER_FLIGHT\n") + '\1');
    const flown_case cases[] = {
        {"never off the ground", on_the_ground, 0},
        {"flown", flown, 1},
        // Whether it flew cannot be told: a landing it may hold is kept.
        {"no flight section", flown.substr(22), 1},
    };
    for (const auto& c : cases) {
        write_file(dir.file("save0001.sav"), c.file);
        skp_init();
        // A value no case expects, so each case shows what the restore set.
        skp_flight.airborne_seen = 7;
        skp_restore();
        EXPECT_EQ(skp_flight.airborne_seen, c.airborne_seen) << c.name;
    }
}

TEST_F(ScorekeeperSave, ANewPilotsCopyIsAFreshCareer) {
    // No pilot file exists, so the copy in the save is a new career.
    save();
    const std::string copy = section_bytes().substr(sizeof(skp_state_record));
    plt_file_record f;
    ASSERT_EQ(plt_parse(copy.data(), copy.size(), f), PLT_READ_WHOLE);
    // A new career is a header only, with no entries.
    EXPECT_EQ(copy.size(), PLT_HEADER_SIZE);
    EXPECT_EQ(f.callsign, padded("Anvil", 20));
    EXPECT_EQ(f.name, padded("Mira Holt", 20));
    EXPECT_EQ(f.career.rank, 0);
    EXPECT_EQ(f.career.rank_date.month, 6);
    EXPECT_TRUE(f.entries.empty());
    // A save without the section leaves the scorekeeper new.
    write_file(dir.file("save0001.sav"), "\nTE_EXEC_SAVE\n");
    skp_state.shot_count = 5;
    // The restore finds no section and leaves the state exactly as it was.
    skp_restore();
    EXPECT_EQ(skp_state.shot_count, 5);
}

TEST_F(ScorekeeperSave, FileErrorsNameTheirFiles) {
    struct error_case {
        const char* name;
        void (*run)();
        const char* message;
    };
    const error_case cases[] = {
        {"a save outside the save frame", [] { skp_save(); },
         "FILE IO ERROR [SKP]. Could not open mission save file, save0001.sav"},
        {"no save to restore", [] { skp_restore(); },
         "FILE IO ERROR [SKP]. Could not open mission restore file, save0001.sav"},
        {"a folder in the temporary name's place",
         [] {
             // The restore has a career to put back, and writing it is blocked at the temporary
             // name. The message names the pilot file.
             save();
             skp_restore();
         },
         "FILE IO ERROR [SKP]. Could not open pilot scoring file, pilots/tvnp0001.plt"},
    };
    const std::string career = plt_format(career_of(3, {entry(skp_test::MISSION_TWO, 1, 50, 4)}));
    write_file(dir.file(PILOT_FILE), career);
    // The directory stays for every case, so each one meets the blocked temporary name.
    std::filesystem::create_directories(dir.file(TEMP_FILE));
    for (const auto& c : cases) {
        std::filesystem::remove(dir.file("save0001.sav"));
        skp_init();
        EXPECT_EQ(fatal_of(c.run).message, c.message) << c.name;
        // Every failure leaves the pilot file as it was.
        EXPECT_EQ(pilot_bytes(), career) << c.name;
    }
}

TEST_F(ScorekeeperSave, ADamagedSectionEndsTheProgram) {
    save();
    const std::string good = section_bytes();
    // Returns a copy of the good section with the bytes at the given offset replaced.
    auto with = [&](size_t at, const std::string& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // The four bytes of v, in host order.
    auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    struct damaged_case {
        const char* name;
        std::string body;
    };
    // Offsets into mission_result_block are used directly as offsets into the section, so these
    // cases count on the result block starting the state record.
    const damaged_case cases[] = {
        {"the block cut", good.substr(0, 5000)},
        {"101 shots", with(offsetof(skp_state_record, shot_count), i32(101))},
        {"a negative shot count", with(offsetof(skp_state_record, shot_count), i32(-1))},
        {"a failure text without its end",
         with(offsetof(skp_state_record, skp_failure_text), std::string(SKP_FAILURE_TEXT_SIZE, 'X'))},
        {"a debrief without its end",
         with(offsetof(mission_result_block, skp_debrief_text), std::string(DEBRIEF_TEXT_SIZE, 'X'))},
        {"no pilot copy", good.substr(0, sizeof(skp_state_record))},
        {"a pilot copy cut", good.substr(0, good.size() - 3)},
        {"a pilot copy with a negative count", with(sizeof(skp_state_record) + PLT_HEADER_SIZE - 4, i32(-4))},
        {"a byte after the pilot copy", good + std::string(1, '\0')},
        // The flight's result, which its end adds to the career, by the pilot file's rules.
        {"negative air kills", with(offsetof(mission_result_block, air_kills), i32(-33554431))},
        {"negative rounds that missed", with(offsetof(mission_result_block, gun_misses), i32(-1))},
        {"a negative medal flag", with(offsetof(mission_result_block, medals) + 4, i32(-1))},
        {"an aircraft state past lost", with(offsetof(mission_result_block, aircraft), std::string(1, '\3'))},
        {"a success flag of 2", with(offsetof(mission_result_block, success), std::string(1, '\2'))},
    };
    for (const auto& c : cases) {
        write_section(c.body);
        skp_init();
        // A snapshot taken after skp_init(), used to show that a failed restore changes nothing.
        const skp_state_record before = skp_state;
        const fatal_error e = fatal_of([] { skp_restore(); });
        EXPECT_EQ(e.message, "FILE IO ERROR [SKP]. Mission restore file is damaged, save0001.sav") << c.name;
        // No part of a damaged section is applied to the state.
        EXPECT_EQ(std::memcmp(&skp_state, &before, sizeof before), 0) << c.name;
        // A damaged section never leads to a pilot file being written.
        EXPECT_FALSE(file_exists(dir.file(PILOT_FILE))) << c.name;
    }
}

}  // namespace
