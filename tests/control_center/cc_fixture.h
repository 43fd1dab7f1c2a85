// Fixtures for the Control Center's tests: small BMPs written on the spot, the fonts, and a virtual clock.
#pragma once

#include "control_center/cc_navigation.h"
#include "control_center/gui.h"
#include "control_center/loadout.h"
#include "control_center/missions.h"
#include "control_center/theater.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/record_pages.h"
#include "formats/pictures.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "platform/platform.h"
#include "sim/briefing_records.h"
#include "sim/te.h"
#include "sound/snd.h"
#include "mission_fixture.h"
#include "support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cc_test {

// An 8-bit BMP of one colour index (rows bottom up, padded to four bytes) with a grey palette
// in which entry i is {i, i, i}.
inline std::string bmp_of(int width, int height, uint8_t index, uint8_t corner = 0) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), index);
    if (corner != 0) pixels[0] = corner;
    return bmp8_bytes(width, height, pixels, grey_palette());
}

inline void write_bmp(const std::string& path, int width, int height, uint8_t index, uint8_t corner = 0) {
    write_file(path, bmp_of(width, height, index, corner));
}

// The generated fonts and panel pictures, copied from the data set into a test folder.
inline void copy_fonts(const temp_dir& dir) {
    for (const char* name : cc_font_names) {
        std::string stem(name, std::strlen(name) - 4);
        for (const char* ext : {".bmp", ".dat"})
            write_file(dir.file("bmps/" + stem + ext), read_file(std::string(TORVANE_GAME_DIR) + "/bmps/" + stem + ext));
    }
    for (const char* name : {"bmps/loadbox.bmp", "bmps/errorbox.bmp", "bmps/pointer.bmp", "cockpit/mfdfnt8.bmp"})
        write_file(dir.file(name), read_file(std::string(TORVANE_GAME_DIR) + "/" + name));
    copy_map_symbols(dir);
}

// The briefing map's tiles of the theater's south-west corner, cells 0 to 2 each way, where the
// fixtures' missions lie: tile (x, y) is all of colour map_tile_colour(x, y).
inline uint8_t map_tile_colour(int x, int y) { return static_cast<uint8_t>(170 + x + 3 * y); }
inline void write_map_tiles(const temp_dir& dir) {
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            char name[64];
            std::snprintf(name, sizeof name, "theater/tvx/maps/tvx%03d.bmp", x + 30 * y);
            write_bmp(dir.file(name), 120, 120, map_tile_colour(x, y));
        }
}

struct picture_file {
    std::string name;
    int width, height;
};

// Every picture the pages load, at the sizes the buttons are made for.
inline std::vector<picture_file> page_pictures() {
    std::vector<picture_file> files;
    for (const char* b : {"main", "pilot", "theatre", "mission", "loadout", "diff1", "prefs1", "prefs2", "calib1", "pilot2",
                          "summary", "miss_sum"})
        files.push_back({b, 640, 480});
    const int frames[] = {0, 2, 4, 5};
    for (int n : {0, 1, 2, 3, 4, 5, 6, 9})
        for (int f : frames) files.push_back({"p1_" + std::to_string(f) + "_" + std::to_string(n), 92, 42});
    for (int f : {0, 2, 4}) files.push_back({"p1_" + std::to_string(f) + "_10", 76, 66});
    for (int f : frames) {
        const std::string s = std::to_string(f);
        files.push_back({"uu_0_" + s, 76, 30});
        files.push_back({"p8_" + s + "_0", 22, 22});
        files.push_back({"p8_" + s + "_1", 22, 22});
        files.push_back({"help" + s, 78, 23});
        files.push_back({"aa_" + s + "_0", 76, 30});
        files.push_back({"pp_" + s + "_0", 92, 42});
        files.push_back({"ss_" + s + "_0", 92, 42});
        files.push_back({"lo_" + s + "_0", 76, 30});
        files.push_back({"lo_" + s + "_1", 76, 30});
        files.push_back({"dl_" + s + "_0", 76, 30});
    }
    for (int st = 1; st <= 9; ++st)
        for (int f = 0; f < 2; ++f) files.push_back({"st" + std::to_string(st) + "_" + std::to_string(f), 32, 16});
    for (const char* n : {"rg0000", "rg0003", "rg0005"}) files.push_back({n, 76, 30});
    for (int f : {0, 2, 4}) files.push_back({"p5_" + std::to_string(f) + "_0", 20, 18});
    for (const char* s : {"aim9", "aim120", "agm65", "agm88", "gbu10", "mk82", "mk84", "mk20", "mk77", "b61", "ecmpod", "fuel"})
        files.push_back({s, 64, 24});
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        for (const char* s : {"add", "delete"}) files.push_back({s + n, 52, 12});
        for (const char* s : {"mil", "idle", "reset", "center"}) files.push_back({s + n, 54, 12});
    }
    for (int i = 1; i <= 5; ++i) files.push_back({"medal" + std::to_string(i), 80, 92});
    files.push_back({"up_arw", 22, 24});
    files.push_back({"down_arw", 22, 24});
    files.push_back({"up_arw2", 22, 24});
    files.push_back({"down_ar3", 16, 18});
    files.push_back({"up_arw3", 16, 18});
    files.push_back({"slider", 10, 16});
    // Shown later: the stores on the stations, the help cards.
    for (const char* s : {"agm65x1", "agm65x2", "mk82x1", "mk82x2", "mk20x1", "cbu72x1", "cbu72"}) files.push_back({s, 48, 100});
    for (const char* s : {"plthelp", "calibrat", "stick", "pedals", "throttle"}) files.push_back({s, 100, 40});
    return files;
}

// Distinct colours: backgrounds from 210, other pictures by name in 20 to 169.
inline uint8_t colour_of(const std::string& name, int width) {
    if (width == 640) {
        static const std::vector<std::string> order = {"main",   "pilot",  "theatre", "mission", "loadout", "diff1",
                                                       "prefs1", "prefs2", "calib1",  "pilot2",  "summary", "miss_sum"};
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == name) return static_cast<uint8_t>(210 + i);
    }
    return static_cast<uint8_t>(20 + std::hash<std::string>{}(name) % 150);
}

// Every picture the pages load, each of one colour, into the test's folder.
inline void write_page_pictures(const temp_dir& dir) {
    for (const auto& p : page_pictures()) write_bmp(dir.file("bmps/" + p.name + ".bmp"), p.width, p.height, colour_of(p.name, p.width));
}

// Feeds timed input; each line's tick counts from now.
inline void feed(const std::vector<std::pair<int, std::string>>& events) {
    static temp_dir dir;
    static int n = 0;
    std::string text;
    const int64_t now = plat_ticks();
    for (const auto& [after, event] : events) text += std::to_string(now + after) + " " + event + "\n";
    const std::string path = dir.file("feed" + std::to_string(n++));
    write_file(path, text);
    ASSERT_TRUE(plat_load_input_script(path.c_str()));
}

// A test in its own folder with fixture pictures, the fonts, the picture store and the screen.
struct gui_fixture : sandbox_test {
    void SetUp() override {
        // No input left over from the test before: the script and the mouse start afresh.
        real_clock();
        virtual_clock();
        sandbox_test::SetUp();
        copy_fonts(dir);
        write_map_tiles(dir);
        write_bmp(dir.file("bmps/up_arw.bmp"), 22, 24, 31);
        write_bmp(dir.file("bmps/down_arw.bmp"), 22, 24, 32);
        write_bmp(dir.file("bmps/up_arw2.bmp"), 22, 24, 33);
        write_bmp(dir.file("bmps/down_ar3.bmp"), 22, 24, 34);
        write_bmp(dir.file("bmps/slider.bmp"), 10, 16, 35);
        write_bmp(dir.file("bmps/back.bmp"), 640, 480, 9);
        image_reset_slots();
        init_vesa();
        font_table.count = 0;
        gui_page_table_init();
        gui_drawing_enabled = 0;
        gui_shown_background = GUI_NO_BACKGROUND;
        gui_armed_button = nullptr;
        gui_active_entry = nullptr;
        effect_ticks.store(0);
        // The briefing map as a process starts: nothing plotted, nothing to assemble.
        map_extent_count = 0;
        map_routes.count = 0;
        map_object_list.count = 0;
        map_extent = {0.0, 0.0, 90000000.0, 90000000.0};
        map_window = {};
        map_view = {0, 0};
        map_rebuild_flag = 0;
        // Nor the briefing entities of a mission an earlier test selected: a page drawn before
        // this test selects one would plot them, and ask for map tiles this test never wrote.
        missions_static_targets.count = missions_threat_sites.count = missions_moving_targets.count = 0;
        missions_aircraft.count = missions_air_bases.count = 0;
        missions_ownship_block = {};
        // No message box left up to take the clicks, and no refusal waiting to be shown.
        message_box = {};
        gui_waiting_message.clear();
        gui_waiting_second.clear();
        nuclear_store_refused = 0;
        // No theater or mission list of an earlier test: their blocks were in its memory table.
        mission_list = {};
        row_training = row_active = row_instant = row_saved = -1;
        theater_list = {};
        selected_theater = shown_theater = -1;
        theater_list_filled = 0;
        restore_saved_mission_flag = 0;
        std::memset(&settings_block, 0, sizeof settings_block);
        // No pilot's record of an earlier test: a flight's end reads the file it wrote, and the
        // record pages would show its entries and read its theater's file.
        cc_pilot_file = {};
        cc_record_theater = 0;
        cc_record_entry = -1;
        history_kind = 0;
        // Nor the backups an option page took when an earlier test opened it.
        cc_preferences_backup = {};
        cc_realism_backup = {};
    }
    void TearDown() override {
        // A build that ended in a fatal error leaves the progress panel up, its background in a
        // memory table the next test starts afresh.
        if (panel_background != nullptr) close_progress_panel();
        font_free_all();
        gui_page_table_free();
        sandbox_test::TearDown();
    }
    // A drawable page over the plain background, made current.
    gui_page_record* make_page(int fill_colour = 255) {
        gui_create_page({640, 480});
        gui_page_record* p = gui_current_page();
        p->drawable = 1;
        p->fill_colour = fill_colour;
        p->background = image_load_image("cd:bmps/back.bmp");
        gui_set_current_page(p->page_number);
        return p;
    }
    static uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
};

}  // namespace cc_test
