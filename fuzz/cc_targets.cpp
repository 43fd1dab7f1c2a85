// Fuzz targets of the Control Center's readers: theater files, the pilot roster, pilot files, main
// mission files as the Control Center reads them, saved-mission lists, the scorekeeper's save
// section and the briefing entity files.
#include "harness.h"

#include "control_center/gui.h"
#include "control_center/list_file.h"
#include "control_center/missions.h"
#include "control_center/missions_briefing.h"
#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "control_center/skp_internal.h"
#include "control_center/theater.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

void fuzz_theater(const uint8_t* data, size_t size) {
    fuzz_world_fixture();
    fuzz_write("theater/fuzz.thr", data, size);
    fuzz_run(
        [] {
            theater_list.fill(nullptr);
            selected_theater = -1;
            theater_scan();
            for (int i = 0; i < THEATER_MAX; ++i) {
                const theater_record* t = theater_list[static_cast<size_t>(i)];
                if (t == nullptr) continue;
                // Fields the pages show and copy as strings.
                for (const char* field : {t->name, t->saved_dir, t->path})
                    if (strnlen(field, THEATER_FIELD_SIZE) == THEATER_FIELD_SIZE) fuzz_finding("a theater field without its end");
                for (const char* text : {t->description, t->picture, t->mission_section, t->height_field_file, t->object_list})
                    if (text != nullptr) (void)std::strlen(text);
                selected_theater = i;
                theater_select(i);
            }
            theater_free_list();
            free_path_buffers();
        },
        [] {
            theater_free_list();
            theater_list.fill(nullptr);
            selected_theater = -1;
            free_path_buffers();
        });
}

namespace {

// The field of a list's line between its `n`-th '@' and the next (0: before the first), as the
// readers part it; a field the line does not hold is empty.
std::string line_field(const std::string& line, int n) {
    size_t from = 0;
    for (int i = 0; i < n; ++i) {
        const size_t at = line.find('@', from);
        if (at == std::string::npos) return "";
        from = at + 1;
    }
    return line.substr(from, line.find('@', from) == std::string::npos ? std::string::npos : line.find('@', from) - from);
}

// Whether a line of the bytes names the file in its `n`-th field, letter case aside, as the
// program finds files; and whether the bytes hold the name anywhere at all.
bool a_line_names(const std::string& bytes, int n, const std::string& file) {
    for (const std::string& line : list_file_lines(bytes).lines)
        if (strcasecmp(line_field(line, n).c_str(), file.c_str()) == 0) return true;
    return false;
}
bool holds(const std::string& bytes, const std::string& file) {
    return std::search(bytes.begin(), bytes.end(), file.begin(), file.end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }) !=
           bytes.end();
}

// What a read said in its message box, taken away for the next.
std::string take_said() { return std::exchange(gui_waiting_message, std::string()); }

}  // namespace

void fuzz_roster(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("pilots/callsign.lst", std::string("Anvil\r\nBrimstone\r\n#"));
    // Two pilots' files, for the roster's lines to name.
    for (const char* list : {"pilots/tvnp0001.pts", "pilots/tvnp0002.pts"}) fuzz_write(list, std::string("0000\r\n#"));
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz_write("pilots/pilots.lst", data, size);
    fuzz_run([&input] {
        settings_block = {};
        gui_waiting_message.clear();
        pilot_read_roster();
        const std::string said = take_said();
        if (pilot_roster.count < 0 || pilot_roster.count > PILOT_ROSTER_MAX) fuzz_finding("a roster count out of range");
        for (int i = 0; i < pilot_roster.count; ++i) {
            const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
            if (strnlen(e.name, PILOT_NAME_SIZE) == PILOT_NAME_SIZE || strnlen(e.file, PILOT_FILE_SIZE) == PILOT_FILE_SIZE ||
                strnlen(e.picture, PILOT_PICTURE_SIZE) == PILOT_PICTURE_SIZE)
                fuzz_finding("a roster field without its end");
        }
        // A row acts only on its own number's files: no line but its own names the number (a
        // line listed by its pilot file, any other anywhere in its text), and no two rows share a
        // number or a name.
        const std::vector<std::string> lines = list_file_lines(input).lines;
        auto row_of_line = [](const std::string& line) {
            for (int r = 0; r < pilot_roster.count; ++r) {
                const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(r)];
                const std::string own = std::string(e.name) + "@" + e.file;
                if (line == own || line.rfind(own + "@", 0) == 0) return r;
            }
            return -1;
        };
        for (int i = 0; i < pilot_roster.count; ++i) {
            const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
            const std::string stem = std::string(e.file).substr(0, 8);
            bool own_line = false;
            for (const std::string& line : lines) {
                const int r = row_of_line(line);
                own_line = own_line || r == i;
                if (r < 0 ? holds(line, stem) : r != i && strcasecmp(pilot_roster.entries[static_cast<size_t>(r)].file, e.file) == 0)
                    fuzz_finding("a row whose number another line names");
            }
            if (!own_line) fuzz_finding("a row that stands for no line as it was read");
            for (int j = 0; j < i; ++j)
                if (std::strcmp(pilot_roster.entries[static_cast<size_t>(j)].name, e.name) == 0) fuzz_finding("two rows of one name");
        }
        // What is written reads back as the same roster, and every line but the rows' and the
        // counter's is in it as it was read.
        const std::string written = pilot_roster_text();
        const std::vector<std::string> written_lines = list_file_lines(written).lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const bool counter = i == 0 && line.find('@') == std::string::npos && !holds(line, "tvnp");
            if (row_of_line(line) < 0 && !counter && std::find(written_lines.begin(), written_lines.end(), line) == written_lines.end())
                fuzz_finding("a line not listed is not written back as it was read");
        }
        if (!pilot_write_roster()) return;
        // A pilot whose files are there and whom a line named is named still.
        for (const char* file : {"tvnp0001.plt", "tvnp0002.plt"})
            if (a_line_names(input, 1, file) && !holds(written, file)) fuzz_finding("a pilot the roster named is named no more");
        pilot_read_roster();
        if (pilot_roster_text() != written) fuzz_finding("the written roster reads back differently");
        // A roster read whole is written whole.
        if (said.empty() && !take_said().empty()) fuzz_finding("the program called a roster it wrote damaged");
        take_said();
    });
}

void fuzz_pilot_file(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("pilots/fuzz.plt", data, size);
    fuzz_run(
        [] {
            settings_block = {};
            cc_read_pilot_file("hd:pilots\\fuzz.plt");
            if (cc_pilot_file.callsign.size() > PLT_SHORT_FIELD || cc_pilot_file.name.size() > PLT_SHORT_FIELD)
                fuzz_finding("a name longer than its field");
            for (const cc_pilot_entry& e : cc_pilot_file.entries) {
                if (e.shots.size() > SHOT_LOG_MAX) fuzz_finding("more shots than a log holds");
                if (e.theater.size() > PLT_LONG_FIELD || e.mission.size() > PLT_LONG_FIELD) fuzz_finding("a long name");
                if (std::find(cc_pilot_file.theaters.begin(), cc_pilot_file.theaters.end(), e.theater) ==
                    cc_pilot_file.theaters.end())
                    fuzz_finding("an entry's theater missing from the theater list");
            }
            cc_pilot_file = {};
        },
        [] { cc_pilot_file = {}; });
}

void fuzz_cc_mission(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.mis", data, size);
    fuzz_run([] {
        int32_t training = 0, active = 0, instant = 0;
        mission_record* m = missions_read_mission_file("fuzz.mis", training, active, instant);
        if (m == nullptr) return;
        if (m->kind > MISSION_INSTANT || m->ordinal != 0 || training + active + instant != 1)
            fuzz_finding("a kind or ordinal out of its range");
        // Every field a page shows or a reader opens is a string inside the file's text.
        for (const char* field : {m->text, m->mission_rank, m->summary_text, m->briefing_text, m->own_file, m->aircraft_file,
                                  m->surface_file, m->airbase_file, m->bmp1, m->grp8, m->rwb0, m->grp1, m->rwb1, m->grp2,
                                  m->rwb2, m->grp3, m->rwb3})
            if (field == nullptr) fuzz_finding("a field without its text");
            else (void)std::strlen(field);
        if (m->bmp2 != nullptr) (void)std::strlen(m->bmp2);
        if (m->bmp1[0] == '\0') fuzz_finding("an empty picture line accepted");
        missions_free_record(m);
    });
}

void fuzz_saved_list(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    static bool fixtures_written = false;
    if (!fixtures_written) {
        fixtures_written = true;
        // Saves of the list's pilot (number 1) and of another, for its lines to name.
        for (const char* save : {"00010001.sav", "00010002.sav", "00020001.sav"})
            fuzz_write(std::string("theater/tvx/saved/") + save, std::string("a save"));
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz_write("pilots/tvnp0001.pts", data, size);
    fuzz_run([&input] {
        missions_clear_saved_list();
        gui_waiting_message.clear();
        if (!missions_read_saved_list("hd:pilots\\tvnp0001.pts")) return;
        missions_say_saved_list_damaged();
        const std::string said = take_said();
        if (saved_mission_list.count < 0 || saved_mission_list.count > SAVED_MISSIONS_MAX) fuzz_finding("a list count out of range");
        if (strnlen(saved_mission_list.save_counter_text, SAVE_COUNTER_SIZE) == SAVE_COUNTER_SIZE)
            fuzz_finding("a counter without its end");
        for (int i = 0; i < saved_mission_list.count; ++i) {
            const saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(i)];
            if (strnlen(e.theater, SAVED_NAME_SIZE) == SAVED_NAME_SIZE || strnlen(e.save_file, SAVED_NAME_SIZE) == SAVED_NAME_SIZE ||
                strnlen(e.mission_file, SAVED_NAME_SIZE) == SAVED_NAME_SIZE ||
                strnlen(e.title, SAVED_TITLE_SIZE) == SAVED_TITLE_SIZE)
                fuzz_finding("a saved-mission field without its end");
            // A deletion removes the save an entry names: only the list's own pilot's, and one no
            // other line names in any way.
            const char* file = e.save_file + std::strlen(e.save_file);
            while (file > e.save_file && file[-1] != '\\' && file[-1] != '/') --file;
            if (std::strncmp(file, "0001", 4) != 0) fuzz_finding("an entry naming a save of another pilot's");
            const std::string line = std::string(e.theater) + "@" + e.save_file + "@" + e.mission_file + "@" + e.date + "@" +
                                     e.start_time + "@" + e.time_flown + "@" + e.title;
            int own = 0, naming = 0;
            for (const std::string& l : list_file_lines(input).lines) {
                own += l == line ? 1 : 0;
                naming += holds(l, file) ? 1 : 0;
            }
            if (own != 1) fuzz_finding("an entry not made of one line of the list as it was read");
            if (naming != 1) fuzz_finding("an entry whose save another line names");
        }
        // What is written reads back as the same list.
        const std::string written = missions_saved_list_text();
        if (!missions_write_saved_pilot_file()) return;
        // A save that is there and that a line named is named still; every line that names
        // anything is written back whole.
        for (const char* save : {"hd:theater\\tvx\\saved\\00010001.sav", "hd:theater\\tvx\\saved\\00010002.sav"})
            if (a_line_names(input, 1, save) && !holds(written, save)) fuzz_finding("a save the list named is named no more");
        const std::vector<std::string> written_lines = list_file_lines(written).lines;
        for (const std::string& l : list_file_lines(input).lines)
            if (l.find('@') != std::string::npos && std::find(written_lines.begin(), written_lines.end(), l) == written_lines.end())
                fuzz_finding("a line of the list not written back whole");
        missions_clear_saved_list();
        missions_read_saved_list("hd:pilots\\tvnp0001.pts");
        if (missions_saved_list_text() != written) fuzz_finding("the written list reads back differently");
        // A list read whole is written whole.
        missions_say_saved_list_damaged();
        if (said.empty() && !take_said().empty()) fuzz_finding("the program called a list it wrote damaged");
        take_said();
        missions_clear_saved_list();
    });
}

namespace {

constexpr const char* SKP_SECTION_LINE = "\nSCOREKEEPER_SAVE\n";

// A theater of one lieutenant mission beside the save, and settings that name both and a pilot.
void skp_fixture() {
    fuzz_world_fixture();
    static bool written = false;
    if (!written) {
        written = true;
        fuzz_write("theater/fz.thr", "Fuzz\r\nFuzz\r\n#\r\ncd:fz.mis\r\n#\r\n");
        fuzz_write("fz.mis", "FZ\r\nA\r\nlieutenant Fuzz\r\n");
        fuzz_write("pilots/callsign.lst", "Fuzz\r\n#");   // the pilots' folder
    }
    std::strcpy(settings_block.pilot_file_path, "hd:pilots\\fuzz.plt");
    std::strcpy(settings_block.theater_file_name, "theater\\fz.thr");
    std::strcpy(settings_block.main_mission_file_name, "cd:fz.mis");
    std::strcpy(settings_block.pilot_callsign, "Fuzz");
    // A career needs a name and its day: a pilot's copy without them is a damaged one.
    std::strcpy(settings_block.pilot_name, "Fuzz Pilot");
    settings_block.flight_day = 15;
    settings_block.flight_month = 6;
    settings_block.flight_year = 1996;
    settings_block.mission_kind = 1;
    settings_block.realism_options[5] = 1;
}

void skp_fresh_world() {
    world_tables = {};
    os_public = {};
    te_block = {};
    world_tables.entity_state[0] = 1;
    world_tables.sim_dt = 0.05f;
}

}  // namespace

void fuzz_skp_save(const uint8_t* data, size_t size) {
    skp_fixture();
    std::string file = SKP_SECTION_LINE;
    file.append(reinterpret_cast<const char*>(data), size);
    fuzz_write("fuzz.sav", file);
    std::remove("pilots/fuzz.plt");
    static bool restored = false, scored = false;
    restored = scored = false;
    fuzz_run(
        [] {
            skp_fresh_world();
            flight_flown = 1;
            skp_init();
            skp_restore();
            restored = true;
            if (skp_state.shot_count < 0 || skp_state.shot_count > SHOT_LOG_MAX) fuzz_finding("a shot count out of the log");
            if (strnlen(skp_state.skp_failure_text, SKP_FAILURE_TEXT_SIZE) == SKP_FAILURE_TEXT_SIZE ||
                strnlen(skp_state.result.skp_debrief_text, DEBRIEF_TEXT_SIZE) == DEBRIEF_TEXT_SIZE)
                fuzz_finding("a text without its end");
            // The restored flight goes on and ends: what the scorekeeper then writes reads back.
            skp_update();
            skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
            skp_handle_message(SKP_CODE_END_MISSION, nullptr);
            cc_read_pilot_file("hd:pilots\\fuzz.plt");
            if (cc_pilot_file.present != 1 || cc_pilot_file.entries.empty()) fuzz_finding("the flight was not written");
            cc_pilot_file = {};
            scored = true;
        },
        [] {
            flight_flown = 0;
            cc_pilot_file = {};
        });
    // A section the restore took in must carry its flight to a pilot file the reader takes.
    if (restored && !scored) fuzz_finding("a restored flight that could not be scored");
}

std::string fuzz_skp_save_seed(bool with_pilot) {
    skp_fixture();
    std::string bytes;
    fuzz_run([&] {
        skp_fresh_world();
        std::remove("pilots/fuzz.plt");
        flight_flown = 1;
        skp_init();
        world_tables.entity_vm_id[150] = 200;
        world_tables.entity_side[5] = 2;
        const int32_t shot[3] = {0, 5, 150};
        skp_handle_message(SKP_CODE_SHOT, shot);
        skp_handle_message(SKP_CODE_SHOT, shot);
        const skp_shot_report result{0, {}, 150, 7, 0.0f, 3.0f, 40.0f};
        skp_handle_message(SKP_CODE_RESULT, &result);
        skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
        // A pilot with a flight behind him, or a new one.
        if (with_pilot) skp_handle_message(SKP_CODE_END_MISSION, nullptr);
        std::strcpy(settings_block.save_file_path, "seed.sav");
        save_file_begin();
        skp_save();
        save_file_commit();
        int32_t length = 0;
        char* saved = read_whole_file("seed.sav", &length);
        if (saved == nullptr) fuzz_finding("the seed save was not written");
        const std::string all(saved, static_cast<size_t>(length));
        mfree(saved);
        bytes = all.substr(std::strlen(SKP_SECTION_LINE));
        flight_flown = 0;
    }, [] { flight_flown = 0; });
    return bytes;
}

// One input through each of the four briefing entity readers in turn, each read plotted onto the
// briefing map's lists.
void fuzz_briefing(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.bin", data, size);
    for (void (*read)(const char*) : {missions_read_surface_entities, missions_read_ownship_file, missions_read_aircraft_file,
                                      missions_read_airbase_file})
        fuzz_run([read] {
            read("fuzz.bin");
            for (int32_t count : {missions_static_targets.count, missions_threat_sites.count, missions_moving_targets.count})
                if (count < 0 || count >= BRIEFING_SURFACE_MAX) fuzz_finding("a surface table count out of range");
            if (missions_aircraft.count < 0 || missions_aircraft.count > BRIEFING_AIRCRAFT_MAX ||
                missions_air_bases.count < 0 || missions_air_bases.count > BRIEFING_AIR_BASES_MAX)
                fuzz_finding("a table count out of range");
            map_clear_objects();
            map_plot_entities();
            if (map_object_list.count > MAP_OBJECTS_MAX || map_extent_count > MAP_EXTENT_POINTS_MAX)
                fuzz_finding("the map's lists overfilled");
        });
}
