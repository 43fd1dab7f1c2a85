// Whole-program runs over a settings file whose values lie outside their ranges, that is damaged
// or that cannot be read.
#include "flight_trace.h"
#include "frame/settings.h"
#include "message_box_dump.h"
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// The start shows the Control Center with a box, which is dumped and closed; then the player
// leaves, or flies from the main page's fly button and ends the mission from the pause menu.
const std::string SHOW_THE_BOX = OPENING_KEYS + "850 dump box\n" + close_box(900);
const std::string LEAVE = leave(1000);
const std::string FLY_AND_END = "2000 click 585 440\n2800 key ESC\n3000 key DOWN\n3050 key ENTER\n";

enum class run_kind { leave, fly_hook, fly_from_the_control_center };

struct settings_run {
    program_run run;
    std::vector<trace_line> trace;
};

settings_run run_with_settings(const temp_dir& dir, const std::string& game, run_kind kind, bool box = true) {
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace");
    std::filesystem::create_directories(dumps);
    std::filesystem::remove(trace);
    program_options options{.working_dir = game, .env = {{"TORVANE_DUMP_DIR", dumps}, {"TORVANE_TRACE", trace}}};
    switch (kind) {
    case run_kind::leave: options.script = (box ? SHOW_THE_BOX : OPENING_KEYS) + LEAVE; break;
    case run_kind::fly_hook:
        options.script = OPENING_KEYS + close_in_flight(400);
        options.env["TORVANE_FLY"] = "1";
        break;
    case run_kind::fly_from_the_control_center: options.script = (box ? SHOW_THE_BOX : OPENING_KEYS) + FLY_AND_END; break;
    }
    settings_run r{run_program_headless(options), {}};
    if (file_exists(trace)) r.trace = read_trace(trace);
    return r;
}

// What each kind of run writes without a settings file: the defaults, as a first start has them.
const std::map<run_kind, std::string>& first_start_settings() {
    static const std::map<run_kind, std::string> written = [] {
        std::map<run_kind, std::string> w;
        for (run_kind kind : {run_kind::leave, run_kind::fly_hook, run_kind::fly_from_the_control_center}) {
            temp_dir dir;
            const std::string game = copy_game_dir(dir);
            std::filesystem::remove(game + "/qm_exp.dat");
            const settings_run r = run_with_settings(dir, game, kind, false);
            EXPECT_EQ(r.run.exit_code, kind == run_kind::fly_from_the_control_center ? 3 : 0) << r.run.out << r.run.err;
            EXPECT_EQ(r.run.err, "");
            w[kind] = read_file(game + "/qm_exp.dat");
        }
        return w;
    }();
    return written;
}

// The installed file with the player's own choices in it, so a field read from the wrong place
// would show in what is written back.
std::string players_settings(const std::string& game) {
    settings_block_record s = settings_of(game);
    std::strcpy(s.pilot_callsign, "Anvil");
    for (int i = 0; i < REALISM_OPTION_COUNT; ++i) s.realism_options[i] = i < REALISM_SWITCH_COUNT ? 1 : 2;
    s.cue_volume = 7;
    s.master_volume = 9;
    s.detail_level = 1;
    s.flight_month = 11;
    s.theater_north_offset = 2500000.0;
    return {reinterpret_cast<const char*>(&s), sizeof s};
}

TEST(SettingsFile, AFileOfTheWrongLengthIsSaidKeptBesideAndTheDefaultsFlown) {
    struct damage_case {
        const char* what;
        std::function<void(std::string&)> damage;
        run_kind kind;
    };
    const damage_case cases[] = {
        // In the callsign, the realism options, the theater values, the frame time, the detail level.
        {"a byte of the callsign deleted", [](std::string& f) { f.erase(327, 1); }, run_kind::leave},
        {"a byte inserted before the realism options", [](std::string& f) { f.insert(445, 1, '\x01'); }, run_kind::leave},
        {"cut in the theater values", [](std::string& f) { f.resize(700); }, run_kind::leave},
        {"a byte inserted in the frame time, flown at once", [](std::string& f) { f.insert(2, 1, '\0'); }, run_kind::fly_hook},
        {"a byte of the detail level deleted, flown from the Control Center", [](std::string& f) { f.erase(497, 1); },
         run_kind::fly_from_the_control_center},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        std::string file = players_settings(game);
        c.damage(file);
        write_file(game + "/qm_exp.dat", file);
        const settings_run r = run_with_settings(dir, game, c.kind);
        EXPECT_EQ(r.run.exit_code, c.kind == run_kind::fly_from_the_control_center ? 3 : 0) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, "torvane: Settings file of " + std::to_string(file.size()) +
                                 " bytes, not 728, kept as qm_exp.bad and the defaults used: qm_exp.dat\n");
        if (c.kind != run_kind::fly_hook) {
            EXPECT_TRUE(dump_shows_message(dir.file("dumps/box.bmp"), "SETTINGS FILE IS DAMAGED!"));
        }
        EXPECT_EQ(r.trace.size() > 100, c.kind != run_kind::leave) << r.trace.size() << " passes flown";
        EXPECT_EQ(read_file(game + "/qm_exp.bad"), file);
        // Written back: the defaults, and nothing of the damaged file.
        EXPECT_EQ(read_file(game + "/qm_exp.dat"), first_start_settings().at(c.kind));
        // The next start reads the file the last one wrote, and says nothing.
        expect_a_clean_start(game);
        EXPECT_EQ(read_file(game + "/qm_exp.bad"), file);
    }
}

TEST(SettingsFile, ADamagedFileBesideAnEarlierKeptOneKeepsBoth) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string earlier = players_settings(game).substr(0, 600);
    write_file(game + "/qm_exp.bad", earlier);
    const std::string file = players_settings(game) + "\n";
    write_file(game + "/qm_exp.dat", file);
    const settings_run r = run_with_settings(dir, game, run_kind::fly_hook);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
    EXPECT_EQ(r.run.err,
              "torvane: Settings file of 729 bytes, not 728, kept as qm_exp1.bad and the defaults used: qm_exp.dat\n");
    EXPECT_EQ(read_file(game + "/qm_exp.bad"), earlier);
    EXPECT_EQ(read_file(game + "/qm_exp1.bad"), file);
    EXPECT_EQ(read_file(game + "/qm_exp.dat"), first_start_settings().at(run_kind::fly_hook));
}

TEST(SettingsFile, ADamagedFileIsSaidBeforeADamagedRosterWhichTheNextStartSays) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string file = players_settings(game).substr(0, 727);
    write_file(game + "/qm_exp.dat", file);
    std::string roster = read_file(game + "/pilots/pilots.lst");
    roster[roster.find("Tomas")] = '#';
    write_file(game + "/pilots/pilots.lst", roster);
    // One box waits at a time: the settings file's, which no later start can say, since it was put aside.
    const settings_run first = run_with_settings(dir, game, run_kind::leave);
    EXPECT_EQ(first.run.exit_code, 0) << first.run.out << first.run.err;
    EXPECT_TRUE(dump_shows_message(dir.file("dumps/box.bmp"), "SETTINGS FILE IS DAMAGED!"));
    EXPECT_NE(first.run.err.find(
                  "torvane: Settings file of 727 bytes, not 728, kept as qm_exp.bad and the defaults used: qm_exp.dat\n"),
              std::string::npos)
        << first.run.err;
    EXPECT_EQ(read_file(game + "/qm_exp.bad"), file);
    // The roster is still damaged, and the next start says so.
    const settings_run second = run_with_settings(dir, game, run_kind::leave);
    EXPECT_EQ(second.run.exit_code, 0) << second.run.out << second.run.err;
    EXPECT_TRUE(dump_shows_message(dir.file("dumps/box.bmp"), "PILOTS.LST IS DAMAGED!", "LINE 3: BAD CHARACTER"));
    EXPECT_EQ(second.run.err.find("Settings file"), std::string::npos) << second.run.err;
}

TEST(SettingsFile, AFileThatCannotBeReadIsSaidAndLeftAsItIs) {
    // A folder where the file should be: no user can read it as a file.
    const std::string note =
        "torvane: Could not read settings file (Is a directory): left as it is, the defaults used and not saved: qm_exp.dat\n";
    for (run_kind kind : {run_kind::leave, run_kind::fly_from_the_control_center}) {
        SCOPED_TRACE(kind == run_kind::leave ? "left" : "flown");
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        std::filesystem::remove(game + "/qm_exp.dat");
        std::filesystem::create_directory(game + "/qm_exp.dat");
        write_file(game + "/qm_exp.dat/notes.txt", "the player's");
        const settings_run r = run_with_settings(dir, game, kind);
        EXPECT_EQ(r.run.exit_code, kind == run_kind::leave ? 0 : 3) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, note);
        EXPECT_TRUE(dump_shows_message(dir.file("dumps/box.bmp"), "SETTINGS FILE IS UNREADABLE!"));
        EXPECT_EQ(r.trace.size() > 100, kind != run_kind::leave) << r.trace.size() << " passes flown";
        EXPECT_TRUE(std::filesystem::is_directory(game + "/qm_exp.dat"));
        EXPECT_EQ(read_file(game + "/qm_exp.dat/notes.txt"), "the player's");
        EXPECT_FALSE(file_exists(game + "/qm_exp.bad"));
    }
}

}  // namespace
