// Whole-program runs through the loadout page: every store on every station, its message boxes, the
// way round the pages many times and each generated mission's own load, within the picture store.
#include "message_box_dump.h"
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include "control_center/cc.h"
#include "control_center/gui.h"
#include "control_center/loadout.h"
#include "control_center/pages.h"
#include "control_center/theater.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "frame/misc.h"
#include "frame/mouse.h"
#include "game/startup.h"
#include "view/panels.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The most picture slots the Control Center's tour below holds at once.
constexpr int PINNED_PEAK_SLOTS = 173;

// Places on the pages, as the pages are built.
constexpr int MAIN_LOADOUT_X = 306, MAIN_LOADOUT_Y = 373;
constexpr int MAIN_MISSION_X = 50, MAIN_MISSION_Y = 453;
constexpr int GO_X = 586, GO_Y = 439;
constexpr int BOX_OK_X = 320, BOX_OK_Y = 410;
constexpr int STORE_TOGGLE_X = 586, STORE_TOGGLE_Y = 359;
constexpr int RESET_X = 586, RESET_Y = 391;
constexpr int STORE_LIST_Y = 366, STORE_LIST_HEIGHT = 104, STORE_LIST_WIDTH = 120, STORE_LIST_SPACING = 3;
constexpr int STORE_LIST_X[3] = {24, 190, 356};
constexpr int MISSION_LIST_X = 154, MISSION_LIST_Y = 363, MISSION_LIST_SPACING = 5;
constexpr int KIND_BOX_X = 135, KIND_BOX_Y = 379;   // the first of four, 20 apart
enum kind_box { KIND_INSTANT, KIND_TRAINING, KIND_ACTIVE, KIND_SAVED };

int station_x(int station) { return 560 - 64 * (station - 1) + 16; }
constexpr int STATION_Y = 266;

// The heights of the two fonts the lists use, read from the generated data.
struct list_fonts {
    int store_row = 0, mission_row = 0;
};

list_fonts read_list_fonts() {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    image_reset_slots();
    font_table.count = 0;
    for (const char* name : cc_font_names) font_add(name);
    list_fonts f;
    gui_text_label_record l{};
    l.font = 1;
    f.store_row = gui_font_height(&l);
    l.font = 0;
    f.mission_row = gui_font_height(&l);
    font_free_all();
    image_reset_slots();
    return f;
}

// The generated theater's missions of each kind, in list order, and which of them is the final
// one (flown only when every other active-duty mission is done).
struct theater_missions {
    std::vector<std::string> training, active, instant;
    std::vector<std::string> final_missions;
};

theater_missions read_theater_missions() {
    theater_missions t;
    std::ifstream thr(std::string(TORVANE_GAME_DIR) + "/theater/tvx.thr");
    std::string line;
    bool in_list = false;
    while (std::getline(thr, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "#" && !in_list) {
            in_list = true;
            continue;
        }
        if (!in_list || line.empty() || line[0] == '#') continue;
        const std::string stem = line.substr(line.rfind('\\') + 1);
        std::ifstream mis(std::string(TORVANE_GAME_DIR) + "/theater/tvx/" + stem);
        std::string title, kind, rank;
        std::getline(mis, title);
        std::getline(mis, kind);
        std::getline(mis, rank);
        if (kind.empty()) continue;
        if (rank.rfind("general ", 0) == 0) t.final_missions.push_back(stem);
        (kind[0] == 'T' ? t.training : kind[0] == 'A' ? t.active : t.instant).push_back(stem);
    }
    return t;
}

// A script written from a starting tick, one event after another.
struct script_writer {
    long tick;
    std::string text;
    explicit script_writer(long start) : tick(start) {}
    void event(const std::string& e, int after) {
        text += std::to_string(tick) + " " + e + "\n";
        tick += after;
    }
    void click(int x, int y, int after = 60) { event("click " + std::to_string(x) + " " + std::to_string(y), after); }
};

// The player's way through the loadout page: every store choice on all nine stations (each on
// an emptied aircraft), the refusal of the nuclear store and both wing-heavy loads raised as
// message boxes, then twenty rounds of GO, the mission page's every kind and back to the loadout,
// and each mission of the theater chosen and its own load opened.
std::string loadout_tour(long start, const list_fonts& fonts, const theater_missions& missions) {
    script_writer s(start);
    s.click(MAIN_LOADOUT_X, MAIN_LOADOUT_Y, 120);
    const int row_step = fonts.store_row + STORE_LIST_SPACING;
    const int visible = STORE_LIST_HEIGHT / row_step;
    int scroll[3] = {0, 0, 0};
    auto choose = [&](int list, int row) {
        while (row - scroll[list] >= visible) {
            // A tap after a pause moves the list two rows: the held arrow's first repeat comes at
            // once, then the release.
            s.event("tap " + std::to_string(STORE_LIST_X[list] + STORE_LIST_WIDTH + 11) + " " +
                        std::to_string(STORE_LIST_Y + STORE_LIST_HEIGHT - 10),
                    60);
            scroll[list] += 2;
        }
        const int y = STORE_LIST_Y + STORE_LIST_SPACING / 2 + (row - scroll[list]) * row_step + fonts.store_row / 2;
        s.click(STORE_LIST_X[list] + 10, y);
    };
    auto clear_all = [&] {
        s.click(STORE_TOGGLE_X, STORE_TOGGLE_Y);
        for (int st = 1; st <= 9; ++st) s.click(station_x(st), STATION_Y);
    };
    for (const store_choice& c : store_choices) {
        clear_all();
        choose(c.list, c.row);
        for (int st = 1; st <= 9; ++st) s.click(station_x(st), STATION_Y);
    }
    // The B-61 was refused on the way: GO says so once.
    s.click(GO_X, GO_Y, 200);
    s.click(BOX_OK_X, BOX_OK_Y);
    // MK-84 (bombs row 4) under one wing, then under the other.
    for (const std::vector<int>& stations : {std::vector<int>{3, 4}, std::vector<int>{6, 7}}) {
        clear_all();
        choose(1, 4);
        for (int st : stations) s.click(station_x(st), STATION_Y);
        s.click(GO_X, GO_Y, 200);
        s.click(BOX_OK_X, BOX_OK_Y);
    }
    s.click(RESET_X, RESET_Y);
    const int mission_step = fonts.mission_row + MISSION_LIST_SPACING;
    auto kind_box_at = [](int kind) { return KIND_BOX_Y + 20 * kind; };
    auto mission_row_y = [&](int row) { return MISSION_LIST_Y + MISSION_LIST_SPACING / 2 + row * mission_step + fonts.mission_row / 2; };
    for (int round = 0; round < 20; ++round) {
        s.click(GO_X, GO_Y, 120);
        s.click(MAIN_MISSION_X, MAIN_MISSION_Y, 120);
        for (int kind : {KIND_INSTANT, KIND_TRAINING, KIND_ACTIVE, KIND_SAVED}) s.click(KIND_BOX_X, kind_box_at(kind));
        s.click(KIND_BOX_X, kind_box_at(round % 2 == 0 ? KIND_TRAINING : KIND_INSTANT));
        s.click(MISSION_LIST_X + 20, mission_row_y(0), 120);
        s.click(GO_X, GO_Y, 120);
        s.click(MAIN_LOADOUT_X, MAIN_LOADOUT_Y, 120);
    }
    s.click(GO_X, GO_Y, 120);
    struct kind_rows {
        int kind;
        const std::vector<std::string>& stems;
    };
    for (kind_rows k : {kind_rows{KIND_INSTANT, missions.instant}, kind_rows{KIND_TRAINING, missions.training},
                        kind_rows{KIND_ACTIVE, missions.active}})
        for (size_t row = 0; row < k.stems.size(); ++row) {
            // The final mission cannot be left for the main page yet: its load is opened below.
            if (std::find(missions.final_missions.begin(), missions.final_missions.end(), k.stems[row]) !=
                missions.final_missions.end())
                continue;
            s.click(MAIN_MISSION_X, MAIN_MISSION_Y, 120);
            s.click(KIND_BOX_X, kind_box_at(k.kind));
            s.click(MISSION_LIST_X + 20, mission_row_y(static_cast<int>(row)), 120);
            s.click(GO_X, GO_Y, 120);
            s.click(MAIN_LOADOUT_X, MAIN_LOADOUT_Y, 120);
            s.click(GO_X, GO_Y, 120);
        }
    // Leave the Control Center from its main page.
    s.click(550, 360, 400);
    return s.text;
}

TEST(Loadout, EveryStoreMessageAndMissionWithinThePictureStore) {
    const list_fonts fonts = read_list_fonts();
    ASSERT_GT(fonts.store_row, 0);
    ASSERT_GT(fonts.mission_row, 0);
    const theater_missions missions = read_theater_missions();
    ASSERT_EQ(missions.training.size() + missions.active.size() + missions.instant.size(), 9u);
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    std::string script = OPENING_KEYS + loadout_tour(900, fonts, missions);
    const long end = std::stol(script.substr(script.rfind('\n', script.size() - 2) + 1)) + 400;
    script += std::to_string(end) + " key ENTER\n" + std::to_string(end + 300) + " key ENTER\n";
    program_run r = run_program_headless(
        {.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}, .timeout_seconds = 600});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");
}

// The same tour through the Control Center alone, as the program runs it after its opening
// pictures (the cockpit's pictures held from start-up), counting the picture slots in use. The
// nine stations may each show one more picture on the page: the peak leaves room for them.
struct LoadoutSlots : sandbox_test {};

TEST_F(LoadoutSlots, TheTourStaysWithinThePictureStore) {
    const list_fonts fonts = read_list_fonts();
    const theater_missions missions = read_theater_missions();
    const std::string game = copy_game_dir(dir);
    scoped_chdir in_game{game};
    virtual_clock();
    write_file(game + "/tour.txt", loadout_tour(plat_ticks() + 100, fonts, missions));
    ASSERT_TRUE(plat_load_input_script((game + "/tour.txt").c_str()));
    settings_load(memory_class_for(read_cmos_memory() + 384));
    alloc_path_buffers();
    image_reset_slots();
    init_vesa();
    view_load_cockpit_views();
    mouse_setup_gui(1);
    theater_init_list();
    const int quit = cc_run_session();
    const int left = image_slots_in_use();
    theater_free_list();
    free_path_buffers();
    EXPECT_EQ(quit, 1) << "left through the main page's leave button";
    EXPECT_LE(image_peak_slots + STORE_STATION_COUNT, IMAGE_SLOTS);
    EXPECT_EQ(image_peak_slots, PINNED_PEAK_SLOTS);
    EXPECT_LT(left, image_peak_slots) << "the Control Center gives its pictures back when it ends";
}

// The colour indices of an 8-bit BMP (the Control Center's pictures and the dumps of its pages
// share one palette).
struct shown_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> index;
    uint8_t at(int x, int y) const { return index[static_cast<size_t>(y * width + x)]; }
};

shown_picture read_bmp8(const std::string& path) {
    const std::string b = read_file(path);
    shown_picture p;
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return p;
    const uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
    const size_t row = (static_cast<size_t>(width) + 3) & ~size_t{3};
    if (width <= 0 || height <= 0 || b.size() < offset + row * static_cast<size_t>(height)) return p;
    p.width = width;
    p.height = height;
    p.index.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&p.index[static_cast<size_t>(y * width)], b.data() + offset + static_cast<size_t>(height - 1 - y) * row,
                    static_cast<size_t>(width));
    return p;
}

// Every generated mission, named by the settings as the flight to fly, opens the loadout page on
// its own load: a picture over each station that carries a store, the bare page over the others.
TEST(Loadout, EveryMissionOpensOnItsOwnLoad) {
    const theater_missions missions = read_theater_missions();
    const shown_picture page = read_bmp8(std::string(TORVANE_GAME_DIR) + "/bmps/loadout.bmp");
    ASSERT_EQ(page.width, 640);
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    const std::string clean_settings = read_file(game + "/qm_exp.dat");
    ASSERT_EQ(clean_settings.size(), sizeof(settings_block_record));
    int loaded_stations = 0;
    struct kind_list {
        uint8_t kind;
        const std::vector<std::string>& stems;
    };
    for (kind_list k : {kind_list{0, missions.training}, kind_list{1, missions.active}, kind_list{2, missions.instant}})
        for (const std::string& stem : k.stems) {
            settings_block_record s{};
            std::memcpy(&s, clean_settings.data(), sizeof s);
            std::memset(s.main_mission_file_name, 0, sizeof s.main_mission_file_name);
            std::snprintf(s.main_mission_file_name, sizeof s.main_mission_file_name, "cd:theater\\tvx\\%s", stem.c_str());
            s.mission_kind = k.kind;
            write_file(game + "/qm_exp.dat", std::string(reinterpret_cast<const char*>(&s), sizeof s));
            const std::string script = OPENING_KEYS + "900 click " + std::to_string(MAIN_LOADOUT_X) + " " +
                                       std::to_string(MAIN_LOADOUT_Y) + "\n1100 dump " + stem + "\n1110 close\n";
            program_run r = run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}});
            ASSERT_EQ(r.exit_code, 0) << stem << ": " << r.out << r.err;
            const std::string own = read_file(game + "/theater/tvx/" + stem.substr(0, stem.size() - 4) + ".own");
            ASSERT_GE(own.size(), 60u + 9 * 8) << stem;
            const shown_picture shown = read_bmp8(dumps + "/" + stem + ".bmp");
            ASSERT_EQ(shown.width, 640) << stem;
            for (int st = 1; st <= 9; ++st) {
                int32_t type = 0;
                std::memcpy(&type, own.data() + 60 + (st - 1) * 8, 4);
                // The middle of the store's picture, above the station button.
                int differing = 0;
                for (int y = 170; y < 230; ++y)
                    for (int x = station_x(st) - 12; x < station_x(st) + 12; ++x) differing += shown.at(x, y) != page.at(x, y);
                if (type != 0) {
                    EXPECT_GT(differing, 50) << stem << " station " << st << " carries store " << type;
                    ++loaded_stations;
                } else {
                    EXPECT_EQ(differing, 0) << stem << " station " << st << " is empty";
                }
            }
        }
    EXPECT_GE(loaded_stations, 5) << "the missions carry stores";
}

// A roster that is empty or that no pilot can be read from is a roster without pilots: the
// mission page opens as for any pilot, and no pilot is left chosen in the settings. One the
// program could not have written is said damaged first, in a box that is closed.
TEST(Loadout, ARosterWithoutPilotsReachesTheMissionPage) {
    struct roster_case {
        const char* what;
        std::string roster;
        bool damaged;
        const char* second;   // the box's second line: what is wrong
    };
    const roster_case rosters[] = {
        {"empty", "", true, "THE LIST IS EMPTY"},
        {"only its end", "#", true, "THE LIST IS EMPTY"},
        {"a counter only", "0002\r\n#", false, nullptr},
        {"rows without names", "0002\r\n@tvnp0001.plt@x\r\n@@\r\n#", true, "LINE 2: NO NAME"},
        {"binary", std::string("\xff\xfe\x01\x00Mira Holt@tvnp0001.plt\r\n", 27), true, "COUNTER LINE MISSING"},
    };
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string clean_settings = read_file(game + "/qm_exp.dat");
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    for (const auto& [what, roster, damaged, second] : rosters) {
        write_file(game + "/qm_exp.dat", clean_settings);
        write_file(game + "/pilots/pilots.lst", roster);
        // The box's button is a button of the main page's too: pressed only where the box is up.
        const std::string script = OPENING_KEYS + "800 dump box\n" + (damaged ? close_box(850) : "") + "900 click " +
                                   std::to_string(MAIN_MISSION_X) + " " +
                                   std::to_string(MAIN_MISSION_Y) + "\n1100 dump mission\n1110 click " + std::to_string(GO_X) +
                                   " " + std::to_string(GO_Y) + "\n1300 click 550 360\n1700 key ENTER\n2000 key ENTER\n";
        program_run r = run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 0) << what << ": " << r.out << r.err;
        EXPECT_EQ(r.out, "Have A Nice Day\n") << what;
        EXPECT_EQ(dump_shows_message(dumps + "/box.bmp", "PILOTS.LST IS DAMAGED!", second), damaged) << what;
        const shown_picture shown = read_bmp8(dumps + "/mission.bmp");
        const shown_picture page = read_bmp8(std::string(TORVANE_GAME_DIR) + "/bmps/mission.bmp");
        ASSERT_EQ(shown.width, 640) << what;
        ASSERT_EQ(page.width, 640);
        EXPECT_EQ(shown.at(20, 360), page.at(20, 360)) << what << ": the mission page is shown";
        settings_block_record s{};
        const std::string saved = read_file(game + "/qm_exp.dat");
        ASSERT_EQ(saved.size(), sizeof s) << what;
        std::memcpy(&s, saved.data(), sizeof s);
        EXPECT_EQ(s.pilot_name[0], '\0') << what << ": no pilot is chosen";
    }
}

}  // namespace
