// Fixtures for the career pages' tests: pilot files in their stored layout, a roster, and the real pages built over fixture pictures.
#pragma once

#include "cc_fixture.h"
#include "mission_fixture.h"

#include "control_center/cc_navigation.h"
#include "control_center/loadout.h"
#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "control_center/theater.h"
#include "frame/glyph_text.h"
#include "frame/panel.h"
#include "frame/settings.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace cc_test {

struct plt_entry_desc {
    std::string theater, mission;
    mission_result_block result;
    std::vector<shot_record> shots;
};

// A day of the virtual clock's, as the scorekeeper dates careers and flights.
inline constexpr plt_date A_FLIGHT_DATE = {15, 6, 1996};

// A career as a new pilot's first flight starts it.
inline pilot_career_block new_career() {
    pilot_career_block c{};
    c.rank_date = A_FLIGHT_DATE;
    return c;
}

// One flight of the given theater and mission, all its counts 0.
inline plt_entry_desc flight_of(const std::string& theater, const std::string& mission) {
    plt_entry_desc e{theater, mission, {}, {}};
    e.result.flight_date = A_FLIGHT_DATE;
    return e;
}

// A pilot file as the scorekeeper writes it: "%20s" names, the career, the count, each
// entry's "%80s" names, result block, shot count and shots.
inline std::string plt_bytes(const std::string& callsign, const std::string& name, const pilot_career_block& career,
                             const std::vector<plt_entry_desc>& entries) {
    auto padded = [](const std::string& s, int width) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%*s", width, s.c_str());
        return std::string(buf);
    };
    auto raw = [](const auto& record) { return std::string(reinterpret_cast<const char*>(&record), sizeof record); };
    std::string b = padded(callsign, 20) + padded(name, 20) + raw(career);
    b += raw(static_cast<int32_t>(entries.size()));
    for (const auto& e : entries) {
        b += padded(e.theater, 80) + padded(e.mission, 80) + raw(e.result);
        b += raw(static_cast<int32_t>(e.shots.size()));
        for (const auto& s : e.shots) b += raw(s);
    }
    return b;
}

inline const std::string CALLSIGNS = "Anvil\r\nBrimstone\r\nCinder\r\n#";
inline const std::string THEATER =
    "Test Coast\r\nTest Coast\r\nt.bmp\r\nt.grp\r\nt.obj\r\n0\r\n0\r\n0\r\n0\r\nA coast to test on.\r\n#\r\nm.mis\r\n#hd:saved\\\r\n";
inline const std::string ROSTER = "0011\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n#";

// The real pages over fixture pictures, with a roster of two pilots, their portraits, a
// mission whose .own file carries an empty loadout, and settings that name the first pilot.
struct career_fixture : gui_fixture {
    bool built = false;
    void SetUp() override {
        gui_fixture::SetUp();
        write_page_pictures(dir);
        write_file(dir.file("pilots/callsign.lst"), CALLSIGNS);
        write_file(dir.file("pilots/pilots.lst"), ROSTER);
        for (const char* p : {"pilots/pilot1.bmp", "pilots/pilot2.bmp"}) write_bmp(dir.file(p), 100, 120, 60);
        for (const char* pts : {"pilots/tvnp0001.pts", "pilots/tvnp0002.pts"}) write_file(dir.file(pts), "0000\r\n#");
        // A theater of one training mission, with its pictures.
        write_file(dir.file("theater/t.thr"), THEATER);
        write_mission(dir, "m.mis", {.title = "M1"});
        for (const char* p : {"b1.bmp", "b2.bmp"}) write_bmp(dir.file(p), 320, 337, 70);
        write_bmp(dir.file("t.bmp"), 640, 337, 71);
        settings_block = {};
        std::snprintf(settings_block.theater_file_name, sizeof settings_block.theater_file_name, "%s", "theater\\t.thr");
        std::snprintf(settings_block.pilot_name, sizeof settings_block.pilot_name, "%s", "Mira Holt");
        std::snprintf(settings_block.pilot_callsign, sizeof settings_block.pilot_callsign, "%s", "Cinder");
        std::snprintf(settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name, "%s", "m.mis");
        settings_block.master_volume = settings_block.cue_volume = settings_block.tone_volume = 5;
        settings_block.draw_range_setting = 1;
        chosen_store = -1;
        nuclear_store_refused = 0;
        cc_store_mode = 0;
        // The box of a test before belongs to that test's memory.
        message_box = {};
        cc_pilot_file = {};
        pilot_roster = {};
    }
    void TearDown() override {
        if (built) {
            cc_free_pages();
            theater_free_list();
        }
        free_path_buffers();
        message_box.background = static_cast<uint8_t*>(mfree(message_box.background));
        message_box.open = 0;
        gui_fixture::TearDown();
    }
    // As the program's run: the theaters and their missions first, then the pages.
    void build() {
        theater_init_list();
        cc_build_pages();
        built = true;
    }
    // As the Control Center's run starts.
    void build_and_start() {
        build();
        start();
    }
    void start() {
        cc_init_state();
        cc_refresh_settings_values();
        preferences_refresh_steppers();
    }
    // The message the box shows and its second line, and the box closed again for the next check.
    static std::pair<std::string, std::string> take_box() {
        std::pair<std::string, std::string> m = message_box.open ? std::pair<std::string, std::string>{message_box.message, message_box.second}
                                                                 : std::pair{gui_waiting_message, gui_waiting_second};
        message_box.open = 0;
        gui_waiting_message.clear();
        gui_waiting_second.clear();
        return m;
    }
    static std::string take_message() { return take_box().first; }
    // Whether a box's second line reads as meant in the box's font and fits its frame: capitals
    // and every character the font draws as itself (the check the box texts' test holds against
    // the font's pictures).
    static bool box_line_drawn(const std::string& line) {
        return line.size() <= static_cast<size_t>(MESSAGE_LINE_GLYPHS) && glyph_text_faithful(line) &&
               line.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    }
    // A press and release of the left button at one point of the current page.
    static void click(int x, int y) {
        gui_mouse_press(x, y);
        gui_mouse_drag(x, y);
        gui_mouse_release(x, y);
    }
};

}  // namespace cc_test
