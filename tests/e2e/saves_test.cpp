// Whole-program runs over the player's saves: damaged and missing saves, a full disc during a save,
// deleting entries, leftovers of a killed run, and a run killed at each write of a kept file.
#include "control_center/pilot_file.h"
#include "sim/bkp.h"
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* PTS = "/pilots/tvnp0001.pts";
constexpr const char* PLT = "/pilots/tvnp0001.plt";
constexpr const char* BAK = "/pilots/tvnp0001.bak";
constexpr const char* SAVED = "/theater/tvx/saved";
constexpr const char* SAVE = "/theater/tvx/saved/00010001.sav";

// A list naming one save (or any other file) of the pilot.
std::string list_naming(const std::string& save_field) {
    return "0001\r\ntheater\\tvx.thr@" + save_field + "@cd:theater\\tvx\\instant1.mis@JUN 15 1996@12:00@00:01:00@" +
           "THIS MISSION IS STILL INCOMPLETE. \r\n#";
}

// A pilot who has flown nothing yet, as the Control Center's roster names him.
std::string new_pilot() { return unflown_pilot(); }

// The main page's missions button, the mission page's saved-missions box, the list's first row,
// back to the main page and the fly button.
const std::string CHOOSE_FIRST_SAVE = "1000 click 50 452\n1300 click 134 438\n1500 click 170 370\n1700 click 585 440\n";
const std::string FLY = "2000 click 585 440\n";
// In flight from the Control Center: Escape, the pause menu's third line (save), then its second
// (End Mission).
const std::string SAVE_THEN_END = "2800 key ESC\n3000 key DOWN\n3050 key DOWN\n3100 key ENTER\n3300 key UP\n3350 key ENTER\n";

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    return names;
}

TEST(Saves, AFileThatIsNoSaveEndsBeforeTheFlightNamingIt) {
    struct no_save_case {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const no_save_case cases[] = {
        {"empty", [](const std::string& p) { write_file(p, ""); }},
        {"one byte", [](const std::string& p) { write_file(p, "x"); }},
        {"all zero", [](const std::string& p) { write_file(p, std::string(150000, '\0')); }},
        {"all 0xFF", [](const std::string& p) { write_file(p, std::string(150000, '\xff')); }},
        {"a picture", [](const std::string& p) { write_file(p, read_file(std::string(TORVANE_GAME_DIR) + "/pally.bmp")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PTS, list_naming("hd:theater\\tvx\\saved\\00010001.sav"));
        write_file(game + PLT, new_pilot());
        c.make(game + SAVE);
        const program_run r =
            run_program_headless({.working_dir = game, .script = OPENING_KEYS + CHOOSE_FIRST_SAVE + FLY + "2800 close\n"});
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_EQ(r.out, "FILE IO ERROR [TE]. Mission restore file is damaged, theater/tvx/saved/00010001.sav\n");
        EXPECT_EQ(r.err, "torvane: FILE IO ERROR [TE]. Mission restore file is damaged, theater/tvx/saved/00010001.sav\n");
        EXPECT_EQ(read_file(game + PLT), new_pilot());
    }
}

TEST(Saves, AnEntryWhoseSaveIsGoneIsNotOffered) {
    struct gone_case {
        const char* what;
        bool folder;
    };
    // A list that names a save which is not there (removed by hand, or never renamed into place
    // by a run killed after the list was written); or a folder where the save should be, which
    // is no save.
    const gone_case cases[] = {{"no file", false}, {"a folder in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PTS, list_naming("hd:theater\\tvx\\saved\\00010003.sav"));
        if (c.folder) fs::create_directories(game + "/theater/tvx/saved/00010003.sav");
        write_file(game + PLT, new_pilot());
        const program_run r =
            run_program_headless({.working_dir = game, .script = OPENING_KEYS + CHOOSE_FIRST_SAVE + FLY + "2800 close\n"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "torvane: Saved mission \"00010003.SAV\" on line 2 left out, its save is not there: pilots/tvnp0001.pts\n");
        EXPECT_EQ(read_file(game + PLT), new_pilot());
    }
}

TEST(Saves, ASaveTheDiscCannotTakeIsRefusedAndTheFlightGoesOn) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string list = read_file(game + PTS);
    // Room for the list, the pilot file and the settings, not for the save of some 150 KB.
    const program_run r = run_program_headless({.working_dir = game,
                                                .script = OPENING_KEYS + FLY + SAVE_THEN_END,
                                                .file_size_limit = 64 * 1024});
    // The mission ended from the pause menu after the refusal, back to the Control Center.
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(game + PTS), list);
    EXPECT_EQ(files_in(game + SAVED), std::vector<std::string>{});
    EXPECT_TRUE(file_exists(game + PLT)) << "the flight was recorded";
}

TEST(Saves, DeletingAnEntryRemovesOnlyASaveTheProgramWrote) {
    for (const char* named : {"hd:pilots\\tvnp0001.plt", "hd:qm_exp.dat"}) {
        SCOPED_TRACE(named);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PTS, list_naming(named));
        write_file(game + PLT, new_pilot());
        const std::string settings = read_file(game + "/qm_exp.dat");
        // The mission page's delete button, with the entry chosen: an entry naming no save of
        // the pilot's is not offered, so nothing is chosen and nothing goes.
        const program_run r = run_program_headless(
            {.working_dir = game,
             .script = OPENING_KEYS + "1000 click 50 452\n1300 click 134 438\n1500 click 170 370\n1700 click 585 390\n1900 close\n"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(read_file(game + PTS), list_naming(named)) << "the line stays as it was read";
        EXPECT_EQ(read_file(game + PLT), new_pilot());
        EXPECT_TRUE(file_exists(game + "/qm_exp.dat"));
    }
}

TEST(Saves, APilotFilesTemporaryCopyLeftByAKillGoesAtStart) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    write_file(game + PLT, new_pilot());
    write_file(game + "/pilots/tvnp0001.TMP", "half a pilot");
    write_file(game + "/pilots/tvnp0002.tmp", "half a pilot");
    write_file(game + "/pilots/notes.tmp", "the player's own");
    const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + CLOSING_KEYS});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.TMP"));
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0002.tmp"));
    EXPECT_TRUE(file_exists(game + "/pilots/notes.tmp"));
    EXPECT_EQ(read_file(game + PLT), new_pilot());
}

TEST(Saves, ASettingsFileOrScreenshotTheDiscCannotTakeIsNamedOnTheExitReport) {
    struct full_disc_case {
        const char* what;
        std::string script;
        long limit;
        std::string err;
    };
    const full_disc_case cases[] = {
        // Room for nothing of the settings' 728 bytes.
        {"the settings", OPENING_KEYS + CLOSING_KEYS, 500, "torvane: Could not write settings file: qm_exp.dat\n"},
        // Room for the settings, not for a picture of 300 KB.
        // The message box that tells the pilot is closed by its button before leaving.
        {"a screenshot", OPENING_KEYS + "900 key ALT+V\n950 click 324 410\n" + CLOSING_KEYS, 64 * 1024,
         "torvane: Could not write screenshot: shots/shot0.bmp\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        const program_run r = run_program_headless({.working_dir = game, .script = c.script, .file_size_limit = c.limit});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, "Have A Nice Day\n");
        EXPECT_EQ(r.err, c.err);
        // The counter moves on only with a picture written.
        EXPECT_EQ(read_file(game + "/shots/demo.inf"), "0");
        EXPECT_FALSE(file_exists(game + "/shots/shot0.bmp"));
    }
}

// What a run leaves: every kept file whole, and every save the list offers is a whole save.
void expect_files_whole(const std::string& game, const std::string& whole_save, size_t settings_size) {
    EXPECT_EQ(read_file(game + "/qm_exp.dat").size(), settings_size);
    if (file_exists(game + PLT)) {
        plt_file_record f;
        const std::string bytes = read_file(game + PLT);
        EXPECT_EQ(plt_parse(bytes.data(), bytes.size(), f), PLT_READ_WHOLE);
    }
    const std::string list = read_file(game + PTS);
    ASSERT_GE(list.size(), 7u);
    EXPECT_EQ(list.back(), '#');
    if (list.find(".sav@") != std::string::npos) {
        EXPECT_EQ(read_file(game + SAVE), whole_save);
    }
    // A temporary file may be left beside it; the next start removes it.
    for (const std::string& name : files_in(game + SAVED))
        if (name != "00010001.sav" && !name.ends_with(".torvane-tmp"))
            ADD_FAILURE() << "a torn or stray file in the saved folder: " << name;
}

TEST(Saves, ARunKilledAtEachWriteAndRenameLeavesEveryFileWhole) {
    const std::string script = OPENING_KEYS + FLY + SAVE_THEN_END;
    // The run as it goes without a kill: the files it leaves are the whole ones.
    temp_dir reference_dir;
    const std::string reference = copy_game_dir(reference_dir);
    const size_t settings_size = read_file(reference + "/qm_exp.dat").size();
    write_file(reference + PLT, new_pilot());
    const program_run whole = run_program_headless({.working_dir = reference, .script = script});
    ASSERT_EQ(whole.exit_code, 3) << whole.out << whole.err;
    const std::string whole_save = read_file(reference + SAVE);
    ASSERT_FALSE(whole_save.empty());

    int killed = 0;
    bool list_named_the_save = false;
    for (int point = 1; point < 100; ++point) {
        SCOPED_TRACE("killed at write point " + std::to_string(point));
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PLT, new_pilot());
        const program_run r =
            run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_CRASH_AT", std::to_string(point)}}});
        if (r.exit_code != -1) {
            // Past the last point the run goes as the reference did.
            EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
            break;
        }
        ++killed;
        expect_files_whole(game, whole_save, settings_size);
        list_named_the_save = list_named_the_save || read_file(game + PTS).find(".sav@") != std::string::npos;
        // The next start cleans up and offers only the save that is whole: it flies it when the
        // list names it, and flies the settings' mission when not.
        const program_run next = run_program_headless({.working_dir = game, .script = OPENING_KEYS + CHOOSE_FIRST_SAVE + FLY + "2800 close\n"});
        EXPECT_EQ(next.exit_code, 0) << next.out << next.err;
        for (const std::string& folder : {std::string(""), std::string("/pilots"), std::string(SAVED)})
            for (const std::string& name : files_in(game + folder))
                EXPECT_EQ(name.find(".torvane-tmp"), std::string::npos) << name;
        EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.TMP"));
    }
    // The settings, the save's header and its twelve sections, its rename, the list, the pilot file.
    EXPECT_GE(killed, 20);
    std::printf("killed at %d write points\n", killed);
    EXPECT_TRUE(list_named_the_save) << "a kill came after the list named the save";
}

// A game copy whose new pilot saved a flight from the pause menu and ended it: the save carries
// his career as it stood then (no mission), and the pilot file holds that flight.
std::string game_with_a_save(const temp_dir& dir) {
    const std::string game = copy_game_dir(dir);
    write_file(game + PLT, new_pilot());
    const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + FLY + SAVE_THEN_END});
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_FALSE(read_the_mission_save(game).empty());
    return game;
}

TEST(Saves, FlyingASaveKeepsTheCareerBeforeItInTheBackup) {
    temp_dir dir;
    const std::string game = game_with_a_save(dir);
    // A flight straight from the settings: the career flown since the save.
    const program_run again = fly_settings_mission(game);
    ASSERT_EQ(again.exit_code, 3) << again.out << again.err;
    const std::string career = read_file(game + PLT);
    plt_file_record before;
    ASSERT_EQ(plt_parse(career.data(), career.size(), before), PLT_READ_WHOLE);
    ASSERT_EQ(before.entries.size(), 1u);

    // The save chosen, flown and ended: the career goes back to the save's and takes the flight;
    // the backup keeps the career as it stood before, the save's roll-back included.
    const program_run flown = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + CHOOSE_FIRST_SAVE + FLY + "2800 key ESC\n3000 key DOWN\n3100 key ENTER\n"});
    ASSERT_EQ(flown.exit_code, 3) << flown.out << flown.err;
    EXPECT_EQ(flown.err, "");
    EXPECT_EQ(read_file(game + BAK), career);
    plt_file_record after;
    const std::string rolled_back = read_file(game + PLT);
    ASSERT_EQ(plt_parse(rolled_back.data(), rolled_back.size(), after), PLT_READ_WHOLE);
    EXPECT_NE(rolled_back, career);
    EXPECT_EQ(after.entries.size(), 1u);

    // The roster page's restore undoes the whole flight.
    const program_run restored =
        run_program_headless({.working_dir = game, .script = OPENING_KEYS + RESTORE_AT_1100 + "1300 click 570 430\n" + leave(1500)});
    EXPECT_EQ(restored.exit_code, 0) << restored.out << restored.err;
    EXPECT_EQ(read_file(game + PLT), career);
}

// Where a section's blocks begin: after its line; 0 when the save has no such section.
size_t section_of(const std::string& save, const std::string& name) {
    const std::string mark = "\n" + name + "\n";
    const size_t at = save.find(mark);
    return at == std::string::npos ? 0 : at + mark.size();
}

// The save, chosen on the mission page and flown; in flight Escape and End Mission.
const std::string FLY_THE_SAVE_AND_END = OPENING_KEYS + CHOOSE_FIRST_SAVE + FLY + "2800 key ESC\n3000 key DOWN\n3100 key ENTER\n";

auto put_i32(size_t at, int32_t v) {
    return [at, v](std::string& b) { std::memcpy(&b[at], &v, sizeof v); };
}
auto put_f32(size_t at, float v) {
    return [at, v](std::string& b) { std::memcpy(&b[at], &v, sizeof v); };
}

// A copy of the game with a save whose section is changed.
std::string copy_with_section_changed(const std::string& made, const temp_dir& dir, const char* section,
                                      const std::function<void(std::string& blocks)>& change) {
    const std::string game = dir.path + "/game";
    fs::copy(made, game, fs::copy_options::recursive);
    const std::string save = read_file(game + SAVE);
    const size_t at = section_of(save, section);
    EXPECT_NE(at, 0u) << section;
    std::string blocks = save.substr(at);
    change(blocks);
    write_file(game + SAVE, save.substr(0, at) + blocks);
    return game;
}

// The made game copied with its save's section changed, the save chosen and flown: the restore
// ends naming the save as the module of `tag` reads it, and the pilot file and its backup stay.
void expect_refused_naming_the_save(const std::string& made, const char* section, const char* tag,
                                    const std::function<void(std::string& blocks)>& damage) {
    temp_dir dir;
    const std::string game = copy_with_section_changed(made, dir, section, damage);
    const std::string pilot = read_file(game + PLT);
    const std::string backup = read_file(game + BAK);
    const program_run r = run_program_headless({.working_dir = game, .script = FLY_THE_SAVE_AND_END});
    const std::string refusal =
        std::string("FILE IO ERROR [") + tag + "]. Mission restore file is damaged, theater/tvx/saved/00010001.sav";
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(r.out, refusal + "\n");
    EXPECT_EQ(r.err, "torvane: " + refusal + "\n");
    EXPECT_EQ(read_file(game + PLT), pilot);
    EXPECT_EQ(read_file(game + BAK), backup);
}

TEST(Saves, ASaveWhoseCareerOrResultBreaksThePilotFilesRulesIsRefusedNamingIt) {
    temp_dir made_dir;
    const std::string made = game_with_a_save(made_dir);
    // Offsets in the scorekeeper's section: its block starts with the flight's result.
    struct save_case {
        const char* what;
        std::function<void(std::string& section)> damage;
    };
    const save_case cases[] = {
        {"air kills -33554431", put_i32(20, -33554431)},
        {"gun rounds that missed -1", put_i32(44, -1)},
        {"a medal flag -1", put_i32(64, -1)},
        {"flight time -1", [](std::string& b) { const float t = -1.0f; std::memcpy(&b[16], &t, 4); }},
        {"aircraft state 3", [](std::string& b) { b[84] = 3; }},
        {"success 2", [](std::string& b) { b[85] = 2; }},
        // The career copy after the block: its air kills, and a byte past its end.
        {"the career's air kills -1", put_i32(8268 + 40 + 24, -1)},
        {"a byte after the career", [](std::string& b) { b += '\0'; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_refused_naming_the_save(made, "SCOREKEEPER_SAVE", "SKP", c.damage);
    }
}

// Offsets in the bookkeeper's section: the world tables' clock, then the mission's start after
// the tables.
constexpr size_t SIM_TIME = offsetof(world_tables_record, sim_time);
constexpr size_t TIME_OF_DAY = offsetof(world_tables_record, time_of_day);
constexpr size_t SHIFT = offsetof(world_tables_record, time_of_day_offset);
constexpr size_t STEP = offsetof(world_tables_record, sim_dt);
constexpr size_t COMPRESSION = offsetof(world_tables_record, time_compression);
constexpr size_t START = sizeof(world_tables_record);

TEST(Saves, ASaveWhoseClockBreaksThePilotFilesRulesIsRefusedNamingIt) {
    temp_dir made_dir;
    const std::string made = game_with_a_save(made_dir);
    const float past_longest = std::nextafter(FLIGHT_TIME_MAX, INFINITY);
    struct clock_case {
        const char* what;
        std::function<void(std::string& blocks)> damage;
    };
    const clock_case cases[] = {
        {"a clock of -100000 s", put_f32(SIM_TIME, -100000.0f)},
        {"a clock of -0.5 s", put_f32(SIM_TIME, -0.5f)},
        {"a clock of 3.4e38 s", put_f32(SIM_TIME, 3.4e38f)},
        {"a clock just past the longest flight", put_f32(SIM_TIME, past_longest)},
        {"an endless clock", put_f32(SIM_TIME, INFINITY)},
        {"a clock that is no number", put_f32(SIM_TIME, NAN)},
        {"a frame step longer than the clock", put_f32(STEP, 1.0e6f)},
        {"a negative frame step", put_f32(STEP, -0.1f)},
        {"a time of day before midnight", put_f32(TIME_OF_DAY, -1.0f)},
        {"a time of day of 2^31 s", put_f32(TIME_OF_DAY, 2147483648.0f)},
        {"a time of day that is no number", put_f32(TIME_OF_DAY, NAN)},
        {"a shift of more than a day", put_f32(SHIFT, 97200.0f)},
        {"a shift of more than a day back", put_f32(SHIFT, -97200.0f)},
        {"a start at the day's end", put_f32(START, 86400.0f)},
        {"a start before midnight", put_f32(START, -1.0f)},
        {"a time compression of 0", put_i32(COMPRESSION, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_refused_naming_the_save(made, "BOOKKEEPER_SAVE", "BKP", c.damage);
    }
}

TEST(Saves, ASaveWhoseClockIsAtItsLimitsIsFlownAndLeavesACareerThatReads) {
    temp_dir made_dir;
    const std::string made = game_with_a_save(made_dir);
    // The career copy after the scorekeeper's block: its flight time.
    constexpr size_t CAREER_FLIGHT_TIME = 8268 + 2 * PLT_SHORT_FIELD + offsetof(pilot_career_block, flight_time);
    struct clock_case {
        const char* what;
        std::function<void(std::string& blocks)> change;
        std::function<void(std::string& blocks)> change_career;
        float flight, career;   // the newest entry's flight time and the career's after the flight
    };
    const auto nothing = [](std::string&) {};
    const clock_case cases[] = {
        {"the longest flight", put_f32(SIM_TIME, FLIGHT_TIME_MAX), nothing, FLIGHT_TIME_MAX, FLIGHT_TIME_MAX},
        {"the longest flight of a career as long", put_f32(SIM_TIME, FLIGHT_TIME_MAX),
         put_f32(CAREER_FLIGHT_TIME, FLIGHT_TIME_MAX), FLIGHT_TIME_MAX, FLIGHT_TIME_MAX},
        {"the last time of day an int holds", put_f32(TIME_OF_DAY, 2147483520.0f), nothing, -1.0f, -1.0f},
        {"a shift of a whole day", put_f32(SHIFT, 86400.0f), nothing, -1.0f, -1.0f},
        {"a shift of a whole day back", put_f32(SHIFT, -86400.0f), nothing, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_with_section_changed(made, dir, "BOOKKEEPER_SAVE", c.change);
        const std::string save = read_file(game + SAVE);
        const size_t skp = section_of(save, "SCOREKEEPER_SAVE");
        std::string blocks = save.substr(skp);
        c.change_career(blocks);
        write_file(game + SAVE, save.substr(0, skp) + blocks);
        const program_run r = run_program_headless({.working_dir = game, .script = FLY_THE_SAVE_AND_END});
        EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        plt_file_record after;
        const std::string bytes = read_file(game + PLT);
        ASSERT_EQ(plt_parse(bytes.data(), bytes.size(), after), PLT_READ_WHOLE);
        ASSERT_FALSE(after.entries.empty());
        if (c.flight >= 0.0f) {
            EXPECT_EQ(after.entries[0].result.flight_time, c.flight);
            EXPECT_EQ(after.career.flight_time, c.career);
        }
        expect_a_clean_start(game);
    }
}

}  // namespace
