// Whole-program runs of a new pilot's career: a first sortie that earns the first promotion, a
// crash that ends the career, and a Control Center session that shows the debrief and leaves the
// pilot file as it is.
#include "control_center/difficulty.h"
#include "control_center/pilot_file.h"
#include "flight_trace.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "message_box_dump.h"
#include "pilot_career.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where a mission file's third line starts: its first word is the briefing officer's rank.
size_t rank_word_at(const std::string& mission) {
    size_t at = 0;
    for (int line = 0; line < 2 && at != std::string::npos; ++line) {
        at = mission.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    return at;
}

std::string with_rank_word(const std::string& mission, const std::string& rank) {
    const size_t at = rank_word_at(mission);
    EXPECT_NE(at, std::string::npos) << "a mission file of three lines";
    if (at == std::string::npos) return mission;
    const size_t word_end = mission.find_first_of(" \r\n", at);
    return mission.substr(0, at) + rank + (word_end == std::string::npos ? "" : mission.substr(word_end));
}

// A copy of the game whose theater's one "lieutenant" mission is a short sortie that starts
// airborne on short final at Gullhaven with no priority targets, no landing and no minimum
// time asked, so one short flight completes it; every other mission of that rank takes
// another rank word. The settings fly the sortie as a training flight, at the preset's level.
std::string game_with_lieutenant_sortie(const temp_dir& dir, difficulty_preset preset = PRESET_INTERMEDIATE) {
    const std::string game = copy_game_dir(dir);
    const std::string tvx = game + "/theater/tvx/";
    std::string own = read_file(tvx + "approach.own");
    // The .own file ends with the must-land flag, the hull threshold and the minimum time.
    const int32_t no_landing = 0;
    const float no_minimum = -1.0f;
    std::memcpy(&own[own.size() - 12], &no_landing, 4);
    std::memcpy(&own[own.size() - 4], &no_minimum, 4);
    write_file(tvx + "sortie.own", own);
    for (const auto& f : std::filesystem::directory_iterator(tvx)) {
        if (f.path().extension() != ".mis") continue;
        const std::string text = read_file(f.path().string());
        const size_t at = rank_word_at(text);
        if (at != std::string::npos && strncasecmp(text.c_str() + at, "lieutenant", 10) == 0)
            write_file(f.path().string(), with_rank_word(text, "captain"));
    }
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    std::string sortie = read_file(tvx + "approach.mis");
    sortie = replace(sortie, "FINAL_APPROACH", "SHORT_SORTIE");
    sortie = replace(sortie, "cd:theater\\tvx\\approach.own", "cd:theater\\tvx\\sortie.own");
    write_file(tvx + "sortie.mis", with_rank_word(sortie, "lieutenant"));
    // First in the theater's mission list, after the line that opens it.
    write_file(game + "/theater/tvx.thr",
               replace(read_file(game + "/theater/tvx.thr"), "#\r\n", "#\r\ncd:theater\\tvx\\sortie.mis\r\n"));

    change_settings(game, [preset](settings_block_record& s) {
        std::memset(s.main_mission_file_name, 0, sizeof s.main_mission_file_name);
        std::strcpy(s.main_mission_file_name, "cd:theater\\tvx\\sortie.mis");
        s.mission_kind = 0;
        const realism_option_set& options = realism_presets[preset];
        std::memcpy(s.realism_options, options.data(), options.size());
    });
    return game;
}

struct trace_state {
    int flight_state, entity_state;
};

std::vector<trace_state> read_states(const std::string& path) {
    std::vector<trace_state> out;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        long pass = 0, tick = 0;
        int end_reason = 0, over = 0;
        trace_state t{};
        f >> pass >> tick >> t.flight_state >> end_reason >> over >> t.entity_state;
        if (f) out.push_back(t);
    }
    return out;
}

program_run fly(const std::string& game, const std::string& script, const std::string& trace) {
    return run_program_headless({.working_dir = game,
                                 .script = OPENING_KEYS + in_flight(script),
                                 .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
}

// A Control Center session on the main page: the missions button (5, 432), the saved missions box
// (125, 430), the list's first row (154, 363) and back to the main page (548, 406), then `then`.
program_run with_the_save_chosen(const std::string& game, const std::string& then, const std::string& trace) {
    return run_program_headless(
        {.working_dir = game,
         .script =
             OPENING_KEYS + "1000 click 50 452\n1300 click 134 438\n1500 click 170 370\n1700 click 585 440\n" + then,
         .env = {{"TORVANE_TRACE", trace}}});
}

plt_file_record parse_pilot(const std::string& bytes) {
    plt_file_record f;
    EXPECT_EQ(plt_parse(bytes.data(), bytes.size(), f), PLT_READ_WHOLE);
    return f;
}

// A dump read back through netpbm as 640 by 480 RGB, and the count of light pixels (text) in a
// rectangle of it.
std::string read_dump(const std::string& bmp, const temp_dir& scratch) {
    const std::string out = scratch.file("dump.ppm");
    const std::string command = "bmptopnm '" + bmp + "' 2>/dev/null | ppmtoppm > '" + out + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << bmp;
    std::istringstream in(read_file(out));
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    EXPECT_EQ(w, 640) << bmp;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int light_pixels(const std::string& rgb, int x0, int y0, int width, int height) {
    int n = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const size_t at = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
            if (at + 2 < rgb.size() && static_cast<uint8_t>(rgb[at]) > 180 && static_cast<uint8_t>(rgb[at + 1]) > 180 &&
                static_cast<uint8_t>(rgb[at + 2]) > 180)
                ++n;
        }
    return n;
}

TEST(Career, ANewPilotsSortiePromotionCrashAndRecord) {
    temp_dir dir;
    const std::string game = game_with_lieutenant_sortie(dir, PRESET_ROOKIE);
    const std::string pilot_file = game + "/pilots/tvnp0001.plt";
    ASSERT_FALSE(file_exists(pilot_file)) << "a pilot of the data set who has not flown";

    // Run 1, from the Control Center: the main page's difficulty button (305, 410), the
    // Intermediate preset (510, 420) and back (585, 440); the fly button (585, 440); in flight
    // Escape, the pause menu's save (two down), then End Mission (one up).
    const std::string first =
        OPENING_KEYS + "1000 click 305 410\n1300 click 510 420\n1500 click 585 440\n2000 click 585 440\n" +
        "2800 key ESC\n3000 key DOWN\n3050 key DOWN\n3100 key ENTER\n3300 key UP\n3350 key ENTER\n";
    const std::string trace1 = dir.file("trace1.txt");
    const program_run one =
        run_program_headless({.working_dir = game, .script = first, .env = {{"TORVANE_TRACE", trace1}}});
    ASSERT_EQ(one.exit_code, 3) << one.out << one.err;
    ASSERT_FALSE(read_states(trace1).empty());
    ASSERT_TRUE(file_exists(pilot_file));
    // The save carries the scorekeeper's section last, with the career as it stood: a new pilot's.
    const std::string save = read_the_mission_save(game);
    const std::string mark = "\nSCOREKEEPER_SAVE\n";
    const size_t section = save.rfind(mark);
    ASSERT_NE(section, std::string::npos) << "saved from the pause menu";
    const std::string copy = save.substr(section + mark.size() + 8268);
    const plt_file_record saved_career = parse_pilot(copy);
    EXPECT_EQ(copy.size(), PLT_HEADER_SIZE);
    EXPECT_EQ(saved_career.career.rank, 0);
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.TMP"));
    const std::string after_one = read_file(pilot_file);
    const plt_file_record f1 = parse_pilot(after_one);
    EXPECT_EQ(f1.callsign, std::string(15, ' ') + "Anvil");
    EXPECT_EQ(f1.name, std::string(11, ' ') + "Mira Holt");
    EXPECT_EQ(f1.career.rank, 1);
    EXPECT_EQ(f1.career.missions_completed, 1);
    EXPECT_EQ(f1.career.aircraft_lost, 0);
    ASSERT_EQ(f1.entries.size(), 1u);
    const std::string sortie_field = std::string(80 - 25, ' ') + "cd:theater\\tvx\\sortie.mis";
    EXPECT_EQ(f1.entries[0].mission, sortie_field);
    EXPECT_EQ(f1.entries[0].theater, std::string(80 - 15, ' ') + "theater\\tvx.thr");
    const mission_result_block& r1 = f1.entries[0].result;
    EXPECT_EQ(r1.success, 1);
    EXPECT_EQ(r1.mission_kind, 0);
    // Intermediate: options 0 to 7 give 6 + 6 + 6 + 0 + 6 + 6 + 0 + 5 = 35, options 8 to 16 at 1
    // give 9 x 3 = 27.
    EXPECT_EQ(r1.difficulty, 62);
    EXPECT_GT(r1.flight_time, 2.0f);
    const std::string debrief1 = r1.skp_debrief_text;
    EXPECT_EQ(debrief1.rfind("CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ", 0), 0u) << debrief1;
    EXPECT_NE(debrief1.find("PROMOTION TO CAPTAIN APPROVED. "), std::string::npos) << debrief1;

    // The save chosen on the missions page, then back to the main page: choosing it starts and
    // ends the simulation without a flight, so the save's copy of the career (rank 0) is not
    // written back.
    const program_run chosen = with_the_save_chosen(game, "2000 close\n", dir.file("trace_chosen.txt"));
    ASSERT_EQ(chosen.exit_code, 0) << chosen.out << chosen.err;
    EXPECT_FALSE(file_exists(dir.file("trace_chosen.txt"))) << "no flight";
    EXPECT_EQ(read_file(pilot_file), after_one);

    // The save chosen again and flown from the main page's fly button, then ended from the pause
    // menu: the flight goes on from the save and counts as the sortie flown again.
    const program_run resumed = with_the_save_chosen(
        game, "2000 click 585 440\n2800 key ESC\n3000 key DOWN\n3100 key ENTER\n", dir.file("trace_resumed.txt"));
    ASSERT_EQ(resumed.exit_code, 3) << resumed.out << resumed.err;
    const std::vector<trace_state> resumed_states = read_states(dir.file("trace_resumed.txt"));
    ASSERT_FALSE(resumed_states.empty());
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.TMP"));
    // The save carried the career as it stood when it was made, a lieutenant's with nothing
    // flown, and the pilot file takes it back: the sortie completed once, and the same promotion.
    const std::string after_resumed = read_file(pilot_file);
    const plt_file_record fr = parse_pilot(after_resumed);
    EXPECT_EQ(fr.career.rank, 1);
    EXPECT_EQ(fr.career.missions_completed, 1);
    EXPECT_EQ(fr.career.pilot_state, 0);
    ASSERT_EQ(fr.entries.size(), 1u);
    EXPECT_EQ(fr.entries[0].mission, sortie_field);
    EXPECT_EQ(fr.entries[0].result.success, 1);
    const std::string resumed_debrief = fr.entries[0].result.skp_debrief_text;
    EXPECT_EQ(resumed_debrief.rfind("CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ", 0), 0u) << resumed_debrief;
    EXPECT_NE(resumed_debrief.find("PROMOTION TO CAPTAIN APPROVED. "), std::string::npos) << resumed_debrief;

    // Run 2: the sortie again, pushed into the ground; the dead menu's first line.
    const std::string second = "150 down KP8\n260 up KP8\n1500 key ENTER\n1600 key ENTER\n1700 key ENTER\n";
    const program_run two = fly(game, second, dir.file("trace2.txt"));
    ASSERT_EQ(two.exit_code, 3) << two.out << two.err;
    const std::vector<trace_state> t2 = read_states(dir.file("trace2.txt"));
    ASSERT_FALSE(t2.empty());
    EXPECT_EQ(t2.back().entity_state, 0) << "destroyed in the crash";
    EXPECT_EQ(read_file(game + "/pilots/tvnp0001.bak"), after_resumed) << "the backup taken before the flight's end";
    const plt_file_record f2 = parse_pilot(read_file(pilot_file));
    ASSERT_EQ(f2.entries.size(), 1u) << "the same mission replaces its entry";
    EXPECT_EQ(f2.career.pilot_state, 2);
    EXPECT_EQ(f2.career.aircraft_lost, 1);
    EXPECT_EQ(f2.career.rank, 1);
    EXPECT_EQ(f2.entries[0].result.aircraft, 2);
    const std::string debrief2 = f2.entries[0].result.skp_debrief_text;
    EXPECT_NE(debrief2.find("TOO BAD ABOUT LOSING YOUR PLANE. "), std::string::npos) << debrief2;
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.TMP"));

    // Run 3: the Control Center, the record tab and the training summary, then leaving: the
    // debrief is on the page, and a start without a flight leaves the file byte for byte.
    const std::string after_two = read_file(pilot_file);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    const std::string session = OPENING_KEYS +
                                "900 click 450 370\n1000 click 620 230\n1100 dump summary\n1200 click 620 390\n"
                                "1300 click 550 360\n1700 key ENTER\n2000 key ENTER\n";
    const program_run three = run_program_headless(
        {.working_dir = game, .script = session, .env = {{"TORVANE_DUMP_DIR", dumps}, {"TORVANE_TRACE", dir.file("t3")}}});
    ASSERT_EQ(three.exit_code, 0) << three.out << three.err;
    EXPECT_EQ(read_file(pilot_file), after_two);
    EXPECT_FALSE(file_exists(dir.file("t3"))) << "no flight";
    // The mission summary's debrief box (69, 234) holds the text; its shot log box (69, 340) is
    // empty, as the flight fired nothing.
    const std::string summary = read_dump(dumps + "/summary.bmp", dir);
    EXPECT_GT(light_pixels(summary, 69, 234, 500, 58), 300) << "the debrief's text on the mission summary";
    EXPECT_EQ(light_pixels(summary, 69, 340, 500, 136), 0);

    // Run 4: the fly button on the main page refuses the dead pilot with its message box; the
    // box's button closes it, no flight starts, and leaving keeps the file byte for byte.
    const std::string refused_dumps = dir.file("refused");
    std::filesystem::create_directories(refused_dumps);
    const program_run four = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "1000 click 585 440\n1300 dump refused\n1400 click 320 410\n1700 close\n",
         .env = {{"TORVANE_DUMP_DIR", refused_dumps}, {"TORVANE_TRACE", dir.file("t4")}}});
    ASSERT_EQ(four.exit_code, 0) << four.out << four.err;
    EXPECT_FALSE(file_exists(dir.file("t4"))) << "no flight";
    EXPECT_EQ(read_file(pilot_file), after_two);
    const screen_dump refused = read_screen_dump(refused_dumps + "/refused.bmp");
    ASSERT_TRUE(refused.ok);
    const drawn_box dead = drawn_message_box("CURRENT PILOT IS DEAD!");
    ASSERT_GT(dead.width * dead.height, 0);
    ASSERT_NE(dead.pixels, drawn_message_box("CURRENT PILOT IS RETIRED!").pixels) << "the box shows its text";
    EXPECT_EQ(message_box_place(refused.px.data(), dead.width, dead.height), dead.pixels);
}

TEST(Career, ADamagedPilotFileEndsTheFlightInTheReportAndStaysAsItWas) {
    temp_dir dir;
    const std::string game = game_with_lieutenant_sortie(dir);
    const std::string pilot_file = game + "/pilots/tvnp0001.plt";
    // A career of one mission whose file was cut inside that mission's result.
    const std::string unflown = unflown_pilot();
    const std::string damaged = unflown.substr(0, unflown.size() - 4) + std::string("\1\0\0\0", 4) + std::string(200, ' ');
    write_file(pilot_file, damaged);
    // Escape, then End Mission.
    const program_run r = fly(game, "300 key ESC\n600 key DOWN\n700 key ENTER\n", dir.file("trace.txt"));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "FILE IO ERROR [SKP.3]. PLT file corrupted. Delete pilots/tvnp0001.plt\n");
    EXPECT_NE(r.err.find("FILE IO ERROR [SKP.3]. PLT file corrupted. Delete pilots/tvnp0001.plt"), std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(pilot_file), damaged);
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.TMP"));
}

}  // namespace
